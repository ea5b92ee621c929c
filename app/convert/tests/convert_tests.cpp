/*
 * Exercises audio conversion from a single pass up to a whole batch, on real files in temporary
 * folders. The fixtures wire a recording listener and a stop flag into the conversion state, so a
 * test can cancel from inside a progress report and then check the result, the messages and the
 * files left on disk. Where a route needs APE, a copying engine is registered before the
 * conversion and cleared after the test. The failed-write cases run in a child process whose file
 * size limit makes writes fail, and they report back through its exit code.
 */
#include "TestSignal.h"
#include "sonvale/text/Text.h"

#include "sonvale/ape/ApeEngine.h"
#include "sonvale/convert/Batch.h"
#include "sonvale/convert/ConvertCore.h"
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/convert/Routes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sonvale;
using namespace sonvale::convert;
using namespace sonvale::testing;

namespace {

// The environment variable wins over the folder compiled in. Unset and empty are treated alike,
// because both give an empty string here.
QString BinDir() {
    const QString env = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    return env.isEmpty() ? QStringLiteral(SONVALE_TEST_BIN_DIR) : env;
}

// Records what a job reports: (stage, percent) pairs and messages.
struct Recorder : JobListener {
    std::vector<std::pair<int, int>> progress;
    std::vector<std::pair<MessageKind, QString>> messages;
    // Runs inside Progress, after the report is stored, so a test can act in the middle of a
    // conversion, for instance set the stop flag at a chosen percentage. Left empty, it is
    // skipped.
    std::function<void(int, int)> onProgress;
    void Progress(const JobProgress& p) override {
        progress.emplace_back(p.stage, p.percent);
        if (onProgress)
            onProgress(p.stage, p.percent);
    }
    void Message(const JobMessage& m) override { messages.emplace_back(m.kind, Text(m.text)); }
};

// Returns the path it was given, so a call can stand directly in an input list. Samples are 16
// bit: three seconds at the defaults give 44 header bytes plus 3 * 44100 * 4, or 529244 bytes.
QString MakeWav(const QString& path, double seconds, int rate = 44100, int channels = 2) {
    WriteFile(path, WavBytes(Tone(rate, channels, seconds), rate, channels));
    return path;
}

// Hidden entries are listed so that a leftover dot file cannot escape a check. Folders are not
// listed, so a work folder left behind has to be looked for separately. Sorting makes the list
// comparable with a literal one.
QStringList FilesIn(const QString& dir) {
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The context points at rec and stop of the same fixture object. GoogleTest builds a fresh fixture
// for each test, so no flag or recorded report carries over from one to the next.
class CoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ConvertContext ctx;
    Recorder rec;
    StopFlag stop{false};
    void SetUp() override {
        ctx.Listener = &rec;
        ctx.Stop = &stop;
        // The same rate, channel count and sample width as the defaults of MakeWav. The
        // byte-for-byte comparison of input and output depends on this match.
        ctx.FileW.SetPCMFormat(44100, 2, 16, 0);
        ctx.ReConvertFormatType = audio::kCodeWAV;
    }
    QString P(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(CoreTest, ConvertsAndReturnsTheBarToZero) {
    const QString in = MakeWav(P("in.wav"), 3.0);
    ctx.FileNowConvert = P("out.wav");
    const auto r = ConvertForward(ctx, in, P("out.wav"));
    EXPECT_EQ(r.state, ItemState::Done);
    EXPECT_FALSE(r.empty);
    EXPECT_EQ(ReadAll(P("out.wav")), ReadAll(in)); // same format: byte for byte
    // Must be an ASSERT: the next line indexes from the end of the list and would read out of
    // bounds if the list were too short.
    ASSERT_GE(rec.progress.size(), 3u);
    EXPECT_EQ(rec.progress[rec.progress.size() - 2].second, 100);
    EXPECT_EQ(rec.progress.back().second, 0);
    // Reader and writer belong to the context and outlive the call, so their closing has to be
    // checked here and cannot be left to a destructor.
    EXPECT_FALSE(ctx.FileR.IsOpen());
    EXPECT_FALSE(ctx.FileW.IsOpen());
}

TEST_F(CoreTest, FirstStageKeepsTheBarFull) {
    const QString in = MakeWav(P("in.wav"), 1.0);
    // Marks the pass as the first of two. The last report then stays at 100, where a lone pass
    // ends by returning the bar to 0.
    ctx.FirstStageRunning = true;
    EXPECT_TRUE(ConvertForward(ctx, in, P("out.wav")).Written());
    EXPECT_EQ(rec.progress.back().second, 100);
}

TEST_F(CoreTest, ZeroLengthInputWritesNothing) {
    const QString in = P("empty.wav");
    // A valid header with no samples behind it. The result is Done with the empty mark set, not a
    // failure, and therefore no message is sent and no output file appears.
    WriteFile(in, WavBytes({}, 44100, 2));
    const auto r = ConvertForward(ctx, in, P("out.wav"));
    EXPECT_EQ(r.state, ItemState::Done);
    EXPECT_TRUE(r.empty);
    EXPECT_FALSE(QFileInfo::exists(P("out.wav")));
    EXPECT_TRUE(rec.messages.empty());
    ASSERT_FALSE(rec.progress.empty());
    EXPECT_EQ(rec.progress.back().second, 0);
}

TEST_F(CoreTest, TailOfAtMostNineteenBytesIsDropped) {
    // Two seconds and four stereo frames (16 bytes): the last read is the scrap.
    auto tone = Tone(44100, 2, 2.0);
    // The vector holds interleaved samples, so 8 more values are 4 stereo frames of 2 * 2 bytes
    // each.
    tone.resize(tone.size() + 8, 1000);
    WriteFile(P("in.wav"), WavBytes(tone, 44100, 2));
    ASSERT_TRUE(ConvertForward(ctx, P("in.wav"), P("out.wav")).Written());
    // 44 + 352800 = 352844 bytes: the 16 extra bytes are missing from the output.
    EXPECT_EQ(QFileInfo(P("out.wav")).size(), 44 + 2 * 44100 * 4);
    // Five frames (20 bytes) are kept.
    tone.resize(tone.size() + 2, 1000);
    // The same vector now carries 10 extra values, or 20 bytes, one more than the limit. The
    // expected size becomes 352864 bytes.
    WriteFile(P("in5.wav"), WavBytes(tone, 44100, 2));
    ASSERT_TRUE(ConvertForward(ctx, P("in5.wav"), P("out5.wav")).Written());
    EXPECT_EQ(QFileInfo(P("out5.wav")).size(), 44 + 2 * 44100 * 4 + 20);
}

TEST_F(CoreTest, CancelInFirstBlockDeletesOnlyTheOutput) {
    const QString in = MakeWav(P("in.wav"), 5.0);
    const QByteArray before = ReadAll(in);
    ctx.FileW.SetMP3Settings(audio::MP3Settings{});
    ctx.ReConvertFormatType = audio::kCodeMP3;
    ctx.FileNowConvert = P("out.mp3");
    rec.onProgress = [&](int, int p) {
        // The ends of the range are left out so that the stop falls while audio is being
        // converted, not on an opening 0 or a closing 100.
        if (p > 0 && p < 100)
            stop = true; // the cancel button, pressed during the first block
    };
    const auto r = ConvertStage(ctx, in, P("out.mp3"));
    EXPECT_EQ(r.state, ItemState::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(P("out.mp3")));
    EXPECT_EQ(ReadAll(in), before);
    // Listing the whole folder also catches a partial file left under some other name, which the
    // check for out.mp3 alone would miss.
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("in.wav")});
}

TEST_F(CoreTest, StageWithStopFlagClearDeletesAndSkips) {
    const QString in = MakeWav(P("in.wav"), 1.0);
    WriteFile(P("stale.wav"), "partial");
    // Set before the stage starts. The item therefore stays Pending, since no work on it began;
    // Cancelled is the state of a file stopped midway, as in the test above.
    stop = true;
    ctx.FileNowConvert = P("stale.wav");
    EXPECT_EQ(ConvertStage(ctx, in, P("stale.wav")).state, ItemState::Pending);
    EXPECT_FALSE(QFileInfo::exists(P("stale.wav")));
    // The loop itself looks at the flag on entry too.
    EXPECT_EQ(ConvertForward(ctx, in, P("direct.wav")).state, ItemState::Pending);
    EXPECT_FALSE(QFileInfo::exists(P("direct.wav")));
}

TEST_F(CoreTest, CorruptInputReportsOnceAndLeavesNoPartialOutput) {
    // A WAV cut short fails only at its end, after output was written.
    const QByteArray full = WavBytes(Tone(44100, 2, 4.0), 44100, 2);
    // The header still announces all four seconds while only about two follow. The reader can
    // notice this only when the data runs out, by which time the output already has content that
    // must be removed.
    WriteFile(P("cut.wav"), full.left(full.size() / 2));
    const QString out = P("out.wav");
    ctx.FileNowConvert = out;
    const auto r = ConvertForward(ctx, P("cut.wav"), out);
    EXPECT_EQ(r.state, ItemState::Failed);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].first, MessageKind::Error);
    // The listener and the returned result must carry the same text, and the size check above
    // makes sure it was sent once.
    EXPECT_EQ(rec.messages[0].second, r.reason);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(ctx.FileR.IsOpen());
    EXPECT_FALSE(ctx.FileW.IsOpen());
}

