/*
 * Turns the enhanced ASPI driver on or off by placing or deleting one DLL in the program folder,
 * and builds the two windows that offer this choice. AspiLayer works on the disk alone and keeps
 * no on/off flag, so the presence of the file is the state the windows read when they are built. A
 * click on a switch button runs AspiLayer, sets the button pair and the state label, then shows a
 * message, unloads the windows and ends the program. When switching on fails, the handler returns
 * before that and the program keeps running.
 */
#include "brelkit/MessageService.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/Paths.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/shell/Windows.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/Shell.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonvale {

namespace {

const QString kAspiFile = QStringLiteral("wnaspi32.dll");

// Shared by the switch buttons and the OK button. The checked rule stands last, so it wins over
// hover and pressed and the active switch keeps its look under the mouse.
QString buttonStyle() {
    return QStringLiteral(
        "QPushButton{border:1px solid rgb(0,60,116);border-radius:3px;padding:2px 8px;"
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffffff,stop:1 #e3e8f4);}"
        "QPushButton:hover{border-color:rgb(230,160,40);}"
        "QPushButton:pressed{background:#d6dce9;}"
        "QPushButton:checked{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #c9d7f0,stop:1 #e8eef9);"
        "border-color:rgb(31,79,158);font-weight:bold;}");
}

} // namespace

// The slash is put on once here because the methods build their paths by plain concatenation.
AspiLayer::AspiLayer(QString programFolder) : folder_(WithTrailingSlash(programFolder)) {}

bool AspiLayer::IsOn() const {
    return FileExists(folder_ + kAspiFile);
}

// The source is checked before the target is touched, so a missing source leaves the program
// folder as it was.
AspiLayer::SwitchResult AspiLayer::SwitchOn() {
    const QString source = folder_ + QStringLiteral("ASPI/") + kAspiFile;
    if (!FileExists(source))
        return SwitchResult::SourceMissing;
    const QString target = folder_ + kAspiFile;
    if (QFile::exists(target)) {
        // QFile::copy refuses to overwrite, so an older copy has to go first. Owner write is added
        // because Windows will not delete a read-only file. Neither result is checked here: a
        // target that stays behind makes the copy below fail and comes back as CopyFailed.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        QFile::remove(target);
    }
    return QFile::copy(source, target) ? SwitchResult::Done : SwitchResult::CopyFailed;
}

void AspiLayer::SwitchOff() {
    const QString target = folder_ + kAspiFile;
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner); // even when read-only
    QFile::remove(target);
}

QString AspiTipText(bool tipsWindow) {
    // each window's explanation is one text, so a translation can order its sentences freely
    if (tipsWindow)
        return QCoreApplication::translate(
            "sonvale::AspiWindowBase",
            "为了能够让您更好的使用CD抓轨功能，Sonvale已经为您开启了 \"增强的ASPI驱动\" 。\n\n"
            "如果您在使用CD抓轨中遇到如下问题：\n\n"
            "- 没有识别您的本地光驱，或者USB、1394外接光驱；\n"
            "- 启动CD抓轨时出现错误而直接退出；\n"
            "- 其余疑难问题。\n\n"
            "那么您可以尝试开启或关闭增强的ASPI来解决这些问题。");
    return QCoreApplication::translate(
        "sonvale::AspiWindowBase",
        "为了能够让您更好的使用CD抓轨功能，您可以自由选择开启或关闭 \"增强的ASPI驱动\" 。\n\n"
        "如果您在使用CD抓轨中遇到如下问题：\n\n"
        "- 没有识别您的本地光驱，或者USB、1394外接光驱；\n"
        "- 启动时出现错误而直接退出；\n"
        "- 其余疑难问题。\n\n"
        "那么您可以尝试开启或关闭增强的ASPI来解决这些问题。");
}

