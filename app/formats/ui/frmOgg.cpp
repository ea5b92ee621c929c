/*
 * Builds the Ogg Vorbis settings window, with pages for basic values, VBR limits and quality level
 * switched by a side bar. The constructor loads the stored parameters into form_ and the controls,
 * and connects the value handlers only afterwards. From then on the bitrates and the quality level
 * are copied into form_ as they change, while the sample rate, the channels and the two check
 * boxes are read when WriteChoice runs, just before form_ is applied. UpdateEnabling greys
 * controls out according to the two check boxes.
 */
#include "Build.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include "brelkit/ClsXPManifest.h"
#include "sonvale/ui/Shell.h"
#include "tarvoslider/cpvSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sonvale::formats {

using namespace build;

frmOgg::frmOgg(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("Ogg Vorbis 格式选项"), 620, 430) {
    const QColor red(255, 0, 0);
    expOption = new ExplorerBar(this);
    QGridLayout* pages = Pages(expOption);
    fraOggBasic = AddPage(tr("基本设置"), this, pages);
    // One variable serves the three pages in turn, so it must be pointed at a new page's grid
    // before that page's widgets are added; otherwise they would land on the page before.
    QGridLayout* grid = PanelGrid(fraOggBasic);
    auto* rate = Frame(tr("采样率 (Hz)"), fraOggBasic);
    ComboSampleRate = FramedCombo(rate, NumberTexts(SampleRates()));
    GroupBoxChannels = Frame(tr("声道"), fraOggBasic);
    ComboChannels = FramedCombo(GroupBoxChannels, {QStringLiteral("Mono"), QStringLiteral("Stereo")});
    // Despite its name this is the frame around the bitrate row; the list itself is cboBitrate.
    ComboOption = Frame(tr("比特率设置"), fraOggBasic);
    LabelBitrate = Label(tr("当前比特率"), ComboOption);
    cboBitrate = Combo(ComboOption, NumberTexts(BitRates()));
    cboBitrate->setMinimumWidth(120);
    Body(ComboOption)->setContentsMargins(9, 2, 7, 7);
    Body(ComboOption)->addLayout(Line(LabelBitrate, 190, {cboBitrate}, 8));
    grid->addWidget(rate, 0, 0);
    grid->addWidget(GroupBoxChannels, 0, 1);
    grid->addWidget(ComboOption, 1, 0, 1, 2);
    grid->setColumnMinimumWidth(0, 190);
    grid->setColumnMinimumWidth(1, 192);
    grid->setRowStretch(2, 1);

    fraOggVBR = AddPage(tr("VBR 动态比特率 设置"), this, pages);
    grid = PanelGrid(fraOggVBR);
    // A child of the page and not of GroupBoxVbr, so it can still be clicked while that group is
    // disabled. CheckQuality stands outside its group for the same reason.
    CheckVbr = new QCheckBox(tr("启用VBR(动态比特率)"), fraOggVBR);
    GroupBoxVbr = Frame(QStringLiteral("VBR"), fraOggVBR);
    LabelMinBitrate = Label(tr("最小比特率(kbit/s)"), GroupBoxVbr);
    cboMinBitrate = Combo(GroupBoxVbr, NumberTexts(BitRates()));
    cboMinBitrate->setMinimumWidth(110);
    LabelMaxBitrate = Label(tr("最大比特率"), GroupBoxVbr);
    cboMaxBitrate = Combo(GroupBoxVbr, NumberTexts(BitRates()));
    cboMaxBitrate->setMinimumWidth(110);
    labelOggVBR = Note(tr("输出OGG文件的比特率会依据声音表现的需要而在最小比特率和最大比特率之间浮动，"
                          "从而在保证音质的同时也能获得较小的文件。"),
                       GroupBoxVbr, red);
    Body(GroupBoxVbr)->setContentsMargins(9, 4, 9, 7);
    Body(GroupBoxVbr)->setSpacing(12);
    Body(GroupBoxVbr)->addLayout(Line(LabelMinBitrate, 130, {cboMinBitrate}, 8));
    Body(GroupBoxVbr)->addLayout(Line(LabelMaxBitrate, 130, {cboMaxBitrate}, 8));
    Body(GroupBoxVbr)->addSpacing(4);
    Body(GroupBoxVbr)->addWidget(labelOggVBR);
    Body(GroupBoxVbr)->addStretch();
    grid->setContentsMargins(14, 34, 10, 10);
    grid->addWidget(CheckVbr, 0, 0);
    grid->addWidget(GroupBoxVbr, 1, 0);
    grid->setRowMinimumHeight(1, 200);
    grid->setRowStretch(2, 1);

    fraOggQuality = AddPage(tr("质量等级设置"), this, pages);
    grid = PanelGrid(fraOggQuality);
    CheckQuality = new QCheckBox(tr("启用质量等级"), fraOggQuality);
    GroupBoxQuality = Frame(tr("质量等级"), fraOggQuality);
    sliderQuality = QualitySlider(GroupBoxQuality, 1000);
    // The order is used below: 0 and 1 are the captions of the slider's scale and 2 is the
    // explanatory note. UpdateEnabling treats the three alike.
    labelOggQualityLow
        << Label(tr("低音质 耗时短"), GroupBoxQuality) << Label(tr("高音质 耗时长"), GroupBoxQuality)
        << Note(tr("质量等级使您无需设置比特率的具体数值，给您一个感性的认识，质量等级的数值越大，"
                   "输出文件的音质越好，同时尺寸也越大。"),
                GroupBoxQuality, red);
    Body(GroupBoxQuality)->setContentsMargins(7, 4, 7, 7);
    Body(GroupBoxQuality)
        ->addLayout(QualityScale(sliderQuality, labelOggQualityLow[0], labelOggQualityLow[1]));
    Body(GroupBoxQuality)->addSpacing(14);
    auto* note = new QHBoxLayout;
    note->setContentsMargins(4, 0, 4, 0);
    note->addWidget(labelOggQualityLow[2]);
    Body(GroupBoxQuality)->addLayout(note);
    Body(GroupBoxQuality)->addStretch();
    grid->setContentsMargins(14, 34, 10, 10);
    grid->addWidget(CheckQuality, 0, 0);
    grid->addWidget(GroupBoxQuality, 1, 0);
    grid->setRowMinimumHeight(1, 200);
    grid->setRowStretch(2, 1);

    PagesLogo(tr("OggVorbis 音质保证"), QStringLiteral("OGG"), this, pages);
    content_->addLayout(pages, 1);
    content_->addSpacing(6);

    expOption->AddGroup(QStringLiteral("Normal"), tr("格式设置"), tr("输出OGG文件的格式参数"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("General"), tr("基本参数"),
                       tr("OGG格式的基本设置"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("VBR"), tr("VBR动态比特率"),
                       tr("动态比特率设置，也称为可变比特率。"));
    expOption->AddItem(QStringLiteral("Normal"), QStringLiteral("Quality"), tr("质量等级"),
                       tr("OGG对于输出质量等级的预置参数，免去繁杂的设置，让您对文件质量有一个感性的认识"));
    expOption->SetColours(QColor(24, 85, 196), QColor(24, 85, 196), QColor(255, 255, 255),
                          QColor(107, 153, 237));
    connect(expOption, &ExplorerBar::ItemClick, this, &frmOgg::ShowPanel);

    // show the stored values
    form_ = ShowOgg(host.Choice().params);
    // In form_ the sample rate and channels are list indexes, but the three bitrates are the rates
    // themselves, so these go through IndexOf to find their entry.
    Select(ComboSampleRate, form_.sampleRate);
    Select(ComboChannels, form_.channels);
    Select(cboBitrate, IndexOf(BitRates(), form_.bitrate));
    LabelBitrate->setText(OggBitrateCaption(form_.bitrate));
    Select(cboMinBitrate, IndexOf(BitRates(), form_.minBitrate));
    Select(cboMaxBitrate, IndexOf(BitRates(), form_.maxBitrate));
    CheckVbr->setChecked(form_.vbr);
    CheckQuality->setChecked(form_.qualityOn);
    sliderQuality->setValue(form_.quality);
    // The check boxes are not connected yet, so loading them has not set the enabled states; this
    // call does it once.
    UpdateEnabling();

    // working copies follow the controls
    connect(cboBitrate, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Without a selection the last rate stays in form_ and in the caption. A stored rate that
        // the list lacks also stays in form_ until the user picks another, because loading was
        // finished before this handler was connected.
        if (i < 0)
            return;
        form_.bitrate = BitRates()[i];
        LabelBitrate->setText(OggBitrateCaption(form_.bitrate));
    });
    connect(cboMinBitrate, &QComboBox::currentIndexChanged, this,
            [this](int i) { form_.minBitrate = ValueAt(BitRates(), i, form_.minBitrate); });
    connect(cboMaxBitrate, &QComboBox::currentIndexChanged, this,
            [this](int i) { form_.maxBitrate = ValueAt(BitRates(), i, form_.maxBitrate); });
    // Every change counts: a drag released off the slider, the keys and the wheel.
    connect(sliderQuality, &tarvo::cpvSlider::ValueChanged, this,
            [this] { form_.quality = sliderQuality->Value(); });
    connect(CheckVbr, &QCheckBox::toggled, this, &frmOgg::UpdateEnabling);
    connect(CheckQuality, &QCheckBox::toggled, this, &frmOgg::UpdateEnabling);

    // Comes after the side bar and the pages are built, and leaves the basic page as the only
    // visible one of the three.
    ShowPanel(QStringLiteral("General"));
    Finish(true);
}

// Tests visibility relative to this window, so the page set by ShowPanel is found even while the
// window itself is not on screen. Null means that the three pages are hidden.
XPContainer* frmOgg::currentPanel() const {
    for (XPContainer* p : {fraOggBasic, fraOggVBR, fraOggQuality})
        if (p->isVisibleTo(const_cast<frmOgg*>(this)))
            return p;
    return nullptr;
}

// The two lists run in parallel: "Quality" is at position 2 in both, so fraOggQuality is shown and
// the others hidden. An unknown key returns early and keeps the current page.
void frmOgg::ShowPanel(const QString& key) {
    static const QStringList keys{QStringLiteral("General"), QStringLiteral("VBR"),
                                  QStringLiteral("Quality")};
    const int i = int(keys.indexOf(key));
    if (i < 0)
        return;
    const QList<XPContainer*> panels{fraOggBasic, fraOggVBR, fraOggQuality};
    for (int k = 0; k < panels.size(); ++k)
        panels[k]->setVisible(k == i);
}

// Depends on both check boxes together, so either one can affect the other's page, and CheckVbr
// itself may be switched off. CheckQuality is not among the controls set here.
void frmOgg::UpdateEnabling() {
    const OggEnabling e = OggEnables(CheckVbr->isChecked(), CheckQuality->isChecked());
    CheckVbr->setEnabled(e.checkVbr);
    GroupBoxVbr->setEnabled(e.vbrGroup);
    // Qt keeps a child disabled as long as its group box is, so these show as enabled only if both
    // e.vbrGroup and e.minMax are true.
    for (QWidget* w : {static_cast<QWidget*>(cboMinBitrate), static_cast<QWidget*>(cboMaxBitrate),
                       static_cast<QWidget*>(LabelMinBitrate), static_cast<QWidget*>(LabelMaxBitrate)})
        w->setEnabled(e.minMax);
    labelOggVBR->setEnabled(e.vbrNote);
    GroupBoxQuality->setEnabled(e.qualityGroup);
    sliderQuality->setEnabled(e.slider);
    for (QLabel* l : labelOggQualityLow)
        l->setEnabled(e.slider);
    cboBitrate->setEnabled(e.bitrate);
    LabelBitrate->setEnabled(e.bitrate);
}

// Fetches only what no handler tracks. The bitrates and the quality level are already current in
// form_, and reading the bitrate lists here would put indexes where rates belong.
void frmOgg::WriteChoice(convert::OutputChoice& c) {
    form_.sampleRate = ComboSampleRate->currentIndex();
    form_.channels = ComboChannels->currentIndex();
    form_.vbr = CheckVbr->isChecked();
    form_.qualityOn = CheckQuality->isChecked();
    ApplyOgg(form_, c.params);
}

} // namespace sonvale::formats
