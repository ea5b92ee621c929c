#pragma once
// The music diet window: a wizard of welcome, file list, output choice, method
// and results, with the run as a Job whose signals arrive here queued.
#include "sonvale/convert/Job.h"
#include "tools/ToolWindow.h"

#include <QList>

#include <optional>

class QButtonGroup;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace sonvale {

namespace ui {
class FileListWidget;
} // namespace ui

class frmDiet : public ToolWindow {
    Q_OBJECT
public:
    frmDiet();
    ~frmDiet() override;

    // Page index of the stack for the progress panel.
    static constexpr int kProgressPage = 5;

    void ShowStep(int step);
    void Next();
    void Back();
    void Home();
    // A method button: every checked file into the output folder.
    void StartDiet(int method);
    void CancelDiet();
    // Navigation shown (true) or the "navigation off" note shown (false).
    void EnableControls(bool status);
    bool IsDieting() const { return job_ != nullptr; }
    convert::Job* RunningJob() const { return job_; }

    void Unload() override;

    int GuideStep = 0;
    int OutputChoice = 0;
    bool Cancelled = false;

    QStackedWidget* fraStep;
    QPushButton* cmdStartDiet;
    ui::FileListWidget* fraList;
    QRadioButton* optChoice[7];
    QButtonGroup* grpChoice;
    QPushButton* cmdMethod[4];
    QTreeWidget* lstResult;
    QWidget* fraDietProgress;
    QLabel *lblInfo, *Label1, *Label2;
    QProgressBar *prgConvert, *prgConvert2, *prgSelected;
    QPushButton* cmdCancel;
    QPushButton *cmdBack, *cmdNext, *cmdHome, *cmdTitle;
    QLabel *lblGuideTips, *lblDietingTip;

signals:
    // A run has returned and its final box, if any, was answered.
    void dietFinished(const sonvale::convert::JobOutcome& outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearLists();
    void OnProgress(const convert::JobProgress& progress);
    void OnMessage(const convert::JobMessage& message);
    void OnItemFinished(int index, const convert::ItemResult& result);
    void OnFinished(const convert::JobOutcome& outcome);
    void Finish(const convert::JobOutcome& outcome);
    void StopRun();
    bool Box(const QString& text, const QString& title, int icon);

    convert::Job* job_ = nullptr;
    QList<quint64> runIds_; // list row of each run item
    int boxDepth_ = 0;
    std::optional<convert::JobOutcome> pendingFinish_;
};

} // namespace sonvale