TEST(OutputName, RuleCases) {
    QTemporaryDir dir;
    const QString f = dir.path() + QLatin1Char('/');
    // Inputs in this subfolder do not occupy names in the target folder, so a collision in the
    // cases below comes from the entries created there, not from the input itself.
    const QString src = dir.filePath(QStringLiteral("src")) + QLatin1Char('/');
    QDir().mkpath(src);
    WriteFile(f + QStringLiteral("a.wav"), "x");
    WriteFile(f + QStringLiteral(".h.wav"), "x"); // hidden entries count
    WriteFile(f + QStringLiteral("b.mp3"), "x");
    QDir().mkpath(f + QStringLiteral("d.mp3"));                              // so do folders
    // QFileInfo::exists follows links and would call this name free, so the naming rule has to
    // look at the directory entry itself.
    QFile::link(f + QStringLiteral("nowhere"), f + QStringLiteral("l.ogg")); // and dangling links
    struct Case {
        QString input, ext, expected;
    };
    // The first case has its input in the target folder, so the input's own name counts as taken.
    // An extension may contain a dot: "ACM.wav" replaces only the input's suffix, which turns
    // song.mp3 into song.ACM.wav. A name without a suffix simply gets one.
    const Case cases[] = {
        {f + QStringLiteral("a.wav"), QStringLiteral("wav"), QStringLiteral("a_.wav")},
        {src + QStringLiteral("a.mp3"), QStringLiteral("wav"), QStringLiteral("a_.wav")},
        {src + QStringLiteral(".h.mp3"), QStringLiteral("wav"), QStringLiteral(".h_.wav")},
        {src + QStringLiteral("b.wav"), QStringLiteral("mp3"), QStringLiteral("b_.mp3")},
        {src + QStringLiteral("d.wav"), QStringLiteral("mp3"), QStringLiteral("d_.mp3")},
        {src + QStringLiteral("l.wav"), QStringLiteral("ogg"), QStringLiteral("l_.ogg")},
        {src + QStringLiteral("song.mp3"), QStringLiteral("ACM.wav"), QStringLiteral("song.ACM.wav")},
        {src + QStringLiteral("song.flac"), QStringLiteral("mp3"), QStringLiteral("song.mp3")},
        {src + QStringLiteral("noext"), QStringLiteral("wav"), QStringLiteral("noext.wav")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildOutputName(f, c.input, c.ext), f + c.expected) << c.input.toStdString();
    // With that name taken, the underscore goes before the last suffix, inside the longer
    // extension, giving song.ACM_.wav and not song_.ACM.wav.
    WriteFile(f + QStringLiteral("song.ACM.wav"), "x");
    EXPECT_EQ(BuildOutputName(f, src + QStringLiteral("song.mp3"), QStringLiteral("ACM.wav")),
              f + QStringLiteral("song.ACM_.wav"));
    // Now both a.wav and a_.wav exist, so the rule has to add a second underscore to reach a free
    // name.
    WriteFile(f + QStringLiteral("a_.wav"), "x");
    EXPECT_EQ(BuildOutputName(f, f + QStringLiteral("a.wav"), QStringLiteral("wav")),
              f + QStringLiteral("a__.wav"));
    // The key disregards underscores at the end of the stem, so names that the underscore rule
    // could push onto each other share one key. An underscore inside the stem, as in a_b, still
    // counts.
    EXPECT_EQ(OutputNameKey(f + QStringLiteral("a__.wav")), OutputNameKey(f + QStringLiteral("a.wav")));
    EXPECT_NE(OutputNameKey(f + QStringLiteral("a_b.wav")), OutputNameKey(f + QStringLiteral("a.wav")));
}

// The claim of a name is its hidden work folder, locked while its owner
// lives: a live run's claim is never swept, a dead one's goes with the next
// claim into the folder, and the name is then free again.
TEST(OutputName, ClaimsOfLiveRunsStayAndDeadOnesAreSwept) {
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/song.mp3");
    // The work folder sits beside the target and is named with a leading dot, the full file name
    // and ".part".
    const QString part = dir.path() + QStringLiteral("/.song.mp3.part");
    // Kept in a variable because the claim lasts as long as the object. The later calls that use a
    // temporary claim give it up at the end of their statement.
    OutputClaim live = ClaimFreeName(name);
    outfile::SweepStaleParts(QFile::encodeName(dir.path()).toStdString());
    EXPECT_TRUE(QFileInfo(part).isDir()) << "a live claim is never swept";
    // The name is taken although no song.mp3 exists yet: the claim alone makes the next caller
    // move on to the underscore.
    EXPECT_EQ(ClaimFreeName(name).Name(), dir.path() + QStringLiteral("/song_.mp3"));
    live.Release();
    EXPECT_FALSE(QFileInfo::exists(part));

    // A run killed while writing: its work file and lock stay behind.
    const pid_t child = ::fork();
    // The child must leave through _exit. A normal return would run destructors, releasing the
    // claim that is meant to be abandoned and removing the temporary folder the parent still uses.
    if (child == 0) {
        OutputClaim dead = ClaimFreeName(name);
        QFile work(dead.Work());
        const bool written = work.open(QIODevice::WriteOnly) && work.write("half a song") > 0;
        // Closed explicitly because _exit runs no destructors, and data still buffered in the
        // QFile would be lost.
        work.close();
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    // Waiting ensures that the owner is really gone before the sweep, since a claim whose owner
    // still lives would be kept.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Confirms that the abandoned work file is there at all; without this the check after the
    // sweep could pass on a folder that never existed.
    EXPECT_TRUE(QFileInfo::exists(part + QStringLiteral("/song.mp3")));
    outfile::SweepStaleParts(QFile::encodeName(dir.path()).toStdString());
    EXPECT_FALSE(QFileInfo::exists(part)) << "the dead run's work folder is swept";
    EXPECT_EQ(ClaimFreeName(name).Name(), name);
    // Folders and hidden entries are included here, so a remaining work folder would show up.
    // FilesIn would not list it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

TEST(FormatOptions, ParsesTheSettingsChoices) {
    // Covers both spellings, a value as the next argument and a value after an equals sign.
    // Options are handled in the order given, which decides the bitrate expected below.
    QStringList args{QStringLiteral("--bitrate"),    QStringLiteral("192"),    QStringLiteral("--vbr=96:256"),
                     QStringLiteral("--mp3-preset"), QStringLiteral("insane"), QStringLiteral("file.wav")};
    // The format name is matched without regard to case. The parser takes its options out of the
    // list, so afterwards args holds just the file name.
    OutputChoice c = ParseFormatOptions(QStringLiteral("Mp3"), args);
    EXPECT_EQ(c.row, kRowMP3);
    EXPECT_EQ(c.mp3.Preset, 105);
    EXPECT_EQ(c.mp3.Bitrate, 320); // the preset came last and rewrote it
    EXPECT_EQ(args, QStringList{QStringLiteral("file.wav")});

    // The list has to be filled again before each call, because the parser consumes what it
    // recognises.
    args = {QStringLiteral("--quality"), QStringLiteral("450")};
    c = ParseFormatOptions(QStringLiteral("ogg"), args);
    EXPECT_TRUE(c.params.OGGQualityEnabled);
    EXPECT_EQ(c.params.OGGQuality, 450);

    // The sample rate decides the extension: 8000 gives amr, while the default without options
    // gives awb.
    args = {QStringLiteral("--rate"), QStringLiteral("8000"), QStringLiteral("--amr-mode"),
            QStringLiteral("7")};
    c = ParseFormatOptions(QStringLiteral("AMR"), args);
    EXPECT_EQ(c.Extension(), QStringLiteral("amr"));
    args = {};
    EXPECT_EQ(ParseFormatOptions(QStringLiteral("amr"), args).Extension(), QStringLiteral("awb"));

    args = {QStringLiteral("--acm"), QStringLiteral("pcm_alaw:8000:1")};
    c = ParseFormatOptions(QStringLiteral("acm"), args);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(c.acm.has_value());
    EXPECT_EQ(c.acm->codec, QStringLiteral("pcm_alaw"));

    args = {};
    EXPECT_EQ(ParseFormatOptions(QStringLiteral("aac"), args).Extension(), QStringLiteral("aac"));
    args = {QStringLiteral("--aac-container"), QStringLiteral("M4A")};
    c = ParseFormatOptions(QStringLiteral("aac"), args);
    EXPECT_EQ(c.aac.Container, sonvale::audio::AacContainer::M4A);
    EXPECT_EQ(c.Extension(), QStringLiteral("m4a"));
    // RipSuffix includes the dot and Extension does not; both have to follow the chosen container.
    EXPECT_EQ(c.RipSuffix(), QStringLiteral(".m4a"));

    args = {QStringLiteral("--ape-level"), QStringLiteral("4000")};
    EXPECT_EQ(ParseFormatOptions(QStringLiteral("ape"), args).apeLevel, 4000);
    args = {};
    EXPECT_EQ(ParseFormatOptions(QStringLiteral("ape"), args).apeLevel, 2000);

    // The kinds of rejected input: an unknown format, a value outside the accepted ones, an option
    // that belongs to another format, and an option whose value is missing. AMR mode 8 at rate
    // 8000 fails here while mode 7 was accepted above.
    const std::vector<std::pair<QString, QStringList>> bad = {
        {QStringLiteral("wv"), {}},
        {QStringLiteral("mp3"), {QStringLiteral("--bitrate"), QStringLiteral("40")}},
        {QStringLiteral("mp3"), {QStringLiteral("--amr-mode"), QStringLiteral("3")}},
        {QStringLiteral("wav"), {QStringLiteral("--bitrate"), QStringLiteral("128")}},
        {QStringLiteral("ape"), {QStringLiteral("--ape-level"), QStringLiteral("2500")}},
        {QStringLiteral("acm"), {QStringLiteral("--acm"), QStringLiteral("nope:1:1")}},
        {QStringLiteral("amr"),
         {QStringLiteral("--rate"), QStringLiteral("8000"), QStringLiteral("--amr-mode"),
          QStringLiteral("8")}},
        {QStringLiteral("ogg"), {QStringLiteral("--vbr"), QStringLiteral("64")}},
        {QStringLiteral("mp3"), {QStringLiteral("--bitrate")}},
        {QStringLiteral("aac"), {QStringLiteral("--aac-container"), QStringLiteral("mp4a")}},
        {QStringLiteral("mp3"), {QStringLiteral("--aac-container"), QStringLiteral("m4a")}},
    };
    // Binds to a copy of each pair, since the parser needs a list it can modify and the table is
    // const. The failure text therefore shows what was left of the arguments.
    for (auto [format, a] : bad)
        EXPECT_THROW(ParseFormatOptions(format, a), UsageError)
            << format.toStdString() << " " << a.join(' ').toStdString();
}

namespace {

// An APE engine for route tests: "compresses" by copying the WAV behind a
// marker and checks the level it was given.
class CopyApeEngine : public ApeEngine {
public:
    // Holds the values of the latest Compress call, stored before any copying, so tests can
    // compare them afterwards with what was chosen.
    int lastLevel = 0;
    int lastThreads = 0;
    bool Compress(const QString& wavIn, const QString& apeOut, int level, const Progress& progress,
                  const std::atomic<bool>& stop, int threads) override {
        lastLevel = level;
        lastThreads = threads;
        return Copy(wavIn, apeOut, QByteArray("TESTAPE"), progress, stop);
    }
    bool Decompress(const QString& apeIn, const QString& wavOut, const Progress& progress,
                    const std::atomic<bool>& stop) override {
        // Undoes Compress by cutting off the 7 characters of the marker, so a round trip gives
        // back the WAV unchanged. Data without the marker throws, which is how the tests provoke
        // an engine error.
        QByteArray data = ReadAll(apeIn);
        if (!data.startsWith("TESTAPE"))
            throw ApeError(1002, "not an APE file");
        WriteFile(wavOut, data.mid(7));
        progress(100);
        // The report comes first, so a listener can set the flag during it and the call then
        // returns false with the whole file already written. Removing that file is left to the
        // caller.
        return !stop;
    }
    void SetId3(const QString& apeFile, const QString&, const QString&, const QString&,
                const QString&) override {
        // Present because the interface requires it; a call from any conversion route makes the
        // test fail.
        ADD_FAILURE() << "conversion routes do not tag APE files: " << apeFile.toStdString();
    }

private:
    static bool Copy(const QString& in, const QString& out, const QByteArray& marker,
                     const Progress& progress, const std::atomic<bool>& stop) {
        const QByteArray data = ReadAll(in);
        // An input without bytes is an error, so a route that hands over an unfilled temporary WAV
        // does not pass as a success.
        if (data.isEmpty())
            throw ApeError(1000, "cannot read input");
        WriteFile(out, marker + data);
        progress(100);
        return !stop;
    }
};

class RouteTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ConvertSession s;
    Recorder rec;
    StopFlag stop{false};
    void SetUp() override {
        s.Listener = &rec;
        s.Stop = &stop;
        // The trailing slash is part of the value. The folder lies below the one the tests write
        // to, so FilesIn on the outer folder does not list its content.
        s.TempFolder = dir.filePath(QStringLiteral("private/"));
        QDir().mkpath(dir.filePath(QStringLiteral("private")));
    }
    // Engines are locals of the test body and are gone by the time this runs. Clearing the
    // registration keeps a dangling pointer from reaching the next test, and the test without an
    // engine relies on it.
    void TearDown() override { SetApeEngine(nullptr); }
    // Works on the same session every time, so a test can switch formats between conversions. The
    // options come by value because the parser empties the list.
    void Choose(const QString& format, QStringList opts = {}) {
        ApplyOutputChoice(ParseFormatOptions(format, opts), s, BinDir());
    }
    QString P(const QString& name) const { return dir.filePath(name); }
    QString Tmp() const { return dir.filePath(QStringLiteral("private/tmp.wav")); }
    bool TmpGone() const { return !QFileInfo::exists(Tmp()); }
};

} // namespace

TEST_F(RouteTest, WavInputEveryDirectRowDecodesAgain) {
    const QString in = MakeWav(P(QStringLiteral("in.wav")), 1.0, 22050, 1);
    // All rows run through one session, so the loop also shows that a conversion leaves nothing
    // behind that disturbs the next format.
    for (int row : {kRowWAV, kRowMP3, kRowOGG, kRowAAC, kRowACM, kRowAC3, kRowAMR, kRowIMA, kRowWMA}) {
        SCOPED_TRACE(RowText(row).toStdString());
        Choose(RowText(row));
        // Several formats can share an extension, and in.wav itself is in this folder. The naming
        // rule keeps each output apart, for example in_.wav for the WAV row.
        const QString out =
            BuildOutputName(dir.path() + QLatin1Char('/'), in, OutputExtension(row, s.Params.AmrSampleRate));
        const ItemResult o = ConvertFile(s, in, out);
        ASSERT_EQ(o.state, ItemState::Done) << o.reason.toStdString();
        audio::AudioFile r;
        r.OpenRead(out);
        qint64 frames = 0;
        // Blocks are decoded 16-bit samples, so a frame takes 2 bytes per channel: 65536 bytes are
        // 32768 mono or 16384 stereo frames. An empty block ends the file.
        for (QByteArray b = r.ReadBlock(1 << 16); !b.isEmpty(); b = r.ReadBlock(1 << 16))
            frames += b.size() / (2 * r.Format().Channels);
        // Compares seconds, not frames, because an encoder may use another rate than the input's
        // 22050. The tolerance leaves room for codec padding.
        EXPECT_NEAR(double(frames) / r.Format().SampleRate, 1.0, 0.2);
        EXPECT_TRUE(TmpGone());
    }
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(RouteTest, WmaIsAnOrdinaryWriterAndInput) {
    const QString in = MakeWav(P(QStringLiteral("in.wav")), 2.0);
    Choose(QStringLiteral("wma"));
    ASSERT_EQ(ConvertFile(s, in, P(QStringLiteral("a.wma"))).state, ItemState::Done);
    // MP3 -> WMA in one stage: the audio is written once, no temporary WAV.
    Choose(QStringLiteral("mp3"));
    ASSERT_EQ(ConvertFile(s, in, P(QStringLiteral("m.mp3"))).state, ItemState::Done);
    Choose(QStringLiteral("wma"), {QStringLiteral("--wma-profile"), QStringLiteral("10")});
    // Drops the reports of the two earlier conversions, so the stage check below covers only MP3
    // to WMA.
    rec.progress.clear();
    bool tmpSeen = false;
    // Looks into the private folder at every report, since a temporary file deleted at the end
    // would no longer be visible afterwards. Once true, the flag stays true.
    rec.onProgress = [&](int, int) { tmpSeen = tmpSeen || !QDir(P(QStringLiteral("private"))).isEmpty(); };
    ASSERT_EQ(ConvertFile(s, P(QStringLiteral("m.mp3")), P(QStringLiteral("m.wma"))).state, ItemState::Done);
    EXPECT_FALSE(tmpSeen);
    ASSERT_FALSE(rec.progress.empty());
    for (auto [stage, p] : rec.progress)
        EXPECT_EQ(stage, 1);
    Decoded d = DecodeWithFfmpeg(P(QStringLiteral("m.wma")));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.channels, 1); // profile 10 is mono speech
    // WMA -> WAV keeps the WMA's own rate; WMA -> OGG directly.
    Choose(QStringLiteral("wav"));
    ASSERT_EQ(ConvertFile(s, P(QStringLiteral("m.wma")), P(QStringLiteral("back.wav"))).state,
              ItemState::Done);
    d = DecodeWithFfmpeg(P(QStringLiteral("back.wav")));
    EXPECT_NEAR(d.seconds(), 2.0, 0.2);
    // The rate is taken from the decoded WMA and not written as a number, because the profile
    // determines it.
    EXPECT_EQ(d.rate, DecodeWithFfmpeg(P(QStringLiteral("m.wma"))).rate);
    ASSERT_EQ(ConvertFile(s, P(QStringLiteral("a.wma")), P(QStringLiteral("back2.wav"))).state,
              ItemState::Done);
    // Length alone would also be right for silence or noise, so this checks that the 440 Hz tone
    // makes up most of the signal.
    EXPECT_GT(ToneShare(DecodeWithFfmpeg(P(QStringLiteral("back2.wav"))).samples, 2, 0, 44100, 440), 0.8);
    Choose(QStringLiteral("ogg"));
    ASSERT_EQ(ConvertFile(s, P(QStringLiteral("a.wma")), P(QStringLiteral("a.ogg"))).state, ItemState::Done);
    EXPECT_NEAR(DecodeWithFfmpeg(P(QStringLiteral("a.ogg"))).seconds(), 2.0, 0.2);
    EXPECT_TRUE(TmpGone());
}

TEST_F(RouteTest, ApeWithoutEngineFailsClearlyAndWritesNothing) {
    const QString in = MakeWav(P(QStringLiteral("in.wav")), 0.5);
    // Choosing the format succeeds without an engine; the failure comes only when a file is
    // converted, as its result and as one message.
    Choose(QStringLiteral("ape"));
    const ItemResult o = ConvertFile(s, in, P(QStringLiteral("in.ape")));
    EXPECT_EQ(o.state, ItemState::Failed);
    EXPECT_TRUE(o.reason.contains(QStringLiteral("APE not available")));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].second.contains(QStringLiteral("APE not available")));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("in.ape"))));
    EXPECT_TRUE(TmpGone());
}

