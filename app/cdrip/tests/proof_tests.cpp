// A rip that proves itself: AccurateRip verdicts from a fixture server, the
// read offset corrected, bad sectors shown, test and copy, and the log, CUE
// sheet and playlist beside the tracks, read back.
#include "ArTestServer.h"
#include "DiscImageFixture.h"

#include <sonvale/cdrip/AccurateRip.h>
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/common/Ini.h>
#include <sonvale/convert/FormatOptions.h>
#include <sonvale/ripper/OffsetFind.h>
#include <sonvale/ripper/PluginManager.h>
#include <sonvale/ripper/RipRun.h>
#include <sonvale/ripper/RipSettingsStore.h>
#include <sonvale/ripper/VerifyDisc.h>
#include <sonvale/text/Text.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QTemporaryDir>

using namespace sonvale;
using sonvale::testing::ArTestServer;
using sonvale::testing::DbarFile;
using sonvale::testing::DiscImage;
using sonvale::testing::MakeDiscImage;

namespace {

// The AccurateRip checksums of one track: both versions over the track, and the one of frame 450
// that serves to find a drive's offset.
struct Sums {
    uint32_t v1, v2, f450;
};

// Each track's checksums from the image's own samples.
std::vector<Sums> SumsOf(const DiscImage& img) {
    std::vector<Sums> out;
    for (size_t i = 0; i < img.trackPcm.size(); ++i) {
        const QByteArray& pcm = img.trackPcm[i];
        // Four bytes make one stereo sample of 16 bits. The two flags tell the first and the last
        // track, where AccurateRip leaves out samples at the disc's edges; the sums would not
        // match the database's without them.
        cdrip::AccurateRipChecksum c(pcm.size() / 4, i == 0, i + 1 == img.trackPcm.size());
        c.Add(reinterpret_cast<const unsigned char*>(pcm.constData()), size_t(pcm.size()));
        out.push_back({c.V1(), c.V2(), c.Frame450()});
    }
    return out;
}

// A plain bitwise CRC-32, to check the test and copy CRCs by.
uint32_t PlainCrc32(const QByteArray& b) {
    // The reflected CRC-32, bit by bit. The expression 0u - (crc & 1u) is all ones when the lowest
    // bit is set and zero otherwise, so the polynomial is mixed in just for a set bit. Being
    // written apart from the ripper's own code, it can catch a mistake there.
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : b) {
        // The cast matters where char is signed: the byte 0xFF would otherwise widen to 0xFFFFFFFF
        // and disturb the upper bits.
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct Listener : convert::JobListener {
    std::vector<convert::JobMessage> messages;
    void Message(const convert::JobMessage& m) override { messages.push_back(m); }
    bool Said(MessageCode code) const {
        return std::any_of(messages.begin(), messages.end(),
                           [code](const convert::JobMessage& m) { return m.text.code == code; });
    }
};

// A file that cannot be opened gives an empty array, the same as an empty file, so the checks on
// its content are what report it.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rips a small image of three tracks whose samples are known, so every checksum expected can be
// computed from the image. SetUp leaves the ids and sums ready, from which the tests build their
// database answers; the tests then change the settings, the server or the simulated drive.
class RipProofTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugins.AddPlugin(kWavWriterProgId));
        img = MakeDiscImage(work.path() + QStringLiteral("/disc"), {80, 61, 90});
        toc = cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{img.cueFile, true}));
        out = work.path() + QStringLiteral("/out/");
        QDir().mkpath(out);
        disc = AccurateRipIdsOf(toc);
        sums = SumsOf(img);
    }
    // A simulation is registered by the image's path, outside the fixture's members, so it is
    // taken back here whatever the test did.
    void TearDown() override { cdrip::SimulateDrive(img.cueFile, {}); }

    // Takes the settings by value and overwrites the folder, album and artist, so a caller's
    // values for these have no effect. The rows are numbered from 1, as the entries of the table
    // of contents are, and titled T1, T2, T3.
    convert::JobOutcome Rip(RipSettings settings, Listener& listener) {
        settings.outputFolder = out;
        settings.album = QStringLiteral("Album");
        settings.artist = QStringLiteral("Artist");
        settings.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        std::vector<TrackRow> rows;
        for (int i = 1; i <= toc.EntryCount(); ++i)
            rows.push_back(TrackRow{true, i, QStringLiteral("T%1").arg(i)});
        return convert::Job::RunHere(RipWork(plugins.WaveWriter(), toc, rows, settings), listener, stop);
    }
    // The folder of the album: where its first track went.
    static QString AlbumFolder(const convert::JobOutcome& o) {
        // Needs at least one item in the outcome, since front() on an empty list is undefined.
        return QFileInfo(o.items.front().output).absolutePath() + u'/';
    }
    // One report for each item, which fits a rip into separate files. The rip into one file has
    // several tracks behind a single item and uses TrackReportsOf instead.
    static std::vector<RipTrackReport> Reports(const convert::JobOutcome& o) {
        std::vector<RipTrackReport> r;
        for (const convert::ItemResult& item : o.items)
            r.push_back(item.detail.value<RipTrackReport>());
        return r;
    }

    // Declared first, so the folder is removed after the members that were made from files in it.
    QTemporaryDir work;
    cPluginManager plugins{QStringLiteral(SONVALE_TEST_BIN_DIR "/plugins/")};
    DiscImage img;
    cdrip::CdToc toc;
    cdrip::AccurateRipDisc disc;
    std::vector<Sums> sums;
    QString out;
    // A member rather than a local of Rip, so that a listener can hold its address and raise it
    // while the rip is running.
    convert::StopFlag stop{false};
};

} // namespace

