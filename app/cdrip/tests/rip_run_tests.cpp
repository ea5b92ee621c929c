// The rip run end to end: a generated CUE/BIN image read through the CD
// component, written by the WAV writer plug-in, named and tagged from a CDDB
// lookup answered by a loopback server.
#include "CddbTestServer.h"
#include "DiscImageFixture.h"
#include "TestSignal.h"
#include <sonvale/text/Text.h>

#include <sonvale/ape/ApeEngine.h>
#include <sonvale/common/Paths.h>
#include <sonvale/convert/FormatOptions.h>
#include <sonvale/formats/FileInfo.h>
#include <sonvale/ripper/DiscChoice.h>
#include <sonvale/ripper/FreeDb.h>
#include <sonvale/ripper/PluginManager.h>
#include <sonvale/ripper/RipRun.h>
#include <sonvale/ripper/TrackRows.h>
#include <sonvale/tags/TagSet.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

// Readable failure output for texts.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace sonvale;
using sonvale::testing::CddbTestServer;
using sonvale::testing::DiscImage;
using sonvale::testing::MakeDiscImage;

using sonvale::testing::BytesWritten;

namespace {

// Stands in for the listener the window or the command line would pass to a job. It keeps what the
// run reports, so tests can check texts after the run, and its two hooks let a test act in the
// middle of one, for instance to cancel it.
struct Recorder : convert::JobListener {
    struct Box {
        convert::MessageKind kind;
        QString text, title;
    };
    // In order of arrival. Finished() pushes the run's summary through the same Message(), so
    // after a complete run the summary is the last box, behind the warnings of single tracks.
    std::vector<Box> boxes;
    QStringList statuses;
    std::function<void()> onBlock;      // after every block read from the disc
    std::function<void(int)> onConvert; // conversion progress
    void Message(const convert::JobMessage& m) override {
        boxes.push_back({m.kind, Text(m.text), Text(m.title)});
    }

    // as the window and the CLI do
    void Finished(const convert::JobOutcome& o) override {
        // RipSummary may yield nothing. Then no box is added and Last() still gives the last
        // message of the run itself.
        if (const auto summary = RipSummary(o))
            Message(*summary);
    }

    void Status(const sonvale::Message& s) override { statuses << Text(s); }

    void Progress(const convert::JobProgress& p) override {
        // Stage 1 is the reading of the disc, stage 2 the conversion. Reports at 0 percent are
        // passed over, so onBlock fires only when part of the track has been read and a partial
        // file can be expected.
        if (p.stage == 1 && p.percent > 0 && onBlock)
            onBlock();
        // Conversion progress is handed on even at 0 percent. A hook that needs conversion to be
        // under way has to test the value itself.
        if (p.stage == 2 && onConvert)
            onConvert(p.percent);
    }
    // The empty string for a run without messages makes a comparison fail with readable output
    // instead of reading past an empty vector.
    QString Last() const { return boxes.empty() ? QString() : boxes.back().text; }
};

// What a run came to, in the terms the tests check.
struct Ripped {
    int succeeded = 0, failed = 0;
    bool cancelled = false;
    QStringList outputFiles;
};

// A file that cannot be opened reads as empty bytes, so a wrong name shows up as a failed size or
// content check rather than a crash.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The "data" chunk of a RIFF WAVE file.
QByteArray DataChunk(const QByteArray& b) {
    // Starts behind the 12 bytes of "RIFF", size and "WAVE" and hops from chunk to chunk. The
    // condition keeps the 8-byte chunk header inside the buffer. With the writer's 18-byte format
    // chunk, the first hop goes from 12 to 12 + 8 + 18 = 38, where "data" begins.
    for (int pos = 12; pos + 8 <= b.size();) {
        // The size is little-endian. The casts to quint8 stop bytes above 127 from being
        // sign-extended, and the top byte is widened to quint32 so that shifting it by 24 cannot
        // overflow an int.
        const quint32 size = quint8(b[pos + 4]) | quint8(b[pos + 5]) << 8 | quint8(b[pos + 6]) << 16 |
                             quint32(quint8(b[pos + 7])) << 24;
        // mid() stops at the end of the buffer, so a truncated file yields fewer bytes than its
        // header announces and the comparison with the track fails.
        if (b.mid(pos, 4) == "data")
            return b.mid(pos + 8, int(size));
        // RIFF pads chunks of odd size with one byte that the size field does not count: a chunk
        // of 5 bytes takes 8 + 5 + 1 = 14.
        pos += 8 + int(size) + int(size & 1);
    }
    return {};
}

// Lists hidden files too, because a track being written has a dotted name such as ".A.wav.part"
// and a leftover has to be seen. The result holds full paths sorted by code unit, so expected
// lists must be in that order: "AC_DC" before "Track" before the Chinese names.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// TagLib's to8Bit(true) gives UTF-8, which fromStdString expects. Without the argument it would
// give Latin-1 and spoil the Chinese tags.
QString Q(const TagLib::String& s) {
    return QString::fromStdString(s.to8Bit(true));
}

// Reads the table of contents straight from the image's CUE sheet, without going through the drive
// list.
cdrip::CdToc TocOf(const DiscImage& img) {
    return cdrip::CdToc::Read(
        std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{img.cueFile, true, false}));
}

} // namespace

