#pragma once
// Our Monkey's Audio codec: writes APE file version 3990 at levels 1000-4000
// from 16-bit PCM WAV, decodes and verifies such files, and keeps an ID3v1 tag
// at the end of the file. The calls mirror a small C-style interface: file
// names in, a result code out, progress and stop through caller-owned values.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sonvale::apelib {

// Result codes.
enum ApeResult : int {
    kSuccess = 0,
    kErrorIoRead = 1000,
    kErrorIoWrite = 1001,
    kErrorInvalidInputFile = 1002,
    kErrorInvalidOutputFile = 1003,
    kErrorInputFileTooLarge = 1004,
    kErrorUnsupportedBitDepth = 1005,
    kErrorUnsupportedSampleRate = 1006,
    kErrorUnsupportedChannelCount = 1007,
    kErrorInputFileTooSmall = 1008,
    kErrorInvalidChecksum = 1009,
    kErrorDecompressingFrame = 1010,
    kErrorBadParameter = 1012,
    kErrorUnsupportedFileType = 1013,
    kErrorUnsupportedFileVersion = 1014,
    kErrorInsufficientMemory = 2000,
    kErrorUserStoppedProcessing = 4000,
};

// Compression levels.
inline constexpr int kLevelFast = 1000;
inline constexpr int kLevelNormal = 2000;
inline constexpr int kLevelHigh = 3000;
inline constexpr int kLevelExtraHigh = 4000;

// The file version we write and the newest we read.
inline constexpr int kFileVersion = 3990;

// Progress callback: percent done in thousandths of a percent, 0-100000.
using ProgressCallback = void (*)(int percentDone);

// Each operation writes *percentDone (0-100000, may be null), calls progress
// (may be null) at least once per frame, and reads *killFlag (may be null) at
// least once per frame: any non-zero value stops it with
// kErrorUserStoppedProcessing. A failed or stopped compression removes its
// output; a stopped decompression leaves the partial WAV in place.
// CompressFile encodes up to threads frames at once (values below 1 mean 1);
// the output is the same for every count, and progress and the stop flag stay
// on the calling thread.
int CompressFile(const char* wavName, const char* apeName, int level, std::atomic<int>* percentDone,
                 ProgressCallback progress, const std::atomic<int>* killFlag, int threads = 1);
int DecompressFile(const char* apeName, const char* wavName, std::atomic<int>* percentDone,
                   ProgressCallback progress, const std::atomic<int>* killFlag);
// Decodes every frame, checks each frame's CRC and the file's MD5.
int VerifyFile(const char* apeName, std::atomic<int>* percentDone, ProgressCallback progress,
               const std::atomic<int>* killFlag);

// The ID3v1.1 record as it sits in the last 128 bytes of a file. Text fields
// are UTF-8, zero-padded; the comment's last byte is the v1.1 zero before Track.
struct ID3Tag {
    char header[3];
    char title[30];
    char artist[30];
    char album[30];
    char year[4];
    char comment[29];
    unsigned char track;
    unsigned char genre;
};
static_assert(sizeof(ID3Tag) == 128);

// Writes (replaces) the ID3v1 tag of an APE file. Null text pointers keep the
// old field unless clearFirst; texts longer than a field are cut on a UTF-8
// character boundary. An APEv2 tag before it is left intact.
int TagFileSimple(const char* apeName, const char* artist, const char* album, const char* title,
                  const char* comment, const unsigned char* genre, const char* year,
                  const unsigned char* track, bool clearFirst);
// 0 and the tag when the file has an ID3v1 tag; a non-zero code otherwise.
int GetID3Tag(const char* apeName, ID3Tag* tag);
// Removes the ID3v1 tag, if any; 0 also when there was none.
int RemoveTag(const char* apeName);
int GetVersionNumber();
// The file version an APE file's descriptor names (after any ID3v2 tags in
// front), or 0 when the file is not an APE file. Only kFileVersion decodes here.
int FileVersion(const char* apeName);

// Decodes a whole APE file held in memory, checking frame CRCs (and the MD5
// when checkMd5); the restored WAV goes to wavOut when it is not null. Files
// claiming more than maxBlocks blocks (0: no limit) give kErrorInputFileTooLarge.
int DecodeMemory(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* wavOut, bool checkMd5,
                 std::uint64_t maxBlocks = 0);

// Decodes an APE file frame by frame, for callers that pull PCM as they go
// (splitting a disc image) rather than writing a whole WAV.
class ApeFrameReader {
public:
    ApeFrameReader();
    ~ApeFrameReader();
    ApeFrameReader(const ApeFrameReader&) = delete;
    ApeFrameReader& operator=(const ApeFrameReader&) = delete;

    // kSuccess, or the code of a file that cannot be decoded.
    int Open(const char* apeName);
    int SampleRate() const;
    int Channels() const;
    int BitsPerSample() const;
    std::uint64_t TotalBlocks() const; // sample frames
    // The next frame's interleaved little-endian PCM into pcm (replacing it);
    // an empty pcm at the end. kSuccess or the code of a damaged frame.
    int ReadFrame(std::vector<std::uint8_t>& pcm);

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace sonvale::apelib
