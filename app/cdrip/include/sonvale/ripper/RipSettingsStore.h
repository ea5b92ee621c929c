#pragma once
// The secure ripping settings kept in General.ini, shared by the window and
// sonvale-cli: each drive's read offset, test and copy, overread, what is
// written beside the tracks, and the AccurateRip server.
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/ripper/RipRun.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace sonvale {

// The offset stored for a drive identity ("VENDOR MODEL REV"); none when unknown.
std::optional<int> StoredReadOffset(const QString& generalIni, const QString& driveIdentity);
void StoreReadOffset(const QString& generalIni, const QString& driveIdentity, int offset);

// The server a disc from source is checked against: the one the settings
// name, else for a drive the public one; empty (no check) for an image
// without a server set.
QString AccurateRipServerFor(const QString& generalIni, const cdrip::DiscSource& source);

// Reads the Rip section alone: test and copy, overread, log, CUE sheet, playlist.
void LoadSecureRipOptions(const QString& generalIni, RipSettings& settings);
// Reads the Rip section and the drive's offset into settings (an image: no offset).
void LoadSecureRipSettings(const QString& generalIni, const cdrip::CdDrive& drive, RipSettings& settings);
void StoreSecureRipOptions(const QString& generalIni, const RipSettings& settings);

// Where a disc's names and cover come from.
inline const QString kSourceMusicBrainz = QStringLiteral("musicbrainz");
inline const QString kSourceCddb = QStringLiteral("cddb");
struct NameLookupSettings {
    QStringList sources{kSourceMusicBrainz, kSourceCddb}; // asked in this order
    QString musicBrainzServer = kDefaultMusicBrainzServer;
    QString coverArtServer = kDefaultCoverArtServer;
    int coverSize = 500; // 250, 500, 1200; 0 the original
    bool embedCover = true;
    bool saveCover = true;
};
NameLookupSettings LoadNameLookupSettings(const QString& generalIni);
void StoreNameLookupSettings(const QString& generalIni, const NameLookupSettings& settings);
// "musicbrainz,cddb" (any case, any order, each once); std::nullopt for an
// unknown word or an empty list.
std::optional<QStringList> ParseNameSources(const QString& text);
// The cover part of a rip's settings (the release comes with the names).
void ApplyCoverSettings(const NameLookupSettings& lookup, RipSettings& settings);

} // namespace sonvale