TEST_F(RipProofTest, OffsetCorrectedRipIsCheckedAndProvedBesideItsTracks) {
    // Two pressings: track 3 matches neither, track 1 both (v2 and v1).
    const QByteArray bin =
        DbarFile({{disc.id1,
                   disc.id2,
                   disc.cddb,
                   {{7, sums[0].v2, sums[0].f450}, {7, sums[1].v2, 0}, {7, 0x1234u, 0}}},
                  {disc.id1, disc.id2, disc.cddb, {{3, sums[0].v1, 0}, {3, 0x5678u, 0}, {3, 0x9abcu, 0}}}});
    // Answers just the file name that belongs to this disc's ids; a request built from wrong ids
    // would get a 404 and no verdicts.
    ArTestServer server([&](const QByteArray& target) {
        return target.endsWith(disc.FileName().toLatin1()) ? ArTestServer::Reply{200, bin}
                                                           : ArTestServer::Reply{404, "no"};
    });
    // A drive that reads 667 samples early, corrected by its offset.
    cdrip::SimulateDrive(img.cueFile, cdrip::DriveSimulation{667, {}});
    RipSettings settings;
    // The same figure as in the simulation. The ripped samples can equal the image's, and so match
    // the sums in the database, just when the two cancel out.
    settings.readOffset = 667;
    settings.testAndCopy = true;
    settings.accurateRipServer = server.Base();
    settings.writeLog = settings.writeCue = settings.writeM3u = true;
    settings.driveName = QStringLiteral("TESTDRV SIMULATED 1.00");
    Listener listener;
    const convert::JobOutcome o = Rip(settings, listener);
    ASSERT_EQ(o.Done(), 3);

    // The server was asked once, under the disc's path, by name.
    ASSERT_EQ(server.Targets().size(), 1);
    EXPECT_EQ(QString::fromLatin1(server.Targets().front()), QUrl(disc.Url(server.Base())).path());
    EXPECT_TRUE(server.Agents().front().startsWith("Sonvale/"));

    const std::vector<RipTrackReport> t = Reports(o);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].ar.status, cdrip::ArStatus::Accurate);
    // Confidence adds up over the pressings: track 1 matches the first by v2 with 7 and the second
    // by v1 with 3, which makes 10. The better version, 2, is the one reported. Track 2 matches
    // the first pressing alone and keeps 7.
    EXPECT_EQ(t[0].ar.confidence, 10);
    EXPECT_EQ(t[0].ar.version, 2);
    EXPECT_EQ(t[1].ar.status, cdrip::ArStatus::Accurate);
    EXPECT_EQ(t[1].ar.confidence, 7);
    EXPECT_EQ(t[2].ar.status, cdrip::ArStatus::NotAccurate);
    // One track that matches no pressing decides the verdict for the whole disc, although the
    // other two are accurate.
    EXPECT_EQ(ProofOf(o), RipProof::NotAccurate);
    EXPECT_TRUE(listener.Said(MessageCode::RipNotAccurate));
    // Test and copy agree, and their CRC is the written samples'.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(t[i].tested && t[i].crcsMatch);
        // Compared with the image's own samples, not just test against copy: two reads shifted by
        // the same wrong offset would agree with each other and still fail here.
        EXPECT_EQ(t[i].copyCrc, PlainCrc32(img.trackPcm[i]));
        EXPECT_TRUE(t[i].Exact());
    }

    // The log proves itself, the CUE gives the disc back, the playlist lists it.
    const QString album = AlbumFolder(o);
    const QByteArray log = ReadAll(album + QStringLiteral("Album.log"));
    EXPECT_TRUE(RipLogIntact(log));
    for (const char* word : {"TESTDRV SIMULATED 1.00", "+667", "not accurate"})
        EXPECT_TRUE(log.contains(word)) << word;
    // Either form of the disc's identity will do: a piece of the database file name, or the first
    // id as eight hexadecimal digits with leading zeros.
    EXPECT_TRUE(log.contains(disc.FileName().mid(5, 26).toLatin1()) ||
                log.contains(QStringLiteral("%1").arg(disc.id1, 8, 16, QLatin1Char('0')).toLatin1()));
    // The sheet is opened as an image in its own right, so the names of the track files inside it
    // must resolve from the album folder.
    const cdrip::CdToc back = cdrip::CdToc::Read(
        std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{album + QStringLiteral("Album.cue"), true}));
    ASSERT_TRUE(back.DiscPresent()) << qPrintable(Text(back.ReadError()));
    // The disc id depends on where the tracks start and end, so an equal id already speaks for the
    // layout; the loop below then shows which track is off if one is.
    EXPECT_EQ(back.DiscId(), toc.DiscId());
    ASSERT_EQ(back.EntryCount(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(back.Entry(i).FirstSector(), toc.Entry(i).FirstSector());
        EXPECT_EQ(back.Entry(i).SectorCount(), toc.Entry(i).SectorCount());
    }
    const QString m3u = QString::fromUtf8(ReadAll(album + QStringLiteral("Album.m3u")));
    for (const convert::ItemResult& item : o.items)
        EXPECT_TRUE(m3u.contains(QDir(album).relativeFilePath(item.output))) << qPrintable(item.output);
}

