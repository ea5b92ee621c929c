#pragma once
// Checks a disc or a disc image against AccurateRip without writing audio:
// every audio track read, its checksums computed and matched.
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/convert/Job.h>
#include <sonvale/ripper/AccurateRipClient.h>

#include <functional>
#include <vector>

namespace sonvale {

struct VerifiedTrack {
    int number = 0;
    sonvale::Message error; // set when the track could not be read
    cdrip::ArVerdict verdict;
};

struct DiscVerification {
    cdrip::AccurateRipDisc disc;
    AccurateRipAnswer answer;
    std::vector<VerifiedTrack> tracks;
    bool stopped = false;
};

// The disc's AccurateRip ids from its table of contents.
cdrip::AccurateRipDisc AccurateRipIdsOf(const cdrip::CdToc& toc);

// Reads each audio track with the read offset given (0 for an image) while
// the database is asked; trackDone is called after each track.
DiscVerification VerifyDisc(const cdrip::CdToc& toc, const QString& server, int timeoutMs, int readOffset,
                            const std::function<void(const VerifiedTrack&)>& trackDone = {},
                            const convert::StopFlag* stop = nullptr);

} // namespace sonvale
