/*
 * Draws a window frame out of pictures and makes it behave like a system frame. SkinnedWindow
 * creates the named labels, SkinForm gives them their pictures from the shared frmIMGS store, and
 * LayoutSkin places them, again on each resize. Mouse events on the labels come through one event
 * filter, which handles hover, moving, resizing and the title buttons. The labels are looked up by
 * object name, so the names in the constructor, the piece tables and the layout must agree.
 */
#include "sonvale/ui/Skin.h"

#include "brelkit/ClsXPManifest.h"
#include "sonvale/assets/Pictures.h"
#include "sonvale/ui/Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QWindow>

#include <cmath>
#include <stdexcept>

namespace sonvale {

frmIMGS::frmIMGS() {
    using assets::SkinPiece;
    auto pm = [](const QString& n) { return QPixmap::fromImage(SkinPiece(n)); };
    BackGround = pm(QStringLiteral("BackGround"));
    imgTitleMain = pm(QStringLiteral("imgTitleMain"));
    imgTitleLeft = pm(QStringLiteral("imgTitleLeft"));
    imgTitleRight = pm(QStringLiteral("imgTitleRight"));
    imgWindowLeft = pm(QStringLiteral("imgWindowLeft"));
    imgWindowRight = pm(QStringLiteral("imgWindowRight"));
    imgWindowBottom = pm(QStringLiteral("imgWindowBottom"));
    imgWindowBottomLeft = pm(QStringLiteral("imgWindowBottomLeft"));
    imgWindowBottomRight = pm(QStringLiteral("imgWindowBottomRight"));
    close2 = pm(QStringLiteral("close2"));
    min2 = pm(QStringLiteral("min2"));
    max2 = pm(QStringLiteral("max2"));
    imgTitleClose = pm(QStringLiteral("imgTitleClose"));
    imgTitleMinimize = pm(QStringLiteral("imgTitleMinimize"));
    icon = QPixmap::fromImage(assets::WindowIcon());
}

// The pictures are loaded on the first call and then shared. They are QPixmaps, so the application
// object must exist before that call.
const frmIMGS& frmIMGS::instance() {
    static const frmIMGS store;
    return store;
}

// Covers only the frame pieces that look the same in each state. The title buttons and the icon
// are not in the table; SkinForm sets those itself. An unknown name gives a null pixmap, not an
// error.
QPixmap frmIMGS::piece(const QString& name) const {
    static const QMap<QString, QPixmap frmIMGS::*> members{
        {QStringLiteral("imgTitleMain"), &frmIMGS::imgTitleMain},
        {QStringLiteral("imgTitleLeft"), &frmIMGS::imgTitleLeft},
        {QStringLiteral("imgTitleRight"), &frmIMGS::imgTitleRight},
        {QStringLiteral("imgWindowLeft"), &frmIMGS::imgWindowLeft},
        {QStringLiteral("imgWindowRight"), &frmIMGS::imgWindowRight},
        {QStringLiteral("imgWindowBottom"), &frmIMGS::imgWindowBottom},
        {QStringLiteral("imgWindowBottomLeft"), &frmIMGS::imgWindowBottomLeft},
        {QStringLiteral("imgWindowBottomRight"), &frmIMGS::imgWindowBottomRight}};
    const auto it = members.find(name);
    return it == members.end() ? QPixmap() : this->*(it.value());
}

// Works out each piece's place from the window size alone and touches no widget. For 400 by 300
// the title strip covers x 5 to 392 and meets the right corner, which starts at 392. The buttons
// stand 20 apart at x 378, 358 and 338, and the caption, 33 plus a width of 301, ends at 334, just
// short of them.
QMap<QString, QRect> ComputeSkinLayout(int W, int H) {
    const frmIMGS& s = frmIMGS::instance();
    QMap<QString, QRect> r;
    r[QStringLiteral("imgTitleLeft")] = QRect(QPoint(0, 0), s.imgTitleLeft.size());
    r[QStringLiteral("imgTitleRight")] = QRect(QPoint(W - 8, 0), s.imgTitleRight.size());
    r[QStringLiteral("imgTitleMain")] = QRect(5, 0, W - 12, s.imgTitleMain.height());
    r[QStringLiteral("imgWindowLeft")] = QRect(0, 24, s.imgWindowLeft.width(), H - 40);
    r[QStringLiteral("imgWindowRight")] = QRect(W - 5, 24, s.imgWindowRight.width(), H - 40);
    r[QStringLiteral("imgWindowBottomLeft")] = QRect(QPoint(0, H - 23), s.imgWindowBottomLeft.size());
    r[QStringLiteral("imgWindowBottom")] = QRect(0, H - 5, W, s.imgWindowBottom.height());
    r[QStringLiteral("imgWindowBottomRight")] = QRect(QPoint(W - 17, H - 27), s.imgWindowBottomRight.size());
    r[QStringLiteral("imgTitleClose")] = QRect(QPoint(W - 22, 4), s.close2.size());
    r[QStringLiteral("imgTitleMaxRestore")] = QRect(QPoint(W - 42, 4), s.max2.size());
    r[QStringLiteral("imgTitleMinimize")] = QRect(QPoint(W - 62, 4), s.min2.size());
    r[QStringLiteral("imgTitleIcon")] = QRect(QPoint(6, 4), s.icon.size());
    r[QStringLiteral("lblTitle")] = QRect(33, 5, W - 33 - 66, 16);
    return r;
}

// With the top bit clear the value is already a colour, red in the lowest byte and blue in the
// third. With it set, the low byte is an index into the system colours, looked up in the current
// palette: 0x8000000F has index 15 and gives the button face. An index not listed gives -1, which
// no real colour can equal, so callers must test for it.
std::int64_t TranslateColour(std::uint32_t colour) {
    if (!(colour & 0x80000000u))
        return colour & 0x00ffffffu;
    const QPalette pal = QApplication::palette();
    QColor c;
    switch (colour & 0xffu) {
    case 5:
        c = pal.color(QPalette::Base);
        break; // window background
    case 8:
        c = pal.color(QPalette::Text);
        break; // window text
    case 13:
        c = pal.color(QPalette::Highlight);
        break; // highlight
    case 14:
        c = pal.color(QPalette::HighlightedText);
        break;
    case 15:
        c = pal.color(QPalette::Button);
        break; // button face
    case 16:
        c = pal.color(QPalette::Mid);
        break; // button shadow
    case 17:
        c = pal.color(QPalette::PlaceholderText);
        break; // grey text
    case 18:
        c = pal.color(QPalette::ButtonText);
        break;
    case 20:
        c = pal.color(QPalette::Light);
        break; // 3-D highlight
    case 21:
        c = pal.color(QPalette::Shadow);
        break; // 3-D dark shadow
    case 23:
        c = pal.color(QPalette::ToolTipText);
        break;
    case 24:
        c = pal.color(QPalette::ToolTipBase);
        break;
    default:
        return -1;
    }
    // Packs red lowest: red 1, green 2, blue 3 gives 0x030201, the reverse of the byte order in a
    // QRgb.
    return std::int64_t(c.red()) | std::int64_t(c.green()) << 8 | std::int64_t(c.blue()) << 16;
}

// Alpha is the weight of colourA out of 255, so 0 gives colourB and 255 gives colourA. A colour
// that cannot be translated counts as white.
std::uint32_t BlendColour(std::uint32_t colourA, std::uint32_t colourB, int alpha) {
    const std::int64_t ta = TranslateColour(colourA), tb = TranslateColour(colourB);
    const std::uint32_t a = ta < 0 ? 0xffffffu : std::uint32_t(ta);
    const std::uint32_t b = tb < 0 ? 0xffffffu : std::uint32_t(tb);
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = int((a >> shift) & 0xff), cb = int((b >> shift) & 0xff);
        // For channels 200 and 100 with alpha 51 this is 40 + 80 = 120. The clamp below keeps an
        // alpha outside 0 to 255 from spilling into the neighbouring channel.
        const double v = alpha * ca / 255.0 + cb * (255.0 - alpha) / 255.0;
        out |= std::uint32_t(std::clamp(int(std::nearbyint(v)), 0, 255)) << shift;
    }
    return out;
}

