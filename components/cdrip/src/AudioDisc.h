#pragma once
// A CUE sheet over audio files laid out as a disc: what each sector holds (a
// stretch of a decoded file or generated silence) and where the tracks start.
#include <sonvale/cdrip/CdRip.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace sonvale::cdrip::detail {

inline constexpr int64_t kFramesPerSector = kBytesPerSector / 4;

struct Segment {
    int64_t discFrame = 0; // 44.1 kHz frames from the start of the disc
    int64_t frames = 0;
    int file = -1;         // into AudioDisc::files; -1 for silence
    int64_t fileFrame = 0; // where in the file's 44.1 kHz stereo stream
};

struct AudioDisc {
    std::vector<QString> files;
    std::vector<int64_t> fileFrames; // each file's audio in 44.1 kHz frames
    std::vector<Segment> segments;   // in disc order, back to back
    std::vector<int> trackNumbers;
    std::vector<int32_t> trackStarts; // sectors from the start of the disc (INDEX 01)
    std::vector<int32_t> trackGaps;   // sectors of each track's gap before INDEX 01 (INDEX 00, PREGAP)
    int32_t totalSectors = 0;
    CdDiscText text;
    Message note;
};

// Throws CdError naming the sheet and line.
std::shared_ptr<const AudioDisc> LayOutAudioCue(const QString& cuePath);

// Reads the 44.1 kHz stereo frames [from, to) of the disc.
class AudioDiscReader {
public:
    AudioDiscReader(std::shared_ptr<const AudioDisc> disc, int64_t from, int64_t to);
    ~AudioDiscReader();
    AudioDiscReader(const AudioDiscReader&) = delete;
    AudioDiscReader& operator=(const AudioDiscReader&) = delete;
    // Fills frames frames (4 bytes each) at out; throws CdError when a file fails.
    void Read(unsigned char* out, int64_t frames);

    class FileStream;

private:
    std::shared_ptr<const AudioDisc> disc_;
    int64_t pos_;
    int64_t end_;
    std::unique_ptr<FileStream> stream_;
    int streamFile_ = -1;
};

} // namespace sonvale::cdrip::detail
