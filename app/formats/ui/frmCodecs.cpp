// The windows of the two codec engines: WMA profiles and APE levels.
#include "Build.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include "sonvale/ape/ApeEngine.h"
#include "sonvale/audio/AudioError.h"
#include "sonvale/audio/Wma.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace sonvale::formats {

using namespace build;

namespace {
// The descriptions of the profiles in the shipped list, for the catalog: the list shows each
// through frmWMA::tr(), and one the user adds shows as written.
[[maybe_unused]] constexpr const char* kWmaProfileNames[] = {
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "24 kbit/s, 16 kHz, 单声道 语音"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "32 kbit/s, 22 kHz, 单声道"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "32 kbit/s, 22 kHz, 立体声"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "48 kbit/s, 32 kHz, 立体声"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "64 kbit/s, 44 kHz, 立体声"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "128 kbit/s, 44 kHz, 立体声 CD 音质"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "160 kbit/s, 44 kHz, 立体声 CD 音质"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "192 kbit/s, 48 kHz, 立体声 高音质"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "320 kbit/s, 44 kHz, 立体声 最高音质"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "32 kbit/s, 22 kHz, 单声道 语音 (小文件)"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "48 kbit/s, 32 kHz, 单声道 广播"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "64 kbit/s, 44 kHz, 单声道"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "80 kbit/s, 44 kHz, 立体声 FM 音质"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "192 kbit/s, 44 kHz, 立体声 高音质"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "256 kbit/s, 48 kHz, 立体声 高音质"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "128 kbit/s, 44 kHz, 立体声 (减肥标准)"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "96 kbit/s, 44 kHz, 立体声 (减肥小文件)"),
    QT_TRANSLATE_NOOP("sonvale::formats::frmWMA", "64 kbit/s, 32 kHz, 立体声 近 FM 音质"),
};
} // namespace

// Builds the panel, fills the list from the profile file in the host's program folder and selects
// the current profile before Finish measures it all. The panel has no text label, so the list gets
// the panel's caption as its accessible name.
frmWMA::frmWMA(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("Windows Media WMA 格式选项"), 460, 220) {
    fraWMA = new XPContainer(tr("WMA设置"), this);
    fraWMA->setDesignHeight(92);
    content_->addWidget(fraWMA);
    ComboBoxWMAFormat = Combo(fraWMA);
    QGridLayout* grid = PanelGrid(fraWMA);
    // Replaces the margins set by PanelGrid; the larger top margin moves the list further below
    // the caption strip.
    grid->setContentsMargins(12, 44, 12, 10);
    grid->addWidget(ComboBoxWMAFormat, 0, 0);
    grid->setRowStretch(1, 1);
    Logo(tr("Windows Media Encoder 编码质量保证"), QStringLiteral("WMA"), this, content_);
    audio::WmaProfileList profiles;
    try {
        profiles.Load(audio::WmaProfileFile(host.ProgramFolder()));
    } catch (const audio::AudioError&) {
        // no profile list: nothing to choose, and Apply changes nothing
    }
    // Profiles are numbered from 1 and list rows from 0, so profile 1 becomes row 0. Select(i) has
    // to come first because Description speaks of the selected profile.
    for (int i = 1; i <= profiles.Count(); ++i) {
        profiles.Select(i);
        ComboBoxWMAFormat->addItem(tr(profiles.Description().toUtf8().constData()));
    }
    // Adding to the empty list has already made its first row current. Select replaces that with
    // the host's profile, or with a blank list when the index is out of range.
    Select(ComboBoxWMAFormat, WmaShownIndex(host.Choice().wmaProfile, profiles.Count()));
    Finish(true);
}

// The index is -1 when nothing is selected, and the count is 0 when no profiles were loaded;
// ApplyWma gets both.
void frmWMA::WriteChoice(convert::OutputChoice& c) {
    ApplyWma(ComboBoxWMAFormat->currentIndex(), ComboBoxWMAFormat->count(), c);
}

frmAPE::frmAPE(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, tr("Monkey's Audio APE 格式选项"), 460, 280) {
    containerAPE = new XPContainer(tr("APE设置"), this);
    containerAPE->setDesignHeight(160);
    content_->addWidget(containerAPE);
    lblCompression = Label(tr("压缩级别(&C):"), containerAPE);
    cboCompression = Combo(containerAPE);
    cboCompression->setMinimumWidth(200);
    // The buddy makes the label's shortcut, Alt+C, move the focus to the list.
    lblCompression->setBuddy(cboCompression);
    // Each row carries its level as item data, yet this window selects and writes by row index.
    // The order of the entries therefore has to match what ApeShownIndex and ApplyApe expect.
    for (const auto& e : ape::CompressionEntries())
        cboCompression->addItem(e.text, e.level); // the engine gives its names translated
    lblAPE = Note(tr("Fast级压缩速度最快，文件容量最大，以此类推，Extra High级压缩速度最慢，压缩率最高，"
                     "文件最小。请您按照自己的喜好选择最合适的压缩等级。"),
                  containerAPE, QColor(0, 0, 255));
    // the badge at the left; the level and the note beside it
    QGridLayout* grid = PanelGrid(containerAPE);
    grid->setContentsMargins(12, 38, 14, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(14);
    // The badge stands in column 0 and the level line in column 1, with the note under the line in
    // row 1. Row 2 is empty and takes the spare height, which keeps the others at the top.
    grid->addWidget(Badge(QStringLiteral("APE"), containerAPE), 0, 0, Qt::AlignVCenter);
    grid->addLayout(Line(lblCompression, 100, {cboCompression}, 4), 0, 1);
    grid->addWidget(lblAPE, 1, 1);
    grid->setRowStretch(2, 1);
    lblAPELogo = Logo(tr("Monkey's Audio 无损压缩          音质保证"), QStringLiteral("MAC"), this, content_);
    // The level has to be selected after the entries are added, since Select checks the index
    // against the list's count and would leave an empty list blank.
    Select(cboCompression, ApeShownIndex(host.Choice().apeLevel));
    Finish(true);
}

// Passes the row index, which is -1 while nothing is selected, and not the level kept in the
// item's data.
void frmAPE::WriteChoice(convert::OutputChoice& c) {
    ApplyApe(cboCompression->currentIndex(), c);
}

} // namespace sonvale::formats
