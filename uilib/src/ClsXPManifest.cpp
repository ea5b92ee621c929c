/*
 * Opens web and mail addresses and paints a flat look over existing Qt controls. Each DrawXPCtl
 * call adds a painter that walks a window's children and gives each matching control a wrapper.
 * The wrapper filters the control's events to keep its focus, hot, pressed and disabled flags, and
 * asks a transparent overlay child to repaint when they change. The overlay turns those flags into
 * a state number, and that into a border colour and a glyph. The hot-line flag is shared by all
 * painters, and a dynamic property on the control leads back to its newest wrapper.
 */
#include "brelkit/ClsXPManifest.h"

#include "brelkit/MessageService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

namespace brelkit {

namespace {

// Read at paint time, so a later DrawXPControl call also changes the border colour of controls
// wrapped earlier.
bool g_hotLine = false;

// The desktop's browser; without one (none installed, no desktop) the user is told
// the address instead of nothing happening.
void OpenInBrowser(QWidget* owner, const QString& url) {
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)))
        ShowBox(owner,
                QStringLiteral("无法打开网页，没有找到可用的浏览器。\n\n请在浏览器中访问：\n%1").arg(url),
                QStringLiteral("打开网页"), BoxIcon::Warning);
}

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other globals.
UrlOpener& Opener() {
    static UrlOpener opener = OpenInBrowser;
    return opener;
}

} // namespace

bool HotLineStd() {
    return g_hotLine;
}

void SetUrlOpener(UrlOpener opener) {
    // An empty function restores the default opener, so the stored one can be called without a
    // check.
    Opener() = opener ? std::move(opener) : UrlOpener(OpenInBrowser);
}

// Needs an explicit scheme: a bare host name is refused, as is a file address. Mail addresses have
// no host, so their path is checked instead.
bool IsOpenableUrl(const QString& url) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !u.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

// The order of the tests is the precedence: disabled beats an open list, which beats focus and
// hot. A check box ignores focus, and only a check box uses pressed.
int XPState(XPKind kind, bool disabled, bool dropped, bool focused, bool hot, bool pressed) {
    if (disabled)
        return 3;
    if (kind == XPKind::Check) {
        if (pressed)
            return 2;
        return hot ? 1 : 0;
    }
    if (kind == XPKind::Combo && dropped)
        return 2;
    return focused || hot ? 1 : 0;
}

QColor XPBorderColour(int state, bool hot, bool hotLineColor) {
    if (state == 3 || state == 2)
        return kBorderDisabled;
    // State 1 can come from focus alone, so hot is tested separately; a control that is merely
    // focused keeps the normal colour.
    if (hot && hotLineColor)
        return kBorderHot;
    return kBorderNormal;
}

QPixmap XPGlyph(int id) {
    // Only 1100, 1200, 1300 and 1400 pass, which keeps the state within 0 to 3 and thus inside
    // both colour tables.
    if (id >= 1100 && id <= 1400 && id % 100 == 0) {
        const int state = id / 100 - 11;
        QPixmap pm(14, 17);
        QPainter p(&pm);
        QLinearGradient g(0, 0, 14, 17);
        static const QColor tops[] = {{210, 224, 253}, {233, 241, 255}, {150, 178, 241}, {244, 243, 238}};
        static const QColor bottoms[] = {{176, 199, 246}, {196, 216, 255}, {188, 208, 250}, {225, 224, 218}};
        g.setColorAt(0, tops[state]);
        g.setColorAt(1, bottoms[state]);
        p.fillRect(pm.rect(), g);
        p.setPen(state == 3 ? QColor(201, 199, 186) : QColor(187, 202, 240));
        // An outline drawn with a one-pixel pen covers one pixel more than the given size, so 13 x
        // 16 frames the whole 14 x 17 pixmap.
        p.drawRect(0, 0, 13, 16);
        return pm;
    }
    // For example, 2202 splits into set 2 (hot) and value 2 (the filled square for a partly
    // checked box). Ids outside the table give a null pixmap.
    const int set = id / 100 - 20; // 0 normal, 1 disabled, 2 hot, 3 pressed
    const int value = id % 100;
    if (set < 0 || set > 3 || value > 2)
        return {};
    QPixmap pm(13, 13);
    QPainter p(&pm);
    const bool disabled = set == 1;
    QLinearGradient g(0, 0, 13, 13);
    g.setColorAt(0, set == 3   ? QColor(176, 176, 167)
                    : disabled ? QColor(255, 255, 255)
                               : QColor(220, 220, 215));
    g.setColorAt(1, set == 3 ? QColor(238, 238, 234) : QColor(255, 255, 255));
    p.fillRect(pm.rect(), g);
    if (set == 2) { // hot: amber inner ring
        p.setPen(QColor(248, 179, 48));
        p.drawRect(1, 1, 10, 10);
        p.setPen(QColor(255, 220, 140));
        p.drawRect(2, 2, 8, 8);
    }
    p.setPen(disabled ? QColor(202, 200, 187) : QColor(28, 81, 128));
    p.drawRect(0, 0, 12, 12);
    const QColor mark = disabled ? QColor(202, 200, 187) : QColor(33, 161, 33);
    if (value == 1) { // the check mark
        p.setPen(QPen(mark, 2));
        p.drawLine(3, 6, 5, 8);
        p.drawLine(5, 8, 9, 3);
    } else if (value == 2) {
        p.fillRect(3, 3, 7, 7, mark);
    }
    return pm;
}

