#pragma once
// What the secure reader went through on one track: its counters and the
// places where it had trouble, for the window's picture and the rip log.
#include <cstdint>
#include <vector>

namespace sonvale::cdrip {

// A troubled stretch of a track, in sectors from the track's start.
struct TroubleSpan {
    enum class Kind { Corrected, Skipped };
    int32_t first = 0;
    int32_t count = 1;
    Kind kind = Kind::Corrected;
};

struct ReadQuality {
    int32_t sectors = 0; // the track's length
    long reads = 0;      // blocks read from the drive
    long verifies = 0;   // verify passes over overlapping reads
    long jitterFixes = 0;
    long rereads = 0; // blocks read again after an error or a mismatch
    long scratchRepairs = 0;
    long skips = 0;      // stretches given up: their samples are not the disc's
    long readErrors = 0; // hard read errors the drive reported
    long driftFixes = 0;
    long droppedFixes = 0, dupedFixes = 0;
    // Merged, in order.
    std::vector<TroubleSpan> trouble;

    // Every sector came from the disc as it is (corrected ones included).
    bool Exact() const { return skips == 0; }
    // Adds a troubled sector, merging it with its neighbour of the same kind.
    void Mark(int32_t sector, TroubleSpan::Kind kind);
};

} // namespace sonvale::cdrip
