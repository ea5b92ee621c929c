/*
 * Draws an image button whose picture fades in under the pointer or the keyboard focus and fades
 * back out when they leave. A new picture is copied into source_, and layoutControl() then places
 * the labels, sets the widget's size and ends in a tick. tick() is the centre: it asks where the
 * pointer is, lets FadeTick() change the fade state, starts or stops the 10 ms timer to match, and
 * has RenderPixels() redraw the picture. The blend and the fade step are free functions without
 * widget state, so they can run alone. Fields that affect the look must be set before the tick
 * that is to show them.
 */
#include "lucentbutton/LucentButton.h"

#include "Accessible.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace lucent {

int RoundHalfEven(double v) {
    return static_cast<int>(std::nearbyint(v)); // default rounding mode: to nearest, ties to even
}

// The mean of three bytes stays within 0..255, so the result cannot wrap. White gives 0, black
// 255, and a pixel of 10, 20, 30 has mean 20 and gives 235.
std::uint8_t AlphaFromColour(const Bgra& p) {
    return static_cast<std::uint8_t>(255 - RoundHalfEven((p.r + p.g + p.b) / 3.0));
}

namespace {

int clampByte(int v) {
    return std::clamp(v, 0, 255);
}

} // namespace

std::vector<Bgra> RenderPixels(const RenderInput& in) {
    const int w = in.width, h = in.height;
    std::vector<Bgra> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const int baseR = in.base.red(), baseG = in.base.green(), baseB = in.base.blue();
    int sign = 0;
    for (int row = 1; row <= h; ++row) {
        for (int col = 1; col <= w; ++col) {
            // Positions outside the map, or a null source, read as a pixel with alpha 0, which
            // leaves the base colour showing.
            const Bgra src = in.source && row <= in.source->maxRow() && col <= in.source->maxCol()
                                 ? in.source->at(row, col)
                                 : Bgra{};
            // Transparency is taken off the pixel's own alpha, so pixels that are already faint
            // vanish first. An opaque pixel at transparency 96 keeps 159; one with alpha 90 drops
            // to 0.
            const int a = clampByte(int(src.a) - in.transparency);
            // The last column repeats its neighbour's sign. With an even width each row therefore
            // starts opposite to the one above: width 4 gives - + - - and then + - + +. Only a
            // pushed button uses the sign, to shift its background by 32 either way.
            if (col != w)
                sign = sign == 0 ? -1 : -sign;
            int bgR = baseR, bgG = baseG, bgB = baseB;
            if (in.pushed) {
                bgR = clampByte(bgR + sign * 32);
                bgG = clampByte(bgG + sign * 32);
                bgB = clampByte(bgB + sign * 32);
            }
            // Moves from background to source by a/255. Black on a white base with a = 159 gives
            // 255 - 159 = 96.
            auto blend = [a](int bg, int s) {
                return static_cast<std::uint8_t>(clampByte(RoundHalfEven(bg + (s - bg) / 255.0 * a)));
            };
            const std::uint8_t r = blend(bgR, src.r), g = blend(bgG, src.g), b = blend(bgB, src.b);
            // The fourth byte holds the grey level of the blended colour, not an opacity.
            // LB_RenderIcon() ignores it and writes opaque pixels.
            const std::uint8_t grey = static_cast<std::uint8_t>(RoundHalfEven((r + g + b) / 3.0));
            // Row 1 is the top line but the output is bottom-up, so with h = 28 it lands at index
            // 27 * w.
            Bgra& o = out[static_cast<std::size_t>(h - row) * w + (col - 1)];
            if (in.disabled)
                o = Bgra{grey, grey, grey, grey};
            else
                o = Bgra{b, g, r, grey};
        }
    }
    // Without a loaded picture the frame is drawn as if hovered, so that an empty button can still
    // be seen. The size checks that follow keep h - 1 and w - 1 from going negative as indexes.
    const bool hover = in.imageLoaded ? in.hover : true;
    if ((hover || in.pushed) && !in.disabled && w > 0 && h > 0) {
        // Pushed wins over the bevel direction. With -1 the two shades swap, the top and left
        // lines become the darker ones and the button looks sunken.
        const int dir = in.pushed ? -1 : in.bevelDirection;
        auto shade = [&](int delta) {
            return Bgra{std::uint8_t(clampByte(baseB + delta)), std::uint8_t(clampByte(baseG + delta)),
                        std::uint8_t(clampByte(baseR + delta)), 255};
        };
        const Bgra light = shade(64 * dir), dark = shade(-64 * dir);
        for (int x = 0; x < w; ++x) {
            out[static_cast<std::size_t>(h - 1) * w + x] = light; // top line
            out[static_cast<std::size_t>(x)] = dark;              // bottom line
        }
        // The columns are written after the lines and so own the corners: top right takes the
        // right column's shade, bottom left the left column's.
        for (int y = 0; y < h; ++y) {
            out[static_cast<std::size_t>(y) * w] = light;          // left column
            out[static_cast<std::size_t>(y) * w + (w - 1)] = dark; // right column
        }
    }
    return out;
}

