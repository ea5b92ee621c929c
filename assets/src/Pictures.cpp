#include "sonvale/assets/Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace sonvale::assets {

namespace {

// A new QImage holds undefined pixels, so it is cleared here, and whatever a picture leaves
// unpainted stays transparent. The premultiplied format is the one QPainter blends on most
// directly. A size of zero gives a null image.
QImage Blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QFont Font(const QString& family, int pixelSize, bool bold = false) {
    QFont f(family);
    // Pixels rather than points, so the text keeps fitting its fixed box whatever the screen's
    // resolution.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The shadow goes first, one pixel right and down, so that the text covers it. The painter is left
// with fg as its pen.
void Shadowed(QPainter& p, const QRectF& r, int flags, const QString& text, QColor fg, QColor shadow) {
    p.setPen(shadow);
    p.drawText(r.translated(1, 1), flags, text);
    p.setPen(fg);
    p.drawText(r, flags, text);
}

// A stylised eighth note used by the splash, banner and window icon.
void Note(QPainter& p, QPointF at, double s, QColor c) {
    // The shape is drawn in its own units, about 11 wide and 15.5 high, with at as the top left
    // corner and s as the scale. At y 26 and scale 3.2, as on the splash, it ends at 26 + 15.5 *
    // 3.2 = 75.6. Saving and restoring keeps the scale and brush from leaking into the caller's
    // later drawing.
    p.save();
    p.translate(at);
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(0, 10, 7, 5.5));
    p.drawRect(QRectF(5.6, 0, 1.5, 12.5));
    // The flag leaves the top of the stem, bends out to the right and returns to the stem at 4.2,
    // which makes it a filled sliver.
    QPainterPath flag;
    flag.moveTo(7, 0);
    flag.cubicTo(9, 3, 12, 3.5, 11, 8);
    flag.cubicTo(10.5, 5, 9, 4.5, 7, 4.2);
    flag.closeSubpath();
    p.drawPath(flag);
    p.restore();
}

// Four sine lines start at 65% of the height, 6 pixels apart, and swing by 6, 8, 10 and 12 pixels.
// With h 72 their middles lie at 46.8, 52.8, 58.8 and 64.8, and what passes the lower edge is
// clipped. The offset k * 37 shifts each line so that they cross instead of running parallel.
void Waves(QPainter& p, int w, int h, QColor c) {
    p.save();
    p.setPen(QPen(c, 1.2));
    for (int k = 0; k < 4; ++k) {
        QPainterPath path;
        path.moveTo(0, h * 0.65 + k * 6);
        // Steps of 4 pixels are short beside a wave of about 239 pixels (2 pi * 38), so the
        // straight pieces look like a curve.
        for (int x = 0; x <= w; x += 4)
            path.lineTo(x, h * 0.65 + k * 6 + std::sin((x + k * 37) / 38.0) * (6 + k * 2));
        p.drawPath(path);
    }
    p.restore();
}

} // namespace

