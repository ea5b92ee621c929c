/*
 * Drives the navigation, about, tool and ASPI windows with synthetic mouse events and button
 * clicks, then checks their texts, the settings they write and what they ask for. The fixture's
 * boxes, opened and ends record message boxes, opened pages and requests to end the program. A
 * click that opens a modal window does not return until that window closes, so WhenModal must be
 * set up before the click. Windows that unload themselves disappear once the deferred deletions
 * are sent.
 */
#include "TestApp.h"

#include "lucentbutton/LucentButton.h"
#include "sonvale/cdrip/ui/frmCDRip.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/ui/frmConvert.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

using namespace sonvale;

namespace {

// Sends both events straight to the widget, without the window system, so the widget need not be
// shown. The call returns after the handlers have run, including the whole life of a modal window
// they open.
void Click(QWidget* w) {
    const QPointF p(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Sends a bare move with no button held, and no enter or leave event. The hover tests therefore
// rely on what the windows do on moves alone.
void Hover(QWidget* w) {
    const QPointF p(2, 2);
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &move);
}

// Closes the next modal window from the event loop, after running a check on it. Polls, since a
// window may run pending events while it is still being built.
void WhenModal(std::function<void(QWidget*)> check) {
    // On the heap, because polling goes on after this function has returned. The counter is shared
    // for the same reason, and because a lambda that is not mutable cannot change a plain copy.
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, check] {
        QWidget* m = QApplication::activeModalWidget();
        // 500 tries at 5 ms are about two and a half seconds; after that the missing window is
        // reported and polling ends.
        if (!m && ++*tries < 500)
            return;
        // Stopped before the check runs, since a check that handles events could otherwise start a
        // second round on the same window. Deletion is deferred because this is the timer's own
        // handler.
        poll->stop();
        poll->deleteLater();
        // A failed assertion leaves just this lambda; the test that set it up carries on.
        ASSERT_NE(m, nullptr) << "no modal window appeared";
        check(m);
        // Skinned windows are closed the way their title button does it, so that their own closing
        // code runs.
        if (auto* s = qobject_cast<SkinnedWindow*>(m))
            s->TitleClose();
        else
            m->close();
    });
    poll->start(5);
}

class Navigation : public ShellTest {};

TEST_F(Navigation, SetUpTextsAndButtons) {
    // Copied before the window is built, because its buttons load their pictures from these files;
    // the 96-pixel sizes below depend on them.
    copyProgramFiles();
    frmTitle t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Sonvale 5.0"));
    EXPECT_EQ(t.lblTitle->text(), QStringLiteral("Sonvale 5.0"));
    // the title icon comes from the hidden picture, not from the window icon the frame gives
    auto* spc = t.findChild<QLabel*>(QStringLiteral("imgTitleicon_spc"));
    ASSERT_NE(spc, nullptr);
    // The window is never shown, so isVisible() would be false for every child. isHidden() tells
    // whether this one was hidden explicitly.
    EXPECT_TRUE(spc->isHidden());
    EXPECT_EQ(t.imgTitleIcon->pixmap().toImage(), spc->pixmap().toImage());
    EXPECT_EQ(t.cmdCDRipper->width(), 96); // the image loaded from lib/mcdrp.dll
    EXPECT_EQ(t.cmdRecoder->height(), 96);
    EXPECT_EQ(t.fraTools->title(), QStringLiteral("工具"));
    EXPECT_EQ(t.fraAbout->title(), QStringLiteral("关于"));
    EXPECT_EQ(t.lblNavigation->text(), QStringLiteral("导航"));
    EXPECT_EQ(t.lblChoose->text(), QStringLiteral("请选择您要使用的功能"));
    EXPECT_EQ(t.visibleDescription(), 0); // CD ripping panel at start
    const QString titles[] = {QStringLiteral("CD抓轨(CD压缩器)"), QStringLiteral("全能音频转换"),
                              QStringLiteral("音乐减肥"), QStringLiteral("全能录音机")};
    // The panels are indexed like visibleDescription(): 0 CD ripping, 1 conversion, 2 diet, 3
    // recorder. The first label in a panel is its title.
    for (int i = 0; i < 4; ++i) {
        const auto labels = t.fraDescription[std::size_t(i)]->findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.front()->text(), titles[i]);
    }
    Hover(t.cmdDiet);
    EXPECT_EQ(t.visibleDescription(), 2);
    Hover(t.cmdRecoder);
    EXPECT_EQ(t.visibleDescription(), 3);
}

TEST_F(Navigation, UserGuideOpensThePageOnYes) {
    frmTitle t;
    // Answers are used up in order, one per box. Label and picture both ask, so there are two
    // boxes, but just the second opens the page.
    boxes.answers = {brelkit::BoxAnswer::No, brelkit::BoxAnswer::Yes};
    Click(t.lblUserGuide); // answered No
    Click(t.imgUserGuide); // answered Yes
    EXPECT_EQ(opened, (QStringList{web::kDefaultServicePage}));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("该版本暂时没有提供本地帮助")));
}

