#pragma once
// Naming a disc on the terminal: the MusicBrainz options rip and cddb-query
// share, the list of releases, and the choice among them.
#include "cli_cddb.h"

#include <sonvale/ripper/MusicBrainz.h>
#include <sonvale/ripper/RipSettingsStore.h>

#include <QString>

#include <optional>

namespace sonvale::cli {

// The [Lookup] settings of General.ini, overridden by --sources,
// --musicbrainz-server, --coverart-server, --cover-size, --no-cover and
// --no-cover-file; --release picks a release.
struct NamesOptions {
    NamesOptions();
    bool Take(const QString& a, const OptionValue& value, bool& ok);

    NameLookupSettings settings;
    bool sourcesGiven = false;
    std::optional<QString> release; // N (1-based) or a release id
};

// Prints the releases as a numbered list.
void PrintReleases(const std::vector<MbRelease>& releases);

struct MbOutcome {
    MbAnswer answer;
    int chosen = -1;            // index into answer.releases; -1 none
    bool noSuchRelease = false; // --release named none of them
};

// Asks MusicBrainz for the disc, lists what it found and takes --release
// (else the first). Failures and "not found" are printed to standard error.
MbOutcome LookupMusicBrainz(const cdrip::CdToc& toc, const NamesOptions& names, int timeoutMs);

} // namespace sonvale::cli
