/*
 * Works out a drive's read offset by comparing raw audio around sector 450 of each track with the
 * checksums that AccurateRip pressings hold for that sector. Usable tracks first become probes,
 * each a stretch of samples plus the checksums wanted. Every probe then votes for the offsets at
 * which a checksum fits, and the offset with the most votes wins if enough tracks back it.
 */
#include <sonvale/ripper/OffsetFind.h>

#include <algorithm>
#include <map>
#include <set>

namespace sonvale {

namespace {

using cdrip::kSamplesPerSector;

// The drive's raw samples of a track's stretch [first, first + count) sectors.
std::vector<unsigned char> ReadRaw(const cdrip::CdTocEntry& track, int32_t first, int32_t count) {
    // The sub-entry keeps the track's source and number and only narrows the sectors. If the
    // reader cannot start, the result is empty and the caller skips the track.
    const cdrip::CdTocEntry part(track.Source(), track.Number(), track.FirstSector() + first, count);
    cdrip::CdTrackReader reader;
    reader.SetEntry(part);
    std::vector<unsigned char> raw;
    if (!reader.Start())
        return raw;
    while (reader.ReadNext()) {
        const auto* p = static_cast<const unsigned char*>(reader.BlockAddress());
        raw.insert(raw.end(), p, p + reader.BlockBytes());
    }
    return raw;
}

struct Probe {
    std::vector<unsigned char> raw;
    int64_t rawFirst = 0;      // the track sample raw starts at
    std::set<uint32_t> wanted; // the pressings' sector-450 checksums
};

} // namespace

OffsetSearch FindReadOffset(const cdrip::CdToc& toc, const cdrip::AccurateRipDisc& disc,
                            const std::vector<cdrip::DbarPressing>& pressings, int range,
                            const convert::StopFlag* stop) {
    OffsetSearch result;
    // Sectors to read on either side of sector 450: the range rounded up to whole sectors, plus
    // one to spare. With a CD's 588 samples a sector, a range of 1200 gives 3 + 1 = 4.
    const int32_t margin = (range + kSamplesPerSector - 1) / kSamplesPerSector + 1;
    std::vector<Probe> probes;
    for (int i = 1; i <= toc.EntryCount(); ++i) {
        // A stop is noticed between tracks, and then the result carries no offset and no counts.
        if (stop && *stop)
            return result;
        const cdrip::CdTocEntry& e = toc.Entry(i);
        Probe p;
        const int entry = disc.Entry(i - 1);
        for (const cdrip::DbarPressing& pressing : pressings)
            if (entry < int(pressing.tracks.size()) && pressing.tracks[size_t(entry)].frame450 != 0)
                p.wanted.insert(pressing.tracks[size_t(entry)].frame450);
        // The stretch runs from 450 - margin to 450 + margin, so with a margin of 4 it is sectors
        // 446 to 454 and the track must have at least 455. Shorter tracks are passed over.
        const int32_t first = 450 - margin;
        if (p.wanted.empty() || first < 0 || 451 + margin > e.SectorCount())
            continue;
        p.raw = ReadRaw(e, first, 2 * margin + 1);
        p.rawFirst = int64_t(first) * kSamplesPerSector;
        if (p.raw.empty())
            continue;
        // A silent sector 450 matches every offset: it tells nothing.
        const auto mid = p.raw.begin() + margin * kSamplesPerSector * 4;
        if (std::all_of(mid, mid + kSamplesPerSector * 4, [](unsigned char b) { return b == 0; }))
            continue;
        probes.push_back(std::move(p));
    }
    result.tracksTried = int(probes.size());
    if (probes.empty())
        return result;

    // Candidates from each track, then the one most tracks agree on.
    std::map<int, int> votes;
    for (const Probe& p : probes) {
        // A set, so a track votes once for an offset even if several pressings lead to it.
        std::set<int> found;
        for (uint32_t want : p.wanted)
            if (const auto o =
                    cdrip::FindOffsetByFrame450(p.raw.data(), p.rawFirst, int64_t(p.raw.size() / 4), want,
                                                cdrip::CommonReadOffsets(), range))
                found.insert(*o);
        for (int o : found)
            ++votes[o];
    }
    // The map runs in ascending order and only a higher count replaces the leader, so a tie goes
    // to the lowest offset.
    for (const auto& [offset, count] : votes)
        if (count > result.tracksMatched) {
            result.tracksMatched = count;
            result.offset = offset;
        }
    // Three tracks must agree, or all of them when fewer were tried: with 2 tried, both. Below
    // that the offset is cleared, but tracksMatched stays for the caller to report.
    const int needed = std::min(3, result.tracksTried);
    if (result.tracksMatched < needed)
        result.offset.reset();
    return result;
}

} // namespace sonvale