namespace {

const char* const kPieceNames[] = {"imgTitleMain",        "imgTitleLeft",         "imgTitleRight",
                                   "imgWindowLeft",       "imgWindowRight",       "imgWindowBottom",
                                   "imgWindowBottomLeft", "imgWindowBottomRight", "imgTitleClose",
                                   "imgTitleMinimize",    "imgTitleMaxRestore",   "imgTitleIcon"};

// Looks only at direct children, so a label of the same name deeper in the window's content is not
// taken for a frame piece. Throws when the piece is missing, so callers can use the result without
// a null test.
QLabel* Need(QWidget* form, const QString& name) {
    auto* l = form->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
    if (!l)
        throw std::logic_error("skinned window without " + name.toStdString());
    return l;
}

} // namespace

// Goes by object name alone, so content widgets must not use one of the frame names.
bool SkinnedWindow::IsFramePiece(const QObject* o) {
    const QString name = o->objectName();
    if (name == QLatin1String("lblTitle"))
        return true;
    for (const char* n : kPieceNames)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Only creates and names the pieces; until SkinForm runs they have no pictures.
SkinnedWindow::SkinnedWindow(QWidget* parent, int width, int height)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
    setFixedSize(width, height);
    auto make = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        // Without tracking, a label reports moves only while a button is held, and the hover
        // pictures would not follow the pointer.
        l->setMouseTracking(true);
        l->installEventFilter(this);
        return l;
    };
    imgTitleMain = make("imgTitleMain");
    imgTitleLeft = make("imgTitleLeft");
    imgTitleRight = make("imgTitleRight");
    imgWindowLeft = make("imgWindowLeft");
    imgWindowRight = make("imgWindowRight");
    imgWindowBottom = make("imgWindowBottom");
    imgWindowBottomLeft = make("imgWindowBottomLeft");
    imgWindowBottomRight = make("imgWindowBottomRight");
    imgTitleClose = make("imgTitleClose");
    imgTitleMinimize = make("imgTitleMinimize");
    imgTitleMaxRestore = make("imgTitleMaxRestore");
    MarkClickable(imgTitleClose);
    MarkClickable(imgTitleMinimize);
    MarkClickable(imgTitleMaxRestore, QAccessible::PushButton, false); // shown, but it does nothing
    imgTitleIcon = make("imgTitleIcon");
    lblTitle = make("lblTitle");
    // These strips are given sizes that depend on the window, so their pictures must stretch; the
    // corners keep their own size.
    for (QLabel* l : {imgTitleMain, imgWindowLeft, imgWindowRight, imgWindowBottom})
        l->setScaledContents(true);
    imgTitleClose->setToolTip(tr("关闭"));
    imgTitleMinimize->setToolTip(tr("最小化"));
    imgTitleMaxRestore->setToolTip(tr("最大化(不可用)"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    f.setBold(true);
    lblTitle->setFont(f);
    QPalette tp = lblTitle->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    lblTitle->setPalette(tp);
    setMouseTracking(true);
    setWindowIcon(QIcon(frmIMGS::instance().icon));
}

// The area inside the frame: 5 at the sides and bottom, 24 for the title. A window of 400 by 300
// leaves 390 by 271 starting at (5, 24).
QRect SkinnedWindow::contentRect() const {
    return QRect(5, 24, width() - 10, height() - 29);
}

// Closes the window for good. The flag makes a second call harmless and lets closeEvent accept a
// close from here on. Deletion is deferred because the call may come from one of the window's own
// event handlers; the window must therefore have been created with new.
void SkinnedWindow::Unload() {
    if (unloading_)
        return;
    unloading_ = true;
    hide();
    // Gives a caller waiting in exec() the Rejected result.
    if (isModal() || testAttribute(Qt::WA_ShowModal))
        done(QDialog::Rejected);
    deleteLater();
}

// QDialog calls this for the Escape key. In a main window it does nothing; elsewhere it acts like
// the close image.
void SkinnedWindow::reject() {
    if (!mainWindow_)
        TitleClose();
}

// A close goes through only while unloading or when the program is ending. Otherwise the event is
// refused and TitleClose decides what happens.
void SkinnedWindow::closeEvent(QCloseEvent* e) {
    if (unloading_ || ProgramEnding()) {
        e->accept();
        return;
    }
    e->ignore();
    TitleClose(); // a system close acts like the title-bar close image
}

void SkinnedWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    LayoutSkin(this);
    if (scroll_)
        scroll_->setGeometry(contentRect());
}