// Gives each test its own temporary tree with a three-track image under disc/ and an empty out/
// folder. Tests fill in a RipSettings, call Rip() and compare the outcome, the recorded messages
// and the files on disk. The stop flag is fresh for each test, but within one test nothing resets
// it once it is set.
class RipRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before any call of WaveWriter(). If the plug-in does not load, the fatal
        // failure here also keeps the test body from running.
        ASSERT_TRUE(plugins.AddPlugin(kWavWriterProgId));
        // Lengths are in CD sectors of 2352 bytes, 75 to the second: 176400, 265776 and 211680
        // bytes of audio. As they all differ, a mix-up of tracks shows in the lengths alone.
        img = MakeDiscImage(work.path() + QStringLiteral("/disc"), {75, 113, 90});
        // The trailing slash matters, since tests append file names to this string directly.
        out = work.path() + QStringLiteral("/out/");
        QDir().mkpath(out);
    }
    // Builds selected rows numbered from 1 in the order of the names. Fewer names than the disc
    // has tracks rips only the first ones.
    std::vector<TrackRow> Rows(const QStringList& names) const {
        std::vector<TrackRow> rows;
        for (int i = 0; i < names.size(); ++i)
            rows.push_back(TrackRow{true, i + 1, names[i]});
        return rows;
    }
    QTemporaryDir work;
    cPluginManager plugins{QStringLiteral(SONVALE_TEST_BIN_DIR "/plugins/")};
    DiscImage img;
    QString out;
    Recorder listener;
    convert::StopFlag stop{false};

    // Runs the rip to its end and returns its outcome. The settings are taken by value because the
    // program folder is filled in here; a test that builds a RipWork itself has to set that
    // folder. A recorder given in "to" replaces the fixture's listener for this run.
    Ripped Rip(IWaveDataWriter* writer, const cdrip::CdToc& toc, const std::vector<TrackRow>& rows,
               RipSettings settings, Recorder* to = nullptr) {
        settings.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        // framed as the window and the CLI run it: Started ... Finished
        const convert::JobOutcome o =
            convert::Job::RunHere(RipWork(writer, toc, rows, settings), to ? *to : listener, stop);

        Ripped r;
        r.succeeded = o.Done();
        r.failed = o.Failed();
        r.cancelled = o.WasCancelled();
        // Only finished items give their file, in item order, so a failed or cancelled track never
        // appears in outputFiles.
        for (const convert::ItemResult& item : o.items)
            if (item.state == convert::ItemState::Done)
                r.outputFiles << item.output;
        return r;
    }
    // Parses a form's name with no further options. ParseFormatOptions takes the option list by
    // non-const reference, hence the named empty list.
    static convert::OutputChoice Choice(const char* format) {
        QStringList none;
        return convert::ParseFormatOptions(QString::fromLatin1(format), none);
    }
};

TEST_F(RipRun, WavRouteGivesTheTrackBytesWithNamesAndTagsFromTheLookup) {
    CddbTestServer server;
    // Plays both steps of a CDDB lookup. The query gets a 200 reply, one exact match with
    // category, disc id and "artist / album"; any other request gets the 210 entry, which ends
    // with a line holding a single dot.
    server.handler = [](const QByteArray& target) -> QByteArray {
        if (target.contains("cddb+query"))
            return "200 misc 1a02d403 邓丽君 / 淡淡幽情\r\n";
        // The second title carries slashes, a colon and parent folders, and the third is empty, so
        // cleaning of names and the fallback for a missing title are tested in the same run.
        return "210 misc 1a02d403\r\nTTITLE0=独上西楼\r\nTTITLE1=AC/DC: ../..\r\nTTITLE2=\r\n.\r\n";
    };
    cFreeDB client;
    client.Server = server.Base();
    client.TimeoutMs = 2000;
    const cdrip::CdToc toc = TocOf(img);
    const LookupResult found = LookupDisc(client, toc.CddbQueryCommand(), {});
    ASSERT_TRUE(found.ok) << found.message.toStdString();
    // The query command must arrive in the first request with its spaces sent as plus signs.
    // value(0) gives an empty entry if no request came, so that case fails here instead of
    // crashing.
    ASSERT_TRUE(server.targets.value(0).contains(toc.CddbQueryCommand().replace(u' ', u'+').toLatin1()));

    std::vector<TrackRow> rows =
        Rows({QStringLiteral("Track 01"), QStringLiteral("Track 02"), QStringLiteral("Track 03")});
    // Bounded by both lists, since a lookup may return fewer titles than the disc has tracks.
    for (size_t i = 0; i < rows.size() && i < found.titles.size(); ++i)
        rows[i].name = found.titles[i];
    rows[1].selected = true;

    RipSettings settings;
    settings.outputFolder = out;
    settings.artist = found.artist;
    settings.album = found.album;
    settings.genre = found.category;
    const Ripped outcome = Rip(plugins.WaveWriter(), toc, rows, settings);

    EXPECT_EQ(outcome.succeeded, 3);
    EXPECT_EQ(listener.Last(), QStringLiteral("全部抓取成功完成"));
    const QString folder = out + QStringLiteral("邓丽君/淡淡幽情/");
    // In the sorted order of FilesUnder, not in track order. The title "AC/DC: ../.." has to end
    // up as one file name without a slash, and the untitled track as "Track 3".
    const QStringList expected{folder + QStringLiteral("AC_DC_ ._.wav"),
                               folder + QStringLiteral("Track 3.wav"),
                               folder + QStringLiteral("独上西楼.wav")};
    EXPECT_EQ(FilesUnder(out), expected);
    // The same three files in track order, so that index i fits trackPcm, the rows and track
    // number i + 1.
    const QString files[] = {folder + QStringLiteral("独上西楼.wav"),
                             folder + QStringLiteral("AC_DC_ ._.wav"),
                             folder + QStringLiteral("Track 3.wav")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QByteArray bytes = ReadFile(files[i]);
        // Fatal, because the header check and the tag reading below make sense only for a file
        // with audio behind its header.
        ASSERT_GT(bytes.size(), 46);
        // An 18-byte format chunk ends with two zero bytes at 36, so "data" starts at 38 and the
        // audio at 46. The explicit length is needed because the literal begins with zero bytes,
        // where a plain C string would end.
        EXPECT_EQ(bytes.mid(36, 6), QByteArray("\0\0data", 6)) << "46-byte header of the writer";
        EXPECT_TRUE(DataChunk(bytes) == img.trackPcm[size_t(i)]) << "ripped bytes differ from the track";
        TagLib::RIFF::WAV::File wav(QFile::encodeName(files[i]).constData());
        ASSERT_TRUE(wav.hasID3v2Tag());
        EXPECT_EQ(Q(wav.ID3v2Tag()->artist()), QStringLiteral("邓丽君"));
        EXPECT_EQ(Q(wav.ID3v2Tag()->album()), QStringLiteral("淡淡幽情"));
        EXPECT_EQ(Q(wav.ID3v2Tag()->genre()), QStringLiteral("misc"));
        EXPECT_EQ(wav.ID3v2Tag()->track(), unsigned(i + 1));
        // The tag keeps the title as it was looked up, slashes and all. Only the file name is
        // cleaned.
        EXPECT_EQ(Q(wav.ID3v2Tag()->title()), rows[size_t(i)].name);
    }
    EXPECT_TRUE(listener.statuses.contains(QStringLiteral("已经完成 3")));
}

