#pragma once
// The rows of a disc's track list and the names a CDDB lookup puts into them:
// shared by the ripping window and sonvale-cli rip.
#include <sonvale/ripper/FreeDb.h>
#include <sonvale/ripper/RipRun.h>

#include <optional>
#include <set>
#include <vector>

namespace sonvale {

// One row per audio track, named "Track NN"; selected when wanted holds its
// number (every row without wanted).
std::vector<TrackRow> TrackRowsOf(const CdToc& toc,
                                  const std::optional<std::set<int>>& wanted = std::nullopt);

// The names a disc image carries (a CUE sheet's performer, title, genre, date,
// track titles and the performers of tracks not by the disc's artist); names
// the image lacks are left as they are. A lookup applied afterwards replaces them.
void ApplyDiscText(const CdToc& toc, RipSettings& settings, std::vector<TrackRow>& rows);

// A successful lookup's artist, album, category and titles (by track number).
void ApplyLookup(const LookupResult& lookup, RipSettings& settings, std::vector<TrackRow>& rows);

} // namespace sonvale
