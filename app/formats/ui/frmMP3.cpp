#include "Build.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include "brelkit/ClsXPManifest.h"
#include "brelkit/MessageService.h"
#include "sonvale/common/Ini.h"
#include "sonvale/ui/Shell.h"
#include "tarvoslider/cpvSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace sonvale::formats {

using namespace build;

namespace {
const QColor kRed(255, 0, 0);
} // namespace

frmMP3::frmMP3(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, QStringLiteral("MP3 Lame编码器 格式选项"), 620, 430) {
    expOption = new ExplorerBar(this);
    expOption->setGeometry(12, 34, 176, 340);
    BuildGeneralPanel();
    BuildVbrPanel();
    BuildPresetPanel();
    BuildFilterPanel();
    BuildExpertPanel();
    Logo(QStringLiteral("LAME MP3 Encoder 编码质量保证"), QStringLiteral("LAME"), this,
         QRect(196, 346, 300, 20));
    BuildSideBar();
    ConnectReactions();

    ShowSettings(host.Choice().mp3);
    ShowPanel(QStringLiteral("General"));
    Finish(true);
    XPManifest().DrawXPCtl(this, false, true, true, true);
}

XPContainer* frmMP3::AddPanel(const QString& caption) {
    auto* p = new XPContainer(caption, this);
    p->setGeometry(196, 34, 412, 306);
    return p;
}

void frmMP3::BuildGeneralPanel() {
    // basic settings
    fraGeneral = AddPanel(QStringLiteral("基本设置"));
    ComboSampleRate = Combo(Frame(QStringLiteral("采样率 (Hz)"), fraGeneral, QRect(10, 34, 190, 56)),
                            QRect(10, 22, 170, 22), NumberTexts(SampleRates()));
    GroupBoxBitrate = Frame(QStringLiteral("比特率"), fraGeneral, QRect(210, 34, 192, 86));
    ComboBitrate = Combo(GroupBoxBitrate, QRect(10, 22, 172, 22), NumberTexts(BitRates()));
    LabelBitRateTips = Note(QStringLiteral("如果启用了VBR，该选项为VBR最小比特率。"), GroupBoxBitrate,
                            QRect(10, 48, 176, 34), kRed);
    ComboChannels = Combo(Frame(QStringLiteral("声道"), fraGeneral, QRect(10, 128, 392, 56)),
                          QRect(10, 22, 260, 22), Mp3ChannelTexts());
    auto* quality = Frame(QStringLiteral("编码质量"), fraGeneral, QRect(10, 192, 392, 80));
    sliderQuality = QualitySlider(quality, QRect(14, 24, 364, 20), 9);
    Label(QStringLiteral("质量好 耗时长"), quality, QRect(14, 50, 150, 18));
    Label(QStringLiteral("质量差 耗时短"), quality, QRect(228, 50, 150, 18))->setAlignment(Qt::AlignRight);
}

