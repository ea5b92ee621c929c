// The one-panel windows: AAC, AC3, FLAC, Opus, AMR, VOX and IMA ADPCM.
#include "Build.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include "tarvoslider/cpvSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sonvale::formats {

using namespace build;

namespace {

// The window's one panel at its design height, its body a grid of two columns.
XPContainer* Container(const QString& caption, QWidget* window, QBoxLayout* content, int designHeight,
                       QGridLayout*& grid) {
    // The panel is a child of the window, which deletes it. grid is an output: it is set here, and
    // the caller then places its frames in it.
    auto* c = new XPContainer(caption, window);
    c->setDesignHeight(designHeight);
    content->addWidget(c);
    grid = PanelGrid(c);
    grid->setContentsMargins(10, 32, 10, 8);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(8);
    // The columns, the gap and the side margins add up to 196 + 8 + 192 + 20 = 416, which fits the
    // 440 that the windows using this panel pass to SettingsWindow.
    grid->setColumnMinimumWidth(0, 196);
    grid->setColumnMinimumWidth(1, 192);
    return c;
}

} // namespace

// ---- AAC --------------------------------------------------------------------------------

frmAAC::frmAAC(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("MP4 (AAC) 格式选项"), 440, 410) {
    // Has no value until Container sets it through its reference argument.
    QGridLayout* grid;
    fraAAC = Container(tr("AAC设置"), this, content_, 300, grid);
    auto* rate = Frame(tr("采样率 (Hz)"), fraAAC);
    ComboSampleRate = FramedCombo(rate, NumberTexts(SampleRates()));
    GroupBoxBitrate = Frame(tr("比特率"), fraAAC);
    ComboBitrate = FramedCombo(GroupBoxBitrate, NumberTexts(BitRates()));
    auto* channels = Frame(tr("声道"), fraAAC);
    ComboChannels = FramedCombo(channels, ChannelCodeTexts(), 280);
    auto* type = Frame(tr("编码规格(Type Object)"), fraAAC);
    ComboType = FramedCombo(type, AacTypeTexts());
    auto* container = Frame(tr("文件容器"), fraAAC);
    ComboContainer = FramedCombo(container, AacContainerTexts());
    auto* quality = Frame(tr("编码质量"), fraAAC);
    sliderQuality = QualitySlider(quality, 500);
    Body(quality)->addLayout(
        QualityScale(sliderQuality, Label(tr("低音质耗时短"), quality), Label(tr("高音质耗时长"), quality)));
    grid->addWidget(rate, 0, 0);
    grid->addWidget(GroupBoxBitrate, 0, 1);
    grid->addWidget(channels, 1, 0, 1, 2);
    grid->addWidget(type, 2, 0);
    grid->addWidget(container, 2, 1);
    grid->addWidget(quality, 3, 0, 1, 2);
    // The frames use rows 0 to 3, so the empty row 4 takes the spare height. The other windows
    // stretch the row after their last one in the same way.
    grid->setRowStretch(4, 1);
    Logo(tr("Advanced Audio Coding MPEG4 编码质量保证"), QStringLiteral("AAC"), this, content_);

    // A local form is enough here: after loading, the controls hold the state, and WriteChoice
    // builds a new form from them.
    const AacForm f = ShowAac(host.Choice().aac);
    Select(ComboSampleRate, f.sampleRate);
    Select(ComboBitrate, f.bitrate);
    // Uses the stored rate and not the selected entry, so the title is right even if that rate is
    // not in the list.
    GroupBoxBitrate->setTitle(AacBitrateCaption(host.Choice().aac.Bitrate));
    Select(ComboChannels, f.channels);
    Select(ComboType, f.type);
    Select(ComboContainer, f.container);
    sliderQuality->setValue(f.quality);
    // activated is sent only when the user picks an entry, so the Select call above does not
    // replace the title taken from the stored rate.
    connect(ComboBitrate, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            GroupBoxBitrate->setTitle(AacChosenCaption(ComboBitrate->itemText(i)));
    });
    Finish(true);
}

