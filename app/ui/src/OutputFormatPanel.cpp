/*
 * Lets the user pick an output format and keeps the accepted one in choice_. A pick runs through
 * RowChosen to Apply, with a detour through ChooseAcm for the ACM row. Apply is where a candidate
 * either becomes choice_, with its description shown and choiceChanged emitted, or is refused with
 * a message box. The combo box can run ahead of choice_ while a pick is being tried, so the
 * failure paths set it back.
 */
#include "sonvale/ui/OutputFormatPanel.h"

#include "brelkit/ClsDialogBox.h"
#include "sonvale/audio/AudioError.h"
#include "sonvale/text/Text.h"
#include "sonvale/ui/AcmChooserDialog.h"
#include "sonvale/ui/Fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace sonvale::ui {

using namespace convert;

OutputFormatPanel::OutputFormatPanel(const QString& programFolder, QWidget* parent)
    : QGroupBox(tr("输出格式"), parent), programFolder_(programFolder), acmPicker_(AcmChooserDialog::Pick) {
    setObjectName(QStringLiteral("fraOutFormat"));
    cboOutFormat = new QComboBox(this);
    cboOutFormat->setObjectName(QStringLiteral("cboOutFormat"));
    cboOutFormat->setEditable(false);
    cboOutFormat->setMaxVisibleItems(kRowCount);
    cmbConfig = new QPushButton(tr("格式设置"), this);
    cmbConfig->setObjectName(QStringLiteral("cmbConfig"));
    labOutInfo = new QLineEdit(this);
    labOutInfo->setObjectName(QStringLiteral("labOutInfo"));
    labOutInfo->setReadOnly(true);
    chkReplayGain = new QCheckBox(tr("回放增益"), this);
    chkReplayGain->setObjectName(QStringLiteral("chkReplayGain"));
    chkReplayGain->setToolTip(
        tr("写入 ReplayGain 2.0 音量信息：每个文件的音轨增益，以及同一文件夹（或同一张光盘）的专辑增益"));
    // a screen reader tells the two apart, not both as the panel's title
    cboOutFormat->setAccessibleName(tr("输出格式"));
    labOutInfo->setAccessibleName(tr("输出格式说明"));
    cboOutFormat->addItems(RowTexts());
    // activated, not currentIndexChanged: picking the same row again re-runs it (ACM asks again)
    connect(cboOutFormat, &QComboBox::activated, this, &OutputFormatPanel::RowChosen);
    connect(cmbConfig, &QPushButton::clicked, this, &OutputFormatPanel::Configure);
    ShowRow(kRowMP3);
    // Goes through Apply, so the description line is filled in from the start.
    SelectRow(kRowMP3);
}

void OutputFormatPanel::resizeEvent(QResizeEvent*) {
    // the two captions take what their text needs; the description line gives up the room
    const int top = 24;
    const int config = CaptionWidth(cmbConfig, 76), gain = CaptionWidth(chkReplayGain, 90);
    cboOutFormat->setGeometry(12, top, 80, 24);
    cmbConfig->setGeometry(98, top, config, 24);
    // The description line ends 8 pixels before the check box. With a width of 500 and captions of
    // 76 and 90, right is 500 - 10 - 90 - 8 = 392 and the line runs from 182 to 392, 210 wide.
    const int right = width() - 10 - gain - 8;
    labOutInfo->setGeometry(98 + config + 8, top, right - (98 + config + 8), 24);
    chkReplayGain->setGeometry(width() - 10 - gain, top, gain, 24);
}

ReplayGainMode OutputFormatPanel::ReplayGain() const {
    return chkReplayGain->isChecked() ? ReplayGainMode::Album : ReplayGainMode::Off;
}

// Moves the combo box only; choice_ stays as it is. Use SelectRow to have the row applied as well.
void OutputFormatPanel::ShowRow(int row) {
    const QSignalBlocker block(cboOutFormat);
    cboOutFormat->setCurrentIndex(row);
}

void OutputFormatPanel::SelectRow(int row) {
    ShowRow(row);
    RowChosen(row);
}