// Moves transparency by at most 10 per tick while fading, and clears ticking once there is nothing
// left to do outside. From 96 the way in runs 86, 76 ... 6, 0 in ten ticks; the way out runs 10,
// 20 ... 90 and then 96, since the last step is cut to the resting value.
void FadeTick(FadeState& s, bool pointerInside) {
    if (s.disabled)
        s.ticking = false;
    if (!pointerInside) {
        s.hover = false;
        int inactive = s.inactiveTransparency;
        // A pushed button rests at half the inactive transparency, 48 for 96, and jumps there
        // without fading.
        if (s.pushed) {
            inactive = RoundHalfEven(s.inactiveTransparency / 2.0);
            s.transparency = inactive;
        }
        if (s.disabled) {
            s.transparency = inactive;
        } else {
            if (s.transparency < inactive)
                s.transparency += 10;
            if (s.transparency >= inactive) {
                s.transparency = inactive;
                s.ticking = false;
            }
        }
    } else {
        s.hover = true;
        if (s.transparency > 0 && !s.disabled)
            s.transparency = std::max(0, s.transparency - 10);
    }
}

LucentButton::LucentButton(QWidget* parent, QColor baseColour)
    : QWidget(parent), ActiveArea(new QLabel(this)), Message(new QLabel(this)), Tick(new QTimer(this)),
      base_(baseColour) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus); // Tab reaches it; Return and Space press it
    // The labels cover the widget, so they let mouse events through; otherwise the handlers below
    // would not see them.
    ActiveArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    Message->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = Message->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Message->setPalette(pal);
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(11.25);
    f.setBold(true);
    Message->setFont(f);
    Tick->setInterval(10);
    connect(Tick, &QTimer::timeout, this, &LucentButton::tick);
    source_.resize(28, 28);
    output_ = QImage(imgWidth_, imgHeight_, QImage::Format_RGB32);
    output_.fill(Qt::black);
    // Must be set before layoutControl(), which ends in a tick that calls the probe; calling an
    // empty std::function throws.
    probe_ = [] { return QCursor::pos(); };
    layoutControl();
    InstallAccessibleFactory();
}

void LucentButton::click() {
    if (!fade_.disabled)
        emit LBClick();
}

LucentButton::~LucentButton() = default;

bool LucentButton::ticking() const {
    return Tick->isActive();
}

void LucentButton::LB_Tooltip(const QString& text) {
    ActiveArea->setToolTip(text);
    setToolTip(text);
}

void LucentButton::LB_Caption(const QString& text) {
    Message->setText(text);
    Message->adjustSize();
    layoutControl();
}

void LucentButton::LB_BackColour(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    setAutoFillBackground(true);
    layoutControl();
}

void LucentButton::LB_ForeColour(const QColor& colour) {
    QPalette pal = Message->palette();
    pal.setColor(QPalette::WindowText, colour);
    Message->setPalette(pal);
    layoutControl();
}

void LucentButton::LB_Font(double size, const QString& font, bool bold) {
    QFont f(font);
    f.setPointSizeF(size);
    f.setBold(bold);
    Message->setFont(f);
    Message->adjustSize();
    layoutControl();
}

void LucentButton::LB_Position(int position, bool isLeft) {
    // The value divides the free height in layoutControl(), so 0 is turned into 1.
    position_ = position == 0 ? 1 : position;
    isLeft_ = isLeft;
    layoutControl();
}

void LucentButton::setLB_InactiveTransparency(int v) {
    fade_.inactiveTransparency = v;
}

void LucentButton::setLB_Pushed(bool v) {
    fade_.pushed = v;
    tick();
}

void LucentButton::setLB_Disabled(bool v) {
    fade_.disabled = v;
    tick();
}

bool LucentButton::LB_LoadIcon(const QString& fileName) {
    TgaFile tga;
    // Cleared before the attempt: after a failed load the previous picture and size stay, but
    // later renders draw the frame as for an empty button.
    imageLoaded_ = false;
    const bool ok = tga.LoadTga(fileName);
    if (ok) {
        tga.GetBits(source_);
        if (tga.AlphaBits == 0)
            for (int r = 1; r <= tga.Height; ++r)
                for (int c = 1; c <= tga.Width; ++c)
                    source_.at(r, c).a = AlphaFromColour(source_.at(r, c));
        useSource(tga.Width, tga.Height);
    }
    return ok;
}

bool LucentButton::LB_SetIcon(const QImage& picture) {
    if (picture.isNull())
        return false;
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32); // straight alpha, as a TGA holds it
    source_.resize(img.height(), img.width());
    for (int r = 1; r <= img.height(); ++r)
        for (int c = 1; c <= img.width(); ++c) {
            // QImage counts pixels from 0, the map from 1.
            const QRgb p = img.pixel(c - 1, r - 1);
            source_.at(r, c) = Bgra{std::uint8_t(qBlue(p)), std::uint8_t(qGreen(p)), std::uint8_t(qRed(p)),
                                    std::uint8_t(qAlpha(p))};
        }
    useSource(img.width(), img.height());
    return true;
}