void frmMP3::BuildVbrPanel() {
    // VBR
    fraVBR = AddPanel(QStringLiteral("VBR 动态比特率 设置"));
    Label(QStringLiteral("编码方式："), fraVBR, QRect(12, 38, 76, 20));
    ComboVBRCodingMethod = Combo(fraVBR, QRect(92, 36, 170, 22), Mp3VbrMethodTexts());
    LabelVbrQuality = Label(QStringLiteral("VBR质量(V 0-9)"), fraVBR, QRect(12, 72, 120, 20));
    UpDownVbrQuality = UpDown(fraVBR, QRect(136, 70, 60, 22), 0, 9, 1);
    lblVBRTip = Note(QStringLiteral("数字越小质量越好"), fraVBR, QRect(206, 74, 180, 20), kRed);
    lblVBRTip->hide();
    LabelAbrBitrate =
        Label(QStringLiteral("使用ABR(平均比特率)代替VBR比特率:"), fraVBR, QRect(12, 106, 250, 20));
    UpDownAbrBitrate = UpDown(fraVBR, QRect(266, 104, 70, 22), 0, 320, 1);
    GroupBoxVbrBitrate = Frame(QStringLiteral("VBR最大比特率"), fraVBR, QRect(10, 140, 190, 84));
    ComboVbrBitrate = Combo(GroupBoxVbrBitrate, QRect(10, 24, 170, 22), NumberTexts(BitRates()));
    LabelVbrBitrate = Label(QString(), GroupBoxVbrBitrate, QRect(10, 54, 170, 20));
    GroupBoxVbrAdvanced = Frame(QStringLiteral("高级"), fraVBR, QRect(210, 140, 192, 84));
    CheckWriteVBRHeader = new QCheckBox(QStringLiteral("写VBR文件头"), GroupBoxVbrAdvanced);
    CheckWriteVBRHeader->setGeometry(10, 24, 176, 20);
    CheckStrictlyEnforceMinBitrate = new QCheckBox(QStringLiteral("强制执行最小比特率"), GroupBoxVbrAdvanced);
    CheckStrictlyEnforceMinBitrate->setGeometry(10, 52, 176, 20);
    for (QWidget* w : {static_cast<QWidget*>(LabelVbrQuality), static_cast<QWidget*>(UpDownVbrQuality),
                       static_cast<QWidget*>(fraVBR), static_cast<QWidget*>(GroupBoxVbrBitrate),
                       static_cast<QWidget*>(LabelVbrBitrate)})
        w->installEventFilter(this);
}

void frmMP3::BuildPresetPanel() {
    // presets
    fraAltPreset = AddPanel(QStringLiteral("LAME预置选项"));
    auto* preset = Frame(QStringLiteral("Preset"), fraAltPreset, QRect(10, 34, 392, 128));
    const QStringList presets = Mp3PresetTexts();
    for (int i = 0; i < presets.size(); ++i) {
        auto* o = new QRadioButton(presets[i], preset);
        o->setGeometry(12 + (i % 4) * 92, 22 + (i / 4) * 24, 88, 20);
        opPreset << o;
        connect(o, &QRadioButton::clicked, this, [this, i] {
            form_.presetChosen = true;
            form_.presetIndex = i + 1;
        });
    }
    opPreset[0]->setChecked(true);
    cmbPreset = new QPushButton(QStringLiteral("使用该预置"), preset);
    cmbPreset->setGeometry(290, 96, 92, 24);
    auto* alt = Frame(QStringLiteral("Alt-Preset"), fraAltPreset, QRect(10, 170, 392, 104));
    const QStringList alts = Mp3AltPresetTexts();
    for (int i = 0; i < alts.size(); ++i) {
        auto* o = new QRadioButton(alts[i], alt);
        o->setGeometry(12 + (i % 3) * 124, 22 + (i / 3) * 24, 120, 20);
        opAltPreset << o;
        connect(o, &QRadioButton::clicked, this, [this, i] {
            form_.altPresetChosen = true;
            form_.altPresetIndex = i + 1;
        });
    }
    opAltPreset[0]->setChecked(true);
    cmbAltPreset = new QPushButton(QStringLiteral("使用该预置"), alt);
    cmbAltPreset->setGeometry(290, 72, 92, 24);
    connect(cmbPreset, &QPushButton::clicked, this, [this] {
        form_.presetChosen = true;
        UsePreset(form_.presetIndex);
    });
    connect(cmbAltPreset, &QPushButton::clicked, this, [this] {
        form_.altPresetChosen = true;
        UsePreset(100 + form_.altPresetIndex);
    });
}

