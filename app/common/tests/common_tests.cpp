#include "sonvale/common/Ini.h"
#include "sonvale/common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sonvale;

namespace {

struct IniTest : ::testing::Test {
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("General.ini")); }
};

} // namespace

TEST_F(IniTest, MissingFileSectionOrKeyReadsEmpty)
{
    EXPECT_EQ(ReadIniValue("General", "OutPutPath", ini()), QString());
    WriteIniValue("General", "OutPutPath", "/music/", ini());
    EXPECT_EQ(ReadIniValue("Other", "OutPutPath", ini()), QString());
    EXPECT_EQ(ReadIniValue("General", "Missing", ini()), QString());
}

TEST_F(IniTest, WritesCreateAndReplaceWithoutTouchingOtherKeys)
{
    WriteIniValue("General", "OutPutPath", "/a/", ini());
    WriteIniValue("General", "ShowASPITips", "1", ini());
    WriteIniValue("FreeDB", "Server", "http://x", ini());
    WriteIniValue("general", "outputpath", "/音乐/", ini());
    EXPECT_EQ(ReadIniValue("General", "OutPutPath", ini()), QStringLiteral("/音乐/"));
    EXPECT_EQ(ReadIniValue("General", "ShowASPITips", ini()), "1");
    EXPECT_EQ(ReadIniValue("FreeDB", "Server", ini()), "http://x");
}

TEST_F(IniTest, LongValueIsStoredWholeButReadCutAtACharacterBoundary)
{
    const QString ascii(300, u'a');
    WriteIniValue("General", "OutPutPath", ascii, ini());
    EXPECT_EQ(ReadIniValue("General", "OutPutPath", ini()).size(), 255);
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(ascii.toUtf8()));

    // 3-byte characters: 85 fit in 255 bytes exactly; one more 'x' in front
    // pushes the 85th across the limit, so it must be dropped whole.
    const QString cjk = QStringLiteral("x") + QString(100, QChar(0x97F3));
    WriteIniValue("General", "OutPutPath", cjk, ini());
    const QString back = ReadIniValue("General", "OutPutPath", ini());
    EXPECT_EQ(back, cjk.left(1 + 84));
    EXPECT_LE(back.toUtf8().size(), 255);
}

TEST_F(IniTest, UnwritableFileFailsSilently)
{
    WriteIniValue("General", "OutPutPath", "/x/", "/proc/does-not-exist/General.ini");
    EXPECT_EQ(ReadIniValue("General", "OutPutPath", "/proc/does-not-exist/General.ini"), QString());
}

TEST(Paths, FileExistsOnlyForVisibleRegularFiles)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("a.wav"), hidden = dir.filePath(".b.wav");
    QFile(plain).open(QIODevice::WriteOnly);
    QFile(hidden).open(QIODevice::WriteOnly);
    EXPECT_TRUE(FileExists(plain));
    EXPECT_FALSE(FileExists(hidden));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath("missing")));
    EXPECT_FALSE(FileExists(QString()));
}

TEST(Paths, PrivateTempFolderIsOwnerOnlyAndStable)
{
    const QString a = PrivateTempFolder();
    EXPECT_EQ(a, PrivateTempFolder());
    EXPECT_TRUE(a.endsWith(u'/'));
    const QFileInfo info(a);
    ASSERT_TRUE(info.isDir());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}