TEST_F(RouteTest, ApeCellsUseTheEngine) {
    CopyApeEngine engine;
    SetApeEngine(&engine);
    const QString in = MakeWav(P(QStringLiteral("in.wav")), 0.5);
    Choose(QStringLiteral("ape"), {QStringLiteral("--ape-level"), QStringLiteral("3000")});
    ASSERT_EQ(ConvertFile(s, in, P(QStringLiteral("a.ape"))).state, ItemState::Done);
    EXPECT_EQ(engine.lastLevel, 3000);
    // No thread count was chosen, so the engine must be given 1.
    EXPECT_EQ(engine.lastThreads, 1);
    // The choice's thread count reaches the engine.
    QStringList noOptions;
    OutputChoice threaded = ParseFormatOptions(QStringLiteral("ape"), noOptions);
    // Set directly on the parsed choice, which shows that ApplyOutputChoice carries it into the
    // session and from there to the engine.
    threaded.fileThreads = 2;
    ApplyOutputChoice(threaded, s, BinDir());
    ASSERT_EQ(ConvertFile(s, in, P(QStringLiteral("t.ape"))).state, ItemState::Done);
    EXPECT_EQ(engine.lastThreads, 2);
    Choose(QStringLiteral("ape"), {QStringLiteral("--ape-level"), QStringLiteral("3000")});
    // The input is plain PCM, so the engine receives the file itself and the output is the marker
    // followed by the unchanged input.
    EXPECT_EQ(ReadAll(P(QStringLiteral("a.ape"))), QByteArray("TESTAPE") + ReadAll(in));
    // APE -> WAV straight, APE -> MP3 through tmp.
    Choose(QStringLiteral("wav"));
    ASSERT_EQ(ConvertFile(s, P(QStringLiteral("a.ape")), P(QStringLiteral("b.wav"))).state, ItemState::Done);
    EXPECT_EQ(ReadAll(P(QStringLiteral("b.wav"))), ReadAll(in));
    Choose(QStringLiteral("mp3"));
    const ItemResult viaTmp = ConvertFile(s, P(QStringLiteral("a.ape")), P(QStringLiteral("c.mp3")));
    ASSERT_EQ(viaTmp.state, ItemState::Done);
    // The file's result names the route's ends, not its last pass's.
    EXPECT_EQ(viaTmp.input, P(QStringLiteral("a.ape")));
    EXPECT_EQ(viaTmp.output, P(QStringLiteral("c.mp3")));
    EXPECT_TRUE(DecodeWithFfmpeg(P(QStringLiteral("c.mp3"))).ok);
    // An engine error is reported with the APE decompression prefix.
    WriteFile(P(QStringLiteral("bad.ape")), "garbage");
    // The file lacks the marker, so the engine throws in the first stage. The route turns the
    // exception into a failed result with a prefix naming the stage, and no MP3 is started.
    const ItemResult o = ConvertFile(s, P(QStringLiteral("bad.ape")), P(QStringLiteral("d.mp3")));
    EXPECT_EQ(o.state, ItemState::Failed);
    EXPECT_TRUE(o.reason.startsWith(QStringLiteral("APE解压过程错误: ")));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("d.mp3"))));
    EXPECT_TRUE(TmpGone());
}

