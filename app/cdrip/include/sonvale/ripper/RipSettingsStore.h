#pragma once
// The secure ripping settings kept in General.ini, shared by the window and
// sonvale-cli: each drive's read offset, test and copy, overread, what is
// written beside the tracks, and the AccurateRip server.
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/ripper/RipRun.h>

#include <QString>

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

} // namespace sonvale
