/*
 * Loads, shows and replaces the main windows, and brings files to the window that handles them.
 * SwitchWindow fills in the steps that RunWindowSwitch runs, with frmWait covering the gap between
 * old and new. File delivery looks for the main window that is up, switches if it is of the wrong
 * kind, and tries again by timer while something blocks it. The splash loads its successor hidden
 * in the constructor, then runs SplashFade from a timer and shows that window when the fade has
 * finished.
 */
#include "sonvale/assets/Pictures.h"
#include "sonvale/cdrip/ui/frmCDRip.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/diet/ui/frmDiet.h"
#include "sonvale/record/ui/frmRecorder.h"
#include "sonvale/shell/Windows.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/Shell.h"
#include "sonvale/ui/ToolWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace sonvale {

namespace {

WindowFactory& Factory() {
    static WindowFactory factory;
    return factory;
}

// The windows ask for one another through the navigator; the switch is the shell's.
const bool kNavigatorInstalled = (SetNavigator(&SwitchWindow), true);

} // namespace

void SetWindowFactory(WindowFactory factory) {
    Factory() = std::move(factory);
}

QWidget* LoadMainWindow(MainWindowKind kind) {
    if (Factory())
        return Factory()(kind);
    switch (kind) {
    case MainWindowKind::Title:
        return new frmTitle;
    case MainWindowKind::CDRip:
        return new frmCDRip;
    case MainWindowKind::Convert:
        return new frmConvert;
    case MainWindowKind::Diet:
        return new frmDiet;
    case MainWindowKind::Recorder:
        return new frmRecorder;
    }
    return nullptr;
}

void UnloadWindow(QWidget* w) {
    if (!w)
        return;
    if (auto* s = qobject_cast<SkinnedWindow*>(w)) {
        s->Unload();
        return;
    }
    w->hide();
    // Deferred deletion lets a window be unloaded from within one of its own handlers.
    w->deleteLater();
}

bool AspiTipCheck(QWidget* owner) {
    const QString flag = ReadIniValue(settings::kGeneral, settings::kShowASPITips, GeneralIni());
    // A missing entry or "0" shows the notice; only a value starting with 1 skips it.
    if (!flag.startsWith(u'1')) {
        auto* tips = new frmASPITips(owner);
        tips->exec();
    }
    // Asked after the modal call because a switch made in the notice ends the program.
    return !ProgramEnding();
}

namespace {

// SwitchWindow returns nothing, so this is how its result is found; null also covers a switch that
// was refused or stopped.
template <class Window> Window* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<Window*>(w); c && c->isVisible())
            return c;
    return nullptr;
}

bool IsDiscImage(const QString& file) {
    return file.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive);
}

// Audio files go to the conversion window's list, disc images (CUE sheets) to
// the CD ripping window as drives.
void DeliverFiles(const QStringList& files, MainWindowKind to, int tries) {
    static constexpr int kRetryMs = 100, kTries = 300; // a splash, a switch or a box is gone long before
    QWidget* current = nullptr;
    bool busy = QApplication::activeModalWidget() != nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (qobject_cast<frmSplash*>(w) || qobject_cast<frmWait*>(w))
            busy = true;
        else if (qobject_cast<frmTitle*>(w) || qobject_cast<ToolWindow*>(w))
            current = w;
    }
    // Retries run for at most 300 x 100 ms = 30 seconds, after which the files are dropped.
    if (busy || !current) {
        if (tries < kTries)
            QTimer::singleShot(kRetryMs, qApp, [files, to, tries] { DeliverFiles(files, to, tries + 1); });
        return;
    }
    QWidget* target = nullptr;
    if (to == MainWindowKind::CDRip) {
        frmCDRip* ripper = qobject_cast<frmCDRip*>(current);
        if (!ripper) {
            SwitchWindow(current, MainWindowKind::CDRip);
            ripper = Shown<frmCDRip>();
        }
        if (!ripper)
            return;
        for (const QString& image : files)
            ripper->OpenImage(image);
        target = ripper;
    } else {
        frmConvert* converter = qobject_cast<frmConvert*>(current);
        if (!converter) {
            SwitchWindow(current, MainWindowKind::Convert);
            converter = Shown<frmConvert>();
        }
        if (!converter)
            return;
        converter->AddFiles(files);
        target = converter;
    }
    if (target->isMinimized())
        target->showNormal();
    target->raise();
    target->activateWindow();
}

} // namespace

MainWindowKind WindowForFiles(const QStringList& files) {
    // Has to come first: all_of is true for an empty list and would choose CD ripping.
    if (files.isEmpty())
        return MainWindowKind::Title;
    return std::all_of(files.begin(), files.end(), IsDiscImage) ? MainWindowKind::CDRip
                                                                : MainWindowKind::Convert;
}