TEST_F(RouteTest, CancelInFirstStageSkipsTheSecondAndCleansUp) {
    CopyApeEngine engine;
    SetApeEngine(&engine);
    const QString in = MakeWav(P(QStringLiteral("in.wav")), 3.0);
    Choose(QStringLiteral("ape"));
    ASSERT_EQ(ConvertFile(s, in, P(QStringLiteral("a.ape"))).state, ItemState::Done);
    // APE -> MP3: decode into the temporary WAV (stage 1), encode (stage 2).
    Choose(QStringLiteral("mp3"));
    std::vector<int> stages;
    // Installed only after the APE file has been made, otherwise the preparing conversion would be
    // cancelled as well.
    rec.onProgress = [&](int stage, int) {
        stages.push_back(stage);
        if (stage == 1)
            stop = true;
    };
    const ItemResult o = ConvertFile(s, P(QStringLiteral("a.ape")), P(QStringLiteral("a.mp3")));
    EXPECT_EQ(o.state, ItemState::Cancelled);
    EXPECT_EQ(o.output, P(QStringLiteral("a.mp3"))); // not the temporary WAV of the pass that stopped
    EXPECT_TRUE(o.reason.isEmpty());
    // With no report from stage 2, the encoder was never started. A missing MP3 alone could also
    // mean that it was started and cleaned up.
    EXPECT_EQ(std::count(stages.begin(), stages.end(), 2), 0);
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("a.mp3"))));
    EXPECT_TRUE(TmpGone());
    // A cancelled file is not an error: its reason is empty and no message is sent.
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(RouteTest, CancelledApeToWavLeavesNoTruncatedWav) {
    CopyApeEngine engine;
    SetApeEngine(&engine);
    const QString in = MakeWav(P(QStringLiteral("in.wav")), 1.0);
    Choose(QStringLiteral("ape"));
    ASSERT_EQ(ConvertFile(s, in, P(QStringLiteral("a.ape"))).state, ItemState::Done);
    Choose(QStringLiteral("wav"));
    // The engine writes the complete WAV before its report of 100, so at the latest then the flag
    // is set with the output already on disk, and the route has to delete it.
    rec.onProgress = [&](int, int) { stop = true; };
    EXPECT_EQ(ConvertFile(s, P(QStringLiteral("a.ape")), P(QStringLiteral("a.wav"))).state,
              ItemState::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("a.wav"))));
}

