#pragma once
// The settings store: an INI file read and written on every call, no cache.
#include <QString>

namespace sonvale {

// Longest value a read returns, in bytes of UTF-8; longer values are cut at a
// character boundary so a Chinese folder name never ends in half a character.
inline constexpr int kIniReadLimit = 255;

// Missing file, section or key give an empty string. Section and key names
// compare without regard to case, as private-profile files always have.
QString ReadIniValue(const QString& section, const QString& key, const QString& iniFile);

// Creates file, section and key as needed; failures are silent by design
// (a read-only program folder simply keeps no settings).
void WriteIniValue(const QString& section, const QString& key, const QString& value, const QString& iniFile);

// Cuts text to at most maxBytes of UTF-8 without splitting a character.
QByteArray CutUtf8(const QByteArray& utf8, int maxBytes);

} // namespace sonvale
