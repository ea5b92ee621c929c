#pragma once
// Fixtures for the APE tests: generated WAV files and an independent decoder
// (FFmpeg's, through libavformat/libavcodec).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace apetest {

enum class Signal { Music, Silence, OneSilentChannel, IdenticalChannels, Noise, FullScale };

// Interleaved 16-bit PCM, deterministic for given arguments.
std::vector<std::int16_t> MakePcm(Signal signal, int channels, std::size_t blocks, int sampleRate = 44100,
                                  std::uint32_t seed = 1);

struct WavOptions {
    int bits = 16;
    bool extraChunkBeforeData = false;  // a LIST chunk between fmt and data
    std::vector<std::uint8_t> trailing; // bytes after the data chunk
};

// A WAV file image holding pcm (16-bit) or, for bits 8/24, the same number of samples.
std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& pcm, int channels, int sampleRate,
                                  const WavOptions& options = {});

// Writes a 44.1 kHz stereo music-like WAV of the given number of sample frames.
void WriteMusicWav(const std::filesystem::path& path, std::size_t blocks);

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

struct FfmpegResult {
    bool ok = false;
    std::string error;
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> pcm; // interleaved
};

// Decodes a file with FFmpeg with its CRC checking on.
FfmpegResult DecodeWithFfmpeg(const std::filesystem::path& path);

// SHA-256 of bytes, as lowercase hex.
std::string Sha256Hex(const std::vector<std::uint8_t>& bytes);

// A fresh empty folder for one test.
std::filesystem::path TempDir(const std::string& name);

} // namespace apetest
