/*
 * Builds the MP3 settings window, five panels of which a side bar shows one at a time, and moves
 * values between their controls and the stored MP3 settings. ShowSettings loads a settings object
 * into form_ and from there into the controls; form() goes the other way, and WriteChoice applies
 * its result to the caller's choice. A preset button takes a shorter path: UsePreset changes the
 * host's settings at once and reloads the controls. The panels must be built before signals are
 * connected and values shown, since those steps use the control pointers. The ID3v2 version is
 * kept apart, in the general ini file.
 */
#include "Build.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include "brelkit/ClsXPManifest.h"
#include "brelkit/MessageService.h"
#include "sonvale/common/Ini.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/Shell.h"
#include "tarvoslider/cpvSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sonvale::formats {

using namespace build;

namespace {
// Shared by the bitrate hint and the VBR quality tip.
const QColor kRed(255, 0, 0);
} // namespace

frmMP3::frmMP3(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("MP3 Lame编码器 格式选项"), 620, 430) {
    // The order counts from here on: the pages layout is made from the side bar, and AddPanel
    // needs pages_.
    expOption = new ExplorerBar(this);
    pages_ = Pages(expOption);
    BuildGeneralPanel();
    BuildVbrPanel();
    BuildPresetPanel();
    BuildFilterPanel();
    BuildExpertPanel();
    PagesLogo(tr("LAME MP3 Encoder 编码质量保证"), QStringLiteral("LAME"), this, pages_);
    content_->addLayout(pages_, 1);
    content_->addSpacing(6);
    BuildSideBar();
    ConnectReactions();

    ShowSettings(host.Choice().mp3);
    // Takes the same key lookup as a click in the side bar, so the window opens with one panel
    // visible.
    ShowPanel(QStringLiteral("General"));
    Finish(true);
    XPManifest().DrawXPCtl(this, false, true, true, true);
}

XPContainer* frmMP3::AddPanel(const QString& caption) {
    return AddPage(caption, this, pages_);
}

void frmMP3::BuildGeneralPanel() {
    // basic settings
    fraGeneral = AddPanel(tr("基本设置"));
    QGridLayout* grid = PanelGrid(fraGeneral);
    auto* rate = Frame(tr("采样率 (Hz)"), fraGeneral);
    ComboSampleRate = FramedCombo(rate, NumberTexts(SampleRates()));
    // Kept as a member because its title is rewritten with the current rate; the frames beside it
    // keep their captions and can be locals.
    GroupBoxBitrate = Frame(tr("比特率"), fraGeneral);
    ComboBitrate = FramedCombo(GroupBoxBitrate, NumberTexts(BitRates()));
    LabelBitRateTips = Note(tr("如果启用了VBR，该选项为VBR最小比特率。"), GroupBoxBitrate, kRed);
    Body(GroupBoxBitrate)->setSpacing(2);
    Body(GroupBoxBitrate)->addWidget(LabelBitRateTips);
    auto* channels = Frame(tr("声道"), fraGeneral);
    ComboChannels = FramedCombo(channels, Mp3ChannelTexts(), 260);
    auto* quality = Frame(tr("编码质量"), fraGeneral);
    // LAME counts quality downwards, 0 being the best, so the good and slow caption is passed
    // first here. The Ogg and AAC windows pass their low quality caption first.
    sliderQuality = QualitySlider(quality, 9);
    Body(quality)->addLayout(QualityScale(sliderQuality, Label(tr("质量好 耗时长"), quality),
                                          Label(tr("质量差 耗时短"), quality)));
    grid->addWidget(rate, 0, 0, Qt::AlignTop);
    grid->addWidget(GroupBoxBitrate, 0, 1);
    grid->addWidget(channels, 1, 0, 1, 2);
    grid->addWidget(quality, 2, 0, 1, 2);
    grid->setColumnMinimumWidth(0, 190);
    grid->setColumnMinimumWidth(1, 192);
    grid->setRowMinimumHeight(0, 86);
    grid->setRowMinimumHeight(2, 80);
    // Row 3 holds no widget and takes the spare height, which keeps the frames together at the
    // top.
    grid->setRowStretch(3, 1);
}

