// Name cleaning, track file names and unique names.
#include <sonvale/convert/NameTemplate.h>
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

// Naming templates: folders from the template's own slashes, values cleaned as
// name parts (their slashes stay in the name), numbers with two digits, what
// a missing field leaves at a part's ends taken away.
TEST(NameTemplate, ExpandsOverMissingFieldsSlashesAndRefusedCharacters) {
    NameFields full;
    full.trackNumber = QStringLiteral("3");
    full.discNumber = QStringLiteral("1");
    full.title = QStringLiteral("晴天");
    full.artist = QStringLiteral("周杰伦");
    full.albumArtist = QStringLiteral("周杰伦");
    full.album = QStringLiteral("叶惠美");
    full.year = QStringLiteral("2003");
    full.genre = QStringLiteral("Pop");
    full.source = QStringLiteral("track03");
    NameFields bare;
    bare.trackNumber = QStringLiteral("12");
    bare.title = QStringLiteral("AC/DC: Back?*");
    struct Case {
        const char* tmpl;
        const NameFields& fields;
        const char* expected;
    };
    const Case cases[] = {
        {"%tracknumber% - %title%", full, "03 - 晴天"},
        {"%albumartist%/%album%/%tracknumber% - %title%", full, "周杰伦/叶惠美/03 - 晴天"},
        {"%year% %album%/%discnumber%-%tracknumber% %artist% - %title% (%genre%, %filename%)", full,
         "2003 叶惠美/01-03 周杰伦 - 晴天 (Pop, track03)"},
        {"%TITLE%", full, "晴天"}, // names in any case
        // a title's slash and the characters a file system refuses stay in the file name
        {"%tracknumber% - %title%", bare, "12 - AC_DC_ Back__"},
        // missing fields leave no empty folder and no dangling " - "
        {"%albumartist%/%album%/%artist% - %title%", bare, "AC_DC_ Back__"},
        {"%artist% - %album%", bare, "Track 12"},
        // no part may climb out of the output folder or hide
        {"../%title%/.x", full, "_/晴天/_x"},
        {"100% %title%", full, "100% 晴天"}, // a lone % is text
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandNameTemplate(QString::fromUtf8(c.tmpl), c.fields, QStringLiteral("Track 12")),
                  QString::fromUtf8(c.expected))
            << c.tmpl;

    QString why;
    EXPECT_TRUE(ValidNameTemplate(QStringLiteral("%albumartist%/%tracknumber% - %title%"), &why));
    EXPECT_FALSE(ValidNameTemplate(QStringLiteral("%tracknumber% - %name%"), &why));
    EXPECT_EQ(why, QStringLiteral("unknown field %name%"));
    EXPECT_FALSE(ValidNameTemplate(QStringLiteral("  "), &why));

    // A track named by a template keeps its blank-title rule.
    cTrack t;
    t.Init(7, QString(), QStringLiteral("Album"), QStringLiteral("Band"), QStringLiteral("Band"),
           QStringLiteral("7"), QString(), QString());
    t.NameBy(QStringLiteral("%album%/%tracknumber% - %title%"), QString());
    EXPECT_EQ(t.FileName(), QStringLiteral("Album/07 - Track 7"));
}

TEST(UniqueName, ClaimsTheFirstFreeNameWithUnderscoresBeforeTheDot) {
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/song.mp3");
    convert::OutputClaim first = convert::ClaimFreeName(base);
    EXPECT_EQ(first.Name(), base);
    // The name is taken as it is chosen, by a hidden claim beside it: nothing
    // under the name itself until the file is whole.
    EXPECT_FALSE(QFileInfo::exists(base));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/.song.mp3.part")).isDir());
    const convert::OutputClaim second = convert::ClaimFreeName(base);
    EXPECT_EQ(second.Name(), dir.path() + QStringLiteral("/song_.mp3"));
    EXPECT_EQ(convert::ClaimFreeName(base).Name(), dir.path() + QStringLiteral("/song__.mp3"));
    // A longer extension keeps its dot after the underscores, and so does the key of such names.
    const QString flac = dir.path() + QStringLiteral("/song.flac");
    const convert::OutputClaim f1 = convert::ClaimFreeName(flac);
    EXPECT_EQ(convert::ClaimFreeName(flac).Name(), dir.path() + QStringLiteral("/song_.flac"));
    EXPECT_EQ(convert::OutputNameKey(dir.path() + QStringLiteral("/song__.flac")), flac);
    // A committed file is a file like any other; a released claim frees its name.
    {
        QFile work(first.Work());
        ASSERT_TRUE(work.open(QIODevice::WriteOnly));
        work.write("audio");
    }
    first.Commit();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/.song.mp3.part")));
    EXPECT_EQ(convert::ClaimFreeName(base).Name(), dir.path() + QStringLiteral("/song__.mp3"));
    // A hidden file is a file too: it is never taken over.
    const QString hidden = dir.path() + QStringLiteral("/.hidden.mp3");
    {
        QFile f(hidden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    EXPECT_EQ(convert::ClaimFreeName(hidden).Name(), dir.path() + QStringLiteral("/.hidden_.mp3"));
    QFile f(hidden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
}
