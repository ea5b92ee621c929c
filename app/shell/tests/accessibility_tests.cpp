// What a screen reader meets: every control a user can operate reports its role, a name and a
// press action that does what a click does.
#include "TestApp.h"

#include "lucentbutton/LucentButton.h"
#include "sonvale/cdrip/ui/frmCDRip.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/diet/ui/frmDiet.h"
#include "sonvale/record/ui/frmRecorder.h"
#include "sonvale/ui/ToolWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <set>

using namespace sonvale;

namespace {

// Drives the shell's windows through QAccessible as an assistive client would, and compares what
// it finds with what a mouse user gets. The fixture prepares a private program folder and settings
// before a window is made. A test then fetches interfaces with Acc or collects them with Walk,
// checks role and name, and calls Press. The results show up outside the accessibility tree: a new
// top-level window, a changed window state, or the fixture's ends and opened records, mostly
// awaited for up to three seconds because they may need further event rounds.
QAccessibleInterface* Acc(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

// The action interface is null for controls that offer no actions, so it is tested before its list
// is read. iface itself must not be null.
bool CanPress(QAccessibleInterface* iface) {
    return iface->actionInterface() &&
           iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// ASSERT_TRUE returns from this helper only. The calling test runs on after a failed press, and
// its next wait normally fails too.
void Press(QObject* o) {
    QAccessibleInterface* iface = Acc(o);
    ASSERT_TRUE(iface && CanPress(iface));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Finds a window by type, since the press that opens it hands back no pointer. The visibility test
// matters: ShellTest::TearDown hides leftover windows, so one that survives an earlier test is not
// taken for a new one.
template <class W> W* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w); x && x->isVisible())
            return x;
    return nullptr;
}

// The array is indexed by the enum's numeric value, so its order must follow MainWindowKind, and a
// kind past the fourth needs an entry here before it joins a suite.
std::string KindName(const ::testing::TestParamInfo<MainWindowKind>& i) {
    static const char* const names[] = {"Title", "CDRip", "Convert", "Diet"};
    return names[int(i.param)];
}

// Every interface below the window, as an assistive client walks it.
void Walk(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& out) {
    // Depth first, each parent before its children. The starting interface is not added to out,
    // and null children are passed over.
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* c = iface->child(i)) {
            out.push_back(c);
            Walk(c, out);
        }
}

class Accessibility : public ShellTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it sets folder, which copyProgramFiles copies into.
        ShellTest::SetUp();
        copyProgramFiles();
        // no ASPI notice before the CD ripper
        WriteIniValue(settings::kGeneral, settings::kShowASPITips, QStringLiteral("1"), GeneralIni());
    }
};

class NavigationButtons : public Accessibility, public ::testing::WithParamInterface<int> {
public:
};

TEST_P(NavigationButtons, ArePushButtonsNamedByTheirToolAndPressLikeAClick) {
    struct Case {
        // A pointer to member lets the table be written before a window exists; it is applied to
        // title further down.
        lucent::LucentButton* frmTitle::*button;
        const char* name;
        std::function<bool()> happened;
    };
    const Case cases[] = {
        {&frmTitle::cmdCDRipper, "CD抓轨(CD压缩器)", [] { return Shown<frmCDRip>() != nullptr; }},
        {&frmTitle::cmdConvert, "全能音频转换", [] { return Shown<frmConvert>() != nullptr; }},
        {&frmTitle::cmdDiet, "音乐减肥", [] { return Shown<frmDiet>() != nullptr; }},
        {&frmTitle::cmdRecoder, "全能录音机", [] { return Shown<frmRecorder>() != nullptr; }},
    };
    const Case& c = cases[GetParam()];
    auto* title = new frmTitle;
    title->show();
    lucent::LucentButton* button = title->*c.button;
    QAccessibleInterface* iface = Acc(button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PushButton);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
    // indexOfChild gives -1 for anything but a direct child, so this holds only while a group
    // stands between the window and the button.
    EXPECT_EQ(Acc(title)->indexOfChild(iface), -1) << "inside the tools group, not on the window itself";
    Press(button);
    EXPECT_TRUE(QTest::qWaitFor(c.happened, 3000));
}

// The parameter is an index into the cases table of the test, so the range's end must stay equal
// to its number of rows.
INSTANTIATE_TEST_SUITE_P(Each, NavigationButtons, ::testing::Range(0, 4));

class TitleBar : public Accessibility, public ::testing::WithParamInterface<MainWindowKind> {};

