#pragma once
// The rows of a disc's track list and the names a CDDB lookup puts into them:
// shared by the ripping window and sonvale-cli rip.
#include <sonvale/ripper/FreeDb.h>
#include <sonvale/ripper/MusicBrainz.h>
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

// A successful lookup's artist, album, category and titles (by track number);
// what an earlier release filled in beyond the names goes.
void ApplyLookup(const LookupResult& lookup, RipSettings& settings, std::vector<TrackRow>& rows);

// A release's fields beyond the names: the disc's (album artist, disc n/total
// and title, dates, label, barcode, release ids) and track n's (its ids,
// artist ids, ISRCs; n its position on the medium).
tags::TagSet ReleaseDiscTags(const MbRelease& release);
tags::TagSet ReleaseTrackTags(const MbRelease& release, int number);

// A release's names and fields: the disc's artist (the album artist), album,
// genre and year, each track's title and its own artist where it is not the
// disc's, and the cover of the release.
void ApplyRelease(const MbRelease& release, RipSettings& settings, std::vector<TrackRow>& rows);

// One line of a release for a list to choose from: artist, title, year,
// country, label, catalogue number, barcode, format and track count.
QStringList ReleaseColumns(const MbRelease& release);

} // namespace sonvale