// Builds the shared part only. The derived constructors grow, skin and centre the window after
// adding their own rows, so a new subclass has to do these steps itself.
AspiWindowBase::AspiWindowBase(QWidget* owner, const QString& caption, int height, bool tips)
    : SkinnedWindow(owner, 460, height), tips_(tips) {
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    fraASPI = new QGroupBox(tr("开启或关闭增强的ASPI驱动"), this);
    fraASPI->setStyleSheet(QStringLiteral(
        "QGroupBox{background:#ffffff;border:1px solid rgb(143,170,214);border-radius:5px;margin-top:9px;}"
        "QGroupBox::title{subcontrol-origin:margin;left:10px;padding:0 4px;color:rgb(31,79,158);"
        "font-weight:bold;}"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    lblASPITip = new QLabel(AspiTipText(tips), fraASPI);
    lblASPITip->setFont(f);
    lblASPITip->setWordWrap(true);
    lblASPITip->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblASPIState = new QLabel(fraASPI);
    QFont sf = f;
    sf.setBold(true);
    lblASPIState->setFont(sf);
    lblASPIState->setStyleSheet(QStringLiteral("color:rgb(31,79,158);"));
    lblASPIState->setMinimumHeight(26);
    const QString style = buttonStyle();
    cmdOpenASPI = new QPushButton(tr("开启ASPI"), fraASPI);
    cmdCloseASPI = new QPushButton(tr("关闭ASPI"), fraASPI);
    for (QPushButton* b : {cmdOpenASPI, cmdCloseASPI}) {
        // A checkable button flips itself before clicked is emitted, so each handler sets the pair
        // again through showPressed.
        b->setCheckable(true);
        b->setStyleSheet(style);
    }
    // the explanation at the top, the state and the two switches along the bottom
    auto* state = new QHBoxLayout;
    state->setSpacing(8);
    state->addWidget(lblASPIState, 1);
    state->addLayout(ButtonRow({cmdOpenASPI, cmdCloseASPI}, QSize(82, 28), 8));
    auto* inFrame = new QVBoxLayout(fraASPI);
    inFrame->setContentsMargins(14, 12, 14, 14);
    inFrame->setSpacing(12);
    inFrame->addWidget(lblASPITip, 1);
    inFrame->addLayout(state);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 34, 15, 24);
    layout->setSpacing(8);
    layout->addWidget(fraASPI, 1);
    // Connected to clicked, which setChecked does not emit; with toggled, showPressed would run
    // the handlers and switch the layer while the window is still being built.
    connect(cmdOpenASPI, &QPushButton::clicked, this, &AspiWindowBase::OpenASPI);
    connect(cmdCloseASPI, &QPushButton::clicked, this, &AspiWindowBase::CloseASPI);

    const bool on = AspiLayer(ShellProgramFolder()).IsOn();
    showPressed(on);
    if (tips)
        lblASPIState->setText(on ? tr("ASPI状态：现在已经启用增强的ASPI") : tr("ASPI状态：关闭"));
    else
        lblASPIState->setText(on ? tr("状态：已经启用增强ASPI") : tr("状态：没有启用增强ASPI"));
}

// No button group ties the two buttons together; setting both here keeps exactly one of them
// checked.
void AspiWindowBase::showPressed(bool on) {
    cmdOpenASPI->setChecked(on);
    cmdCloseASPI->setChecked(!on);
}

void AspiWindowBase::OpenASPI() {
    AspiLayer layer(ShellProgramFolder());
    const AspiLayer::SwitchResult r = layer.SwitchOn();
    if (r == AspiLayer::SwitchResult::SourceMissing) {
        brelkit::ShowBox(this,
                         tr("增强ASPI文件丢失，无法应用设置。\n\n请您重新安装Sonvale 5.0来解决这个问题。"),
                         tr("关键文件丢失"), brelkit::BoxIcon::Critical);
        showPressed(false);
        return;
    }
    if (r == AspiLayer::SwitchResult::CopyFailed) {
        // Not reported as done: the program folder could not take the file.
        brelkit::ShowBox(this, tr("无法复制增强ASPI文件，设置没有改变。"), tr("错误"),
                         brelkit::BoxIcon::Critical);
        // The click has already flipped the button, so the pair is set back to what the disk says.
        showPressed(layer.IsOn());
        return;
    }
    showPressed(true);
    lblASPIState->setText(tips_ ? tr("ASPI状态：现在已经启用增强的ASPI") : tr("状态：已经启用增强ASPI"));
    finishSwitch();
}

// Clicking the switch that is already active takes the same path, ending the program included.
void AspiWindowBase::CloseASPI() {
    AspiLayer(ShellProgramFolder()).SwitchOff();
    showPressed(false);
    lblASPIState->setText(tips_ ? tr("ASPI状态：没有启用增强ASPI") : tr("状态：没有启用增强ASPI"));
    finishSwitch();
}

void AspiWindowBase::finishSwitch() {
    brelkit::ShowBox(this, tr("点击“确定”后，Sonvale将关闭。\n\n之后请您重新启动Sonvale来应用新的设置。"),
                     tr("提示"), brelkit::BoxIcon::Information);
    // The owner is read before this window is unloaded. UnloadWindow accepts null, so a window
    // without an owner ends the same way.
    QWidget* below = parentWidget();
    Unload();
    UnloadWindow(below);
    EndProgram();
}

frmASPIOption::frmASPIOption(QWidget* owner) : AspiWindowBase(owner, tr("ASPI选项"), 310, false) {
    GrowWithContent(this);
    SkinForm(this, true);
    CentreWindow(this, owner);
}

frmASPITips::frmASPITips(QWidget* owner) : AspiWindowBase(owner, tr("已经开启了ASPI"), 366, true) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    lblLater = new QLabel(tr("以后您可以随时在Sonvale主界面的右下角处访问ASPI设置。"), this);
    lblLater->setFont(f);
    lblLater->setStyleSheet(QStringLiteral("color:rgb(90,90,90);"));
    chkShowNextTime = new QCheckBox(tr("以后不用再提示我"), this);
    chkShowNextTime->setFont(f);
    cmdOK = new QPushButton(tr("确定"), this);
    cmdOK->setStyleSheet(buttonStyle());
    // below the frame: the later note, then the box and the acknowledgement
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The cast above relies on the base constructor installing a QVBoxLayout. Rows added here go
    // below the frame, which was given stretch 1 and so takes the spare height.
    layout->setContentsMargins(15, 34, 15, 20);
    auto* later = new QHBoxLayout;
    later->setContentsMargins(4, 0, 0, 0);
    later->addWidget(lblLater);
    layout->addLayout(later);
    auto* answer = new QHBoxLayout;
    answer->setContentsMargins(4, 0, 3, 0);
    answer->addWidget(chkShowNextTime);
    answer->addStretch();
    answer->addLayout(ButtonRow({cmdOK}, QSize(88, 28), 0));
    layout->addLayout(answer);
    GrowWithContent(this);
    // Saved at each toggle rather than on OK, so closing the window another way keeps the choice.
    // Ticked stores "1", and AspiTipCheck skips the notice when the value starts with 1; unticking
    // stores "0" and brings it back.
    connect(chkShowNextTime, &QCheckBox::toggled, this, [](bool ticked) {
        WriteIniValue(settings::kGeneral, settings::kShowASPITips,
                      ticked ? QStringLiteral("1") : QStringLiteral("0"), GeneralIni());
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Unload(); });
    cmdOK->setFocus(); // Return acknowledges the notice; the switches need a deliberate Tab
    SkinForm(this, true);
    imgTitleMinimize->hide();
    imgTitleMaxRestore->hide();
    CentreWindow(this, owner);
}

} // namespace sonvale
