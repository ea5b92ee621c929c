/*
 * Checks the message boxes, their layout and the XP-style control painting, mostly without
 * anything appearing on screen. Box tests swap in a recording service that stores requests and
 * hands back prepared answers, while one test drives the real styled window from a timer. Widget
 * tests share a single QApplication, created on first use. Message services, the URL opener and
 * environment variables are process-wide, so tests that change them must put them back before they
 * end.
 */
#include "brelkit/ClsDialogBox.h"
#include "brelkit/ClsXPManifest.h"
#include "brelkit/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace brelkit;

namespace {

QApplication& App() {
    // QApplication keeps references to argc and argv, so both must live as long as the
    // application; hence the statics.
    static int argc = 1;
    static char arg0[] = "brelkit_tests";
    static char* argv[] = {arg0, nullptr};
    static auto* app = new QApplication(argc, argv); // never destroyed: devices outlive tests
    return *app;
}

// Makes sure the application exists before a test body creates widgets. Later tests get the same
// instance, since Qt allows only one.
class Brelkit : public ::testing::Test {
protected:
    void SetUp() override { App(); }
};

TEST(MsgBoxLayout, PictureTextAndButtons) {
    // picture at (20, 40), text 10 pixels to its right, one button: at least 200 wide
    MsgBoxLayout l = ComputeMsgBoxLayout(QSize(32, 32), 100, 12, 10, 1);
    // The text's left edge follows from the picture: 20 + 32 + 10 = 62.
    EXPECT_EQ(l.picture, QRect(20, 40, 32, 32));
    EXPECT_EQ(l.text.topLeft(), QPoint(62, 40));
    EXPECT_FALSE(l.wrapped);
    EXPECT_EQ(l.window.width(), 200);
    ASSERT_EQ(l.buttons.size(), 1u);
    EXPECT_EQ(l.buttons[0].left(), (200 - 75) / 2); // centred
    // 72 is the picture's lower edge, 40 + 32, so the button must sit below it.
    EXPECT_GT(l.buttons[0].top(), 72);

    // no picture: text at left 20; two buttons: at least 267 wide
    l = ComputeMsgBoxLayout(QSize(), 50, 12, 5, 2);
    EXPECT_TRUE(l.picture.isEmpty());
    EXPECT_EQ(l.text.left(), 20);
    EXPECT_EQ(l.window.width(), 266);
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_EQ(l.buttons[0].top(), l.buttons[1].top());

    // text wider than 5800 twips wraps into 386 pixels, (chars / 60 + 1) lines of 20
    l = ComputeMsgBoxLayout(QSize(), 900, 12, 130, 1);
    EXPECT_TRUE(l.wrapped);
    // 130 characters give 130 / 60 + 1 = 3 lines in integer division, and 3 * 20 = 60 pixels of
    // height.
    EXPECT_EQ(l.text.size(), QSize(386, 60));
    EXPECT_EQ(l.window.width(), 20 + 386 + 20);
}

TEST_F(Brelkit, MsgBoxXPGoesThroughTheServiceAndReportsConfirmation) {
    RecordingMessageService rec;
    // Declared after rec, so it is destroyed first, while the recorder still exists.
    ScopedMessageService scope(&rec);
    ClsDialogBox box;
    // No answer is queued yet, and the call must report false. Button code 0 asks for a lone OK
    // button.
    EXPECT_FALSE(box.MsgBoxXP(QStringLiteral("文字"), QStringLiteral("标题"), 0, 42));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].style, BoxStyle::XP);
    EXPECT_EQ(rec.boxes[0].xpIcon, 42);
    EXPECT_EQ(rec.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(rec.boxes[0].title, QStringLiteral("标题"));

    // One answer is used per call, in this order: Ok and Yes must come back as true, Cancel and No
    // as false.
    rec.answers = {BoxAnswer::Ok, BoxAnswer::Cancel, BoxAnswer::Yes, BoxAnswer::No};
    EXPECT_TRUE(box.MsgBoxXP(QStringLiteral("a"), QStringLiteral("t"), 2, 41));
    EXPECT_FALSE(box.MsgBoxXP(QStringLiteral("a"), QStringLiteral("t"), 2, 41));
    EXPECT_TRUE(box.MsgBoxXP(QStringLiteral("a"), QStringLiteral("t"), 3, 0, 7));
    EXPECT_EQ(rec.boxes.back().buttons, BoxButtons::YaTidak);
    EXPECT_EQ(rec.boxes.back().xpIcon, 7); // IpIcon wins over MsgIcon
    EXPECT_FALSE(box.MsgBoxXP(QStringLiteral("a"), QStringLiteral("t"), 3));
}