// One wrapped control: an event filter for its state and an overlay that draws the flat look.
struct ClsXPStyle::Wrapper : public QObject {
    XPKind kind;
    // Becomes null when the control is destroyed, which may happen before the wrapper goes; code
    // that uses it tests it first.
    QPointer<QWidget> control;
    QPointer<QWidget> edit; // a combo's edit child
    QPointer<QWidget> overlay;
    QColor backColor;
    bool focused = false, hot = false, pressed = false, disabled = false;
    QTimer leaveTimer;

    Wrapper(XPKind k, QWidget* w);
    ~Wrapper() override {
        // A control wrapped again carries the address of the newer wrapper, which must stay. The
        // control is tested first because FromProperty dereferences it.
        if (control && FromProperty() == this)
            control->setProperty("brelkitWrapper", QVariant());
        // The overlay is a child of the control and dies with it. The QPointer is then null, and
        // deleting null does nothing.
        delete overlay.data();
    }
    Wrapper* FromProperty() const {
        return reinterpret_cast<Wrapper*>(control->property("brelkitWrapper").value<quintptr>());
    }
    // Whether a combo's list is open is asked at the moment of the call, not tracked through
    // events.
    int state() const {
        bool dropped = false;
        if (auto* cb = qobject_cast<QComboBox*>(control.data()))
            dropped = cb->view() && cb->view()->isVisible();
        return XPState(kind, disabled, dropped, focused, hot, pressed);
    }
    void repaint() {
        if (overlay)
            overlay->update();
    }
    bool eventFilter(QObject* obj, QEvent* e) override;
    void checkLeave();
};

namespace {

// Draws the flat border (and the combo button or the check glyph) over the control.
class Overlay : public QWidget {
public:
    // Mouse events pass through to the control underneath, and without a system background the
    // control stays visible where nothing is drawn. show() is needed because a child added to a
    // visible parent starts hidden.
    Overlay(ClsXPStyle::Wrapper* w, QWidget* control) : QWidget(control), w_(w) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(control->rect());
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!w_->control || w_->control->window()->property("brelkitXPOff").toBool())
            return; // the window's flat look is switched off while a styled box is open
        QPainter p(this);
        const int state = w_->state();
        const QColor border = XPBorderColour(state, w_->hot, g_hotLine);
        // drawRect paints one pixel beyond the given width and height, so the rectangle is shrunk
        // to keep the right and bottom edges visible.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        switch (w_->kind) {
        case XPKind::Text:
            p.setPen(border);
            p.drawRect(r);
            break;
        case XPKind::Combo: {
            p.setPen(border);
            p.drawRect(r);
            p.setPen(w_->backColor);
            // A second ring in the field's background colour covers what the style drew just
            // inside the border.
            p.drawRect(r.adjusted(1, 1, -1, -1));
            const int bw = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            // With a width of 120, a height of 24 and an extent of 16, the button is 16 x 20 at
            // (102, 2), and the 14 x 17 glyph is stretched to fill it.
            const QRect button(width() - bw - 2, 2, bw, height() - 4);
            p.drawPixmap(button, XPGlyph(1100 + 100 * state));
            p.setPen(state == 3 ? QColor(201, 199, 186) : QColor(77, 97, 133));
            const QPoint c = button.center();
            for (int i = 0; i < 3; ++i) { // two three-pixel strokes of the arrow
                p.drawLine(c.x() - 3 + i, c.y() - 1 + i, c.x() - 3 + i, c.y() + i);
                p.drawLine(c.x() + 3 - i, c.y() - 1 + i, c.x() + 3 - i, c.y() + i);
            }
            p.drawPoint(c.x(), c.y() + 2);
            break;
        }
        case XPKind::Check: {
            auto* cb = qobject_cast<QCheckBox*>(w_->control.data());
            if (!cb)
                break;
            const int value = cb->checkState() == Qt::Unchecked ? 0 : cb->checkState() == Qt::Checked ? 1 : 2;
            // Translates state order (normal, hot, pressed, disabled) into glyph sets, which are
            // numbered differently. A hot, checked box has state 1 and value 1, giving 2200 + 1 =
            // 2201.
            static const int base[] = {2000, 2200, 2300, 2100};
            const QPixmap glyph = XPGlyph(base[state] + value);
            const int y = (height() - glyph.height()) / 2;
            // cover the style's own box first
            p.fillRect(QRect(0, y - 1, 15, 15), cb->palette().color(cb->backgroundRole()));
            p.drawPixmap(0, y, glyph);
            break;
        }
        }
    }

