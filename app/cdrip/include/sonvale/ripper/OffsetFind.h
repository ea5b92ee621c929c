#pragma once
// Finds a drive's read offset with a disc the AccurateRip database knows: the
// common offsets first, then every offset in a range around each track's
// sector 450, confirmed on more tracks.
#include <sonvale/cdrip/AccurateRip.h>
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/convert/Job.h>

#include <optional>
#include <vector>

namespace sonvale {

struct OffsetSearch {
    std::optional<int> offset;
    int tracksTried = 0;   // tracks whose sector 450 the database knows and that are not silent there
    int tracksMatched = 0; // of those, the ones the offset matches
};

// Reads each track's stretch around sector 450 from the disc as the drive
// gives it (no correction) and looks for the offset under which it matches a
// pressing. Found when it matches at least three tracks, or every track tried
// when the disc has fewer. Stops early when stop is set.
OffsetSearch FindReadOffset(const cdrip::CdToc& toc, const cdrip::AccurateRipDisc& disc,
                            const std::vector<cdrip::DbarPressing>& pressings, int range,
                            const convert::StopFlag* stop = nullptr);

} // namespace sonvale
