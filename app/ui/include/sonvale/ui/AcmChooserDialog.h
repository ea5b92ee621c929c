#pragma once
// The ACM format dialog: a codec, then one of its rates and channel counts,
// over the WAV-family formats this machine can write.
#include "sonvale/audio/Settings.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;

namespace sonvale::ui {

class AcmChooserDialog : public QDialog {
    Q_OBJECT
public:
    AcmChooserDialog(const QList<audio::AcmFormat>& formats, int current, QWidget* parent = nullptr);

    // Index into the formats of the shown codec and attributes; -1 when none.
    int ChosenIndex() const;

    // Shows the dialog modally: the picked index, or -1 when cancelled. The
    // shape AcmFormatChooser::ChooseFormat takes.
    static int Pick(QWidget* parent, const QList<audio::AcmFormat>& formats, int current);

    QComboBox* cboFormatTag;
    QComboBox* cboAttributes;
    QLabel* lblDescription;
    QPushButton *cmdOK, *cmdCancel;

private:
    void FillAttributes(int keep);
    QList<audio::AcmFormat> formats_;
    QStringList codecs_;
};

} // namespace sonvale::ui