TEST_F(RouteTest, WavThatIsNotPlainPcmIsDecodedBeforeApeCompression) {
    CopyApeEngine engine;
    SetApeEngine(&engine);
    const QString in = MakeWav(P(QStringLiteral("in.wav")), 1.0);
    Choose(QStringLiteral("ima"));
    const QString ima = P(QStringLiteral("ima.wav"));
    ASSERT_EQ(ConvertFile(s, in, ima).state, ItemState::Done);
    // These two checks secure the premise. If the IMA file counted as plain PCM, it could go
    // straight to the engine and the test would prove nothing.
    ASSERT_FALSE(IsPlainPcm16Wav(ima));
    ASSERT_TRUE(IsPlainPcm16Wav(in));
    Choose(QStringLiteral("ape"));
    ASSERT_EQ(ConvertFile(s, ima, P(QStringLiteral("ima.ape"))).state, ItemState::Done);
    // The engine was handed plain PCM, not the ADPCM file.
    const QByteArray packed = ReadAll(P(QStringLiteral("ima.ape")));
    // Cutting off the 7-byte marker recovers exactly what the engine was handed, which can then be
    // examined as a WAV of its own.
    ASSERT_TRUE(packed.startsWith("TESTAPE"));
    WriteFile(P(QStringLiteral("inner.wav")), packed.mid(7));
    EXPECT_TRUE(IsPlainPcm16Wav(P(QStringLiteral("inner.wav"))));
    EXPECT_TRUE(TmpGone());
}

