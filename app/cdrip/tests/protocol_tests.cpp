// The one job protocol, for the work of all three tools, run on a worker
// thread (Job) and on the caller's (RunHere, the CLI's way): Started once and
// first, the items' events between, Finished once and last; a run that cannot
// begin says why in its outcome and fails its planned items.
#include "DiscImageFixture.h"
#include "TestSignal.h"

#include <sonvale/convert/Batch.h>
#include <sonvale/convert/FormatOptions.h>
#include <sonvale/convert/Job.h>
#include <sonvale/diet/DietRun.h>
#include <sonvale/ripper/PluginManager.h>
#include <sonvale/ripper/RipRun.h>
#include <sonvale/ripper/TrackRows.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>

using namespace sonvale;
using convert::JobOutcome;

namespace {

// Every event, in the order it arrived.
struct Events : convert::JobListener {
    // Guards seen inside Add, since a threaded run delivers its events from the worker. The tests
    // read seen without the lock, but not before Job::Wait or RunHere has returned.
    std::mutex mutex;
    QStringList seen;
    // Starts at -1, which no item count can equal, so a run that never calls Started fails the
    // count check even when its outcome lists no items.
    int count = -1;
    void Add(const QString& e) {
        std::lock_guard lock(mutex);
        seen << e;
    }
    void Started(int n) override {
        count = n;
        Add(QStringLiteral("Started"));
    }
    // Just the index is kept, so that expected sequences can be written as plain strings such as
    // "ItemStarted 0".
    void ItemStarted(int i, const QString&, const QString&) override {
        Add(QStringLiteral("ItemStarted %1").arg(i));
    }
    void Progress(const convert::JobProgress&) override { Add(QStringLiteral("Progress")); }
    // The parameter type needs its namespace because inside this struct the plain name Message is
    // the method below.
    void Status(const sonvale::Message&) override { Add(QStringLiteral("Status")); }

    void Message(const convert::JobMessage&) override { Add(QStringLiteral("Message")); }
    void ItemFinished(int i, const convert::ItemResult&) override {
        Add(QStringLiteral("ItemFinished %1").arg(i));
    }
    void Finished(const JobOutcome&) override { Add(QStringLiteral("Finished")); }
};

// The order every run keeps, whatever its outcome.
void ExpectProtocol(const Events& e, const JobOutcome& o) {
    // Stops here on a short list, because first() and last() must not be called on an empty one.
    // An ASSERT leaves just this helper, so the calling test goes on after a failure.
    ASSERT_GE(e.seen.size(), 2) << e.seen.join(u',').toStdString();
    EXPECT_EQ(e.seen.first(), QStringLiteral("Started")) << e.seen.join(u',').toStdString();
    EXPECT_EQ(e.seen.last(), QStringLiteral("Finished")) << e.seen.join(u',').toStdString();
    // Together with the two checks above, a count of one means that nothing comes before Started
    // or after Finished.
    EXPECT_EQ(e.seen.count(QStringLiteral("Started")), 1);
    EXPECT_EQ(e.seen.count(QStringLiteral("Finished")), 1);
    EXPECT_EQ(e.count, o.items.size()) << "Started announces the items the outcome lists";
    // Items that never ran need their ItemFinished too. The count compares whole strings, so
    // "ItemFinished 1" does not match "ItemFinished 10". The order among items is left open.
    for (int i = 0; i < o.items.size(); ++i)
        EXPECT_EQ(e.seen.count(QStringLiteral("ItemFinished %1").arg(i)), 1) << "item " << i;
}

// Prepares one input for each tool in a temporary folder and turns it into a JobWork on request.
// The builders take the output folder or the writer as a parameter, and that is how a test picks a
// run that can begin or one that cannot.
class Protocol : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before a test calls Rip(true), which asks plugins for its wave writer.
        ASSERT_TRUE(plugins.AddPlugin(kWavWriterProgId));
        wav = work.filePath(QStringLiteral("tone.wav"));
        sonvale::testing::WriteFile(
            wav, sonvale::testing::WavBytes(sonvale::testing::Tone(44100, 2, 0.5, {440.0, 660.0}), 44100, 2));
        // Only the path is set here. The folder does not exist yet, so a run that succeeds has had
        // to create it.
        out = work.filePath(QStringLiteral("out/"));
        // a plain file where a folder should be: no output folder can be made under it
        QFile blocker(work.filePath(QStringLiteral("file")));
        // Opening for writing creates the file, and the QFile closes it at the end of SetUp. From
        // then on the name "file" is taken, and "file/out/" cannot be made.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocked = work.filePath(QStringLiteral("file/out/"));
        // Two tracks, to match the two rows that Rip asks for.
        img = sonvale::testing::MakeDiscImage(work.filePath(QStringLiteral("disc")), {40, 50});
    }

    convert::JobWork Batch(const QString& folder) const {
        convert::BatchRequest r;
        r.inputs = {wav};
        QStringList none;
        r.choice = convert::ParseFormatOptions(QStringLiteral("mp3"), none);
        r.outFolder = folder;
        r.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        return convert::BatchWork(r);
    }
    convert::JobWork Diet(const QString& folder) const {
        diet::DietRequest r;
        r.entries = {diet::DietEntry{wav, true}};
        r.outFolder = folder;
        r.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        return diet::DietWork(r);
    }
    // The table of contents is read while the work is being built, on the calling thread and
    // before any job exists. Without a writer the work is still built from a null pointer, and the
    // failure has to come out of the run itself.
    convert::JobWork Rip(bool withWriter) {
        RipSettings s;
        s.outputFolder = out;
        s.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        const cdrip::CdToc toc = cdrip::CdToc::Read(
            std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{img.cueFile, true, false}));
        std::vector<TrackRow> rows{TrackRow{true, 1, QStringLiteral("One")},
                                   TrackRow{true, 2, QStringLiteral("Two")}};
        return RipWork(withWriter ? plugins.WaveWriter() : nullptr, toc, rows, s);
    }

    // Declared before plugins and so destroyed after it. Its destructor deletes the folder with
    // all the inputs and outputs in it.
    QTemporaryDir work;
    cPluginManager plugins{QStringLiteral(SONVALE_TEST_BIN_DIR "/plugins/")};
    sonvale::testing::DiscImage img;
    QString wav, out, blocked;
};

