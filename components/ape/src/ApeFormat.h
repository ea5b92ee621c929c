/*
 * Keeps the fields of an APE file's descriptor and header in one plain struct, lays them out as
 * fixed little-endian records, and reorders coded frame bytes into the words the file stores. The
 * serializers copy the struct as it stands, and its offsets are sums of its size fields, so those
 * must be filled in first. The packer carries up to three bytes from one Put to the next, so
 * frames follow each other without padding. Close comes once, after the last Put.
 */
#pragma once
// The APE 3990 container: descriptor, header, seek table and the packing of
// frame bytes into little-endian 32-bit words.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonvale::apelib::detail {

inline constexpr std::uint32_t kDescriptorBytes = 52;
inline constexpr std::uint32_t kHeaderBytes = 24;
inline constexpr std::uint16_t kFlagCreateWavHeader = 32;
inline constexpr std::uint32_t kMaxBlocksPerFrame = 1179648;

// Frame special codes.
inline constexpr std::uint32_t kFrameMonoSilence = 1;
inline constexpr std::uint32_t kFrameStereoSilence = 3;
inline constexpr std::uint32_t kFramePseudoStereo = 4;

struct ApeInfo {
    // descriptor
    std::uint16_t version = 3990;
    std::uint32_t descriptorBytes = kDescriptorBytes;
    std::uint32_t headerBytes = kHeaderBytes;
    std::uint32_t seekTableBytes = 0;
    std::uint32_t headerDataBytes = 0;
    std::uint64_t frameDataBytes = 0;
    std::uint32_t terminatingBytes = 0;
    std::array<std::uint8_t, 16> md5{};
    // header
    std::uint16_t level = 2000;
    std::uint16_t formatFlags = 0;
    std::uint32_t blocksPerFrame = 0;
    std::uint32_t finalFrameBlocks = 0;
    std::uint32_t totalFrames = 0;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;

    // Counted from the descriptor's first byte, so tags in front of it are not included. Widening
    // the first term makes the whole sum 64-bit, so four large 32-bit fields cannot wrap.
    std::uint64_t FirstFrameOffset() const {
        return std::uint64_t(descriptorBytes) + headerBytes + seekTableBytes + headerDataBytes;
    }
    std::uint64_t EndOfApeData() const { return FirstFrameOffset() + frameDataBytes + terminatingBytes; }
    // Every frame but the last is full: 3 frames of 73728 blocks with 1000 in the last give 2 *
    // 73728 + 1000 = 148456. The zero test keeps totalFrames - 1 from wrapping to 4294967295.
    std::uint64_t TotalBlocks() const {
        return totalFrames == 0 ? 0 : std::uint64_t(totalFrames - 1) * blocksPerFrame + finalFrameBlocks;
    }
};

inline void PutLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline std::uint16_t GetLe16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
inline std::uint32_t GetLe32(const std::uint8_t* p) {
    // The casts come before the shifts because a byte of 128 or more shifted by 24 as a signed int
    // would reach the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline std::array<std::uint8_t, kDescriptorBytes> SerializeDescriptor(const ApeInfo& info) {
    // Zero-filled first, as bytes 6 and 7 after the version are not set below.
    std::array<std::uint8_t, kDescriptorBytes> d{};
    d[0] = 'M';
    d[1] = 'A';
    d[2] = 'C';
    d[3] = ' ';
    PutLe16(&d[4], info.version);
    PutLe32(&d[8], info.descriptorBytes);
    PutLe32(&d[12], info.headerBytes);
    PutLe32(&d[16], info.seekTableBytes);
    PutLe32(&d[20], info.headerDataBytes);
    PutLe32(&d[24], std::uint32_t(info.frameDataBytes));
    PutLe32(&d[28], std::uint32_t(info.frameDataBytes >> 32));
    PutLe32(&d[32], info.terminatingBytes);
    for (int i = 0; i < 16; ++i)
        d[36 + i] = info.md5[i];
    return d;
}

inline std::array<std::uint8_t, kHeaderBytes> SerializeHeader(const ApeInfo& info) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    PutLe16(&h[0], info.level);
    PutLe16(&h[2], info.formatFlags);
    PutLe32(&h[4], info.blocksPerFrame);
    PutLe32(&h[8], info.finalFrameBlocks);
    PutLe32(&h[12], info.totalFrames);
    PutLe16(&h[16], info.bitsPerSample);
    PutLe16(&h[18], info.channels);
    PutLe32(&h[20], info.sampleRate);
    return h;
}

// Collects frame bytes in stream order and writes them as 32-bit words whose
// bytes are reversed in the file.
class WordPacker {
public:
    // Includes the bytes still waiting in word_, so it is exact even in the middle of a word.
    std::uint64_t StreamOffset() const { return written_ + used_; }
    void Put(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& fileBytes) {
        std::size_t i = 0;
        // Tops up a word begun by an earlier call. With one byte waiting and 10 arriving, 3 go
        // here, 4 form a whole word below and 3 wait for the next call.
        for (; i < size && used_ != 0; ++i) {
            word_[used_++] = data[i];
            if (used_ == 4)
                EmitWord(fileBytes);
        }
        // Whole words straight from data.
        const std::size_t words = (size - i) / 4;
        const std::size_t at = fileBytes.size();
        fileBytes.resize(at + words * 4);
        // Taken after the resize, which may move the storage.
        std::uint8_t* q = fileBytes.data() + at;
        for (std::size_t w = 0; w < words; ++w, i += 4, q += 4) {
            q[0] = data[i + 3];
            q[1] = data[i + 2];
            q[2] = data[i + 1];
            q[3] = data[i];
        }
        written_ += words * 4;
        // Bytes remain here only if word_ is empty, and they are at most three, so it cannot
        // overflow.
        for (; i < size; ++i)
            word_[used_++] = data[i];
    }
    // One more word closes the frame data: the partial word padded, or four zeros.
    void Close(std::vector<std::uint8_t>& fileBytes) {
        // With a and b waiting, the file gets 0, 0, b, a: the padding precedes the data because
        // the word is reversed.
        while (used_ < 4)
            word_[used_++] = 0;
        EmitWord(fileBytes);
    }
    std::uint64_t Written() const { return written_; }

private:
    void EmitWord(std::vector<std::uint8_t>& fileBytes) {
        fileBytes.push_back(word_[3]);
        fileBytes.push_back(word_[2]);
        fileBytes.push_back(word_[1]);
        fileBytes.push_back(word_[0]);
        used_ = 0;
        written_ += 4;
    }
    std::uint8_t word_[4] = {};
    int used_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace sonvale::apelib::detail
