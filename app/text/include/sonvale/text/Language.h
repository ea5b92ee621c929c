#pragma once
// The interface language. The texts are written in Chinese; other languages are translations
// loaded at start, chosen by a setting, a command-line option or the desktop's locale.
#include <QString>

namespace sonvale {

inline const QString kChinese = QStringLiteral("zh_CN");
inline const QString kEnglish = QStringLiteral("en");

// "zh_CN" or "en". choice is "auto" (or empty), or a language such as "zh_CN", "zh", "en",
// "en_GB". With "auto" the locale variables decide, in POSIX order (LC_ALL, LC_MESSAGES, LANG).
// Whatever has no translation ("fr_FR", "C", an unknown choice) gives Chinese.
QString PickLanguage(const QString& choice, const QString& lcAll, const QString& lcMessages,
                     const QString& lang);
// The same, with the process's own locale variables.
QString PickLanguage(const QString& choice);

// The catalogs' folder: translations/ in the program folder.
QString TranslationsFolder();

// Makes language the interface's: its catalogs (every "<part>_<language>.qm" of the folder),
// Qt's own translations for Chinese, and the default locale for dates and numbers. Replaces the
// language installed before. False when a catalog or Qt's translations are missing; the texts
// then stay in Chinese.
bool InstallLanguage(const QString& language, const QString& folder = TranslationsFolder());

// The language last installed; Chinese before any.
QString InstalledLanguage();

} // namespace sonvale