// Qt turns to these lists when the requested family is not installed, trying the names in order.
// Both the Chinese and the English name of each font are entered because either may be asked for.
void InstallFontSubstitutions() {
    const QStringList cjk{QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Droid Sans Fallback")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), cjk);
    QFont::insertSubstitutions(QStringLiteral("黑体"), cjk);
    QFont::insertSubstitutions(QStringLiteral("SimHei"), cjk);
    // DejaVu Sans comes first for Latin text; the Chinese fonts follow for the characters it
    // lacks.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), QStringList{QStringLiteral("DejaVu Sans")} + cjk);
}

QImage SplashPicture(const QString& tagline) {
    const int w = 348, h = 127;
    QImage img = Blank(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(74, 128, 214));
    g.setColorAt(1, QColor(24, 66, 150));
    p.fillRect(img.rect(), g);
    Waves(p, w, h, QColor(255, 255, 255, 40));
    // The glow reaches alpha 0 at 140 pixels and stays there, so filling the whole picture with it
    // leaves no visible edge.
    QRadialGradient glow(70, 40, 140);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    Note(p, QPointF(22, 26), 3.2, QColor(255, 255, 255, 230));
    p.setFont(Font(QStringLiteral("DejaVu Sans"), 34, true));
    Shadowed(p, QRectF(76, 18, 260, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sonvale 5.0"),
             Qt::white, QColor(10, 30, 80, 160));
    p.setFont(Font(QStringLiteral("宋体"), 13));
    Shadowed(p, QRectF(78, 64, 260, 20), Qt::AlignLeft | Qt::AlignVCenter, tagline, QColor(225, 236, 255),
             QColor(10, 30, 80, 140));
    p.setFont(Font(QStringLiteral("DejaVu Sans"), 10));
    p.setPen(QColor(200, 218, 250));
    // The box runs from 0 to w - 12, so right-aligned text ends 12 pixels before the edge.
    p.drawText(QRectF(0, h - 22, w - 12, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("beta 1"));
    return img;
}

QImage WaitPicture() {
    const int w = 185, h = 83;
    QImage img = Blank(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(250, 252, 255));
    g.setColorAt(1, QColor(214, 226, 246));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(90, 143, 222));
    // A one-pixel pen centred on half coordinates fills whole pixels. With w 185 the right side
    // lies at 184.5, which is the last column, so the frame is sharp and complete.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // a ring of dots, darker towards the head
    const QPointF c(34, h / 2.0);
    for (int i = 0; i < 8; ++i) {
        // Eight dots, 45 degrees apart, starting at three o'clock and going clockwise because y
        // grows downwards. Their alpha climbs from 60 to 60 + 7 * 24 = 228, still within the limit
        // of 255.
        const double a = i * M_PI / 4;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(58, 118, 208, 60 + i * 24));
        p.drawEllipse(c + QPointF(std::cos(a) * 13, std::sin(a) * 13), 3.6, 3.6);
    }
    return img;
}

// Only the background follows width. The title box ends at x 362 and the tagline box at 464, so
// long text in a narrower banner is cut off at the edge.
QImage BannerPicture(int width, const QString& tagline) {
    const int h = 72;
    QImage img = Blank(width, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(36, 86, 176));
    g.setColorAt(0.6, QColor(72, 130, 218));
    g.setColorAt(1, QColor(150, 190, 240));
    p.fillRect(img.rect(), g);
    Waves(p, width, h, QColor(255, 255, 255, 45));
    // Fades out at half the height, which leaves a gloss on the upper half only.
    QLinearGradient shine(0, 0, 0, h);
    shine.setColorAt(0, QColor(255, 255, 255, 60));
    shine.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), shine);
    Note(p, QPointF(18, 14), 2.8, QColor(255, 255, 255, 235));
    p.setFont(Font(QStringLiteral("DejaVu Sans"), 28, true));
    Shadowed(p, QRectF(62, 6, 300, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sonvale 5.0"),
             Qt::white, QColor(10, 30, 80, 150));
    p.setFont(Font(QStringLiteral("宋体"), 13));
    Shadowed(p, QRectF(64, 44, 400, 20), Qt::AlignLeft | Qt::AlignVCenter, tagline, QColor(230, 240, 255),
             QColor(10, 30, 80, 120));
    p.setPen(QColor(255, 255, 255, 90));
    p.drawLine(0, h - 1, width, h - 1);
    return img;
}

// The banner's look without any words, so it does not depend on the language.
QImage AboutHeading(int width) {
    const int h = 64;
    QImage img = Blank(width, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(80, 134, 220));
    g.setColorAt(1, QColor(34, 80, 168));
    p.fillRect(img.rect(), g);
    Waves(p, width, h, QColor(255, 255, 255, 40));
    Note(p, QPointF(14, 12), 2.6, QColor(255, 255, 255, 235));
    return img;
}

QImage CreditsPicture(int width, const QList<CreditLine>& lines) {
    const int h = 1600;
    QImage img = Blank(width, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(246, 248, 252));
    // The top of the next line. Each kind moves it by a little more than the box it draws: 28 for
    // a heading, 22 for a name and 18 for a gap. A heading, two names and a gap take it from 20 to
    // 48, 70, 92 and 110. The picture does not grow, so lines beyond 1600 are lost.
    int y = 20;
    for (const CreditLine& l : lines) {
        switch (l.kind) {
        case CreditLine::Gap:
            y += 18;
            break;
        case CreditLine::Heading:
            p.setFont(Font(QStringLiteral("黑体"), 14, true));
            p.setPen(QColor(36, 86, 176));
            p.drawText(QRect(0, y, width, 24), Qt::AlignCenter, l.text);
            y += 28;
            break;
        case CreditLine::Name:
            p.setFont(Font(QStringLiteral("宋体"), 12));
            p.setPen(QColor(60, 60, 60));
            p.drawText(QRect(0, y, width, 20), Qt::AlignCenter, l.text);
            y += 22;
            break;
        }
    }
    return img;
}

