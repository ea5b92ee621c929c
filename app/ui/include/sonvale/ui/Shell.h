#pragma once
// Program-wide state of the shell and the services every window reaches.
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace brelkit {
class ClsXPManifest;
class ClsDialogBox;
} // namespace brelkit

namespace sonvale {

// The loaded tool window: 1 frmCDRip, 2 frmConvert, 3 frmDiet, 4 frmRecorder (0 none).
inline constexpr std::int16_t kToolCDRip = 1;
inline constexpr std::int16_t kToolConvert = 2;
inline constexpr std::int16_t kToolDiet = 3;
inline constexpr std::int16_t kToolRecorder = 4;
extern std::int16_t ActiveTool;

// The two UI library objects the program holds for its lifetime.
brelkit::ClsXPManifest& XPManifest();
brelkit::ClsDialogBox& DialogBox();

// Ends the program at once (other windows are not unloaded). Tests replace the action.
void EndProgram();
bool ProgramEnding();
void SetEndProgramAction(std::function<void()> action); // nullptr: quit the event loops
void ResetProgramEnding();                              // for tests

// The folder that holds lib/ and ASPI/ (the executable's folder unless a test sets another).
QString ShellProgramFolder();
void SetShellProgramFolder(const QString& folder); // empty: back to the executable's folder
// General.ini in the settings folder of that program folder (SettingsFolder).
QString GeneralIni();

// Web addresses: settings in General.ini, section Web, with these defaults.
namespace web {
inline const QString kSection = QStringLiteral("Web");
inline const QString kHomePage = QStringLiteral("HomePage");
inline const QString kServicePage = QStringLiteral("ServicePage");
inline const QString kCommunityPage = QStringLiteral("CommunityPage");
inline const QString kDefaultHomePage = QStringLiteral("https://www.sonvale.org/");
inline const QString kDefaultServicePage = QStringLiteral("https://www.sonvale.org/service/");
inline const QString kDefaultCommunityPage = QStringLiteral("https://bbs.sonvale.org/");
// The stored address, or the default when the key is missing or empty.
QString Address(const QString& key);
} // namespace web

// Opens one of the web addresses through the UI library.
void OpenWebPage(QWidget* owner, const QString& key);

// The user guide question ("是否连接到Sonvale社区查看帮助？"); Yes opens the service page.
void AskUserGuide(QWidget* owner);

} // namespace sonvale
