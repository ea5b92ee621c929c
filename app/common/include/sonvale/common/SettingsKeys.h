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
// The interface language: "auto" (the desktop's locale, the default), "zh_CN" or "en".
inline const QString kLanguage = QStringLiteral("Language");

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

// Secure ripping (section Rip of General.ini): test and copy, overreading
// into the lead-out, and what is written beside the tracks ("1"/"0").
inline const QString kRip = QStringLiteral("Rip");
inline const QString kRipTestAndCopy = QStringLiteral("TestAndCopy");
inline const QString kRipOverread = QStringLiteral("Overread");
inline const QString kRipLog = QStringLiteral("Log");
inline const QString kRipCue = QStringLiteral("Cue");
inline const QString kRipM3u = QStringLiteral("M3u");
// Each drive's read offset in samples (section ReadOffsets), keyed by its
// vendor, model and revision.
inline const QString kReadOffsets = QStringLiteral("ReadOffsets");
// The AccurateRip server (section AccurateRip, key Server). A drive is checked
// against the default when none is set; a disc image only against one set here.
inline const QString kAccurateRip = QStringLiteral("AccurateRip");
inline const QString kAccurateRipServer = QStringLiteral("Server");
// Naming a disc (section Lookup): the sources in the order they are asked
// ("musicbrainz,cddb"), the MusicBrainz and Cover Art Archive servers, and
// the cover: its width in pixels, embedded in the tracks, saved beside them.
inline const QString kLookup = QStringLiteral("Lookup");
inline const QString kLookupSources = QStringLiteral("Sources");
inline const QString kMusicBrainzServer = QStringLiteral("MusicBrainzServer");
inline const QString kCoverArtServer = QStringLiteral("CoverArtServer");
inline const QString kCoverSize = QStringLiteral("CoverSize");
inline const QString kEmbedCover = QStringLiteral("EmbedCover");
inline const QString kSaveCover = QStringLiteral("SaveCover");

// Default output folder when none is stored: the user's music folder.
inline QString DefaultOutputFolder() {
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/Music");
    return music.endsWith(u'/') ? music : music + u'/';
}

} // namespace sonvale::settings