void OutputFormatPanel::RowChosen(int row) {
    if (row < 0 || row >= kRowCount)
        return;
    if (row == kRowACM) {
        if (!ChooseAcm()) // cancelled: back to the row before, which is set up again
            SelectRow(prevFormatIndex_);
        return;
    }
    // Works on a copy, so a refused row leaves choice_ intact and the combo box can return to it.
    OutputChoice candidate = choice_;
    candidate.row = row;
    if (!Apply(candidate)) {
        ShowRow(choice_.row);
        return;
    }
    // The ACM row returns earlier and is not recorded here, so a cancelled ACM pick falls back to
    // a row that does not open the picker again.
    prevFormatIndex_ = row;
}

// DescribeChoice doubles as the check: if it throws, the candidate is refused before any member
// changes. The WAV row has a fixed text and skips that check. choiceChanged is emitted on each
// success, even for a candidate equal to the current choice.
bool OutputFormatPanel::Apply(const OutputChoice& candidate) {
    QString text;
    try {
        text = candidate.row == kRowWAV ? tr("标准WAV格式") : DescribeChoice(candidate, programFolder_);
    } catch (const audio::AudioError& e) {
        text.clear();
        brelkit::ClsDialogBox().MsgBoxXP(tr("无法设置输出格式 %1：\n%2").arg(RowText(candidate.row), Text(e)),
                                         tr("输出格式"), 0, 41, 0, {}, nullptr, false, window());
        return false;
    } catch (const std::exception& e) {
        brelkit::ClsDialogBox().MsgBoxXP(tr("无法设置输出格式 %1：\n%2").arg(RowText(candidate.row), Text(e)),
                                         tr("输出格式"), 0, 41, 0, {}, nullptr, false, window());
        return false;
    }
    choice_ = candidate;
    labOutInfo->setText(text);
    // Puts a text longer than the line back to its beginning.
    labOutInfo->setCursorPosition(0);
    labOutInfo->setToolTip(text);
    emit choiceChanged();
    return true;
}

// False means only that nothing was picked. A format that was picked but refused by Apply still
// returns true, so that RowChosen does not treat it as a cancel and set up the earlier row again.
bool OutputFormatPanel::ChooseAcm() {
    // listing the encoders takes a moment
    QApplication::setOverrideCursor(Qt::WaitCursor);
    audio::AcmFormatChooser chooser;
    // Hands the current ACM format to the chooser first, so the choice starts from it.
    if (choice_.acm)
        chooser.Choose(choice_.acm->codec, choice_.acm->sampleRate, choice_.acm->channels);
    // Restored before the picker opens, or its window would show the wait cursor too.
    QApplication::restoreOverrideCursor();
    const bool picked = chooser.ChooseFormat([this](const QList<audio::AcmFormat>& formats, int current) {
        return acmPicker_ ? acmPicker_(window(), formats, current) : -1;
    });
    if (!picked)
        return false;
    OutputChoice candidate = choice_;
    candidate.row = kRowACM;
    candidate.acm = chooser.Chosen();
    if (!Apply(candidate)) {
        ShowRow(choice_.row);
        return true; // the box said why; the row before stays
    }
    return true;
}

// WAV has nothing to set. For ACM the answer is ignored, so cancelling keeps the present format;
// other rows leave their settings to whoever receives settingsRequested.
void OutputFormatPanel::Configure() {
    switch (choice_.row) {
    case kRowWAV:
        return;
    case kRowACM:
        ChooseAcm();
        return;
    default:
        emit settingsRequested(choice_.row);
    }
}

// Runs the present choice through Apply again, which rebuilds the description from the program
// folder and emits choiceChanged. On failure the box has been shown and the old description stays.
bool OutputFormatPanel::ChoiceApplied() {
    const int row = choice_.row;
    if (!Apply(choice_))
        return false;
    ShowRow(row);
    return true;
}

void OutputFormatPanel::SetControlsEnabled(bool enabled) {
    cboOutFormat->setEnabled(enabled);
    cmbConfig->setEnabled(enabled);
    chkReplayGain->setEnabled(enabled);
}

} // namespace sonvale::ui
