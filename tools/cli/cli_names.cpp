/*
 * Takes the options for looking up names and covers, and runs the MusicBrainz lookup with them.
 * The saved settings are loaded first and options overwrite them one by one. LookupMusicBrainz
 * builds a query from the disc's table of contents, lists the releases found and settles on one,
 * by --release or else the first.
 */
#include "cli_names.h"
#include "sonvale/text/Text.h"

#include <sonvale/cdrip/MusicBrainzDiscId.h>
#include <sonvale/common/Paths.h>
#include <sonvale/common/SettingsKeys.h>
#include <sonvale/ripper/TrackRows.h>

#include <QCoreApplication>

#include <cstdio>

namespace sonvale::cli {

NamesOptions::NamesOptions() : settings(LoadNameLookupSettings(SettingsFolder() + settings::kGeneralIni)) {}

bool NamesOptions::Take(const QString& a, const OptionValue& value, bool& ok) {
    QString v;
    if (a == QLatin1String("--musicbrainz-server")) {
        // An empty server is refused, though the setting has already been overwritten by then;
        // callers must stop when ok is false.
        ok = value(settings.musicBrainzServer) && !settings.musicBrainzServer.isEmpty();
    } else if (a == QLatin1String("--coverart-server")) {
        ok = value(settings.coverArtServer) && !settings.coverArtServer.isEmpty();
    } else if (a == QLatin1String("--sources")) {
        // A missing value and an unknown source both end as nullopt, and the saved sources then
        // stay as they were.
        const auto sources = value(v) ? ParseNameSources(v) : std::nullopt;
        ok = sources.has_value();
        if (ok)
            settings.sources = *sources;
        sourcesGiven = true;
    } else if (a == QLatin1String("--release")) {
        // A value of nothing but spaces counts as missing.
        ok = value(v) && !v.trimmed().isEmpty();
        release = v.trimmed();
    } else if (a == QLatin1String("--cover-size")) {
        ok = value(v);
        const int size = v.toInt();
        // Zero is compared as text because toInt also gives 0 for words: "abc" would otherwise
        // pass as size 0.
        ok = ok && (v == QLatin1String("0") || size == 250 || size == 500 || size == 1200);
        settings.coverSize = size;
    } else if (a == QLatin1String("--no-cover")) {
        // Turns off both the embedded cover and the file, while --no-cover-file below leaves
        // embedding as it is.
        settings.embedCover = false;
        settings.saveCover = false;
    } else if (a == QLatin1String("--no-cover-file")) {
        settings.saveCover = false;
    } else {
        return false;
    }
    return true;
}

void PrintReleases(const std::vector<MbRelease>& releases) {
    for (size_t i = 0; i < releases.size(); ++i) {
        QStringList columns = ReleaseColumns(releases[i]);
        // The last column is the track count; it is taken off the list because it has its own
        // place in the text.
        const QString tracks = columns.takeLast();
        // Empty columns are dropped so that the joined line shows no doubled commas.
        columns.removeAll(QString());
        std::printf("  %s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "%1. %2, %3 音轨  (%4)")
                                             .arg(QString::number(i + 1), columns.join(QStringLiteral(", ")),
                                                  tracks, releases[i].id)));
    }
}

MbOutcome LookupMusicBrainz(const cdrip::CdToc& toc, const NamesOptions& names, int timeoutMs) {
    MbOutcome out;
    MbQuery q;
    q.server = names.settings.musicBrainzServer;
    q.discId = cdrip::MusicBrainzDiscId(toc);
    q.toc = cdrip::MusicBrainzToc(toc);
    q.trackCount = toc.EntryCount();
    q.timeoutMs = timeoutMs;
    std::printf("%s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "MusicBrainz: %1 (光盘 ID %2)")
                                       .arg(q.server, q.discId)));
    // Puts the line out before the fetch starts, and ahead of an error printed to standard error.
    std::fflush(stdout);
    out.answer = FetchMusicBrainz(q);
    // Any other answer ends here with its note; callers tell this case by answer.kind, as
    // noSuchRelease is not set.
    if (out.answer.kind != MbAnswer::Kind::Found) {
        std::fprintf(stderr, "%s\n", qPrintable(Text(out.answer.note)));
        return out;
    }
    PrintReleases(out.answer.releases);
    const QString choice = names.release.value_or(QStringLiteral("1"));
    // The index counts from 0 and is negative when nothing matches the choice.
    out.chosen = ReleaseIndex(out.answer.releases, choice);
    if (out.chosen < 0) {
        out.noSuchRelease = true;
        std::fprintf(
            stderr, "sonvale-cli: %s\n",
            qPrintable(QCoreApplication::translate("sonvale-cli", "没有这个发行版：%1").arg(choice)));
        return out;
    }
    // The hint appears only when there is a choice left to make: at least two releases and no
    // --release given.
    const QString others = names.release || out.answer.releases.size() < 2
                               ? QString()
                               : QCoreApplication::translate(
                                     "sonvale-cli", "（--release N 或 --release MBID 可选择其他发行版）");
    // The + 1 turns the index back into the number PrintReleases showed: index 0 is printed as 1.
    std::printf("%s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "选择第 %1 个发行版%2")
                                       .arg(QString::number(out.chosen + 1), others)));
    return out;
}

} // namespace sonvale::cli
