#pragma once
// Every settings file, section, key and default in one place.
#include <QStandardPaths>
#include <QString>

namespace sonvale::settings {

inline const QString kGeneralIni = QStringLiteral("General.ini");
inline const QString kCdripIni = QStringLiteral("cdrip.ini");

inline const QString kGeneral = QStringLiteral("General");
inline const QString kOutPutPath = QStringLiteral("OutPutPath");
inline const QString kShowASPITips = QStringLiteral("ShowASPITips");

// CDDB lookup (section FreeDB of General.ini).
inline const QString kFreeDB = QStringLiteral("FreeDB");
inline const QString kFreeDbServer = QStringLiteral("Server");
inline const QString kFreeDbUser = QStringLiteral("User");
inline const QString kFreeDbHost = QStringLiteral("Host");
inline const QString kFreeDbClientName = QStringLiteral("ClientName");
inline const QString kFreeDbClientVersion = QStringLiteral("ClientVersion");
inline const QString kDefaultFreeDbServer = QStringLiteral("http://gnudb.gnudb.org");
inline const QString kDefaultClientName = QStringLiteral("Sonvale");
inline const QString kDefaultClientVersion = QStringLiteral("5.0");

// Tags written into converted files (section Tags of General.ini): the ID3v2
// version of MP3 and WAV tags, "3" or "4" (the default).
inline const QString kTags = QStringLiteral("Tags");
inline const QString kId3v2Version = QStringLiteral("Id3v2Version");
inline int Id3v2VersionFrom(const QString& stored) {
    return stored.trimmed() == QLatin1String("3") ? 3 : 4;
}

// Default output folder when none is stored: the user's music folder.
inline QString DefaultOutputFolder() {
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/Music");
    return music.endsWith(u'/') ? music : music + u'/';
}

} // namespace sonvale::settings
