// SonvaleMain [FILE...]: the splash, then the navigation window (the conversion window with the
// files); one copy per user.
#include "sonvale/assets/Pictures.h"
#include "sonvale/audio/AudioFile.h"
#include "sonvale/shell/Startup.h"
#include "sonvale/shell/Windows.h"
#include "sonvale/ui/Language.h"
#include "sonvale/ui/Shell.h"

#ifdef SONVALE_HAVE_APE_ADAPTER
#include "sonvale/ape/ApeEngine.h"
#endif

#include <QApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before any window or display is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Sonvale %s\n", SONVALE_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SonvaleMain"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.sonvale.Sonvale"));
    // Every end goes through EndProgram; a hidden navigation window during a switch must not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    sonvale::InstallInterfaceLanguage();
    sonvale::assets::InstallFontSubstitutions();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    QApplication::setFont(font);

#ifdef SONVALE_HAVE_APE_ADAPTER
    sonvale::SetApeEngine(&sonvale::ape::DefaultApeEngine());
#endif

    // Files on the command line ("Open with Sonvale") go to the conversion window, of this copy
    // or of the one already running.
    const QStringList files = sonvale::FilesFromArguments(QApplication::arguments());
    sonvale::SingleInstanceGuard guard;
    if (!guard.acquired()) {
        if (files.isEmpty() || !sonvale::InstanceMailbox::Send(files))
            sonvale::ShowAlreadyRunningBox();
        return 0;
    }
    // The codec libraries load while the splash shows rather than on the first file.
    QThreadPool::globalInstance()->start([] { sonvale::audio::LoadCodecLibraries(); });
    sonvale::InstanceMailbox mailbox;
    QObject::connect(&mailbox, &sonvale::InstanceMailbox::filesReceived, &sonvale::OpenFilesInConverter);
    // frees itself when its fade-out ends
    auto* splash = new sonvale::frmSplash(1, sonvale::WindowForFiles(files));
    splash->show();
    sonvale::OpenFilesInConverter(files);
    return app.exec();
}