// Swaps a picture only when its state changes, since this runs on each mouse move. The flags must
// therefore match the pictures on show.
void SkinnedWindow::setHover(bool overClose, bool overMinimize) {
    const frmIMGS& s = frmIMGS::instance();
    if (closeHot_ != overClose) {
        closeHot_ = overClose;
        imgTitleClose->setPixmap(overClose ? s.imgTitleClose : s.close2);
    }
    if (minimizeHot_ != overMinimize) {
        minimizeHot_ = overMinimize;
        imgTitleMinimize->setPixmap(overMinimize ? s.imgTitleMinimize : s.min2);
    }
}

// The pointer is over the window itself here, so neither button can be hot.
void SkinnedWindow::mouseMoveEvent(QMouseEvent* e) {
    setHover(false, false);
    QDialog::mouseMoveEvent(e);
}

// Receives the events of the frame labels. Returning true ends the handling; otherwise the event
// goes on to the label.
bool SkinnedWindow::eventFilter(QObject* obj, QEvent* e) {
    const bool dragPiece =
        obj == lblTitle || obj == imgTitleLeft || obj == imgTitleMain || obj == imgTitleRight;
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        if (obj == imgTitleClose)
            setHover(true, false);
        else if (obj == imgTitleMinimize)
            setHover(false, true);
        else if (obj == imgTitleMain || obj == imgTitleLeft || obj == imgTitleIcon)
            setHover(false, false);
        // Keeps the grabbed point under the pointer: pressed at (310, 215) with the window at
        // (300, 200), the offset is (10, 15), so a pointer at (350, 260) puts the window at (340,
        // 245).
        if (manualDrag_ && e->type() == QEvent::MouseMove)
            move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - manualDragOffset_);
        // Measures from the press, not from the last move, so rounding or the minimum size cannot
        // build up an error: 400 by 300 dragged by (20, -10) becomes 420 by 290.
        if (gripDrag_ && e->type() == QEvent::MouseMove) {
            const QPoint d = static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - gripStart_;
            resize((gripStartSize_ + QSize(d.x(), d.y())).expandedTo(minimumSize()));
        }
        if (e->type() == QEvent::MouseMove)
            return true; // handled here: the window's own move handler would undo the hover
        break;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // The order of the tests matters: DragForm starts a system move as a side effect, so it
        // must be reached only for a left press on a title piece. Its false answer is what turns
        // on the manual move.
        if (dragPiece && me->button() == Qt::LeftButton && !DragForm(this) && !isMaximized()) {
            // No window manager move available (bare X servers): move it ourselves.
            manualDrag_ = true;
            manualDragOffset_ = me->globalPosition().toPoint() - pos();
        }
        // The grip is dead while normal_ holds a valid rectangle.
        if (obj == imgWindowBottomRight && me->button() == Qt::LeftButton && isResizable() &&
            !normal_.isValid()) {
            QWindow* w = windowHandle();
            // If the system takes over the resize, gripDrag_ stays off and the move branch above
            // does nothing.
            if (!w || !w->startSystemResize(Qt::RightEdge | Qt::BottomEdge)) {
                gripDrag_ = true; // no window manager to ask: resize it ourselves
                gripStart_ = me->globalPosition().toPoint();
                gripStartSize_ = size();
            }
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (dragPiece && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && isResizable()) {
            ToggleMaximized();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Both drags end on the release of either button, wherever it happens, before the click
        // tests below can leave early.
        manualDrag_ = false;
        gripDrag_ = false;
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            // The cast relies on the filter being installed on labels only, as the constructor
            // does.
            auto* l = static_cast<QLabel*>(obj);
            // The label pressed also gets the release, even when the pointer has left it. Letting
            // go outside the picture thus cancels the click.
            if (!l->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
                break;
            if (obj == imgTitleClose) {
                TitleClose();
                return true;
            }
            if (obj == imgTitleMinimize) {
                TitleMinimize();
                return true;
            }
            if (obj == imgTitleMaxRestore && isResizable()) {
                ToggleMaximized();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(obj, e);
}

// Call it after the title and icon are set and all pieces exist. The title is read again on each
// layout, but the icon only here.
void SkinForm(SkinnedWindow* form, bool xpControls) {
    const frmIMGS& s = frmIMGS::instance();
    // 1. background picture
    QPalette pal = form->palette();
    pal.setBrush(QPalette::Window, QBrush(s.BackGround));
    form->setPalette(pal);
    form->setAutoFillBackground(true);
    // 2. caption
    Need(form, QStringLiteral("lblTitle"))->setText(form->windowTitle());
    // 3. pieces from the store, found by name
    for (const char* n : {"imgTitleMain", "imgTitleLeft", "imgTitleRight", "imgWindowBottomLeft",
                          "imgWindowBottomRight", "imgWindowBottom", "imgWindowLeft", "imgWindowRight"}) {
        const QString name = QString::fromLatin1(n);
        Need(form, name)->setPixmap(s.piece(name));
    }
    Need(form, QStringLiteral("imgTitleClose"))->setPixmap(s.close2);
    Need(form, QStringLiteral("imgTitleMinimize"))->setPixmap(s.min2);
    Need(form, QStringLiteral("imgTitleMaxRestore"))->setPixmap(s.max2);
    Need(form, QStringLiteral("imgTitleIcon"))->setPixmap(form->windowIcon().pixmap(16, 16));
    // The normal pictures were just set, so the flags are cleared to match. A flag left true would
    // make setHover skip the next change to the hot picture.
    form->closeHot_ = form->minimizeHot_ = false;
    // 4. layout; 5. let pending events run; 6. flat look of the standard controls
    LayoutSkin(form);
    // User input is held back, so no click can reach the window while it is half set up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (xpControls)
        XPManifest().DrawXPCtl(form, true, true, true, true);
    // Buttons that show only a picture go by their tip, for assistive technology as for the eye.
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (b->text().isEmpty() && b->accessibleName().isEmpty() && !b->toolTip().isEmpty())
            b->setAccessibleName(b->toolTip());
}

// Can be run again at any time, and resizeEvent does so. It sets places, caption and outline but
// no pictures, which stay as SkinForm left them.
void LayoutSkin(SkinnedWindow* form) {
    const int W = form->width(), H = form->height();
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, QColor(222, 222, 222));
    form->setPalette(pal);
    Need(form, QStringLiteral("lblTitle"))->setText(form->windowTitle());
    SetRoundRegion(form);
    const QMap<QString, QRect> layout = ComputeSkinLayout(W, H);
    for (const char* n : kPieceNames) {
        const QString name = QString::fromLatin1(n);
        Need(form, name)->setGeometry(layout.value(name));
    }
    Need(form, QStringLiteral("lblTitle"))->setGeometry(layout.value(QStringLiteral("lblTitle")));
    // Pieces overlap: the title strip runs beneath the buttons and the caption. Raising these
    // keeps them visible and lets them get the mouse, also above content added later.
    for (const char* n : {"imgTitleClose", "imgTitleMaxRestore", "imgTitleMinimize", "imgTitleIcon",
                          "lblTitle", "imgWindowBottomRight"})
        Need(form, QString::fromLatin1(n))->raise();
}

// Cuts the corners off the window with a one-bit mask: drawn pixels belong to the window, the rest
// neither show nor take the mouse. The mask has the window's exact size and must be rebuilt after
// each resize.
void SetRoundRegion(QWidget* form) {
    const int W = form->width(), H = form->height();
    QBitmap mask(W, H);
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(QRectF(0, 0, W, H), 7.5, 7.5);
    // Painting must end before the bitmap is handed over as the mask.
    p.end();
    form->setMask(mask);
}

// True means the system has taken over the move. False covers a null or maximized form, one with
// no native window yet, and a platform that refuses; eventFilter then moves the window itself.
bool DragForm(QWidget* form) {
    if (!form || form->isMaximized())
        return false;
    QWindow* w = form->windowHandle();
    return w && w->startSystemMove();
}

} // namespace sonvale
