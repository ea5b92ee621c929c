/*
 * Rolls a tall picture of credits up behind a short opening in a modal window, pauses at the end
 * and starts again. The constructor draws the picture from Credits() and puts its label inside a
 * CreditsFrame, which clips what lies outside. A repeating timer calls onScroll, which moves the
 * label to the place NextCreditsTop gives. The label's own y is the only scroll position kept, so
 * a redraw for a new width must not move it.
 */
#include "sonvale/assets/Pictures.h"
#include "sonvale/shell/Windows.h"
#include "sonvale/ui/Fit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace sonvale {

namespace {

// The heading picture, drawn for the width it gets; the captions on it decide its least width.
class Heading : public QLabel {
public:
    explicit Heading(QWidget* parent) : QLabel(parent) { setFixedHeight(64); }
    QSize minimumSizeHint() const override {
        // Before the captions' layout is installed there is nothing to measure, so the width is 0.
        return layout() ? QSize(layout()->totalMinimumSize().width(), 64) : QSize(0, 64);
    }
    // QLabel would hint at the size of its pixmap, which is drawn to the current width, and so
    // hold on to whatever width it last had.
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        setPixmap(QPixmap::fromImage(assets::AboutHeading(width())));
    }
};

// The credits; headings are translated, names stay as written.
QList<assets::CreditLine> Credits() {
    using L = assets::CreditLine;
    // QT_TRANSLATE_NOOP only marks the text; the lookup happens here, each time Credits() runs.
    auto heading = [](const char* text) { return L{frmAbout::tr(text), L::Heading}; };
    auto name = [](const char* text) { return L{QString::fromUtf8(text), L::Name}; };
    const L gap{QString(), L::Gap};
    return {heading("Sonvale 5.0"),
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "策划")),
            name("林雨辰"),
            name("周晓岚"),
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "程序设计")),
            name("陈思远"),
            name("王嘉木"),
            name("刘一帆"),
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "界面设计")),
            name("许清和"),
            name("赵明月"),
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "音频引擎")),
            name("孙立行"),
            name("郑可欣"),
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "CD抓轨与FreeDB")),
            name("高子墨"),
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "测试")),
            name("黄晓东"),
            name("吴静怡"),
            name("马天宇"),
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "文档与客服")),
            name("杨柳"),
            name("何文静"),
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "特别感谢")),
            name("FFmpeg · LAME · Ogg Vorbis"),
            name("TagLib · libcdio · Qt"),
            L{frmAbout::tr("以及所有参与测试的朋友们"), L::Name},
            gap,
            gap,
            heading(QT_TRANSLATE_NOOP("sonvale::frmAbout", "感谢您使用 Sonvale！"))};
}

// The window onto the credits: the picture inside is drawn for its width and scrolls by its top.
class CreditsFrame : public QWidget {
public:
    using QWidget::QWidget;
    // Null until the constructor hands over its label, and resizes before that draw nothing. The
    // label is freed as this widget's child, not through this pointer.
    QLabel* picture = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (picture && picture->width() != width()) {
            picture->setPixmap(QPixmap::fromImage(assets::CreditsPicture(width(), Credits())));
            // 24000 / 15 is 1600 pixels, the height the constructor gives too. resize() leaves y
            // alone, so a running scroll goes on from where it was.
            picture->resize(width(), 24000 / 15);
        }
    }
};

} // namespace

