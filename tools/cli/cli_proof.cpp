/*
 * Turns AccurateRip verdicts into fixed English text, either a phrase with the confidence numbers
 * or a bare keyword, and formats 32-bit values as hex.
 */
#include "cli_proof.h"

namespace sonvale::cli {

QString VerdictWords(const cdrip::ArVerdict& v) {
    switch (v.status) {
    case cdrip::ArStatus::Accurate:
        return QStringLiteral("accurate (confidence %1, v%2)").arg(v.confidence).arg(v.version);
    case cdrip::ArStatus::NotAccurate:
        // A database confidence of 0 has nothing to quote, so the number is left out.
        return v.bestConfidence > 0
                   ? QStringLiteral("not accurate (database confidence %1)").arg(v.bestConfidence)
                   : QStringLiteral("not accurate");
    case cdrip::ArStatus::NotInDatabase:
        return QStringLiteral("not in database");
    // Leaves the switch for the return below, which also answers for a status outside the four
    // named.
    case cdrip::ArStatus::NotChecked:
        break;
    }
    return QStringLiteral("not checked");
}

QString VerdictKey(cdrip::ArStatus status) {
    switch (status) {
    case cdrip::ArStatus::Accurate:
        return QStringLiteral("accurate");
    case cdrip::ArStatus::NotAccurate:
        return QStringLiteral("not-accurate");
    case cdrip::ArStatus::NotInDatabase:
        return QStringLiteral("not-in-database");
    case cdrip::ArStatus::NotChecked:
        break;
    }
    return QStringLiteral("not-checked");
}

QString Hex8(uint32_t v) {
    // Pads on the left with zeros: 0x1a2b becomes 00001a2b.
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

} // namespace sonvale::cli