private:
    ClsXPStyle::Wrapper* w_;
};

} // namespace

// The flags are read from the control once here, because the event filter reports only later
// changes.
ClsXPStyle::Wrapper::Wrapper(XPKind k, QWidget* w) : kind(k), control(w) {
    disabled = !w->isEnabled();
    focused = w->hasFocus();
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        backColor = cb->palette().color(QPalette::Base);
        if (cb->isEditable() && cb->lineEdit()) {
            // The edit child takes focus and mouse events in place of the combo, so it is filtered
            // too.
            edit = cb->lineEdit();
            edit->installEventFilter(this);
        }
    } else if (kind == XPKind::Text) {
        if (auto* le = qobject_cast<QLineEdit*>(w))
            le->setFrame(false); // the overlay draws a one-pixel border instead
        backColor = w->palette().color(QPalette::Base);
    }
    // Without tracking, Qt sends move events only while a button is held.
    w->setMouseTracking(true);
    w->installEventFilter(this);
    overlay = new Overlay(this, w);
    // Replaces the address of an earlier wrapper of the same control, so lookups find the newest
    // one.
    w->setProperty("brelkitWrapper", QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    leaveTimer.setInterval(10);
    QObject::connect(&leaveTimer, &QTimer::timeout, this, [this] { checkLeave(); });
}

// Runs every 10 ms while the control is hot. The edit child and the overlay count as part of the
// control, so moving from a combo's frame into its edit field does not end the hot state. The
// timer stops itself once the pointer is elsewhere or the control is gone.
void ClsXPStyle::Wrapper::checkLeave() {
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    const bool over = under && (under == control || under == edit || under == overlay);
    if (!control || !over) {
        leaveTimer.stop();
        hot = false;
        repaint();
    }
}

// Returns false on every path, so the control still handles its events as usual. Events of a
// combo's edit child arrive here as well, which is why some cases compare obj with control.
bool ClsXPStyle::Wrapper::eventFilter(QObject* obj, QEvent* e) {
    if (!control)
        return false;
    switch (e->type()) {
    case QEvent::FocusIn:
        focused = true;
        repaint();
        break;
    case QEvent::FocusOut:
        focused = false;
        repaint();
        break;
    case QEvent::EnabledChange:
        disabled = !control->isEnabled();
        repaint();
        break;
    case QEvent::MouseMove:
    case QEvent::Enter:
        // During a press Qt keeps sending moves to the pressed widget even when the pointer is
        // outside it; a check box must not turn hot from those.
        if (kind == XPKind::Check && (hot || pressed))
            break;
        if (!hot) {
            hot = true;
            repaint();
            leaveTimer.start();
        }
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            pressed = true;
            repaint();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            pressed = false;
            repaint();
        }
        break;
    case QEvent::Resize:
        // A resize of the edit child must not change the overlay, which covers the whole control.
        if (obj == control && overlay)
            overlay->setGeometry(control->rect());
        break;
    case QEvent::Paint:
    case QEvent::Show:
        // Raised again so that sibling children, such as the edit field, do not end up above the
        // flat border.
        if (obj == control && overlay)
            overlay->raise();
        break;
    default:
        break;
    }
    return false;
}