// A whole-disc FLAC with its CUE sheet (GBK, pregaps) rips like the disc:
// exact track audio, names from the sheet, and a lookup still wins.
TEST_F(RipRun, CueOverFlacRipsExactTracksNamedFromTheSheet) {
    sonvale::testing::AudioCueLayout layout;
    // The second track has a performer of its own and the third has neither title nor performer.
    // These lead to the three ways of naming checked below.
    layout.tracks = {{80, 0, 0, QStringLiteral("菊花台"), QStringLiteral("周杰伦")},
                     {113, 30, 0, QStringLiteral("青花瓷"), QStringLiteral("周杰伦 & 费玉清")},
                     {90, 12, 0, QString()}};
    layout.extension = QStringLiteral("flac");
    layout.encode = sonvale::testing::EncodeFlacWithFfmpeg;
    layout.text = sonvale::testing::CueText::Gbk;
    layout.performer = QStringLiteral("周杰伦");
    layout.album = QStringLiteral("依然范特西");
    layout.genre = QStringLiteral("Pop");
    layout.date = QStringLiteral("2006");
    const sonvale::testing::AudioCueImage cue =
        sonvale::testing::MakeAudioCueImage(work.path() + QStringLiteral("/flac"), layout);
    const cdrip::CdToc toc =
        cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{cue.cueFile, true, false}));
    ASSERT_EQ(toc.EntryCount(), 3) << Text(toc.ReadError()).toStdString();

    std::vector<TrackRow> rows = TrackRowsOf(toc);
    RipSettings settings;
    settings.outputFolder = out;
    // Copies the sheet's artist, album, genre and year into the settings and its titles and
    // performers into the rows. It has to run before the rip, which sees only these two.
    ApplyDiscText(toc, settings, rows);
    // The name TrackRowsOf gave the row survives when the sheet has no title for it.
    EXPECT_EQ(rows[2].name, QStringLiteral("Track 03")) << "a track the sheet leaves unnamed";
    const Ripped outcome = Rip(plugins.WaveWriter(), toc, rows, settings);
    EXPECT_EQ(outcome.succeeded, 3);
    const QString folder = out + QStringLiteral("周杰伦/依然范特西/");
    // A track by another performer is named and tagged with it, under the disc's artist.
    const QString files[] = {folder + QStringLiteral("菊花台.wav"),
                             folder + QStringLiteral("周杰伦 & 费玉清 - 青花瓷.wav"),
                             folder + QStringLiteral("Track 03.wav")};
    const QString artists[] = {QStringLiteral("周杰伦"), QStringLiteral("周杰伦 & 费玉清"),
                               QStringLiteral("周杰伦")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(DataChunk(ReadFile(files[i])) == cue.trackPcm[size_t(i)]) << "ripped bytes differ";
        TagLib::RIFF::WAV::File wav(QFile::encodeName(files[i]).constData());
        ASSERT_TRUE(wav.hasID3v2Tag());
        EXPECT_EQ(Q(wav.ID3v2Tag()->artist()), artists[i]);
        EXPECT_EQ(Q(wav.ID3v2Tag()->album()), QStringLiteral("依然范特西"));
        EXPECT_EQ(Q(wav.ID3v2Tag()->genre()), QStringLiteral("Pop"));
        EXPECT_EQ(wav.ID3v2Tag()->year(), 2006u);
    }
    // A lossless image gives no cause for a warning, so every box must be plain information.
    for (const auto& box : listener.boxes)
        EXPECT_EQ(box.kind, convert::MessageKind::Information) << box.text.toStdString();

    // A lookup replaces the sheet's names.
    LookupResult found;
    found.ok = true;
    found.artist = QStringLiteral("Jay Chou");
    found.album = QStringLiteral("Still Fantasy");
    found.category = QStringLiteral("rock");
    // One title for three rows: the first row is renamed and the others have to keep the sheet's
    // titles.
    found.titles = {QStringLiteral("Chrysanthemum")};
    ApplyLookup(found, settings, rows);
    EXPECT_EQ(settings.artist, QStringLiteral("Jay Chou"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Chrysanthemum"));
    EXPECT_EQ(rows[1].name, QStringLiteral("青花瓷"));
    // The row's own performer is cleared even though its title stays. Otherwise the second track
    // would still be tagged with the sheet's performer under the looked-up artist.
    EXPECT_TRUE(rows[1].artist.isEmpty()) << "the lookup's artist is the whole disc's";
}

// A lossy image is split too; the run says once that its tracks are re-encoded.
TEST_F(RipRun, LossyImageSaysSoOncePerRun) {
    sonvale::testing::AudioCueLayout layout;
    layout.tracks = {{75}, {75}, {75}};
    layout.extension = QStringLiteral("mp3");
    layout.fileType = QStringLiteral("MP3");
    // Needs an ffmpeg with the libmp3lame encoder on the path. If ffmpeg does not start, runs past
    // 60 seconds or exits with an error, the callback returns false.
    layout.encode = [](const QString& wav, const QString& mp3) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", mp3});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    const sonvale::testing::AudioCueImage cue =
        sonvale::testing::MakeAudioCueImage(work.path() + QStringLiteral("/mp3"), layout);
    const cdrip::CdToc toc =
        cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{cue.cueFile, true, false}));
    ASSERT_EQ(toc.EntryCount(), 3) << Text(toc.ReadError()).toStdString();
    RipSettings settings;
    settings.outputFolder = out;
    settings.choice = Choice("OGG");
    const Ripped outcome = Rip(plugins.WaveWriter(), toc, TrackRowsOf(toc), settings);
    EXPECT_EQ(outcome.succeeded, 3);
    // Counts the boxes holding exactly the image's note. Three tracks are ripped, so a note given
    // per track would count 3 instead of 1.
    int said = 0;
    for (const auto& box : listener.boxes)
        said += box.text == Text(toc.ImageNote()) ? 1 : 0;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(Text(toc.ImageNote()).contains(QStringLiteral("有损")));
    // A disc in a drive (or a CUE/BIN) has nothing to say.
    EXPECT_TRUE(Text(TocOf(img).ImageNote()).isEmpty());
}

TEST_F(RipRun, CancelDeletesThePartialFileAndEndsTheRun) {
    // Raises the flag from inside the run, at the first progress report above 0 percent. The first
    // track is then open and partly read, which is the state the clean-up has to deal with.
    listener.onBlock = [&] { stop = true; };
    RipSettings settings;
    settings.outputFolder = out;
    const Ripped outcome =
        Rip(plugins.WaveWriter(), TocOf(img), Rows({QStringLiteral("A"), QStringLiteral("B")}), settings);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.succeeded, 0);
    // FilesUnder includes hidden names, so this also rules out a leftover ".part" file.
    EXPECT_TRUE(FilesUnder(out).isEmpty()) << FilesUnder(out).join(u' ').toStdString();
    EXPECT_TRUE(listener.statuses.contains(QStringLiteral("已取消")));
    for (const auto& b : listener.boxes)
        EXPECT_NE(b.text, QStringLiteral("全部抓取成功完成"));
}

