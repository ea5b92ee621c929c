// Name cleaning, track file names and unique names.
#include <sonvale/convert/Routes.h>
#include <sonvale/ripper/Track.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace sonvale;

struct CleanCase {
    const char* in;
    const char* out;
};

void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << '"' << c.in << '"';
}

class CleanNameRule : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanNameRule, MakesThePartHarmless) {
    EXPECT_EQ(CleanName(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanNameRule,
    ::testing::Values(CleanCase{"a..b.", "a.b"}, CleanCase{"AC/DC", "AC_DC"}, CleanCase{":", "_"},
                      CleanCase{".", "_"}, CleanCase{"..", "_"}, CleanCase{" ... ", "_"},
                      CleanCase{"a\\b:c?d*e<f>g|h", "a_b_c_d_e_f_g_h"},
                      CleanCase{"tab\there\x01", "tab_here_"}, CleanCase{"  padded  ", "padded"},
                      CleanCase{"月亮代表我的心", "月亮代表我的心"},
                      CleanCase{"../../etc/passwd", "__._etc_passwd"}, CleanCase{"../x", "__x"},
                      CleanCase{".hidden", "_hidden"}, CleanCase{"  .x", "_x"}, CleanCase{".a.", "_a"},
                      CleanCase{"...", "_"}, CleanCase{". ", "_"}, CleanCase{"a.", "a"},
                      CleanCase{"   ", "_"}, CleanCase{"", "_"}));

TEST(CleanNameRule, LongNamesFitTheFileSystem) {
    const QString longName(300, QChar(0x6708)); // 900 bytes of UTF-8
    const QString cleaned = CleanName(longName);
    EXPECT_LE(cleaned.toUtf8().size(), 200);
    EXPECT_EQ(cleaned, QString(cleaned.size(), QChar(0x6708))) << "no half character";
}

TEST(TrackFileName, FollowsArtistAlbumTitle) {
    struct Case {
        int track;
        const char *title, *album, *albumArtist, *artist, *expected;
    };
    const Case cases[] = {
        {3, "Title", "Album", "Artist", "Artist", "Artist/Album/Title"},
        {7, "", "Album", "Artist", "artist", "Artist/Album/Track 7"},
        {2, "Title", "Album", "", "", "Album/Title"},
        {2, "Title", "", "", "", "Title"},
        {4, "Song", "Album", "Various", "Singer", "Various/Album/Singer - Song"},
        {5, "..", "/", "\x01\x02", "\x01\x02", "__/_/_"},
        // No part may be hidden or name a folder above the output folder.
        {6, "../../etc/Third: a/b", ".hidden", "..", "..", "_/_hidden/__._etc_Third_ a_b"},
        {8, ".x", "..", ".Band", ".Singer", "_Band/_/_Singer - _x"},
        // Blank parts give no folder and the track number as the name.
        {9, "  ", " ", "", " ", "Track 9"},
    };
    for (const Case& c : cases) {
        cTrack t;
        t.Init(c.track, QString::fromUtf8(c.title), QString::fromUtf8(c.album),
               QString::fromUtf8(c.albumArtist), QString::fromUtf8(c.artist), QString::number(c.track),
               QString(), QString());
        EXPECT_EQ(t.FileName(), QString::fromUtf8(c.expected)) << c.title;
        EXPECT_EQ(t.CDTrackNumber(), c.track);
        EXPECT_EQ(t.Title(), QString::fromUtf8(c.title));
    }
}

TEST(UniqueName, ClaimsTheFirstFreeNameWithUnderscoresBeforeTheDot) {
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/song.mp3");
    EXPECT_EQ(convert::ClaimFreeName(base), base);
    EXPECT_TRUE(QFileInfo(base).isFile()) << "the name is taken as it is chosen";
    EXPECT_EQ(convert::ClaimFreeName(base), dir.path() + QStringLiteral("/song_.mp3"));
    EXPECT_EQ(convert::ClaimFreeName(base), dir.path() + QStringLiteral("/song__.mp3"));
    // A hidden file is a file too: it is never taken over.
    const QString hidden = dir.path() + QStringLiteral("/.hidden.mp3");
    {
        QFile f(hidden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    EXPECT_EQ(convert::ClaimFreeName(hidden), dir.path() + QStringLiteral("/.hidden_.mp3"));
    QFile f(hidden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
}
