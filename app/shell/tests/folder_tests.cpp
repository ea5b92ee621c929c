/*
 * Checks how output folders are named, picked and made on disk, first through the plain functions
 * and then through the windows that call them. The fixtures build on ShellTest, whose folder is a
 * path ending in '/' under which the tests make their files, and whose boxes records each message
 * box and supplies scripted answers. SetFolderPicker replaces the folder dialog with a lambda, so
 * a click on a browse button gets its answer at once. Later tests read the result from the
 * window's text box, from the recorded boxes and from the disk.
 */
#include "TestApp.h"

#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/diet/ui/frmDiet.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace sonvale;

namespace {

class Folders : public ShellTest {};

TEST_F(Folders, CreateOutputFoldersMakesEveryLevelFollowedByASlash) {
    CreateOutputFolders(folder + QStringLiteral("a/b/c/"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("a/b/c")).isDir());
    CreateOutputFolders(folder + QStringLiteral("x/y/last")); // no slash after "last"
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("x/y")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("x/y/last")));
    CreateOutputFolders(folder + QStringLiteral("a/b/c/")); // existing levels are fine
    CreateOutputFolders(folder + QStringLiteral(".hidden/d/"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral(".hidden/d")).isDir());
}

TEST_F(Folders, CreateOutputFoldersRaisesWhenALevelCannotBeMade) {
    QFile f(folder + QStringLiteral("file"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // a file of the level's name counts as present, so the next level fails
    try {
        CreateOutputFolders(folder + QStringLiteral("file/sub/"));
        FAIL() << "no error";
    } catch (const FolderError& e) {
        // mkdir below a regular file gives ENOTDIR. The error names the level that failed,
        // "file/sub", without its closing slash.
        EXPECT_EQ(e.errorNumber(), ENOTDIR);
        EXPECT_EQ(e.path(), folder + QStringLiteral("file/sub"));
    }
    // Root ignores permission bits, so for root the mkdir in a read-only folder would succeed and
    // the expectation would fail.
    if (::geteuid() != 0) {
        QDir().mkpath(folder + QStringLiteral("ro"));
        ::chmod(QFile::encodeName(folder + QStringLiteral("ro")).constData(), 0500);
        // "ro" already exists, so the failure comes from making "new" inside it. EXPECT_THROW does
        // not leave the test, so the mode is restored even when the check fails.
        EXPECT_THROW(CreateOutputFolders(folder + QStringLiteral("ro/new/")), FolderError);
        ::chmod(QFile::encodeName(folder + QStringLiteral("ro")).constData(), 0700);
    }
}

TEST(FolderChoice, PickerAnswerAndFallbacks) {
    EXPECT_EQ(NormalisePickedFolder(QStringLiteral("  /music/pop/ ")), QStringLiteral("/music/pop"));
    EXPECT_EQ(NormalisePickedFolder(QStringLiteral("/")), QStringLiteral("/")); // the root keeps its slash
    EXPECT_EQ(ChosenOutputFolder(QStringLiteral("/"), QStringLiteral("/old/"), QStringLiteral("/def/")),
              QStringLiteral("/"));
    // The picked folder wins, then the old one, then the default. A missing slash is added, "/new"
    // to "/new/", while "/" above must not become "//".
    EXPECT_EQ(ChosenOutputFolder(QStringLiteral("/new"), QStringLiteral("/old/"), QStringLiteral("/def/")),
              QStringLiteral("/new/"));
    EXPECT_EQ(ChosenOutputFolder(QString(), QStringLiteral("/old/"), QStringLiteral("/def/")),
              QStringLiteral("/old/"));
    EXPECT_EQ(ChosenOutputFolder(QString(), QString(), QStringLiteral("/def/")), QStringLiteral("/def/"));
}

TEST_F(Folders, BrowseForFolderUsesThePromptAndNormalises) {
    QString prompt;
    SetFolderPicker([&](QWidget*, const QString& p) {
        prompt = p;
        return QStringLiteral("/srv/music/");
    });
    // An empty prompt falls back to the default text checked below. The trailing slash of the
    // picker's answer is cut, and the folder need not exist.
    EXPECT_EQ(BrowseForFolder(nullptr, QString()), QStringLiteral("/srv/music"));
    EXPECT_EQ(prompt, QStringLiteral("请您选择文件夹："));
    BrowseForFolder(nullptr, QStringLiteral("标题"));
    EXPECT_EQ(prompt, QStringLiteral("标题"));
}

struct FailureCase {
    const char* name;
    bool makeExisting;
    NewFolderOutcome outcome;
    const char* text;
    const char* title;
    int icon;
};

// Gives the test its name suffix, which googletest wants unique and made of ASCII letters, digits
// or underscores, so the folder name itself cannot serve. Two cases share AccessError and are told
// apart by makeExisting; a further case with the same pair would clash.
std::string FailureName(const FailureCase& c) {
    switch (c.outcome) {
    case NewFolderOutcome::PathNotFound:
        return "PathNotFound";
    default:
        return c.makeExisting ? "AccessErrorExisting" : "AccessErrorEmptyName";
    }
}

// googletest finds this by argument type and prints the case's name in failure messages instead of
// the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << FailureName(c);
}

class NewFolderFailures : public ShellTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NewFolderFailures, ShowTheirBoxAndKeepTheFolder) {
    const FailureCase c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    if (c.makeExisting)
        QDir().mkpath(folder + name);
    // Stands in for the tool window's output folder box. The dialog takes the parent folder from
    // it and writes to it only on success, so its text must stay the same here.
    QLineEdit box(folder);
    frmNewFolder dlg(nullptr, &box);
    dlg.txtFolder->setText(name);
    dlg.butNew->click();
    EXPECT_EQ(box.text(), folder);
    // Fatal on purpose: the lines below index the first box.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(boxes.boxes[0].title, QString::fromUtf8(c.title));
    EXPECT_EQ(boxes.boxes[0].xpIcon, c.icon);
    // The failed click made nothing on disk, so asking again for the same name must give the same
    // outcome.
    EXPECT_EQ(MakeNewFolder(folder, name).outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NewFolderFailures,
    ::testing::Values(
        FailureCase{"", false, NewFolderOutcome::AccessError, "请您输入要建立的文件夹名称。", "提醒您。", 42},
        FailureCase{"已有", true, NewFolderOutcome::AccessError, "您所输入的路径已经存在或设备未准备好",
                    "提醒您。", 42},
        FailureCase{"missing/child", false, NewFolderOutcome::PathNotFound,
                    "路径名错误\n您输入的文件夹名中存在非法字符如\n\\ / ? : * < > |", "提醒您。", 41}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return FailureName(info.param); });

TEST_F(Folders, NewFolderCreatesOneLevelAndBecomesTheOutputFolder) {
    QLineEdit box(folder.chopped(1)); // without its slash: one is added
    frmNewFolder dlg(nullptr, &box);
    dlg.txtFolder->setText(QStringLiteral("新专辑"));
    dlg.butNew->click();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(box.text(), folder + QStringLiteral("新专辑/"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("新专辑")).isDir());
    // a nested name whose first part exists is made
    QDir().mkpath(folder + QStringLiteral("p"));
    // Only the last level is made: "p" was created above, whereas "missing/child" in the failure
    // cases has no parent and gives PathNotFound.
    EXPECT_EQ(MakeNewFolder(folder, QStringLiteral("p/q")).outcome, NewFolderOutcome::Created);
    EXPECT_EQ(ClassifyMkdirError(ENAMETOOLONG), NewFolderOutcome::OtherError);
}

// The first window lives in its own block, so it is unloaded and destroyed before the second is
// built. The second can then learn the path only from what was stored.
TEST_F(Folders, ToolWindowsShareTheOutputFolderThroughGeneralIni) {
    {
        frmConvert w;
        EXPECT_EQ(ActiveTool, kToolConvert);
        EXPECT_EQ(w.labOutPath->text(), settings::DefaultOutputFolder()); // no General.ini yet
        EXPECT_EQ(w.cmbOutPath->toolTip(), QStringLiteral("选择存放转换后的音乐文件的文件夹"));
        SetFolderPicker([&](QWidget*, const QString&) { return folder + QStringLiteral("out/"); });
        w.cmbOutPath->click();
        EXPECT_EQ(w.labOutPath->text(), folder + QStringLiteral("out/"));
        SetFolderPicker([](QWidget*, const QString&) { return QString(); }); // cancelled: unchanged
        w.cmbOutPath->click();
        EXPECT_EQ(w.labOutPath->text(), folder + QStringLiteral("out/"));
        w.Unload();
    }
    frmDiet d;
    EXPECT_EQ(ActiveTool, kToolDiet);
    EXPECT_EQ(ToolWindow::ForActiveTool(), &d);
    EXPECT_EQ(d.labOutPath->text(), folder + QStringLiteral("out/"));
    EXPECT_EQ(d.cmbOutPath->toolTip(), QStringLiteral("选择输出文件夹"));
    // the folder does not exist: the box, and no dialog
    d.cmbNewFloder->click();
    // The picker only returned the text "out/" and nothing made that folder, which is why the
    // click ends in a box.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("输出文件夹不存在"));
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("输出文件夹不存在，\n在您重新选择之后才可以在当前的输出文件夹中新建文件夹。"));
    EXPECT_EQ(boxes.boxes[0].xpIcon, 42);
}