ClsXPStyle::ClsXPStyle() = default;
// Defined here, where Wrapper is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ClsXPStyle::~ClsXPStyle() = default;

void ClsXPStyle::DrawXPControl(QWidget* MyForm, bool HotLineStd, bool HaveComboBox, bool HaveCheckBox,
                               bool HaveTextBox) {
    // Set before the null test, so a call without a window still changes the flag.
    g_hotLine = HotLineStd;
    if (!MyForm)
        return;
    // The search is recursive and the list is a copy, so the overlays added during the loop do not
    // disturb it.
    const QList<QWidget*> all = MyForm->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (HaveComboBox && qobject_cast<QComboBox*>(w)) {
            wrappers_.push_back(std::make_unique<Wrapper>(XPKind::Combo, w));
            // The wrapper is the context object, so the connection ends with it. The captured
            // pointer stays valid when the vector grows, because only the unique_ptrs move.
            QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, wrappers_.back().get(),
                             [p = wrappers_.back().get()] { p->repaint(); });
        } else if (HaveCheckBox && qobject_cast<QCheckBox*>(w)) {
            wrappers_.push_back(std::make_unique<Wrapper>(XPKind::Check, w));
            QObject::connect(static_cast<QCheckBox*>(w), &QCheckBox::stateChanged, wrappers_.back().get(),
                             [p = wrappers_.back().get()] { p->repaint(); });
        } else if (HaveTextBox && qobject_cast<QLineEdit*>(w) &&
                   !qobject_cast<QComboBox*>(w->parentWidget())) {
            wrappers_.push_back(std::make_unique<Wrapper>(XPKind::Text, w));
        }
    }
}

int ClsXPStyle::comboCount() const {
    return int(
        std::count_if(wrappers_.begin(), wrappers_.end(), [](auto& w) { return w->kind == XPKind::Combo; }));
}

int ClsXPStyle::checkCount() const {
    return int(
        std::count_if(wrappers_.begin(), wrappers_.end(), [](auto& w) { return w->kind == XPKind::Check; }));
}

int ClsXPStyle::textCount() const {
    return int(
        std::count_if(wrappers_.begin(), wrappers_.end(), [](auto& w) { return w->kind == XPKind::Text; }));
}

namespace {

// The newest wrapper of a control is noted on the control itself.
ClsXPStyle::Wrapper* FindWrapper(QWidget* control) {
    if (!control)
        return nullptr;
    // A control without the property yields 0 and therefore a null pointer, which WrappedState
    // reports as -1.
    return reinterpret_cast<ClsXPStyle::Wrapper*>(control->property("brelkitWrapper").value<quintptr>());
}

} // namespace

int WrappedState(QWidget* control) {
    const ClsXPStyle::Wrapper* w = FindWrapper(control);
    return w ? w->state() : -1;
}

bool WrappedHot(QWidget* control) {
    const ClsXPStyle::Wrapper* w = FindWrapper(control);
    return w && w->hot;
}

ClsXPManifest::ClsXPManifest() = default;
ClsXPManifest::~ClsXPManifest() = default;

// Addresses that fail the check are ignored without a message. The trim is repeated because the
// check trimmed only its own copy.
void ClsXPManifest::OpenBrowser(QWidget* IpHwnd, const QString& IpHomePage) {
    if (IsOpenableUrl(IpHomePage))
        Opener()(IpHwnd, IpHomePage.trimmed());
}

// Adds a painter on every call, even for a null window, and keeps the earlier ones. Wrappers live
// as long as this object; destroying it removes their overlays.
int ClsXPManifest::DrawXPCtl(QWidget* IpForm, bool HotLineColor, bool HaveComboBox, bool HaveCheckBox,
                             bool HaveTextBox) {
    painters_.push_back(std::make_unique<ClsXPStyle>());
    painters_.back()->DrawXPControl(IpForm, HotLineColor, HaveComboBox, HaveCheckBox, HaveTextBox);
    return int(painters_.size());
}

} // namespace brelkit
