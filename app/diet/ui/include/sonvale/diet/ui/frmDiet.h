#pragma once
// The music diet window: a wizard of welcome, file list, output choice, method
// and results, with the run as a Job whose signals arrive here queued.
#include "sonvale/convert/Job.h"
#include "sonvale/diet/DietProjection.h"
#include "sonvale/ui/ToolWindow.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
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
    // Files of the list are being measured for the method page's projections.
    bool IsMeasuring() const { return measuring_; }
    convert::Job* RunningJob() const { return job_; }

    void Unload() override;

    int GuideStep = 0;
    int OutputChoice = 0;
    bool Cancelled = false;

    QStackedWidget* fraStep;
    QPushButton* cmdStartDiet;
    ui::FileListWidget* fraList;
    QRadioButton* optChoice[diet::kChoiceCount];
    QButtonGroup* grpChoice;
    QCheckBox* chkReplayGain = nullptr;   // ReplayGain: track and album gain
    QCheckBox* chkSkipExisting = nullptr; // a file whose output is there already is left alone
    QPushButton* cmdMethod[4];
    QLabel* lblMethodSize[4]; // projected size and saving under each method
    QGroupBox* fraResult;     // page 4: its caption and heading follow the run's outcome
    QLabel* lblResultTip;
    QPushButton* cmdOpenOutput;
    QTreeWidget* lstResult;
    QLabel* lblRealSize; // the run's real total beside its projection
    QWidget* fraDietProgress;
    QLabel *lblInfo, *Label1, *Label2;
    QProgressBar *prgConvert, *prgConvert2, *prgSelected;
    QPushButton* cmdCancel;
    QCheckBox* chkPauseOnError; // a box for each bad file; else they are told at the end
    QPushButton *cmdBack, *cmdNext, *cmdHome, *cmdTitle;
    QLabel *lblGuideTips, *lblDietingTip;

signals:
    // A run has returned and its final box, if any, was answered.
    void dietFinished(const sonvale::convert::JobOutcome& outcome);
    // The method page's projections show figures for every checked file.
    void projectionsShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps.
    QGroupBox* AddPage(const QString& caption);
    void BuildWelcomePage(int pageWidth, int pageHeight);
    void BuildFileListPage(int pageWidth, int pageHeight);
    void BuildOutputPage(int pageWidth);
    void BuildMethodPage(int pageWidth, int pageHeight);
    void BuildResultsPage(int pageWidth, int pageHeight);
    void BuildProgressPanel(int pageWidth);
    void BuildNavigationStrip(int pageWidth);
    void ClearLists();
    void OnStatus(const sonvale::Message& text) override;
    void OnProgress(const convert::JobProgress& progress) override;
    void OnMessage(const convert::JobMessage& message) override;
    void OnItemFinished(int index, const convert::ItemResult& result) override;
    void Finish(const convert::JobOutcome& outcome) override;
    QPair<QString, QString> RunWords() const override { return {tr("减肥"), tr("文件")}; }
    // Projections of the checked files, measuring those not yet measured off this thread.
    void UpdateProjections();
    void OnMeasured(const QList<QPair<QString, diet::MeasuredFile>>& files);
    void StopMeasuring();
    // Measures of a row's file, when taken for its present size and date.
    const diet::MeasuredFile* Measured(int row) const;

    QList<quint64> runIds_; // list row of each run item

    diet::WmaRates wmaRates_;
    QHash<QString, diet::MeasuredFile> measures_; // by path, size and date
    std::thread measurer_;
    std::shared_ptr<std::atomic<bool>> measureStop_;
    bool measuring_ = false;
    QList<qint64> runProjected_; // projected bytes of each run item, -1 when unknown
    diet::DietTotals runReal_;
    qint64 runProjectedSum_ = 0;
    bool runProjectionKnown_ = true;
};

} // namespace sonvale