frmAbout::frmAbout(QWidget* owner) : SkinnedWindow(owner, 420, 392) {
    setWindowTitle(tr("关于Sonvale 5.0"));
    setWindowModality(Qt::ApplicationModal);
    imgHeading = new Heading(this);
    lblHeading = new QLabel(tr("Sonvale 5.0 全能音频转换+音乐减肥版"), imgHeading);
    QFont hf(QStringLiteral("黑体"));
    hf.setPixelSize(16);
    hf.setBold(true);
    lblHeading->setFont(hf);
    lblHeading->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    lblHeading->setMinimumHeight(24);
    lblBuild = new QLabel(QStringLiteral("Build070410_1057_Beta_1"), imgHeading);
    QFont bf(QStringLiteral("Tahoma"));
    bf.setPixelSize(11);
    lblBuild->setFont(bf);
    lblBuild->setStyleSheet(QStringLiteral("color:rgb(214,228,250);background:transparent;"));
    lblBuild->setContentsMargins(2, 0, 0, 0);
    auto* captions = new QVBoxLayout(imgHeading);
    captions->setContentsMargins(58, 10, 6, 8); // beside the picture's note
    captions->setSpacing(4);
    captions->addWidget(lblHeading);
    captions->addWidget(lblBuild);

    // the credits in a thin edge, 10 pixels in from the content's sides
    auto* edge = new QFrame(this);
    edge->setFrameStyle(QFrame::Box | QFrame::Plain);
    edge->setLineWidth(1);
    QPalette ep = edge->palette();
    ep.setColor(QPalette::WindowText, QColor(143, 170, 214));
    edge->setPalette(ep);
    auto* credits = new CreditsFrame(edge);
    fraCredits = credits;
    // 3765 / 15 is 251, so at most 251 of the picture's 1600 pixels show at a time.
    fraCredits->setFixedHeight(3765 / 15);
    fraCredits->setAutoFillBackground(true);
    fraCredits->setStyleSheet(QStringLiteral("background:rgb(246,248,252);"));
    auto* inEdge = new QVBoxLayout(edge);
    inEdge->setContentsMargins(0, 0, 0, 0);
    inEdge->addWidget(fraCredits);
    const QRect c = contentRect();
    picCredits = new QLabel(fraCredits);
    // The 20 is a margin of 9 and an edge line of 1 on both sides. If the layout gives that same
    // width, CreditsFrame has no need to draw the picture again.
    picCredits->setPixmap(QPixmap::fromImage(assets::CreditsPicture(c.width() - 20, Credits())));
    picCredits->setGeometry(0, kStartTop, c.width() - 20, 24000 / 15);
    credits->picture = picCredits;

    auto* layout = new QVBoxLayout(this);
    // QRect::right() is the last column inside, hence the - 1: content 410 wide from x 5 in a 420
    // window has right() 414 and leaves a margin of 5.
    layout->setContentsMargins(c.left(), c.top(), width() - c.right() - 1, height() - c.bottom() - 1);
    layout->setSpacing(0);
    layout->addWidget(imgHeading);
    layout->addSpacing(9);
    auto* around = new QHBoxLayout;
    around->setContentsMargins(9, 0, 9, 0);
    around->addWidget(edge);
    layout->addLayout(around);
    layout->addStretch();
    GrowWithContent(this);

    SkinForm(this, true);
    tmrScroll = new QTimer(this);
    tmrScroll->setInterval(10);
    connect(tmrScroll, &QTimer::timeout, this, &frmAbout::onScroll);
    tmrScroll->start();
    CentreWindow(this, owner);
}

// Gives the pixel above: 0 becomes floor(-0.35) = -1, and -5 becomes floor(-5.35) = -6. A plain
// cast rounds towards zero, so 0 would stay 0 and the scroll would stick there.
int frmAbout::NextCreditsTop(int topPixels) {
    // Top is set in twips and kept in whole pixels: 5.2 twips up truncates to one pixel.
    return static_cast<int>(std::floor((topPixels * 15 - 5.2) / 15.0));
}

void frmAbout::onScroll() {
    const int top = NextCreditsTop(picCredits->y());
    picCredits->move(0, top);
    if (top <= kEndTop) {
        // Stopping first keeps later ticks from moving the picture on and starting more holds
        // during the eight seconds.
        tmrScroll->stop();
        // The eight-second hold runs on the window's own timer, not in a nested wait: closing the
        // window meanwhile must end its modal run at once (a nested wait would hold it open).
        QTimer::singleShot(8000, this, [this] {
            picCredits->move(0, kStartTop);
            tmrScroll->start();
        });
    }
}

} // namespace sonvale