TEST_F(Navigation, WebLinksUseTheStoredAddresses) {
    // One address is stored and the other two are not, so the test covers both the stored value
    // and the fallback to the defaults.
    WriteIniValue(web::kSection, web::kCommunityPage, QStringLiteral("https://community.example.org/"),
                  GeneralIni());
    frmTitle t;
    Click(t.lblWebDiscuz);
    Click(t.lblWebServices);
    Click(t.imgTitle);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://community.example.org/"), web::kDefaultServicePage,
                                   web::kDefaultHomePage}));
}

TEST_F(Navigation, LinkHoverAndAspiHint) {
    frmTitle t;
    Hover(t.lblWebDiscuz);
    EXPECT_TRUE(t.linkHot(t.lblWebDiscuz));
    EXPECT_TRUE(t.lblWebDiscuz->font().underline());
    // Moving to another link must cool the previous one, as no leave event tells the window that
    // the mouse has gone.
    Hover(t.imgAbout);
    EXPECT_FALSE(t.linkHot(t.lblWebDiscuz));
    EXPECT_TRUE(t.linkHot(t.imgAbout));
    Hover(t.imgTitle); // the banner restores every link
    EXPECT_FALSE(t.linkHot(t.imgAbout));
    Hover(t.imgASPIHelp);
    EXPECT_FALSE(t.lblASPIHint->isHidden());
    EXPECT_EQ(t.lblASPIHint->text(),
              QStringLiteral("当CD抓轨功能不能识别您的光驱或者出现错误时，请您更改本选项"));
    // The hint belongs to the help picture; moving to the option link beside it hides it again.
    Hover(t.lblASPIOpt);
    EXPECT_TRUE(t.lblASPIHint->isHidden());
}

TEST_F(Navigation, AboutDisablesItsLinksWhileOpen) {
    frmTitle t;
    bool disabledMeanwhile = false;
    QString caption;
    // The disabled state exists just while the about window is open, so it is noted from inside
    // its modal loop. Capturing locals by reference works because Click does not return before the
    // window has closed.
    WhenModal([&](QWidget* m) {
        disabledMeanwhile = !t.lblAbout->isEnabled() && !t.imgAbout->isEnabled();
        caption = m->windowTitle();
    });
    Click(t.lblAbout);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(caption, QStringLiteral("关于Sonvale 5.0"));
    EXPECT_TRUE(t.lblAbout->isEnabled());
    EXPECT_TRUE(t.imgAbout->isEnabled());
}

TEST_F(Navigation, AboutClosedDuringTheCreditsPauseGivesItsLinksBackAtOnce) {
    frmTitle t;
    QElapsedTimer clock;
    bool pausing = false;
    WhenModal([&](QWidget* m) {
        auto* about = qobject_cast<frmAbout*>(m);
        ASSERT_NE(about, nullptr);
        // One pixel short of the end, so that a single scroll step, from -1253 to -1254, reaches
        // it.
        about->picCredits->move(0, frmAbout::kEndTop + 1);
        about->onScroll(); // reaches the end: the eight-second pause starts
        // A stopped scroll timer is the sign that the pause has begun.
        pausing = !about->tmrScroll->isActive();
        // WhenModal closes the window right after this check, so the clock measures the closing
        // alone. The limit of 4000 ms is half the pause: generous for a slow machine, yet too
        // short if closing waited the pause out.
        clock.start(); // the window closes now, in the middle of the pause
    });
    Click(t.lblAbout);
    EXPECT_TRUE(pausing);
    // Closing must not wait for the pause to run out.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(t.lblAbout->isEnabled());
    EXPECT_TRUE(t.imgAbout->isEnabled());
}

TEST_F(Navigation, TitleCloseEndsTheProgram) {
    auto* t = new frmTitle;
    t->TitleClose();
    EXPECT_EQ(ends, 1);
}

// The step is a static function, so no window is needed. It passes zero like any other value, and
// the way from 245 to -1254 takes 1499 ticks.
TEST(AboutCredits, MoveOnePixelPerTickAndWrap) {
    EXPECT_EQ(frmAbout::NextCreditsTop(245), 244);
    EXPECT_EQ(frmAbout::NextCreditsTop(0), -1);
    EXPECT_EQ(frmAbout::kStartTop, 245);
    EXPECT_EQ(frmAbout::kEndTop, -1254);
}

class Switching : public ShellTest {};