TEST_F(RipRun, BadInputGetsAClearMessageAndWritesNothingOutside) {
    RipSettings settings;
    settings.outputFolder = out;
    // Each case is stored as a function and run only in the loop below, after the listener has
    // been cleared for it.
    struct Case {
        const char* name;
        std::function<Ripped()> run;
        const char* message;
    };
    const cdrip::CdToc toc = TocOf(img);
    const Case cases[] = {
        {"no rows", [&] { return Rip(plugins.WaveWriter(), toc, {}, settings); }, "没有可供您抓取的音轨"},
        {"nothing selected",
         [&] {
             auto rows = Rows({QStringLiteral("A"), QStringLiteral("B")});
             for (auto& r : rows)
                 r.selected = false;
             return Rip(plugins.WaveWriter(), toc, rows, settings);
         },
         "您还没有选择要抓取的音轨"},
        {"unwritable output folder",
         [&] {
             // A regular file stands where a folder of the output path would have to be, so the
             // folder cannot be created, whatever rights the test runs with. The file stays
             // behind, which is why the last check allows it.
             QFile blocker(work.path() + QStringLiteral("/file"));
             blocker.open(QIODevice::WriteOnly);
             RipSettings s = settings;
             s.outputFolder = work.path() + QStringLiteral("/file/out/");
             return Rip(plugins.WaveWriter(), toc, Rows({QStringLiteral("A")}), s);
         },
         "抓取结束：0 个音轨成功，1 个音轨失败"},
        {"format not available",
         [&] {
             RipSettings s = settings;
             s.choice = Choice("APE");
             // The engine is a process-wide setting. It is put back before the lambda returns, or
             // later APE tests in this process would find none.
             ApeEngine* installed = GetApeEngine();
             SetApeEngine(nullptr);
             const Ripped r = Rip(plugins.WaveWriter(), toc, Rows({QStringLiteral("A")}), s);
             SetApeEngine(installed);
             return r;
         },
         "在抓取音轨的过程中出现错误: APE 格式不可用 (APE not available)"},
        {"no writer", [&] { return Rip(nullptr, toc, Rows({QStringLiteral("A")}), settings); },
         "没有可用的写入插件，无法抓取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one listener. Without this, a case that gives no message would be judged
        // by the message of the case before it.
        listener.boxes.clear();
        const Ripped o = c.run();
        EXPECT_EQ(o.succeeded, 0);
        EXPECT_EQ(listener.Last(), QString::fromUtf8(c.message));
        EXPECT_TRUE(FilesUnder(out).isEmpty());
    }
    // Beside the output folder only the image's own files exist.
    for (const QString& f : FilesUnder(work.path()))
        EXPECT_TRUE(f.startsWith(work.path() + QStringLiteral("/disc/")) ||
                    f == work.path() + QStringLiteral("/file"))
            << f.toStdString();
    EXPECT_TRUE(FilesUnder(PrivateTempFolder()).isEmpty()) << "no rip file left in the temporary folder";
}

// The real WAV writer, but the first name it is given turns into a folder just
// before it opens it: the claimed name was lost to something else.
struct NameLostWriter : IWaveDataWriter {
    // Not owned, and has to be set before the run, since every method calls through it.
    IWaveDataWriter* real = nullptr;
    bool lost = false;
    std::string FileExtension() const override { return real->FileExtension(); }
    void SetArtist(const std::string& v) override { real->SetArtist(v); }
    void SetTitle(const std::string& v) override { real->SetTitle(v); }
    void SetTrackNumber(const std::string& v) override { real->SetTrackNumber(v); }
    void SetYear(const std::string& v) override { real->SetYear(v); }
    void SetAlbum(const std::string& v) override { real->SetAlbum(v); }
    void SetGenre(const std::string& v) override { real->SetGenre(v); }
    void SetComment(const std::string& v) override { real->SetComment(v); }
    bool OpenFile(const std::string& file) override {
        // Deletes the file already claimed under this name and puts a folder in its place, so the
        // real writer's open fails with "Is a directory". Later calls go straight through, which
        // lets the second track succeed.
        if (!lost) {
            lost = true;
            const QString name = QString::fromStdString(file);
            QFile::remove(name);
            QDir().mkpath(name);
        }
        return real->OpenFile(file);
    }
    int32_t WriteWavData(const void* b, int32_t n) override { return real->WriteWavData(b, n); }
    void CloseFile() override { real->CloseFile(); }
};

TEST_F(RipRun, WriterThatCannotOpenItsFileGivesTheTrackUp) {
    RipSettings settings;
    settings.outputFolder = out;
    NameLostWriter writer;
    writer.real = plugins.WaveWriter();
    const Ripped o = Rip(&writer, TocOf(img), Rows({QStringLiteral("A"), QStringLiteral("B")}), settings);
    // What took the name's place is not the run's to remove.
    QDir(out + QStringLiteral(".A.wav.part")).removeRecursively();
    // Checked only after the folder left under the partial name is removed, so the listing at the
    // end shows just what the run itself left.
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(o.succeeded, 1) << "the run goes on with the next track";
    // Exactly two: the warning for track A and the summary. It is fatal because both are indexed
    // below.
    ASSERT_EQ(listener.boxes.size(), 2u);
    // The message names the final file, A.wav, although the writer was handed the partial name
    // ".A.wav.part". The reason in brackets is the system's text for the failed open.
    EXPECT_EQ(listener.boxes[0].text,
              QStringLiteral("无法打开写入文件. (Is a directory) (%1A.wav)").arg(out));
    EXPECT_EQ(listener.boxes[0].kind, convert::MessageKind::Warning);
    EXPECT_EQ(listener.boxes[1].text, QStringLiteral("抓取结束：1 个音轨成功，1 个音轨失败"));
    EXPECT_EQ(FilesUnder(out), QStringList{out + QStringLiteral("B.wav")});
}

// The first track's rip file hits the file size limit (as a full disk would);
// the limit is lifted once that track is over. Run in a child process.
[[noreturn]] void RipWithFullDisk(const std::function<Ripped(Recorder&)>& rip, const QString& out) {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the run can report like any other write error.
    std::signal(SIGXFSZ, SIG_IGN);
    // Changes only the soft limit and keeps the hard one as read. Lowering the hard limit would be
    // final for an ordinary user, and the limit could not be lifted after the first track.
    auto setLimit = [](rlim_t bytes) {
        rlimit l{};
        getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    };
    struct FreeAfterFirst : Recorder {
        std::function<void()> free;
        // Called as each item ends. Index 0 is track A, so B is ripped without a limit.
        void ItemFinished(int index, const convert::ItemResult&) override {
            if (index == 0)
                free();
        }
    } rec;
    // Must be set before the run starts, as calling an empty std::function throws.
    rec.free = [&] { setLimit(RLIM_INFINITY); };
    // 75 sectors of 2352 bytes plus the 46-byte header make 176446 bytes, so writing breaks off a
    // little past the middle of the track.
    setLimit(100000); // track A's rip file is 176446 bytes
    const Ripped o = rip(rec);
    // The child reports through its exit code and stderr, because a failed expectation recorded in
    // its memory would not reach the parent. Every problem found is added, so one run shows them
    // all.
    std::string failures;
    if (o.failed != 1 || o.succeeded != 1)
        failures += "expected one failed and one ripped track\n";
    // Both texts must be in the same box: what went wrong and the system's reason for EFBIG.
    const bool named = std::any_of(rec.boxes.begin(), rec.boxes.end(), [](const Recorder::Box& b) {
        return b.text.contains(QStringLiteral("写入数据时错误")) &&
               b.text.contains(QStringLiteral("File too large"));
    });
    if (!named)
        failures += "no message names the write error and its reason\n";
    if (FilesUnder(out) != QStringList{out + QStringLiteral("B.mp3")})
        failures += "left: " + FilesUnder(out).join(u' ').toStdString() + "\n";
    std::fputs(failures.c_str(), stderr);
    std::fflush(stderr);
    // Ends the child without running destructors. The fixture's temporary folder therefore stays
    // in place for the parent, which looks into it afterwards.
    std::_Exit(failures.empty() ? 0 : 1);
}

TEST_F(RipRun, RipFileThatCannotBeWrittenGivesTheTrackUpAndTheRunGoesOn) {
    RipSettings settings;
    settings.outputFolder = out;
    settings.choice = Choice("mp3");
    const cdrip::CdToc toc = TocOf(img);
    // Takes the recorder from the caller, as the child needs its own kind, the one that lifts the
    // limit.
    auto rip = [&](Recorder& rec) {
        return Rip(plugins.WaveWriter(), toc, Rows({QStringLiteral("A"), QStringLiteral("B")}), settings,
                   &rec);
    };
    // The child's messages and counters are lost with it, but its files remain, so the parent can
    // check the folders again. The empty pattern accepts any output on stderr; only the exit code
    // decides.
    EXPECT_EXIT(RipWithFullDisk(rip, out), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(FilesUnder(out), QStringList{out + QStringLiteral("B.mp3")});
    EXPECT_TRUE(FilesUnder(PrivateTempFolder()).isEmpty()) << "no rip file is left behind";
}

TEST_F(RipRun, HostileTitleStaysInsideTheOutputFolder) {
    RipSettings settings;
    settings.outputFolder = out;
    // Artist and album become folder names. Used as they are, they would lead out of the output
    // folder; the expected paths turn them into "_" and "__._".
    settings.artist = QStringLiteral("..");
    settings.album = QStringLiteral("../../..");
    // The first title mixes parent folders with control characters, the second is only a separator
    // and the third only a dot. None of them is usable as a file name unchanged.
    auto rows = Rows({QStringLiteral("../\x01\x1f/.."), QStringLiteral("/"), QStringLiteral(".")});
    const Ripped o = Rip(plugins.WaveWriter(), TocOf(img), rows, settings);
    EXPECT_EQ(o.succeeded, 3) << listener.Last().toStdString();
    // Searches the whole temporary tree rather than just the output folder, since a file that got
    // out would be one or more levels above it.
    const QStringList files = FilesUnder(work.path());
    QStringList outside;
    for (const QString& f : files)
        if (!f.startsWith(out) && !f.startsWith(work.path() + QStringLiteral("/disc/")))
            outside << f;
    EXPECT_TRUE(outside.isEmpty()) << outside.join(u' ').toStdString();
    // "." and "/" both clean to "_": the later WAV takes the next free name.
    EXPECT_EQ(FilesUnder(out),
              (QStringList{out + QStringLiteral("_/__._/_.wav"), out + QStringLiteral("_/__._/__.wav"),
                           out + QStringLiteral("_/__._/_____.wav")}))
        << "no part is hidden";
}

TEST_F(RipRun, UnreadableTrackIsGivenUpAndTheRunGoesOn) {
    // The table has to be read while the image is still whole. The run then starts from a valid
    // table and meets the failure only when it reads audio.
    const cdrip::CdToc toc = TocOf(img);
    QFile::remove(img.binFile); // the disc vanished after its table was read
    RipSettings settings;
    settings.outputFolder = out;
    const Ripped o =
        Rip(plugins.WaveWriter(), toc, Rows({QStringLiteral("A"), QStringLiteral("B")}), settings);
    EXPECT_EQ(o.failed, 2);
    EXPECT_TRUE(FilesUnder(out).isEmpty()) << "no header-only files left behind";
    // Fatal, so that the box read on the next line is sure to exist.
    ASSERT_GE(listener.boxes.size(), 3u);
    EXPECT_TRUE(listener.boxes[0].text.startsWith(QStringLiteral("无法读取音轨 1")));
}

// Seconds of audio in a file as FFmpeg decodes it (VOX is headerless 4-bit at 8000 Hz).
double DecodedSeconds(const QString& file) {
    // Two samples to the byte and 8000 samples a second: 6000 bytes are 12000 samples or 1.5
    // seconds.
    if (file.endsWith(QLatin1String(".vox")))
        return QFileInfo(file).size() * 2 / 8000.0;
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=sample_rate"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    p.waitForFinished(30000);
    // Output that is not a number, or none because ffprobe failed, becomes 0 here and leads to the
    // result -1, which no expected length comes near.
    const int rate = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt();
    QProcess d;
    // Decodes to raw 16-bit mono on standard output. Mixing down to one channel makes the division
    // by 2 bytes and the rate right for mono and stereo files alike.
    d.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-ac"),
             QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    d.waitForFinished(30000);
    const qint64 bytes = d.readAllStandardOutput().size();
    return rate > 0 ? bytes / 2.0 / rate : -1;
}

// Joins the fixture with the name of a form as parameter, so the test below runs once per form,
// each time with folders and listener of its own.
class RipRouteOutput : public RipRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(RipRouteOutput, DecodesToTheTrackLengthAndIsTagged) {
    const QString format = QString::fromLatin1(GetParam());
    const convert::OutputChoice choice = Choice(GetParam());
    // Without an engine there is nothing to convert with. A skip keeps that apart from a failure.
    if (choice.row == convert::kRowAPE && !GetApeEngine())
        GTEST_SKIP() << "no APE engine in this build";

    RipSettings settings;
    settings.outputFolder = out;
    settings.choice = choice;
    settings.artist = QStringLiteral("歌手");
    settings.album = QStringLiteral("专辑");
    settings.genre = QStringLiteral("Pop");
    auto rows = Rows({QStringLiteral("One"), QStringLiteral("标题")});
    // Only the second track is ripped. That is why trackPcm[1] and track number 2 are expected
    // below although a single file comes out.
    rows[0].selected = false;
    // The counter is read right before and after the run, so the difference is what ripping and
    // converting wrote.
    const qint64 before = BytesWritten();
    const Ripped o = Rip(plugins.WaveWriter(), TocOf(img), rows, settings);
    const qint64 written = BytesWritten() - before;
    ASSERT_EQ(o.succeeded, 1) << listener.Last().toStdString();
    ASSERT_EQ(o.outputFiles.size(), 1);
    const QString file = o.outputFiles.front();
    // The track is written once as WAV and once in its form; its names go in
    // with the audio, not in a second copy of it.
    const qint64 wav = 44 + img.trackPcm[1].size();
    // For this track the WAV counts as 44 + 265776 = 265820 bytes. What remains after taking off
    // the WAV and the output must stay below 4096, which leaves room for small rewrites such as
    // headers and tags.
    EXPECT_LT(written - wav - QFileInfo(file).size(), 4096) << "bytes written beyond the WAV and the output";
    // The expected name comes from the same routing function the RipRoutes test pins down. The
    // temporary folder can be left empty, as only finalFile is used.
    EXPECT_EQ(file, MakeRipRoute(choice, out, QString(), QStringLiteral("歌手/专辑/标题")).finalFile);
    EXPECT_EQ(FilesUnder(out), QStringList{file});
    EXPECT_TRUE(FilesUnder(PrivateTempFolder()).isEmpty()) << "temporary files left";
    // The progress line names the file really written.
    EXPECT_TRUE(
        listener.statuses.filter(QStringLiteral("正在抓取")).value(0).endsWith(file + QStringLiteral("...")))
        << listener.statuses.join(u'|').toStdString();

    // CD audio has 44100 samples a second in two channels of two bytes, 176400 bytes: 265776 bytes
    // last about 1.507 seconds.
    const double expected = img.trackPcm[1].size() / 176400.0;
    // Encoders work in whole frames and may pad the end. An MP3 frame of 1152 samples is about
    // 0.026 seconds at 44100 Hz, so 0.06 allows for about two.
    EXPECT_NEAR(DecodedSeconds(file), expected, 0.06) << "decoded length differs from the track";

    const QByteArray name = QFile::encodeName(file);
    // Only these three forms have their tags read back here. The others are covered by the checks
    // above.
    if (format == QLatin1String("MP3")) {
        TagLib::MPEG::File f(name.constData());
        ASSERT_TRUE(f.hasID3v2Tag());
        EXPECT_EQ(Q(f.ID3v2Tag()->title()), QStringLiteral("标题"));
        EXPECT_EQ(Q(f.ID3v2Tag()->artist()), QStringLiteral("歌手"));
        EXPECT_EQ(f.ID3v2Tag()->track(), 2u);
    } else if (format == QLatin1String("OGG")) {
        TagLib::Ogg::Vorbis::File f(name.constData());
        ASSERT_TRUE(f.isValid());
        EXPECT_EQ(Q(f.tag()->title()), QStringLiteral("标题"));
        EXPECT_EQ(Q(f.tag()->album()), QStringLiteral("专辑"));
        EXPECT_EQ(Q(f.tag()->genre()), QStringLiteral("Pop"));
        EXPECT_EQ(f.tag()->track(), 2u);
        EXPECT_EQ(Q(f.tag()->comment()), kTagComment);
        EXPECT_EQ(Q(f.tag()->properties()["ENCODER"].toString()), kOggEncoderText);
    } else if (format == QLatin1String("APE")) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The tag is an ID3v1 block, the last 128 bytes of the file: "TAG", then title at 3,
        // artist at 33, album at 63, comment at 97 and the track number at 126.
        ASSERT_TRUE(f.seek(f.size() - 128));
        const QByteArray tag = f.read(128);
        EXPECT_TRUE(tag.startsWith("TAG"));
        // Fixed-width fields: space-padded text.
        auto field = [&tag](int at) { return QString::fromUtf8(tag.mid(at, 30).constData()).trimmed(); };
        EXPECT_EQ(field(3), QStringLiteral("标题"));
        EXPECT_EQ(field(33), QStringLiteral("歌手"));
        EXPECT_EQ(field(63), QStringLiteral("专辑"));
        // The text takes 27 bytes in UTF-8 and the comment has 28 when a track number is stored.
        // The next Chinese character needs three bytes and no longer fits, so the cut falls
        // between characters.
        EXPECT_EQ(field(97), QStringLiteral("由 Sonvale 5.0－全能转")) << "the comment, cut to its field";
        EXPECT_EQ(int(quint8(tag[126])), 2);
    }
}

// The names must be spelled in capitals, as the test compares them with "MP3", "OGG" and "APE" to
// choose its tag checks.
INSTANTIATE_TEST_SUITE_P(Forms, RipRouteOutput,
                         ::testing::Values("MP3", "OGG", "WMA", "AAC", "APE", "ACM", "AC3", "AMR", "VOX",
                                           "IMA"));

TEST_F(RipRun, SecondMp3OfTheSameTitleGetsAnUnderscore) {
    RipSettings settings;
    settings.outputFolder = out;
    settings.choice = Choice("MP3");
    // The second round finds Same.mp3 from the first and has to leave it in place. The assertion
    // sits in the loop so that a failed first rip is not taken for a naming error.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Rip(plugins.WaveWriter(), TocOf(img), Rows({QStringLiteral("Same")}), settings).succeeded,
                  1)
            << listener.Last().toStdString();
    EXPECT_EQ(FilesUnder(out),
              (QStringList{out + QStringLiteral("Same.mp3"), out + QStringLiteral("Same_.mp3")}));
}

