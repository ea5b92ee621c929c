/*
 * Holds the state that the windows share: the end-of-program flag, the program folder, and one
 * dialog box and one manifest object, both created on first use. Settings are found through the
 * program folder, and web addresses are read from the general settings file with built-in defaults
 * behind them. SkinnedWindow asks ProgramEnding to tell a real shutdown from an ordinary close.
 */
#include "sonvale/ui/Shell.h"

#include "brelkit/ClsDialogBox.h"
#include "brelkit/ClsXPManifest.h"
#include "brelkit/MessageService.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/Paths.h"
#include "sonvale/common/SettingsKeys.h"

#include <QCoreApplication>

namespace sonvale {

std::int16_t ActiveTool = 0;

namespace {

bool g_ending = false;
QString g_programFolder;

std::function<void()>& EndAction() {
    static std::function<void()> action;
    return action;
}

} // namespace

brelkit::ClsXPManifest& XPManifest() {
    static brelkit::ClsXPManifest manifest;
    return manifest;
}

brelkit::ClsDialogBox& DialogBox() {
    static brelkit::ClsDialogBox box;
    return box;
}

// The flag is set before the action runs, so windows closed by the action already see
// ProgramEnding and accept their close event.
void EndProgram() {
    g_ending = true;
    if (EndAction())
        EndAction()();
    else
        QCoreApplication::exit(0); // leaves every running event loop, modal ones included
}

bool ProgramEnding() {
    return g_ending;
}

void SetEndProgramAction(std::function<void()> action) {
    EndAction() = std::move(action);
}

void ResetProgramEnding() {
    g_ending = false;
}

// A folder set through SetShellProgramFolder wins; an empty one brings back the default.
QString ShellProgramFolder() {
    return g_programFolder.isEmpty() ? ProgramFolder() : WithTrailingSlash(g_programFolder);
}

void SetShellProgramFolder(const QString& folder) {
    g_programFolder = folder;
}

QString GeneralIni() {
    return SettingsFolder(ShellProgramFolder()) + settings::kGeneralIni;
}

// A stored address wins unless it is blank after trimming. A key that matches neither named page
// gets the home page, so the result does not depend on the key being known.
QString web::Address(const QString& key) {
    const QString stored = ReadIniValue(kSection, key, GeneralIni()).trimmed();
    if (!stored.isEmpty())
        return stored;
    if (key == kServicePage)
        return kDefaultServicePage;
    if (key == kCommunityPage)
        return kDefaultCommunityPage;
    return kDefaultHomePage;
}

void OpenWebPage(QWidget* owner, const QString& key) {
    XPManifest().OpenBrowser(owner, web::Address(key));
}

void AskUserGuide(QWidget* owner) {
    const brelkit::BoxAnswer a = brelkit::ShowBox(
        owner,
        QCoreApplication::translate("Shell",
                                    "该版本暂时没有提供本地帮助，详尽的用户手册会在下一个更新中放出。\n\n"
                                    "请您关注Sonvale的版本更新。是否连接到Sonvale社区查看帮助？"),
        QCoreApplication::translate("Shell", "提示"), brelkit::BoxIcon::Question, brelkit::BoxButtons::YesNo);
    if (a == brelkit::BoxAnswer::Yes)
        OpenWebPage(owner, web::kServicePage);
}

} // namespace sonvale