// Expects source_ to be filled already. Size, timer and imageLoaded_ are set before
// layoutControl() because its closing tick renders with them and fills the new, still
// uninitialised image.
void LucentButton::useSource(int width, int height) {
    imgWidth_ = width;
    imgHeight_ = height;
    output_ = QImage(imgWidth_, imgHeight_, QImage::Format_RGB32);
    fade_.ticking = true;
    Tick->start();
    imageLoaded_ = true;
    layoutControl();
}

bool LucentButton::pointerInside() const {
    const QPoint p = probe_();
    const QPoint tl = mapToGlobal(QPoint(0, 0));
    return p.x() >= tl.x() && p.x() <= tl.x() + width() && p.y() >= tl.y() && p.y() <= tl.y() + height();
}

void LucentButton::tick() {
    // The timer is the authority on whether a fade is running. A direct tick on a stopped timer
    // therefore takes one step and does not restart it unless the pointer or focus rules below ask
    // for that.
    fade_.ticking = Tick->isActive();
    // the keyboard's focus lights the button as the pointer does
    const bool pointer = pointerInside();
    const bool focused = hasFocus() && !fade_.disabled;
    FadeTick(fade_, pointer || focused);
    // A direct tick (layout, a shown window) can find the pointer already inside: keep the timer
    // running so that leaving is noticed and the fade-out follows. The focus needs no watching:
    // losing it starts the timer again.
    if (pointer && fade_.hover && !fade_.disabled)
        fade_.ticking = true;
    else if (focused)
        fade_.ticking = fade_.transparency > 0;
    if (!fade_.ticking)
        Tick->stop();
    else if (!Tick->isActive())
        Tick->start();
    LB_RenderIcon();
}

void LucentButton::LB_RenderIcon() {
    RenderInput in;
    in.source = &source_;
    in.width = imgWidth_;
    in.height = imgHeight_;
    in.base = base_;
    in.transparency = fade_.transparency;
    in.pushed = fade_.pushed;
    in.disabled = fade_.disabled;
    in.hover = fade_.hover;
    in.imageLoaded = imageLoaded_;
    in.bevelDirection = bevel_;
    const std::vector<Bgra> px = RenderPixels(in);
    if (output_.width() != imgWidth_ || output_.height() != imgHeight_)
        output_ = QImage(imgWidth_, imgHeight_, QImage::Format_RGB32);
    // The pixel list is bottom-up; the image is top-down.
    for (int y = 0; y < imgHeight_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(output_.scanLine(imgHeight_ - 1 - y));
        for (int x = 0; x < imgWidth_; ++x) {
            const Bgra& p = px[static_cast<std::size_t>(y) * imgWidth_ + x];
            line[x] = qRgb(p.r, p.g, p.b);
        }
    }
    if (!Message->text().isEmpty()) {
        QFont f = Message->font();
        // The font is set only when the underline changes, since this runs on every tick.
        if (f.underline() != fade_.hover) {
            f.setUnderline(fade_.hover);
            Message->setFont(f);
        }
    }
    ActiveArea->setPixmap(QPixmap::fromImage(output_));
}

void LucentButton::layoutControl() {
    // setFixedSize() can deliver a resize event, which calls back into this method; the flag stops
    // that recursion. It is cleared before the closing tick.
    if (inLayout_)
        return;
    inLayout_ = true;
    ActiveArea->setGeometry(0, 0, imgWidth_, imgHeight_);
    const int capH = Message->sizeHint().height();
    const int capW = Message->text().isEmpty() ? 0 : Message->sizeHint().width();
    const int capLeft = isLeft_ ? imgWidth_ + 3 : -capW - 3;
    // The divisor shares out the free height: with a 28 pixel image and a 16 pixel caption, 1 puts
    // the caption at y = 12, on the bottom, and 2 at y = 6, centred.
    Message->setGeometry(capLeft, (imgHeight_ - capH) / position_, capW, capH);
    Message->setVisible(capW > 0);
    setFixedSize(capW == 0 ? imgWidth_ : imgWidth_ + capW + 3, imgHeight_);
    inLayout_ = false;
    tick();
}

void LucentButton::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutControl();
}

void LucentButton::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (fade_.disabled)
        return;
    bevel_ = -1;
    tick();
}

void LucentButton::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (fade_.disabled)
        return;
    // The raised frame is restored and drawn before the signal, so handlers find the button
    // already back in its normal look.
    bevel_ = 1;
    tick();
    emit LBClick();
}

void LucentButton::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Auto-repeat goes to the base class, so holding a key down clicks once. A disabled button
        // still accepts the key, but click() then emits nothing.
        if (e->isAutoRepeat())
            break;
        e->accept();
        click();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void LucentButton::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (!fade_.disabled)
        emit LBRollOver(); // what the pointer's arrival tells, the focus tells too
    Tick->start();
    tick();
}

void LucentButton::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // The timer must run before the tick, which reads its state; with it stopped, the fade-out
    // would end after a single step.
    Tick->start();
    tick();
}

void LucentButton::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    // Sent for every move over the button, not once per entry. The fade itself is left to the
    // timer's ticks.
    emit LBRollOver();
    fade_.hover = true;
    if (!fade_.disabled)
        Tick->start();
}

} // namespace lucent
