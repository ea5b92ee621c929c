#pragma once
// The MusicBrainz disc id: a SHA-1 of the first and last track numbers, the
// lead-out and the 99 track offsets, in a file-name-safe Base64.
#include <sonvale/cdrip/CdRip.h>

#include <QString>

#include <cstdint>
#include <vector>

namespace sonvale::cdrip {

// offsets: each track's start from first to last, in sectors with the
// 150-sector lead-in; leadOut the same. Empty for a table that cannot be one
// (no track, more than 99, numbers out of 1..99).
QString MusicBrainzDiscId(int first, int last, const std::vector<int32_t>& offsets, int32_t leadOut);

// The id of a disc's table of contents. An Enhanced CD (a data track after the
// audio) is counted as its audio session: it ends 11400 sectors before the
// data track starts (where the data track starts, in an image without that gap).
QString MusicBrainzDiscId(const CdToc& toc);

// The table the id is made of, as the web service's toc parameter takes it:
// "first last leadOut offset1 offset2 ..." (sectors with the lead-in), the
// Enhanced CD counted as above. Empty when the disc has no such table.
QString MusicBrainzToc(const CdToc& toc);

} // namespace sonvale::cdrip
