#pragma once
// Leaving a tool window while its run goes, every way a user can: each way is
// either not offered during the run, or asks first; "no" leaves the run going,
// "yes" stops it through its cancel and the window goes.
#include "TestApp.h"
#include "sonvale/ui/ToolWindow.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <functional>
#include <vector>

namespace sonvale::testing {

struct WayOut {
    const char* name;
    std::function<void(ToolWindow*)> leave;
    // For a way that is off while a run goes: whether its control can be
    // reached (enabled and visible), which must be false. nullptr: a way that
    // stays open and asks.
    std::function<bool(ToolWindow*)> reachable;
};

// The ways every tool window has: its title-bar close, the window manager's
// close (Alt+F4, the task bar's close) and a file opened with the program,
// which switches to the window that takes it.
inline std::vector<WayOut> CommonWaysOut(const QString& fileForSwitch) {
    return {
        {"title-bar close", [](ToolWindow* w) { QTest::mouseClick(w->imgTitleClose, Qt::LeftButton); },
         nullptr},
        {"Alt+F4", [](ToolWindow* w) { w->close(); }, nullptr},
        {"open with", [fileForSwitch](ToolWindow*) { OpenFilesInConverter({fileForSwitch}); }, nullptr},
    };
}

// start: a new window with a run under way. partsLeft: a description of any
// partial file in the output, empty when there is none.
inline void CheckWaysOut(brelkit::RecordingMessageService& boxes, int& ends, const QString& verb,
                         const std::vector<WayOut>& ways, const std::function<ToolWindow*()>& start,
                         const std::function<QString()>& partsLeft) {
    const QString question = QStringLiteral("正在%1，是否停止？").arg(verb);
    // a switch loads a stand-in for the window it goes to
    QList<QPointer<QWidget>> loaded;
    SetWindowFactory([&loaded](MainWindowKind) {
        auto* w = new QWidget;
        loaded << w;
        return w;
    });
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        QPointer<ToolWindow> w = start();
        ASSERT_TRUE(w);
        QPointer<convert::Job> job = w->ActiveRun();
        ASSERT_TRUE(job) << "no run under way";
        const bool offered = !way.reachable;
        if (way.reachable) {
            EXPECT_FALSE(way.reachable(w)) << "can be taken during the run without a question";
        }
        const int endsBefore = ends;

        // no: nothing changes (a way not offered cannot be taken: a hidden control cannot be clicked)
        boxes.boxes.clear();
        boxes.answers = {brelkit::BoxAnswer::No};
        if (offered)
            way.leave(w);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(job && job->IsRunning() && !job->IsCancelled());
        EXPECT_EQ(ends, endsBefore);
        if (offered) {
            ASSERT_FALSE(boxes.boxes.empty()) << "left without asking";
            EXPECT_EQ(boxes.boxes.front().text, question);
            EXPECT_EQ(boxes.boxes.front().buttons, brelkit::BoxButtons::YesNo);
        }

        // yes: the run stops through its cancel, no partial file, the user is told what was kept
        if (offered) {
            boxes.boxes.clear();
            boxes.answers = {brelkit::BoxAnswer::Yes};
            way.leave(w);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(job.isNull()) << "the run was not stopped and waited for";
            EXPECT_TRUE(w.isNull() || !w->isVisible()) << "the window stayed";
            ASSERT_GE(boxes.boxes.size(), 2u);
            EXPECT_EQ(boxes.boxes[0].text, question);
            EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("已停止%1。").arg(verb)))
                << boxes.boxes[1].text.toStdString();
            EXPECT_EQ(partsLeft(), QString());
        }
        delete w.data();
        for (const QPointer<QWidget>& l : loaded)
            delete l.data();
        loaded.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetProgramEnding(); // the program "ended" by a way out goes on to the next
    }
    SetWindowFactory(nullptr);
}

} // namespace sonvale::testing
