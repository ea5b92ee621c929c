/*
 * Lets the user pick one audio format in two steps, codec first, then sample rate and channels.
 * The constructor builds the controls and opens on the current format; after that, a change of
 * codec refills the second box through FillAttributes. Each entry of that box carries its position
 * in formats_ as item data, which ChosenIndex reads back, so Pick can return an index into the
 * list it was given.
 */
#include "sonvale/ui/AcmChooserDialog.h"

#include "sonvale/audio/AudioFile.h"
#include "sonvale/text/Text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace sonvale::ui {

AcmChooserDialog::AcmChooserDialog(const QList<audio::AcmFormat>& formats, int current, QWidget* parent)
    : QDialog(parent), formats_(formats) {
    setObjectName(QStringLiteral("frmAcmChooser"));
    setWindowTitle(tr("声音选定"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    auto* formatLabel = new QLabel(tr("格式(&F):"), this);
    grid->addWidget(formatLabel, 0, 0);
    cboFormatTag = new QComboBox(this);
    formatLabel->setBuddy(cboFormatTag);
    cboFormatTag->setObjectName(QStringLiteral("cboFormatTag"));
    grid->addWidget(cboFormatTag, 0, 1);
    auto* attributesLabel = new QLabel(tr("属性(&A):"), this);
    grid->addWidget(attributesLabel, 1, 0);
    cboAttributes = new QComboBox(this);
    attributesLabel->setBuddy(cboAttributes);
    cboAttributes->setObjectName(QStringLiteral("cboAttributes"));
    cboAttributes->setMinimumWidth(220);
    grid->addWidget(cboAttributes, 1, 1);
    lblDescription = new QLabel(this);
    lblDescription->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));
    grid->addWidget(lblDescription, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = new QPushButton(tr("确定"), this);
    cmdCancel = new QPushButton(tr("取消"), this);
    cmdOK->setDefault(true);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // A codec is entered once, where it first appears, so codecs_ and the entries of cboFormatTag
    // share positions: formats with codecs A, A, B give A at 0 and B at 1.
    for (const audio::AcmFormat& f : formats_)
        if (!codecs_.contains(f.codec)) {
            codecs_ << f.codec;
            cboFormatTag->addItem(Text(f.title), f.codec);
        }
    // An index outside the list, such as -1, opens on the first format. For an empty list start is
    // 0 too, but nothing is read with it.
    const int start = current >= 0 && current < formats_.size() ? current : 0;
    if (!formats_.isEmpty())
        cboFormatTag->setCurrentIndex(int(codecs_.indexOf(formats_[start].codec)));
    // The codec box has no handler connected yet, so selecting the codec above has not filled the
    // second box.
    FillAttributes(start);
    connect(cboFormatTag, &QComboBox::currentIndexChanged, this, [this] { FillAttributes(-1); });
    connect(cboAttributes, &QComboBox::currentIndexChanged, this, [this] {
        const int i = ChosenIndex();
        lblDescription->setText(i >= 0 ? Text(formats_[i].Describe()) : QString());
    });
    const int i = ChosenIndex();
    lblDescription->setText(i >= 0 ? Text(formats_[i].Describe()) : QString());
    cmdOK->setEnabled(!formats_.isEmpty());
}

// keep is a position in formats_ to select again. With -1 the first format of the codec is chosen,
// because a combo box selects the first item it receives.
void AcmChooserDialog::FillAttributes(int keep) {
    const QString codec = cboFormatTag->currentData().toString();
    // Holds back the index changes that clearing and refilling cause; the description is set once
    // at the end instead.
    const QSignalBlocker block(cboAttributes);
    cboAttributes->clear();
    for (int i = 0; i < formats_.size(); ++i) {
        if (formats_[i].codec != codec)
            continue;
        cboAttributes->addItem(QStringLiteral("%1 Hz, %2")
                                   .arg(formats_[i].sampleRate)
                                   .arg(Text(audio::ChannelsText(formats_[i].channels))),
                               i);
        if (i == keep)
            cboAttributes->setCurrentIndex(cboAttributes->count() - 1);
    }
    const int i = ChosenIndex();
    lblDescription->setText(i >= 0 ? Text(formats_[i].Describe()) : QString());
}

int AcmChooserDialog::ChosenIndex() const {
    return cboAttributes->currentIndex() >= 0 ? cboAttributes->currentData().toInt() : -1;
}

int AcmChooserDialog::Pick(QWidget* parent, const QList<audio::AcmFormat>& formats, int current) {
    AcmChooserDialog dlg(formats, current, parent);
    return dlg.exec() == QDialog::Accepted ? dlg.ChosenIndex() : -1;
}

} // namespace sonvale::ui
