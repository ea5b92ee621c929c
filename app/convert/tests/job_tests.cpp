// The job object: a batch on a worker thread, its events arriving queued on
// the thread that owns the job, and cancels that are never lost.
#include "TestSignal.h"

#include "sonvale/convert/Batch.h"
#include "sonvale/convert/Job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

using namespace sonvale::convert;
using namespace sonvale::testing;

namespace {

// Drives conversion jobs from a test thread and compares the events and outcomes that come back
// with the files left on disk. The fixture writes short WAV files and builds an MP3 batch from
// them; the batch runs on the job's worker, while queued signals fill a record on the test thread
// once its event loop is pumped. Where a test must act on the worker between two steps, it
// installs a direct listener before starting the job instead. Cancelling and holding on errors are
// checked with such listeners and with a stub work that needs no audio.
QString BinDir() {
    const QString env = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    return env.isEmpty() ? QStringLiteral(SONVALE_TEST_BIN_DIR) : env;
}

// What reached the owning thread, and on which thread it arrived.
struct Seen {
    QStringList events;
    QList<ItemResult> finishedItems;
    JobOutcome outcome;
    bool offThread = false;
    bool finished = false;
    int progressCount = 0;
};

// Connected as a window connects: with a receiver that lives on the owning thread.
void Watch(Job& job, Seen& seen) {
    QThread* owner = QThread::currentThread();
    // Sticky: one delivery on a foreign thread leaves offThread true, whatever thread the later
    // events arrive on.
    auto check = [&seen, owner] { seen.offThread = seen.offThread || QThread::currentThread() != owner; };
    QObject::connect(&job, &Job::started, &job, [&seen, check](int n) {
        check();
        seen.events << QStringLiteral("started %1").arg(n);
    });
    QObject::connect(&job, &Job::itemStarted, &job, [&seen, check](int i, const QString&, const QString&) {
        check();
        seen.events << QStringLiteral("item %1").arg(i);
    });
    QObject::connect(&job, &Job::progress, &job, [&seen, check](const JobProgress&) {
        check();
        ++seen.progressCount;
    });
    QObject::connect(&job, &Job::itemFinished, &job, [&seen, check](int, const ItemResult& r) {
        check();
        seen.finishedItems << r;
    });
    QObject::connect(&job, &Job::finished, &job, [&seen, check](const JobOutcome& o) {
        check();
        seen.outcome = o;
        // Set after the outcome is stored, because WaitFinished takes this flag as leave to read
        // the rest of the record.
        seen.finished = true;
    });
}

// Queued signals are delivered only while this thread processes events, so waiting has to pump the
// loop; a plain sleep would leave finished false until the deadline. Returns false on timeout, and
// at once with true if the end was already seen.
bool WaitFinished(const Seen& seen, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!seen.finished && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return seen.finished;
}

class JobTest : public ::testing::Test {
protected:
    // Fixture members, so each test gets fresh folders, and these outlive the jobs declared in the
    // test body.
    QTemporaryDir src, out;
    // The length in seconds sets how long a conversion stays busy: 1.0 for tests that let files
    // finish, 20.0 for the one that has to interrupt a file midway.
    BatchRequest Request(const QStringList& names, double seconds) {
        BatchRequest req;
        for (const QString& n : names) {
            const QString path = src.filePath(n);
            WriteFile(path, WavBytes(Tone(44100, 2, seconds), 44100, 2));
            req.inputs << path;
        }
        QStringList none;
        req.choice = ParseFormatOptions(QStringLiteral("mp3"), none);
        req.outFolder = out.path() + QLatin1Char('/');
        req.programFolder = BinDir();
        return req;
    }
    // Hidden files count too, so a temporary file left under a dotted name makes the comparisons
    // fail. QDir sorts by name by default, which lets tests compare with a fixed list.
    QStringList Outputs() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(JobTest, BatchRunsOnAWorkerAndReportsQueuedToTheOwner) {
    BatchRequest req = Request({QStringLiteral("a.wav"), QStringLiteral("b.wav")}, 1.0);
    // Placed between two good files and never written to disk, so item 1 fails and item 2 proves
    // that the run carries on after a failure.
    req.inputs.insert(1, src.filePath(QStringLiteral("missing.wav")));
    Job job(BatchWork(req));
    Seen seen;
    Watch(job, seen);
    job.Start();
    ASSERT_TRUE(WaitFinished(seen));
    EXPECT_FALSE(seen.offThread);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(seen.events.first(), QStringLiteral("started 3"));
    EXPECT_GT(seen.progressCount, 0);
    // Asserted before the indexing below, which would run past the end of a shorter list.
    ASSERT_EQ(seen.outcome.items.size(), 3);
    EXPECT_EQ(seen.outcome.items[0].state, ItemState::Done);
    EXPECT_EQ(seen.outcome.items[1].state, ItemState::Failed);
    EXPECT_FALSE(seen.outcome.items[1].reason.isEmpty());
    EXPECT_EQ(seen.outcome.items[2].state, ItemState::Done);
    EXPECT_EQ(seen.outcome.Done(), 2);
    EXPECT_EQ(seen.outcome.Failed(), 1);
    EXPECT_FALSE(seen.outcome.Success()); // one failure is not a success
    EXPECT_EQ(seen.finishedItems.size(), 3);
    EXPECT_EQ(Outputs(), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
    EXPECT_EQ(job.Outcome().Done(), 2);
}

TEST_F(JobTest, CancelBeforeStartRunsNothing) {
    Job job(BatchWork(Request({QStringLiteral("a.wav"), QStringLiteral("b.wav")}, 1.0)));
    Seen seen;
    Watch(job, seen);
    // No worker exists yet, so Start must keep this request rather than begin with a cleared stop
    // flag.
    job.Cancel();
    job.Start();
    // The finished event is due even though no item ran; a caller waiting for it would otherwise
    // hang.
    ASSERT_TRUE(WaitFinished(seen));
    EXPECT_FALSE(seen.events.contains(QStringLiteral("item 0")));
    EXPECT_TRUE(seen.outcome.WasCancelled());
    EXPECT_EQ(seen.outcome.Cancelled(), 2);
    EXPECT_TRUE(Outputs().isEmpty());
}

TEST_F(JobTest, CancelBetweenTwoFilesStopsBeforeTheNext) {
    Job job(
        BatchWork(Request({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")}, 1.0)));
    // Cancel the moment the first file is done, on the worker, before the next begins.
    struct CancelAfterFirst : JobListener {
        Job* job = nullptr;
        void ItemFinished(int index, const ItemResult&) override {
            if (index == 0)
                job->Cancel();
        }
    } direct;
    direct.job = &job;
    // The listener is called on the worker inside the gap between two items. A queued handler
    // would run later on this thread, when the second file might already have begun.
    job.SetDirectListener(&direct);
    Seen seen;
    Watch(job, seen);
    job.Start();
    ASSERT_TRUE(job.Wait());
    // Wait concerns the worker; the signals it queued may still be undelivered, so the loop is
    // pumped before the record is read.
    ASSERT_TRUE(WaitFinished(seen));
    ASSERT_EQ(seen.outcome.items.size(), 3);
    EXPECT_EQ(seen.outcome.items[0].state, ItemState::Done);
    EXPECT_EQ(seen.outcome.items[1].state, ItemState::Cancelled);
    EXPECT_EQ(seen.outcome.items[2].state, ItemState::Cancelled);
    EXPECT_FALSE(seen.events.contains(QStringLiteral("item 1")));
    EXPECT_EQ(Outputs(), QStringList{QStringLiteral("a.mp3")});
}

TEST_F(JobTest, CancelDuringAFileLeavesNothingHalfWritten) {
    Job job(BatchWork(Request({QStringLiteral("a.wav"), QStringLiteral("b.wav")}, 20.0)));
    Seen seen;
    Watch(job, seen);
    // A percent above 0 shows the first file is partly converted. Further progress events may
    // already be queued, so Cancel can be called several times. With 20 seconds of audio the file
    // should still be in work when the first call comes.
    QObject::connect(&job, &Job::progress, &job, [&job](const JobProgress& p) {
        if (p.percent > 0)
            job.Cancel();
    });
    job.Start();
    ASSERT_TRUE(WaitFinished(seen));
    EXPECT_TRUE(seen.outcome.WasCancelled());
    EXPECT_EQ(seen.outcome.Done(), 0);
    EXPECT_TRUE(Outputs().isEmpty());
}

// A work that reports one bad file, then notes that it went on to the next.
struct ErrorThenMore {
    // Atomic because the worker sets it while the test thread polls it.
    std::atomic<bool> wentOn{false};
    JobWork Work() {
        // The lambda captures this object, so it must outlive the job. The stop flag is ignored,
        // which is why the work reaches its end even after a cancel.
        return [this](JobListener& listener, const StopFlag&) {
            listener.Message({MessageKind::Error,
                              sonvale::Verbatim(QStringLiteral("bad.wav: 无法读取")),
                              {},
                              0,
                              QStringLiteral("bad.wav")});

            // Reached only when Message returns, so a held run shows as this flag staying false.
            wentOn = true;
            return JobOutcome{};
        };
    }
};

TEST(JobHold, AnErrorHoldsTheRunUntilResumedOrCancelled) {
    for (const bool byCancel : {false, true}) {
        ErrorThenMore w;
        std::atomic<bool> messaged{false};
        struct Direct : JobListener {
            std::atomic<bool>* seen;
            void Message(const JobMessage&) override { *seen = true; }
        } direct;
        direct.seen = &messaged;
        Job job(w.Work());
        job.SetDirectListener(&direct);
        // Set before Start, since the work reports its error as its first step.
        job.SetHoldOnError(true);
        job.Start();
        QElapsedTimer t;
        t.start();
        while (!messaged && t.elapsed() < 10000)
            QThread::msleep(2);
        ASSERT_TRUE(messaged);
        // Leaves time for a run that is not held to set wentOn; checking at once could pass merely
        // because the worker had not got that far.
        QThread::msleep(200);
        EXPECT_FALSE(w.wentOn) << "the run went on while its error was unread";
        if (byCancel)
            job.Cancel();
        else
            job.Resume();
        EXPECT_TRUE(job.Wait(10000));
        // True on the cancel path as well: Cancel has to release the blocked Message call, and
        // this work then runs on regardless of the stop flag.
        EXPECT_TRUE(w.wentOn);
    }
}

TEST(JobHold, WithoutHoldAnErrorNeverStopsTheRun) {
    ErrorThenMore w;
    Job job(w.Work());
    job.Start();
    EXPECT_TRUE(job.Wait(10000));
    EXPECT_TRUE(w.wentOn);
}

// Both ways of running send Finished once, after every other event.
TEST_F(JobTest, FinishedComesOnceAndLastInBothModes) {
    struct Log : JobListener {
        QStringList events;
        void Started(int n) override { events << QStringLiteral("started %1").arg(n); }
        void ItemFinished(int i, const ItemResult&) override { events << QStringLiteral("item %1").arg(i); }
        void Finished(const JobOutcome& o) override { events << QStringLiteral("finished %1").arg(o.Done()); }
    };
    // Events carry indexes and counts but no file names, so one list serves both runs although
    // their inputs differ.
    const QStringList expected{QStringLiteral("started 2"), QStringLiteral("item 0"),
                               QStringLiteral("item 1"), QStringLiteral("finished 2")};
    StopFlag stop{false};
    Log here;
    const JobOutcome o =
        Job::RunHere(BatchWork(Request({QStringLiteral("a.wav"), QStringLiteral("b.wav")}, 0.2)), here, stop);
    EXPECT_EQ(o.Done(), 2);
    EXPECT_EQ(here.events, expected);

    QDir(out.path()).removeRecursively();
    // removeRecursively deletes the folder itself along with the first run's files, so it is made
    // again for the second run.
    QDir().mkpath(out.path());
    Log direct;
    Job job(BatchWork(Request({QStringLiteral("c.wav"), QStringLiteral("d.wav")}, 0.2)));
    job.SetDirectListener(&direct);
    job.Start();
    // The log is filled on the worker without a lock; it is read only after the worker has ended.
    ASSERT_TRUE(job.Wait(60000));
    EXPECT_EQ(direct.events, expected);
}

TEST(JobProgressTest, StagesAndItemsMakeTheWholePercent) {
    struct Case {
        JobProgress p;
        int item, run;
    };
    // Third case: item 1 of 2, stage 2 of 2, at 50. The item stands at (100 + 50) / 2 = 75 and the
    // run at (100 + 75) / 2 = 87.5, cut to 87. The last case has no items at all and must give 0
    // rather than divide by zero.
    const Case cases[] = {
        {{0, 1, 1, 1, 50}, 50, 50},    {{0, 2, 1, 2, 100}, 50, 25}, {{1, 2, 2, 2, 50}, 75, 87},
        {{3, 4, 2, 2, 100}, 100, 100}, {{0, 0, 1, 1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p.ItemPercent(), c.item);
        EXPECT_EQ(c.p.RunPercent(), c.run);
    }
}

int main(int argc, char** argv) {
    // Queued signals and processEvents need an application object on this thread, so the tests
    // bring their own main.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
