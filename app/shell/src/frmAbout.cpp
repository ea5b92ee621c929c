#include "sonvale/assets/Pictures.h"
#include "sonvale/shell/Windows.h"

#include <QLabel>
#include <QTimer>

#include <cmath>

namespace sonvale {

frmAbout::frmAbout(QWidget* owner) : SkinnedWindow(owner, 420, 392) {
    setWindowTitle(QStringLiteral("关于Sonvale 5.0"));
    setWindowModality(Qt::ApplicationModal);
    const QRect c = contentRect();
    imgHeading = new QLabel(this);
    imgHeading->setGeometry(c.left(), c.top(), c.width(), 64);
    imgHeading->setPixmap(QPixmap::fromImage(assets::AboutHeading(c.width())));
    lblHeading = new QLabel(QStringLiteral("Sonvale 5.0 全能音频转换+音乐减肥版"), imgHeading);
    QFont hf(QStringLiteral("黑体"));
    hf.setPixelSize(16);
    hf.setBold(true);
    lblHeading->setFont(hf);
    lblHeading->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    lblHeading->setGeometry(58, 10, c.width() - 64, 24);
    lblBuild = new QLabel(QStringLiteral("Build070410_1057_Beta_1"), imgHeading);
    QFont bf(QStringLiteral("Tahoma"));
    bf.setPixelSize(11);
    lblBuild->setFont(bf);
    lblBuild->setStyleSheet(QStringLiteral("color:rgb(214,228,250);background:transparent;"));
    lblBuild->setGeometry(60, 38, c.width() - 64, 16);

    fraCredits = new QWidget(this);
    fraCredits->setGeometry(c.left() + 10, c.top() + 74, c.width() - 20, 3765 / 15);
    fraCredits->setAutoFillBackground(true);
    fraCredits->setStyleSheet(QStringLiteral("background:rgb(246,248,252);"));
    auto* edge = new QLabel(this);
    edge->setGeometry(fraCredits->geometry().adjusted(-1, -1, 1, 1));
    edge->setStyleSheet(QStringLiteral("border:1px solid rgb(143,170,214);"));
    edge->lower();
    picCredits = new QLabel(fraCredits);
    picCredits->setPixmap(QPixmap::fromImage(assets::CreditsPicture(fraCredits->width())));
    picCredits->setGeometry(0, kStartTop, fraCredits->width(), 24000 / 15);

    imgHeading->raise();
    SkinForm(this, true);
    tmrScroll = new QTimer(this);
    tmrScroll->setInterval(10);
    connect(tmrScroll, &QTimer::timeout, this, &frmAbout::onScroll);
    tmrScroll->start();
    CentreWindow(this, owner);
}

int frmAbout::NextCreditsTop(int topPixels) {
    // Top is set in twips and kept in whole pixels: 5.2 twips up truncates to one pixel.
    return static_cast<int>(std::floor((topPixels * 15 - 5.2) / 15.0));
}

void frmAbout::onScroll() {
    const int top = NextCreditsTop(picCredits->y());
    picCredits->move(0, top);
    if (top <= kEndTop) {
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
