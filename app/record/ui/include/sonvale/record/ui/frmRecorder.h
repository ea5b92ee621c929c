#pragma once
// The recorder's window: a device, an output form and its settings, record,
// pause and stop, the time and size so far and a level meter. The recording
// runs on the recorder's own thread; the window only reads its status.
#include "sonvale/formats/FormatSettings.h"
#include "sonvale/record/Recorder.h"
#include "sonvale/ui/OutputFormatPanel.h"
#include "sonvale/ui/ToolWindow.h"

#include <QTimer>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace sonvale {

namespace record::ui {
class LevelMeter;
}

class frmRecorder : public ToolWindow, public formats::FormatSettingsHost {
    Q_OBJECT
public:
    frmRecorder();
    ~frmRecorder() override;

    // The sound server to record from; empty: the environment's or the user's own.
    void SetServer(const QString& server);
    // Asks the server for its devices again; a box says when there is no server.
    void RefreshDevices();
    void StartRecording();
    void PauseOrResume();
    void StopRecording();
    bool Recording() const { return recorder_ != nullptr; }
    // The files the last recording made.
    const std::vector<QString>& LastFiles() const { return lastFiles_; }

    convert::OutputChoice& Choice() override;
    void ChoiceApplied() override;
    QString ProgramFolder() const override;

    QComboBox* cboDevice;
    QPushButton* cmdRefresh;
    ui::OutputFormatPanel* fraOutFormat;
    QPushButton *cmdRecord, *cmdPause, *cmdStop;
    QLabel *lblState, *lblElapsed, *lblSize;
    record::ui::LevelMeter* picLevel;

    void Unload() override;
    // Leaving while recording asks first: yes stops and keeps the file, no
    // stays and records on. Every way out of the window comes here.
    bool ConfirmLeave() override;

protected:
    void Finish(const convert::JobOutcome&) override {}

private:
    void ShowStatus();
    void Ended();
    void ShowButtons();
    QString server_;
    std::unique_ptr<record::Recorder> recorder_;
    QTimer status_;
    std::vector<QString> lastFiles_;
};

} // namespace sonvale
