#pragma once
// Start-up pieces: window alpha, the message-pumping wait, the splash fade, the window switch
// and the single-instance guard.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

namespace sonvale {

// Whole-window alpha 0-255 (taken as an unsigned byte).
void SetFormAlpha(QWidget* form, int alpha);

// Seconds since midnight, as the wait reads them.
double SecondsSinceMidnight();
// Seconds from start to now on that clock; a smaller reading means midnight passed.
double ElapsedSeconds(double start, double now);
// Waits until more than `seconds` have passed while window events keep running.
// The clock is a parameter so the midnight rule can be checked.
void Delay(double seconds, const std::function<double()>& clock = SecondsSinceMidnight);

// The splash fade: 8 per tick up to 248, hold, then down by 8 until it reaches 0.
class SplashFade {
public:
    enum class Action { Apply, HoldThenClose, FinishAndClose };
    struct Step {
        Action action;
        int alpha;
    };
    Step tick();
    // A close request: honoured once the fade-out has finished; otherwise it turns the fade-in
    // into the fade-out (the caller restarts its timer).
    bool closeRequest();
    int alpha() const { return alpha_; }
    bool fadingIn() const { return fadingIn_; }
    bool finished() const { return finished_; }

private:
    int alpha_ = 0;
    bool fadingIn_ = true;
    bool finished_ = false;
};

// The five steps of a switch between main windows, always in this order.
struct SwitchSteps {
    std::function<void()> showWait;
    std::function<void()> hideOld;
    std::function<bool()> beforeLoad; // false stops the switch (the program is ending)
    std::function<void()> loadShowNew;
    std::function<void()> unloadOld;
    std::function<void()> unloadWait;
};
void RunWindowSwitch(const SwitchSteps& steps);

// One running copy per user: a lock file in the user's runtime folder.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(const QString& lockPath = DefaultLockPath());
    ~SingleInstanceGuard();
    bool acquired() const { return acquired_; }
    static QString DefaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

// The running copy's mailbox, a local socket beside the lock: a later start with files hands them
// over here instead of showing the already-running box.
class InstanceMailbox : public QObject {
    Q_OBJECT
public:
    explicit InstanceMailbox(const QString& socketPath = DefaultSocketPath(), QObject* parent = nullptr);
    ~InstanceMailbox() override;
    bool listening() const;
    static QString DefaultSocketPath();
    // From a later start: delivers the files (made absolute against this process's folder) and
    // waits for the running copy to confirm. False when no running copy took them.
    static bool Send(const QStringList& files, const QString& socketPath = DefaultSocketPath(),
                     int timeoutMs = 5000);

signals:
    void filesReceived(const QStringList& files);

private:
    void onConnection();
    QLocalServer* server_;
};

// The paths given on the command line (what "Open with" passes), made absolute; Qt's own options
// are already gone from the application's arguments.
QStringList FilesFromArguments(const QStringList& arguments);

// The already-running information box.
void ShowAlreadyRunningBox();

} // namespace sonvale
