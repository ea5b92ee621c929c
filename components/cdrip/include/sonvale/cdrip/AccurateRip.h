#pragma once
// AccurateRip: the disc's ids and database file name, each track's v1/v2
// checksums and its frame-450 checksum, the database file's pressings, and
// the verdict for a ripped track. Plain values; no network, no Qt widgets.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sonvale::cdrip {

inline constexpr int kSamplesPerSector = 588; // stereo samples of one CD sector

// The ids a disc is filed under in the database.
struct AccurateRipDisc {
    int audioTracks = 0;
    uint32_t id1 = 0;
    uint32_t id2 = 0;
    uint32_t cddb = 0;
    // Data tracks before the first audio track (a mixed-mode disc's). The
    // database keeps an empty entry for each, so audio track i is entry
    // i + leadingDataTracks of a pressing; a pressing still has audioTracks
    // entries, so the last audio tracks have none.
    int leadingDataTracks = 0;

    bool Valid() const { return audioTracks > 0; }
    // The entry of audio track audioIndex (0-based) in a pressing.
    int Entry(int audioIndex) const { return audioIndex + leadingDataTracks; }
    // "dBAR-NNN-id1-id2-cddb.bin", eight lower-case hex digits each.
    QString FileName() const;
    // server (ending in "/" or not) + "a/b/c/" + FileName(), where c, b, a are
    // the last, second-to-last and third-to-last hex digits of id1.
    QString Url(const QString& server) const;
};

// One track of a disc's table of contents as AccurateRip counts it.
struct ArTocTrack {
    int32_t start = 0; // LBA: sectors from the start of the program area (no 150-sector lead-in)
    bool audio = true;
};

// The ids of a disc: tracks in disc order, leadOut the LBA of the disc's
// lead-out as its TOC gives it. Data tracks are left out of the sums, and id2
// weighs each audio track by its place among the audio tracks (1-based, a
// start of 0 counting as 1), the lead-out by audio tracks + 1. An Enhanced CD
// (audio, then a data session) is filed under its real lead-out after the
// data track, not under the audio session's end 11400 sectors before the data
// track starts: ids made that way are not in the database.
// cddb is the disc's CDDB id, counted over every track.
AccurateRipDisc AccurateRipIds(const std::vector<ArTocTrack>& tracks, int32_t leadOut, uint32_t cddb);

// The checksums of one track's audio, fed in order as 16-bit little-endian
// stereo. Each sample (left | right << 16) is multiplied by its 1-based place
// in the track: v1 sums the products' low 32 bits, v2 their low and high
// halves. The disc's first audio track leaves out its first 5 sectors less
// one sample (it counts from multiplier 5 * 588), the last its final 5
// sectors.
class AccurateRipChecksum {
public:
    // samples: the track's whole length in stereo samples.
    AccurateRipChecksum(int64_t samples, bool firstTrack, bool lastTrack);
    void Add(const unsigned char* pcm, size_t bytes); // any size, also odd multiples of 4
    uint32_t V1() const { return v1_; }
    uint32_t V2() const { return v1_ + v2hi_; }
    // The checksum of the track's sector 450 alone (0 when the track is
    // shorter), counted also inside the last track's left-out end.
    uint32_t Frame450() const { return frame450_; }

private:
    int64_t samples_ = 0;
    int64_t first_ = 0; // first counted sample, 0-based
    int64_t last_ = 0;  // last counted sample, 0-based
    int64_t pos_ = 0;   // samples fed so far
    uint32_t v1_ = 0;   // the products' low halves
    uint32_t v2hi_ = 0; // their high halves
    uint32_t frame450_ = 0;
    unsigned char partial_[4] = {};
    int partialBytes_ = 0;
    void AddSample(uint32_t sample);
};

// The frame-450 checksum of 588 samples (16-bit little-endian stereo) as the
// database keeps it for finding a drive's offset: each sample times its place
// in the sector (1..588), summed in 32 bits like v1.
uint32_t Frame450Checksum(const unsigned char* pcm);

// One pressing of a disc in a database file.
struct DbarTrack {
    int confidence = 0;
    uint32_t crc = 0;
    uint32_t frame450 = 0;
};
struct DbarPressing {
    int trackCount = 0;
    uint32_t id1 = 0, id2 = 0, cddb = 0;
    std::vector<DbarTrack> tracks;
};

enum class DbarError { None, Empty, Truncated };
// Every pressing in a database file; nullopt with why when the bytes are not
// a whole file (a truncated or empty answer).
std::optional<std::vector<DbarPressing>> ParseDbar(const QByteArray& bytes, DbarError* why = nullptr);

// The pressings of bytes that are filed under disc's ids (a file for another
// disc gives none).
std::vector<DbarPressing> PressingsOf(const std::vector<DbarPressing>& all, const AccurateRipDisc& disc);

enum class ArStatus { NotChecked, Accurate, NotAccurate, NotInDatabase };

struct ArVerdict {
    ArStatus status = ArStatus::NotChecked;
    int confidence = 0; // summed over the pressings whose checksum matched
    int version = 0;    // 2 when v2 matched, 1 when only v1 did, 0 otherwise
    uint32_t v1 = 0, v2 = 0;
    // The largest confidence any pressing gives this track (for "not accurate").
    int bestConfidence = 0;
};

// The verdict for a track with its checksums, against the pressings filed
// under the disc's ids. trackIndex is the track's entry in a pressing: its
// place among the audio tracks, 0-based, moved on by a mixed-mode disc's data
// track (AccurateRipDisc::Entry). A pressing without that entry is passed
// over, and an entry of confidence 0 (the database's stand-in for a data
// track or a track too short to count) proves nothing. No pressing with an
// entry for the track: not in the database.
ArVerdict MatchTrack(const std::vector<DbarPressing>& pressings, int trackIndex, uint32_t v1, uint32_t v2);

// The drive read offsets tried first when finding a drive's offset.
const std::vector<int>& CommonReadOffsets();

// Finds the read offset under which a drive's raw samples of one track hold
// the sector-450 checksum want. raw holds the track's samples as the drive
// returned them, 16-bit stereo, starting at track sample rawFirst (negative
// when it begins before the track). The samples of sector 450 read with
// offset o are raw's track samples [450*588 + o, 451*588 + o). The offsets in
// tryFirst are tried first, then every offset in [-range, range], nearest to
// 0 first; offsets whose sector lies outside raw are passed over. Silence
// sums to 0 wherever it is read, so a track silent around sector 450 matches
// every offset: the caller asks only with a track that has sound there (want
// not 0).
std::optional<int> FindOffsetByFrame450(const unsigned char* raw, int64_t rawFirst, int64_t rawSamples,
                                        uint32_t want, const std::vector<int>& tryFirst, int range);

} // namespace sonvale::cdrip