// Reads the six controls into a fresh AacForm and applies it to c.aac. An index is -1 if its list
// has no selection, and is passed on like that.
void frmAAC::WriteChoice(convert::OutputChoice& c) {
    AacForm f;
    f.sampleRate = ComboSampleRate->currentIndex();
    f.bitrate = ComboBitrate->currentIndex();
    f.channels = ComboChannels->currentIndex();
    f.type = ComboType->currentIndex();
    f.quality = sliderQuality->Value();
    f.container = ComboContainer->currentIndex();
    ApplyAac(f, c.aac);
    // Brings the title in line with the rate just applied, which matters if the user never picked
    // an entry and the title still shows the stored rate. Without a selection there is no text to
    // show and the title stays.
    if (f.bitrate >= 0)
        GroupBoxBitrate->setTitle(AacChosenCaption(ComboBitrate->itemText(f.bitrate)));
}

// ---- AC3 --------------------------------------------------------------------------------

frmAC3::frmAC3(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("AC3 格式选项"), 440, 250) {
    QGridLayout* grid;
    fraAC3 = Container(tr("AC3设置"), this, content_, 164, grid);
    auto* rate = Frame(tr("采样率 (Hz)"), fraAC3);
    ComboSampleRate = FramedCombo(rate, NumberTexts(Ac3SampleRates()));
    auto* channels = Frame(tr("声道"), fraAC3);
    ComboChannels = FramedCombo(channels, ChannelCodeTexts(), 280);
    GroupBoxBitrate = Frame(tr("比特率"), fraAC3);
    ComboBitrate = FramedCombo(GroupBoxBitrate, NumberTexts(Ac3BitRates()));
    // Overrides the gap of 6 that Container sets.
    grid->setVerticalSpacing(8);
    grid->addWidget(rate, 0, 0);
    grid->addWidget(GroupBoxBitrate, 0, 1);
    grid->addWidget(channels, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);

    const Ac3Form f = ShowAc3(host.Choice().params);
    Select(ComboSampleRate, f.sampleRate);
    Select(ComboBitrate, f.bitrate);
    // As in the AAC window, the title comes from the stored rate and changes only when the user
    // picks an entry.
    GroupBoxBitrate->setTitle(Ac3BitrateCaption(host.Choice().params.AC3Bitrate));
    Select(ComboChannels, f.channels);
    connect(ComboBitrate, &QComboBox::activated, this, [this](int i) {
        // The list was filled from Ac3BitRates(), so the index finds the rate in that same table;
        // the shared BitRates() must not be used here.
        if (i >= 0)
            GroupBoxBitrate->setTitle(Ac3BitrateCaption(Ac3BitRates()[i]));
    });
    Finish(true);
}

void frmAC3::WriteChoice(convert::OutputChoice& c) {
    // The values are matched to the form's fields by position: sample rate, bitrate, channels.
    // They are all ints, so a swapped pair would compile and store the wrong settings.
    ApplyAc3({ComboSampleRate->currentIndex(), ComboBitrate->currentIndex(), ComboChannels->currentIndex()},
             c.params);
}

// ---- FLAC -------------------------------------------------------------------------------