TEST_F(Brelkit, StyledWindowShowsTextAndButtons) {
    // Drive the real window: close it from a timer so nothing waits on a person.
    BoxRequest r;
    r.style = BoxStyle::XP;
    r.text = QStringLiteral("输出文件夹不存在，\r在您重新选择之后才可以在当前的输出文件夹中新建文件夹。");
    r.title = QStringLiteral("输出文件夹不存在");
    r.buttons = BoxButtons::OkCancel;
    QStringList buttons;
    QString title;
    // The timer has to be set before ExecStyledBox, which blocks until the dialog closes. It fires
    // once the dialog's own event loop runs, when the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle();
        for (auto* b : dlg->findChildren<QPushButton*>())
            buttons << b->text();
        // Clicking comes last because it ends the dialog; title and button texts are already
        // copied. The front button is the confirming one, which is why Ok is expected below.
        dlg->findChildren<QPushButton*>().front()->click();
    });
    EXPECT_EQ(ExecStyledBox(r, MsgBoxIcon(42)), BoxAnswer::Ok);
    EXPECT_EQ(title, r.title);
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
}

TEST(XPLook, StatesAndBorderColours) {
    App();
    // The first flag outranks the rest: with all five set the result is still 3. With it off, the
    // second flag alone gives 2.
    EXPECT_EQ(XPState(XPKind::Combo, true, true, true, true, true), 3);
    EXPECT_EQ(XPState(XPKind::Combo, false, true, false, false, false), 2);
    EXPECT_EQ(XPState(XPKind::Combo, false, false, true, false, false), 1);
    EXPECT_EQ(XPState(XPKind::Text, false, false, false, true, false), 1);
    EXPECT_EQ(XPState(XPKind::Text, false, false, false, false, false), 0);
    EXPECT_EQ(XPState(XPKind::Check, false, false, false, true, true), 2);
    EXPECT_EQ(XPState(XPKind::Check, false, false, true, false, false), 0); // focus alone is not hot
    EXPECT_EQ(XPBorderColour(0, false, true), QColor(127, 157, 185));
    EXPECT_EQ(XPBorderColour(1, true, true), QColor(176, 208, 240));
    // Same as the line above except for the last flag, and the colour falls back to the one
    // expected for first argument 0.
    EXPECT_EQ(XPBorderColour(1, true, false), QColor(127, 157, 185));
    EXPECT_EQ(XPBorderColour(3, false, true), QColor(192, 168, 136));
    EXPECT_EQ(XPGlyph(1100).size(), QSize(14, 17));
    EXPECT_EQ(XPGlyph(2302).size(), QSize(13, 13));
    // An id without a picture gives a null result, which callers can test for.
    EXPECT_TRUE(XPGlyph(2003).isNull());
}