TEST_F(Switching, ToolWindowReturnsToAFreshTitleWindowAndSavesItsFolder) {
    copyProgramFiles();
    WriteIniValue(settings::kGeneral, settings::kOutPutPath, QStringLiteral("/srv/music/"), GeneralIni());
    // Held by a QPointer because the window deletes itself during the switch; the pointer turning
    // null proves it.
    QPointer<frmTitle> first = new frmTitle;
    first->show();
    Click(first->cmdConvert);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    frmConvert* conv = nullptr;
    // The switch hands back no pointer, so the new window is looked up among the visible top-level
    // windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmConvert*>(w); c && c->isVisible())
            conv = c;
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(conv->labOutPath->text(), QStringLiteral("/srv/music/"));
    // The folder is changed before going back, so finding it in the settings afterwards shows that
    // leaving the window saved it, not that the old value survived.
    conv->labOutPath->setText(folder);
    conv->cmdBackToTitle->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ReadIniValue(settings::kGeneral, settings::kOutPutPath, GeneralIni()), folder);
    int titles = 0;
    // Adds one for each visible title window. The first was already gone above, so the one found
    // here is new.
    for (QWidget* w : QApplication::topLevelWidgets())
        titles += qobject_cast<frmTitle*>(w) && w->isVisible();
    EXPECT_EQ(titles, 1);
    // Going back to the title window is a switch and must not count as ending the program.
    EXPECT_EQ(ends, 0);
}

// What differs between the tool windows. A null caption means that the caption is not checked; the
// texts are UTF-8.
struct ToolCase {
    MainWindowKind kind;
    const char* caption;
    const char* outPathTip;
    const char* newFolderTip;
};

// ShellTest is already a googletest fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would add a second Test base.
class ToolWindows : public ShellTest, public ::testing::WithParamInterface<ToolCase> {};

// The shared parts of every tool window, found by their names; "退出" saves the folder and ends.
TEST_P(ToolWindows, SharedControlsAndExit) {
    const ToolCase& c = GetParam();
    WriteIniValue(settings::kGeneral, settings::kOutPutPath, QStringLiteral("/srv/音乐/"), GeneralIni());
    QWidget* w = LoadMainWindow(c.kind);
    if (c.caption) {
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    }
    // The lookup needs the exact object name, so these strings must match the names the windows
    // set, letter for letter. A mismatch gives null, which the joint assertion below catches
    // before any pointer is used.
    auto* back = w->findChild<QPushButton*>(QStringLiteral("cmdBackToTitle"));
    auto* exit = w->findChild<QPushButton*>(QStringLiteral("cmbExit"));
    auto* path = w->findChild<QLineEdit*>(QStringLiteral("labOutPath"));
    auto* pick = w->findChild<QPushButton*>(QStringLiteral("cmbOutPath"));
    auto* make = w->findChild<QPushButton*>(QStringLiteral("cmbNewFloder"));
    ASSERT_TRUE(back && exit && path && pick && make);
    EXPECT_EQ(back->text(), QStringLiteral("返回主界面"));
    EXPECT_EQ(exit->text(), QStringLiteral("退出"));
    EXPECT_EQ(pick->toolTip(), QString::fromUtf8(c.outPathTip));
    EXPECT_EQ(make->toolTip(), QString::fromUtf8(c.newFolderTip));
    EXPECT_FALSE(path->isReadOnly()); // a folder can be typed or pasted
    // A folder with characters outside ASCII must survive the settings file in both directions:
    // read here, written on exit.
    EXPECT_EQ(path->text(), QStringLiteral("/srv/音乐/"));
    path->setText(QStringLiteral("/tmp/保存/"));
    exit->click();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ReadIniValue(settings::kGeneral, settings::kOutPutPath, GeneralIni()),
              QStringLiteral("/tmp/保存/"));
}

INSTANTIATE_TEST_SUITE_P(
    Each, ToolWindows,
    ::testing::Values(ToolCase{MainWindowKind::Convert, nullptr, "选择存放转换后的音乐文件的文件夹",
                               "在当前所选的输出文件夹下建立新的文件夹"},
                      ToolCase{MainWindowKind::Diet, "Sonvale 5.0 - 音乐减肥", "选择输出文件夹",
                               "新建文件夹"},
                      ToolCase{MainWindowKind::CDRip, "Sonvale 5.0 - CD抓轨",
                               "选择存放抓取后的音乐文件的文件夹", "在当前所选的输出文件夹下建立新的文件夹"}),
    [](const ::testing::TestParamInfo<ToolCase>& i) {
        // Every kind other than the first two is named CDRip, so a further tool in the list needs
        // its own branch, or two cases would share a name.
        return std::string(i.param.kind == MainWindowKind::Convert ? "Convert"
                           : i.param.kind == MainWindowKind::Diet  ? "Diet"
                                                                   : "CDRip");
    });

class Aspi : public ShellTest {};