TEST_F(Protocol, EveryToolKeepsTheOrderInBothModesAndSaysWhyARunCouldNotBegin) {
    struct Case {
        const char* name;
        // A factory rather than a finished JobWork, because a case runs twice, once in each mode,
        // and each run gets work of its own.
        std::function<convert::JobWork()> work;
        // False for a run whose setup fails; its planned items must then all be reported as
        // failed.
        bool begins;
        int items;
    };
    const Case cases[] = {
        {"convert", [&] { return Batch(out); }, true, 1},
        {"convert, no output folder", [&] { return Batch(blocked); }, false, 1},
        {"diet", [&] { return Diet(out); }, true, 1},
        {"diet, no output folder", [&] { return Diet(blocked); }, false, 1},
        {"rip", [&] { return Rip(true); }, true, 2},
        {"rip, no writer plug-in", [&] { return Rip(false); }, false, 2},
    };
    for (const Case& c : cases) {
        for (const bool threaded : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (threaded ? ", on a worker" : ", here"));
            // Clears what the run before left, so that the second mode starts from the same empty
            // state as the first. A folder that is not there yet is no problem.
            QDir(out).removeRecursively();
            // Declared ahead of the Job, so it outlives it: the job holds a pointer to this
            // listener.
            Events events;
            JobOutcome o;
            if (threaded) {
                convert::Job job(c.work());
                // Must be set before Start, or the first events could be lost.
                job.SetDirectListener(&events);
                job.Start();
                // The outcome and the recorded events are read only once this has returned true. A
                // timeout ends the whole test.
                ASSERT_TRUE(job.Wait(60000));
                o = job.Outcome();
            } else {
                // Stays false throughout: stopping a run is not tested here.
                convert::StopFlag stop{false};
                o = convert::Job::RunHere(c.work(), events, stop);
            }
            ExpectProtocol(events, o);
            // An ASSERT, so that items.first() below is never called on an empty list.
            ASSERT_EQ(o.items.size(), c.items);
            if (c.begins) {
                EXPECT_TRUE(o.Success()) << o.items.first().reason.toStdString();
                EXPECT_TRUE(o.setupError.isEmpty());
                EXPECT_TRUE(events.seen.contains(QStringLiteral("ItemStarted 0")));
            } else {
                EXPECT_FALSE(o.setupError.isEmpty());
                EXPECT_EQ(o.Failed(), c.items);
                // A setup failure is passed on to the items word for word, so a caller that looks
                // at items alone still learns the reason.
                for (const convert::ItemResult& r : o.items)
                    EXPECT_EQ(r.reason, o.setupError);
                EXPECT_TRUE(events.seen.contains(QStringLiteral("Message"))) << "the reason is said";
            }
        }
    }
}

// Work that reports before it starts, or never starts, still reaches the
// listener in order: the run is the job's, not the work's, to frame.
TEST(ProtocolGuard, WorkThatSkipsStartedIsFramedAllTheSame) {
    // Held as JobWork, not as plain lambdas, because the braced list in the loop below needs both
    // pairs to have the same type. This one sends a message before its own Started and never sends
    // Finished. The listener must still see Started first, the late Started dropped, and a
    // Finished at the end.
    const convert::JobWork talksFirst = [](convert::JobListener& l, const convert::StopFlag&) {
        l.Message(convert::JobMessage{convert::MessageKind::Warning, Verbatim(QStringLiteral("early"))});

        l.Started(3); // too late: the run has begun
        JobOutcome o;
        o.items << convert::ItemResult{};
        l.ItemFinished(0, o.items.first());
        return o;
    };
    // Reports nothing and just returns two items. The job adds Started and Finished around it but
    // makes up no ItemFinished events, as the expected list shows.
    const convert::JobWork silent = [](convert::JobListener&, const convert::StopFlag&) {
        JobOutcome o;
        o.items << convert::ItemResult{} << convert::ItemResult{};
        return o;
    };
    for (const auto& [work, expected] :
         {std::pair{talksFirst, QStringList{"Started", "Message", "ItemFinished 0", "Finished"}},
          std::pair{silent, QStringList{"Started", "Finished"}}}) {
        for (const bool threaded : {true, false}) {
            Events events;
            if (threaded) {
                convert::Job job(work);
                job.SetDirectListener(&events);
                job.Start();
                ASSERT_TRUE(job.Wait(10000));
            } else {
                convert::StopFlag stop{false};
                convert::Job::RunHere(work, events, stop);
            }
            // The full list is compared, so an extra event fails the test as much as a missing
            // one.
            EXPECT_EQ(events.seen, expected) << (threaded ? "worker" : "here");
        }
    }
    // Started carries what the work announced, or the items of a silent run.
    Events silentRun;
    // Run once more because the loop compares names and not the announced number, which here can
    // come only from the two returned items.
    convert::StopFlag stop{false};
    convert::Job::RunHere(silent, silentRun, stop);
    EXPECT_EQ(silentRun.count, 2);
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before the tests run and live until they end, since Qt expects an application
    // object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
