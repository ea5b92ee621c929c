/*
 * Checks program start and window changes, first as plain logic and then on real windows.
 * SplashFade is ticked by hand, Delay runs on a simulated clock and RunWindowSwitch on steps that
 * write a log; after that frmSplash and SwitchWindow go through the same sequences with widgets
 * from a replaced window factory. Unloaded windows are deleted by deferred events, so these tests
 * send those events themselves before they check that a window is gone.
 */
#include "TestApp.h"

#include "sonvale/shell/Startup.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

using namespace sonvale;

namespace {

// Alpha climbs by 8: 31 steps give 8 to 248, and the next would pass 255, so that tick sets 255
// and asks for the hold. Going down, 255 - 8 = 247 leads to 7 in 31 steps, and the next tick ends
// at 0. A close request is granted only after that.
TEST(SplashFade, RunsUpHoldsAndRunsDown) {
    SplashFade f;
    std::vector<int> up;
    SplashFade::Step s{};
    // The tick that ends the loop is not recorded, but s keeps it, so its action can be checked
    // afterwards.
    while ((s = f.tick()).action == SplashFade::Action::Apply)
        up.push_back(s.alpha);
    ASSERT_EQ(up.size(), 31u);
    EXPECT_EQ(up.front(), 8);
    EXPECT_EQ(up.back(), 248);
    EXPECT_EQ(s.action, SplashFade::Action::HoldThenClose);
    EXPECT_EQ(f.alpha(), 255);
    EXPECT_FALSE(f.closeRequest()); // the first request starts the fade-out
    std::vector<int> down;
    while ((s = f.tick()).action == SplashFade::Action::Apply)
        down.push_back(s.alpha);
    ASSERT_EQ(down.size(), 31u);
    EXPECT_EQ(down.front(), 247);
    EXPECT_EQ(down.back(), 7);
    EXPECT_EQ(s.action, SplashFade::Action::FinishAndClose);
    EXPECT_EQ(f.alpha(), 0);
    EXPECT_TRUE(f.closeRequest());
}

// The fade-out starts from the alpha reached so far, 24 here, and does not jump to full first: 16,
// 8, then the finish.
TEST(SplashFade, CloseDuringFadeInTurnsIntoFadeOut) {
    SplashFade f;
    f.tick();
    f.tick();
    f.tick(); // 24
    EXPECT_FALSE(f.closeRequest());
    EXPECT_FALSE(f.fadingIn());
    EXPECT_EQ(f.tick().alpha, 16);
    EXPECT_EQ(f.tick().alpha, 8);
    EXPECT_EQ(f.tick().action, SplashFade::Action::FinishAndClose);
    EXPECT_TRUE(f.finished());
}

TEST(DelayWait, ElapsedAcrossMidnight) {
    EXPECT_DOUBLE_EQ(ElapsedSeconds(100, 101.5), 1.5);
    // Times are seconds since midnight. The later reading is the smaller one, so a day is added:
    // 0.25 - 86399.5 + 86400 = 0.75.
    EXPECT_DOUBLE_EQ(ElapsedSeconds(86399.5, 0.25), 0.75);
}

TEST(DelayWait, ReturnsAfterTheTimeNotAfterADay) {
    TestApp();
    // A clock that starts half a second before midnight and moves 1/8 s per reading.
    double now = 86399.5;
    int readings = 0;
    auto clock = [&] {
        ++readings;
        const double t = now;
        // An eighth is exact in binary, so no rounding error can shift the number of readings. The
        // fourth step reaches 86400 and wraps to 0.
        now += 0.125;
        if (now >= 86400)
            now -= 86400;
        return t;
    };
    Delay(1.0, clock);
    // readings: start, then elapsed 0.125 ... 1.125 (> 1): 10 readings, not a day's worth
    EXPECT_EQ(readings, 10);
}

TEST(DelayWait, KeepsEventsRunning) {
    TestApp();
    bool fired = false;
    // This can fire only if Delay handles events while it waits.
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    Delay(0.1);
    EXPECT_TRUE(fired);
    // Ten milliseconds of slack, since Delay and this timer need not read the same clock.
    EXPECT_GE(t.elapsed(), 90);
}

TEST(WindowSwitch, StepsRunInOrder) {
    std::vector<std::string> log;
    SwitchSteps s;
    s.showWait = [&] { log.push_back("show wait"); };
    s.hideOld = [&] { log.push_back("hide old"); };
    s.beforeLoad = [&] {
        log.push_back("before load");
        return true;
    };
    s.loadShowNew = [&] { log.push_back("load new"); };
    s.unloadOld = [&] { log.push_back("unload old"); };
    s.unloadWait = [&] { log.push_back("unload wait"); };
    RunWindowSwitch(s);
    EXPECT_EQ(log, (std::vector<std::string>{"show wait", "hide old", "before load", "load new", "unload old",
                                             "unload wait"}));
    log.clear();
    // False stops everything that follows, the two unload steps included. This replacement writes
    // no log entry, so two remain.
    s.beforeLoad = [&] { return false; }; // the program ends inside the ASPI notice
    RunWindowSwitch(s);
    EXPECT_EQ(log, (std::vector<std::string>{"show wait", "hide old"}));
}

class StartupWindows : public ShellTest {};

TEST_F(StartupWindows, SwitchShowsWaitThenNewWindowAndUnloadsOld) {
    std::vector<std::string> log;
    QPointer<QWidget> oldWindow = new QWidget;
    oldWindow->show();
    // Called in the middle of the switch, the one moment when the wait window and the hidden old
    // window can be observed together.
    SetWindowFactory([&](MainWindowKind k) -> QWidget* {
        // while the new window loads, the wait window is up and the old one hidden
        bool waitUp = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            waitUp |= qobject_cast<frmWait*>(w) && w->isVisible();
        log.push_back(std::string("load ") + (k == MainWindowKind::Convert ? "convert" : "other") +
                      (waitUp ? " wait-up" : "") + (oldWindow->isVisible() ? " old-visible" : ""));
        return new QWidget;
    });
    SwitchWindow(oldWindow, MainWindowKind::Convert);
    // No event loop is running here, so deferred deletions would otherwise stay pending and the
    // old window would still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log, std::vector<std::string>{"load convert wait-up"});
    EXPECT_TRUE(oldWindow.isNull());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmWait*>(w)) << "the wait window is unloaded";
}

