/*
 * Runs one recording at a time from a tool window. Starting gathers the controls into options,
 * creates the recorder and points the level meter at it; a 100 ms timer then copies the recorder's
 * status to the labels. Stopping is only a request: the same timer notices that the recorder has
 * finished and has its files collected and the object freed. Whether recorder_ is set is the
 * window's recording state, and the buttons and the guards go by it.
 */
#include "sonvale/record/ui/frmRecorder.h"

#include "brelkit/MessageService.h"
#include "sonvale/record/Devices.h"
#include "sonvale/record/ui/LevelMeter.h"
#include "sonvale/text/Text.h"
#include "sonvale/ui/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sonvale {

frmRecorder::frmRecorder() : ToolWindow(kToolRecorder, tr("Sonvale 5.0 - 全能录音机"), 800, 480) {
    const QRect work = fraWork->geometry();
    const int width = work.width();
    lblWorkNote->setText(
        tr("将声卡发出的声音 (监听设备) 或外来信号 (麦克风、线路输入) 直接录制成您选择的格式。"));

    auto* lblDevice = new QLabel(tr("录音设备："), fraWork);
    lblDevice->setGeometry(16, 76, 70, 24);
    cboDevice = new QComboBox(fraWork);
    cboDevice->setObjectName(QStringLiteral("cboDevice"));
    cboDevice->setAccessibleName(tr("录音设备"));
    cboDevice->setGeometry(88, 76, width - 88 - 86, 24);
    lblDevice->setBuddy(cboDevice);
    cmdRefresh = new QPushButton(tr("刷新"), fraWork);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh->setGeometry(width - 78, 76, 62, 24);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmRecorder::RefreshDevices);

    fraOutFormat = new ui::OutputFormatPanel(ShellProgramFolder(), fraWork);
    fraOutFormat->setGeometry(8, 108, width - 16, 60);
    // a recording's files are tracks of their own: the box asks for each one's track gain
    fraOutFormat->chkReplayGain->setToolTip(
        tr("写入 ReplayGain 2.0 音量信息：每个录音文件的音轨增益 (录音时测量)"));
    connect(fraOutFormat, &ui::OutputFormatPanel::settingsRequested, this,
            [this](int row) { formats::OpenFormatSettings(this, row, *this); });

    picLevel = new record::ui::LevelMeter(fraWork);
    picLevel->setGeometry(16, 178, width - 32, 36);
    picLevel->setAccessibleName(tr("电平表"));

    lblState = new QLabel(tr("就绪"), fraWork);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setGeometry(16, 222, width - 32, 36); // a message may take two lines
    lblElapsed = new QLabel(QStringLiteral("00:00:00"), fraWork);
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    lblElapsed->setGeometry(16, 262, 120, 24);
    QFont big = lblElapsed->font();
    big.setPixelSize(18);
    lblElapsed->setFont(big);
    lblSize = new QLabel(QStringLiteral("0 KB"), fraWork);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblSize->setGeometry(150, 266, 160, 20);

    cmdRecord = new QPushButton(tr("录音"), fraWork);
    cmdPause = new QPushButton(tr("暂停"), fraWork);
    cmdStop = new QPushButton(tr("停止"), fraWork);
    // Each button takes 84 pixels, 76 of width and 8 of gap, so the row ends 8 pixels short of the
    // right edge.
    int x = width - 3 * 84;
    for (QPushButton* b : {cmdRecord, cmdPause, cmdStop}) {
        b->setGeometry(x, 296, 76, 28);
        x += 84;
    }
    cmdRecord->setObjectName(QStringLiteral("cmdRecord"));
    cmdPause->setObjectName(QStringLiteral("cmdPause"));
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    connect(cmdRecord, &QPushButton::clicked, this, &frmRecorder::StartRecording);
    connect(cmdPause, &QPushButton::clicked, this, &frmRecorder::PauseOrResume);
    connect(cmdStop, &QPushButton::clicked, this, &frmRecorder::StopRecording);

    // The recorder's status is read on the window's thread; nothing here waits for it.
    status_.setInterval(100);
    connect(&status_, &QTimer::timeout, this, &frmRecorder::ShowStatus);

    SkinForm(this, true);
    ShowButtons();
    RefreshDevices();
}

frmRecorder::~frmRecorder() = default;

void frmRecorder::SetServer(const QString& server) {
    server_ = server;
    RefreshDevices();
}

void frmRecorder::RefreshDevices() {
    // The selection is remembered by device name, the item's data, because positions may change
    // with the new list. If that device is gone, the combo box stays on its first entry.
    const QString current = cboDevice->currentData().toString();
    cboDevice->clear();
    try {
        for (const record::CaptureDevice& d : record::ListCaptureDevices(server_))
            cboDevice->addItem(d.monitor ? tr("%1 (监听)").arg(d.description) : d.description, d.name);
        const int keep = cboDevice->findData(current);
        if (keep >= 0)
            cboDevice->setCurrentIndex(keep);
        lblState->setText(tr("就绪"));
    } catch (const std::exception& e) {
        // The list was cleared before the server was asked, so a failed listing leaves it empty
        // and ShowButtons turns recording off.
        lblState->setText(Text(e));
    }
    ShowButtons();
}