TEST_F(RipProofTest, BadDatabaseAnswersAreSaidAndLeaveTheRipAlone) {
    // A sound answer for this disc, used as the starting point for the truncated one: it would
    // verify all three tracks if it arrived whole.
    const QByteArray good = DbarFile(
        {{disc.id1, disc.id2, disc.cddb, {{2, sums[0].v2, 0}, {2, sums[1].v2, 0}, {2, sums[2].v2, 0}}}});
    struct Case {
        const char* name;
        ArTestServer::Reply reply;
        MessageCode said;
        cdrip::ArStatus status;
    };
    // Only the 404 says something about the disc, namely that the database lacks it. The other
    // answers leave it unchecked. The last one is well formed but carries an id one higher, so the
    // ids inside the file must be compared and not just its shape.
    const Case cases[] = {
        {"no answer", {200, {}, true}, MessageCode::AccurateRipNoAnswer, cdrip::ArStatus::NotChecked},
        {"404", {404, "Not Found"}, MessageCode::AccurateRipNotFound, cdrip::ArStatus::NotInDatabase},
        {"500", {500, "oops"}, MessageCode::AccurateRipHttpError, cdrip::ArStatus::NotChecked},
        {"truncated",
         {200, good.left(good.size() - 3)},
         MessageCode::AccurateRipGarbled,
         cdrip::ArStatus::NotChecked},
        {"another disc",
         {200, DbarFile({{disc.id1 + 1, disc.id2, disc.cddb, {{2, 1, 0}, {2, 2, 0}, {2, 3, 0}}}})},
         MessageCode::AccurateRipOtherDisc,
         cdrip::ArStatus::NotChecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArTestServer server([&](const QByteArray&) { return c.reply; });
        RipSettings settings;
        settings.accurateRipServer = server.Base();
        // Bounds the case in which the server stays silent.
        settings.accurateRipTimeoutMs = 1000;
        settings.writeLog = true;
        settings.album = QStringLiteral("Album");
        Listener listener;
        const convert::JobOutcome o = Rip(settings, listener);
        EXPECT_EQ(o.Done(), 3);
        EXPECT_TRUE(o.Success());
        EXPECT_TRUE(listener.Said(c.said));
        for (const RipTrackReport& t : Reports(o))
            EXPECT_EQ(t.ar.status, c.status);
        // Being unable to ask the database does not count against a rip that read without errors.
        EXPECT_EQ(ProofOf(o), RipProof::Proven);
        EXPECT_TRUE(RipLogIntact(ReadAll(AlbumFolder(o) + QStringLiteral("Album.log"))));
        // The cases share one output folder. Emptying it makes sure the log read next was written
        // by that case, and keeps the track names free.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    }
}

// A server that never answers does not hold a cancelled rip: with an hour's
// time limit, this run would hang if the cancel waited for the database.
TEST_F(RipProofTest, CancelledRipDoesNotWaitForTheDatabase) {
    ArTestServer server([](const QByteArray&) { return ArTestServer::Reply{200, {}, true}; });
    RipSettings settings;
    settings.accurateRipServer = server.Base();
    settings.accurateRipTimeoutMs = 3600 * 1000;
    // Raises the flag from inside the rip at the first progress above zero, when reading has begun
    // and the lookup is still without an answer.
    struct StopAtFirstBlock : Listener {
        convert::StopFlag* flag = nullptr;
        void Progress(const convert::JobProgress& p) override {
            if (p.percent > 0)
                *flag = true;
        }
    } listener;
    // Has to be set before the rip starts, as Progress writes through this pointer without
    // checking it.
    listener.flag = &stop;
    const convert::JobOutcome o = Rip(settings, listener);
    EXPECT_TRUE(o.WasCancelled());
    EXPECT_EQ(o.Done(), 0);
}

TEST_F(RipProofTest, ScratchedSectorsAreShownWhereTheyAreAndTheRipGoesOn) {
    // The simulation counts sectors from the start of the disc, while the report and the log count
    // from the start of the track: first + 20 here comes back as 20 there.
    const int32_t first = toc.Entry(2).FirstSector();
    cdrip::SimulateDrive(img.cueFile, cdrip::DriveSimulation{0, {first + 20, first + 21}});
    RipSettings settings;
    settings.writeLog = true;
    Listener listener;
    const convert::JobOutcome o = Rip(settings, listener);
    EXPECT_EQ(o.Done(), 3); // the rip goes on, every file written
    const std::vector<RipTrackReport> t = Reports(o);
    EXPECT_TRUE(t[0].Exact());
    EXPECT_TRUE(t[2].Exact());
    EXPECT_FALSE(t[1].Exact());
    bool placed = false;
    // True for a skipped span that touches sector 20 or 21, since drives are read in blocks and
    // the span may be wider. A span from 18 with 4 sectors ends before 22 and counts; one that
    // starts at 22 does not.
    for (const cdrip::TroubleSpan& s : t[1].quality.trouble)
        placed = placed ||
                 (s.kind == cdrip::TroubleSpan::Kind::Skipped && s.first <= 21 && s.first + s.count > 20);
    EXPECT_TRUE(placed);
    // No database server is set in this test, so the verdict rests on the read errors alone.
    EXPECT_EQ(ProofOf(o), RipProof::ReadErrors);
    EXPECT_TRUE(listener.Said(MessageCode::RipNotExact));
    const QByteArray log = ReadAll(AlbumFolder(o) + QStringLiteral("Album.log"));
    EXPECT_TRUE(RipLogIntact(log));
    // The log places it in track 2 and says the track is not exact.
    const qsizetype track2 = log.indexOf("Track 02"), track3 = log.indexOf("Track 03");
    ASSERT_TRUE(track2 > 0 && track3 > track2) << log.toStdString();
    EXPECT_TRUE(log.mid(track2, track3 - track2).contains("sectors 20-21 (00:00.20-00:00.21) skipped"))
        << log.toStdString();
    EXPECT_TRUE(log.mid(log.indexOf("Summary")).contains("track 2")) << log.toStdString();
}

TEST_F(RipProofTest, OffsetFindRecoversTheDrivesOffsetFromTheDatabase) {
    // A separate image with tracks longer than 450, because the search is given checksums of frame
    // 450, which the short tracks of the common image do not reach.
    const DiscImage big = MakeDiscImage(work.path() + QStringLiteral("/big"), {470, 480, 475});
    const cdrip::CdToc bigToc =
        cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{big.cueFile, true}));
    const cdrip::AccurateRipDisc ids = AccurateRipIdsOf(bigToc);
    const std::vector<Sums> s = SumsOf(big);
    const std::vector<cdrip::DbarPressing> pressings{
        {3,
         ids.id1,
         ids.id2,
         ids.cddb,
         {{5, s[0].v2, s[0].f450}, {5, s[1].v2, s[1].f450}, {5, s[2].v2, s[2].f450}}}};
    // Both signs are tried, and a small value as well as large ones, each within the range of 3000
    // handed to the search.
    for (const int offset : {6, 667, -1164, 1234}) {
        SCOPED_TRACE(offset);
        cdrip::SimulateDrive(big.cueFile, cdrip::DriveSimulation{offset, {}});
        const OffsetSearch found = FindReadOffset(bigToc, ids, pressings, 3000);
        ASSERT_TRUE(found.offset.has_value());
        EXPECT_EQ(*found.offset, offset);
        // All three tracks must agree on the offset, not just the first one that fits.
        EXPECT_EQ(found.tracksMatched, 3);
    }
    // An offset of 4000 lies outside the range of 3000, so the search must give no value rather
    // than its nearest guess.
    cdrip::SimulateDrive(big.cueFile, cdrip::DriveSimulation{4000, {}});
    EXPECT_FALSE(FindReadOffset(bigToc, ids, pressings, 3000).offset.has_value()) << "past the range";
    // TearDown resets the common image alone; this one has its own path and must be reset here.
    cdrip::SimulateDrive(big.cueFile, {});
}