TEST_F(Folders, ATypedOutputFolderIsTakenAndOfferedToBeMade) {
    frmConvert w;
    w.show();
    w.activateWindow();
    // The focus changes below reach the box only in an active window, so the test stops here if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Replaces the whole text by real key presses, so the box sees a user's edit. With enter false
    // the entry stays pending until the focus moves.
    auto type = [&](const QString& text, bool enter = true) {
        w.labOutPath->setFocus();
        w.labOutPath->selectAll();
        QTest::keyClicks(w.labOutPath, text);
        if (enter)
            QTest::keyClick(w.labOutPath, Qt::Key_Return);
    };
    // an existing folder: taken as typed, with its '/'
    type(folder.chopped(1));
    EXPECT_EQ(w.labOutPath->text(), folder);
    EXPECT_TRUE(boxes.boxes.empty());
    // a new one: asked, "no" keeps the text and makes nothing
    boxes.answers = {brelkit::BoxAnswer::No};
    type(folder + QStringLiteral("new/deep"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].buttons, brelkit::BoxButtons::YesNo);
    EXPECT_TRUE(boxes.boxes[0].text.contains(folder + QStringLiteral("new/deep/")));
    // Not even the first missing level may be left behind after a "no".
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("new")));
    EXPECT_EQ(w.labOutPath->text(), folder + QStringLiteral("new/deep/"));
    // "yes" makes every level; leaving the box counts as Enter
    boxes.boxes.clear();
    boxes.answers = {brelkit::BoxAnswer::Yes};
    type(folder + QStringLiteral("made/here"), false);
    w.cmdStartConvert->setFocus(); // the box is left
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("made/here")).isDir());
    EXPECT_EQ(w.labOutPath->text(), folder + QStringLiteral("made/here/"));
    // One question per entry: leaving the box must not ask a second time.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // focus passing through without a change asks nothing
    boxes.boxes.clear();
    // The text is set by code, not typed, so a path that does not exist raises no question when
    // the focus leaves.
    w.labOutPath->setText(folder + QStringLiteral("not/there/"));
    w.labOutPath->setFocus();
    w.cmdStartConvert->setFocus();
    EXPECT_TRUE(boxes.boxes.empty());
    w.Unload();
}

} // namespace
