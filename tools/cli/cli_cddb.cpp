/*
 * Parses the server and disc options and applies them. The CDDB client starts from the saved
 * settings, and each option then overwrites one field, so options win over the file. Both Take
 * methods return whether the option was theirs and report a bad value through ok alone.
 */
#include "cli_cddb.h"
#include "sonvale/text/Text.h"

#include <sonvale/common/Paths.h>
#include <sonvale/common/SettingsKeys.h>

#include <QCoreApplication>

#include <cstdio>

namespace sonvale::cli {

CddbOptions::CddbOptions() {
    client.LoadSettings(SettingsFolder() + settings::kGeneralIni);
}

bool CddbOptions::Take(const QString& a, const OptionValue& value, bool& ok) {
    QString v;
    if (a == QLatin1String("--server")) {
        ok = value(client.Server);
    } else if (a == QLatin1String("--user")) {
        ok = value(client.UserName);
    } else if (a == QLatin1String("--host")) {
        ok = value(client.UserHost);
    } else if (a == QLatin1String("--client")) {
        ok = value(client.AgentName);
    } else if (a == QLatin1String("--client-version")) {
        ok = value(client.AgentVersion);
    } else if (a == QLatin1String("--timeout")) {
        // Text that is not a number converts to 0 and is refused like 0 itself. Fractions count:
        // 2.5 becomes 2500 ms.
        ok = value(v) && v.toDouble() > 0;
        client.TimeoutMs = static_cast<int>(v.toDouble() * 1000);
    } else if (a == QLatin1String("--match")) {
        // 0 and words that are not numbers are refused, which keeps 0 free to mean that no match
        // was asked for.
        ok = value(v) && (match = v.toInt()) > 0;
    } else {
        return false;
    }
    return true;
}

int CddbOptions::Choose(const cFreeDbQueryResponse& q, bool withDiscId) const {
    // Matches are numbered from 1, so the printed number is the one --match takes.
    for (int i = 1; i <= q.MatchCount(); ++i) {
        if (withDiscId)
            std::printf("  %d. %s: %s %s  (%s)\n", i, qPrintable(q.Category(i)), qPrintable(q.Artist(i)),
                        qPrintable(q.Title(i)), qPrintable(q.DiscID(i)));
        else
            std::printf("  %d. %s: %s %s\n", i, qPrintable(q.Category(i)), qPrintable(q.Artist(i)),
                        qPrintable(q.Title(i)));
    }
    const int chosen = match > 0 ? match : 1;
    // The hint about --match is left out for a user who already gave it.
    const QString others =
        match > 0 ? QString() : QCoreApplication::translate("sonvale-cli", "（--match N 可选择其他结果）");
    std::printf("%s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "选择第 %1 个结果%2")
                                       .arg(QString::number(chosen), others)));
    // With three matches, --match 5 returns 0; so does an empty list, where the default 1 already
    // lies past the end.
    return chosen > q.MatchCount() ? 0 : chosen;
}

bool DiscOptions::Take(const QString& a, const OptionValue& value, bool& ok) {
    QString v;
    if (a == QLatin1String("--drive")) {
        // Drives count from 1, so a 0 or a word is refused and drive == 0 keeps meaning that none
        // was named.
        ok = value(v) && (drive = v.toInt()) > 0;
    } else if (a == QLatin1String("--image")) {
        ok = value(image);
    } else {
        return false;
    }
    return true;
}

DiscChoice DiscOptions::Open(const char* command) const {
    DiscChoice disc = ChooseDisc(drive, image, ProgramFolder());
    if (!disc.source)
        std::fprintf(stderr, "sonvale-cli %s: %s\n", command, qPrintable(sonvale::Text(disc.error)));
    // Returned on failure too: callers must test source before using it.
    return disc;
}

} // namespace sonvale::cli
