/*
 * Works out a disc's AccurateRip ids and database file name, checksums ripped tracks, and compares
 * the sums with the downloaded records. AccurateRipIds turns a table of contents into the ids that
 * FileName, Url and PressingsOf use, and ParseDbar splits the downloaded bytes into pressings for
 * PressingsOf and MatchTrack. AccurateRipChecksum takes a track's PCM from its first byte on, in
 * order and in pieces of whatever size. The checksum of sector 450 is separate:
 * FindOffsetByFrame450 slides it over raw audio to find a drive's read offset.
 */
#include <sonvale/cdrip/AccurateRip.h>

#include <algorithm>
#include <cstring>

namespace sonvale::cdrip {

namespace {

// The first track leaves out 5 sectors less one sample, the last 5 sectors.
constexpr int64_t kEdgeSamples = 5 * kSamplesPerSector;
// Sample 264600 of the track (450 * 588). The running checksum and the offset search both start
// here, so their sums are comparable.
constexpr int64_t kFrame450First = 450 * kSamplesPerSector;

constexpr int kDbarHeaderBytes = 1 + 3 * 4;
constexpr int kDbarTrackBytes = 1 + 2 * 4;

// Put together byte by byte, so the result depends on neither the host's byte order nor the
// alignment of p.
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The zero padding matters: Url picks digits by position and needs all eight.
QString Hex8(uint32_t v) {
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

} // namespace

QString AccurateRipDisc::FileName() const {
    return QStringLiteral("dBAR-%1-%2-%3-%4.bin")
        .arg(audioTracks, 3, 10, QLatin1Char('0'))
        .arg(Hex8(id1), Hex8(id2), Hex8(cddb));
}

// The directories are the last three hex digits of id1, last one first: an id1 of 0012abcd gives
// "d/c/b/" before the file name.
QString AccurateRipDisc::Url(const QString& server) const {
    const QString id = Hex8(id1);
    QString url = server;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    url += id[7];
    url += QLatin1Char('/');
    url += id[6];
    url += QLatin1Char('/');
    url += id[5];
    url += QLatin1Char('/');
    return url + FileName();
}

// Tracks are weighted by their place among the audio tracks, not by track number, and the sums
// wrap at 32 bits. Audio at 0 and 10000 with the lead-out at 20000 gives id1 = 30000 and id2 = 1*1
// + 10000*2 + 20000*3 = 80001; a start of 0 counts as 1 in id2 only. Without an audio track the
// result is a default AccurateRipDisc, without even the cddb value.
AccurateRipDisc AccurateRipIds(const std::vector<ArTocTrack>& tracks, int32_t leadOut, uint32_t cddb) {
    AccurateRipDisc disc;
    disc.cddb = cddb;
    for (const ArTocTrack& t : tracks) {
        if (!t.audio) {
            if (disc.audioTracks == 0)
                ++disc.leadingDataTracks;
            continue;
        }
        ++disc.audioTracks;
        const auto start = uint32_t(t.start);
        disc.id1 += start;
        disc.id2 += std::max(start, 1u) * uint32_t(disc.audioTracks);
    }
    if (disc.audioTracks == 0)
        return {};
    disc.id1 += uint32_t(leadOut);
    disc.id2 += std::max(uint32_t(leadOut), 1u) * uint32_t(disc.audioTracks + 1);
    return disc;
}

// Both bounds are inclusive, zero-based sample positions. In a track too short for its left-out
// ends last_ falls below first_, and no sample enters the main sums.
AccurateRipChecksum::AccurateRipChecksum(int64_t samples, bool firstTrack, bool lastTrack)
    : samples_(samples), first_(firstTrack ? kEdgeSamples - 1 : 0),
      last_(lastTrack ? samples - kEdgeSamples - 1 : samples - 1) {}

void AccurateRipChecksum::Add(const unsigned char* pcm, size_t bytes) {
    // Complete a sample split over two calls.
    while (partialBytes_ > 0 && bytes > 0) {
        partial_[partialBytes_++] = *pcm++;
        --bytes;
        if (partialBytes_ == 4) {
            partialBytes_ = 0;
            AddSample(Le32(partial_));
        }
    }
    // The input ran out inside a sample. Going on would set partialBytes_ to 0 and lose the bytes
    // collected so far.
    if (partialBytes_ > 0)
        return;
    for (; bytes >= 4; bytes -= 4, pcm += 4)
        AddSample(Le32(pcm));
    std::memcpy(partial_, pcm, bytes);
    partialBytes_ = int(bytes);
}

// The weight is the one-based position in the whole track, so the first sample counted on a first
// track has weight 2940, not 1. The 64-bit product is split, its low half going to v1_ and its
// high half to v2hi_.
void AccurateRipChecksum::AddSample(uint32_t sample) {
    const int64_t at = pos_++;
    if (at >= first_ && at <= last_) {
        const uint64_t product = uint64_t(sample) * uint64_t(at + 1);
        v1_ += uint32_t(product);
        v2hi_ += uint32_t(product >> 32);
    }
    // Sector 450 counts whole or not at all, and also inside the last track's
    // left-out end.
    if (at >= kFrame450First && at < kFrame450First + kSamplesPerSector &&
        samples_ >= kFrame450First + kSamplesPerSector)
        frame450_ += sample * uint32_t(at - kFrame450First + 1);
}

// Reads one whole sector, 2352 bytes, from pcm. The weights start again at 1, as they do for
// frame450_ in AddSample.
uint32_t Frame450Checksum(const unsigned char* pcm) {
    uint32_t sum = 0;
    for (int i = 0; i < kSamplesPerSector; ++i)
        sum += Le32(pcm + 4 * i) * uint32_t(i + 1);
    return sum;
}

// The bytes are pressings laid end to end, each a header and its track records. One cut-off record
// fails the whole parse, and pressings already read are dropped.
std::optional<std::vector<DbarPressing>> ParseDbar(const QByteArray& bytes, DbarError* why) {
    auto fail = [why](DbarError e) -> std::optional<std::vector<DbarPressing>> {
        if (why)
            *why = e;
        return std::nullopt;
    };
    if (bytes.isEmpty())
        return fail(DbarError::Empty);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    std::vector<DbarPressing> out;
    qsizetype at = 0;
    while (at < size) {
        if (size - at < kDbarHeaderBytes)
            return fail(DbarError::Truncated);
        DbarPressing pressing;
        pressing.trackCount = p[at];
        pressing.id1 = Le32(p + at + 1);
        pressing.id2 = Le32(p + at + 5);
        pressing.cddb = Le32(p + at + 9);
        at += kDbarHeaderBytes;
        // Checked once for the whole block of tracks, so the loop below needs no bounds test: 12
        // tracks need 108 bytes after the header.
        if (size - at < qsizetype(pressing.trackCount) * kDbarTrackBytes)
            return fail(DbarError::Truncated);
        pressing.tracks.reserve(size_t(pressing.trackCount));
        for (int i = 0; i < pressing.trackCount; ++i, at += kDbarTrackBytes)
            pressing.tracks.push_back({p[at], Le32(p + at + 1), Le32(p + at + 5)});
        out.push_back(std::move(pressing));
    }
    if (why)
        *why = DbarError::None;
    return out;
}

std::vector<DbarPressing> PressingsOf(const std::vector<DbarPressing>& all, const AccurateRipDisc& disc) {
    std::vector<DbarPressing> out;
    for (const DbarPressing& p : all)
        if (p.trackCount == disc.audioTracks && p.id1 == disc.id1 && p.id2 == disc.id2 && p.cddb == disc.cddb)
            out.push_back(p);
    return out;
}

// trackIndex counts from 0. Confidence adds up over the matching pressings, while bestConfidence
// is the highest of a single pressing, matching or not: 12 on a v2 match and 3 on a v1 match give
// confidence 15, version 2 and bestConfidence 12.
ArVerdict MatchTrack(const std::vector<DbarPressing>& pressings, int trackIndex, uint32_t v1, uint32_t v2) {
    ArVerdict v;
    v.v1 = v1;
    v.v2 = v2;
    bool known = false;
    for (const DbarPressing& p : pressings) {
        if (trackIndex < 0 || size_t(trackIndex) >= p.tracks.size())
            continue;
        const DbarTrack& t = p.tracks[size_t(trackIndex)];
        // A record without confidence says nothing about the track; if there are no others, the
        // verdict is NotInDatabase, not NotAccurate.
        if (t.confidence == 0)
            continue;
        known = true;
        v.bestConfidence = std::max(v.bestConfidence, t.confidence);
        if (t.crc == v2) {
            v.confidence += t.confidence;
            v.version = 2;
        } else if (t.crc == v1) {
            v.confidence += t.confidence;
            v.version = std::max(v.version, 1);
        }
    }
    if (!known)
        v.status = ArStatus::NotInDatabase;
    else
        v.status = v.version > 0 ? ArStatus::Accurate : ArStatus::NotAccurate;
    return v;
}

const std::vector<int>& CommonReadOffsets() {
    // Read offset corrections that whole drive families share: +6 and +667
    // cover most drives, the rest are the next families' (NEC's +48, the
    // largest known +1858).
    static const std::vector<int> offsets = {6,     667, 48,  102, 103, 30,  97,  594, 685, 1858, -472,
                                             -1164, 12,  116, 120, 355, 564, 591, 618, 676, 738};
    return offsets;
}

// rawFirst is the position of raw's first sample, counted from the track's start. With rawFirst
// 263000, offset 6 tests the sector beginning at sample 1606 of raw. An offset whose sector is not
// wholly inside raw counts as no match.
std::optional<int> FindOffsetByFrame450(const unsigned char* raw, int64_t rawFirst, int64_t rawSamples,
                                        uint32_t want, const std::vector<int>& tryFirst, int range) {
    auto matches = [&](int offset) {
        const int64_t at = kFrame450First + offset - rawFirst;
        if (at < 0 || at + kSamplesPerSector > rawSamples)
            return false;
        return Frame450Checksum(raw + 4 * at) == want;
    };
    for (int offset : tryFirst)
        if (matches(offset))
            return offset;
    if (matches(0))
        return 0;
    // Searches outwards from 0, so the smallest shift wins, and the positive one when both signs
    // match.
    for (int d = 1; d <= range; ++d) {
        if (matches(d))
            return d;
        if (matches(-d))
            return -d;
    }
    return std::nullopt;
}

} // namespace sonvale::cdrip