TEST_F(Aspi, TipCheckFollowsTheFirstCharacterOfTheSetting) {
    int shown = 0;
    // Used just before calls that should show the notice. Where none is expected it must stay
    // unset, since its polling would end in a failure.
    auto count = [&] {
        WhenModal([&](QWidget* m) {
            if (qobject_cast<frmASPITips*>(m))
                ++shown;
        });
    };
    count();
    // With no setting stored the notice appears, and the check still answers true.
    EXPECT_TRUE(AspiTipCheck(nullptr)); // no General.ini: shown
    EXPECT_EQ(shown, 1);
    WriteIniValue(settings::kGeneral, settings::kShowASPITips, QStringLiteral("10"), GeneralIni());
    // Only the first character counts, so "10" works like "1" and keeps the notice away; "0"
    // brings it back below.
    EXPECT_TRUE(AspiTipCheck(nullptr)); // "10" counts as "1": not shown
    EXPECT_EQ(shown, 1);
    WriteIniValue(settings::kGeneral, settings::kShowASPITips, QStringLiteral("0"), GeneralIni());
    count();
    AspiTipCheck(nullptr);
    EXPECT_EQ(shown, 2);
}

TEST_F(Aspi, TickingTheBoxWritesTheSetting) {
    frmASPITips tips(nullptr);
    // Ticking writes at once, with no button to confirm. It stores "1", the value that suppresses
    // the notice in the test above.
    tips.chkShowNextTime->setChecked(true);
    EXPECT_EQ(ReadIniValue(settings::kGeneral, settings::kShowASPITips, GeneralIni()), QStringLiteral("1"));
    tips.chkShowNextTime->setChecked(false);
    EXPECT_EQ(ReadIniValue(settings::kGeneral, settings::kShowASPITips, GeneralIni()), QStringLiteral("0"));
    EXPECT_EQ(tips.lblASPIState->text(), QStringLiteral("ASPI状态：关闭"));
    EXPECT_TRUE(tips.lblASPITip->text().startsWith(
        QStringLiteral("为了能够让您更好的使用CD抓轨功能，Sonvale已经为您开启了 \"增强的ASPI驱动\" 。\n\n")));
}

TEST_F(Aspi, SwitchOnCopiesTheFileAndEndsTheProgram) {
    copyProgramFiles();
    // On the heap because switching on unloads the owner as well; the QPointer shows that it is
    // gone.
    auto* owner = new QWidget;
    QPointer<QWidget> below(owner);
    auto* w = new frmASPIOption(owner);
    EXPECT_EQ(w->lblASPIState->text(), QStringLiteral("状态：没有启用增强ASPI"));
    EXPECT_TRUE(w->cmdCloseASPI->isChecked());
    w->cmdOpenASPI->click();
    // A new AspiLayer looks at the folder itself, so this checks the file and not what the window
    // believes.
    EXPECT_TRUE(AspiLayer(folder).IsOn());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("点击“确定”后，Sonvale将关闭。\n\n之后请您重新启动Sonvale来应用新的设置。"));
    EXPECT_EQ(ends, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(below.isNull()); // the window below is unloaded too

    // already on: copied again, and the program still ends
    frmASPIOption again(nullptr);
    EXPECT_EQ(again.lblASPIState->text(), QStringLiteral("状态：已经启用增强ASPI"));
    again.cmdOpenASPI->click();
    EXPECT_EQ(ends, 2);
}

TEST_F(Aspi, SwitchOffDeletesEvenAReadOnlyCopy) {
    copyProgramFiles();
    ASSERT_EQ(AspiLayer(folder).SwitchOn(), AspiLayer::SwitchResult::Done);
    // Windows refuses to delete a read-only file, so switching off has to lift the protection
    // first.
    QFile::setPermissions(folder + QStringLiteral("wnaspi32.dll"), QFile::ReadOwner);
    frmASPIOption w(nullptr);
    w.cmdCloseASPI->click();
    EXPECT_FALSE(AspiLayer(folder).IsOn());
    EXPECT_EQ(ends, 1);
    frmASPIOption off(nullptr); // already off: the message, and the end
    // Nothing is left to delete, yet the user still gets the message and the program still ends,
    // which makes two of each.
    off.cmdCloseASPI->click();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(Aspi, MissingShippedCopyChangesNothing) {
    // The program files are deliberately not copied here, so there is nothing to switch on.
    frmASPITips tips(nullptr);
    tips.cmdOpenASPI->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("关键文件丢失"));
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("增强ASPI文件丢失，无法应用设置。\n\n请您重新安装Sonvale 5.0来解决这个问题。"));
    // The click had already selected the other choice. After the failure the selection must go
    // back, so that it shows the real state, and the program keeps running.
    EXPECT_TRUE(tips.cmdCloseASPI->isChecked());
    EXPECT_FALSE(tips.cmdOpenASPI->isChecked());
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(AspiLayer(folder).IsOn());
}

} // namespace
