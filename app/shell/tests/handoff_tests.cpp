// Files given on the command line reach the conversion window, of this copy or of the one
// already running.
#include "TestApp.h"

#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/shell/Startup.h"
#include "sonvale/ui/FileListModel.h"
#include "sonvale/ui/FileListWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace sonvale;

namespace {

frmConvert* ShownConverter() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmConvert*>(w); c && c->isVisible())
            return c;
    return nullptr;
}

int Shown(const char* className) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->inherits(className);
    return n;
}

TEST(CommandLine, FilesAreMadeAbsoluteAndUrisLocal) {
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(FilesFromArguments({"SonvaleMain"}), QStringList());
    EXPECT_EQ(
        FilesFromArguments({"SonvaleMain", "a.wav", "", "/m/歌曲 1.mp3", "file:///m/%E6%AD%8C.ogg", "歌单"}),
        (QStringList{cwd + "/a.wav", "/m/歌曲 1.mp3", QStringLiteral("/m/歌.ogg"),
                     cwd + QStringLiteral("/歌单")}));
}

class HandOff : public ShellTest {
protected:
    QString socket() const { return folder + QStringLiteral("mailbox"); }
};

TEST_F(HandOff, ASocketLeftByACrashedCopyIsReplaced) {
    QFile left(socket());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    InstanceMailbox mailbox(socket());
    EXPECT_TRUE(mailbox.listening());
}

// Every path in the conversion window's list, sorted.
QStringList Listed(frmConvert* w) {
    QStringList paths;
    for (int r = 0; r < w->fraList->model()->rowCount(); ++r)
        paths << w->fraList->model()->Row(r).path;
    paths.sort();
    return paths;
}

// A file with some bytes in it, and its folders.
QString Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(1000, '\1'));
    return path;
}

TEST_F(HandOff, NoRunningCopyMeansTheFilesAreNotTaken) {
    EXPECT_FALSE(InstanceMailbox::Send({QStringLiteral("/m/a.wav")}, socket(), 300));
}

// The program's start with files: the splash runs, then the conversion window shows with them.
TEST_F(HandOff, FilesGivenAtStartWaitForTheSplashAndOpenTheConverter) {
    copyProgramFiles();
    auto* splash = new frmSplash(0, MainWindowKind::Convert);
    splash->show();
    const QStringList files{Touch(folder + QStringLiteral("a.wav")), folder + QStringLiteral("歌曲")};
    Touch(folder + QStringLiteral("歌曲/b.mp3"));
    OpenFilesInConverter(files);
    EXPECT_EQ(ShownConverter(), nullptr); // not before the splash has gone
    ASSERT_TRUE(QTest::qWaitFor([] { return ShownConverter() != nullptr; }, 5000));
    const QStringList expected{folder + QStringLiteral("a.wav"), folder + QStringLiteral("歌曲/b.mp3")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return Listed(ShownConverter()) == expected; }, 2000))
        << Listed(ShownConverter()).join(u' ').toStdString();
    EXPECT_EQ(Shown("sonvale::frmTitle"), 0);
    ShownConverter()->Unload();
}

// A real second SonvaleMain with a file: it hands the file to this copy (holding the lock and the
// mailbox as the first SonvaleMain does), whose navigation window switches to the conversion window,
// and ends with 0. A later hand-off goes to the same conversion window.
TEST_F(HandOff, SecondStartHandsItsFilesToTheRunningCopyAndEnds) {
    copyProgramFiles();
    QTemporaryDir runtime; // 0700, as a user's runtime folder must be
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString lockPath = SingleInstanceGuard::DefaultLockPath();
    const QString socketPath = InstanceMailbox::DefaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    ASSERT_TRUE(lockPath.startsWith(runtime.path()));

    SingleInstanceGuard guard(lockPath);
    ASSERT_TRUE(guard.acquired());
    InstanceMailbox mailbox(socketPath);
    ASSERT_TRUE(mailbox.listening());
    QObject::connect(&mailbox, &InstanceMailbox::filesReceived, &OpenFilesInConverter);
    auto* title = new frmTitle;
    title->show();

    QString bin = qEnvironmentVariable("SONVALE_BIN_DIR");
    if (bin.isEmpty())
        bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
    auto secondStart = [&](const QString& arg) {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(folder); // the relative name counts from the second copy's folder
        QSignalSpy finished(&second, &QProcess::finished);
        second.start(bin + QStringLiteral("/SonvaleMain"), {arg});
        if (!finished.wait(20000)) { // the already-running box would wait for ever
            second.kill();
            second.waitForFinished();
            ADD_FAILURE() << "the second start did not end: " << second.readAllStandardError().constData();
            return -1;
        }
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << second.readAllStandardError().constData();
        return second.exitCode();
    };

    Touch(folder + QStringLiteral("a.wav"));
    Touch(folder + QStringLiteral("音乐/c.wav"));
    EXPECT_EQ(secondStart(QStringLiteral("a.wav")), 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return ShownConverter() != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([] { return Listed(ShownConverter()).size() == 1; }, 5000));
    EXPECT_EQ(Listed(ShownConverter()), QStringList{folder + QStringLiteral("a.wav")});
    EXPECT_EQ(Shown("sonvale::frmTitle"), 0);

    frmConvert* converter = ShownConverter();
    EXPECT_EQ(secondStart(folder + QStringLiteral("音乐")), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Listed(converter).size() == 2; }, 5000));
    EXPECT_EQ(Listed(converter),
              (QStringList{folder + QStringLiteral("a.wav"), folder + QStringLiteral("音乐/c.wav")}));
    EXPECT_EQ(ShownConverter(), converter);
    converter->Unload();
}

} // namespace
