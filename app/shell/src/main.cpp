// SonvaleMain: the splash, then the navigation window; one copy per user.
#include "sonvale/assets/Pictures.h"
#include "sonvale/shell/Shell.h"
#include "sonvale/shell/Startup.h"
#include "sonvale/shell/Windows.h"

#ifdef SONVALE_HAVE_APE_ADAPTER
#include "sonvale/ape/ApeAdapter.h"
#endif

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SonvaleMain"));
    // Every end goes through EndProgram; a hidden navigation window during a switch must not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    sonvale::assets::InstallFontSubstitutions();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    QApplication::setFont(font);

#ifdef SONVALE_HAVE_APE_ADAPTER
    sonvale::SetApeEngine(&sonvale::ape::DefaultApeEngine());
#endif

    sonvale::SingleInstanceGuard guard;
    if (!guard.acquired()) {
        sonvale::ShowAlreadyRunningBox();
        return 0;
    }
    auto* splash = new sonvale::frmSplash; // frees itself when its fade-out ends
    splash->show();
    return app.exec();
}