void frmMP3::BuildFilterPanel() {
    // filters
    fraFiltering = AddPanel(QStringLiteral("频率过滤设置"));
    auto filterGroup = [&](const QString& caption, const QString& check, int top, QCheckBox*& box,
                           QSpinBox*& freq, QSpinBox*& width, QLabel*& widthLabel) {
        QGroupBox* g = Frame(caption, fraFiltering, QRect(10, top, 392, 90));
        box = new QCheckBox(check, g);
        box->setGeometry(12, 24, 220, 20);
        freq = UpDown(g, QRect(240, 22, 100, 22), 0, 48000, 10);
        widthLabel = Label(QStringLiteral("过滤带宽 (单位 Hz)："), g, QRect(30, 56, 200, 20));
        width = UpDown(g, QRect(240, 54, 100, 22), 0, 48000, 10);
        connect(box, &QCheckBox::toggled, this, &frmMP3::UpdateFilterEnabling);
        return g;
    };
    frmHFilt = filterGroup(QStringLiteral("高频过滤"), QStringLiteral("高于多少过滤 (单位Hz)："), 34,
                           CheckHFilt, UpDownHFiltF, UpDownHFiltW, LabelHFiltW);
    frmLFilt = filterGroup(QStringLiteral("低频过滤"), QStringLiteral("低于多少过滤 (单位Hz)："), 134,
                           CheckLFilt, UpDownLFiltF, UpDownLFiltW, LabelLFiltW);
}

void frmMP3::BuildExpertPanel() {
    // expert
    fraExpert = AddPanel(QStringLiteral("高级设置"));
    int y = 34;
    for (auto [box, text] : {std::pair{&CheckErrorProtection, "记录CRC"},
                             std::pair{&CheckStrictlyISOCompliance, "尽可能的遵循ISO MPEG规格"},
                             std::pair{&CheckBlockType, "允许通道间的区块不一致"},
                             std::pair{&CheckShortBlocks, "短块 short blocks"},
                             std::pair{&CheckBitReservoir, "比特池 bit reservoir"}}) {
        *box = new QCheckBox(QString::fromUtf8(text), fraExpert);
        (*box)->setGeometry(14, y, 370, 20);
        y += 24;
    }
    Label(QStringLiteral("ATH控制："), fraExpert, QRect(14, 170, 130, 20));
    ComboATHControl = Combo(fraExpert, QRect(150, 168, 180, 22), Mp3AthTexts());
    Label(QStringLiteral("不强调(DeEmphasis):"), fraExpert, QRect(14, 204, 130, 20));
    ComboEmphasis = Combo(fraExpert, QRect(150, 202, 180, 22), Mp3EmphasisTexts());
    Label(QStringLiteral("ID3v2 标签版本："), fraExpert, QRect(14, 238, 130, 20));
    ComboId3v2 = Combo(fraExpert, QRect(150, 236, 250, 22),
                       {QStringLiteral("2.4（默认）"), QStringLiteral("2.3（兼容车载音响和旧播放器）")});
    ComboId3v2->setCurrentIndex(settings::Id3v2VersionFrom(ReadIniValue(
                                    settings::kTags, settings::kId3v2Version, host_.GeneralIniPath())) == 3
                                    ? 1
                                    : 0);
}