// The disc into one file: the samples of every track back to back, a CUE
// sheet that cuts it where the disc does, and each track checked on its own
// (trouble, too, is the track's where it lies).
TEST_F(RipProofTest, OneFileOfTheDiscIsCutByItsCueAndCheckedTrackByTrack) {
    const QByteArray bin = DbarFile(
        {{disc.id1, disc.id2, disc.cddb, {{5, sums[0].v2, 0}, {5, sums[1].v2, 0}, {5, sums[2].v2, 0}}}});
    ArTestServer server([&](const QByteArray&) { return ArTestServer::Reply{200, bin}; });
    cdrip::SimulateDrive(img.cueFile, cdrip::DriveSimulation{0, {toc.Entry(2).FirstSector() + 20}});
    RipSettings settings;
    settings.asOneFile = true;
    settings.writeCue = true;
    settings.accurateRipServer = server.Base();
    Listener listener;
    const convert::JobOutcome o = Rip(settings, listener);
    // The disc is a single item for the job, whatever the number of tracks.
    ASSERT_EQ(o.items.size(), 1);
    ASSERT_EQ(o.Done(), 1);
    EXPECT_TRUE(o.items[0].output.endsWith(QStringLiteral("/Artist/Album/Album.wav")))
        << qPrintable(o.items[0].output);

    const std::vector<RipTrackReport> t = TrackReportsOf(o.items[0]);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].ar.status, cdrip::ArStatus::Accurate);
    // Tracks 1 and 3 stay accurate beside the damaged one, which shows that the checksums are cut
    // at the track borders and not run over the whole file.
    EXPECT_EQ(t[2].ar.status, cdrip::ArStatus::Accurate);
    EXPECT_EQ(t[1].ar.status, cdrip::ArStatus::NotAccurate) << "a sector of track 2 is silence";
    EXPECT_TRUE(t[0].Exact() && t[2].Exact());
    EXPECT_FALSE(t[1].Exact());
    ASSERT_FALSE(t[1].quality.trouble.empty());
    bool placed = false;
    // The place is 20, counted from the start of track 2, although the file and the simulation
    // count from the start of the disc.
    for (const cdrip::TroubleSpan& span : t[1].quality.trouble)
        placed = placed || (span.kind == cdrip::TroubleSpan::Kind::Skipped && span.first == 20);
    EXPECT_TRUE(placed);
    EXPECT_EQ(ProofOf(o), RipProof::ReadErrors);

    const QByteArray wav = ReadAll(o.items[0].output);
    const qsizetype data = wav.indexOf("data");
    ASSERT_GT(data, 0);
    // Skips the chunk's name and its size, four bytes each, to reach the samples.
    const QByteArray pcm = wav.mid(data + 8);
    // Where the silent sector lies in the file, in bytes. The file begins with the disc's first
    // sector, so disc sectors can be used directly: if track 2 began at sector 80, the place would
    // be 100 * 2352 = 235200.
    const qsizetype bad = (qsizetype(toc.Entry(2).FirstSector()) + 20) * cdrip::kBytesPerSector;
    const QByteArray whole = img.trackPcm[0] + img.trackPcm[1] + img.trackPcm[2];
    EXPECT_TRUE(pcm.left(bad) == whole.left(bad));
    // The damaged sector itself is left out of the comparison. The length is given so that
    // whatever might follow the samples in the WAV file is not compared.
    EXPECT_TRUE(pcm.mid(bad + cdrip::kBytesPerSector, whole.size() - bad - cdrip::kBytesPerSector) ==
                whole.mid(bad + cdrip::kBytesPerSector));

    const cdrip::CdToc back = cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(
        cdrip::DiscSource{AlbumFolder(o) + QStringLiteral("Album.cue"), true}));
    ASSERT_TRUE(back.DiscPresent()) << qPrintable(Text(back.ReadError()));
    EXPECT_EQ(back.DiscId(), toc.DiscId());
    ASSERT_EQ(back.EntryCount(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(back.Entry(i).FirstSector(), toc.Entry(i).FirstSector());
}

// Sound before track 1 is found, ripped as track 0 when its row is there,
// and the CUE sheet puts it back as track 1's gap.
TEST_F(RipProofTest, HiddenTrackBeforeTrackOneIsRippedAsTrackZero) {
    sonvale::testing::AudioCueLayout layout;
    // The 40 is the sound ahead of track 1, which the table of contents must report as the hidden
    // track's length.
    layout.tracks = {{60, 40, 0, QStringLiteral("One")}, {50, 0, 0, QStringLiteral("Two")}};
    const sonvale::testing::AudioCueImage cue =
        sonvale::testing::MakeAudioCueImage(work.path() + QStringLiteral("/htoa"), layout);
    const cdrip::CdToc hiddenToc =
        cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{cue.cueFile, true}));
    ASSERT_TRUE(hiddenToc.HiddenTrack().has_value());
    EXPECT_EQ(hiddenToc.HiddenTrack()->SectorCount(), 40);
    EXPECT_TRUE(HasHiddenTrack(hiddenToc));
    EXPECT_FALSE(toc.HiddenTrack().has_value()) << "track 1 of the plain image starts the disc";

    // Set up by hand instead of through Rip, which would use the plain image and number its rows
    // from 1.
    RipSettings settings;
    settings.outputFolder = out;
    settings.album = QStringLiteral("Hidden");
    settings.writeCue = true;
    settings.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
    // The row numbered 0 is what asks for the hidden track; it comes first, so its file is the
    // first item of the outcome.
    const std::vector<TrackRow> rows{{true, 0, QStringLiteral("Intro")},
                                     {true, 1, QStringLiteral("One")},
                                     {true, 2, QStringLiteral("Two")}};
    Listener listener;
    const convert::JobOutcome o =
        convert::Job::RunHere(RipWork(plugins.WaveWriter(), hiddenToc, rows, settings), listener, stop);
    ASSERT_EQ(o.Done(), 3);
    const QByteArray wav = ReadAll(o.items[0].output);
    const qsizetype data = wav.indexOf("data");
    ASSERT_GT(data, 0);
    // Reads the chunk's size, lowest byte first. The casts keep bytes above 127 from turning
    // negative, and the top one is widened so that the shift cannot overflow an int. For 40
    // sectors of 2352 bytes the size is 94080, stored as 80 6F 01 00.
    const auto size = qsizetype(uint8_t(wav[data + 4]) | uint8_t(wav[data + 5]) << 8 |
                                uint8_t(wav[data + 6]) << 16 | uint32_t(uint8_t(wav[data + 7])) << 24);
    EXPECT_TRUE(wav.mid(data + 8, size) == cue.discPcm.left(40 * cdrip::kBytesPerSector))
        << "the hidden sound";

    const cdrip::CdToc back = cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(
        cdrip::DiscSource{AlbumFolder(o) + QStringLiteral("Hidden.cue"), true}));
    ASSERT_TRUE(back.DiscPresent()) << qPrintable(Text(back.ReadError()));
    EXPECT_EQ(back.DiscId(), hiddenToc.DiscId());
    // The hidden sound is no entry of its own when read back: two tracks remain, and the first one
    // starts at sector 40, behind it.
    ASSERT_EQ(back.EntryCount(), 2);
    EXPECT_EQ(back.Entry(1).FirstSector(), 40);
    EXPECT_EQ(back.Entry(2).FirstSector(), hiddenToc.Entry(2).FirstSector());
}