// Fills the panel from top to bottom: coding method, VBR quality, average bitrate, then the
// maximum rate beside the two advanced boxes. Which of them can be used is not decided here but in
// UpdateVbrEnabling, once the values are loaded.
void frmMP3::BuildVbrPanel() {
    // VBR
    fraVBR = AddPanel(tr("VBR 动态比特率 设置"));
    QGridLayout* grid = PanelGrid(fraVBR);
    grid->setContentsMargins(10, 36, 10, 10);
    grid->setVerticalSpacing(12);
    ComboVBRCodingMethod = Combo(fraVBR, Mp3VbrMethodTexts());
    ComboVBRCodingMethod->setMinimumWidth(170);
    QGridLayout* method = Line(Label(tr("编码方式："), fraVBR), 76, {ComboVBRCodingMethod}, 4);
    grid->addLayout(method, 0, 0, 1, 2);
    LabelVbrQuality = Label(tr("VBR质量(V 0-9)"), fraVBR);
    UpDownVbrQuality = UpDown(fraVBR, 0, 9, 1, 60);
    lblVBRTip = Note(tr("数字越小质量越好"), fraVBR, kRed);
    QSizePolicy keep = lblVBRTip->sizePolicy();
    keep.setRetainSizeWhenHidden(true); // it comes and goes with the pointer: the row stays put
    lblVBRTip->setSizePolicy(keep);
    lblVBRTip->hide();
    QGridLayout* quality = Line(LabelVbrQuality, 120, {UpDownVbrQuality}, 4);
    quality->addWidget(lblVBRTip, 0, 2);
    // The tip's column is at least 180 pixels wide and does not stretch; the empty column 3 takes
    // the spare width, so the tip stays beside the spin box.
    quality->setColumnMinimumWidth(2, 180);
    quality->setColumnStretch(2, 0);
    quality->setColumnStretch(3, 1);
    quality->setColumnMinimumWidth(1, 60);
    quality->setHorizontalSpacing(4);
    grid->addLayout(quality, 1, 0, 1, 2);
    LabelAbrBitrate = Label(tr("使用ABR(平均比特率)代替VBR比特率:"), fraVBR);
    UpDownAbrBitrate = UpDown(fraVBR, 0, 320, 1, 70);
    QGridLayout* abr = Line(LabelAbrBitrate, 250, {UpDownAbrBitrate}, 4);
    grid->addLayout(abr, 2, 0, 1, 2);
    for (QGridLayout* line : {method, quality, abr})
        line->setContentsMargins(2, 0, 0, 0); // the captions stand 2 pixels in from the frames
    GroupBoxVbrBitrate = Frame(tr("VBR最大比特率"), fraVBR);
    ComboVbrBitrate = FramedCombo(GroupBoxVbrBitrate, NumberTexts(BitRates()));
    // Empty until ShowSettings writes the stored maximum into it; after that the handler on
    // ComboVbrBitrate keeps it current.
    LabelVbrBitrate = Label(QString(), GroupBoxVbrBitrate);
    Body(GroupBoxVbrBitrate)->addWidget(LabelVbrBitrate);
    GroupBoxVbrAdvanced = Frame(tr("高级"), fraVBR);
    CheckWriteVBRHeader = new QCheckBox(tr("写VBR文件头"), GroupBoxVbrAdvanced);
    CheckStrictlyEnforceMinBitrate = new QCheckBox(tr("强制执行最小比特率"), GroupBoxVbrAdvanced);
    Body(GroupBoxVbrAdvanced)->setSpacing(6);
    Body(GroupBoxVbrAdvanced)->addWidget(CheckWriteVBRHeader);
    Body(GroupBoxVbrAdvanced)->addWidget(CheckStrictlyEnforceMinBitrate);
    grid->addWidget(GroupBoxVbrBitrate, 3, 0);
    grid->addWidget(GroupBoxVbrAdvanced, 3, 1);
    grid->setColumnMinimumWidth(0, 190);
    grid->setColumnMinimumWidth(1, 192);
    grid->setRowMinimumHeight(3, 84);
    grid->setRowStretch(4, 1);
    // The first two widgets bring the quality tip up and the other three take it down. eventFilter
    // tells them apart by pointer, so a widget added here must also be named in one of its two
    // conditions, or its events just go to the base class.
    for (QWidget* w : {static_cast<QWidget*>(LabelVbrQuality), static_cast<QWidget*>(UpDownVbrQuality),
                       static_cast<QWidget*>(fraVBR), static_cast<QWidget*>(GroupBoxVbrBitrate),
                       static_cast<QWidget*>(LabelVbrBitrate)})
        w->installEventFilter(this);
}