void frmMP3::BuildSideBar() {
    // the side bar
    expOption->AddGroup(QStringLiteral("Normal"), QStringLiteral("常规选项"),
                        QStringLiteral("输出MP3的基本设置"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("General"), QStringLiteral("基本参数"),
                       QStringLiteral("MP3格式的基本设置"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("VBR"), QStringLiteral("VBR动态比特率"),
                       QStringLiteral("动态比特率设置，也称为可变比特率。"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("Preset"), QStringLiteral("LAME预置参数"),
                       QStringLiteral("LAME对于输出质量等级的预置参数，非常有用"));
    expOption->AddGroup(QStringLiteral("Advance"), QStringLiteral("LAME高级选项"),
                        QStringLiteral("LAME编码器的高级设置"));
    expOption->AddItem(QStringLiteral("Advance"), QStringLiteral("Filtering"), QStringLiteral("频率过滤"),
                       QStringLiteral("设置高频和低频过滤范围"));
    expOption->AddItem(QStringLiteral("Advance"), QStringLiteral("Expert"), QStringLiteral("高级"),
                       QStringLiteral("输出文件的高级设置"));
    expOption->SetColours(QColor(24, 85, 196), QColor(24, 85, 196), QColor(255, 255, 255),
                          QColor(107, 153, 237));
    connect(expOption, &ExplorerBar::ItemClick, this, &frmMP3::ShowPanel);
}

void frmMP3::ConnectReactions() {
    // immediate reactions
    connect(ComboBitrate, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            GroupBoxBitrate->setTitle(Mp3BitrateCaption(BitRates()[i]));
    });
    connect(ComboVbrBitrate, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            LabelVbrBitrate->setText(Mp3VbrMaxCaption(BitRates()[i]));
    });
    connect(ComboVBRCodingMethod, &QComboBox::currentIndexChanged, this, &frmMP3::UpdateVbrEnabling);
}

XPContainer* frmMP3::currentPanel() const {
    for (XPContainer* p : {fraGeneral, fraVBR, fraAltPreset, fraFiltering, fraExpert})
        if (p->isVisibleTo(const_cast<frmMP3*>(this)))
            return p;
    return nullptr;
}

void frmMP3::ShowPanel(const QString& key) {
    static const QStringList keys{QStringLiteral("General"), QStringLiteral("VBR"), QStringLiteral("Preset"),
                                  QStringLiteral("Filtering"), QStringLiteral("Expert")};
    const int i = int(keys.indexOf(key));
    if (i < 0)
        return; // a key outside the table does nothing
    const QList<XPContainer*> panels{fraGeneral, fraVBR, fraAltPreset, fraFiltering, fraExpert};
    for (int k = 0; k < panels.size(); ++k)
        panels[k]->setVisible(k == i);
    panels[i]->raise();
}

void frmMP3::ShowSettings(const audio::MP3Settings& s) {
    ShowMp3(s, form_);
    Select(ComboSampleRate, form_.sampleRate);
    sliderQuality->setValue(form_.quality);
    Select(ComboBitrate, form_.bitrate);
    GroupBoxBitrate->setTitle(Mp3BitrateCaption(form_.bitrateKbps));
    Select(ComboVbrBitrate, form_.vbrMax);
    LabelVbrBitrate->setText(Mp3VbrMaxCaption(form_.vbrMaxKbps));
    UpDownVbrQuality->setValue(form_.vbrQuality);
    Select(ComboVBRCodingMethod, form_.vbrMethod);
    UpDownAbrBitrate->setValue(form_.abrBitrate);
    Select(ComboChannels, form_.channels);
    CheckWriteVBRHeader->setChecked(form_.writeVbrHeader);
    CheckStrictlyEnforceMinBitrate->setChecked(form_.enforceMinBitrate);
    CheckHFilt->setChecked(form_.highCut);
    UpDownHFiltF->setValue(form_.highCutFreq);
    UpDownHFiltW->setValue(form_.highCutWidth);
    CheckLFilt->setChecked(form_.lowCut);
    UpDownLFiltF->setValue(form_.lowCutFreq);
    UpDownLFiltW->setValue(form_.lowCutWidth);
    Select(ComboATHControl, form_.ath);
    Select(ComboEmphasis, form_.emphasis);
    CheckErrorProtection->setChecked(form_.errorProtection);
    CheckBlockType->setChecked(form_.diffBlockTypes);
    CheckBitReservoir->setChecked(form_.bitReservoir);
    CheckShortBlocks->setChecked(form_.shortBlocks);
    CheckStrictlyISOCompliance->setChecked(form_.strictIso);
    UpdateVbrEnabling();
    UpdateFilterEnabling();
}

void frmMP3::UpdateVbrEnabling() {
    const Mp3VbrEnabling e = Mp3VbrEnables(ComboVBRCodingMethod->currentIndex());
    LabelVbrQuality->setEnabled(e.vbrQuality);
    UpDownVbrQuality->setEnabled(e.vbrQuality);
    LabelAbrBitrate->setEnabled(e.abr);
    UpDownAbrBitrate->setEnabled(e.abr);
    GroupBoxVbrBitrate->setEnabled(e.vbrMax);
    GroupBoxVbrAdvanced->setEnabled(e.advanced);
}

void frmMP3::UpdateFilterEnabling() {
    const bool h = CheckHFilt->isChecked(), l = CheckLFilt->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(UpDownHFiltF), static_cast<QWidget*>(UpDownHFiltW),
                       static_cast<QWidget*>(LabelHFiltW)})
        w->setEnabled(h);
    for (QWidget* w : {static_cast<QWidget*>(UpDownLFiltF), static_cast<QWidget*>(UpDownLFiltW),
                       static_cast<QWidget*>(LabelLFiltW)})
        w->setEnabled(l);
}