TEST_F(RouteTest, CancelDuringWmaEncodingDeletesOnlyThePartialWma) {
    const QString in = MakeWav(P(QStringLiteral("in.wav")), 6.0);
    Choose(QStringLiteral("wma"));
    rec.onProgress = [&](int, int p) {
        // Above 20 percent the encoder has begun its work, so the cancel meets a started output
        // and not an untouched one.
        if (p > 20 && p < 100)
            stop = true;
    };
    const ItemResult o = ConvertFile(s, in, P(QStringLiteral("in.wma")));
    EXPECT_EQ(o.state, ItemState::Cancelled);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("in.wav")});
}

namespace {

struct CollectingListener : JobListener {
    std::mutex m;
    QStringList started;
    void ItemStarted(int, const QString&, const QString& output) override {
        // Several jobs may report at once, so the list is changed only under the lock.
        std::lock_guard lock(m);
        started << output;
    }
};

// Maps file names to contents, so one comparison covers both which files exist and what is in
// them. Files in subfolders are not included.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : FilesIn(folder))
        files[name] = ReadAll(folder + QLatin1Char('/') + name);
    return files;
}

} // namespace

TEST(Batch, ParallelRunGivesTheSameNamesAndBytesAsSerial) {
    QTemporaryDir src;
    // Index 2 does not exist and index 4 repeats index 0. Four inputs compete for a.mp3: in serial
    // order a.wav, a.wav again, x/a.wav and a_.wav, which take a, a_, a__ and a___.
    QStringList inputs;
    // Names that meet through the underscore rule, and some that do not.
    inputs << MakeWav(src.filePath(QStringLiteral("a.wav")), 1.0)
           << MakeWav(src.filePath(QStringLiteral("b.wav")), 1.5, 22050, 1)
           << src.filePath(QStringLiteral("missing.wav"))
           << MakeWav(src.filePath(QStringLiteral("c.wav")), 0.7) << src.filePath(QStringLiteral("a.wav"));
    QDir().mkpath(src.filePath(QStringLiteral("x")));
    inputs << MakeWav(src.filePath(QStringLiteral("x/a.wav")), 0.8)
           << MakeWav(src.filePath(QStringLiteral("a_.wav")), 0.6);
    QMap<QString, QByteArray> serial;
    QList<ItemResult> serialResults;
    // The serial run has to come first, because it fills the reference that the run with three
    // jobs is compared with.
    for (int jobs : {1, 3}) {
        QTemporaryDir out;
        BatchRequest req;
        req.inputs = inputs;
        QStringList none;
        req.choice = ParseFormatOptions(QStringLiteral("mp3"), none);
        // This subfolder does not exist yet, so the batch has to create it before writing.
        req.outFolder = out.path() + QStringLiteral("/deeper/");
        req.programFolder = BinDir();
        req.jobs = jobs;
        CollectingListener listener;
        std::atomic<bool> stop{false};
        const auto results = RunBatch(req, listener, stop).items;
        ASSERT_EQ(results.size(), inputs.size());
        EXPECT_EQ(results[2].state, ItemState::Failed);
        EXPECT_FALSE(results[2].reason.isEmpty());
        for (int i : {0, 1, 3, 4, 5, 6})
            EXPECT_EQ(results[i].state, ItemState::Done) << i;
        const auto snap = Snapshot(req.outFolder);
        if (jobs == 1) {
            serial = snap;
            serialResults = results;
            EXPECT_EQ(snap.keys(), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("a_.mp3"),
                                                QStringLiteral("a__.mp3"), QStringLiteral("a___.mp3"),
                                                QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}));
        } else {
            EXPECT_EQ(snap, serial);
            // Only the file names are compared, as each run has its own temporary folder. Position
            // by position, this shows that parallel jobs do not swap the names of colliding
            // inputs.
            for (int i = 0; i < results.size(); ++i)
                EXPECT_EQ(QFileInfo(results[i].output).fileName(),
                          QFileInfo(serialResults[i].output).fileName());
        }
    }
}

TEST(Batch, UnwritableOutputFolderFailsEveryFileAndTouchesNoSource) {
    QTemporaryDir src;
    const QString in = MakeWav(src.filePath(QStringLiteral("a.wav")), 0.5);
    const QByteArray before = ReadAll(in);
    // An ordinary file where a parent folder is needed. Creating plain/sub fails for any user,
    // while a folder made read-only would not stop root.
    WriteFile(src.filePath(QStringLiteral("plain")), "x");
    BatchRequest req;
    req.inputs = {in, in};
    QStringList none;
    req.choice = ParseFormatOptions(QStringLiteral("ogg"), none);
    req.outFolder = src.filePath(QStringLiteral("plain/sub/"));
    req.programFolder = BinDir();
    JobListener listener;
    std::atomic<bool> stop{false};
    const JobOutcome outcome = RunBatch(req, listener, stop);
    EXPECT_FALSE(outcome.Success());
    for (const auto& r : outcome.items) {
        EXPECT_EQ(r.state, ItemState::Failed);
        EXPECT_FALSE(r.reason.isEmpty());
    }
    EXPECT_EQ(ReadAll(in), before);
}