void frmRecorder::StartRecording() {
    // The button is disabled in both cases, but the method is public; a second start would replace
    // the running recorder while the meter still points at it.
    if (recorder_ || cboDevice->count() == 0)
        return;
    record::RecordOptions o;
    o.server = server_;
    o.device = cboDevice->currentData().toString();
    o.choice = fraOutFormat->Choice();
    o.outFolder = labOutPath->text();
    o.programFolder = ProgramFolder();
    // The recorder takes only a yes or no, so every mode other than Off counts as yes.
    o.replayGain = fraOutFormat->ReplayGain() != convert::ReplayGainMode::Off;
    lastFiles_.clear();
    recorder_ = std::make_unique<record::Recorder>(o);
    recorder_->Start();
    // The meter asks the recorder itself, 25 times a second.
    record::Recorder* r = recorder_.get();
    // The lambda holds a plain pointer, valid only as long as recorder_ owns the object. Ended and
    // Unload therefore clear the source before they reset recorder_.
    picLevel->SetSource([r] { return r->Status(); });
    status_.start();
    lblState->setText(tr("正在录音..."));
    ShowButtons();
}

void frmRecorder::PauseOrResume() {
    if (!recorder_)
        return;
    // The caption doubles as the paused flag. The text compared here must stay the same as the one
    // set in the constructor and put back in Ended.
    if (cmdPause->text() == tr("暂停")) {
        recorder_->Pause();
        cmdPause->setText(tr("继续"));
    } else {
        recorder_->Resume();
        cmdPause->setText(tr("暂停"));
    }
}

// Leaves recorder_ set, so the timer goes on showing the state, compression included, until the
// recorder reports that it has finished.
void frmRecorder::StopRecording() {
    if (recorder_)
        recorder_->Stop();
}

void frmRecorder::ShowStatus() {
    if (!recorder_)
        return;
    const record::RecordStatus s = recorder_->Status();
    // Time is counted from recorded frames, not from a clock; a rate of 0 shows as zero seconds
    // instead of dividing by it.
    const qint64 seconds = s.sampleRate > 0 ? s.recordedFrames / s.sampleRate : 0;
    // 3700 seconds gives 01:01:40; two digits is a minimum, so 100 hours still shows in full.
    lblElapsed->setText(QStringLiteral("%1:%2:%3")
                            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    // Rounds up, so 1 byte shows as 1 KB and 1025 bytes as 2 KB, while an empty recording stays at
    // 0.
    lblSize->setText(QStringLiteral("%1 KB").arg((s.bytes + 1023) / 1024));
    // A stall is shown ahead of any state; a state not named here leaves the label as it was.
    if (s.stalled)
        lblState->setText(tr("声音服务器没有响应..."));
    else if (s.state == record::RecordState::Compressing)
        lblState->setText(tr("正在压缩 APE 文件..."));
    else if (s.state == record::RecordState::Waiting)
        lblState->setText(tr("等待声音..."));
    else if (s.state == record::RecordState::Paused)
        lblState->setText(tr("已暂停"));
    else if (s.state == record::RecordState::Recording)
        lblState->setText(tr("正在录音..."));
    // Comes last so that the labels show the final time and size first. Ended frees the recorder
    // and puts its own text over the state.
    if (recorder_->Finished())
        Ended();
}

// The recording has ended (asked, or the device went away): its files are
// kept; what went wrong is told in a box.
void frmRecorder::Ended() {
    status_.stop();
    picLevel->SetSource(nullptr);
    // The outcome is copied out before the reset frees the recorder it comes from.
    const record::RecordOutcome outcome = recorder_->Wait();
    recorder_.reset();
    lastFiles_ = outcome.files;
    cmdPause->setText(tr("暂停"));
    QStringList names;
    for (const QString& f : outcome.files)
        names << QFileInfo(f).fileName();
    lblState->setText(names.isEmpty() ? tr("没有录下声音") : tr("已保存：%1").arg(names.join(tr("、"))));
    ShowButtons();
    // An error does not rule out files, so both can be reported. The box waits until recorder_ is
    // empty and the buttons are set, so the window is already idle while it is open.
    if (!outcome.error.empty())
        brelkit::ShowBox(this, Text(outcome.error), windowTitle(), brelkit::BoxIcon::Warning,
                         brelkit::BoxButtons::Ok);
}

// Must run after recorder_ or the device list changes. Device and format are locked during a
// recording because their values were handed over at the start.
void frmRecorder::ShowButtons() {
    const bool on = recorder_ != nullptr;
    cmdRecord->setEnabled(!on && cboDevice->count() > 0);
    cmdPause->setEnabled(on);
    cmdStop->setEnabled(on);
    cboDevice->setEnabled(!on);
    cmdRefresh->setEnabled(!on);
    fraOutFormat->SetControlsEnabled(!on);
}

bool frmRecorder::ConfirmLeave() {
    if (!recorder_)
        return true;
    // the recording goes on under the question; one that ends meanwhile is wound up by the status timer
    const bool stop =
        brelkit::ShowBox(this, tr("正在录音，是否停止录音并保存文件？"), windowTitle(),
                         brelkit::BoxIcon::Question, brelkit::BoxButtons::YesNo) == brelkit::BoxAnswer::Yes;
    // recorder_ is tested again because the recording may have ended, and been freed by Ended,
    // while the question was open. The answer still decides whether the window is left.
    if (stop && recorder_)
        recorder_->Stop(); // the window's unload keeps the file
    return stop;
}

void frmRecorder::Unload() {
    // What was recorded is kept: a stopped recorder ends its file, and the
    // capture never waits long on the server.
    status_.stop();
    // Detached before the reset, so that no later tick calls into a freed recorder.
    picLevel->SetSource(nullptr);
    recorder_.reset();
    ToolWindow::Unload();
}

// Hands out the panel's own choice by reference, so a change made through it is what the next
// StartRecording reads.
convert::OutputChoice& frmRecorder::Choice() {
    return fraOutFormat->Choice();
}

void frmRecorder::ChoiceApplied() {
    fraOutFormat->ChoiceApplied();
}

QString frmRecorder::ProgramFolder() const {
    return ShellProgramFolder();
}

} // namespace sonvale
