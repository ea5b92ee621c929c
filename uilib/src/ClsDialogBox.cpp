/*
 * Builds the styled message box and translates its outcome for callers. MsgBoxXP packs its
 * arguments into a BoxRequest and hands it to the current message service, so a replaced service
 * can answer without a window. ExecStyledBox is the part that opens a real one: the window
 * measures its text, takes pixel positions from ComputeMsgBoxLayout, and runs modally until a
 * button or a close ends it. The flat look of a named window is suspended around the request
 * through a dynamic property on that window.
 */
#include "brelkit/ClsDialogBox.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace brelkit {

namespace {

constexpr int kTwip = 15;
// Integer division drops fractions, so the twip values below become 20, 40, 10, 386 and 20 pixels.
constexpr int kLeft = 300 / kTwip;
constexpr int kTop = 600 / kTwip;
constexpr int kGap = 150 / kTwip;
constexpr int kWrapWidth = 5800 / kTwip;
constexpr int kLineHeight = 300 / kTwip;
constexpr int kButtonW = 75, kButtonH = 23, kButtonGap = 10;

} // namespace

// Works on numbers alone and creates no widgets. For example, no picture, a text of 100 x 14 and
// one button give a text right edge of 120, a width of max(200, 140, 115) = 200, a button at (62,
// 74) and a window of 200 x 112.
MsgBoxLayout ComputeMsgBoxLayout(const QSize& picture, int textWidth, int textHeight, int characters,
                                 int buttonCount) {
    MsgBoxLayout l;
    int textLeft = kLeft;
    if (!picture.isEmpty()) {
        l.picture = QRect(QPoint(kLeft, kTop), picture);
        // QRect::right() is left + width - 1, hence the + 1 here and below. A 32-pixel picture
        // spans 20 to 51, so the text starts at 62.
        textLeft = l.picture.right() + 1 + kGap;
    }
    if (textWidth > kWrapWidth) {
        l.wrapped = true;
        // Estimates 60 characters to a line: 130 characters give 130 / 60 + 1 = 3 lines, or 60
        // pixels. The window corrects this later from the real label.
        l.text = QRect(textLeft, kTop, kWrapWidth, (characters / 60 + 1) * kLineHeight);
    } else {
        l.text = QRect(textLeft, kTop, textWidth, textHeight);
    }
    const int buttonsWidth = buttonCount * kButtonW + (buttonCount - 1) * kButtonGap;
    const int minWidth = (buttonCount > 1 ? 4000 : 3000) / kTwip;
    const int contentRight = std::max(l.text.right() + 1, l.picture.isEmpty() ? 0 : l.picture.right() + 1);
    // The widest of three needs wins: the minimum (200, or 266 with several buttons), the content
    // plus a right margin, and the button row with margins on both sides.
    const int width = std::max({minWidth, contentRight + kLeft, buttonsWidth + 2 * kLeft});
    const int contentBottom = std::max(l.text.bottom() + 1, l.picture.isEmpty() ? 0 : l.picture.bottom() + 1);
    const int buttonTop = contentBottom + kLineHeight;
    int x = (width - buttonsWidth) / 2;
    for (int i = 0; i < buttonCount; ++i) {
        l.buttons.emplace_back(x, buttonTop, kButtonW, kButtonH);
        x += kButtonW + kButtonGap;
    }
    l.window = QSize(width, buttonTop + kButtonH + 15);
    return l;
}