// ReplayGain on a disc: each track's gain, one album gain for the disc, and
// the disc's own tags beside them; a WAV rip measured as it is read.
TEST_F(RipRun, AlbumGainCoversTheDisc) {
    for (const char* form : {"OGG", "WAV"}) {
        SCOPED_TRACE(form);
        // Removes the folder itself along with the first form's files, so it has to be made again
        // before the second form is ripped.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        RipSettings settings;
        settings.outputFolder = out;
        settings.choice = Choice(form);
        settings.album = QStringLiteral("专辑");
        settings.replayGain = convert::ReplayGainMode::Album;
        const Ripped r = Rip(plugins.WaveWriter(), TocOf(img),
                             Rows({QStringLiteral("一"), QStringLiteral("二")}), settings);
        ASSERT_EQ(r.succeeded, 2) << listener.Last().toStdString();
        ASSERT_EQ(r.outputFiles.size(), 2);
        QString album;
        for (const QString& file : r.outputFiles) {
            const tags::TagSet t = tags::ReadTags(file);
            EXPECT_TRUE(t.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")).endsWith(QLatin1String(" dB")))
                << file.toStdString();
            EXPECT_FALSE(t.Value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).isEmpty());
            EXPECT_EQ(t.Value(QStringLiteral("ALBUM")), QStringLiteral("专辑"));
            // Takes the first file's value as the one the others must match. If no file has the
            // tag, the comparisons hold with empty strings, and the check after the loop is what
            // catches it.
            if (album.isEmpty())
                album = t.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"));
            EXPECT_EQ(t.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")), album);
        }
        EXPECT_FALSE(album.isEmpty());
    }
}

TEST_F(RipRun, CancelDuringConversionDeletesBothFilesAndOpensNoFurtherTrack) {
    // Waits for progress above 0, when the finished WAV lies in the temporary folder and the
    // output has been begun. Both have to go on cancelling.
    listener.onConvert = [&](int p) {
        if (p > 0)
            stop = true;
    };
    RipSettings settings;
    settings.outputFolder = out;
    settings.choice = Choice("OGG");
    const Ripped o =
        Rip(plugins.WaveWriter(), TocOf(img), Rows({QStringLiteral("A"), QStringLiteral("B")}), settings);
    EXPECT_TRUE(o.cancelled);
    EXPECT_EQ(o.succeeded, 0);
    EXPECT_TRUE(FilesUnder(out).isEmpty()) << FilesUnder(out).join(u' ').toStdString();
    EXPECT_TRUE(FilesUnder(PrivateTempFolder()).isEmpty()) << "rip file left";
    EXPECT_TRUE(listener.statuses.contains(QStringLiteral("已取消")));
    // The status for a track is sent when its rip begins, so the absence of one for track 2 shows
    // that the run did not go on to it.
    for (const QString& s : listener.statuses)
        EXPECT_FALSE(s.startsWith(QStringLiteral("正在抓取 音轨2"))) << "the run ends at the cancelled track";
}

// An APE engine that copies, and fails on the files named in refuse.
struct ScriptedApeEngine : ApeEngine {
    // Parts of a path, matched with contains(), so they also fit the temporary name a file has
    // while it is written. Left empty, nothing is refused.
    QString refuseCompress, refuseTag;
    bool Compress(const QString& in, const QString& out, int, const Progress&, const std::atomic<bool>&,
                  int) override {
        // Leaves a few bytes behind before throwing, as a real encoder does when the disk fails
        // halfway. A run that merely caught the error would leave this file in the output folder.
        if (!refuseCompress.isEmpty() && out.contains(refuseCompress)) {
            QFile partial(out);
            partial.open(QIODevice::WriteOnly);
            partial.write("half");
            throw ApeError(1003, "I/O write error");
        }
        // Into the name claimed for it, as the real engine writes.
        QFile src(in), dst(out);
        // Opens the target over the file already there instead of making a new name. The copy is
        // the WAV's bytes under an .ape name, which is enough for tests that look only at which
        // files exist.
        return src.open(QIODevice::ReadOnly) && dst.open(QIODevice::WriteOnly) &&
               dst.write(src.readAll()) >= 0;
    }
    bool Decompress(const QString&, const QString&, const Progress&, const std::atomic<bool>&) override {
        return false;
    }
    void SetId3(const QString& file, const QString&, const QString&, const QString&,
                const QString&) override {
        // Runs on a file that is already complete, so the failure comes later than the one in
        // Compress. When it does not refuse, it writes no tag.
        if (!refuseTag.isEmpty() && file.contains(refuseTag))
            throw ApeError(5004, "bad track number");
    }
};

TEST_F(RipRun, FailedConversionGivesOneTrackUpAndTheRunGoesOn) {
    ScriptedApeEngine engine;
    engine.refuseCompress = QStringLiteral("B.ape");
    ApeEngine* installed = GetApeEngine();
    // The engine is a local object and the setting is process-wide, so it is put back right after
    // the run and before the checks. Left in place, it would be a dangling pointer for the next
    // test.
    SetApeEngine(&engine);
    RipSettings settings;
    settings.outputFolder = out;
    settings.choice = Choice("APE");
    const Ripped o = Rip(plugins.WaveWriter(), TocOf(img),
                         Rows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}), settings);
    SetApeEngine(installed);
    EXPECT_EQ(o.succeeded, 2);
    EXPECT_EQ(o.failed, 1);
    EXPECT_FALSE(o.cancelled);
    // B fails between two good tracks, so this shows both that its partial file is gone and that
    // the run went on to C.
    EXPECT_EQ(FilesUnder(out), (QStringList{out + QStringLiteral("A.ape"), out + QStringLiteral("C.ape")}))
        << "the failed track's partial output is removed";
    EXPECT_TRUE(FilesUnder(PrivateTempFolder()).isEmpty());
    // The engine's own words have to reach the user in some box; which one is left open.
    EXPECT_TRUE(std::any_of(listener.boxes.begin(), listener.boxes.end(), [](const Recorder::Box& b) {
        return b.text.contains(QStringLiteral("I/O write error"));
    }));
}

