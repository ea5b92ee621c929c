// The CD component on generated CUE/BIN images.
#include "DiscImageFixture.h"
#include "ReadTrack.h"
#include <sonvale/text/Text.h>

#include <sonvale/cdrip/CdRip.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sonvale::cdrip;
using sonvale::testing::DiscImage;
using sonvale::testing::MakeDiscImage;
using sonvale::testing::ReadTrack;

namespace {

// Drives are numbered from 1. Both the image flag and the path must match, and the path is
// compared in QDir::cleanPath form, so a cue given with a doubled or trailing separator still
// finds its drive. The pointer is the address of what Drive(i) refers to, so keep the list alive
// while using it; nullptr means no such drive.
const CdDrive* FindImageDrive(const CdDriveList& list, const QString& cue) {
    for (int i = 1; i <= list.DriveCount(); ++i)
        if (list.Drive(i).Source().image && list.Drive(i).Source().location == QDir::cleanPath(cue))
            return &list.Drive(i);
    return nullptr;
}

// Track starts (LSN) and lead-out as cd-info prints them for an image.
struct CdInfoToc {
    // In the order cd-info prints them, data tracks included, and without the 150 sectors that
    // CDDB offsets add.
    std::vector<int> lsn;
    // Stays -1 when no lead-out row was found, which callers can tell from a real position.
    int leadOut = -1;
};

CdInfoToc RunCdInfo(const QString& cue) {
    QProcess p;
    p.start(QStringLiteral("cd-info"), {QStringLiteral("--no-device-info"), QStringLiteral("--no-cddb"),
                                        QStringLiteral("--cue-file"), cue});
    // The wait's result is not looked at: if cd-info is absent or prints nothing in 20 seconds, no
    // row matches and the caller's assertion on the track count stops the test.
    p.waitForFinished(20000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    CdInfoToc toc;
    // A row such as "2: 00:03:00  000075 audio" gives the track number, the LSN 75 and the kind.
    // MultilineOption lets ^ match at each row, not just at the start of the output.
    static const QRegularExpression line(QStringLiteral(R"(^\s*(\d+): \d\d:\d\d:\d\d\s+(\d+)\s+(\w+))"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // The lead-out row carries a number like a track's, so only its third column tells it
        // apart.
        if (m.captured(3) == QLatin1String("leadout"))
            toc.leadOut = m.captured(2).toInt();
        else
            toc.lsn.push_back(m.captured(2).toInt());
    }
    return toc;
}

} // namespace

class CdImage : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test has its own folder,
    // removed when the test ends.
    QTemporaryDir dir;
};

TEST_F(CdImage, ListsImageTracksAndReadsTheirExactBytes) {
    const DiscImage img = MakeDiscImage(dir.path(), {75, 113, 90});
    const CdDriveList list(false, {img.cueFile});
    const CdDrive* drive = FindImageDrive(list, img.cueFile);
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(Text(drive->DriveName()).contains(QStringLiteral("disc.cue")));
    ASSERT_TRUE(drive->IsReady());
    // The component keeps no list of its own between lists.
    EXPECT_EQ(FindImageDrive(CdDriveList(), img.cueFile), nullptr);

    const CdToc toc = drive->Toc();
    ASSERT_NE(toc.DiscPresent(), 0);
    ASSERT_EQ(toc.EntryCount(), 3);
    // Track 2 begins after track 1's 75 sectors, exactly one second. Its own 113 sectors are 75 +
    // 38, hence 00:01.38: the part after the dot counts sectors, not hundredths.
    EXPECT_EQ(toc.Entry(2).StartText(), QStringLiteral("00:01.00"));
    EXPECT_EQ(toc.Entry(2).LengthText(), QStringLiteral("00:01.38"));
    for (int i = 1; i <= 3; ++i) {
        const CdTocEntry& e = toc.Entry(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(e.Number(), i);
        EXPECT_EQ(e.ByteSize(), img.trackPcm[size_t(i - 1)].size());
        // Starts at -1 so that 100 below also shows that at least one block was read.
        int percent = -1;
        const QByteArray got = ReadTrack(e, &percent);
        EXPECT_EQ(got.size(), img.trackPcm[size_t(i - 1)].size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print whole tracks of PCM.
        EXPECT_TRUE(got == img.trackPcm[size_t(i - 1)]) << "PCM differs";
        EXPECT_EQ(percent, 100);
    }
    // Entry numbers run from 1 to EntryCount(); the numbers just outside both ends must throw.
    EXPECT_THROW(toc.Entry(0), std::out_of_range);
    EXPECT_THROW(toc.Entry(4), std::out_of_range);
}

TEST_F(CdImage, CdrdaoTocImageReadsLikeItsCue) {
    const DiscImage img = MakeDiscImage(dir.path(), {75, 113});
    const CdToc cue = CdToc::Read(std::make_shared<DiscSource>(DiscSource{img.cueFile, true, false}));
    const CdToc toc = CdToc::Read(std::make_shared<DiscSource>(DiscSource{img.tocFile, true, false}));
    ASSERT_EQ(toc.EntryCount(), 2) << Text(toc.ReadError()).toStdString();
    // The query holds the disc id, track count, every offset and the length, so equal commands
    // mean equal layouts. Track 2 is then read because its bytes start partway into the bin, where
    // a wrong offset would show.
    EXPECT_EQ(toc.CddbQueryCommand(), cue.CddbQueryCommand());
    EXPECT_TRUE(ReadTrack(toc.Entry(2)) == img.trackPcm[1]);
}

TEST_F(CdImage, DiscIdAndQueryAgreeWithCdInfo) {
    struct Case {
        std::vector<int> audio;
        int data;
    };
    const Case cases[] = {{{75, 113, 90}, 0}, {{200}, 0}, {{150, 80}, 300}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, since every image uses the same default base name.
        const QString sub = dir.path() + QStringLiteral("/c%1").arg(n++);
        const DiscImage img = MakeDiscImage(sub, c.audio, c.data);
        const CdInfoToc info = RunCdInfo(img.cueFile);
        ASSERT_EQ(info.lsn.size(), c.audio.size() + (c.data ? 1 : 0)) << "cd-info output not understood";
        ASSERT_GE(info.leadOut, 0);

        const CdToc toc = CdToc::Read(std::make_shared<DiscSource>(DiscSource{img.cueFile, true, false}));
        ASSERT_NE(toc.DiscPresent(), 0);
        EXPECT_EQ(toc.EntryCount(), int(c.audio.size())) << "data tracks are not offered";

        // Expected from cd-info's numbers by the CDDB disc-id rule.
        int digits = 0;
        QString offsets;
        // The id sums the decimal digits of each start in whole seconds, after adding the
        // two-second lead-in of 150 sectors. For {75, 113, 90} the LSNs 0, 75 and 188 become 150,
        // 225 and 338, or 2, 3 and 4 seconds, so digits is 9. Data tracks count here too, though
        // the component does not offer them.
        for (int lsn : info.lsn) {
            for (int s = (lsn + 150) / 75; s > 0; s /= 10)
                digits += s % 10;
            offsets += QStringLiteral(" %1").arg(lsn + 150);
        }
        // Both ends are cut to whole seconds before subtracting. In the first case the lead-out is
        // LSN 278, so 428 / 75 - 150 / 75 = 5 - 2 = 3.
        const int total = (info.leadOut + 150) / 75 - (info.lsn.front() + 150) / 75;
        // Digit sum in the top byte, seconds in the middle two, track count in the lowest: 9, 3
        // and 3 give 09000303.
        const uint32_t id =
            (uint32_t(digits % 255) << 24) | (uint32_t(total) << 8) | uint32_t(info.lsn.size());
        const QString idText = QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
        EXPECT_EQ(toc.DiscId(), idText);
        // %2 and %3 touch because each offset brings its own leading space. The last number is the
        // lead-out in seconds with the lead-in kept, so 5 here and not 3.
        EXPECT_EQ(toc.CddbQueryCommand(), QStringLiteral("cddb query %1 %2%3 %4")
                                              .arg(idText)
                                              .arg(info.lsn.size())
                                              .arg(offsets)
                                              .arg((info.leadOut + 150) / 75));
    }
}

TEST_F(CdImage, UnusableDiscsGiveTheNoDiscQuery) {
    // A cue whose bin is missing.
    const DiscImage missing = MakeDiscImage(dir.path() + QStringLiteral("/m"), {75, 75});
    // The cue stays in place, so the drive is still listed and the failure appears only when its
    // contents are read.
    QFile::remove(missing.binFile);
    const CdDriveList list(false, {missing.cueFile});
    const CdDrive* drive = FindImageDrive(list, missing.cueFile);
    ASSERT_NE(drive, nullptr);
    const CdToc noBin = drive->Toc();
    EXPECT_EQ(noBin.DiscPresent(), 0);
    EXPECT_EQ(noBin.EntryCount(), 0);
    EXPECT_EQ(noBin.CddbQueryCommand(), QString::fromLatin1(kNoDiscQuery));
    EXPECT_FALSE(Text(noBin.ReadError()).isEmpty());

    // A data-only disc offers no audio track and no lookup.
    const DiscImage data = MakeDiscImage(dir.path() + QStringLiteral("/d"), {}, 300);
    const CdToc dataToc = CdToc::Read(std::make_shared<DiscSource>(DiscSource{data.cueFile, true, false}));
    EXPECT_EQ(dataToc.EntryCount(), 0);
    EXPECT_EQ(dataToc.CddbQueryCommand(), QString::fromLatin1(kNoDiscQuery));

    // A file that is no image at all.
    const CdToc none = CdToc::Read(
        std::make_shared<DiscSource>(DiscSource{dir.path() + QStringLiteral("/nothing.cue"), true, false}));
    EXPECT_EQ(none.DiscPresent(), 0);
    EXPECT_EQ(none.CddbQueryCommand(), QString::fromLatin1(kNoDiscQuery));
}

TEST_F(CdImage, PassThroughIsTheCallersChoice) {
    EXPECT_FALSE(CdDriveList(false, {}).PassThrough());
    EXPECT_TRUE(CdDriveList(true, {}).PassThrough());
}

// A CUE/BIN image's TITLE and PERFORMER (CD-Text on a disc) name the disc and
// its tracks, Chinese included.
TEST_F(CdImage, CueBinTitlesArePassedOnAsTheDiscsText) {
    const DiscImage img = MakeDiscImage(dir.path(), {75, 90});
    QFile cue(img.cueFile);
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(cue.readAll());
    cue.close();
    // The replacement needs the fixture's exact line, indentation and newline included; otherwise
    // nothing is inserted and the title checks fail.
    text.replace(QStringLiteral("  TRACK 01 AUDIO\n"),
                 QStringLiteral("  TRACK 01 AUDIO\n    TITLE \"第一首\"\n    PERFORMER \"甲\"\n"));
    text.replace(QStringLiteral("  TRACK 02 AUDIO\n"),
                 QStringLiteral("  TRACK 02 AUDIO\n    TITLE \"Second\"\n"));
    // Names ahead of the first TRACK line belong to the disc, so they go at the very top.
    text.prepend(QStringLiteral("PERFORMER \"歌手\"\nTITLE \"专辑\"\n"));
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cue.write(text.toUtf8());
    cue.close();

    const CdToc toc = CdToc::Read(std::make_shared<DiscSource>(DiscSource{img.cueFile, true}));
    ASSERT_EQ(toc.EntryCount(), 2) << text.toStdString();
    EXPECT_EQ(toc.Text().performer, QStringLiteral("歌手"));
    EXPECT_EQ(toc.Text().title, QStringLiteral("专辑"));
    ASSERT_NE(toc.Text().Track(1), nullptr);
    EXPECT_EQ(toc.Text().Track(1)->title, QStringLiteral("第一首"));
    EXPECT_EQ(toc.Text().Track(1)->performer, QStringLiteral("甲"));
    ASSERT_NE(toc.Text().Track(2), nullptr);
    EXPECT_EQ(toc.Text().Track(2)->title, QStringLiteral("Second"));
    // An image without names has none.
    const DiscImage plain = MakeDiscImage(dir.path() + QStringLiteral("/plain"), {75});
    EXPECT_TRUE(
        CdToc::Read(std::make_shared<DiscSource>(DiscSource{plain.cueFile, true})).Text().title.isEmpty());
}

// A drive's CD-Text comes as packs from the lead-in; a simulated drive hands
// out generated ones (Latin-1, a title long enough to span packs).
TEST_F(CdImage, DriveCdTextPacksNameTheDisc) {
    const DiscImage img = MakeDiscImage(dir.path(), {75, 90, 80});
    DriveSimulation sim;
    // The disc title is 27 Latin-1 bytes plus a terminator, and a pack carries 12 bytes of text,
    // so it runs into a third pack.
    sim.cdTextPacks = sonvale::testing::CdTextPacks(
        {QStringLiteral("Café Symphonies, Volume Two"), QStringLiteral("Orchestre Dupré")},
        {{QStringLiteral("Ouverture"), QString()},
         {QStringLiteral("Intermezzo"), QStringLiteral("Guest Soloist")},
         {QStringLiteral("Finale"), QString()}});
    // The simulation is tied to the cue's path and outlives this call, so it must be set before
    // Read.
    SimulateDrive(img.cueFile, sim);
    const CdToc toc = CdToc::Read(std::make_shared<DiscSource>(DiscSource{img.cueFile, true}));
    // Reset before the assertions, because a failing ASSERT leaves the test at once and would skip
    // it.
    SimulateDrive(img.cueFile, {});
    ASSERT_EQ(toc.EntryCount(), 3);
    EXPECT_EQ(toc.Text().title, QStringLiteral("Café Symphonies, Volume Two"));
    EXPECT_EQ(toc.Text().performer, QStringLiteral("Orchestre Dupré"));
    ASSERT_NE(toc.Text().Track(2), nullptr);
    EXPECT_EQ(toc.Text().Track(2)->title, QStringLiteral("Intermezzo"));
    EXPECT_EQ(toc.Text().Track(2)->performer, QStringLiteral("Guest Soloist"));
    ASSERT_NE(toc.Text().Track(3), nullptr);
    EXPECT_EQ(toc.Text().Track(3)->title, QStringLiteral("Finale"));
    // Packs that do not parse leave the disc without names, not with garbage.
    sim.cdTextPacks = QByteArray(36, '\x55');
    // 36 bytes make two whole 18-byte packs, so the length fits and it is the contents that must
    // be refused.
    SimulateDrive(img.cueFile, sim);
    const CdToc bad = CdToc::Read(std::make_shared<DiscSource>(DiscSource{img.cueFile, true}));
    SimulateDrive(img.cueFile, {});
    // Bad CD-Text costs only the names; the tracks are still listed.
    EXPECT_EQ(bad.EntryCount(), 3);
    EXPECT_TRUE(bad.Text().title.isEmpty());
}
