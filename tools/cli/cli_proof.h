#pragma once
// How the terminal words a track's AccurateRip verdict, for rip and verify.
#include <sonvale/cdrip/AccurateRip.h>

#include <QJsonObject>
#include <QString>

namespace sonvale::cli {

// Exit codes of rip and verify beyond the shared ones.
inline constexpr int kExitNotAccurate = 3; // a track differs from the database
inline constexpr int kExitReadErrors = 4;  // sectors skipped, or reads that kept differing
inline constexpr int kExitUnproven = 5;    // verify: the database has no answer for the disc

// "accurate (confidence 12, v2)", "not accurate (database confidence 5)",
// "not in database", "not checked".
QString VerdictWords(const cdrip::ArVerdict& v);
// "accurate", "not-accurate", "not-in-database", "not-checked".
QString VerdictKey(cdrip::ArStatus status);
// Eight lower-case hex digits.
QString Hex8(uint32_t v);

} // namespace sonvale::cli