TEST(Batch, BadInputsEachFailWithAReasonAndTheBatchGoesOn) {
    QTemporaryDir src;
    QTemporaryDir out;
    WriteFile(src.filePath(QStringLiteral("zero.mp3")), {});
    QByteArray noise(8000, 'x');
    // A fixed formula gives the same bytes on each run, so a failure can be repeated. For i = 8,
    // 63352 xor 1 is 0xF779, and the cast keeps 0x79.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) ^ (i >> 3));
    WriteFile(src.filePath(QStringLiteral("noise.mp3")), noise);
    const QByteArray full = WavBytes(Tone(44100, 2, 3.0), 44100, 2);
    // The header promises three seconds and about one is present, so this input fails only after
    // some of it has been converted.
    WriteFile(src.filePath(QStringLiteral("cut.wav")), full.left(full.size() / 3));
    const QString good = MakeWav(src.filePath(QStringLiteral("good.wav")), 0.5);
    const auto before = Snapshot(src.path());
    BatchRequest req;
    req.inputs = {src.filePath(QStringLiteral("none.wav")), src.filePath(QStringLiteral("zero.mp3")),
                  src.filePath(QStringLiteral("noise.mp3")), src.filePath(QStringLiteral("cut.wav")), good};
    QStringList none;
    req.choice = ParseFormatOptions(QStringLiteral("mp3"), none);
    req.outFolder = out.path() + QLatin1Char('/');
    req.programFolder = BinDir();
    req.jobs = 2;
    JobListener listener;
    std::atomic<bool> stop{false};
    const JobOutcome outcome = RunBatch(req, listener, stop);
    const auto& results = outcome.items;
    // Results stand in the order of the inputs even with two jobs, so the first four are the bad
    // ones and the last is the good file.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i].state, ItemState::Failed) << i;
        EXPECT_FALSE(results[i].reason.isEmpty()) << i;
    }
    EXPECT_EQ(results[4].state, ItemState::Done);
    EXPECT_EQ(outcome.Failed(), 4);
    EXPECT_FALSE(outcome.Success());
    EXPECT_EQ(Snapshot(src.path()), before);
}

TEST(Batch, StopCancelsTheRunningFileAndTheRestLeavingNoPartialOutput) {
    QTemporaryDir src;
    QTemporaryDir out;
    QStringList inputs;
    // Four files for two jobs, so two are still waiting when the stop comes. Ten seconds each
    // keeps the running ones from finishing before it.
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
        inputs << MakeWav(src.filePath(QString::fromLatin1(name)), 10.0);
    const auto before = Snapshot(src.path());
    struct StopOnProgress : JobListener {
        std::atomic<bool>* stop = nullptr;
        void Progress(const JobProgress& p) override {
            // Written from the reporting thread, which is why the flag is atomic. The pointer must
            // be set before the batch starts.
            if (p.percent > 10)
                *stop = true;
        }
    } listener;
    std::atomic<bool> stop{false};
    listener.stop = &stop;
    BatchRequest req;
    req.inputs = inputs;
    QStringList none;
    req.choice = ParseFormatOptions(QStringLiteral("mp3"), none);
    req.outFolder = out.path() + QLatin1Char('/');
    req.programFolder = BinDir();
    req.jobs = 2;
    const JobOutcome outcome = RunBatch(req, listener, stop);
    EXPECT_TRUE(outcome.WasCancelled());
    EXPECT_FALSE(outcome.Success());
    // Files that never started count as Cancelled too in a batch, whereas a single stage reports
    // them as Pending.
    for (const auto& r : outcome.items)
        EXPECT_EQ(r.state, ItemState::Cancelled);
    EXPECT_TRUE(FilesIn(out.path()).isEmpty());
    EXPECT_EQ(Snapshot(src.path()), before);
}

// ---- failed writes ----------------------------------------------------------
// Each case runs in a child process with the file size limited (SIGXFSZ
// ignored), so a write fails as on a full disk.

namespace {

// The order matters, because PrintTo uses the value as an index into its list of names.
enum class FailAt { Open, Header, Middle, Trailer };

struct WriteFailCase {
    const char* format;
    FailAt at;
};

// GoogleTest finds this function by its name to print a parameter, and the suite below builds its
// test names with it. An underscore joins the parts because test names allow only letters, digits
// and underscores.
void PrintTo(const WriteFailCase& c, std::ostream* os) {
    static const char* const kAt[] = {"open", "header", "middle", "trailer"};
    *os << c.format << "_" << kAt[int(c.at)];
}

// Changes only the soft limit. A process without privileges may raise that again up to the hard
// limit, but could not undo a lowered hard limit.
void SetFileLimit(rlim_t bytes) {
    rlimit l{};
    getrlimit(RLIMIT_FSIZE, &l);
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
}

// Collects a child's failed checks for its exit message.
struct ChildChecks {
    // A GoogleTest check failing inside the child would not reach the parent, so failures are
    // gathered as text and turned into the exit code.
    std::string failures;
    void Check(bool ok, const QString& what) {
        if (!ok)
            failures += what.toStdString() + "\n";
    }
    // Leaves without running destructors, so temporary folders inherited from the parent are not
    // removed by the child. The flush is explicit because _Exit need not write out buffers.
    [[noreturn]] void Exit() {
        std::fputs(failures.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failures.empty() ? 0 : 1);
    }
};

// The first file's write fails; when it is over, the space comes back (the
// limit is lifted). A folder put in the first output's place stays to the
// end of the run: the file is put under its name after its item is told.
struct FreeSpaceAfterFirst : JobListener {
    bool blockOpen = false; // the first output's name turns into a folder: putting it there fails
    QString blocker;
    // The name is known only once the batch announces it, so the folder is created at this moment
    // and only for the first file.
    void ItemStarted(int index, const QString&, const QString& output) override {
        if (index == 0 && blockOpen) {
            blocker = output;
            QFile::remove(output);
            QDir().mkpath(output);
        }
    }
    // Lifting the limit here, after the first result, lets the second file be written normally and
    // shows that the batch recovers.
    void ItemFinished(int index, const ItemResult&) override {
        if (index != 0)
            return;
        SetFileLimit(RLIM_INFINITY);
    }
};

BatchRequest FailRequest(const char* format, const QStringList& inputs, const QString& outFolder) {
    BatchRequest req;
    req.inputs = inputs;
    // "m4a": AAC in its MP4 container, whose index is written last.
    const bool m4a = std::string(format) == "m4a";
    QStringList options;
    if (m4a)
        options = {QStringLiteral("--aac-container"), QStringLiteral("m4a")};
    req.choice = ParseFormatOptions(m4a ? QStringLiteral("aac") : QString::fromLatin1(format), options);
    req.outFolder = outFolder;
    req.programFolder = BinDir();
    // One job only: the size limit holds for the whole process, so a second file converted at the
    // same time would run into it as well.
    req.jobs = 1;
    return req;
}

[[noreturn]] void RunBatchWithFailingWrite(const WriteFailCase& c, const QStringList& inputs,
                                           const QString& outFolder, qint64 fullSize) {
    // By default this signal ends the process. Ignored, it lets the write return the error whose
    // system text is "File too large".
    std::signal(SIGXFSZ, SIG_IGN);
    FreeSpaceAfterFirst listener;
    QString reason = QStringLiteral("File too large");
    switch (c.at) {
    case FailAt::Open:
        // No size limit is used here. The write itself succeeds and putting the file in place
        // fails against the folder, hence the other reason text.
        listener.blockOpen = true;
        reason = QStringLiteral("File exists");
        break;
    case FailAt::Header:
        // Not even the first byte can be written to a regular file.
        SetFileLimit(0);
        break;
    case FailAt::Middle:
        SetFileLimit(rlim_t(fullSize / 2));
        break;
    case FailAt::Trailer:
        // One byte short of the full size, so only the very end fails. For a full size of 2000
        // bytes the middle case allows 1000 and this one 1999.
        SetFileLimit(rlim_t(fullSize - 1));
        break;
    }
    const BatchRequest req = FailRequest(c.format, inputs, outFolder);
    std::atomic<bool> stop{false};
    const JobOutcome o = RunBatch(req, listener, stop);
    if (!listener.blocker.isEmpty())
        QDir().rmdir(listener.blocker);
    ChildChecks checks;
    checks.Check(o.items.size() == 2, QStringLiteral("two results"));
    // The count has already been checked and recorded, but that does not stop the child, so the
    // indexing needs its own guard.
    if (o.items.size() == 2) {
        checks.Check(o.items[0].state == ItemState::Failed, QStringLiteral("first file not failed"));
        checks.Check(o.items[0].reason.contains(reason),
                     QStringLiteral("reason '%1' lacks '%2'").arg(o.items[0].reason, reason));
        checks.Check(o.items[1].state == ItemState::Done,
                     QStringLiteral("next file not converted: %1").arg(o.items[1].reason));
    }
    const QString ext = req.choice.Extension();
    // Only the second file's output may remain. Hidden files are listed as well, so a partial file
    // of the first would show up here.
    checks.Check(FilesIn(outFolder) == QStringList{QStringLiteral("b.") + ext},
                 QStringLiteral("left in the output folder: %1").arg(FilesIn(outFolder).join(u' ')));
    checks.Exit();
}

class WriteFailure : public ::testing::TestWithParam<WriteFailCase> {};

} // namespace