// Builds two frames of radio buttons, each with its own command. Picking an option only records it
// in form_, to be used when WriteChoice runs; pressing the command applies it straight away
// through UsePreset.
void frmMP3::BuildPresetPanel() {
    // presets
    fraAltPreset = AddPanel(tr("LAME预置选项"));
    QGridLayout* grid = PanelGrid(fraAltPreset);
    // a frame of options in columns, its command at the bottom right
    auto optionFrame = [this](const QString& caption, const QStringList& texts, int columns, int width,
                              QList<QRadioButton*>& options, QPushButton*& use, auto chosen) {
        // options and use are references to the window's fields, so the button list and the
        // command pointer of the calling frame are filled in here.
        auto* g = new QGroupBox(caption, fraAltPreset);
        auto* body = new QGridLayout(g);
        body->setContentsMargins(9, 0, 7, 5);
        body->setHorizontalSpacing(4);
        body->setVerticalSpacing(2);
        for (int i = 0; i < texts.size(); ++i) {
            auto* o = new QRadioButton(texts[i], g);
            // Fills row by row: with 4 columns, i = 5 lands in row 5 / 4 = 1, column 5 % 4 = 1.
            body->addWidget(o, i / columns, i % columns);
            options << o;
            // Preset indexes count from 1 while i counts from 0. Qt sends clicked for the user's
            // press but not for setChecked, so checking a button from code does not mark a preset
            // as chosen.
            connect(o, &QRadioButton::clicked, this, [chosen, i] { chosen(i + 1); });
        }
        for (int c = 0; c < columns; ++c)
            body->setColumnMinimumWidth(c, width);
        // Needs at least one text in the list.
        options[0]->setChecked(true);
        use = new QPushButton(tr("使用该预置"), g);
        // The row is the number of options divided by columns, rounded up, which is the first row
        // below them: 5 options in 3 columns give (5 + 3 - 1) / 3 = 2, after rows 0 and 1.
        body->addLayout(ButtonRow({use}, QSize(92, 24), 0), int(texts.size() + columns - 1) / columns, 0, 1,
                        columns, Qt::AlignRight);
        return g;
    };
    auto* preset = optionFrame(QStringLiteral("Preset"), Mp3PresetTexts(), 4, 88, opPreset, cmbPreset,
                               [this](int index) {
                                   form_.presetChosen = true;
                                   form_.presetIndex = index;
                               });
    auto* alt = optionFrame(QStringLiteral("Alt-Preset"), Mp3AltPresetTexts(), 3, 120, opAltPreset,
                            cmbAltPreset, [this](int index) {
                                form_.altPresetChosen = true;
                                form_.altPresetIndex = index;
                            });
    grid->addWidget(preset, 0, 0);
    grid->addWidget(alt, 1, 0);
    grid->setRowMinimumHeight(0, 128);
    grid->setRowMinimumHeight(1, 104);
    grid->setRowStretch(2, 1);
    // The command counts as a choice even if no option was clicked before it; the index is then
    // the one form_ already holds.
    connect(cmbPreset, &QPushButton::clicked, this, [this] {
        form_.presetChosen = true;
        UsePreset(form_.presetIndex);
    });
    connect(cmbAltPreset, &QPushButton::clicked, this, [this] {
        form_.altPresetChosen = true;
        // Both kinds of preset go through the same SetPreset call and are told apart by an offset
        // of 100: the second alt preset is passed as 102, the second plain one as 2.
        UsePreset(100 + form_.altPresetIndex);
    });
}