void OpenFilesInConverter(const QStringList& files) {
    QStringList audio, images;
    for (const QString& f : files)
        (IsDiscImage(f) ? images : audio) << f;
    if (!audio.isEmpty())
        DeliverFiles(audio, MainWindowKind::Convert, 0);
    if (!images.isEmpty())
        DeliverFiles(images, MainWindowKind::CDRip, 0);
}

void SwitchWindow(QWidget* from, MainWindowKind to) {
    // a tool window with a run going asks first; no is no switch
    if (auto* tool = qobject_cast<ToolWindow*>(from); tool && !tool->ConfirmLeave())
        return;
    // The steps capture locals by reference, which holds because RunWindowSwitch finishes before
    // this function returns. The weak pointer lets unloadWait notice that the loading window is
    // already gone.
    QPointer<frmWait> wait;
    SwitchSteps s;
    s.showWait = [&] {
        wait = new frmWait;
        wait->show();
        // Gets the loading window painted before loading blocks the event loop, and keeps clicks
        // out meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    s.hideOld = [&] {
        if (from)
            from->hide();
    };
    // The loading window is the notice's owner, since the old window is hidden by now. Other
    // targets skip the check.
    s.beforeLoad = [&] { return to != MainWindowKind::CDRip || AspiTipCheck(wait); };
    s.loadShowNew = [&] {
        QWidget* w = LoadMainWindow(to);
        // on the screen of the window it replaces
        FitOnScreen(w, from ? from->screen() : nullptr);
        w->show();
    };
    s.unloadOld = [&] { UnloadWindow(from); };
    s.unloadWait = [&] {
        if (wait) {
            wait->hide();
            wait->deleteLater();
        }
    };
    RunWindowSwitch(s);
}

frmWait::frmWait() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // 15 twips make a pixel, so this is 185 x 83. The label then gets 185 - 64 = 121 pixels from x
    // = 60, leaving 4 at the right.
    setFixedSize(2775 / 15, 1245 / 15);
    lblLoading = new QLabel(tr("载入中，请稍候……"), this);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    lblLoading->setFont(f);
    QPalette pal = lblLoading->palette();
    pal.setColor(QPalette::WindowText, QColor(31, 79, 158));
    lblLoading->setPalette(pal);
    lblLoading->setGeometry(60, 0, width() - 64, height());
    lblLoading->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    CentreWindow(this);
}

void frmWait::paintEvent(QPaintEvent*) {
    static const QImage picture = assets::WaitPicture();
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

frmSplash::frmSplash(int holdSeconds, MainWindowKind next)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      hold_(holdSeconds) {
    setFixedSize(5220 / 15, 1905 / 15);
    picture_ = assets::SplashPicture(tr("全能音频转换 · 音乐减肥 · CD抓轨"));
    // load: invisible, then the navigation window is loaded without being shown
    SetFormAlpha(this, 0);
    CentreWindow(this);
    // Loaded before the timer starts, so a slow load cannot eat into the fade.
    title_ = LoadMainWindow(next);
    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::onTick);
    Timer1->start();
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
    p.setPen(QColor(90, 143, 222));
    // An outline is drawn one pixel beyond the rectangle's width and height; without the
    // adjustment the right and bottom edges would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmSplash::onTick() {
    const SplashFade::Step step = fade_.tick();
    switch (step.action) {
    case SplashFade::Action::Apply:
        SetFormAlpha(this, step.alpha);
        emit alphaApplied(step.alpha);
        break;
    case SplashFade::Action::HoldThenClose: {
        // Delay keeps events running. A timer left on would tick again at 255, reach 263 and start
        // a second hold inside the first.
        Timer1->stop();
        QPointer<frmSplash> self(this);
        Delay(hold_);
        // The splash can be closed during the hold: its fade-out of 32 ticks at 10 ms can end, and
        // the object be deleted, before a one-second hold is over.
        if (self)
            close(); // refused: turns into the fade-out
        break;
    }
    case SplashFade::Action::FinishAndClose:
        Timer1->stop();
        // The tick has set finished_, so this close is accepted; deletion is deferred, which keeps
        // the object alive for the signal below.
        close();
        if (title_) {
            CentreWindow(title_);
            title_->show();
        }
        emit finished();
        break;
    }
}

void frmSplash::closeEvent(QCloseEvent* e) {
    if (!fade_.closeRequest()) {
        e->ignore();
        Timer1->start();
        return;
    }
    e->accept();
    deleteLater();
}

} // namespace sonvale