frmFLAC::frmFLAC(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("FLAC 格式选项"), 440, 330) {
    QGridLayout* grid;
    fraFLAC = Container(tr("FLAC设置"), this, content_, 230, grid);
    auto* rate = Frame(tr("采样率 (Hz)"), fraFLAC);
    ComboSampleRate = FramedCombo(rate, FlacSampleRateTexts());
    auto* channels = Frame(tr("声道"), fraFLAC);
    ComboChannels = FramedCombo(channels, FlacChannelTexts());
    auto* bits = Frame(tr("采样位数"), fraFLAC);
    ComboBits = FramedCombo(bits, FlacBitsTexts());
    // Level 5 only gives the frame a title to start with; the stored level replaces it below.
    GroupBoxLevel = Frame(FlacLevelCaption(5), fraFLAC);
    sliderLevel = QualitySlider(GroupBoxLevel, kFlacLevelMax);
    Body(GroupBoxLevel)
        ->addLayout(QualityScale(sliderLevel, Label(tr("速度快"), GroupBoxLevel),
                                 Label(tr("文件小"), GroupBoxLevel)));
    CheckVerify = new QCheckBox(tr("编码时校验(较慢)"), fraFLAC);
    grid->addWidget(rate, 0, 0);
    grid->addWidget(channels, 0, 1);
    grid->addWidget(bits, 1, 0);
    grid->addWidget(CheckVerify, 1, 1);
    grid->addWidget(GroupBoxLevel, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    Logo(tr("Free Lossless Audio Codec 无损压缩"), QStringLiteral("FLAC"), this, content_);

    const FlacForm f = ShowFlac(host.Choice().flac);
    Select(ComboSampleRate, f.sampleRate);
    Select(ComboChannels, f.channels);
    Select(ComboBits, f.bits);
    sliderLevel->setValue(f.level);
    // The slider's handler is connected after this, so the title for the loaded level has to be
    // set here.
    GroupBoxLevel->setTitle(FlacLevelCaption(f.level));
    CheckVerify->setChecked(f.verify);
    // Unlike a combo's activated, this follows each change of the slider's value, so the title
    // keeps up during a drag.
    connect(sliderLevel, &tarvo::cpvSlider::ValueChanged, this,
            [this] { GroupBoxLevel->setTitle(FlacLevelCaption(sliderLevel->Value())); });
    Finish(true);
}

void frmFLAC::WriteChoice(convert::OutputChoice& c) {
    // Filled by position: sample rate, channels, bits, level, verify. The bits come third here,
    // where the AC3 form has its channels, so the order cannot be copied from one window to the
    // other.
    ApplyFlac({ComboSampleRate->currentIndex(), ComboChannels->currentIndex(), ComboBits->currentIndex(),
               sliderLevel->Value(), CheckVerify->isChecked()},
              c.flac);
}

// ---- Opus -------------------------------------------------------------------------------

frmOpus::frmOpus(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("Opus 格式选项"), 440, 250) {
    QGridLayout* grid;
    fraOpus = Container(tr("Opus设置"), this, content_, 164, grid);
    auto* rate = Frame(tr("比特率 (kbit/s)"), fraOpus);
    // 6 to 510 kbit/s is the bitrate range that Opus supports.
    UpDownBitrate = UpDown(rate, 6, 510, 8, 100);
    Body(rate)->addWidget(UpDownBitrate);
    auto* mode = Frame(tr("码率控制"), fraOpus);
    ComboMode = FramedCombo(mode, OpusModeTexts());
    auto* app = Frame(tr("用途"), fraOpus);
    ComboApplication = FramedCombo(app, OpusApplicationTexts());
    grid->addWidget(rate, 0, 0);
    grid->addWidget(mode, 0, 1);
    grid->addWidget(app, 1, 0);
    grid->addWidget(Note(tr("Opus 总以 48000 Hz 编码，解码后长度与源文件相同。"), fraOpus, QColor(255, 0, 0)),
                    1, 1);
    grid->setRowStretch(2, 1);

    // No handler follows the loading because no caption depends on a value; the three controls are
    // simply read again in WriteChoice.
    const OpusForm f = ShowOpus(host.Choice().opus);
    UpDownBitrate->setValue(f.bitrate);
    Select(ComboMode, f.mode);
    Select(ComboApplication, f.application);
    Finish(true);
}

void frmOpus::WriteChoice(convert::OutputChoice& c) {
    // Takes the bitrate as a number from the spin box, but the mode and the application as list
    // indexes.
    ApplyOpus({UpDownBitrate->value(), ComboMode->currentIndex(), ComboApplication->currentIndex()}, c.opus);
}

// ---- AMR --------------------------------------------------------------------------------

frmAMR::frmAMR(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("AMR ACELP 格式选项"), 440, 270) {
    QGridLayout* grid;
    fraAMR = Container(tr("AMR设置"), this, content_, 184, grid);
    auto* band = Frame(tr("采样率"), fraAMR);
    Body(band)->setContentsMargins(11, 0, 7, 5);
    Body(band)->setSpacing(4);
    // The buttons are appended in this order, and ChooseBand compares their list position with the
    // band number, so the order must agree with the values of the two constants.
    for (int i : {kAmrNarrow, kAmrWide}) {
        auto* o = new QRadioButton(AmrBandText(i), band);
        Body(band)->addWidget(o);
        opSampleRate << o;
        // i is captured by value, so each button keeps its own band after the loop ends.
        connect(o, &QRadioButton::clicked, this, [this, i] { ChooseBand(i); });
    }
    auto* mode = Frame(tr("比特率"), fraAMR);
    // Left empty because the entries depend on the band; ChooseBand fills it.
    cmbMode = FramedCombo(mode, {});
    lblAMR = Note(tr("AMR，自适应多速率语音编码，是一种多模式集成的ACELP类语音编码方案。"
                     "多数手机的录音格式，以及部分手机的铃声格式。"),
                  fraAMR, QColor(255, 0, 0));
    grid->setVerticalSpacing(12);
    grid->addWidget(band, 0, 0);
    grid->addWidget(mode, 0, 1, Qt::AlignTop);
    grid->addWidget(lblAMR, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);

    // form_ must be loaded first, since ChooseBand uses both its band and its mode. The call fills
    // the mode list, checks the matching button and selects the mode.
    form_ = ShowAmr(host.Choice().params);
    ChooseBand(form_.band);
    connect(cmbMode, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            form_.mode = i;
    });
    Finish(true);
}

