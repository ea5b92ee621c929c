#pragma once
// The interface language of the windows: the [General] Language setting, else the desktop's
// locale. Chinese also brings Qt's own dialogs (file, folder, colour) in Chinese and dates and
// numbers in the Chinese short forms.
#include <QString>

namespace sonvale {

// Installs the language chosen by choice ("auto", "zh_CN", "en"; empty: the stored setting).
// False when its translations are not installed (the texts then stay Chinese).
bool InstallInterfaceLanguage(const QString& choice = QString());

} // namespace sonvale