void frmMP3::BuildFilterPanel() {
    // filters
    fraFiltering = AddPanel(tr("频率过滤设置"));
    QGridLayout* grid = PanelGrid(fraFiltering);
    grid->setVerticalSpacing(10);
    // The control arguments are references to the window's fields, so one lambda builds both
    // groups and leaves the controls where ShowSettings, form() and UpdateFilterEnabling look for
    // them.
    auto filterGroup = [&](const QString& caption, const QString& check, QCheckBox*& box, QSpinBox*& freq,
                           QSpinBox*& width, QLabel*& widthLabel) {
        auto* g = new QGroupBox(caption, fraFiltering);
        auto* body = new QGridLayout(g);
        body->setContentsMargins(9, 0, 7, 7);
        body->setHorizontalSpacing(8);
        body->setVerticalSpacing(7);
        box = new QCheckBox(check, g);
        freq = UpDown(g, 0, 48000, 10, 100);
        widthLabel = Label(tr("过滤带宽 (单位 Hz)："), g);
        widthLabel->setContentsMargins(18, 0, 0, 0); // under the box's text, not its square
        width = UpDown(g, 0, 48000, 10, 100);
        body->addWidget(box, 0, 0);
        body->addWidget(freq, 0, 1);
        body->addWidget(widthLabel, 1, 0);
        body->addWidget(width, 1, 1);
        body->setColumnMinimumWidth(0, 220);
        body->setColumnStretch(2, 1);
        // UpdateFilterEnabling reads both check boxes, so neither may be toggled before both
        // groups exist. That holds because their state is first set in ShowSettings, after the
        // panels are built.
        connect(box, &QCheckBox::toggled, this, &frmMP3::UpdateFilterEnabling);
        return g;
    };
    frmHFilt = filterGroup(tr("高频过滤"), tr("高于多少过滤 (单位Hz)："), CheckHFilt, UpDownHFiltF,
                           UpDownHFiltW, LabelHFiltW);
    frmLFilt = filterGroup(tr("低频过滤"), tr("低于多少过滤 (单位Hz)："), CheckLFilt, UpDownLFiltF,
                           UpDownLFiltW, LabelLFiltW);
    grid->addWidget(frmHFilt, 0, 0);
    grid->addWidget(frmLFilt, 1, 0);
    grid->setRowMinimumHeight(0, 90);
    grid->setRowMinimumHeight(1, 90);
    grid->setRowStretch(2, 1);
}

void frmMP3::BuildExpertPanel() {
    // expert
    fraExpert = AddPanel(tr("高级设置"));
    QGridLayout* grid = PanelGrid(fraExpert);
    grid->setContentsMargins(14, 34, 10, 10);
    grid->setVerticalSpacing(2);
    int row = 0;
    // The pairs carry the addresses of the member pointers, so the assignment through box sets the
    // window's own fields. With copies of the pointers the fields would stay unset and
    // ShowSettings would use them.
    for (auto [box, text] : {std::pair{&CheckErrorProtection, tr("记录CRC")},
                             std::pair{&CheckStrictlyISOCompliance, tr("尽可能的遵循ISO MPEG规格")},
                             std::pair{&CheckBlockType, tr("允许通道间的区块不一致")},
                             std::pair{&CheckShortBlocks, tr("短块 short blocks")},
                             std::pair{&CheckBitReservoir, tr("比特池 bit reservoir")}}) {
        *box = new QCheckBox(text, fraExpert);
        grid->addWidget(*box, row++, 0);
    }
    // After the five boxes row is 5: row 5 becomes a gap of 12 pixels, the lists go into row 6,
    // and the empty row 7 takes the spare height.
    grid->setRowMinimumHeight(row++, 12);
    ComboATHControl = Combo(fraExpert, Mp3AthTexts());
    ComboATHControl->setMinimumWidth(180);
    ComboEmphasis = Combo(fraExpert, Mp3EmphasisTexts());
    ComboEmphasis->setMinimumWidth(180);
    ComboId3v2 = Combo(fraExpert, {tr("2.4（默认）"), tr("2.3（兼容车载音响和旧播放器）")});
    ComboId3v2->setMinimumWidth(250);
    auto* lists = new QVBoxLayout;
    lists->setSpacing(10);
    lists->addLayout(Line(Label(tr("ATH控制："), fraExpert), 130, {ComboATHControl}, 6));
    lists->addLayout(Line(Label(tr("不强调(DeEmphasis):"), fraExpert), 130, {ComboEmphasis}, 6));
    lists->addLayout(Line(Label(tr("ID3v2 标签版本："), fraExpert), 130, {ComboId3v2}, 6));
    grid->addLayout(lists, row++, 0);
    grid->setRowStretch(row, 1);
    // Version 3 selects the second entry, any other result the first. The value is read once,
    // here; ShowSettings does not touch this list, so applying a preset leaves the user's
    // selection alone.
    ComboId3v2->setCurrentIndex(settings::Id3v2VersionFrom(ReadIniValue(
                                    settings::kTags, settings::kId3v2Version, host_.GeneralIniPath())) == 3
                                    ? 1
                                    : 0);
}

