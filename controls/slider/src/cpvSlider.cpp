/*
 * Draws a slider widget and keeps its value, thumb position and rail in step. Mouse events end in
 * dragTo, which turns the pointer's place into a value with PositionToValue, hands it to setValue
 * and then puts the thumb back at the exact place ValueToPosition gives. Changes of size,
 * pictures, rail style or orientation run through layoutSlider, which fixes the widget's thickness
 * and recomputes thumb and rail. Both directions of the mapping measure along travel(), the pixels
 * the thumb can move. The tip window that shows the value is one per process, made on first use
 * and hidden between drags.
 */
#include "tarvoslider/cpvSlider.h"

#include "Accessible.h"

#include <QAccessible>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tarvo {

// y grows downwards, so the vertical axis is turned over and min lies at the bottom: travel 100,
// value 2 in 0-10 gives 100 - 20 = 80.
double ValueToPosition(int orientation, double travel, int value, int min, int range) {
    // A zero range cannot be divided by; the value then counts as min.
    const double frac = range == 0 ? 0.0 : double(value - min) / double(range);
    return orientation == Horizontal ? travel * frac : travel - travel * frac;
}

// Inverse of ValueToPosition. nearbyint in its default mode takes halves to the even neighbour, so
// 4.5 gives 4 and 5.5 gives 6. The result is not held to the range, and without travel it is 0
// whatever min is, so the caller has to clamp it.
int PositionToValue(int orientation, double travel, double position, int min, int range) {
    if (travel == 0)
        return 0;
    const double along = orientation == Horizontal ? position : travel - position;
    return static_cast<int>(std::nearbyint(min + along / travel * range));
}

// Centres the tip above a horizontal thumb or beside the left of a vertical one. The window is 4
// wider and 3 taller than its label, which leaves a gap of 2 pixels to the thumb: for a label 13
// high, the top is 18 above the thumb and the height 16.
QRect ValueTipGeometry(int orientation, const QRect& thumb, const QSize& label) {
    int x = 0, y = 0;
    if (orientation == Horizontal) {
        x = thumb.left() + (thumb.width() - label.width() - 4) / 2;
        y = thumb.top() - label.height() - 5;
    } else {
        x = thumb.left() - label.width() - 6;
        y = thumb.top() + (thumb.height() - label.height() - 4) / 2;
    }
    return QRect(x, y, label.width() + 4, label.height() + 3);
}

// Painted in code, so a new slider and a null icon both have a thumb without any resource. Like
// every QPixmap it needs the application object first.
QPixmap BuiltInThumb() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor face(192, 192, 192), light(255, 255, 255), shadow(128, 128, 128), dark(64, 64, 64);
    p.fillRect(1, 1, 14, 14, face);
    p.setPen(light);
    p.drawLine(0, 0, 14, 0);
    p.drawLine(0, 0, 0, 14);
    p.setPen(dark);
    p.drawLine(0, 15, 15, 15);
    p.drawLine(15, 0, 15, 15);
    p.setPen(shadow);
    p.drawLine(1, 14, 14, 14);
    p.drawLine(14, 1, 14, 14);
    // ridged face
    for (int x = 4; x <= 10; x += 3) {
        // Three ridges, at x 4, 7 and 10, each a light line with its shadow on the right.
        p.setPen(light);
        p.drawLine(x, 4, x, 11);
        p.setPen(shadow);
        p.drawLine(x + 1, 4, x + 1, 11);
    }
    return pm;
}

namespace {

// The one value tip window every slider of the process shares.
class frmValueTip : public QWidget {
public:
    frmValueTip()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        // The automatic fill uses the Window role, which is why the tooltip colour is stored under
        // that role below.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
        setPalette(pal);
        lblTip = new QLabel(this);
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSizeF(8.25);
        lblTip->setFont(f);
        QPalette lp = lblTip->palette();
        lp.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        lblTip->setPalette(lp);
        // Leaves the outermost pixels free for the border drawn in paintEvent; the extra 4 by 3
        // pixels in ValueTipGeometry allow for this offset.
        lblTip->move(2, 1);
    }
    QLabel* lblTip;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette pal = QApplication::palette();
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
};