TEST_F(RipRun, FailedTagStepGivesOneTrackUp) {
    // A tag that cannot be written (the APE engine refuses a track number).
    ScriptedApeEngine engine;
    // Compression of B succeeds and only tagging fails. The whole converted file must then be
    // removed, because a track without its tags counts as failed.
    engine.refuseTag = QStringLiteral("B.ape");
    ApeEngine* installed = GetApeEngine();
    SetApeEngine(&engine);
    RipSettings settings;
    settings.outputFolder = out;
    settings.choice = Choice("APE");
    const Ripped o = Rip(plugins.WaveWriter(), TocOf(img),
                         Rows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}), settings);
    SetApeEngine(installed);
    EXPECT_EQ(o.succeeded, 2);
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(FilesUnder(out), (QStringList{out + QStringLiteral("A.ape"), out + QStringLiteral("C.ape")}));
    EXPECT_EQ(listener.Last(), QStringLiteral("抓取结束：2 个音轨成功，1 个音轨失败"));
}

TEST_F(RipRun, RunsAsAJobOnAWorkerThread) {
    RipSettings settings;
    settings.outputFolder = out;
    settings.choice = Choice("WAV");
    // Rip() normally fills this in, but here the job is built directly.
    settings.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
    convert::Job job(RipWork(plugins.WaveWriter(), TocOf(img),
                             Rows({QStringLiteral("A"), QStringLiteral("B")}), settings));
    convert::JobOutcome outcome;
    bool finished = false;
    // Keeps a copy of the outcome, to show that the signal carries the result as well as Outcome()
    // does.
    QObject::connect(&job, &convert::Job::finished, [&](const convert::JobOutcome& o) {
        outcome = o;
        finished = true;
    });
    job.Start();
    ASSERT_TRUE(job.Wait());
    // Wait() blocks this thread without running its event loop, so the signal is still pending
    // here. Without this call, finished would stay false.
    QCoreApplication::processEvents(); // the queued finished signal
    ASSERT_TRUE(finished);
    EXPECT_TRUE(outcome.Success());
    EXPECT_EQ(FilesUnder(out), (QStringList{out + QStringLiteral("A.wav"), out + QStringLiteral("B.wav")}));
    EXPECT_TRUE(DataChunk(ReadFile(out + QStringLiteral("B.wav"))) == img.trackPcm[1]);

    // Cancelled before it starts: no track is opened.
    convert::Job cancelled(RipWork(plugins.WaveWriter(), TocOf(img), Rows({QStringLiteral("C")}), settings));
    // Cancelling comes before Start(), so the job has to remember the request. Starting it must
    // neither clear the flag nor create C.wav.
    cancelled.Cancel();
    cancelled.Start();
    ASSERT_TRUE(cancelled.Wait());
    EXPECT_TRUE(cancelled.Outcome().WasCancelled());
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("C.wav")));
}