// The item keys must match the table in ShowPanel, which receives them through ItemClick; a key
// missing there would give an item that does nothing when clicked.
void frmMP3::BuildSideBar() {
    // the side bar
    expOption->AddGroup(QStringLiteral("Normal"), tr("常规选项"), tr("输出MP3的基本设置"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("General"), tr("基本参数"),
                       tr("MP3格式的基本设置"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("VBR"), tr("VBR动态比特率"),
                       tr("动态比特率设置，也称为可变比特率。"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("Preset"), tr("LAME预置参数"),
                       tr("LAME对于输出质量等级的预置参数，非常有用"));
    expOption->AddGroup(QStringLiteral("Advance"), tr("LAME高级选项"), tr("LAME编码器的高级设置"));
    expOption->AddItem(QStringLiteral("Advance"), QStringLiteral("Filtering"), tr("频率过滤"),
                       tr("设置高频和低频过滤范围"));
    expOption->AddItem(QStringLiteral("Advance"), QStringLiteral("Expert"), tr("高级"),
                       tr("输出文件的高级设置"));
    expOption->SetColours(QColor(24, 85, 196), QColor(24, 85, 196), QColor(255, 255, 255),
                          QColor(107, 153, 237));
    connect(expOption, &ExplorerBar::ItemClick, this, &frmMP3::ShowPanel);
}

void frmMP3::ConnectReactions() {
    // immediate reactions
    connect(ComboBitrate, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The combo was filled from BitRates(), so its index finds the rate in the same table. The
        // test keeps out -1, which Qt sends when a combo has no selection.
        if (i >= 0)
            GroupBoxBitrate->setTitle(Mp3BitrateCaption(BitRates()[i]));
    });
    connect(ComboVbrBitrate, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            LabelVbrBitrate->setText(Mp3VbrMaxCaption(BitRates()[i]));
    });
    // The slot ignores the index and reads the combo itself, which lets ShowSettings call it
    // directly as well.
    connect(ComboVBRCodingMethod, &QComboBox::currentIndexChanged, this, &frmMP3::UpdateVbrEnabling);
}

// isVisibleTo asks whether a panel would show if this window were shown, so it finds the right one
// even before the window opens, when isVisible is false for them all. The result is null if each
// panel is hidden.
XPContainer* frmMP3::currentPanel() const {
    for (XPContainer* p : {fraGeneral, fraVBR, fraAltPreset, fraFiltering, fraExpert})
        if (p->isVisibleTo(const_cast<frmMP3*>(this)))
            return p;
    return nullptr;
}

// Finds the key's position in one list and shows the panel at the same position in the other:
// "VBR" is 1 in both, so fraVBR is shown and the other four are hidden. A new page needs the same
// place in both lists.
void frmMP3::ShowPanel(const QString& key) {
    static const QStringList keys{QStringLiteral("General"), QStringLiteral("VBR"), QStringLiteral("Preset"),
                                  QStringLiteral("Filtering"), QStringLiteral("Expert")};
    const int i = int(keys.indexOf(key));
    if (i < 0)
        return; // a key outside the table does nothing
    // Unlike keys this cannot be static: the pointers belong to this window, and another instance
    // has its own.
    const QList<XPContainer*> panels{fraGeneral, fraVBR, fraAltPreset, fraFiltering, fraExpert};
    for (int k = 0; k < panels.size(); ++k)
        panels[k]->setVisible(k == i);
    panels[i]->raise();
}

// Loads s into form_ and then form_ into the controls, so edits in these controls that were not
// yet written are lost. Runs when the window is built, after a preset command, and after
// WriteChoice has applied a chosen preset.
void frmMP3::ShowSettings(const audio::MP3Settings& s) {
    ShowMp3(s, form_);
    Select(ComboSampleRate, form_.sampleRate);
    sliderQuality->setValue(form_.quality);
    Select(ComboBitrate, form_.bitrate);
    // Set from the stored rate and not left to the combo's handler, which runs only when the index
    // changes and could not name a rate that is missing from the list. The maximum rate below is
    // treated the same way.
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
    // The signals sent while loading reach these two only if a control really changed. The direct
    // calls cover a load that leaves the method and the filter boxes as they were, such as a first
    // load equal to the initial state.
    UpdateVbrEnabling();
    UpdateFilterEnabling();
}

// Mp3VbrEnables decides from the method's index alone, and each caption follows its spin box. Qt
// disables the children of a disabled group box, so the maximum rate list and the two advanced
// check boxes need no calls of their own.
void frmMP3::UpdateVbrEnabling() {
    const Mp3VbrEnabling e = Mp3VbrEnables(ComboVBRCodingMethod->currentIndex());
    LabelVbrQuality->setEnabled(e.vbrQuality);
    UpDownVbrQuality->setEnabled(e.vbrQuality);
    LabelAbrBitrate->setEnabled(e.abr);
    UpDownAbrBitrate->setEnabled(e.abr);
    GroupBoxVbrBitrate->setEnabled(e.vbrMax);
    GroupBoxVbrAdvanced->setEnabled(e.advanced);
}

// Frequency, width and width caption can be used only while their filter's box is checked. The
// numbers are kept when it is cleared, and form() still reads them.
void frmMP3::UpdateFilterEnabling() {
    const bool h = CheckHFilt->isChecked(), l = CheckLFilt->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(UpDownHFiltF), static_cast<QWidget*>(UpDownHFiltW),
                       static_cast<QWidget*>(LabelHFiltW)})
        w->setEnabled(h);
    for (QWidget* w : {static_cast<QWidget*>(UpDownLFiltF), static_cast<QWidget*>(UpDownLFiltW),
                       static_cast<QWidget*>(LabelLFiltW)})
        w->setEnabled(l);
}

