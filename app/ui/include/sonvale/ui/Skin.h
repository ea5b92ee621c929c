#pragma once
// The skinned window frame: picture store, piece layout, rounded outline, dragging, colour mixing.
#include <QAccessible>
#include <QDialog>
#include <QMap>
#include <QPixmap>
#include <QRect>

#include <cstdint>

class QLabel;
class QScrollArea;

namespace sonvale {

// The hidden picture store of the frame pieces; loaded on first use and kept.
class frmIMGS {
public:
    static const frmIMGS& instance();
    QPixmap BackGround, imgTitleMain, imgTitleLeft, imgTitleRight, imgWindowLeft, imgWindowRight,
        imgWindowBottom, imgWindowBottomLeft, imgWindowBottomRight, close2, min2, max2, imgTitleClose,
        imgTitleMinimize, icon;
    QPixmap piece(const QString& name) const;

private:
    frmIMGS();
};

// Where each frame piece goes for a W x H window (pixels): name -> rectangle.
QMap<QString, QRect> ComputeSkinLayout(int W, int H);

// A colour as 0x00BBGGRR, or a system colour index with the top bit set, to 0x00BBGGRR; -1 when unknown.
std::int64_t TranslateColour(std::uint32_t colour);
// Channel-wise Alpha x a / 255 + b x (255 - Alpha) / 255, rounded half to even; result 0x00BBGGRR.
std::uint32_t BlendColour(std::uint32_t colourA, std::uint32_t colourB, int alpha);

// A borderless window that carries the frame. Subclasses build their content inside
// contentRect() and call SkinForm from their constructor (their load).
class SkinnedWindow : public QDialog {
    Q_OBJECT
public:
    SkinnedWindow(QWidget* parent, int width, int height);

    QLabel *lblTitle, *imgTitleMain, *imgTitleLeft, *imgTitleRight, *imgWindowLeft, *imgWindowRight,
        *imgWindowBottom, *imgWindowBottomLeft, *imgWindowBottomRight, *imgTitleClose, *imgTitleMinimize,
        *imgTitleMaxRestore, *imgTitleIcon;

    // The area inside the frame.
    QRect contentRect() const;
    // Unload: close and free the window; tool windows save their state first.
    virtual void Unload();
    // Title-bar commands; settings-type windows only unload themselves.
    virtual void TitleClose() { Unload(); }
    virtual void TitleMinimize() { showMinimized(); }

    // From now on the window may be resized (the grip, maximise) down to minimum: its content
    // moves into a scroll area that scrolls below the design size, and controls marked with
    // SetFollow take the room above it. Call at the end of the window's load.
    void MakeResizable(const QSize& minimum);
    bool isResizable() const { return scroll_ != nullptr; }
    void ToggleMaximized();
    // The frame's own pieces (title bar, edges, grip), which stay outside the content.
    static bool IsFramePiece(const QObject* o);

    // Which title picture is shown now (for tests): true when the hover picture is in place.
    bool closeHot() const { return closeHot_; }
    bool minimizeHot() const { return minimizeHot_; }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override;
    // Main windows end the program on a system close and ignore Escape.
    bool mainWindow_ = false;

private:
    friend void SkinForm(SkinnedWindow*, bool);
    void setHover(bool overClose, bool overMinimize);
    bool closeHot_ = false, minimizeHot_ = false;
    QPoint manualDragOffset_;
    bool manualDrag_ = false;
    bool unloading_ = false;
    QScrollArea* scroll_ = nullptr;
    QRect normal_;          // while maximised: the geometry to restore
    bool gripDrag_ = false; // resizing by the grip without a window manager
    QPoint gripStart_;
    QSize gripStartSize_;
};

// A label that acts as a button or link tells assistive technology so: that role, its text (or tip)
// as name, and a press action that clicks it. Call before its text is set; an unavailable one
// reports itself disabled and has no press action.
void MarkClickable(QLabel* label, QAccessible::Role role = QAccessible::PushButton, bool available = true);

void SkinForm(SkinnedWindow* form, bool xpControls);
void LayoutSkin(SkinnedWindow* form);
void SetRoundRegion(QWidget* form);
// Starts moving the window with the mouse; false (and nothing happens) when it is maximised.
bool DragForm(QWidget* form);

} // namespace sonvale
