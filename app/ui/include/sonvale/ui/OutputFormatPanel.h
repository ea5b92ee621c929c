#pragma once
// The output format panel of the converter and the CD ripper: the eleven rows,
// "格式设置" and the writer's one-line description. It owns the tool's
// OutputChoice, so every setting survives a change of row.
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/convert/Loudness.h"

#include <QGroupBox>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace sonvale::ui {

// The ACM dialog: the formats and the current index in, the picked index (or -1) out.
using AcmPicker = std::function<int(QWidget* owner, const QList<audio::AcmFormat>& formats, int current)>;

class OutputFormatPanel : public QGroupBox {
    Q_OBJECT
public:
    // programFolder: where "WAVStream.dll" lies. Opens on MP3.
    explicit OutputFormatPanel(const QString& programFolder, QWidget* parent = nullptr);

    convert::OutputChoice& Choice() { return choice_; }
    const convert::OutputChoice& Choice() const { return choice_; }
    QString ProgramFolder() const { return programFolder_; }
    int PrevFormatIndex() const { return prevFormatIndex_; }

    // Selects a row as the user would; a row that cannot be set up keeps the previous one.
    void SelectRow(int row);
    // A settings window changed Choice(): set the writer up again and refresh labOutInfo.
    // False (after a box) when the new settings cannot be set up.
    bool ChoiceApplied();
    // "格式设置".
    void Configure();
    void SetControlsEnabled(bool enabled);
    void SetAcmPicker(AcmPicker picker) { acmPicker_ = std::move(picker); }

    // Album gain when checked: the files of one folder, or one disc, are one album.
    convert::ReplayGainMode ReplayGain() const;

    QComboBox* cboOutFormat;
    QPushButton* cmbConfig;
    QLineEdit* labOutInfo;
    QCheckBox* chkReplayGain;

signals:
    // "格式设置" for a row with a settings window (not WAV, not ACM).
    void settingsRequested(int row);
    // The chosen row or its settings changed.
    void choiceChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RowChosen(int row);
    // Sets the writer up for candidate; on success it becomes the choice.
    bool Apply(const convert::OutputChoice& candidate);
    bool ChooseAcm();
    void ShowRow(int row);
    convert::OutputChoice choice_;
    QString programFolder_;
    int prevFormatIndex_ = convert::kRowMP3;
    AcmPicker acmPicker_;
};

} // namespace sonvale::ui
