#pragma once
// The conversion window: task bar, file list, output format and the batch run.
// The batch runs as a Job on a worker thread; its signals arrive here queued.
#include "sonvale/convert/Job.h"
#include "sonvale/formats/FormatSettings.h"
#include "sonvale/ui/ToolWindow.h"

#include <QList>

#include <optional>

class QCheckBox;
class QProgressBar;

namespace sonvale {

namespace ui {
class FileListWidget;
class OutputFormatPanel;
class TaskBar;
} // namespace ui

class frmConvert : public ToolWindow, public formats::FormatSettingsHost {
    Q_OBJECT
public:
    frmConvert();
    ~frmConvert() override;

    // Files and folders as if chosen in the dialog or dropped on the list.
    void AddFiles(const QStringList& paths);
    // "开始转换": the checked rows, top-down, into the output folder.
    void StartConvert();
    // "取消": the running file stops after its current block.
    void CancelConvert();
    void EnableControls(bool status);
    bool IsConverting() const { return job_ != nullptr; }
    // The running batch, or nullptr.
    convert::Job* RunningJob() const { return job_; }

    // Leaving during a run cancels it and waits for it first.
    void Unload() override;

    convert::OutputChoice& Choice() override;
    void ChoiceApplied() override;
    QString ProgramFolder() const override;

    ui::TaskBar* expGuide;
    ui::FileListWidget* fraList; // lstFiles with its buttons and the folder type panel
    ui::OutputFormatPanel* fraOutFormat;
    QPushButton* cmdStartConvert;
    QWidget* fraRip;
    QLabel *lblInfo, *lblNote, *lblCurrent, *lblBatch;
    QProgressBar *prgConvert, *prgConvert2, *prgSelected;
    QPushButton* cmdCancel;
    QCheckBox* chkPauseOnError; // a box for each bad file; else they are marked and told at the end
    QCheckBox* chkSkipExisting; // "跳过已存在的文件": a file whose output is there already is left alone
    bool Cancelled = false;

signals:
    // A batch has returned and its final box was answered.
    void convertFinished(const sonvale::convert::JobOutcome& outcome);

private:
    void TaskItem(const QString& key);
    void OpenSettings(int row);
    void OnItemStarted(int index, const QString& input, const QString& output) override;
    void OnProgress(const convert::JobProgress& progress) override;
    void OnMessage(const convert::JobMessage& message) override;
    void OnItemFinished(int index, const convert::ItemResult& result) override;
    void Finish(const convert::JobOutcome& outcome) override;
    QPair<QString, QString> RunWords() const override { return {tr("转换"), tr("文件")}; }
    void SplitBars(bool twoStages);
    // Cancels a running batch, waits for it and deletes what its stopped file left.

    QList<quint64> runIds_; // list row of each batch item
};

} // namespace sonvale