Mp3Form frmMP3::form() const {
    Mp3Form f = form_;
    f.sampleRate = ComboSampleRate->currentIndex();
    f.quality = sliderQuality->Value();
    f.bitrate = ComboBitrate->currentIndex();
    f.vbrMax = ComboVbrBitrate->currentIndex();
    f.vbrMethod = ComboVBRCodingMethod->currentIndex();
    f.vbrQuality = UpDownVbrQuality->value();
    f.abrBitrate = UpDownAbrBitrate->value();
    f.channels = ComboChannels->currentIndex();
    f.writeVbrHeader = CheckWriteVBRHeader->isChecked();
    f.enforceMinBitrate = CheckStrictlyEnforceMinBitrate->isChecked();
    f.highCut = CheckHFilt->isChecked();
    f.highCutFreq = UpDownHFiltF->value();
    f.highCutWidth = UpDownHFiltW->value();
    f.lowCut = CheckLFilt->isChecked();
    f.lowCutFreq = UpDownLFiltF->value();
    f.lowCutWidth = UpDownLFiltW->value();
    f.ath = ComboATHControl->currentIndex();
    f.emphasis = ComboEmphasis->currentIndex();
    f.errorProtection = CheckErrorProtection->isChecked();
    f.diffBlockTypes = CheckBlockType->isChecked();
    f.bitReservoir = CheckBitReservoir->isChecked();
    f.shortBlocks = CheckShortBlocks->isChecked();
    f.strictIso = CheckStrictlyISOCompliance->isChecked();
    return f;
}

void frmMP3::WriteChoice(convert::OutputChoice& c) {
    WriteIniValue(settings::kTags, settings::kId3v2Version,
                  ComboId3v2->currentIndex() == 1 ? QStringLiteral("3") : QStringLiteral("4"),
                  host_.GeneralIniPath());
    const Mp3Form f = form();
    ApplyMp3(f, c.mp3);
    if (f.presetChosen || f.altPresetChosen)
        ShowSettings(c.mp3);
}

void frmMP3::UsePreset(int preset) {
    host_.Choice().mp3.SetPreset(preset);
    ShowSettings(host_.Choice().mp3);
    host_.ChoiceApplied();
    emit Applied();
    brelkit::ShowBox(this, QStringLiteral("设置完毕，其他参数会根据该预置值自动调整"),
                     QStringLiteral("设置完毕"), brelkit::BoxIcon::Information);
}

bool frmMP3::eventFilter(QObject* obj, QEvent* e) {
    const bool shows = obj == LabelVbrQuality || obj == UpDownVbrQuality;
    const bool hides = obj == fraVBR || obj == GroupBoxVbrBitrate || obj == LabelVbrBitrate;
    if (!shows && !hides)
        return SettingsWindow::eventFilter(obj, e);
    switch (e->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        lblVBRTip->setVisible(shows);
        break;
    case QEvent::FocusIn:
        if (obj == fraVBR)
            lblVBRTip->hide();
        break;
    default:
        break;
    }
    return false;
}

} // namespace sonvale::formats