// Returned by reference so that updateValueTip can fill it. The QPointer turns null if the window
// is destroyed elsewhere, and the next tip then makes a new one.
QPointer<frmValueTip>& TipWindow() {
    static QPointer<frmValueTip> tip;
    return tip;
}

// Draws the Windows-style rectangle edge of the rail: outer and inner lines, sunken or raised.
void DrawEdge(QPainter& p, QRect r, int style) {
    const QColor light(255, 255, 255), face(227, 227, 227), shadow(160, 160, 160), dark(64, 64, 64);
    // The bottom and right lines come second, so they own the two corners shared with the top and
    // left lines.
    auto frame = [&p](QRect rc, QColor tl, QColor br) {
        p.setPen(tl);
        p.drawLine(rc.left(), rc.top(), rc.right(), rc.top());
        p.drawLine(rc.left(), rc.top(), rc.left(), rc.bottom());
        p.setPen(br);
        p.drawLine(rc.left(), rc.bottom(), rc.right(), rc.bottom());
        p.drawLine(rc.right(), rc.top(), rc.right(), rc.bottom());
    };
    const QRect outer = r.adjusted(0, 0, -1, -1), inner = r.adjusted(1, 1, -2, -2);
    switch (style) {
    case 0: // sunken outer and inner
        frame(outer, shadow, light);
        frame(inner, dark, face);
        break;
    case 1: // raised outer and inner
        frame(outer, face, dark);
        frame(inner, light, shadow);
        break;
    case 2: // sunken outer only
        frame(outer, shadow, light);
        break;
    case 3: // raised inner only
        frame(outer, light, shadow);
        break;
    default:
        break;
    }
}

} // namespace

cpvSlider::cpvSlider(QWidget* parent)
    : QWidget(parent), backColor_(QApplication::palette().color(QPalette::Button)) {
    thumb_ = BuiltInThumb();
    resize(16, 100);
    // A hidden widget gets its resize event only when shown, so the first layout is run by hand.
    // It reads the thumb's size, so the thumb must be set by now.
    layoutSlider();
    InstallAccessibleFactory();
}

cpvSlider::~cpvSlider() = default;

// Null until some slider has shown its tip.
QWidget* cpvSlider::valueTipWindow() {
    return TipWindow().data();
}

// Room for the thumb's left or top edge; zero or less when the widget is no longer than the thumb.
double cpvSlider::travel() const {
    return orientation_ == Horizontal ? width() - thumb_.width() : height() - thumb_.height();
}

void cpvSlider::setBackColor(const QColor& c) {
    backColor_ = c;
    update();
}

// Only the thickness follows the new axis, not the length: without a rail picture, a 16 x 100
// vertical slider with the built-in thumb becomes 16 x 16 until it is resized. The orientation is
// stored first because travel() depends on it.
void cpvSlider::setOrientation(int o) {
    orientation_ = o;
    if (o == Horizontal)
        thumbPos_ = QPointF(0, 0);
    else if (o == Vertical)
        thumbPos_ = QPointF(0, travel());
    layoutSlider();
}

// Styles 0 to 3 select an edge in DrawEdge and 99 the rail picture; other numbers draw no rail.
void cpvSlider::setRailStyle(int s) {
    railStyle_ = s;
    layoutSlider();
}

void cpvSlider::setSliderIcon(const QPixmap& p) {
    thumb_ = p.isNull() ? BuiltInThumb() : p;
    layoutSlider();
}

void cpvSlider::setRailPicture(const QPixmap& p) {
    rail_ = p;
    layoutSlider();
}

