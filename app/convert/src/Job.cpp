/*
 * Runs conversion work on a thread of its own and reports its events to a direct listener and as
 * Qt signals. Start() calls RunHere() with a Relay, and RunHere() wraps that listener in a
 * Protocol, so an event goes from the work through Protocol to Relay and on to both receivers.
 * stop_ carries a cancel to the work, while holdMutex_, holdWake_ and resumes_ let an error pause
 * the worker until Resume() or Cancel(). The thread stays joinable until Wait() or the destructor
 * joins it.
 */
#include "sonvale/convert/Job.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace sonvale::convert {

sonvale::Message TagsNotKeptText(const QStringList& forms) {
    if (forms.isEmpty())
        return {};
    std::vector<MessageArg> items(forms.begin(), forms.end());
    return {MessageCode::TagsNotKept, {sonvale::Message(MessageCode::List, std::move(items))}};
}

// Stages count from 1 and share the item evenly: stage 2 of 2 at 50 percent gives (100 + 50) / 2 =
// 75. A stage or percent out of range is clamped, and a stageCount of 0 counts as one stage.
int JobProgress::ItemPercent() const {
    const int stages = std::max(1, stageCount);
    const int done = std::clamp(stage, 1, stages) - 1;
    return std::clamp((done * 100 + std::clamp(percent, 0, 100)) / stages, 0, 100);
}

// item is the number of items before the current one: item 1 of 4 at 50 percent gives (100 + 50) /
// 4 = 37. With item equal to itemCount the outer clamp holds the result at 100.
int JobProgress::RunPercent() const {
    if (itemCount <= 0)
        return 0;
    return std::clamp((std::clamp(item, 0, itemCount) * 100 + ItemPercent()) / itemCount, 0, 100);
}

namespace {
int CountState(const QList<ItemResult>& items, ItemState state) {
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [state](const ItemResult& r) { return r.state == state; }));
}
} // namespace

int JobOutcome::Done() const {
    return CountState(items, ItemState::Done);
}
int JobOutcome::Failed() const {
    return CountState(items, ItemState::Failed);
}
int JobOutcome::Cancelled() const {
    return CountState(items, ItemState::Cancelled);
}
int JobOutcome::Skipped() const {
    return CountState(items, ItemState::Skipped);
}

// Kept items are a part of Done(), not a state of their own, so the two counts must not be added.
int JobOutcome::Kept() const {
    int n = 0;
    for (const ItemResult& r : items)
        n += r.state == ItemState::Done && r.kept ? 1 : 0;
    return n;
}

// One shared listener stands in where none was given, so Relay can hold a reference and needs no
// null test per event.
JobListener& NullListener() {
    static JobListener listener;
    return listener;
}

// Runs on the worker thread: re-emits every event as the Job's signal (queued
// to receivers on other threads) and hands it to the direct listener.
class Job::Relay : public JobListener {
public:
    explicit Relay(Job& job) : job_(job), direct_(job.direct_ ? *job.direct_ : NullListener()) {}
    void Started(int n) override {
        direct_.Started(n);
        emit job_.started(n);
    }
    void ItemStarted(int i, const QString& in, const QString& out) override {
        direct_.ItemStarted(i, in, out);
        emit job_.itemStarted(i, in, out);
    }
    void Progress(const JobProgress& p) override {
        direct_.Progress(p);
        emit job_.progress(p);
    }
    void Status(const sonvale::Message& text) override {
        direct_.Status(text);
        emit job_.status(text);
    }
    void Message(const JobMessage& m) override {
        direct_.Message(m);
        emit job_.message(m);
        // The hold comes after both receivers have the error, since one of them has to bring about
        // the Resume(). Until then the work's own call to Message() does not return.
        if (m.kind == MessageKind::Error && job_.holdOnError_)
            job_.HoldAfterError();
    }
    void ItemFinished(int i, const ItemResult& r) override {
        direct_.ItemFinished(i, r);
        emit job_.itemFinished(i, r);
    }
    // No signal from here: Start() emits finished itself once the outcome and the flags are set.
    void Finished(const JobOutcome& o) override { direct_.Finished(o); }

private:
    Job& job_;
    JobListener& direct_;
};