// Starts from a copy of form_ so that fields no control supplies here, such as the preset flags
// and indexes, are carried along, then puts the current control values over it. form_ itself does
// not change.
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
    // Goes to the ini file and not into c. The second entry writes 3 and anything else, no
    // selection included, writes 4, which mirrors how BuildExpertPanel picks the entry.
    WriteIniValue(settings::kTags, settings::kId3v2Version,
                  ComboId3v2->currentIndex() == 1 ? QStringLiteral("3") : QStringLiteral("4"),
                  host_.GeneralIniPath());
    const Mp3Form f = form();
    ApplyMp3(f, c.mp3);
    // A preset can change other values in c.mp3, so the controls are loaded again to show what was
    // stored. f is a separate copy, so reloading form_ does not affect this test.
    if (f.presetChosen || f.altPresetChosen)
        ShowSettings(c.mp3);
}

// Changes the host's settings directly without going through form(), so the reload replaces edits
// still waiting in the other controls. The controls are refreshed and the host and listeners told
// before the message appears.
void frmMP3::UsePreset(int preset) {
    host_.Choice().mp3.SetPreset(preset);
    ShowSettings(host_.Choice().mp3);
    host_.ChoiceApplied();
    emit Applied();
    brelkit::ShowBox(this, tr("设置完毕，其他参数会根据该预置值自动调整"), tr("设置完毕"),
                     brelkit::BoxIcon::Information);
}

// Shows the quality tip while the pointer is on the quality row and hides it when the pointer
// reaches the panel or the maximum rate group. It relies on the filters installed in
// BuildVbrPanel.
bool frmMP3::eventFilter(QObject* obj, QEvent* e) {
    const bool shows = obj == LabelVbrQuality || obj == UpDownVbrQuality;
    const bool hides = obj == fraVBR || obj == GroupBoxVbrBitrate || obj == LabelVbrBitrate;
    if (!shows && !hides)
        return SettingsWindow::eventFilter(obj, e);
    switch (e->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        // Past the early return exactly one of the two flags is true, so shows is enough: entering
        // the spin box gives true, entering GroupBoxVbrBitrate gives false.
        lblVBRTip->setVisible(shows);
        break;
    case QEvent::FocusIn:
        if (obj == fraVBR)
            lblVBRTip->hide();
        break;
    default:
        break;
    }
    // False lets the event go on to its widget; with true the spin box would never get its clicks.
    return false;
}

} // namespace sonvale::formats