QImage WindowIcon() {
    return AppIcon(16);
}

QImage AppIcon(int size) {
    QImage img = Blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below scales with this, pen widths included: at size 64 the factor is 4 and the
    // one-unit outline becomes 4 pixels thick.
    p.scale(size / 16.0, size / 16.0); // drawn on the window icon's 16-pixel grid
    QRadialGradient g(6, 5, 10);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(200, 220, 250));
    p.setBrush(g);
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    Note(p, QPointF(3.5, 2), 0.82, QColor(30, 80, 170));
    return img;
}

namespace {

// Shared by the gradient and the three title pieces, so their shading lines up where they meet.
constexpr int kTitleH = 24;

QLinearGradient TitleGradient() {
    QLinearGradient g(0, 0, 0, kTitleH);
    g.setColorAt(0, QColor(104, 156, 232));
    g.setColorAt(0.45, QColor(58, 114, 206));
    g.setColorAt(1, QColor(34, 84, 176));
    return g;
}

// The side border band: dark outer line, blue body, light inner line.
void SideBand(QPainter& p, int x0, int y0, int len, bool vertical, bool outerFirst) {
    // Five one-pixel lines listed from the outside in. outerFirst puts the dark line at x0 or y0,
    // as a left border needs; without it the order is mirrored for the right and bottom borders,
    // so that i 0 takes the light cols[4] and i 4 the dark cols[0].
    const QColor cols[5] = {QColor(22, 56, 124), QColor(52, 104, 196), QColor(64, 118, 206),
                            QColor(52, 104, 196), QColor(150, 180, 226)};
    for (int i = 0; i < 5; ++i) {
        const QColor c = cols[outerFirst ? i : 4 - i];
        if (vertical)
            p.fillRect(x0 + i, y0, 1, len, c);
        else
            p.fillRect(x0, y0 + i, len, 1, c);
    }
}

// A kind other than "close" or "min" gets the maximise box.
QImage TitleButton(const QString& kind, bool hover) {
    QImage img = Blank(18, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool isClose = kind == QLatin1String("close");
    // The maximise button is dimmed to look out of use, in both its outline and its sign.
    const bool disabled = kind == QLatin1String("max");
    QLinearGradient g(0, 0, 0, 16);
    // Only the close button turns red under the mouse; the others get a brighter blue.
    if (hover && isClose) {
        g.setColorAt(0, QColor(240, 130, 110));
        g.setColorAt(1, QColor(196, 50, 30));
    } else if (hover) {
        g.setColorAt(0, QColor(150, 196, 255));
        g.setColorAt(1, QColor(70, 130, 226));
    } else {
        g.setColorAt(0, QColor(120, 168, 238));
        g.setColorAt(1, QColor(48, 100, 192));
    }
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, disabled ? 110 : 200), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 17, 15), 3, 3);
    const QColor fg = disabled ? QColor(255, 255, 255, 110) : Qt::white;
    p.setPen(QPen(fg, 1.8, Qt::SolidLine, Qt::RoundCap));
    if (isClose) {
        p.drawLine(QPointF(5.5, 4.5), QPointF(12.5, 11.5));
        p.drawLine(QPointF(12.5, 4.5), QPointF(5.5, 11.5));
    } else if (kind == QLatin1String("min")) {
        p.drawLine(QPointF(5, 11), QPointF(13, 11));
    } else {
        p.setPen(QPen(fg, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5, 4.5, 8, 7));
        p.drawLine(QPointF(5, 5.5), QPointF(13, 5.5));
    }
    return img;
}

} // namespace