TEST_P(WriteFailure, ReportsTheReasonLeavesNothingAndTheBatchGoesOn) {
    const WriteFailCase c = GetParam();
    QTemporaryDir src;
    QTemporaryDir out;
    // Long enough that a failure half-way leaves encoders with frames queued.
    const QStringList inputs{MakeWav(src.filePath(QStringLiteral("a.wav")), 12.0),
                             MakeWav(src.filePath(QStringLiteral("b.wav")), 0.2)};
    const auto before = Snapshot(src.path());
    const QString folder = out.path() + QLatin1Char('/');
    // Stays 0 for the open and header cases, which do not use it.
    qint64 fullSize = 0;
    if (c.at == FailAt::Middle || c.at == FailAt::Trailer) {
        // The size the first output has when nothing stops it.
        QTemporaryDir ref;
        // Built by the same function as the request in the child, so format and options agree and
        // the measured size applies there too.
        const BatchRequest req = FailRequest(c.format, {inputs[0]}, ref.path() + QLatin1Char('/'));
        JobListener quiet;
        std::atomic<bool> stop{false};
        const JobOutcome o = RunBatch(req, quiet, stop);
        ASSERT_EQ(o.Done(), 1);
        fullSize = QFileInfo(o.items[0].output).size();
        // Guards against an output so small that half of it, or one byte less, would no longer be
        // a distinct point of failure.
        ASSERT_GT(fullSize, 1000);
    }
    // The statement runs in a child process, so the size limit and the ignored signal do not
    // affect the tests that follow. Exit code 0 means that all checks in the child held.
    EXPECT_EXIT(RunBatchWithFailingWrite(c, inputs, folder, fullSize), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Snapshot(src.path()), before) << "the source is never touched";
}

namespace {

// Crosses 11 formats with 4 points of failure, giving 44 cases. The format pointers refer to
// string literals and so stay valid after the function returns.
std::vector<WriteFailCase> WriteFailCases() {
    std::vector<WriteFailCase> cases;
    for (const char* format : {"wav", "mp3", "ogg", "aac", "m4a", "ac3", "ima", "acm", "amr", "vox", "wma"})
        for (FailAt at : {FailAt::Open, FailAt::Header, FailAt::Middle, FailAt::Trailer})
            cases.push_back({format, at});
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryForm, WriteFailure, ::testing::ValuesIn(WriteFailCases()),
                         [](const auto& info) {
                             // Produces names such as wav_open or m4a_trailer, which are distinct
                             // because no pair of format and point occurs twice.
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });

namespace {

// Runs in the child process, so the session it changes is the child's own copy and the parent's
// stays as it was.
[[noreturn]] void FailTheTemporaryWav(ConvertSession& s, const QString& in, const QString& ape,
                                      const QString& tmp) {
    std::signal(SIGXFSZ, SIG_IGN);
    // The ADPCM input is a quarter of the temporary WAV's size.
    SetFileLimit(rlim_t(QFileInfo(in).size() * 2));
    const ItemResult o = ConvertFile(s, in, ape);
    ChildChecks checks;
    checks.Check(o.state == ItemState::Failed, QStringLiteral("did not fail"));
    checks.Check(o.reason.contains(QStringLiteral("File too large")),
                 QStringLiteral("reason: %1").arg(o.reason));
    // The failing pass was writing the temporary WAV, yet the result must name the input and
    // output the caller asked for.
    checks.Check(o.input == in && o.output == ape, QStringLiteral("names: %1 -> %2").arg(o.input, o.output));
    checks.Check(!QFileInfo::exists(tmp), QStringLiteral("temporary WAV left"));
    checks.Check(!QFileInfo::exists(ape), QStringLiteral("output left"));
    // The next file, with room again, goes through the same session.
    SetFileLimit(RLIM_INFINITY);
    // Cuts the 4 characters of ".ape", so out.ape becomes out-next.ape and the second conversion
    // has a name of its own.
    const QString next = ape.left(ape.size() - 4) + QStringLiteral("-next.ape");
    checks.Check(ConvertFile(s, in, next).state == ItemState::Done, QStringLiteral("next file failed"));
    checks.Check(!QFileInfo::exists(tmp), QStringLiteral("temporary WAV left after the next file"));
    checks.Exit();
}

} // namespace

TEST_F(RouteTest, TemporaryWavThatCannotBeWrittenFailsTheFileAndLeavesNothing) {
    CopyApeEngine engine;
    SetApeEngine(&engine);
    const QString wav = MakeWav(P(QStringLiteral("in.wav")), 2.0);
    Choose(QStringLiteral("ima"));
    const QString ima = P(QStringLiteral("in-ima.wav"));
    ASSERT_EQ(ConvertFile(s, wav, ima).state, ItemState::Done);
    const QByteArray before = ReadAll(ima);
    Choose(QStringLiteral("ape"));
    // Confirms that this input takes the two-stage route. With a single stage no temporary WAV
    // would be written and the child would test something else.
    ASSERT_EQ(RouteStageCount(kRowAPE, ima), 2);
    EXPECT_EXIT(FailTheTemporaryWav(s, ima, P(QStringLiteral("out.ape")), Tmp()),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadAll(ima), before);
}
