// The windows of the two codec engines: WMA profiles and APE levels.
#include "Build.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include "sonvale/ape/ApeEngine.h"
#include "sonvale/audio/AudioError.h"
#include "sonvale/audio/Wma.h"

#include <QComboBox>
#include <QLabel>

namespace sonvale::formats {

using namespace build;

frmWMA::frmWMA(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, QStringLiteral("Windows Media WMA 格式选项"), 460, 220) {
    fraWMA = new XPContainer(QStringLiteral("WMA设置"), this);
    fraWMA->setGeometry(12, 34, 436, 92);
    ComboBoxWMAFormat = Combo(fraWMA, QRect(12, 44, 412, 22));
    Logo(QStringLiteral("Windows Media Encoder 编码质量保证"), QStringLiteral("WMA"), this,
         QRect(12, 134, 436, 20));
    audio::WmaProfileList profiles;
    try {
        profiles.Load(audio::WmaProfileFile(host.ProgramFolder()));
    } catch (const audio::AudioError&) {
        // no profile list: nothing to choose, and Apply changes nothing
    }
    for (int i = 1; i <= profiles.Count(); ++i) {
        profiles.Select(i);
        ComboBoxWMAFormat->addItem(profiles.Description());
    }
    Select(ComboBoxWMAFormat, WmaShownIndex(host.Choice().wmaProfile, profiles.Count()));
    Finish(true);
}

void frmWMA::WriteChoice(convert::OutputChoice& c) {
    ApplyWma(ComboBoxWMAFormat->currentIndex(), ComboBoxWMAFormat->count(), c);
}

frmAPE::frmAPE(QWidget* owner, FormatSettingsHost& host)
    : SettingsWindow(owner, host, QStringLiteral("Monkey's Audio APE 格式选项"), 460, 280) {
    containerAPE = new XPContainer(QStringLiteral("APE设置"), this);
    containerAPE->setGeometry(12, 34, 436, 160);
    lblCompression = Label(QStringLiteral("压缩级别(&C):"), containerAPE, QRect(56, 40, 100, 20));
    cboCompression = Combo(containerAPE, QRect(160, 38, 200, 22));
    lblCompression->setBuddy(cboCompression);
    for (const auto& e : ape::CompressionEntries())
        cboCompression->addItem(e.text, e.level);
    lblAPE = Note(
        QStringLiteral("Fast级压缩速度最快，文件容量最大，以此类推，Extra High级压缩速度最慢，压缩率最高，"
                       "文件最小。请您按照自己的喜好选择最合适的压缩等级。"),
        containerAPE, QRect(56, 74, 366, 72), QColor(0, 0, 255));
    Logo(QString(), QStringLiteral("APE"), containerAPE, QRect(12, 38, 42, 22));
    lblAPELogo = Logo(QStringLiteral("Monkey's Audio 无损压缩          音质保证"), QStringLiteral("MAC"),
                      this, QRect(12, 202, 436, 20));
    Select(cboCompression, ApeShownIndex(host.Choice().apeLevel));
    Finish(true);
}

void frmAPE::WriteChoice(convert::OutputChoice& c) {
    ApplyApe(cboCompression->currentIndex(), c);
}

} // namespace sonvale::formats