// The 16-pixel pieces look the same all along their length, so repeating or stretching them shows
// no seam. The corners are cut to the same five-pixel bands so that they join up. Names must match
// exactly, including case.
QImage SkinPiece(const QString& name) {
    if (name == QLatin1String("BackGround")) {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        // The same grey as kGreyFace (0xde is 222); change the two together.
        img.fill(QColor(222, 222, 222));
        return img;
    }
    if (name == QLatin1String("imgTitleMain") || name == QLatin1String("imgTitleLeft") ||
        name == QLatin1String("imgTitleRight")) {
        const bool left = name == QLatin1String("imgTitleLeft"),
                   right = name == QLatin1String("imgTitleRight");
        const int w = left || right ? 8 : 16;
        QImage img = Blank(w, kTitleH);
        QPainter p(&img);
        p.fillRect(img.rect(), TitleGradient());
        p.fillRect(0, 0, w, 1, QColor(22, 56, 124));           // outer top line
        p.fillRect(0, 1, w, 1, QColor(160, 196, 246));         // highlight
        p.fillRect(0, kTitleH - 1, w, 1, QColor(28, 70, 150)); // seam to the body
        // The bands start at y 1 to leave the dark top line whole, and they are painted last, over
        // the highlight and the seam. The right one begins at x 3, so its five pixels end flush
        // with the width of 8.
        if (left)
            SideBand(p, 0, 1, kTitleH - 1, true, true);
        if (right)
            SideBand(p, 3, 1, kTitleH - 1, true, false);
        return img;
    }
    if (name == QLatin1String("imgWindowLeft") || name == QLatin1String("imgWindowRight")) {
        QImage img = Blank(5, 16);
        QPainter p(&img);
        SideBand(p, 0, 0, 16, true, name == QLatin1String("imgWindowLeft"));
        return img;
    }
    if (name == QLatin1String("imgWindowBottom")) {
        QImage img = Blank(16, 5);
        QPainter p(&img);
        // outerFirst is false, which puts the dark line at the very bottom.
        SideBand(p, 0, 0, 16, false, false);
        return img;
    }
    if (name == QLatin1String("imgWindowBottomLeft")) {
        QImage img = Blank(17, 23);
        QPainter p(&img);
        SideBand(p, 0, 0, 23, true, true);
        SideBand(p, 0, 18, 17, false, false);
        // Drawn after the bottom band, so in the corner where the two cross the vertical lines
        // win.
        SideBand(p, 0, 0, 23, true, true);
        return img;
    }
    if (name == QLatin1String("imgWindowBottomRight")) {
        QImage img = Blank(17, 27);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The offsets put both bands against the edges: 22 + 5 = 27 and 12 + 5 = 17. The right
        // band comes second and so covers the corner.
        SideBand(p, 0, 22, 17, false, false);
        SideBand(p, 12, 0, 27, true, false);
        // grip dots (decoration only: the skinned windows keep their size)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j) {
                // Rows of one, two and three dots make a triangle that points into the window. i 0
                // gives (9, 19), i 1 gives (9, 16) and (6, 19), and i 2 gives (9, 13), (6, 16) and
                // (3, 19), all clear of the bands.
                const int x = 9 - j * 3, y = 19 - (i - j) * 3;
                p.fillRect(x, y, 2, 2, QColor(255, 255, 255));
                // Set one pixel up and left over the white square, so that only its right and
                // lower rim shows as a highlight.
                p.fillRect(x - 1, y - 1, 2, 2, QColor(120, 140, 170));
            }
        return img;
    }
    if (name == QLatin1String("close2"))
        return TitleButton(QStringLiteral("close"), false);
    if (name == QLatin1String("min2"))
        return TitleButton(QStringLiteral("min"), false);
    if (name == QLatin1String("max2"))
        return TitleButton(QStringLiteral("max"), false);
    if (name == QLatin1String("imgTitleClose"))
        return TitleButton(QStringLiteral("close"), true);
    if (name == QLatin1String("imgTitleMinimize"))
        return TitleButton(QStringLiteral("min"), true);
    // A name that is not known gives a null image, which a caller can test with isNull.
    return {};
}

