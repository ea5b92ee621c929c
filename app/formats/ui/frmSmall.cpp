// The one-panel windows: AAC, AC3, AMR, VOX and IMA ADPCM.
#include "Build.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include "tarvoslider/cpvSlider.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace sonvale::formats {

using namespace build;

namespace {

XPContainer* Container(const QString& caption, QWidget* parent, const QRect& r) {
    auto* c = new XPContainer(caption, parent);
    c->setGeometry(r);
    return c;
}

} // namespace

// ---- AAC --------------------------------------------------------------------------------

frmAAC::frmAAC(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, QStringLiteral("MP4 (AAC) 格式选项"), 440, 410) {
    fraAAC = Container(QStringLiteral("AAC设置"), this, QRect(12, 34, 416, 300));
    ComboSampleRate = Combo(Frame(QStringLiteral("采样率 (Hz)"), fraAAC, QRect(10, 32, 196, 56)),
                            QRect(10, 22, 176, 22), NumberTexts(SampleRates()));
    GroupBoxBitrate = Frame(QStringLiteral("比特率"), fraAAC, QRect(214, 32, 192, 56));
    ComboBitrate = Combo(GroupBoxBitrate, QRect(10, 22, 172, 22), NumberTexts(BitRates()));
    ComboChannels = Combo(Frame(QStringLiteral("声道"), fraAAC, QRect(10, 94, 396, 56)),
                          QRect(10, 22, 280, 22), ChannelCodeTexts());
    ComboType = Combo(Frame(QStringLiteral("编码规格(Type Object)"), fraAAC, QRect(10, 156, 196, 56)),
                      QRect(10, 22, 176, 22), AacTypeTexts());
    ComboContainer = Combo(Frame(QStringLiteral("文件容器"), fraAAC, QRect(214, 156, 192, 56)),
                           QRect(10, 22, 172, 22), AacContainerTexts());
    auto* quality = Frame(QStringLiteral("编码质量"), fraAAC, QRect(10, 218, 396, 74));
    sliderQuality = QualitySlider(quality, QRect(14, 24, 368, 20), 500);
    Label(QStringLiteral("低音质耗时短"), quality, QRect(14, 48, 160, 18));
    Label(QStringLiteral("高音质耗时长"), quality, QRect(222, 48, 160, 18))->setAlignment(Qt::AlignRight);
    Logo(QStringLiteral("Advanced Audio Coding MPEG4 编码质量保证"), QStringLiteral("AAC"), this,
         QRect(12, 340, 416, 20));

    const AacForm f = ShowAac(host.Choice().aac);
    Select(ComboSampleRate, f.sampleRate);
    Select(ComboBitrate, f.bitrate);
    GroupBoxBitrate->setTitle(AacBitrateCaption(host.Choice().aac.Bitrate));
    Select(ComboChannels, f.channels);
    Select(ComboType, f.type);
    Select(ComboContainer, f.container);
    sliderQuality->setValue(f.quality);
    connect(ComboBitrate, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            GroupBoxBitrate->setTitle(AacChosenCaption(ComboBitrate->itemText(i)));
    });
    Finish(true);
}

void frmAAC::WriteChoice(convert::OutputChoice& c) {
    AacForm f;
    f.sampleRate = ComboSampleRate->currentIndex();
    f.bitrate = ComboBitrate->currentIndex();
    f.channels = ComboChannels->currentIndex();
    f.type = ComboType->currentIndex();
    f.quality = sliderQuality->Value();
    f.container = ComboContainer->currentIndex();
    ApplyAac(f, c.aac);
    if (f.bitrate >= 0)
        GroupBoxBitrate->setTitle(AacChosenCaption(ComboBitrate->itemText(f.bitrate)));
}

// ---- AC3 --------------------------------------------------------------------------------

frmAC3::frmAC3(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, QStringLiteral("AC3 格式选项"), 440, 250) {
    fraAC3 = Container(QStringLiteral("AC3设置"), this, QRect(12, 34, 416, 164));
    ComboSampleRate = Combo(Frame(QStringLiteral("采样率 (Hz)"), fraAC3, QRect(10, 32, 196, 56)),
                            QRect(10, 22, 176, 22), NumberTexts(Ac3SampleRates()));
    ComboChannels = Combo(Frame(QStringLiteral("声道"), fraAC3, QRect(10, 96, 396, 56)),
                          QRect(10, 22, 280, 22), ChannelCodeTexts());
    GroupBoxBitrate = Frame(QStringLiteral("比特率"), fraAC3, QRect(214, 32, 192, 56));
    ComboBitrate = Combo(GroupBoxBitrate, QRect(10, 22, 172, 22), NumberTexts(Ac3BitRates()));

    const Ac3Form f = ShowAc3(host.Choice().params);
    Select(ComboSampleRate, f.sampleRate);
    Select(ComboBitrate, f.bitrate);
    GroupBoxBitrate->setTitle(Ac3BitrateCaption(host.Choice().params.AC3Bitrate));
    Select(ComboChannels, f.channels);
    connect(ComboBitrate, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            GroupBoxBitrate->setTitle(Ac3BitrateCaption(Ac3BitRates()[i]));
    });
    Finish(true);
}

