/*
 * Checks the settings store and the folder helpers against real files in temporary folders. The
 * INI tests share a fixture that gives each test a fresh folder, so no stored value carries over.
 * The folder tests change environment variables through a scope object that restores them, since
 * SettingsFolder reads them on each call.
 */
#include "sonvale/common/Ini.h"
#include "sonvale/common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace sonvale;

namespace {

struct IniTest : ::testing::Test {
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("General.ini")); }
};

} // namespace

// The first read runs before the file exists. The write then creates it, so the later reads miss
// only the section or only the key.
TEST_F(IniTest, MissingFileSectionOrKeyReadsEmpty) {
    EXPECT_EQ(ReadIniValue("General", "OutPutPath", ini()), QString());
    WriteIniValue("General", "OutPutPath", "/music/", ini());
    EXPECT_EQ(ReadIniValue("Other", "OutPutPath", ini()), QString());
    EXPECT_EQ(ReadIniValue("General", "Missing", ini()), QString());
}

TEST_F(IniTest, WritesCreateAndReplaceWithoutTouchingOtherKeys) {
    WriteIniValue("General", "OutPutPath", "/a/", ini());
    WriteIniValue("General", "ShowASPITips", "1", ini());
    WriteIniValue("FreeDB", "Server", "http://x", ini());
    // Other letter case must still hit the existing line. Had a second entry been added instead,
    // the read would stop at the first one and return "/a/".
    WriteIniValue("general", "outputpath", "/音乐/", ini());
    EXPECT_EQ(ReadIniValue("General", "OutPutPath", ini()), QStringLiteral("/音乐/"));
    EXPECT_EQ(ReadIniValue("General", "ShowASPITips", ini()), "1");
    EXPECT_EQ(ReadIniValue("FreeDB", "Server", ini()), "http://x");
}

TEST_F(IniTest, LongValueIsStoredWholeButReadCutAtACharacterBoundary) {
    const QString ascii(300, u'a');
    WriteIniValue("General", "OutPutPath", ascii, ini());
    EXPECT_EQ(ReadIniValue("General", "OutPutPath", ini()).size(), 255);
    // Reads the raw file, because ReadIniValue would hide whether all 300 bytes were stored.
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(ascii.toUtf8()));

    // 3-byte characters: 85 fit in 255 bytes exactly; one more 'x' in front
    // pushes the 85th across the limit, so it must be dropped whole.
    const QString cjk = QStringLiteral("x") + QString(100, QChar(0x97F3));
    WriteIniValue("General", "OutPutPath", cjk, ini());
    const QString back = ReadIniValue("General", "OutPutPath", ini());
    // One byte for 'x' plus 84 characters of 3 bytes makes 253; the next character would need 256.
    EXPECT_EQ(back, cjk.left(1 + 84));
    EXPECT_LE(back.toUtf8().size(), 255);
}

// Folders cannot be created under /proc, even by root, so the write fails at opening and has to
// return quietly.
TEST_F(IniTest, UnwritableFileFailsSilently) {
    WriteIniValue("General", "OutPutPath", "/x/", "/proc/does-not-exist/General.ini");
    EXPECT_EQ(ReadIniValue("General", "OutPutPath", "/proc/does-not-exist/General.ini"), QString());
}

TEST(Paths, FileExistsOnlyForVisibleRegularFiles) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("a.wav"), hidden = dir.filePath(".b.wav");
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(plain).open(QIODevice::WriteOnly);
    QFile(hidden).open(QIODevice::WriteOnly);
    EXPECT_TRUE(FileExists(plain));
    EXPECT_FALSE(FileExists(hidden));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath("missing")));
    EXPECT_FALSE(FileExists(QString()));
}

TEST(Paths, PrivateTempFolderIsOwnerOnlyAndStable) {
    const QString a = PrivateTempFolder();
    EXPECT_EQ(a, PrivateTempFolder());
    EXPECT_TRUE(a.endsWith(u'/'));
    const QFileInfo info(a);
    ASSERT_TRUE(info.isDir());
    // Masks out the owner's bits, so the comparison with an empty set fails if group or others can
    // read or write.
    EXPECT_EQ(info.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

namespace {

// Sets an environment variable for one test and puts the old value back.
struct EnvScope {
    // had tells a variable set to an empty string from one not set at all, so the destructor
    // restores the right one. Members are initialised before the constructor body changes the
    // variable. A null value unsets it, while an empty one sets it to nothing.
    QByteArray name, old;
    bool had;
    EnvScope(const char* n, const QByteArray& value)
        : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
        value.isNull() ? qunsetenv(n) : qputenv(n, value);
    }
    ~EnvScope() { had ? qputenv(name.constData(), old) : qunsetenv(name.constData()); }
};

} // namespace

TEST(Paths, SettingsStayInAWritableProgramFolder) {
    QTemporaryDir program, config;
    EnvScope xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(SettingsFolder(program.path()), program.path() + u'/');
    // SettingsFolder must return before it reaches mkpath, so a writable program folder leaves no
    // trace in the configuration folder.
    EXPECT_FALSE(QFileInfo::exists(config.filePath("Sonvale")));
}

// An installed copy's folder cannot be written: the settings go to the user's configuration folder,
// under the same file names, and round-trip there.
TEST(Paths, UnwritableProgramFolderSendsSettingsToTheConfigFolder) {
    // Declared before the scopes below, so the environment is restored before these folders are
    // removed.
    QTemporaryDir base, home;
    const QString missing = base.filePath("gone/lib/sonvale"); // access() fails for root too
    struct Case {
        QByteArray xdg;
        QString expected;
    };
    const Case cases[] = {
        {base.filePath("cfg").toUtf8(), base.filePath("cfg/Sonvale/")},
        {QByteArray(), home.filePath(".config/Sonvale/")},               // unset: ~/.config
        {QByteArray("relative/cfg"), home.filePath(".config/Sonvale/")}, // relative: ignored
    };
    // QDir::homePath follows HOME, so the two fallback cases write into the temporary home and not
    // into the real one.
    EnvScope homeScope("HOME", home.path().toUtf8());
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each case starts from the variable's former state.
        EnvScope xdg("XDG_CONFIG_HOME", c.xdg);
        const QString folder = SettingsFolder(missing);
        EXPECT_EQ(folder, c.expected) << c.xdg.constData();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << "made on first use";
        // Storing a value and reading it back shows that the returned folder is usable, not just
        // correctly named.
        WriteIniValue("General", "OutPutPath", "/音乐/", folder + "General.ini");
        EXPECT_EQ(ReadIniValue("General", "OutPutPath", folder + "General.ini"), QStringLiteral("/音乐/"));
    }
    if (::geteuid() != 0) { // root writes anywhere; the installed-program test covers it as another user
        QTemporaryDir ro;
        // Here the folder exists but lacks write permission, unlike the missing one above; both
        // must lead to the configuration folder.
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner);
        EnvScope xdg("XDG_CONFIG_HOME", base.filePath("cfg").toUtf8());
        // The first case already made this folder, so this call also covers mkpath on one that
        // exists.
        EXPECT_EQ(SettingsFolder(ro.path()), base.filePath("cfg/Sonvale/"));
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
