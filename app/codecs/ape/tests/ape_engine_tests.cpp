// The APE engine as its callers see it: refusals, error numbers and texts,
// progress, stop, the ID3v1 fields it writes and what the routes make of it.
#include "sonvale/ape/ApeEngine.h"
#include "sonvale/apelib/ApeLib.h"
#include "sonvale/convert/ConvertCore.h"
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/text/InEnglish.h"
#include "sonvale/text/Text.h"

#include "ApeTestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace sonvale;
using namespace sonvale::ape;
namespace fs = std::filesystem;

namespace {

// Gives an empty folder of the test's own. The process id keeps two runs at the same time apart,
// and the name keeps the tests of one run apart. Whatever already lies there is removed first,
// because a leftover output would make the engine refuse the target as already existing.
fs::path TempDir(const std::string& name) {
    const auto dir = fs::temp_directory_path() / ("sonvale-ape-adapter-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// Reads the file in binary so that comparisons are byte for byte. A file that cannot be opened
// gives an empty vector, the same as an empty file.
std::vector<char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Calls a member and gives the raised error (number 0 when nothing was raised).
template <typename F> std::pair<int, std::string> Raised(F f) {
    // Only ApeError is turned into a result; an exception of another type passes through and fails
    // the test. The return value of the call is dropped, so a run that was merely stopped also
    // gives number 0.
    try {
        f();
    } catch (const ApeError& e) {
        return {e.number(), Text(e).toStdString()};
    }
    return {0, {}};
}

// A codec result code becomes the error the routes print: code OR 4096 and the codec's text.
TEST(ApeEngine, CodecCodesBecomeNumberedErrors) {
    struct Row {
        int code;
        int number;
        const char* text;
    };
    // Below 4096 the OR adds 4096: 1009 becomes 5105 and 4001 becomes 8097. In 5000 (4096 + 904)
    // and 6000 (4096 + 1904) that bit is already set, so they stay as they are, and so does -1,
    // which has all bits set.
    const Row rows[] = {
        {1009, 5105, "Invalid checksum"},
        {7, 4103, "Unrecognised/Unknown error"},
        {1000, 5096, "I/O read error"},
        {1005, 5101, "Input file has unsupported bit depth"},
        {2000, 6096, "Insufficient memory"},
        {5000, 5000, "Bad Parameter"},
        {6000, 6000, "Too much data for APE Compress"},
        {-1, -1, "Undefined error"},
        {4001, 8097, "Skipped"},
    };
    for (const auto& row : rows) {
        const ApeError e = CodecError(row.code);
        EXPECT_EQ(e.number(), row.number) << row.code;
        EXPECT_EQ(Text(e).toStdString(), row.text) << row.code;
    }
}

TEST(ApeEngine, RoundTripProgressAndStop) {
    const auto dir = TempDir("engine");
    // The length is deliberately no whole multiple of 73728, so the round trip also covers a short
    // remainder, and there is still work left after the first progress report for the stop checks
    // below.
    apetest::WriteMusicWav(dir / "in.wav", 73728 * 2 + 9);
    ApeEngine& engine = DefaultApeEngine();
    std::atomic<bool> stop{false};
    std::vector<int> percents;
    const auto progress = [&](int p) { percents.push_back(p); };
    // The engine has three outcomes: true for a finished run, false for a stopped one, and a
    // raised ApeError for a refusal or failure.
    ASSERT_TRUE(engine.Compress(Q(dir / "in.wav"), Q(dir / "out.ape"), 1000, progress, stop));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    ASSERT_TRUE(engine.Decompress(Q(dir / "out.ape"), Q(dir / "back.wav"), progress, stop));
    EXPECT_EQ(ReadAll(dir / "back.wav"), ReadAll(dir / "in.wav"));
    // Frames on two threads: the very same file, progress through the same handler.
    percents.clear();
    // The last argument is the number of threads, left out in the calls above. The list was
    // emptied just before, so the final 100 must come from this run and not from an earlier one.
    ASSERT_TRUE(engine.Compress(Q(dir / "in.wav"), Q(dir / "two.ape"), 1000, progress, stop, 2));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(ReadAll(dir / "two.ape"), ReadAll(dir / "out.ape"));

    const auto [number, text] =
        Raised([&] { engine.Compress(Q(dir / "in.wav"), Q(dir / "l.ape"), 5000, {}, stop); });
    EXPECT_EQ(number, 1031);
    // Both calls name outputs that do not exist yet, so the numbers can only come from the level
    // and from the missing input. The texts that go with them are compared in the refusals test.
    const auto missing = Raised([&] { engine.Decompress(Q(dir / "none.ape"), Q(dir / "n.wav"), {}, stop); });
    EXPECT_EQ(missing.first, 53);

    // The route's stop flag, raised during the run, stops at the next frame and leaves no output.
    int calls = 0;
    // Raises the flag on the first report only. Before each further run both variables must be
    // reset: a flag still up would end the run before it starts, and a counter above zero would
    // never reach 1 again, so the run would finish.
    const auto stopper = [&](int) {
        if (++calls == 1)
            stop = true;
    };
    EXPECT_FALSE(engine.Compress(Q(dir / "in.wav"), Q(dir / "s.ape"), 2000, stopper, stop));
    EXPECT_FALSE(fs::exists(dir / "s.ape"));
    stop = false;
    calls = 0;
    // The same output name can be used again because the stopped run before it left no file there;
    // an existing target would be refused with 58.
    EXPECT_FALSE(engine.Compress(Q(dir / "in.wav"), Q(dir / "s.ape"), 2000, stopper, stop, 2));
    EXPECT_FALSE(fs::exists(dir / "s.ape"));
    stop = false;
    calls = 0;
    EXPECT_FALSE(engine.Decompress(Q(dir / "out.ape"), Q(dir / "s.wav"), stopper, stop));
    EXPECT_FALSE(fs::exists(dir / "s.wav"));
    fs::remove_all(dir);
}

TEST(ApeEngine, SideBySideConversionsKeepTheirOwnProgressAndStop) {
    const auto dir = TempDir("parallel");
    apetest::WriteMusicWav(dir / "in.wav", 73728 * 3 + 1);
    ApeEngine& engine = DefaultApeEngine();
    // Each job has its own flag, and keepGoing is never raised. If the engine shared one flag or
    // one handler between jobs, job A would stop early or job B would collect reports that belong
    // to A.
    std::atomic<bool> keepGoing{false}, stopMe{false};
    std::vector<int> seenA, seenB;
    // Both results start as the opposite of what is expected, so a job that never stores its
    // result fails the checks.
    bool resultA = false, resultB = true;
    std::thread a([&] {
        resultA = engine.Compress(
            Q(dir / "in.wav"), Q(dir / "a.ape"), 3000, [&](int p) { seenA.push_back(p); }, keepGoing);
    });
    std::thread b([&] {
        resultB = engine.Compress(
            Q(dir / "in.wav"), Q(dir / "b.ape"), 3000,
            [&](int p) {
                // The report is recorded before the flag goes up, so a job that stops in time has
                // exactly one entry.
                seenB.push_back(p);
                stopMe = true;
            },
            stopMe);
    });
    // The vectors and results are plain variables without a lock. They may be read only after both
    // joins, which make the threads' writes visible here.
    a.join();
    b.join();
    EXPECT_TRUE(resultA);
    EXPECT_FALSE(resultB);
    // The input is three times 73728 plus one sample, and that single extra sample is what calls
    // for a fourth report.
    ASSERT_GE(seenA.size(), 4u);
    EXPECT_EQ(seenA.back(), 100);
    EXPECT_EQ(seenB.size(), 1u) << "only the stopped job's own report";
    EXPECT_TRUE(fs::exists(dir / "a.ape"));
    EXPECT_FALSE(fs::exists(dir / "b.ape"));
    fs::remove_all(dir);
}

// What the routes see of a refusal: the number and text, and nothing written.
TEST(ApeEngine, RefusalsRaiseTheirNumbersAndTextsAndWriteNothing) {
    const auto dir = TempDir("engine-refusals");
    apetest::WriteMusicWav(dir / "in.wav", 1000);
    // The target holds plain text, not APE data. Its 7 bytes are counted again at the end to show
    // that the refusal left it alone.
    std::ofstream(dir / "old.ape") << "keep me";
    const auto wav = ReadAll(dir / "in.wav");
    ApeEngine& engine = DefaultApeEngine();
    const std::atomic<bool> go{false};
    struct Row {
        const char* what;
        std::function<void()> call;
        int number;
        const char* text;
    };
    // Builds the call without running it, so that Raised can run it later from the table. The
    // names are copied as pointers to string literals, which outlive the table; the engine, flag
    // and folder are captured by reference and must stay in scope until the loop is done.
    const auto compress = [&](const char* wav, const char* ape, int level) {
        return [&engine, &go, &dir, wav, ape, level] {
            engine.Compress(Q(dir / wav), Q(dir / ape), level, {}, go);
        };
    };
    const auto decompress = [&](const char* ape, const char* wav) {
        return [&engine, &go, &dir, ape, wav] { engine.Decompress(Q(dir / ape), Q(dir / wav), {}, go); };
    };
    // The inputs also pin down the checks themselves. old.ape is not a real APE file, yet
    // decompressing it onto in.wav gives 58, so the target is checked before the content is
    // judged. Level 1500 lies between two accepted levels and is still refused, so a level must
    // match exactly and not just fall within a range.
    const std::vector<Row> rows = {
        {"compress onto another file", compress("in.wav", "old.ape", 2000), 58, "输出文件已经存在."},
        {"compress a missing WAV", compress("none.wav", "new.ape", 2000), 53, "输入文件没找到."},
        {"decompress a missing APE", decompress("none.ape", "x.wav"), 53, "输入文件没找到."},
        {"decompress onto another file", decompress("old.ape", "in.wav"), 58, "输出文件已经存在."},
        {"level 5000", compress("in.wav", "new.ape", 5000), 1031, "不正确的压缩等级"},
        {"level 0", compress("in.wav", "new.ape", 0), 1031, "不正确的压缩等级"},
        {"level 1500", compress("in.wav", "new.ape", 1500), 1031, "不正确的压缩等级"},
        {"level -1000", compress("in.wav", "new.ape", -1000), 1031, "不正确的压缩等级"},
    };
    for (const auto& row : rows) {
        // A call that raises nothing comes back as number 0 with an empty text, so a missing
        // refusal fails both comparisons.
        const auto [number, text] = Raised(row.call);
        EXPECT_EQ(number, row.number) << row.what;
        EXPECT_EQ(text, row.text) << row.what;
    }
    EXPECT_EQ(ReadAll(dir / "old.ape").size(), 7u) << "a refused compression must not touch the target";
    EXPECT_EQ(ReadAll(dir / "in.wav"), wav) << "nor a refused decompression";
    EXPECT_FALSE(fs::exists(dir / "new.ape"));
    EXPECT_FALSE(fs::exists(dir / "x.wav"));

    // A stop raised before the start: nothing is read or written.
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(engine.Compress(Q(dir / "in.wav"), Q(dir / "new.ape"), 2000, {}, stopped));
    // none.ape does not exist, yet the result is false and not error 53: the stop flag is looked
    // at before the input is.
    EXPECT_FALSE(engine.Decompress(Q(dir / "none.ape"), Q(dir / "x.wav"), {}, stopped));
    EXPECT_FALSE(fs::exists(dir / "new.ape"));
    EXPECT_FALSE(fs::exists(dir / "x.wav"));
    fs::remove_all(dir);
}

// The codec's own failures reach the routes numbered (code OR 4096) with its text.
TEST(ApeEngine, CodecFailuresOnRealFiles) {
    const auto dir = TempDir("engine-codec");
    apetest::WriteMusicWav(dir / "in.wav", 73728 * 2);
    ApeEngine& engine = DefaultApeEngine();
    const std::atomic<bool> go{false};
    ASSERT_TRUE(engine.Compress(Q(dir / "in.wav"), Q(dir / "out.ape"), 2000, {}, go));
    {
        // Opening for both reading and writing keeps the existing content; writing alone would
        // empty the file. One byte at offset 2000 is overwritten and the length stays the same, so
        // the file still opens as an APE file and the failure comes while a frame is decoded.
        std::fstream f(dir / "out.ape", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2000);
        f.put('\x5a');
    }
    // Both files exist, so they get past the check for a missing input (53) and are refused for
    // their content.
    std::ofstream(dir / "junk.ape") << "not an APE file";
    std::ofstream(dir / "text.wav") << "not a WAV file";
    struct Row {
        const char* what;
        std::function<void()> call;
        int number;
        const char* text;
    };
    // Without the added 4096 these are the codec's codes: 5106 is 1010 and 5098 is 1002. The same
    // 1002 serves both directions, for a bad APE file and for a bad WAV file.
    const std::vector<Row> rows = {
        {"damaged frame", [&] { engine.Decompress(Q(dir / "out.ape"), Q(dir / "d.wav"), {}, go); }, 5106,
         "Error decompressing frame"},
        {"not an APE file", [&] { engine.Decompress(Q(dir / "junk.ape"), Q(dir / "j.wav"), {}, go); }, 5098,
         "Invalid input file"},
        {"not a WAV file", [&] { engine.Compress(Q(dir / "text.wav"), Q(dir / "t.ape"), 2000, {}, go); },
         5098, "Invalid input file"},
    };
    for (const auto& row : rows) {
        const auto [number, text] = Raised(row.call);
        EXPECT_EQ(number, row.number) << row.what;
        EXPECT_EQ(text, row.text) << row.what;
    }
    EXPECT_FALSE(fs::exists(dir / "t.ape")) << "a failed compression leaves no output";
    fs::remove_all(dir);
}

// A stop the codec no longer looks at (raised with the last report) keeps the finished file.
TEST(ApeEngine, StopWithTheLastReportKeepsTheFinishedFile) {
    const auto dir = TempDir("engine-latestop");
    apetest::WriteMusicWav(dir / "in.wav", 73728 * 2 + 3);
    ApeEngine& engine = DefaultApeEngine();
    for (int threads : {1, 2}) {
        // Declared inside the loop because the handler leaves it raised; the second pass would
        // otherwise be stopped before its start.
        std::atomic<bool> stop{false};
        std::vector<int> seen;
        const auto progress = [&](int p) {
            seen.push_back(p);
            if (p == 100)
                stop = true;
        };
        const fs::path out = dir / ("out" + std::to_string(threads) + ".ape");
        EXPECT_TRUE(engine.Compress(Q(dir / "in.wav"), Q(out), 2000, progress, stop, threads)) << threads;
        ASSERT_TRUE(fs::exists(out)) << threads;
        EXPECT_GE(seen.size(), 3u) << "at least one report per frame";
        // Equal neighbours are allowed, so a percentage may be reported twice, but it must never
        // go back, also with two threads.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        // A separate flag is needed because stop is up by now, and Decompress would give false
        // without writing anything.
        std::atomic<bool> go{false};
        ASSERT_TRUE(engine.Decompress(Q(out), Q(dir / "back.wav"), {}, go));
        EXPECT_EQ(ReadAll(dir / "back.wav"), ReadAll(dir / "in.wav")) << threads;
        // The next pass decompresses to the same name, and an existing output is refused with 58.
        fs::remove(dir / "back.wav");
    }
    fs::remove_all(dir);
}

// The ID3v1 record as it lies in the file.
struct Id3Fields {
    std::string title, artist, album, year, comment;
    // The value -1 stands for a tag that could not be read. It differs from each track and genre
    // the tests expect, which are 0 or more.
    int track = -1, genre = -1;
};

Id3Fields ReadId3(const fs::path& ape) {
    apelib::ID3Tag tag{};
    if (apelib::GetID3Tag(ape.c_str(), &tag) != apelib::kSuccess)
        return {};
    // A field that fills its whole width has no terminating zero, so the length is limited to the
    // width; a plain string read would run on into the next field.
    const auto field = [](const char* f, std::size_t width) { return std::string(f, strnlen(f, width)); };
    return {field(tag.title, 30),
            field(tag.artist, 30),
            field(tag.album, 30),
            field(tag.year, 4),
            field(tag.comment, 29),
            tag.track,
            tag.genre};
}

TEST(ApeEngine, SetId3WritesTheFieldsCutToTheirWidthsAndKeepsYearAndGenre) {
    const auto dir = TempDir("engine-tag");
    apetest::WriteMusicWav(dir / "in.wav", 30000);
    ApeEngine& engine = DefaultApeEngine();
    const std::atomic<bool> go{false};
    ASSERT_TRUE(engine.Compress(Q(dir / "in.wav"), Q(dir / "plain.ape"), 2000, {}, go));
    fs::copy_file(dir / "plain.ape", dir / "tagged.ape");
    // The tag written here differs from the later one in each field, which shows what SetId3
    // replaces (title, artist, album, comment and track) and what it leaves alone (year and
    // genre).
    const unsigned char genre = 12, track = 3;
    ASSERT_EQ(apelib::TagFileSimple((dir / "tagged.ape").c_str(), "Old artist", "Old album", "Old title",
                                    "Old comment", &genre, "2024", &track, true),
              apelib::kSuccess);

    const QString artist = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"); // 30 characters
    const QString album = QStringLiteral("中文专辑名字很长很长的一张专辑");  // 15 characters, 45 bytes
    for (const char* name : {"plain.ape", "tagged.ape"}) {
        // The spaces around the 7 are accepted and the track is stored as 7.
        engine.SetId3(Q(dir / name), QStringLiteral("Song"), artist, album, QStringLiteral(" 7 "));
        const Id3Fields tag = ReadId3(dir / name);
        EXPECT_EQ(tag.title, "Song" + std::string(25, ' ')) << "fields go at full width, cut to 29 bytes";
        EXPECT_EQ(tag.artist, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123") << name;
        // At three bytes a character, nine characters take 27 bytes and a tenth would need 30,
        // over the limit of 29. The cut therefore falls back to 27 bytes instead of splitting the
        // tenth character.
        EXPECT_EQ(tag.album, "中文专辑名字很长很") << "never half a character";
        EXPECT_EQ(tag.comment, "由 Sonvale 5.0－全能转 ") << "the program's comment, 28 bytes at most";
        EXPECT_EQ(tag.track, 7) << name;
    }
    // plain.ape had no tag before SetId3, so there was nothing to keep: the year is empty and the
    // genre 0.
    EXPECT_EQ(ReadId3(dir / "plain.ape").year, "");
    EXPECT_EQ(ReadId3(dir / "plain.ape").genre, 0);
    EXPECT_EQ(ReadId3(dir / "tagged.ape").year, "2024") << "year and genre stay as the file had them";
    EXPECT_EQ(ReadId3(dir / "tagged.ape").genre, 12);

    engine.SetId3(Q(dir / "plain.ape"), QStringLiteral("标题"), QStringLiteral("Artist"),
                  QStringLiteral("Album"), QStringLiteral("12"));
    const Id3Fields tag = ReadId3(dir / "plain.ape");
    // The stored title is padded with spaces to the field's width, so it is trimmed before the
    // comparison.
    EXPECT_EQ(QString::fromStdString(tag.title).trimmed(), QStringLiteral("标题"));
    EXPECT_EQ(tag.track, 12);
    ASSERT_TRUE(engine.Decompress(Q(dir / "plain.ape"), Q(dir / "back.wav"), {}, go))
        << "the tag is outside the checked data";
    EXPECT_EQ(ReadAll(dir / "back.wav"), ReadAll(dir / "in.wav"));

    // A track that is not a number from 0 to 255 is refused before anything is written,
    // also for a file that is not there; a missing file is otherwise no error.
    const auto before = ReadAll(dir / "plain.ape");
    struct Bad {
        const char* track;
        int number;
        const char* text;
    };
    // Two kinds of refusal: text that is not a number, including an empty one, gives 13, while a
    // number outside the range gives 6, with 256 and -1 just past either end.
    for (const Bad& bad : {Bad{"x1", 13, "类型不匹配"}, Bad{"", 13, "类型不匹配"}, Bad{"256", 6, "溢出"},
                           Bad{"-1", 6, "溢出"}}) {
        for (const char* name : {"plain.ape", "none.ape"}) {
            const auto [number, text] =
                Raised([&] { engine.SetId3(Q(dir / name), "t", "a", "b", QString::fromLatin1(bad.track)); });
            EXPECT_EQ(number, bad.number) << bad.track << " on " << name;
            EXPECT_EQ(text, bad.text) << bad.track << " on " << name;
        }
    }
    EXPECT_EQ(ReadAll(dir / "plain.ape"), before);
    // Track 0 is the lowest accepted value. With a valid track the missing file is passed over
    // silently, and the next check shows that it is not created either.
    EXPECT_EQ(Raised([&] { engine.SetId3(Q(dir / "none.ape"), "t", "a", "b", "0"); }).first, 0);
    EXPECT_FALSE(fs::exists(dir / "none.ape"));
    fs::remove_all(dir);
}

// What the routes print for a failed compression or decompression.
TEST(ApeEngine, RouteErrorsNameTheirDirection) {
    const auto dir = TempDir("engine-route-errors");
    // Three channels pass the routes' WAV check but not the codec's.
    apetest::WriteFile(dir / "three.wav",
                       apetest::MakeWav(apetest::MakePcm(apetest::Signal::Music, 3, 5000), 3, 44100));
    std::ofstream(dir / "junk.ape") << "not an APE file";
    // The routes use the engine set here, and the setting outlives the test body. It is put back
    // to nullptr at the end so that later tests start without it.
    SetApeEngine(&DefaultApeEngine());
    struct Row {
        const char* format;
        const char* input;
        const char* output;
        const char* error;
    };
    // The text before the colon comes from the route and tells compression from decompression; the
    // text after it is the codec's own.
    for (const Row& row :
         {Row{"ape", "three.wav", "three.ape", "APE压缩过程错误: Input file has unsupported channel count"},
          Row{"wav", "junk.ape", "junk.wav", "APE解压过程错误: Invalid input file"}}) {
        // A new session for each row keeps the output choice of one format from reaching the next.
        convert::ConvertSession session;
        session.TempFolder = Q(dir) + QLatin1Char('/');
        QStringList none;
        convert::ApplyOutputChoice(convert::ParseFormatOptions(QString::fromLatin1(row.format), none),
                                   session, Q(dir));
        const convert::ItemResult outcome =
            convert::ConvertFile(session, Q(dir / row.input), Q(dir / row.output));
        EXPECT_EQ(outcome.state, convert::ItemState::Failed) << row.input;
        EXPECT_EQ(outcome.reason, QString::fromUtf8(row.error)) << row.input;
    }
    SetApeEngine(nullptr);
    fs::remove_all(dir);
}

// A file of an older version (a silent 3.98 file: its layout is 3.99's and
// silent frames carry no coded residuals), and a current file behind ID3v2 tags.
TEST(ApeEngine, OlderVersionsGoElsewhereAndTagsInFrontAreRead) {
    const auto dir = TempDir("versions");
    const auto silence = apetest::MakePcm(apetest::Signal::Silence, 2, 30000);
    apetest::WriteFile(dir / "silence.wav", apetest::MakeWav(silence, 2, 44100));
    apetest::WriteMusicWav(dir / "music.wav", 30000);
    ApeEngine& engine = DefaultApeEngine();
    std::atomic<bool> stop{false};
    ASSERT_TRUE(engine.Compress(Q(dir / "silence.wav"), Q(dir / "silence.ape"), 2000, {}, stop));
    ASSERT_TRUE(engine.Compress(Q(dir / "music.wav"), Q(dir / "music.ape"), 2000, {}, stop));

    // The version is a 16-bit number at offset 4, low byte first: 3980 is 15 * 256 + 140, so byte
    // 4 becomes 140 and byte 5 becomes 15. Nothing else in the file changes.
    auto old = apetest::ReadFile(dir / "silence.ape");
    old[4] = std::uint8_t(3980 & 0xFF);
    old[5] = std::uint8_t(3980 >> 8);
    apetest::WriteFile(dir / "old.ape", old);
    // The general decoder takes it: the fixture is a sound file of that version.
    const auto ffmpeg = apetest::DecodeWithFfmpeg(dir / "old.ape");
    ASSERT_TRUE(ffmpeg.ok) << ffmpeg.error;
    EXPECT_EQ(ffmpeg.pcm, silence);

    EXPECT_TRUE(engine.Decodes(Q(dir / "music.ape")));
    EXPECT_FALSE(engine.Decodes(Q(dir / "old.ape")));
    std::ofstream(dir / "junk.ape") << "not an APE file";
    // Decodes says no to an older version but yes to a file it cannot recognise, so true does not
    // promise that Decompress will succeed.
    EXPECT_TRUE(engine.Decodes(Q(dir / "junk.ape"))) << "the engine refuses it with its own error";
    EXPECT_EQ(Raised([&] { engine.Decompress(Q(dir / "old.ape"), Q(dir / "o.wav"), {}, stop); }).second,
              "Unsupported file version");
    // The routes read it with the general decoder, in one stage.
    SetApeEngine(&engine);
    EXPECT_FALSE(convert::ApeByOwnDecoder(Q(dir / "old.ape")));
    // The older file goes straight to MP3 in one stage. The current one takes two, first to a
    // temporary WAV with the engine and then from there to MP3.
    EXPECT_EQ(convert::RouteStageCount(convert::kRowMP3, Q(dir / "old.ape")), 1);
    EXPECT_EQ(convert::RouteStageCount(convert::kRowMP3, Q(dir / "music.ape")), 2);
    convert::ConvertSession session;
    session.TempFolder = Q(dir) + QLatin1Char('/');
    QStringList none;
    convert::ApplyOutputChoice(convert::ParseFormatOptions(QStringLiteral("wav"), none), session, Q(dir));
    const convert::ItemResult outcome = convert::ConvertFile(session, Q(dir / "old.ape"), Q(dir / "old.wav"));
    SetApeEngine(nullptr);
    EXPECT_EQ(outcome.state, convert::ItemState::Done) << outcome.reason.toStdString();

    // The output must match the WAV the older file was made from in every byte, header included.
    EXPECT_EQ(ReadAll(dir / "old.wav"), ReadAll(dir / "silence.wav"));

    // ID3v2 in front: read, not "Invalid input file".
    std::vector<std::uint8_t> front = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    // The size in an ID3v2 header leaves out the header's own 10 bytes. The 20 given there makes
    // the whole tag 30 bytes, and the APE data must begin right after it.
    front.resize(30, 0);
    const auto music = apetest::ReadFile(dir / "music.ape");
    front.insert(front.end(), music.begin(), music.end());
    apetest::WriteFile(dir / "front.ape", front);
    EXPECT_TRUE(engine.Decodes(Q(dir / "front.ape")));
    ASSERT_TRUE(engine.Decompress(Q(dir / "front.ape"), Q(dir / "front.wav"), {}, stop));
    EXPECT_EQ(ReadAll(dir / "front.wav"), ReadAll(dir / "music.wav"));

    fs::remove_all(dir);
}

} // namespace

// The levels the settings window lists: named in the interface's language at each call, the
// levels themselves the same in both.
TEST(ApeEngine, CompressionLevelsAreNamedInTheInterfaceLanguage) {
    // QCoreApplication keeps references to argc and argv, so they are local variables that outlive
    // it. The name is an array because argv needs writable characters.
    int argc = 1;
    char name[] = "ape_engine_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const auto chinese = CompressionEntries();
    EXPECT_EQ(chinese[0].text, QStringLiteral("快速压缩(Fast)"));
    {
        sonvale::testing::InEnglish english;
        ASSERT_TRUE(english.installed()) << "no catalogs in " SONVALE_TEST_BIN_DIR "/translations";
        // The list is fetched again because the earlier one keeps the texts of the language it was
        // made in. That is also why its levels can still be compared here.
        const auto shown = CompressionEntries();
        const char* const words[] = {"Fast", "Normal", "High", "Extra High"};
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].text.toStdString(), words[i]);
            EXPECT_EQ(shown[i].level, chinese[i].level);
        }
    }
    // The English translation ends with the block above, so a new call gives the Chinese names
    // again.
    EXPECT_EQ(CompressionEntries()[3].text, QStringLiteral("极高压缩比(Extra High)"));
}
