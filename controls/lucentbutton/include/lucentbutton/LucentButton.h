#pragma once
// Image button that blends a TGA image with per-pixel alpha onto a flat base colour.
#include "lucentbutton/Export.h"
#include "lucentbutton/TgaFile.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QTimer;

namespace lucent {

// Rounds to the nearest integer, halves to the even neighbour.
LUCENT_EXPORT int RoundHalfEven(double v);

// Everything one render depends on; kept apart from the widget so the blend can be checked alone.
struct RenderInput {
    const PixelMap* source = nullptr; // rows/cols 1..height/width
    int width = 0, height = 0;
    QColor base = Qt::white;
    int transparency = 96;
    bool pushed = false;
    bool disabled = false;
    bool hover = false;
    bool imageLoaded = true;
    int bevelDirection = 1;
};

// Returns width x height pixels, bottom-up (index 0 is the bottom line's first pixel).
LUCENT_EXPORT std::vector<Bgra> RenderPixels(const RenderInput& in);

// Alpha given to a pixel of an image without alpha bytes: dark opaque, white transparent.
LUCENT_EXPORT std::uint8_t AlphaFromColour(const Bgra& p);

// Fade state advanced by the 10 ms tick.
struct FadeState {
    int inactiveTransparency = 96;
    int transparency = 96;
    bool hover = false;
    bool pushed = false;
    bool disabled = false;
    bool ticking = false;
};

// One tick with the pointer inside or outside the control.
LUCENT_EXPORT void FadeTick(FadeState& s, bool pointerInside);

class LUCENT_EXPORT LucentButton : public QWidget {
    Q_OBJECT
public:
    explicit LucentButton(QWidget* parent = nullptr, QColor baseColour = Qt::white);
    ~LucentButton() override;

    void LB_Tooltip(const QString& text);
    void LB_Caption(const QString& text);
    void LB_BackColour(const QColor& colour);
    void LB_ForeColour(const QColor& colour);
    void LB_Font(double size, const QString& font, bool bold = false);
    void LB_Position(int position, bool isLeft);
    bool LB_LoadIcon(const QString& fileName);
    // The same from a picture in memory (a caption drawn for the language shown); false when null.
    bool LB_SetIcon(const QImage& picture);
    void LB_RenderIcon();

    int LB_InactiveTransparency() const { return fade_.inactiveTransparency; }
    void setLB_InactiveTransparency(int v);
    bool LB_Pushed() const { return fade_.pushed; }
    void setLB_Pushed(bool v);
    bool LB_Disabled() const { return fade_.disabled; }
    void setLB_Disabled(bool v);

    // What a mouse click does: LBClick, unless the button is disabled. Assistive technology's
    // press action comes here.
    void click();

    // Runs one timer tick now (the timer, layout and mouse handling all come here).
    void tick();
    int transparency() const { return fade_.transparency; }
    bool hover() const { return fade_.hover; }
    bool ticking() const;
    QImage renderedImage() const { return output_; }
    QLabel* captionLabel() const { return Message; }

    // Where the pointer is, in global coordinates; tests put their own.
    void setCursorProbe(std::function<QPoint()> probe) { probe_ = std::move(probe); }

signals:
    void LBClick();
    void LBRollOver();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void layoutControl();
    void useSource(int width, int height); // source_ holds a new picture of this size
    bool pointerInside() const;

    QLabel* ActiveArea;
    QLabel* Message;
    QTimer* Tick;
    PixelMap source_;
    QImage output_;
    int imgWidth_ = 28, imgHeight_ = 28;
    QColor base_;
    FadeState fade_;
    int bevel_ = 1;
    bool imageLoaded_ = false;
    int position_ = 2;
    bool isLeft_ = true;
    bool inLayout_ = false;
    std::function<QPoint()> probe_;
};

} // namespace lucent