// Each drive keeps its own offset; an image is checked only against a server
// the settings name, a drive against the public one by default.
TEST(SecureRipSettings, OffsetsByDriveAndTheServerByKindOfDisc) {
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/General.ini");
    const QString plextor = QStringLiteral("PLEXTOR DVDR PX-716A 1.11");
    // Equals sign and brackets have a meaning in an INI file, so an identity containing them must
    // survive being used as a key.
    const QString odd = QStringLiteral("ODD=NAME [X] 1.0");
    // A drive never stored gives no value rather than 0, since 0 is itself a possible offset.
    EXPECT_FALSE(StoredReadOffset(ini, plextor).has_value());
    StoreReadOffset(ini, plextor, 30);
    StoreReadOffset(ini, odd, -1164);
    StoreReadOffset(ini, QString(), 5); // no identity: nothing to keep it under
    EXPECT_EQ(StoredReadOffset(ini, plextor), 30);
    EXPECT_EQ(StoredReadOffset(ini, odd), -1164);
    // The whole identity is the key: the same model with another revision at its end counts as a
    // different drive.
    EXPECT_FALSE(StoredReadOffset(ini, QStringLiteral("PLEXTOR DVDR PX-716A 1.10")).has_value());
    EXPECT_FALSE(StoredReadOffset(ini, QString()).has_value());

    const cdrip::DiscSource drive{QStringLiteral("/dev/sr0"), false};
    const cdrip::DiscSource image{QStringLiteral("/music/disc.cue"), true};
    // The same file gives different answers by kind of source while no server is named; once one
    // is written below, the image gets it too.
    EXPECT_EQ(AccurateRipServerFor(ini, drive), kDefaultAccurateRipServer);
    EXPECT_TRUE(AccurateRipServerFor(ini, image).isEmpty());
    WriteIniValue(QStringLiteral("AccurateRip"), QStringLiteral("Server"),
                  QStringLiteral("http://127.0.0.1:9/ar/"), ini);
    EXPECT_EQ(AccurateRipServerFor(ini, image), QStringLiteral("http://127.0.0.1:9/ar/"));

    // Options round-trip; without any, the log only.
    RipSettings stored;
    // Each option is set to the opposite of its default, so an option that was not stored would be
    // noticed when it is loaded.
    stored.testAndCopy = true;
    stored.overread = true;
    stored.writeLog = false;
    stored.writeCue = true;
    stored.writeM3u = true;
    RipSettings fresh;
    const cdrip::CdDrive imageDrive(std::make_shared<cdrip::DiscSource>(image));
    // This file was never written, so what comes back are the defaults.
    LoadSecureRipSettings(dir.path() + QStringLiteral("/none.ini"), imageDrive, fresh);
    EXPECT_TRUE(fresh.writeLog && !fresh.writeCue && !fresh.writeM3u && !fresh.testAndCopy &&
                !fresh.overread);
    StoreSecureRipOptions(ini, stored);
    RipSettings back;
    LoadSecureRipSettings(ini, imageDrive, back);
    EXPECT_TRUE(back.testAndCopy && back.overread && !back.writeLog && back.writeCue && back.writeM3u);
    // The file does hold offsets by now, but for drives; none of them may be applied to an image.
    EXPECT_EQ(back.readOffset, 0) << "an image has no drive offset";
}

int main(int argc, char** argv) {
    // The lookups use Qt's networking, which needs an application object for as long as the tests
    // run.
    QCoreApplication app(argc, argv);
    // Keeps the requests to the loopback servers away from a proxy set on the machine.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