// DrawXPCtl returns the number of painters so far, so the painter made by a call has the index of
// its result minus one. The label is counted in none of the three groups.
TEST_F(Brelkit, DrawXPCtlWrapsEachCallAnew) {
    QWidget form;
    auto* combo = new QComboBox(&form);
    auto* edit = new QLineEdit(&form);
    new QCheckBox(&form);
    new QLabel(QStringLiteral("x"), &form);
    ClsXPManifest xp;
    EXPECT_EQ(xp.DrawXPCtl(&form, true, true, true, true), 1);
    EXPECT_EQ(xp.painter(0)->comboCount(), 1);
    EXPECT_EQ(xp.painter(0)->checkCount(), 1);
    EXPECT_EQ(xp.painter(0)->textCount(), 1);
    EXPECT_FALSE(edit->hasFrame());
    // The same form again: a second painter is added and counts the combo afresh, instead of the
    // call being ignored.
    EXPECT_EQ(xp.DrawXPCtl(&form, true, true, true, true), 2); // wrapped twice
    EXPECT_EQ(xp.painter(1)->comboCount(), 1);
    QWidget empty;
    // A form without controls still gets its own painter, with all counts at zero.
    EXPECT_EQ(xp.DrawXPCtl(&empty, false, true, true, true), 3);
    EXPECT_EQ(xp.painter(2)->comboCount() + xp.painter(2)->checkCount() + xp.painter(2)->textCount(), 0);
    EXPECT_FALSE(HotLineStd());

    EXPECT_EQ(WrappedState(combo), 0);
    // The state is worked out from the live widget, so disabling it shows up without another
    // DrawXPCtl call.
    combo->setEnabled(false);
    EXPECT_EQ(WrappedState(combo), 3);
}

TEST_F(Brelkit, HoverEndsWithinATickWhenThePointerLeaves) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    ClsXPManifest xp;
    xp.DrawXPCtl(&form, true, false, false, true);
    // The event is sent directly, so the box turns hot although the real pointer never moved over
    // it.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(WrappedHot(edit));
    EXPECT_EQ(WrappedState(edit), 1);
    // the pointer is not over the (hidden) box: the 10 ms check clears the hot state
    QTest::qWait(50);
    // qWait keeps the event loop running, which lets the timer fire; 50 ms leaves room for several
    // 10 ms checks.
    EXPECT_FALSE(WrappedHot(edit));
}

TEST_F(Brelkit, OpenBrowserOnlyOpensWebAddresses) {
    QStringList opened;
    // Replaces the real opener, so no browser starts and each address let through is recorded.
    SetUrlOpener([&](QWidget*, const QString& u) { opened << u; });
    ClsXPManifest xp;
    xp.OpenBrowser(nullptr, QStringLiteral("https://www.sonvale.example/"));
    xp.OpenBrowser(nullptr, QStringLiteral("file:///etc/passwd"));
    xp.OpenBrowser(nullptr, QStringLiteral("/usr/bin/xterm"));
    // The right scheme alone is not enough: an address without a host must be refused too.
    xp.OpenBrowser(nullptr, QStringLiteral("http://"));
    // The opener refers to the local list, so it must be removed before this test returns.
    SetUrlOpener(nullptr);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://www.sonvale.example/")});
}

TEST_F(Brelkit, AWebPageThatCannotBeOpenedIsSaidSo) {
    // no program to open it with: nothing on the search path, no browser named
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    qputenv("PATH", "/nonexistent");
    qunsetenv("BROWSER");
    RecordingMessageService boxes;
    SetMessageService(&boxes);
    ClsXPManifest().OpenBrowser(nullptr, QStringLiteral("https://www.sonvale.example/help"));
    // Everything is restored before the checks, because a failing ASSERT_EQ returns at once and
    // would leave later tests with the changed PATH and a pointer to a dead recorder.
    SetMessageService(nullptr);
    qputenv("PATH", path);
    // qgetenv gives an empty array for an unset variable, so BROWSER then simply stays unset.
    if (!browser.isEmpty())
        qputenv("BROWSER", browser);
    // Exactly one box is expected, and its text must name the address so the user can see which
    // page failed.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains("https://www.sonvale.example/help"));
    EXPECT_TRUE(boxes.boxes[0].text.startsWith("无法打开网页"));
}

} // namespace
