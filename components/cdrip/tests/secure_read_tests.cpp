// The secure reader over a generated image read as a drive: its read offset
// corrected to the disc's own samples, and bad sectors counted and placed.
#include "DiscImageFixture.h"

#include <sonvale/cdrip/CdRip.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sonvale::cdrip;
using sonvale::testing::DiscImage;
using sonvale::testing::MakeDiscImage;

namespace {

struct Read {
    QByteArray pcm;
    ReadQuality quality;
};

Read ReadWithOffset(const CdTocEntry& entry, int offset, bool overread = false) {
    CdTrackReader reader;
    reader.SetEntry(entry);
    reader.SetReadOffset(offset, overread);
    Read r;
    if (!reader.Start())
        return r;
    while (reader.ReadNext())
        r.pcm.append(static_cast<const char*>(reader.BlockAddress()), reader.BlockBytes());
    r.quality = reader.Quality();
    return r;
}

// The track's samples with [from, to) (in samples) silenced.
QByteArray Silenced(QByteArray pcm, qsizetype from, qsizetype to) {
    from = std::clamp<qsizetype>(from, 0, pcm.size() / 4);
    to = std::clamp<qsizetype>(to, 0, pcm.size() / 4);
    if (to > from)
        std::memset(pcm.data() + from * 4, 0, size_t(to - from) * 4);
    return pcm;
}

class SecureRead : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        img = MakeDiscImage(dir.path(), {40, 31, 45});
        toc = CdToc::Read(std::make_shared<DiscSource>(DiscSource{img.cueFile, true}));
        ASSERT_EQ(toc.EntryCount(), 3);
    }
    void TearDown() override { SimulateDrive(img.cueFile, {}); }
    QTemporaryDir dir;
    DiscImage img;
    CdToc toc;
};

} // namespace

TEST_F(SecureRead, DriveOffsetIsCorrectedToTheDiscsOwnSamples) {
    for (const int offset : {6, 667, -1164}) {
        SCOPED_TRACE(offset);
        SimulateDrive(img.cueFile, DriveSimulation{offset, {}});
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            QByteArray want = img.trackPcm[size_t(i - 1)];
            const qsizetype samples = want.size() / 4;
            // The drive cannot give what lies before the disc's first sector or,
            // without overreading, past its last: those samples are silence.
            if (i == 1 && offset < 0)
                want = Silenced(want, 0, -offset);
            if (i == 3 && offset > 0)
                want = Silenced(want, samples - offset, samples);
            const Read r = ReadWithOffset(toc.Entry(i), offset);
            ASSERT_EQ(r.pcm.size(), want.size());
            EXPECT_TRUE(r.pcm == want);
            EXPECT_TRUE(r.quality.Exact());
        }
        // Uncorrected, the same drive gives shifted samples.
        EXPECT_FALSE(ReadWithOffset(toc.Entry(2), 0).pcm == img.trackPcm[1]);
    }
}

TEST_F(SecureRead, OverreadGivesTheLastTrackWhole) {
    SimulateDrive(img.cueFile, DriveSimulation{667, {}});
    EXPECT_TRUE(ReadWithOffset(toc.Entry(3), 667, true).pcm == img.trackPcm[2]);
}

// Read in order, as a rip reads: paranoia may fill sectors it could not read
// with silence after no more than a read error, and such sectors are called
// skipped all the same.
TEST_F(SecureRead, UnreadableSectorsAreSkippedCountedAndPlaced) {
    const DiscImage disc = MakeDiscImage(dir.path() + QStringLiteral("/scratched"), {80, 61, 90});
    const CdToc scratched = CdToc::Read(std::make_shared<DiscSource>(DiscSource{disc.cueFile, true}));
    const int32_t first = scratched.Entry(2).FirstSector();
    SimulateDrive(disc.cueFile, DriveSimulation{0, {first + 20, first + 21}});
    const Read before = ReadWithOffset(scratched.Entry(1), 0);
    const Read bad = ReadWithOffset(scratched.Entry(2), 0);
    const Read after = ReadWithOffset(scratched.Entry(3), 0);
    SimulateDrive(disc.cueFile, {});
    EXPECT_EQ(bad.pcm.size(), disc.trackPcm[1].size()); // the rip goes on
    EXPECT_FALSE(bad.quality.Exact());
    EXPECT_GT(bad.quality.readErrors, 0);
    EXPECT_GT(bad.quality.skips, 0);
    bool placed = false;
    // Skipped where the drive failed; corrections around it, within the
    // reads paranoia made over the place.
    for (const TroubleSpan& s : bad.quality.trouble) {
        const int32_t margin = s.kind == TroubleSpan::Kind::Skipped ? 1 : CdTrackReader::kSectorsPerBlock + 2;
        EXPECT_GE(s.first, 20 - margin) << "trouble before the bad sectors";
        EXPECT_LE(s.first + s.count, 22 + margin) << "trouble after the bad sectors";
        placed = placed || (s.kind == TroubleSpan::Kind::Skipped && s.first <= 21 && s.first + s.count > 20);
    }
    EXPECT_TRUE(placed);
    // Every sector but the bad ones holds the disc's samples, also those a
    // failed read took down with it.
    const qsizetype from = 20 * kBytesPerSector, to = 22 * kBytesPerSector;
    EXPECT_TRUE(bad.pcm.left(from) == disc.trackPcm[1].left(from));
    EXPECT_TRUE(bad.pcm.mid(to) == disc.trackPcm[1].mid(to));
    // The tracks around it read clean.
    for (const Read* good : {&before, &after}) {
        EXPECT_TRUE(good->quality.Exact());
        EXPECT_TRUE(good->quality.trouble.empty());
    }
    EXPECT_TRUE(before.pcm == disc.trackPcm[0]);
    EXPECT_TRUE(after.pcm == disc.trackPcm[2]);
}