// The shapes are the same in both looks and only the colours change. A name not listed here gives
// a transparent 16 x 16 picture, not a null one.
QImage LinkPicture(const QString& name, bool mouseIn) {
    QImage img = Blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor main = mouseIn ? QColor(240, 140, 20) : QColor(58, 118, 208);
    const QColor light = mouseIn ? QColor(255, 214, 140) : QColor(176, 204, 245);
    if (name == QLatin1String("about") || name == QLatin1String("help")) {
        QRadialGradient g(6, 5, 10);
        g.setColorAt(0, light);
        g.setColorAt(1, main);
        p.setBrush(g);
        p.setPen(QPen(main.darker(140), 1));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(Qt::white);
        p.setFont(Font(QStringLiteral("DejaVu Sans"), 11, true));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter,
                   name == QLatin1String("about") ? QStringLiteral("i") : QStringLiteral("?"));
    } else if (name == QLatin1String("discuz")) {
        p.setPen(QPen(main.darker(140), 1));
        p.setBrush(light);
        p.drawRoundedRect(QRectF(0.5, 1.5, 11, 8), 2, 2);
        // The darker bubble is drawn second so that it overlaps the light one.
        p.setBrush(main);
        p.drawRoundedRect(QRectF(4.5, 6.5, 11, 7), 2, 2);
        // The path is left open: the fill closes it by itself, but no outline is drawn on the side
        // that lies along the bubble's lower edge at 13.5.
        QPainterPath tail;
        tail.moveTo(12, 13.5);
        tail.lineTo(13.5, 15.5);
        tail.lineTo(9, 13.5);
        p.drawPath(tail);
    } else if (name == QLatin1String("userguide")) {
        p.setPen(QPen(main.darker(140), 1));
        p.setBrush(light);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setBrush(main);
        p.drawRect(QRectF(2.5, 1.5, 3, 13));
        p.setPen(main.darker(120));
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(7, y + 0.5), QPointF(12, y + 0.5));
    } else if (name == QLatin1String("folder") || name == QLatin1String("newfolder")) {
        // Folders stay yellow in both looks and only get brighter under the mouse, so main and
        // light are not used here.
        const QColor body = mouseIn ? QColor(255, 214, 110) : QColor(246, 200, 90);
        p.setPen(QPen(QColor(176, 128, 30), 1));
        p.setBrush(body.darker(110));
        // The tab comes first, and the front of the folder then covers its lower part.
        p.drawRoundedRect(QRectF(0.5, 2.5, 7, 4), 1, 1);
        QLinearGradient g(0, 4, 0, 15);
        g.setColorAt(0, body.lighter(115));
        g.setColorAt(1, body);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 4.5, 15, 10), 1.5, 1.5);
        // The green plus is all that sets a new folder apart.
        if (name == QLatin1String("newfolder")) {
            p.setPen(QPen(QColor(30, 140, 40), 2));
            p.drawLine(QPointF(11, 7), QPointF(11, 13));
            p.drawLine(QPointF(8, 10), QPointF(14, 10));
        }
    }
    return img;
}

// Every name here must be one that ButtonImage can tell apart, because a name it does not know
// quietly becomes a navigation picture.
QStringList ButtonImageNames() {
    return {QStringLiteral("mcdrp"), QStringLiteral("mconv"), QStringLiteral("md"), QStringLiteral("mr"),
            QStringLiteral("f"),     QStringLiteral("n"),     QStringLiteral("u"),  QStringLiteral("h"),
            QStringLiteral("c1"),    QStringLiteral("c2"),    QStringLiteral("c3"), QStringLiteral("c4")};
}

namespace {

void Disc(QPainter& p, QRectF r) {
    QConicalGradient g(r.center(), 30);
    // The first and last stops have the same colour, so the sheen closes round the disc without a
    // seam where the gradient starts.
    g.setColorAt(0, QColor(225, 230, 240));
    g.setColorAt(0.15, QColor(180, 215, 250));
    g.setColorAt(0.3, QColor(250, 230, 200));
    g.setColorAt(0.45, QColor(200, 250, 220));
    g.setColorAt(0.6, QColor(230, 232, 240));
    g.setColorAt(0.75, QColor(190, 200, 250));
    g.setColorAt(0.9, QColor(250, 210, 230));
    g.setColorAt(1, QColor(225, 230, 240));
    p.setPen(QPen(QColor(110, 120, 140), 1));
    p.setBrush(g);
    p.drawEllipse(r);
    // Everything in the middle follows the width: at 56 this is 8.96, which gives a hub of radius
    // 14.3 and a hole of radius 6.3.
    const double hole = r.width() * 0.16;
    p.setBrush(QColor(245, 245, 248));
    p.drawEllipse(r.center(), hole * 1.6, hole * 1.6);
    p.setBrush(Qt::transparent);
    // Painting with a transparent colour in the normal mode would change nothing. Clear mode
    // really empties the pixels, so the background shows through the hole. The normal mode has to
    // be back before the rim is drawn.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(r.center(), hole * 0.7, hole * 0.7);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(QColor(110, 120, 140), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.center(), hole * 0.7, hole * 0.7);
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor c, double width) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    // u points along the arrow and n across it. The division needs from and to to be different
    // points.
    const QPointF u = d / len, n(-u.y(), u.x());
    QPainterPath head;
    // The tip passes to by 1.2 widths, so leave room for it. With width 4 the head reaches 4.8
    // beyond to, starts 5.6 before it and spreads 6.4 to each side.
    head.moveTo(to + u * width * 1.2);
    head.lineTo(to - u * width * 1.4 + n * width * 1.6);
    head.lineTo(to - u * width * 1.4 - n * width * 1.6);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

} // namespace