// Throws before anything changes when v is out of range. Signals go out only when v differs from
// the last announced value, so a drag held against the end reports ArrivedLast once.
void cpvSlider::setValue(int v) {
    if (v < min_ || v > max_)
        throw InvalidPropertyValue();
    value_ = v;
    if (v == lastValue_)
        return;
    // During a drag dragTo places the thumb itself.
    if (!dragging_)
        placeThumbForValue();
    update();
    // Stored before the signals, so a slot that sets the same value again returns at the test
    // above.
    lastValue_ = v;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, v);
        QAccessible::updateAccessibility(&changed);
    }
    emit ValueChanged();
    if (v == max_)
        emit ArrivedLast();
    if (v == min_)
        emit ArrivedFirst();
}

// min_ must stay strictly below max_, which keeps range_ positive. The value is not adjusted, even
// when it lies above the new maximum.
void cpvSlider::setMax(int v) {
    if (min_ >= v)
        throw InvalidPropertyValue();
    max_ = v;
    range_ = max_ - min_;
}

// The value moves to the new minimum whatever it was: 2 in 0-10 becomes 5 after setMin(5). range_
// is updated first because placing the thumb divides by it.
void cpvSlider::setMin(int v) {
    if (v >= max_)
        throw InvalidPropertyValue();
    min_ = v;
    range_ = max_ - min_;
    setValue(v);
}

// Sets only the coordinate along the axis; layoutSlider sets the one across it.
void cpvSlider::placeThumbForValue() {
    const double pos = ValueToPosition(orientation_, travel(), value_, min_, range_);
    if (orientation_ == Horizontal)
        thumbPos_.setX(pos);
    else if (orientation_ == Vertical)
        thumbPos_.setY(pos);
}

// On a visible widget resize() calls resizeEvent at once, which comes back here; inLayout_ stops
// that recursion, and the outer call finishes with the new size.
void cpvSlider::layoutSlider() {
    if (inLayout_)
        return;
    inLayout_ = true;
    const QSize t = thumb_.size();
    const bool railPic = railStyle_ == 99 && !rail_.isNull();
    // The extra 4 pixels of length are the 2 at each end that paintEvent leaves around the
    // picture.
    if (railPic) {
        if (orientation_ == Horizontal)
            resize(rail_.width() + 4, std::max(t.height(), rail_.height()));
        else
            resize(std::max(t.width(), rail_.width()), rail_.height() + 4);
    } else if (orientation_ == Horizontal) {
        resize(width() == 0 ? t.width() : width(), t.height());
    } else {
        resize(t.width(), height() == 0 ? t.height() : height());
    }
    // across the axis
    if (orientation_ == Horizontal)
        thumbPos_.setY(railPic && rail_.height() > t.height() ? (rail_.height() - t.height()) / 2.0 : 0);
    else
        thumbPos_.setX(railPic && rail_.width() > t.width() ? (rail_.width() - t.width()) / 2.0 : 0);
    // Must follow the resize, since travel() reads the widget's size.
    placeThumbForValue();
    if (orientation_ == Horizontal) {
        // The rail reaches 2 pixels past the thumb's centre at either end. For width 160 and a
        // 16-pixel thumb the centre runs from 8 to 152 and the rail from 6 to 154.
        const int left = int(std::lround(t.width() / 2.0 - 2));
        const int top = int(std::lround((t.height() - 4) / 2.0));
        railRect_ = QRect(QPoint(left, top), QPoint(width() + left - t.width() + 4, top + 4));
    } else {
        const int top = int(std::lround(t.height() / 2.0 - 2));
        const int left = int(std::lround((t.width() - 4) / 2.0));
        railRect_ = QRect(QPoint(left, top), QPoint(left + 4, height() + top - t.height() + 4));
    }
    inLayout_ = false;
    update();
}

// A thickness given from outside is set back here to that of the thumb or picture.
void cpvSlider::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutSlider();
}

void cpvSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), backColor_);
    if (railStyle_ == 99) {
        if (!rail_.isNull()) {
            if (orientation_ == Horizontal)
                p.drawPixmap(2, (height() - rail_.height()) / 2, rail_);
            else
                p.drawPixmap((width() - rail_.width()) / 2, 2, rail_);
        }
    } else {
        // the edge rectangle spans right/bottom exclusive like the system's
        DrawEdge(p, QRect(railRect_.topLeft(), QSize(railRect_.width() - 1, railRect_.height() - 1)),
                 railStyle_);
    }
    p.drawPixmap(QPointF(thumbPos_.x(), thumbPos_.y()), thumb_);
}

void cpvSlider::updateValueTip() {
    if (!TipWindow())
        TipWindow() = new frmValueTip;
    frmValueTip* tip = TipWindow();
    const QString text = QString::number(value_);
    tip->lblTip->setText(text);
    // The geometry is worked out from the label's size, so the label has to fit the new text
    // first.
    tip->lblTip->adjustSize();
    const QPoint screen = mapToGlobal(QPoint(0, 0));
    const QRect thumb(QPoint(int(thumbPos_.x()) + screen.x(), int(thumbPos_.y()) + screen.y()),
                      thumb_.size());
    tip->setGeometry(ValueTipGeometry(orientation_, thumb, tip->lblTip->size()));
    if (!tip->isVisible())
        tip->show();
    tip->raise();
}

// grab_ is the pointer's offset inside the thumb, so p minus grab_ is the thumb's edge. With
// travel 144, range 0-9 and grab 8, a pointer at 100 gives 92, which is 5.75 and so value 6, and
// the thumb settles at 96.
void cpvSlider::dragTo(QPointF p) {
    const double tr = travel();
    double pos = 0;
    if (orientation_ == Horizontal) {
        pos = std::clamp(p.x() - grab_.x(), 0.0, std::max(0.0, tr));
        thumbPos_.setX(pos);
    } else if (orientation_ == Vertical) {
        pos = std::clamp(p.y() - grab_.y(), 0.0, std::max(0.0, tr));
        thumbPos_.setY(pos);
    } else {
        return;
    }
    // Without travel the mapping gives 0, which may lie below min_ and would make setValue throw.
    setValue(std::clamp(PositionToValue(orientation_, tr, pos, min_, range_), min_, max_));
    // setValue does not do this during a drag, and returns early when the value is unchanged.
    placeThumbForValue(); // snap to the exact place of the value
    update();
}

void cpvSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !enabled_)
        return;
    dragging_ = true;
    const QPointF pt = e->position();
    const QRectF thumb(thumbPos_, QSizeF(thumb_.size()));
    if (pt.x() >= thumb.left() && pt.x() < thumb.right() && pt.y() >= thumb.top() &&
        pt.y() < thumb.bottom()) {
        // Pressing on the thumb only notes the offset, so neither thumb nor value jumps.
        grab_ = pt - thumbPos_;
    } else {
        // Beside the thumb, its centre is brought under the pointer at once.
        grab_ = QPointF(thumb_.width() / 2.0, thumb_.height() / 2.0);
        dragTo(pt);
    }
    if (showValueTip_)
        updateValueTip();
    // Qt keeps Shift, Ctrl and Alt in bits 25 to 27, so the signal carries Shift as 1, Ctrl as 2
    // and Alt as 4; Ctrl with Shift gives 3.
    emit MouseDown((e->modifiers().toInt() >> 25) & 7);
}

void cpvSlider::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) {
        dragTo(e->position());
        if (showValueTip_)
            updateValueTip();
    }
}

// Click needs only a left release inside the widget, so a disabled slider still sends it. MouseUp
// is sent only after a press that began a drag.
void cpvSlider::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF pt = e->position();
    if (e->button() == Qt::LeftButton && pt.x() >= 0 && pt.x() < width() && pt.y() >= 0 && pt.y() < height())
        emit Click();
    if (dragging_)
        emit MouseUp((e->modifiers().toInt() >> 25) & 7);
    dragging_ = false;
    if (TipWindow())
        TipWindow()->hide();
}

} // namespace tarvo