// Draws the picture in code, so no image resource is needed. The shapes run from 1.5 to 30.5 at
// most, which keeps their one-pixel outline inside the 32 x 32 pixmap.
QPixmap MsgBoxIcon(int number) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    auto glyph = [&](const QString& s, QColor c) {
        p.setPen(c);
        p.drawText(QRect(0, 2, 32, 30), Qt::AlignCenter, s);
    };
    switch (number) {
    case 41: { // error: red disc with a white cross
        QRadialGradient g(12, 10, 20);
        g.setColorAt(0, QColor(255, 120, 100));
        g.setColorAt(1, QColor(200, 30, 20));
        p.setBrush(g);
        p.setPen(QPen(QColor(150, 20, 10), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
        break;
    }
    case 42: { // warning: amber triangle with an exclamation mark
        QPainterPath tri;
        tri.moveTo(16, 2);
        tri.lineTo(30.5, 29);
        tri.lineTo(1.5, 29);
        tri.closeSubpath();
        QLinearGradient g(0, 0, 0, 32);
        g.setColorAt(0, QColor(255, 230, 120));
        g.setColorAt(1, QColor(240, 170, 20));
        p.setBrush(g);
        p.setPen(QPen(QColor(170, 110, 0), 1));
        p.drawPath(tri);
        glyph(QStringLiteral("!"), QColor(40, 30, 0));
        break;
    }
    case 44: { // question
        QRadialGradient g(12, 10, 20);
        g.setColorAt(0, QColor(140, 190, 255));
        g.setColorAt(1, QColor(30, 90, 200));
        p.setBrush(g);
        p.setPen(QPen(QColor(20, 60, 150), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
        glyph(QStringLiteral("?"), Qt::white);
        break;
    }
    default: { // information
        QRadialGradient g(12, 10, 20);
        g.setColorAt(0, QColor(150, 200, 255));
        g.setColorAt(1, QColor(40, 100, 210));
        p.setBrush(g);
        p.setPen(QPen(QColor(20, 60, 150), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
        glyph(QStringLiteral("i"), Qt::white);
        break;
    }
    }
    return pm;
}

namespace {

// The library's message window: light face, blue-edged buttons, picture on the left.
class MsgBoxWindow : public QDialog {
public:
    // Font and wrapping are settled before anything is measured, because the layout depends on
    // both. The buttons are created last, since their position depends on the final text height.
    MsgBoxWindow(const BoxRequest& r, const QPixmap& picture) : QDialog(r.owner) {
        setWindowTitle(r.title);
        setModal(true);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(236, 240, 247));
        setPalette(pal);
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(12);
        font.setBold(r.bold);
        const QFontMetrics fm(font);
        // The two-character line break comes first in the pattern, so it counts as one line and
        // not two.
        QStringList lines = r.text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        int textWidth = 0;
        for (const QString& line : lines)
            textWidth = std::max(textWidth, fm.horizontalAdvance(line));
        const int textHeight = int(lines.size()) * fm.lineSpacing();
        QStringList names;
        if (r.buttons == BoxButtons::Ok)
            names << QStringLiteral("确定");
        else if (r.buttons == BoxButtons::OkCancel || r.buttons == BoxButtons::YesNo)
            names << QStringLiteral("确定") << QStringLiteral("取消");
        else
            names << QStringLiteral("&Ya") << QStringLiteral("&Tidak");
        // A null picture is passed as an empty size, which makes the layout start the text at the
        // left margin.
        MsgBoxLayout l = ComputeMsgBoxLayout(picture.isNull() ? QSize() : picture.size(), textWidth,
                                             textHeight, int(r.text.size()), int(names.size()));
        if (!picture.isNull()) {
            auto* pic = new QLabel(this);
            pic->setPixmap(picture);
            pic->setGeometry(l.picture);
        }
        auto* text = new QLabel(QString(r.text).replace(u'\r', u'\n'), this);
        text->setFont(font);
        text->setWordWrap(l.wrapped);
        QRect tr = l.text;
        if (l.wrapped)
            tr.setHeight(std::max(tr.height(), text->heightForWidth(tr.width())));
        text->setGeometry(tr); // a wrapped text may need more lines than the rule of thumb gives
        // The layout placed the buttons by the estimated height. If the estimate was 60 pixels and
        // the label needs 75, the buttons move down by 15 and the window grows by the same amount.
        const int extra = tr.height() - l.text.height();
        for (int i = 0; i < names.size(); ++i) {
            auto* b = new QPushButton(names[i], this);
            b->setGeometry(l.buttons[std::size_t(i)].translated(0, extra));
            b->setStyleSheet(QStringLiteral(
                "QPushButton{border:1px solid rgb(0,60,116);border-radius:3px;"
                "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffffff,stop:1 #e3e8f4);}"
                "QPushButton:hover{border-color:rgb(230,160,40);}"
                "QPushButton:pressed{background:#d6dce9;}"));
            // The first button confirms and is the default for Enter; the second one rejects.
            // ExecStyledBox relies on this order.
            if (i == 0) {
                b->setDefault(true);
                connect(b, &QPushButton::clicked, this, &QDialog::accept);
            } else {
                connect(b, &QPushButton::clicked, this, &QDialog::reject);
            }
        }
        setFixedSize(l.window + QSize(0, extra));
    }
};

} // namespace

// Blocks until the box closes. Closing it with Escape or the title bar counts as a rejection,
// which gives Cancel or No for a pair; a box with a single button reports Ok either way.
BoxAnswer ExecStyledBox(const BoxRequest& r, const QPixmap& picture) {
    MsgBoxWindow w(r, picture);
    const bool accepted = w.exec() == QDialog::Accepted;
    switch (r.buttons) {
    case BoxButtons::Ok:
        return BoxAnswer::Ok;
    case BoxButtons::OkCancel:
        return accepted ? BoxAnswer::Ok : BoxAnswer::Cancel;
    default:
        return accepted ? BoxAnswer::Yes : BoxAnswer::No;
    }
}

bool ClsDialogBox::MsgBoxXP(const QString& strMessage, const QString& strTitle, int IpType, int MsgIcon,
                            int IpIcon, const QPixmap& IpPicture, QWidget* XPName, bool IpFontBold,
                            QWidget* owner) {
    BoxRequest r;
    r.style = BoxStyle::XP;
    r.owner = owner;
    r.text = strMessage;
    r.title = strTitle;
    r.bold = IpFontBold;
    // Types other than 2 and 3 fall back to the single button.
    r.buttons = IpType == 2 ? BoxButtons::OkCancel : IpType == 3 ? BoxButtons::YaTidak : BoxButtons::Ok;
    // A positive IpIcon overrides MsgIcon. The caller's own picture is used only when the
    // resulting number is 0.
    r.xpIcon = IpIcon > 0 ? IpIcon : MsgIcon;
    r.icon = r.xpIcon == 41 ? BoxIcon::Critical : r.xpIcon == 42 ? BoxIcon::Warning : BoxIcon::Information;
    if (r.xpIcon == 0)
        r.picture = IpPicture;
    auto styleOn = [XPName](bool on) {
        if (!XPName)
            return;
        // The overlays read this property from their control's top-level window, so it has an
        // effect only when set on such a window. Changing it repaints nothing by itself, hence the
        // updates of the children.
        XPName->setProperty("brelkitXPOff", !on);
        for (QWidget* w : XPName->findChildren<QWidget*>())
            w->update();
    };
    styleOn(false);
    const BoxAnswer a = Messages().show(r);
    styleOn(true);
    // A box with one button returns false even when it is pressed, since there was no choice to
    // confirm.
    return r.buttons != BoxButtons::Ok && (a == BoxAnswer::Ok || a == BoxAnswer::Yes);
}

} // namespace brelkit