TEST_F(StartupWindows, SplashFadesAndShowsTheTitleWindow) {
    // Set before the splash is built, because the title window already exists when the splash's
    // constructor returns.
    SetWindowFactory([](MainWindowKind) { return new QWidget; });
    auto* splash = new frmSplash(0);
    QPointer<frmSplash> guard(splash);
    QWidget* title = splash->titleWindow();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isVisible()); // loaded during the splash's load, not shown
    std::vector<int> alphas;
    // Connected before show(), so that no step of the fade is missed.
    QObject::connect(splash, &frmSplash::alphaApplied, [&](int a) { alphas.push_back(a); });
    QSignalSpy done(splash, &frmSplash::finished);
    splash->show();
    ASSERT_TRUE(done.wait(5000));
    // The closing steps of both halves, 255 and 0, are not reported, which leaves 31 values each
    // way.
    ASSERT_EQ(alphas.size(), 31u + 31u);
    EXPECT_EQ(alphas[30], 248);
    EXPECT_EQ(alphas[31], 247);
    EXPECT_EQ(alphas.back(), 7);
    EXPECT_TRUE(title->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // The splash has deleted itself, but the title window outlives it and is freed here.
    delete title;
}

TEST_F(StartupWindows, SecondGuardOnTheSameLockIsRefused) {
    const QString lock = folder + QStringLiteral("main.lock");
    // Stays in scope to the end of the test and so holds the lock while the second guard tries for
    // it.
    SingleInstanceGuard first(lock);
    EXPECT_TRUE(first.acquired());
    // another process holds it: a second lock object in this process cannot take it either
    SingleInstanceGuard second(lock);
    EXPECT_FALSE(second.acquired());
    ShowAlreadyRunningBox();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("提醒您: Sonvale 5.0已经在运行了."));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("软件已经在运行"));
    EXPECT_EQ(boxes.boxes[0].icon, brelkit::BoxIcon::Information);
}

} // namespace
