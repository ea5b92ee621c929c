// The MusicBrainz disc id of a table of contents, equal to libdiscid's.
#include "DiscImageFixture.h"

#include <sonvale/cdrip/MusicBrainzDiscId.h>

#include <discid/discid.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace sonvale::cdrip;

namespace {

// What libdiscid makes of the same numbers: the id, or the toc string.
QString LibDiscId(int first, int last, const std::vector<int32_t>& offsets, int32_t leadOut,
                  bool toc = false) {
    DiscId* d = discid_new();
    // The layout discid_put reads: slot 0 is the lead-out, slot n the offset of track n, up to 99.
    int table[100] = {};
    table[0] = leadOut;
    // Offsets go in by track number, not from slot 1: with first = 3, three offsets fill slots 3,
    // 4 and 5.
    for (size_t i = 0; i < offsets.size(); ++i)
        table[size_t(first) + i] = offsets[i];
    QString id;
    // Numbers libdiscid refuses leave id empty.
    if (discid_put(d, first, last, table))
        id = QString::fromLatin1(toc ? discid_get_toc_string(d) : discid_get_id(d));
    // The strings libdiscid hands out belong to d, so they are copied into id before this.
    discid_free(d);
    return id;
}

} // namespace

TEST(MusicBrainzDiscId, EqualsLibDiscIdsForEveryKindOfTable) {
    struct Case {
        const char* name;
        int first, last;
        std::vector<int32_t> offsets;
        int32_t leadOut;
    };
    std::vector<int32_t> full;
    // Fills each slot a table has: the last track starts at 150 + 98 * 3000 = 294150, one step
    // before the lead-out at 297150.
    for (int i = 0; i < 99; ++i)
        full.push_back(150 + i * 3000);
    const Case cases[] = {
        {"one track", 1, 1, {150}, 20000},
        {"an album",
         1,
         12,
         {150, 17525, 35047, 51657, 67807, 86562, 104877, 118630, 137295, 156127, 171705, 189327},
         210482},
        {"a first track after a gap", 1, 3, {182, 30000, 61000}, 90000},
        {"numbers that do not start at 1", 3, 5, {150, 25000, 52000}, 80000},
        {"99 tracks", 1, 99, full, 150 + 99 * 3000},
        {"a data track first", 1, 4, {150, 22000, 41000, 60000}, 82000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ours = MusicBrainzDiscId(c.first, c.last, c.offsets, c.leadOut);
        // A SHA-1 of 20 bytes in base64 is 28 characters. Checking it also keeps two empty strings
        // from passing as equal.
        EXPECT_EQ(ours.size(), 28);
        EXPECT_EQ(ours, LibDiscId(c.first, c.last, c.offsets, c.leadOut));
    }
    // Not a table: nothing.
    EXPECT_TRUE(MusicBrainzDiscId(1, 2, {150}, 9000).isEmpty());
    // Two offsets do fit tracks 0 to 1; it is the track number 0 that is refused.
    EXPECT_TRUE(MusicBrainzDiscId(0, 1, {150, 900}, 9000).isEmpty());
    EXPECT_TRUE(MusicBrainzDiscId(2, 1, {}, 9000).isEmpty());
}

TEST(MusicBrainzDiscId, OfADiscsTableOfContents) {
    QTemporaryDir dir;
    const auto img = sonvale::testing::MakeDiscImage(dir.path(), {75, 113, 90});
    const CdToc toc = CdToc::Read(std::make_shared<DiscSource>(DiscSource{img.cueFile, true}));
    ASSERT_TRUE(toc.DiscPresent());
    std::vector<int32_t> offsets;
    // The table counts from the disc's first sector, while the id's offsets include the 150
    // sectors before it. The lead-out is shifted alike.
    for (const CdTocTrack& t : toc.Tracks())
        offsets.push_back(t.start + kLeadInSectors);
    EXPECT_EQ(MusicBrainzDiscId(toc), LibDiscId(1, 3, offsets, toc.LeadOut() + kLeadInSectors));
    EXPECT_EQ(MusicBrainzToc(toc), LibDiscId(1, 3, offsets, toc.LeadOut() + kLeadInSectors, true));
    // A default table holds no disc, which gives empty strings rather than the id of an empty
    // table.
    EXPECT_TRUE(MusicBrainzDiscId(CdToc{}).isEmpty());
    EXPECT_TRUE(MusicBrainzToc(CdToc{}).isEmpty());
}

// An Enhanced CD counts as its audio session: the data track after it is left out.
TEST(MusicBrainzDiscId, EnhancedCdIsItsAudioSession) {
    QTemporaryDir dir;
    // 465 sectors, with tracks starting at 0, 75 and 240; 00:03:15 in the sheet is 3 * 75 + 15 =
    // 240.
    QByteArray bin(int((75 + 90 + 300) * kBytesPerSector), '\1');
    QFile b(dir.path() + QStringLiteral("/e.bin"));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(bin);
    // Closed so that the data is on disk before the image is read.
    b.close();
    QFile cue(dir.path() + QStringLiteral("/e.cue"));
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    cue.write("FILE \"e.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
              "  TRACK 03 MODE1/2352\n    INDEX 01 00:03:15\n");
    cue.close();
    const CdToc toc = CdToc::Read(std::make_shared<DiscSource>(DiscSource{cue.fileName(), true}));
    // Entries leave out the data track, Tracks() keeps it.
    ASSERT_EQ(toc.EntryCount(), 2);
    ASSERT_EQ(toc.Tracks().size(), 3u);
    // No session gap in the image: the audio ends where the data track starts.
    EXPECT_EQ(toc.Tracks().back().start, 240);
    // Each value is 150 higher than in the image: 0 and 75 become 150 and 225, and the data
    // track's start at 240 serves as lead-out 390.
    EXPECT_EQ(MusicBrainzDiscId(toc), LibDiscId(1, 2, {150, 225}, 240 + 150));
    // Written out by hand: first track, last track, lead-out, then the offsets.
    EXPECT_EQ(MusicBrainzToc(toc), QStringLiteral("1 2 390 150 225"));
}
