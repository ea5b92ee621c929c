// Saves a picture of each shell window: shell_shots <output folder>.
#include "brelkit/ClsDialogBox.h"
#include "brelkit/MessageService.h"
#include "lucentbutton/LucentButton.h"
#include "sonvale/assets/Pictures.h"
#include "sonvale/cdrip/ui/frmCDRip.h"
#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/diet/ui/frmDiet.h"
#include "sonvale/record/ui/frmRecorder.h"
#include "sonvale/shell/Windows.h"
#include "sonvale/ui/Shell.h"

#include "tarvoslider/cpvSlider.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

using namespace sonvale;

namespace {

// Leaves the widget visible after the picture is taken, so the caller hides it once it is done
// with. The picture comes from the widget itself through grab(), not from the screen, so a window
// lying over it does not matter.
void Shot(QWidget* w, const QString& path) {
    w->show();
    // One processEvents() call handles what is pending, and layout or paint work may post more.
    // Several rounds let the window settle before it is grabbed.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    w->grab().save(path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Substitutions and default font come before the first window, so that the windows are built
    // with them.
    assets::InstallFontSubstitutions();
    QFont font(QStringLiteral("宋体"));
    // Pixels, not points, so the text keeps its size whatever the logical DPI of the screen.
    font.setPixelSize(12);
    QApplication::setFont(font);
    // With no argument the pictures go to the current directory.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // With an empty action, a window that asks for the program to end cannot cut the run short.
    SetEndProgramAction([] {});
    // the pictures live in the program folder beside SonvaleMain
    SetShellProgramFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));

    auto* title = new frmTitle;
    Shot(title, out.filePath(QStringLiteral("frmTitle.png")));
    title->cmdConvert->tick();
    // Description panel 2 belongs to the diet tool, hence the file name of the next picture.
    title->ShowDescription(2);
    Shot(title, out.filePath(QStringLiteral("frmTitle_diet.png")));
    auto* about = new frmAbout(title);
    // The credits start at top 245 and climb one pixel per tick; moved to 0, their beginning is in
    // view at once.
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
    // The splash normally gains its alpha in steps of 8, so full alpha is set by hand for the
    // picture.
    SetFormAlpha(splash, 255);
    Shot(splash, out.filePath(QStringLiteral("frmSplash.png")));
    splash->hide();
    QWidget* tools[] = {new frmConvert, new frmDiet, new frmCDRip, new frmRecorder};
    // Runs parallel to tools: the same index gives the window and its file name. The hidden
    // windows stay alive, because tools[0] and tools[2] serve as owners of the dialogs below.
    const char* names[] = {"frmConvert.png", "frmDiet.png", "frmCDRip.png", "frmRecorder.png"};
    for (int i = 0; i < 4; ++i) {
        Shot(tools[i], out.filePath(QString::fromLatin1(names[i])));
        tools[i]->hide();
    }
    auto* nf = new frmNewFolder(tools[0]);
    Shot(nf, out.filePath(QStringLiteral("frmNewFolder.png")));
    nf->hide();
    // A hand-written reply, so no server is asked: the 211 status line, two matches as category,
    // disc id and title, and the lone dot that ends the list.
    auto* match = new frmSelectMatch(
        cFreeDbQueryResponse(QStringLiteral("211 Found inexact matches\nmisc 1 邓丽君 / 淡淡幽情\n"
                                            "rock 2 Band / Live\n.\n")),
        tools[2]);
    Shot(match, out.filePath(QStringLiteral("frmSelectMatch.png")));
    match->hide();
    // the image button's looks: normal, hot, pushed, disabled; and a slider with its value tip
    QWidget panel;
    panel.setFixedSize(300, 120);
    panel.setStyleSheet(QStringLiteral("background:white;"));
    for (int i = 0; i < 4; ++i) {
        auto* b = new lucent::LucentButton(&panel);
        // A cursor far off the screen keeps the real mouse from turning a button hot. The ticks
        // below are run by hand, so no time has to pass.
        b->setCursorProbe([] { return QPoint(-1000, -1000); });
        b->LB_LoadIcon(ShellProgramFolder() + QStringLiteral("lib/c%1.dll").arg(i + 1));
        b->move(10 + i * 70, 10);
        for (int t = 0; t < 12; ++t)
            b->tick();
        if (i == 1) {
            // The probe now reports a point inside this button, worked out anew at every call, and
            // twelve more ticks bring up the hot look.
            b->setCursorProbe([b] { return b->mapToGlobal(QPoint(5, 5)); });
            for (int t = 0; t < 12; ++t)
                b->tick();
        }
        if (i == 2)
            b->setLB_Pushed(true);
        if (i == 3)
            b->setLB_Disabled(true);
    }
    auto* slider = new tarvo::cpvSlider(&panel);
    slider->setOrientation(tarvo::Horizontal);
    slider->setRailStyle(2);
    slider->setGeometry(20, 80, 160, 16);
    slider->setMax(9);
    Shot(&panel, out.filePath(QStringLiteral("controls.png")));
    {
        const QPointF at(120, 8);
        QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, {});
        // No release follows, so the slider is still being dragged when the next picture is taken.
        QApplication::sendEvent(slider, &press);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        Shot(&panel, out.filePath(QStringLiteral("controls_dragging.png")));
        // The tip is a window of its own and does not appear in the panel's picture. Without a
        // tip, no file is written.
        if (QWidget* tip = tarvo::cpvSlider::valueTipWindow())
            tip->grab().save(out.filePath(QStringLiteral("valuetip.png")));
    }
    panel.hide();

    // the styled message box, closed by a timer
    QTimer::singleShot(300, [&] {
        // Runs inside the message box's own event loop. ExecStyledBox returns once the box is
        // closed, so both the picture and the closing have to happen here.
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