void frmAC3::WriteChoice(convert::OutputChoice& c) {
    ApplyAc3({ComboSampleRate->currentIndex(), ComboBitrate->currentIndex(), ComboChannels->currentIndex()},
             c.params);
}

// ---- AMR --------------------------------------------------------------------------------

frmAMR::frmAMR(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, QStringLiteral("AMR ACELP 格式选项"), 440, 270) {
    fraAMR = Container(QStringLiteral("AMR设置"), this, QRect(12, 34, 416, 184));
    auto* band = Frame(QStringLiteral("采样率"), fraAMR, QRect(10, 32, 196, 80));
    for (int i : {kAmrNarrow, kAmrWide}) {
        auto* o = new QRadioButton(AmrBandText(i), band);
        o->setGeometry(14, 24 + 26 * i, 170, 20);
        opSampleRate << o;
        connect(o, &QRadioButton::clicked, this, [this, i] { ChooseBand(i); });
    }
    cmbMode = Combo(Frame(QStringLiteral("比特率"), fraAMR, QRect(214, 32, 192, 56)), QRect(10, 22, 172, 22));
    lblAMR = Note(QStringLiteral("AMR，自适应多速率语音编码，是一种多模式集成的ACELP类语音编码方案。"
                                 "多数手机的录音格式，以及部分手机的铃声格式。"),
                  fraAMR, QRect(12, 124, 392, 60), QColor(255, 0, 0));

    form_ = ShowAmr(host.Choice().params);
    ChooseBand(form_.band);
    connect(cmbMode, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            form_.mode = i;
    });
    Finish(true);
}

void frmAMR::ChooseBand(int band) {
    form_.band = band;
    cmbMode->clear();
    cmbMode->addItems(AmrModeTexts(band));
    for (int i = 0; i < opSampleRate.size(); ++i)
        opSampleRate[i]->setChecked(i == band);
    Select(cmbMode, AmrShownMode(form_));
}

void frmAMR::WriteChoice(convert::OutputChoice& c) {
    if (cmbMode->currentIndex() >= 0)
        form_.mode = cmbMode->currentIndex();
    ApplyAmr(form_, c.params);
}

// ---- VOX --------------------------------------------------------------------------------

frmVox::frmVox(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, QStringLiteral("Vox 格式选项"), 440, 290) {
    fraVOX = Container(QStringLiteral("VOX设置"), this, QRect(12, 34, 416, 178));
    ComboSampleRate = Combo(Frame(QStringLiteral("采样率 (Hz)"), fraVOX, QRect(10, 32, 196, 56)),
                            QRect(10, 22, 176, 22), NumberTexts(SampleRates()));
    lblVOX = Note(VoxNote(), fraVOX, QRect(12, 100, 392, 64), QColor(255, 0, 0));
    Logo(QStringLiteral("编码质量保证"), QStringLiteral("VOX"), this, QRect(12, 218, 300, 20));
    Select(ComboSampleRate, ShowVox(host.Choice().params));
    Finish(true);
}

void frmVox::WriteChoice(convert::OutputChoice& c) {
    ApplyVox(ComboSampleRate->currentIndex(), c.params);
}

// ---- IMA ADPCM --------------------------------------------------------------------------

frmIMAADPCM::frmIMAADPCM(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, QStringLiteral("IMA ADPCM 格式选项"), 440, 200) {
    fraIMA = Container(QStringLiteral("IMA设置"), this, QRect(12, 34, 416, 100));
    ComboSampleRate = Combo(Frame(QStringLiteral("采样率 (Hz)"), fraIMA, QRect(10, 32, 196, 56)),
                            QRect(10, 22, 176, 22), NumberTexts(ImaSampleRates()));
    ComboChannels = Combo(Frame(QStringLiteral("声道"), fraIMA, QRect(214, 32, 192, 56)),
                          QRect(10, 22, 172, 22), ImaChannelTexts());
    const ImaForm f = ShowIma(host.Choice().params);
    Select(ComboSampleRate, f.sampleRate);
    Select(ComboChannels, f.channels);
    Finish(true);
}

void frmIMAADPCM::WriteChoice(convert::OutputChoice& c) {
    ApplyIma({ComboSampleRate->currentIndex(), ComboChannels->currentIndex()}, c.params);
}

} // namespace sonvale::formats