Job::Job(JobWork work, QObject* parent) : QObject(parent), work_(std::move(work)) {
    // Queued signals copy their arguments through Qt's meta-type system, which has to know these
    // types. The static makes the registration run once, however many jobs are built.
    static const bool registered = [] {
        qRegisterMetaType<sonvale::Message>();
        qRegisterMetaType<JobProgress>();

        qRegisterMetaType<JobMessage>();
        qRegisterMetaType<ItemResult>();
        qRegisterMetaType<JobOutcome>();
        return true;
    }();
    (void)registered;
}

Job::~Job() {
    // Cancel() also wakes a worker held after an error; without it the join would wait for a
    // Resume() that may never come.
    Cancel();
    if (thread_.joinable())
        thread_.join();
}

void Job::Start() {
    // A finished thread stays joinable until Wait() joins it, so Start() does nothing before that.
    if (running_ || thread_.joinable())
        return;
    running_ = true;
    thread_ = std::thread([this] {
        Relay relay(*this);
        JobOutcome outcome = RunHere(work_, relay, stop_);
        // Stored before done_ is set, because Outcome() reads outcome_ as soon as it sees done_.
        outcome_ = outcome;
        done_ = true;
        running_ = false;
        // Last: a receiver may delete the job once this arrives.
        emit finished(outcome);
    });
}

void Job::Cancel() {
    stop_ = true;
    // The lock keeps the wake-up from being lost: a worker that has just found stop_ false still
    // holds the mutex until it really waits, so the notify cannot fall in between.
    std::lock_guard lock(holdMutex_);
    holdWake_.notify_all();
}

void Job::Resume() {
    std::lock_guard lock(holdMutex_);
    ++resumes_;
    holdWake_.notify_all();
}

void Job::HoldAfterError() {
    std::unique_lock lock(holdMutex_);
    // Only a Resume() after this point ends the hold; earlier ones are not saved up. With resumes_
    // at 3 the worker waits for 4, and that one call frees every worker holding at the time.
    const quint64 ticket = resumes_;
    holdWake_.wait(lock, [&] { return resumes_ != ticket || stop_; });
}

bool Job::Wait(int ms) {
    if (!thread_.joinable())
        return true;
    // A negative ms waits without limit. Otherwise done_ is polled every 2 ms, and false means the
    // time ran out with the thread still at work.
    if (ms >= 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!done_)
            return false;
    }
    // done_ is set shortly before finished is emitted, so the join also waits for that signal's
    // direct receivers.
    thread_.join();
    return true;
}

JobOutcome Job::Outcome() const {
    return done_ ? outcome_ : JobOutcome{};
}

namespace {

// Holds a run to its order whatever the work does: Started once and before
// anything else, Finished after everything.
class Protocol : public JobListener {
public:
    explicit Protocol(JobListener& inner) : inner_(inner) {}
    void Started(int n) override { Begin(n); }
    void ItemStarted(int i, const QString& in, const QString& out) override {
        Begin(0);
        inner_.ItemStarted(i, in, out);
    }
    void Progress(const JobProgress& p) override {
        Begin(0);
        inner_.Progress(p);
    }
    void Status(const sonvale::Message& text) override {
        Begin(0);
        inner_.Status(text);
    }
    void Message(const JobMessage& m) override {
        Begin(0);
        inner_.Message(m);
    }
    void ItemFinished(int i, const ItemResult& r) override {
        Begin(0);
        inner_.ItemFinished(i, r);
    }
    void Finished(const JobOutcome& o) override {
        // Work that reported nothing still gets its Started here, with the number of items in the
        // outcome.
        Begin(static_cast<int>(o.items.size()));
        inner_.Finished(o);
    }

private:
    // Workers of one batch may report at once: the first one's Started is
    // through before any of them goes on.
    void Begin(int n) {
        // The first call's n is the one passed on: an event that arrives before the work's own
        // Started announces 0, and the later count is dropped.
        std::call_once(started_, [&] { inner_.Started(n); });
    }
    JobListener& inner_;
    std::once_flag started_;
};

} // namespace

// Runs on the calling thread; Start() calls it from its worker.
JobOutcome Job::RunHere(const JobWork& work, JobListener& listener, const StopFlag& stop) {
    Protocol protocol(listener);
    JobOutcome outcome = work(protocol, stop);
    protocol.Finished(outcome);
    return outcome;
}

} // namespace sonvale::convert
