#pragma once
// The interface speaks Chinese throughout: Qt's own dialogs (file, folder, colour) through Qt's
// translations, and dates and numbers in the Chinese short forms.

namespace sonvale {

// Sets the default locale to zh_CN and loads Qt's own Chinese translations from Qt's
// translations folder. False when they are not installed (the dialogs then stay English).
bool InstallInterfaceLanguage();

} // namespace sonvale