// The skinned title bar's pictures are buttons: minimise, maximise and close press like the
// mouse; on the navigation window, whose size is fixed, maximise says it is unavailable.
TEST_P(TitleBar, PicturesAreButtonsWithTheirTipsAsNames) {
    // static_cast checks nothing at run time: a kind added to this suite must load a window
    // derived from SkinnedWindow.
    auto* w = static_cast<SkinnedWindow*>(LoadMainWindow(GetParam()));
    w->show();
    const bool fixed = GetParam() == MainWindowKind::Title;
    const struct {
        QLabel* label;
        const char* name;
    } buttons[] = {{w->imgTitleClose, "关闭"},
                   {w->imgTitleMinimize, "最小化"},
                   {w->imgTitleMaxRestore, fixed ? "最大化(不可用)" : "最大化"}};
    std::vector<QAccessibleInterface*> tree;
    Walk(Acc(w), tree);
    for (const auto& b : buttons) {
        QAccessibleInterface* iface = Acc(b.label);
        EXPECT_EQ(iface->role(), QAccessible::PushButton) << b.name;
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(b.name));
        // Comparing pointers works because Qt caches one interface per object, so the walk and Acc
        // give the same one.
        EXPECT_NE(std::find(tree.begin(), tree.end(), iface), tree.end())
            << b.name << " reachable from the window";
    }
    EXPECT_EQ(Acc(w->imgTitleMaxRestore)->state().disabled, fixed);
    // An unavailable button must also drop its press action, not only report itself disabled.
    EXPECT_EQ(CanPress(Acc(w->imgTitleMaxRestore)), !fixed);
    if (!fixed) {
        Press(w->imgTitleMaxRestore);
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->isMaximized(); }, 3000));
        // The same picture restores the window. The wait before it matters, as the second press
        // must meet a window that is already maximised.
        Press(w->imgTitleMaxRestore);
        EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isMaximized(); }, 3000));
    }

    Press(w->imgTitleMinimize);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->isMinimized(); }, 3000));
    // Minimising must not count as leaving; ends is raised by the action that ShellTest::SetUp
    // installs.
    EXPECT_EQ(ends, 0);
    w->showNormal();
    Press(w->imgTitleClose);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return ends == 1; }, 3000)); // close ends the program from a main window
}

INSTANTIATE_TEST_SUITE_P(Each, TitleBar,
                         ::testing::Values(MainWindowKind::Title, MainWindowKind::Convert,
                                           MainWindowKind::Diet, MainWindowKind::CDRip),
                         KindName);

class Operable : public Accessibility, public ::testing::WithParamInterface<MainWindowKind> {};

// A sweep over a whole window: every button or link a user can see is reachable from the window,
// named, and pressable unless it says it is unavailable.
TEST_P(Operable, EveryVisibleButtonAndLinkIsNamedAndPressable) {
    QWidget* w = LoadMainWindow(GetParam());
    w->show();
    std::vector<QAccessibleInterface*> tree;
    Walk(Acc(w), tree);
    // Filled from the tree and later compared with the real child widgets, so a button missing
    // from the tree is found as well as one badly described in it.
    std::set<QObject*> reached;
    int operable = 0;
    for (QAccessibleInterface* i : tree) {
        reached.insert(i->object());
        if (i->role() != QAccessible::PushButton && i->role() != QAccessible::Link)
            continue;
        ++operable;
        // An interface need not have a QObject behind it, so object() may be null here.
        const QString what = i->object() ? i->object()->objectName() : QString();
        EXPECT_FALSE(i->text(QAccessible::Name).trimmed().isEmpty()) << qPrintable(what);
        // Disabled or invisible controls still need a name, but are excused from offering a press.
        if (!i->state().disabled && !i->state().invisible) {
            EXPECT_TRUE(CanPress(i)) << qPrintable(i->text(QAccessible::Name));
        }
    }
    // Keeps the sweep from passing on an empty or nearly empty tree, where the loop above would
    // check next to nothing.
    EXPECT_GE(operable, 3);
    for (QWidget* c : w->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show along with w, so it does not depend on
        // the state of the window itself.
        if (!c->isVisibleTo(w) ||
            !(qobject_cast<QAbstractButton*>(c) || qobject_cast<lucent::LucentButton*>(c)))
            continue;
        EXPECT_TRUE(reached.count(c)) << qPrintable(c->objectName()) << " cannot be reached";
        auto* plain = qobject_cast<QAbstractButton*>(c);
        if (!plain || !plain->isCheckable()) { // check boxes keep their own role
            EXPECT_EQ(Acc(c)->role(), QAccessible::PushButton) << qPrintable(c->objectName());
        }
    }
    UnloadWindow(w);
}

INSTANTIATE_TEST_SUITE_P(Windows, Operable, ::testing::Values(MainWindowKind::Title, MainWindowKind::Convert),
                         KindName);

TEST_F(Accessibility, NavigationLinksAreLinksThatOpenTheirPages) {
    frmTitle t;
    t.show();
    // Text labels and pictures alike must report the link role; only one of them is pressed below.
    for (QLabel* link : {t.lblAbout, t.imgAbout, t.lblWebServices, t.lblWebDiscuz, t.imgWebDiscuz,
                         t.lblUserGuide, t.imgUserGuide, t.lblASPIOpt, t.imgTitle})
        EXPECT_EQ(Acc(link)->role(), QAccessible::Link) << qPrintable(Acc(link)->text(QAccessible::Name));
    EXPECT_EQ(Acc(t.imgWebDiscuz)->text(QAccessible::Name), QStringLiteral("音乐社区"));
    Press(t.imgWebDiscuz);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !opened.isEmpty(); }, 3000));
    // Equality with a one-entry list also proves that a single press opens the page once. The
    // address lands in opened through the fixture's URL opener, not in a browser.
    EXPECT_EQ(opened, QStringList{web::kDefaultCommunityPage});
}

} // namespace
