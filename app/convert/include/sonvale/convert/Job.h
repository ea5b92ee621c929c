#pragma once
// One job model for the converter batch, the rip run and the diet run.
// A job never creates a widget: it reports through JobListener, from the
// thread that runs it. The Job object runs the work on a worker thread and
// re-emits every event as a signal, which reaches a window queued on its own
// thread.
#include "sonvale/convert/ItemResult.h"
#include "sonvale/interfaces/Message.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sonvale::convert {

enum class MessageKind { Information, Warning, Error };

// One message for the user: a window shows it as a box titled title, the CLI
// prints it, each worded through Text(). A record, so title and text cannot be
// swapped silently.
struct JobMessage {
    MessageKind kind = MessageKind::Information;
    sonvale::Message text;
    sonvale::Message title; // empty: the tool's own caption

    int code = 0; // the component's error number where one exists
    QString file; // the file or track the message is about, if any
};

struct JobProgress {
    int item = 0; // 0-based position of the current file or track
    int itemCount = 0;
    int stage = 1; // 1-based stage of the current item (read, convert, ...)
    int stageCount = 1;
    int percent = 0; // of the current stage, 0-100
    // The whole current item, 0-100: stages weigh the same.
    int ItemPercent() const;
    // The whole run, 0-100.
    int RunPercent() const;
};

struct JobOutcome {
    QList<ItemResult> items;
    int Done() const;
    int Failed() const;
    int Cancelled() const;
    int Skipped() const; // left alone: their outputs were there already
    int Kept() const;    // done ones that kept their source
    bool WasCancelled() const { return cancelled; }
    // True only when there were items, every one was done (or skipped as done
    // before) and nothing was cancelled.
    bool Success() const { return !cancelled && !items.isEmpty() && Done() + Skipped() == items.size(); }
    bool cancelled = false;
    // Output forms ("AC3") that tagged sources went into, which hold no tags.
    QStringList formsWithoutTags;
    // Why the run could not begin (no output folder, no writer, nothing chosen);
    // its planned items are then failed with this reason. Empty for a run that began.
    QString setupError;
};

// The one line a run ends with when formsWithoutTags is not empty; empty otherwise.
sonvale::Message TagsNotKeptText(const QStringList& forms);

// Called from the thread running the job (several worker threads for a batch
// run with jobs > 1): implementations must be thread-safe there.
class JobListener {
public:
    virtual ~JobListener() = default;
    virtual void Started(int itemCount) { (void)itemCount; }
    virtual void ItemStarted(int index, const QString& input, const QString& output) {
        (void)index;
        (void)input;
        (void)output;
    }
    virtual void Progress(const JobProgress& progress) { (void)progress; }
    // A one-line status of the run ("正在抓取 音轨1 ...").
    virtual void Status(const sonvale::Message& text) { (void)text; }
    virtual void Message(const JobMessage& message) { (void)message; }
    virtual void ItemFinished(int index, const ItemResult& result) {
        (void)index;
        (void)result;
    }
    virtual void Finished(const JobOutcome& outcome) { (void)outcome; }
};

// A listener that ignores everything.
JobListener& NullListener();

// The job's one stop flag: set by Cancel, read by the work before every item
// and after every block.
using StopFlag = std::atomic<bool>;

// The work of a job: runs the items in order, reports to listener, returns the
// outcome. It must look at stop before each item and stop before the next one
// starts when it is set (also when it was set before the work began).
using JobWork = std::function<JobOutcome(JobListener& listener, const StopFlag& stop)>;

// Runs a JobWork on a worker thread. Lives on the thread that created it (a
// window's); its signals reach receivers there queued. Cancel is cooperative
// and never lost: a cancel before Start stops the run before its first item.
class Job : public QObject {
    Q_OBJECT
public:
    explicit Job(JobWork work, QObject* parent = nullptr);
    ~Job() override; // cancels and waits

    void Start();
    // Any thread. The running item stops after its current block.
    void Cancel();
    bool IsCancelled() const { return stop_; }
    // Blocks until the work has returned (or ms elapsed; -1 waits for good).
    // True when it has returned. Meant for closing windows and tests.
    bool Wait(int ms = -1);
    bool IsRunning() const { return running_; }
    // Valid once finished was emitted (or Wait returned true).
    JobOutcome Outcome() const;

    // An extra listener called directly on the worker thread (the CLI, tests).
    // Set before Start.
    void SetDirectListener(JobListener* listener) { direct_ = listener; }

    // A run that holds after each error message until Resume, so the user
    // reads about a bad file before the next one starts. A cancel lets it go
    // on too. Set before Start.
    void SetHoldOnError(bool hold) { holdOnError_ = hold; }
    // Any thread: a run held on an error goes on.
    void Resume();

    // Runs the work on the calling thread with a listener of its own, for the
    // CLI. Both ways a run keeps one order: Started once and first (sent for
    // the work when it did not), then its items' events, then Finished.
    static JobOutcome RunHere(const JobWork& work, JobListener& listener, const StopFlag& stop);

signals:
    void started(int itemCount);
    void itemStarted(int index, const QString& input, const QString& output);
    void progress(const sonvale::convert::JobProgress& progress);
    void status(const sonvale::Message& text);
    void message(const sonvale::convert::JobMessage& message);
    void itemFinished(int index, const sonvale::convert::ItemResult& result);
    // The last signal of a run; the work has returned by the time it arrives.
    void finished(const sonvale::convert::JobOutcome& outcome);

private:
    class Relay;
    JobWork work_;
    StopFlag stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> done_{false};
    JobListener* direct_ = nullptr;
    bool holdOnError_ = false;
    std::mutex holdMutex_;
    std::condition_variable holdWake_;
    quint64 resumes_ = 0;  // guarded by holdMutex_
    void HoldAfterError(); // worker thread
    std::thread thread_;
    JobOutcome outcome_;
};

} // namespace sonvale::convert

Q_DECLARE_METATYPE(sonvale::Message)
Q_DECLARE_METATYPE(sonvale::convert::JobProgress)

Q_DECLARE_METATYPE(sonvale::convert::JobMessage)
Q_DECLARE_METATYPE(sonvale::convert::ItemResult)
Q_DECLARE_METATYPE(sonvale::convert::JobOutcome)
