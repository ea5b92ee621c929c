#pragma once
// Shared set-up of the shell tests: one application, a private program folder, boxes answered
// by a recorder and a program end that only counts.
#include "brelkit/ClsXPManifest.h"
#include "brelkit/MessageService.h"
#include "sonvale/assets/Pictures.h"
#include "sonvale/shell/Windows.h"
#include "sonvale/ui/OutputFolder.h"
#include "sonvale/ui/Shell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// Runs events until done() holds; false when ms passed first.
inline bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline QApplication& TestApp() {
    static int argc = 1;
    static char arg0[] = "shell_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv); // never destroyed: devices outlive tests
        QApplication::setQuitOnLastWindowClosed(false);
        sonvale::assets::InstallFontSubstitutions();
        return a;
    }();
    return *app;
}

// Calls act with the modal window that open() shows, once it is up (a window's load may let
// events run before it shows); false when none came. A window act leaves open is closed.
inline bool WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible()) {
            if (++tries > 250) // 5 s
                poll.stop();
            return;
        }
        poll.stop();
        seen = true;
        act(m);
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/");
        sonvale::SetShellProgramFolder(folder);
        brelkit::SetMessageService(&boxes);
        brelkit::SetUrlOpener([this](QWidget*, const QString& u) { opened << u; });
        sonvale::SetEndProgramAction([this] { ++ends; });
        sonvale::ResetProgramEnding();
        sonvale::SetFolderPicker(nullptr);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        brelkit::SetMessageService(nullptr);
        brelkit::SetUrlOpener(nullptr);
        sonvale::SetEndProgramAction(nullptr);
        sonvale::SetWindowFactory(nullptr);
        sonvale::SetFolderPicker(nullptr);
        sonvale::SetShellProgramFolder(QString());
        sonvale::ResetProgramEnding();
    }
    // Copies the built button images so the program folder looks like the real one.
    void copyProgramFiles() {
        QString bin = qEnvironmentVariable("SONVALE_BIN_DIR");
        if (bin.isEmpty())
            bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
        QDir().mkpath(folder + QStringLiteral("lib"));
        QDir().mkpath(folder + QStringLiteral("ASPI"));
        for (const QString& n : sonvale::assets::ButtonImageNames())
            QFile::copy(bin + QStringLiteral("/lib/") + n + QStringLiteral(".dll"),
                        folder + QStringLiteral("lib/") + n + QStringLiteral(".dll"));
        QFile::copy(bin + QStringLiteral("/ASPI/wnaspi32.dll"), folder + QStringLiteral("ASPI/wnaspi32.dll"));
    }
    QTemporaryDir dir;
    QString folder;
    brelkit::RecordingMessageService boxes;
    QStringList opened;
    int ends = 0;
};
