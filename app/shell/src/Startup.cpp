#include "sonvale/shell/Startup.h"

#include "brelkit/MessageService.h"

#include <QDir>
#include <QEventLoop>
#include <QLockFile>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>
#include <QWidget>

namespace sonvale {

void SetFormAlpha(QWidget* form, int alpha)
{
    if (form)
        form->setWindowOpacity(static_cast<std::uint8_t>(alpha) / 255.0);
}

double SecondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

double ElapsedSeconds(double start, double now)
{
    return now < start ? now + 86400.0 - start : now - start;
}

void Delay(double seconds, const std::function<double()>& clock)
{
    const double start = clock();
    if (ElapsedSeconds(start, clock()) > seconds)
        return;
    // A timer-driven wait: the clock is read every few milliseconds while events run.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ElapsedSeconds(start, clock()) > seconds)
            loop.quit();
    });
    poll.start();
    loop.exec();
}

SplashFade::Step SplashFade::tick()
{
    if (fadingIn_) {
        alpha_ += 8;
        if (alpha_ > 254) {
            alpha_ = 255; // stored, not applied
            return {Action::HoldThenClose, alpha_};
        }
        return {Action::Apply, alpha_};
    }
    alpha_ -= 8;
    if (alpha_ > 0)
        return {Action::Apply, alpha_};
    alpha_ = 0;
    finished_ = true;
    return {Action::FinishAndClose, alpha_};
}

bool SplashFade::closeRequest()
{
    if (finished_)
        return true;
    fadingIn_ = false;
    return false;
}

void RunWindowSwitch(const SwitchSteps& s)
{
    if (s.showWait)
        s.showWait();
    if (s.hideOld)
        s.hideOld();
    if (s.beforeLoad && !s.beforeLoad())
        return;
    if (s.loadShowNew)
        s.loadShowNew();
    if (s.unloadOld)
        s.unloadOld();
    if (s.unloadWait)
        s.unloadWait();
}

QString SingleInstanceGuard::DefaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/sonvale5-main.lock");
}

SingleInstanceGuard::SingleInstanceGuard(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath))
{
    lock_->setStaleLockTime(0); // a lock left by a crashed copy is taken over (its process is gone)
    acquired_ = lock_->tryLock(0);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

void ShowAlreadyRunningBox()
{
    brelkit::ShowBox(nullptr, QStringLiteral("提醒您: Sonvale5.0已经在运行了."), QStringLiteral("软件已经在运行"),
                     brelkit::BoxIcon::Information);
}

} // namespace sonvale
