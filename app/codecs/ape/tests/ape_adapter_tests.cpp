// The adapter's rules: refusals, error numbers and texts, events, stop, tag
// record cut rules, the settings window's routines and the routes' engine.
#include "sonvale/ape/ApeAdapter.h"
#include "sonvale/ape/ApeRoutines.h"
#include "sonvale/ape/MACAudioSimple.h"
#include "sonvale/convert/ConvertCore.h"
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/convert/Routes.h"

#include "ApeTestUtil.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace sonvale;
using namespace sonvale::ape;
namespace fs = std::filesystem;

namespace {

fs::path TempDir(const std::string& name) {
    const auto dir = fs::temp_directory_path() / ("sonvale-ape-adapter-" + std::to_string(::getpid())) / name;
    // What an earlier run with the same process id left behind is removed, so each test starts
    // with an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

std::vector<char> ReadAll(const fs::path& p) {
    // A file that cannot be opened gives an empty vector, so two equal results do not by
    // themselves show that the files exist.
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A stereo 16-bit WAV of a few tones.
// Calls a member and gives the raised error (number 0 when nothing was raised).
template <typename F> std::pair<int, std::string> Raised(F f) {
    // MacAudioError is caught here too, as it derives from ApeError; other exceptions pass through
    // and fail the test.
    try {
        f();
    } catch (const ApeError& e) {
        return {e.number(), e.what()};
    }
    return {0, {}};
}

// A library that answers with a chosen code and records what it was given.
class FakeLibrary : public MacLibrary {
public:
    // Returned by CompressFile alone; tagging here reports success whatever this holds. Calls not
    // overridden, such as GetID3Tag, still reach the real codec.
    int result = 0;
    bool reportAndWrite = false; // report progress, then write the output file
    std::string artist, album, title, comment, year;
    unsigned char genre = 0, track = 0;
    int tagCalls = 0;

    int CompressFile(const char*, const char* ape, int, std::atomic<int>* percentDone,
                     apelib::ProgressCallback progress, const std::atomic<int>*, int) override {
        // The report comes before the result and the kill flag is not read, which plays a stop
        // asked for too late to be acted on.
        if (reportAndWrite) {
            percentDone->store(100000);
            progress(100000);
            // The temporary stream is closed at the end of this statement, so the file is complete
            // on return.
            std::ofstream(ape) << "complete";
        }
        return result;
    }
    int TagFileSimple(const char*, const char* a, const char* al, const char* t, const char* c,
                      const unsigned char* g, const char* y, const unsigned char* tr, bool) override {
        ++tagCalls;
        artist = a;
        album = al;
        title = t;
        comment = c;
        year = y;
        genre = *g;
        track = *tr;
        return 0;
    }
};

TEST(MACAudioSimple, RefusalsRaiseTheirNumbersAndTexts) {
    const auto dir = TempDir("refusals");
    apetest::WriteMusicWav(dir / "in.wav", 1000);
    // Seven bytes, counted again below to show that a refused run left them alone.
    std::ofstream(dir / "old.ape") << "keep me";
    cMACAudioSimple mac;
    struct Row {
        const char* what;
        QString wav, ape;
        std::function<void(cMACAudioSimple&)> call;
        int number;
        const char* text;
    };
    // Each row breaks one condition: 58 is raised for a taken output, 53 for a missing input.
    // old.ape need not hold real APE data, since the refusal comes before any decoding.
    const std::vector<Row> rows = {
        {"compress onto an existing file", Q(dir / "in.wav"), Q(dir / "old.ape"),
         [](auto& m) { m.Compress(); }, 58, "输出文件已经存在."},
        {"compress a missing WAV", Q(dir / "none.wav"), Q(dir / "new.ape"), [](auto& m) { m.Compress(); }, 53,
         "输入文件没找到."},
        {"decompress a missing APE", Q(dir / "x.wav"), Q(dir / "none.ape"), [](auto& m) { m.Decompress(); },
         53, "输入文件没找到."},
        {"decompress onto an existing WAV", Q(dir / "in.wav"), Q(dir / "old.ape"),
         [](auto& m) { m.Decompress(); }, 58, "输出文件已经存在."},
        {"verify a missing APE", {}, Q(dir / "none.ape"), [](auto& m) { m.Verify(); }, 53, "输入文件没找到."},
        {"tag a missing APE",
         {},
         Q(dir / "none.ape"),
         [](auto& m) { m.ApplyID3Tag(); },
         53,
         "输入文件没找到."},
        {"untag a missing APE",
         {},
         Q(dir / "none.ape"),
         [](auto& m) { m.RemoveID3Tag(); },
         53,
         "输入文件没找到."},
        {"info on a missing APE",
         {},
         Q(dir / "none.ape"),
         [](auto& m) { m.ShowInfoDialog(0); },
         53,
         "输入文件没找到."},
    };
    for (const auto& row : rows) {
        // Both names are set anew for each row, so none is left from the row before.
        mac.setWavFileName(row.wav);
        mac.setApeFileName(row.ape);
        const auto [number, text] = Raised([&] { row.call(mac); });
        EXPECT_EQ(number, row.number) << row.what;
        EXPECT_EQ(text, row.text) << row.what;
        EXPECT_FALSE(mac.Processing()) << row.what;
    }
    EXPECT_EQ(ReadAll(dir / "old.ape").size(), 7u) << "a refused compression must not touch the target";
    EXPECT_FALSE(fs::exists(dir / "new.ape"));
    // The names of the last row are still set, so this fails on the missing input.
    try {
        mac.Compress();
    } catch (const MacAudioError& e) {
        // Only the ending is compared, since the first part is the name of the running program.
        EXPECT_TRUE(QString::fromStdString(e.source()).endsWith(QStringLiteral(".APE转换过程")));
    }
    fs::remove_all(dir);
}

TEST(MACAudioSimple, CompressionLevelAcceptsOnlyTheFourLevels) {
    cMACAudioSimple mac;
    EXPECT_EQ(mac.CompressionLevel(), 2000);
    // Set to something other than the default, so that keeping the level can be told from
    // resetting it.
    mac.setCompressionLevel(3000);
    for (int bad : {5000, 0, 1500, -1000}) {
        const auto [number, text] = Raised([&] { mac.setCompressionLevel(bad); });
        EXPECT_EQ(number, 1031) << bad;
        EXPECT_EQ(text, "不正确的压缩等级");
        EXPECT_EQ(mac.CompressionLevel(), 3000) << "the old level stays";
    }
}

TEST(MACAudioSimple, LibraryCodesBecomeNumberedErrorsAndProcessingEnds) {
    const auto dir = TempDir("codes");
    apetest::WriteMusicWav(dir / "in.wav", 1000);
    struct Row {
        int code;
        int number;
        const char* text;
    };
    // 7 has no text of its own. 5000, 6000 and -1 are here because they keep their number, while
    // the others gain 4096, as 4001 does to give 8097.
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
    FakeLibrary fake;
    cMACAudioSimple mac(fake);
    int completes = 0;
    mac.Complete = [&] { ++completes; };
    for (const auto& row : rows) {
        fake.result = row.code;
        mac.setWavFileName(Q(dir / "in.wav"));
        // The fake writes no file in this test, so the name stays free and no row is refused as
        // taken.
        mac.setApeFileName(Q(dir / "out.ape"));
        const auto [number, text] = Raised([&] { mac.Compress(); });
        EXPECT_EQ(number, row.number) << row.code;
        EXPECT_EQ(text, row.text) << row.code;
        EXPECT_FALSE(mac.Processing()) << "after code " << row.code;
    }
    EXPECT_EQ(completes, int(std::size(rows))) << "Complete follows every return from the library";

    // A stop is no error; the next compression then works.
    fake.result = apelib::kErrorUserStoppedProcessing;
    EXPECT_FALSE(mac.Compress());
    fake.result = 0;
    EXPECT_TRUE(mac.Compress());
    fs::remove_all(dir);
}

TEST(MACAudioSimple, StopAskedAfterTheLastCheckKeepsTheFinishedFile) {
    const auto dir = TempDir("latestop");
    apetest::WriteMusicWav(dir / "in.wav", 1000);
    FakeLibrary fake;
    fake.reportAndWrite = true;
    cMACAudioSimple mac(fake);
    // The single report asks for a stop, but the fake still answers 0. Run goes by that answer, so
    // the call is true and the file stays.
    mac.Progress = [](float, bool& cancel) { cancel = true; };
    mac.setWavFileName(Q(dir / "in.wav"));
    mac.setApeFileName(Q(dir / "out.ape"));
    EXPECT_TRUE(mac.Compress());
    EXPECT_TRUE(fs::exists(dir / "out.ape"));
    EXPECT_FLOAT_EQ(mac.PercentDone(), 1.0f);
    fs::remove_all(dir);
}

TEST(MACAudioSimple, RealCodecEventsStopAndBusyRefusal) {
    const auto dir = TempDir("events");
    // Three full frames and a fourth of five samples, hence the four reports expected below.
    apetest::WriteMusicWav(dir / "in.wav", 73728 * 3 + 5);
    cMACAudioSimple mac;
    std::vector<float> seen;
    int completes = 0;
    mac.Progress = [&](float p, bool&) { seen.push_back(p); };
    mac.Complete = [&] { ++completes; };
    mac.setWavFileName(Q(dir / "in.wav"));
    mac.setApeFileName(Q(dir / "out.ape"));
    ASSERT_TRUE(mac.Compress());
    ASSERT_GE(seen.size(), 4u) << "at least one report per frame";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(completes, 1);
    // The handlers are still in place here, so seen and completes are checked before this second
    // run.
    EXPECT_TRUE(mac.Verify());

    // Starting another operation from a progress handler is refused.
    std::pair<int, std::string> nested;
    mac.Progress = [&](float, bool&) {
        // Asked only until the first refusal is stored. Raised catches the error inside the
        // handler, so the outer verification runs on and succeeds.
        if (nested.first == 0)
            nested = Raised([&] { mac.Verify(); });
    };
    EXPECT_TRUE(mac.Verify());
    EXPECT_EQ(nested.first, 1030);
    EXPECT_EQ(nested.second, "已经存在操作进程");

    // Decompression restores the WAV.
    mac.Progress = nullptr;
    // Only the WAV name changes; the APE name is still the file compressed above.
    mac.setWavFileName(Q(dir / "back.wav"));
    ASSERT_TRUE(mac.Decompress());
    EXPECT_EQ(ReadAll(dir / "back.wav"), ReadAll(dir / "in.wav"));

    // Cancel from a handler (as a window's cancel would) stops compression and deletes its output.
    mac.Progress = [&](float, bool&) { mac.Cancel(); };
    mac.setApeFileName(Q(dir / "stopped.ape"));
    mac.setWavFileName(Q(dir / "in.wav"));
    EXPECT_FALSE(mac.Compress());
    EXPECT_FALSE(fs::exists(dir / "stopped.ape"));
    EXPECT_FALSE(mac.Processing());

    // bCancel stops a decompression, which leaves its partial WAV.
    mac.Progress = [](float, bool& cancel) { cancel = true; };
    mac.setApeFileName(Q(dir / "out.ape"));
    mac.setWavFileName(Q(dir / "partial.wav"));
    EXPECT_FALSE(mac.Decompress());
    EXPECT_TRUE(fs::exists(dir / "partial.wav"));
    EXPECT_LT(fs::file_size(dir / "partial.wav"), fs::file_size(dir / "in.wav"));

    // A damaged file fails verification with the checksum error.
    mac.Progress = nullptr;
    {
        // Reading and writing together keep the rest of the file, which opening for output alone
        // would empty. The block closes the stream before Verify reads the file.
        std::fstream f(dir / "out.ape", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2000);
        f.put('\x5a');
    }
    const auto [number, text] = Raised([&] { mac.Verify(); });
    EXPECT_EQ(number, 5105);
    EXPECT_EQ(text, "Invalid checksum");
    fs::remove_all(dir);
}

TEST(MACAudioSimple, TagFieldsAreCutToTheirWidths) {
    const auto dir = TempDir("tagcut");
    // One byte, enough for the name to exist; the real codec looks for a tag in it and finds none.
    std::ofstream(dir / "a.ape") << "x";
    FakeLibrary fake;
    cMACAudioSimple mac(fake);
    mac.setApeFileName(Q(dir / "a.ape"));
    EXPECT_EQ(mac.Title(), QString()) << "a file without a tag has empty fields";

    // Fills its field exactly, so nothing is lost until the library text is cut to 29.
    mac.setArtist(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234")); // 30 characters
    mac.setTitle(QStringLiteral("Song"));
    mac.setAlbum(QStringLiteral("中文专辑名字很长很长的一张专辑")); // 15 characters, 45 bytes
    mac.setYear(QStringLiteral("2024"));
    mac.setComment(QStringLiteral("由 Sonvale 5.0－全能转换版 制作"));
    mac.setTrack(7);
    mac.setGenre(12);
    EXPECT_EQ(mac.Artist(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
    EXPECT_EQ(mac.Album(), QStringLiteral("中文专辑名字很长很长"))
        << "the 30-byte field holds 10 whole characters";
    mac.ApplyID3Tag();
    ASSERT_EQ(fake.tagCalls, 1);
    EXPECT_EQ(fake.artist, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123");
    EXPECT_EQ(fake.title, "Song" + std::string(25, ' ')) << "fields go at full width, cut to 29 bytes";
    // Cut again to 29 bytes, the ten stored characters lose the last one whole, leaving nine in 27
    // bytes.
    EXPECT_EQ(fake.album, "中文专辑名字很长很");
    EXPECT_EQ(fake.year, "2024");
    // The 29-byte field would otherwise end inside the next character, which starts at byte 27 and
    // needs three bytes if counted in full with byte 29 as its last; it keeps 27 bytes and two
    // spaces. The cut to 28 then leaves one space, the blank at the end.
    EXPECT_EQ(fake.comment, "由 Sonvale 5.0－全能转 ") << "28 bytes at most, never half a character";
    EXPECT_EQ(fake.track, 7);
    EXPECT_EQ(fake.genre, 12);
    fs::remove_all(dir);
}

TEST(ApeRoutines, CompressTagDecompressAndReportThroughCallbacks) {
    const auto dir = TempDir("routines");
    apetest::WriteMusicWav(dir / "in.wav", 80000);
    std::vector<int> bar;
    std::vector<QString> warnings;
    ApeRoutines routines([&](int p) { bar.push_back(p); }, [&](const QString& w) { warnings.push_back(w); });
    EXPECT_EQ(routines.SelectedIndex(), 1);
    EXPECT_EQ(routines.Apply(), QStringLiteral("普通压缩(Normal)"));
    routines.SetSelectedIndex(3);

    // The converter by itself would refuse this name; the routine deletes the old file first.
    std::ofstream(dir / "out.ape") << "stale";
    ASSERT_TRUE(routines.APECompress(Q(dir / "in.wav"), Q(dir / "out.ape")));
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(routines.m_cMACAudio.CompressionLevel(), 4000) << "the list's level is used without Apply";
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.back(), 100);

    routines.APESetID3(Q(dir / "out.ape"), QStringLiteral("标题"), QStringLiteral("Artist"),
                       QStringLiteral("Album"), QStringLiteral("12"));
    // A second object reads the tag back from the file, not from the record held in routines.
    cMACAudioSimple reader;
    reader.setApeFileName(Q(dir / "out.ape"));
    EXPECT_EQ(reader.Title(), QStringLiteral("标题"));
    EXPECT_EQ(reader.Artist(), QStringLiteral("Artist"));
    EXPECT_EQ(reader.Album(), QStringLiteral("Album"));
    // 27 bytes of text survive both cuts, and reading trims the blank after them.
    EXPECT_EQ(reader.Comment(), QStringLiteral("由 Sonvale 5.0－全能转"));
    EXPECT_EQ(reader.Track(), 12);
    // Never set here, and the new file had no tag to take it from.
    EXPECT_EQ(reader.Year(), QString());
    EXPECT_TRUE(reader.Verify()) << "the tag is outside the checked data";

    // These two leave the routine as exceptions and not as warnings; the count of one further down
    // depends on that.
    EXPECT_EQ(Raised([&] { routines.APESetID3(Q(dir / "out.ape"), "t", "a", "b", "x1"); }).first, 13);
    EXPECT_EQ(Raised([&] { routines.APESetID3(Q(dir / "out.ape"), "t", "a", "b", "256"); }).first, 6);

    std::ofstream(dir / "back.wav") << "stale";
    ASSERT_TRUE(routines.APEDecompress(Q(dir / "out.ape"), Q(dir / "back.wav")));
    EXPECT_EQ(ReadAll(dir / "back.wav"), ReadAll(dir / "in.wav"));

    // x.ape does not exist either, so the missing input is the only reason to refuse.
    EXPECT_FALSE(routines.APECompress(Q(dir / "missing.wav"), Q(dir / "x.ape")));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], QStringLiteral("APE压缩过程错误: 输入文件没找到."));
    EXPECT_FALSE(routines.m_cMACAudio.Processing());

    // A cancel while idle does nothing, not even clear the bar.
    bar.clear();
    routines.APECancel();
    EXPECT_TRUE(bar.empty());
    fs::remove_all(dir);
}

TEST(ApeRoutines, CancelStopsTheRunningCompressionAndClearsTheBar) {
    const auto dir = TempDir("cancel");
    apetest::WriteMusicWav(dir / "in.wav", 73728 * 3);
    std::vector<int> bar;
    std::vector<QString> warnings;
    // The lambda needs the object before it is constructed, so the pointer is filled in
    // afterwards, before anything can report.
    ApeRoutines* self = nullptr;
    ApeRoutines routines(
        [&](int p) {
            bar.push_back(p);
            // APECancel calls this same lambda again with 0. By then bar holds two values, so it
            // does not cancel a second time.
            if (bar.size() == 1)
                self->APECancel(); // what the tool's cancel button does mid-run
        },
        [&](const QString& w) { warnings.push_back(w); });
    self = &routines;
    EXPECT_FALSE(routines.APECompress(Q(dir / "in.wav"), Q(dir / "out.ape")));
    EXPECT_FALSE(fs::exists(dir / "out.ape"));
    EXPECT_TRUE(warnings.empty()) << "a stop is not an error";
    // The first report and the 0 from the cancel; no report follows the stop.
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[1], 0);
    EXPECT_FALSE(routines.m_cMACAudio.Processing());
    fs::remove_all(dir);
}

TEST(ApeEngine, RoundTripProgressAndStop) {
    const auto dir = TempDir("engine");
    // Two full frames and a short third, so two threads have frames to share further down.
    apetest::WriteMusicWav(dir / "in.wav", 73728 * 2 + 9);
    ApeEngine& engine = DefaultApeEngine();
    std::atomic<bool> stop{false};
    std::vector<int> percents;
    const auto progress = [&](int p) { percents.push_back(p); };
    ASSERT_TRUE(engine.Compress(Q(dir / "in.wav"), Q(dir / "out.ape"), 1000, progress, stop));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    ASSERT_TRUE(engine.Decompress(Q(dir / "out.ape"), Q(dir / "back.wav"), progress, stop));
    EXPECT_EQ(ReadAll(dir / "back.wav"), ReadAll(dir / "in.wav"));
    // Frames on two threads: the very same file, progress through the same handler.
    percents.clear();
    ASSERT_TRUE(engine.Compress(Q(dir / "in.wav"), Q(dir / "two.ape"), 1000, progress, stop, 2));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(ReadAll(dir / "two.ape"), ReadAll(dir / "out.ape"));

    // The level is refused with the same 1031 the converter object raises, and an empty progress
    // handler is accepted.
    const auto [number, text] =
        Raised([&] { engine.Compress(Q(dir / "in.wav"), Q(dir / "l.ape"), 5000, {}, stop); });
    EXPECT_EQ(number, 1031);
    const auto missing = Raised([&] { engine.Decompress(Q(dir / "none.ape"), Q(dir / "n.wav"), {}, stop); });
    EXPECT_EQ(missing.first, 53);

    // The route's stop flag, raised during the run, stops at the next frame and leaves no output.
    int calls = 0;
    const auto stopper = [&](int) {
        // Only the first report raises the flag, so calls has to go back to 0 before each further
        // run.
        if (++calls == 1)
            stop = true;
    };
    EXPECT_FALSE(engine.Compress(Q(dir / "in.wav"), Q(dir / "s.ape"), 2000, stopper, stop));
    EXPECT_FALSE(fs::exists(dir / "s.ape"));
    // The test owns the flag and lowers it itself; left raised, it would reach the next run.
    stop = false;
    calls = 0;
    EXPECT_FALSE(engine.Compress(Q(dir / "in.wav"), Q(dir / "s.ape"), 2000, stopper, stop, 2));
    EXPECT_FALSE(fs::exists(dir / "s.ape"));
    stop = false;
    calls = 0;
    EXPECT_FALSE(engine.Decompress(Q(dir / "out.ape"), Q(dir / "s.wav"), stopper, stop));
    // The converter object keeps a partial WAV after a stop; the engine does not.
    EXPECT_FALSE(fs::exists(dir / "s.wav"));
    fs::remove_all(dir);
}

TEST(ApeEngine, SideBySideConversionsKeepTheirOwnProgressAndStop) {
    const auto dir = TempDir("parallel");
    // The extra sample makes a fourth frame, hence the four reports expected of the finished job.
    apetest::WriteMusicWav(dir / "in.wav", 73728 * 3 + 1);
    ApeEngine& engine = DefaultApeEngine();
    std::atomic<bool> keepGoing{false}, stopMe{false};
    // Each list is filled by one thread and read only after both joins, so no lock is needed.
    std::vector<int> seenA, seenB;
    // Both start as the opposite of what is expected, so a result that was never assigned fails.
    bool resultA = false, resultB = true;
    std::thread a([&] {
        resultA = engine.Compress(
            Q(dir / "in.wav"), Q(dir / "a.ape"), 3000, [&](int p) { seenA.push_back(p); }, keepGoing);
    });
    std::thread b([&] {
        resultB = engine.Compress(
            Q(dir / "in.wav"), Q(dir / "b.ape"), 3000,
            [&](int p) {
                seenB.push_back(p);
                // Raised on the first report, for this job alone; the other has its own flag.
                stopMe = true;
            },
            stopMe);
    });
    a.join();
    b.join();
    EXPECT_TRUE(resultA);
    EXPECT_FALSE(resultB);
    ASSERT_GE(seenA.size(), 4u);
    EXPECT_EQ(seenA.back(), 100);
    // A report of the other job landing here would make the count two or more.
    EXPECT_EQ(seenB.size(), 1u) << "only the stopped job's own report";
    EXPECT_TRUE(fs::exists(dir / "a.ape"));
    EXPECT_FALSE(fs::exists(dir / "b.ape"));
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

    auto old = apetest::ReadFile(dir / "silence.ape");
    // The version sits in bytes 4 and 5, low byte first: 3980 is 0x0F8C, so 0x8C and then 0x0F.
    old[4] = std::uint8_t(3980 & 0xFF);
    old[5] = std::uint8_t(3980 >> 8);
    apetest::WriteFile(dir / "old.ape", old);
    // The general decoder takes it: the fixture is a sound file of that version.
    const auto ffmpeg = apetest::DecodeWithFfmpeg(dir / "old.ape");
    ASSERT_TRUE(ffmpeg.ok) << ffmpeg.error;
    // The decoded samples match the source, so the refusals below are due to the version alone.
    EXPECT_EQ(ffmpeg.pcm, silence);

    EXPECT_TRUE(engine.Decodes(Q(dir / "music.ape")));
    // False for the version alone; the junk file below is still claimed.
    EXPECT_FALSE(engine.Decodes(Q(dir / "old.ape")));
    std::ofstream(dir / "junk.ape") << "not an APE file";
    EXPECT_TRUE(engine.Decodes(Q(dir / "junk.ape"))) << "the engine refuses it with its own error";
    EXPECT_EQ(Raised([&] { engine.Decompress(Q(dir / "old.ape"), Q(dir / "o.wav"), {}, stop); }).second,
              "Unsupported file version");
    // The routes read it with the general decoder, in one stage.
    SetApeEngine(&engine);
    EXPECT_FALSE(convert::ApeByOwnDecoder(Q(dir / "old.ape")));
    // The old file needs one stage; a current one, which the engine decodes, needs two.
    EXPECT_EQ(convert::RouteStageCount(convert::kRowMP3, Q(dir / "old.ape")), 1);
    EXPECT_EQ(convert::RouteStageCount(convert::kRowMP3, Q(dir / "music.ape")), 2);
    convert::ConvertSession session;
    session.TempFolder = Q(dir) + QLatin1Char('/');
    QStringList none;
    convert::ApplyOutputChoice(convert::ParseFormatOptions(QStringLiteral("wav"), none), session, Q(dir));
    const convert::ItemResult outcome = convert::ConvertFile(session, Q(dir / "old.ape"), Q(dir / "old.wav"));
    // The registration outlives this test unless taken back, so it is undone before the results
    // are checked.
    SetApeEngine(nullptr);
    EXPECT_EQ(outcome.state, convert::ItemState::Done) << outcome.reason.toStdString();
    // Compared as whole files, header included, not just as samples.
    EXPECT_EQ(ReadAll(dir / "old.wav"), ReadAll(dir / "silence.wav"));

    // ID3v2 in front: read, not "Invalid input file".
    std::vector<std::uint8_t> front = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    // The ten header bytes announce 20 more, so the tag takes 30 bytes and the APE data starts at
    // offset 30.
    front.resize(30, 0);
    const auto music = apetest::ReadFile(dir / "music.ape");
    front.insert(front.end(), music.begin(), music.end());
    apetest::WriteFile(dir / "front.ape", front);
    EXPECT_TRUE(engine.Decodes(Q(dir / "front.ape")));
    ASSERT_TRUE(engine.Decompress(Q(dir / "front.ape"), Q(dir / "front.wav"), {}, stop));
    EXPECT_EQ(ReadAll(dir / "front.wav"), ReadAll(dir / "music.wav"));

    // A failed decompression speaks of decompression.
    std::vector<QString> warnings;
    ApeRoutines routines({}, [&](const QString& w) { warnings.push_back(w); });
    // junk.ape exists, so the refusal comes from the library and not from the missing-file check.
    EXPECT_FALSE(routines.APEDecompress(Q(dir / "junk.ape"), Q(dir / "j.wav")));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], QStringLiteral("APE解压过程错误: Invalid input file"));
    fs::remove_all(dir);
}

} // namespace