// Checks names only: the folders do not exist and nothing is written. A WAV rip goes straight to
// its final place, while the other forms are ripped to the temporary folder under the last part of
// the name and converted from there.
TEST(RipRoutes, TableOfTheElevenForms) {
    const QString out = QStringLiteral("/o/");
    const QString tmp = QStringLiteral("/t/");
    struct Row {
        const char *format, *rip, *final;
    };
    // ACM and IMA also end in .wav, so they carry a suffix that keeps them apart from a plain WAV
    // rip of the same track.
    const Row rows[] = {
        {"WAV", "/o/A/B.wav", "/o/A/B.wav"},   {"MP3", "/t/B.wav", "/o/A/B.mp3"},
        {"OGG", "/t/B.wav", "/o/A/B.ogg"},     {"WMA", "/t/B.wav", "/o/A/B.wma"},
        {"AAC", "/t/B.wav", "/o/A/B.aac"},     {"APE", "/t/B.wav", "/o/A/B.ape"},
        {"ACM", "/t/B.wav", "/o/A/B_ACM.wav"}, {"AC3", "/t/B.wav", "/o/A/B.ac3"},
        {"AMR", "/t/B.wav", "/o/A/B.awb"},     {"VOX", "/t/B.wav", "/o/A/B.vox"},
        {"IMA", "/t/B.wav", "/o/A/B_IMA.wav"},
    };
    for (const Row& r : rows) {
        QStringList none;
        const RipRoute route = MakeRipRoute(convert::ParseFormatOptions(QString::fromLatin1(r.format), none),
                                            out, tmp, QStringLiteral("A/B"));
        EXPECT_EQ(route.ripFile, QString::fromLatin1(r.rip)) << r.format;
        EXPECT_EQ(route.finalFile, QString::fromLatin1(r.final)) << r.format;
    }
    // The form's options can change the extension: AMR gives .awb by default and .amr at a rate of
    // 8000.
    QStringList narrow{QStringLiteral("--rate"), QStringLiteral("8000")};
    EXPECT_EQ(MakeRipRoute(convert::ParseFormatOptions(QStringLiteral("amr"), narrow), out, tmp,
                           QStringLiteral("x"))
                  .finalFile,
              QStringLiteral("/o/x.amr"));
}