// Rebuilds the mode list for the band and then selects the entry that AmrShownMode gives.
// form_.mode is not changed here: refilling a combo does not send activated, so switching to the
// other band and back starts from the same mode.
void frmAMR::ChooseBand(int band) {
    form_.band = band;
    cmbMode->clear();
    cmbMode->addItems(AmrModeTexts(band));
    // setChecked does not send clicked, so this does not call ChooseBand again.
    for (int i = 0; i < opSampleRate.size(); ++i)
        opSampleRate[i]->setChecked(i == band);
    // Has to follow addItems, as clear has removed the earlier entries and their selection.
    Select(cmbMode, AmrShownMode(form_));
}

void frmAMR::WriteChoice(convert::OutputChoice& c) {
    // Takes over the mode on display, which can differ from form_.mode if the band was changed and
    // no mode picked since. With nothing selected the earlier mode is kept.
    if (cmbMode->currentIndex() >= 0)
        form_.mode = cmbMode->currentIndex();
    ApplyAmr(form_, c.params);
}

// ---- VOX --------------------------------------------------------------------------------

frmVox::frmVox(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("Vox 格式选项"), 440, 290) {
    QGridLayout* grid;
    fraVOX = Container(tr("VOX设置"), this, content_, 178, grid);
    auto* rate = Frame(tr("采样率 (Hz)"), fraVOX);
    ComboSampleRate = FramedCombo(rate, NumberTexts(SampleRates()));
    lblVOX = Note(VoxNote(), fraVOX, QColor(255, 0, 0));
    grid->setVerticalSpacing(12);
    grid->addWidget(rate, 0, 0);
    grid->addWidget(lblVOX, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    Logo(tr("编码质量保证"), QStringLiteral("VOX"), this, content_);
    // The sample rate is the only setting, so its index is passed around directly, without a form.
    Select(ComboSampleRate, ShowVox(host.Choice().params));
    Finish(true);
}

void frmVox::WriteChoice(convert::OutputChoice& c) {
    ApplyVox(ComboSampleRate->currentIndex(), c.params);
}

// ---- IMA ADPCM --------------------------------------------------------------------------

frmIMAADPCM::frmIMAADPCM(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("IMA ADPCM 格式选项"), 440, 200) {
    QGridLayout* grid;
    fraIMA = Container(tr("IMA设置"), this, content_, 100, grid);
    auto* rate = Frame(tr("采样率 (Hz)"), fraIMA);
    ComboSampleRate = FramedCombo(rate, NumberTexts(ImaSampleRates()));
    auto* channels = Frame(tr("声道"), fraIMA);
    ComboChannels = FramedCombo(channels, ImaChannelTexts());
    grid->addWidget(rate, 0, 0);
    grid->addWidget(channels, 0, 1);
    grid->setRowStretch(1, 1);
    // Loads and writes the same two indexes, sample rate first; the braces in WriteChoice fill the
    // form by that position.
    const ImaForm f = ShowIma(host.Choice().params);
    Select(ComboSampleRate, f.sampleRate);
    Select(ComboChannels, f.channels);
    Finish(true);
}

void frmIMAADPCM::WriteChoice(convert::OutputChoice& c) {
    ApplyIma({ComboSampleRate->currentIndex(), ComboChannels->currentIndex()}, c.params);
}

} // namespace sonvale::formats
