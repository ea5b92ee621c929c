// The windows with the keyboard alone: Tab reaches every control, Return and Space press the
// focused button, Alt+letter reaches each labelled box, Escape closes what was opened, and
// every input has its own name.
#include "KeyboardDrive.h"
#include "TestApp.h"

#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/diet/ui/frmDiet.h"
#include "sonvale/formats/ui/SettingsWindows.h"
#include "sonvale/ui/Language.h"

#include <QDate>
#include <QLocale>
#include <QPointer>

using namespace sonvale;

namespace {

class Keyboard : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        copyProgramFiles();
        WriteIniValue(settings::kGeneral, settings::kShowASPITips, QStringLiteral("1"), GeneralIni());
    }
    // Runs open(), which shows a modal window, and presses Escape in that window; true when
    // Escape closed it (a window that stays is closed after a while, and the answer is false).
    bool EscapeCloses(const std::function<void()>& open) {
        bool closedByEscape = false;
        const bool seen = WithModal(open, [&](QWidget* m) {
            QPointer<QWidget> modal(m);
            QTest::keyClick(m, Qt::Key_Escape);
            QCoreApplication::processEvents();
            closedByEscape = !modal || !modal->isVisible();
            if (modal && modal->isVisible())
                modal->close(); // a stuck window must not hang the test
        });
        return seen && closedByEscape;
    }
};

class KeyboardWindow : public Keyboard, public ::testing::WithParamInterface<MainWindowKind> {};

// Per window (and per page of the diet's wizard): Tab comes round through every control, each
// button answers Return and Space, mnemonics reach their boxes, inputs carry their names.
TEST_P(KeyboardWindow, ReachesPressesAndNamesEveryControl) {
    QWidget* w = LoadMainWindow(GetParam());
    keyboard::Activate(w);
    auto check = [&](const char* where) {
        keyboard::ExpectTabReachesAll(w, where);
        keyboard::ExpectMnemonicsWork(w, where);
        keyboard::ExpectInputsNamed(w, where);
        for (QWidget* c : keyboard::Operable(w))
            if (qobject_cast<QAbstractButton*>(c) || qobject_cast<lucent::LucentButton*>(c))
                keyboard::ExpectKeysPress(c, where);
    };
    if (auto* diet = qobject_cast<frmDiet*>(w)) {
        const char* pages[] = {"welcome", "files", "output", "method"};
        for (int step = 0; step < 4; ++step) {
            diet->ShowStep(step);
            check(pages[step]);
        }
    } else {
        check(w->windowTitle().toUtf8().constData());
    }
    UnloadWindow(w);
}

INSTANTIATE_TEST_SUITE_P(Windows, KeyboardWindow,
                         ::testing::Values(MainWindowKind::Title, MainWindowKind::Convert,
                                           MainWindowKind::Diet),
                         [](const ::testing::TestParamInfo<MainWindowKind>& i) {
                             return std::string(i.param == MainWindowKind::Title     ? "Title"
                                                : i.param == MainWindowKind::Convert ? "Convert"
                                                                                     : "Diet");
                         });

// The navigation window's links answer Return and Space as they answer a click; the windows
// they open close on Escape.
TEST_F(Keyboard, NavigationLinksOpenByKeyAndTheirWindowsCloseOnEscape) {
    auto* t = new frmTitle;
    keyboard::Activate(t);
    EXPECT_TRUE(t->cmdCDRipper->hasFocus()) << "the first tool has the focus when the window opens";

    t->lblWebDiscuz->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(t->linkHot(t->lblWebDiscuz)) << "the focused link looks as under the pointer";
    QTest::keyClick(t->lblWebDiscuz, Qt::Key_Return);
    t->lblWebServices->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(t->linkHot(t->lblWebDiscuz));
    QTest::keyClick(t->lblWebServices, Qt::Key_Space);
    t->imgTitle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(t->imgTitle, Qt::Key_Enter);
    EXPECT_EQ(opened,
              (QStringList{web::kDefaultCommunityPage, web::kDefaultServicePage, web::kDefaultHomePage}));

    t->lblUserGuide->setFocus(Qt::TabFocusReason);
    QTest::keyClick(t->lblUserGuide, Qt::Key_Return);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("提示"));

    EXPECT_TRUE(EscapeCloses([&] {
        t->lblAbout->setFocus(Qt::TabFocusReason);
        QTest::keyClick(t->lblAbout, Qt::Key_Return);
    })) << "the about window";
    EXPECT_TRUE(t->lblAbout->isEnabled()) << "the about links come back after the window closed";
    EXPECT_TRUE(EscapeCloses([&] {
        t->lblASPIOpt->setFocus(Qt::TabFocusReason);
        QTest::keyClick(t->lblASPIOpt, Qt::Key_Space);
    })) << "the ASPI options";
    EXPECT_EQ(ends, 0);
    t->Unload();
}

// Escape closes the format settings windows and the new-folder dialog, with nothing applied.
TEST_F(Keyboard, EscapeClosesSettingsAndNewFolder) {
    auto* w = new frmConvert;
    keyboard::Activate(w);
    bool applied = true;
    for (int row : {convert::kRowMP3, convert::kRowOGG, convert::kRowAAC, convert::kRowAMR}) {
        EXPECT_TRUE(EscapeCloses([&] { applied = formats::OpenFormatSettings(w, row, *w); }))
            << "row " << row;
        EXPECT_FALSE(applied) << "row " << row;
    }
    w->labOutPath->setText(folder);
    EXPECT_TRUE(EscapeCloses([&] { w->NewFolder(); })) << "the new-folder dialog";
    w->Unload();
}

// Qt's own dialogs speak Chinese, and dates take the Chinese short form, not "15 Dec 2026".
TEST(InterfaceLanguage, QtDialogsAndDatesAreChinese) {
    TestApp();
    const QLocale before;
    ASSERT_TRUE(InstallInterfaceLanguage()) << "Qt's Chinese translations are not installed";
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    const QString date = QLocale().toString(QDate(2026, 12, 15), QLocale::ShortFormat);
    EXPECT_EQ(date, QStringLiteral("2026/12/15"));
    QLocale::setDefault(before);
}

} // namespace