TEST(CdSettings, MarkerFileAndImagesOfTheIniReachTheComponent) {
    QTemporaryDir dir;
    const DiscImage img = MakeDiscImage(dir.path() + QStringLiteral("/disc"), {75});
    QDir().mkpath(dir.path() + QStringLiteral("/prog"));
    QFile ini(dir.path() + QStringLiteral("/prog/cdrip.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The path is relative to the folder of the INI file, so from prog/ it leads to disc/disc.cue
    // beside it. The settings must hand it on as an absolute path.
    ini.write("[Images]\nImage1=../disc/disc.cue\n");
    // Closing flushes the text to disk. Without it the reader below could find an empty file.
    ini.close();
    const QString prog = dir.path() + QStringLiteral("/prog/");
    CdSettings s = ReadCdSettings(prog, prog + QStringLiteral("cdrip.ini"));
    EXPECT_FALSE(s.passThrough);
    EXPECT_EQ(s.images, QStringList{QFileInfo(img.cueFile).absoluteFilePath()});
    // An empty file is enough: passThrough follows from its presence in the program folder, as the
    // same INI read before and after shows.
    QFile marker(prog + QStringLiteral("wnaspi32.dll"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(ReadCdSettings(prog, prog + QStringLiteral("cdrip.ini")).passThrough);
    const cdrip::CdDriveList list = DriveListFromSettings(prog);
    EXPECT_TRUE(list.PassThrough());
    // Guards the lookup below, which needs at least one entry.
    ASSERT_GE(list.DriveCount(), 1);
    // Drives are numbered from 1, so the count is also the number of the last one. The image is
    // looked for there because real drives of the machine may come before it.
    EXPECT_EQ(list.Drive(list.DriveCount()).Source().location, s.images.front());
}

// The tests need their own main for the application object, which the event handling in the worker
// thread test relies on.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Requests to the loopback server must go there directly, whatever proxy the machine has set.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
#ifdef SONVALE_HAVE_APE_ADAPTER
    // Has to happen before the tests run, since they ask GetApeEngine() whether the APE form can
    // be tested and put this engine back after swapping it.
    SetApeEngine(&sonvale::ape::DefaultApeEngine());
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