// The drawing stays within the top 60 pixels and the caption takes 66 to 90. A name other than the
// first three gets the microphone.
QImage ToolPicture(const QString& name, const QString& label) {
    const int w = 96, h = 96;
    QImage img = Blank(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF icon(20, 4, 56, 56);
    if (name == QLatin1String("mcdrp")) {
        Disc(p, icon);
        Arrow(p, QPointF(62, 40), QPointF(78, 56), QColor(40, 150, 60), 4);
    } else if (name == QLatin1String("mconv")) {
        QLinearGradient g(0, 4, 0, 60);
        g.setColorAt(0, QColor(120, 170, 240));
        g.setColorAt(1, QColor(40, 90, 190));
        p.setPen(QPen(QColor(20, 60, 140), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(22, 8, 30, 38), 4, 4);
        QLinearGradient g2(0, 4, 0, 60);
        g2.setColorAt(0, QColor(250, 200, 110));
        g2.setColorAt(1, QColor(220, 130, 30));
        // The second sheet is painted over the first, and each note then goes on top of its own
        // sheet.
        p.setBrush(g2);
        p.setPen(QPen(QColor(150, 80, 10), 1));
        p.drawRoundedRect(QRectF(44, 20, 30, 38), 4, 4);
        Note(p, QPointF(29, 14), 1.6, Qt::white);
        Note(p, QPointF(52, 27), 1.6, Qt::white);
        Arrow(p, QPointF(30, 52), QPointF(40, 52), QColor(40, 150, 60), 3);
    } else if (name == QLatin1String("md")) {
        // a music file getting slimmer: a tape measure round its waist
        QLinearGradient g(0, 4, 0, 60);
        g.setColorAt(0, QColor(130, 220, 140));
        g.setColorAt(1, QColor(30, 150, 70));
        p.setPen(QPen(QColor(20, 100, 40), 1));
        p.setBrush(g);
        // Down the left side, along the bottom and up the right. The curves pull the sides in to x
        // 39 and 57 halfway down, so the waist is 18 wide against 36 at the ends.
        QPainterPath body;
        body.moveTo(30, 8);
        body.cubicTo(42, 26, 42, 38, 30, 58);
        body.lineTo(66, 58);
        body.cubicTo(54, 38, 54, 26, 66, 8);
        body.closeSubpath();
        p.drawPath(body);
        Note(p, QPointF(40, 14), 1.3, Qt::white);
        p.setBrush(QColor(250, 220, 60));
        p.setPen(QPen(QColor(170, 130, 0), 1));
        // Wider than the body on both sides, and drawn after it, so that it seems to go round.
        p.drawRect(QRectF(26, 34, 44, 7));
        p.setPen(QColor(120, 90, 0));
        // Ticks of two lengths take turns: 29 % 8 is 5 and gives a short one, 33 % 8 is 1 and
        // gives a long one.
        for (int x = 29; x < 70; x += 4)
            p.drawLine(QPointF(x + 0.5, 34), QPointF(x + 0.5, x % 8 == 1 ? 38 : 36));
    } else {
        QLinearGradient g(30, 0, 66, 0);
        g.setColorAt(0, QColor(90, 90, 100));
        g.setColorAt(0.5, QColor(200, 200, 210));
        g.setColorAt(1, QColor(80, 80, 90));
        p.setPen(QPen(QColor(50, 50, 60), 1));
        p.setBrush(g);
        // The corner radius of 12 is half the width, which rounds both ends into a capsule.
        p.drawRoundedRect(QRectF(36, 6, 24, 34), 12, 12);
        p.setPen(QPen(QColor(60, 60, 70), 2.5));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Half a turn
        // from 180 degrees runs through the bottom and makes the cradle, whose lowest point at y
        // 50 is where the stand begins.
        p.drawArc(QRectF(30, 18, 36, 32), 180 * 16, 180 * 16);
        p.drawLine(QPointF(48, 50), QPointF(48, 56));
        p.drawLine(QPointF(40, 57), QPointF(56, 57));
        p.setBrush(QColor(220, 40, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(68, 12), 5, 5);
    }
    p.setFont(Font(QStringLiteral("黑体"), 14, true));
    p.setPen(QColor(30, 60, 120));
    p.drawText(QRectF(0, 66, w, 24), Qt::AlignCenter, label);
    return img;
}

namespace {

// All four share the round blue button and differ in the white sign. Any name but "f", "n" and "u"
// gets the window sign, and that is how "h" is drawn.
QImage NavPicture(const QString& name) {
    QImage img = Blank(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(12, 10, 22);
    g.setColorAt(0, QColor(150, 196, 255));
    g.setColorAt(1, QColor(36, 90, 190));
    p.setBrush(g);
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("f")) { // back
        p.drawPolyline(QPolygonF{QPointF(18, 9), QPointF(11, 16), QPointF(18, 23)});
    } else if (name == QLatin1String("n")) { // next
        p.drawPolyline(QPolygonF{QPointF(14, 9), QPointF(21, 16), QPointF(14, 23)});
    } else if (name == QLatin1String("u")) { // the diet's welcome page
        p.drawPolyline(QPolygonF{QPointF(8, 16), QPointF(16, 9), QPointF(24, 16)});
        p.drawPolyline(QPolygonF{QPointF(11, 15), QPointF(11, 23), QPointF(21, 23), QPointF(21, 15)});
    } else { // back to the navigation window
        // A thinner pen than for the arrows, because the window's lines lie closer together.
        p.setPen(QPen(Qt::white, 2.2));
        p.drawRect(QRectF(9, 9, 14, 14));
        p.drawLine(QPointF(9, 13), QPointF(23, 13));
    }
    return img;
}

// n is both the digit shown and, less one, the index of the colour pair, so it has to be from 1 to
// 4. A fifth method needs a colour in both tables.
QImage MethodPicture(int n) {
    QImage img = Blank(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor tops[] = {{130, 220, 140}, {130, 180, 250}, {250, 200, 110}, {240, 140, 160}};
    static const QColor bottoms[] = {{30, 150, 70}, {40, 100, 200}, {220, 130, 30}, {190, 50, 80}};
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, tops[n - 1]);
    g.setColorAt(1, bottoms[n - 1]);
    p.setBrush(g);
    p.setPen(QPen(bottoms[n - 1].darker(130), 1));
    p.drawRoundedRect(QRectF(2.5, 2.5, 43, 43), 9, 9);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    // A pale line just inside the outline gives the button a raised edge.
    p.drawRoundedRect(QRectF(3.5, 3.5, 41, 41), 8, 8);
    p.setFont(Font(QStringLiteral("DejaVu Sans"), 26, true));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QString::number(n));
    return img;
}

} // namespace

// The last label serves "mr" and any other name, matching the picture ToolPicture falls back to.
QString ToolLabel(const QString& name) {
    if (name == QLatin1String("mcdrp"))
        return QStringLiteral("CD抓轨");
    if (name == QLatin1String("mconv"))
        return QStringLiteral("音频转换");
    if (name == QLatin1String("md"))
        return QStringLiteral("音乐减肥");
    return QStringLiteral("录音机");
}

QImage ButtonImage(const QString& name) {
    if (name == QLatin1String("mcdrp") || name == QLatin1String("mconv") || name == QLatin1String("md") ||
        name == QLatin1String("mr"))
        return ToolPicture(name, ToolLabel(name));
    // The length check keeps this to names such as "c3", whose second character becomes the number
    // 3.
    if (name.size() == 2 && name.startsWith(u'c'))
        return MethodPicture(name.mid(1).toInt());
    return NavPicture(name);
}

} // namespace sonvale::assets
