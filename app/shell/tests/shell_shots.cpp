// Saves a picture of each shell window: shell_shots <output folder>.
#include "brelkit/ClsDialogBox.h"
#include "brelkit/MessageService.h"
#include "lucentbutton/LucentButton.h"
#include "sonvale/assets/Pictures.h"
#include "sonvale/shell/Shell.h"
#include "sonvale/shell/Windows.h"
#include "tools/frmCDRip.h"
#include "tools/frmConvert.h"
#include "tools/frmDiet.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>

using namespace sonvale;

namespace {

void Shot(QWidget* w, const QString& path)
{
    w->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    w->grab().save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    assets::InstallFontSubstitutions();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    SetEndProgramAction([] {});
    // the pictures live in the program folder beside SonvaleMain
    SetShellProgramFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));

    auto* title = new frmTitle;
    Shot(title, out.filePath(QStringLiteral("frmTitle.png")));
    title->cmdConvert->tick();
    title->ShowDescription(2);
    Shot(title, out.filePath(QStringLiteral("frmTitle_diet.png")));
    auto* about = new frmAbout(title);
    about->picCredits->move(0, 0);
    Shot(about, out.filePath(QStringLiteral("frmAbout.png")));
    about->Unload();
    auto* option = new frmASPIOption(title);
    Shot(option, out.filePath(QStringLiteral("frmASPIOption.png")));
    option->hide();
    auto* tips = new frmASPITips(title);
    Shot(tips, out.filePath(QStringLiteral("frmASPITips.png")));
    tips->hide();
    title->hide();
    auto* wait = new frmWait;
    Shot(wait, out.filePath(QStringLiteral("frmWait.png")));
    wait->hide();
    auto* splash = new frmSplash(0);
    SetFormAlpha(splash, 255);
    Shot(splash, out.filePath(QStringLiteral("frmSplash.png")));
    splash->hide();
    QWidget* tools[] = {new frmConvert, new frmDiet, new frmCDRip};
    const char* names[] = {"frmConvert.png", "frmDiet.png", "frmCDRip.png"};
    for (int i = 0; i < 3; ++i) {
        Shot(tools[i], out.filePath(QString::fromLatin1(names[i])));
        tools[i]->hide();
    }
    auto* nf = new frmNewFolder(tools[0]);
    Shot(nf, out.filePath(QStringLiteral("frmNewFolder.png")));
    nf->hide();
    // the styled message box, closed by a timer
    QTimer::singleShot(300, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            m->grab().save(out.filePath(QStringLiteral("MsgBoxXP.png")));
            m->close();
        }
    });
    brelkit::BoxRequest r;
    r.style = brelkit::BoxStyle::XP;
    r.text = QStringLiteral("输出文件夹不存在，\n在您重新选择之后才可以在当前的输出文件夹中新建文件夹。");
    r.title = QStringLiteral("输出文件夹不存在");
    r.xpIcon = 42;
    brelkit::ExecStyledBox(r, brelkit::MsgBoxIcon(42));
    return 0;
}
