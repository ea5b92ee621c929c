/*
 * Builds the inputs and the outside yardstick for the APE tests: synthetic 16-bit PCM, WAV images
 * around it, small file helpers, a SHA-256 and a decode through FFmpeg. Samples go from MakePcm to
 * MakeWav to WriteFile, while compressed files come back through ReadFile or DecodeWithFfmpeg and
 * are compared with the same PCM. Results are returned by value and no state is kept between
 * calls, so equal arguments give equal samples. The FFmpeg calls checked in the decoder report
 * failure in the result instead of throwing.
 */
#include "ApeTestUtil.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <unistd.h>

namespace apetest {

namespace {

// Writes the low 16 bits, lowest byte first, as WAV fields need: 44100 is 0xAC44 and becomes 44
// AC. Higher bits are dropped.
void Le16(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(std::uint8_t(x));
    v.push_back(std::uint8_t(x >> 8));
}
void Le32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(std::uint8_t(x >> (8 * i)));
}
void Tag(std::vector<std::uint8_t>& v, const char* id) {
    for (int i = 0; i < 4; ++i)
        v.push_back(std::uint8_t(id[i]));
}

std::int16_t Clamp(double v) {
    return std::int16_t(std::lround(std::max(-32768.0, std::min(32767.0, v))));
}

} // namespace

// The samples depend on the order and number of draws from rng, so changing either also changes
// the encoder output that the recorded hashes describe.
std::vector<std::int16_t> MakePcm(Signal signal, int channels, std::size_t blocks, int sampleRate,
                                  std::uint32_t seed) {
    std::vector<std::int16_t> pcm(blocks * channels, 0);
    if (signal == Signal::Silence)
        return pcm;
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    if (signal == Signal::FullScale) {
        // Square waves between the extremes with random jumps: drives every
        // residual, clamp and wrap of the filters to its limits.
        std::uniform_int_distribution<int> coin(0, 15);
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            // i counts interleaved samples, so the level flips every 7 values, not every 7 blocks:
            // 0 to 6 are high, 7 to 13 low. In stereo, block 3 therefore has left high and right
            // low. One draw in 16 on average inverts a sample.
            const bool high = ((i / 7) % 2 == 0) != (coin(rng) == 0);
            pcm[i] = high ? std::int16_t(32767) : std::int16_t(-32768);
        }
        return pcm;
    }
    if (signal == Signal::Noise) {
        std::uniform_int_distribution<int> any(-32768, 32767);
        for (auto& s : pcm)
            s = std::int16_t(any(rng));
        return pcm;
    }
    // Chords of decaying harmonic notes that change every half second, with a
    // little noise and a slow vibrato: close enough to music for a predictor.
    static const double kNotes[] = {220.0, 261.63, 329.63, 392.0, 440.0, 523.25, 196.0, 293.66};
    const std::size_t noteLength = std::size_t(sampleRate) / 2;
    double phase[3][6] = {};
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::size_t chord = i / noteLength;
        const double t = double(i % noteLength) / sampleRate;
        // The second factor lifts each chord from zero and reaches 0.99 after 25 ms; the first
        // lets it fall to about 0.22 by the end of the half second.
        const double envelope = std::exp(-3.0 * t) * (1.0 - std::exp(-200.0 * t));
        const double vibrato = 1.0 + 0.003 * std::sin(2 * M_PI * 5.0 * double(i) / sampleRate);
        double mix[2] = {0, 0};
        for (int v = 0; v < 3; ++v) {
            // Picks every second note from a start that moves by three per chord: chord 0 takes
            // entries 0, 2, 4 and chord 1 takes 3, 5, 7; the modulo wraps chord 2 to 6, 0, 2.
            const double f = kNotes[(chord * 3 + v * 2) % 8] * vibrato;
            double voice = 0;
            for (int h = 0; h < 6; ++h) {
                // The phase is accumulated because the vibrato changes f at each block; computing
                // it from i times f would make the waveform jump.
                phase[v][h] += 2 * M_PI * f * (h + 1) / sampleRate;
                voice += std::sin(phase[v][h]) / (h + 1.5);
            }
            const double pan = (v + 1) / 4.0;
            mix[0] += voice * (1 - pan);
            mix[1] += voice * pan;
        }
        const double n = noise(rng) * 60.0;
        const double left = 5200.0 * envelope * mix[0] + n;
        // Both draws are made for mono and for the special stereo signals too, so the left channel
        // is the same for Music, OneSilentChannel and IdenticalChannels.
        const double right = 5200.0 * envelope * mix[1] + n * 0.7 + noise(rng) * 20.0;
        if (channels == 1) {
            pcm[i] = Clamp((left + right) / 2);
            continue;
        }
        switch (signal) {
        case Signal::OneSilentChannel:
            pcm[2 * i] = Clamp(left);
            pcm[2 * i + 1] = 0;
            break;
        case Signal::IdenticalChannels:
            pcm[2 * i] = pcm[2 * i + 1] = Clamp(left);
            break;
        default:
            pcm[2 * i] = Clamp(left);
            pcm[2 * i + 1] = Clamp(right);
            break;
        }
    }
    return pcm;
}

std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& pcm, int channels, int sampleRate,
                                  const WavOptions& options) {
    std::vector<std::uint8_t> data;
    for (std::int16_t s : pcm) {
        if (options.bits == 8) {
            // 8-bit WAV samples are unsigned: -32768 becomes 0, 0 becomes 128 and 32767 becomes
            // 255.
            data.push_back(std::uint8_t((s >> 8) + 128));
        } else if (options.bits == 24) {
            data.push_back(0);
            Le16(data, std::uint16_t(s));
        } else {
            Le16(data, std::uint16_t(s));
        }
    }
    const int bytesPerSample = options.bits / 8;
    std::vector<std::uint8_t> w;
    Tag(w, "RIFF");
    Le32(w, 0); // patched below
    Tag(w, "WAVE");
    Tag(w, "fmt ");
    Le32(w, 16);
    Le16(w, 1);
    Le16(w, std::uint32_t(channels));
    Le32(w, std::uint32_t(sampleRate));
    Le32(w, std::uint32_t(sampleRate * channels * bytesPerSample));
    Le16(w, std::uint32_t(channels * bytesPerSample));
    Le16(w, std::uint32_t(options.bits));
    if (options.extraChunkBeforeData) {
        Tag(w, "LIST");
        // The odd size 9 leaves out the pad byte, which a reader must add itself: the chunk takes
        // 8 + 10 = 18 bytes.
        Le32(w, 9);
        const char info[] = "INFOabcde";
        w.insert(w.end(), info, info + 9);
        w.push_back(0); // pad byte
    }
    Tag(w, "data");
    Le32(w, std::uint32_t(data.size()));
    w.insert(w.end(), data.begin(), data.end());
    w.insert(w.end(), options.trailing.begin(), options.trailing.end());
    // Counted only now because it covers all that follows its own field, trailing bytes included,
    // while the data size above leaves them out.
    const std::uint32_t riff = std::uint32_t(w.size() - 8);
    for (int i = 0; i < 4; ++i)
        w[4 + i] = std::uint8_t(riff >> (8 * i));
    return w;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Sha256Hex(const std::vector<std::uint8_t>& bytes) {
    AVSHA* sha = av_sha_alloc();
    av_sha_init(sha, 256);
    // av_sha_update takes at most an unsigned int per call.
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        av_sha_update(sha, bytes.data() + done, unsigned(n));
        done += n;
    }
    std::uint8_t digest[32];
    av_sha_final(sha, digest);
    av_free(sha);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (auto b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

FfmpegResult DecodeWithFfmpeg(const std::filesystem::path& path) {
    FfmpegResult result;
    AVFormatContext* fmt = nullptr;
    // On failure avformat_open_input frees the context itself, so this early return has nothing to
    // release.
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        result.error = "avformat_open_input failed";
        return result;
    }
    const AVCodec* codec = nullptr;
    AVCodecContext* ctx = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    auto fail = [&](const char* what, int err) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(err, text, sizeof text);
        result.error = std::string(what) + ": " + text;
    };
    auto drain = [&]() -> bool {
        for (;;) {
            const int rc = avcodec_receive_frame(ctx, frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0) {
                fail("receive_frame", rc);
                return false;
            }
            const int ch = frame->ch_layout.nb_channels;
            // Planar frames hold one array per channel and are woven into L0 R0 L1 R1, the order
            // MakePcm uses, so results compare directly.
            if (frame->format == AV_SAMPLE_FMT_S16P) {
                for (int i = 0; i < frame->nb_samples; ++i)
                    for (int c = 0; c < ch; ++c)
                        result.pcm.push_back(
                            reinterpret_cast<const std::int16_t*>(frame->extended_data[c])[i]);
            } else if (frame->format == AV_SAMPLE_FMT_S16) {
                const auto* p = reinterpret_cast<const std::int16_t*>(frame->data[0]);
                result.pcm.insert(result.pcm.end(), p, p + std::size_t(frame->nb_samples) * ch);
            } else {
                result.error = "unexpected sample format";
                return false;
            }
        }
    };
    bool good = false;
    // Runs once; each break lands on the shared cleanup below, whose free calls accept the null
    // ctx of an early exit.
    do {
        if (avformat_find_stream_info(fmt, nullptr) < 0) {
            result.error = "find_stream_info failed";
            break;
        }
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) {
            result.error = "no audio stream";
            break;
        }
        ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar);
        // Set before opening the codec. CRCCHECK has it compare frame checksums and EXPLODE turns
        // a mismatch into an error; the damage test relies on both.
        ctx->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
        if (const int rc = avcodec_open2(ctx, codec, nullptr); rc < 0) {
            fail("avcodec_open2", rc);
            break;
        }
        result.channels = ctx->ch_layout.nb_channels;
        result.sampleRate = ctx->sample_rate;
        good = true;
        while (good && av_read_frame(fmt, packet) >= 0) {
            if (packet->stream_index == stream) {
                if (const int rc = avcodec_send_packet(ctx, packet); rc < 0) {
                    fail("send_packet", rc);
                    good = false;
                }
                // Draining after each packet empties the decoder, so the next send is not turned
                // away with EAGAIN.
                good = good && drain();
            }
            av_packet_unref(packet);
        }
        if (good) {
            avcodec_send_packet(ctx, nullptr);
            good = drain();
        }
    } while (false);
    // On failure pcm may still hold the samples decoded before the error, so callers check ok
    // first.
    result.ok = good && result.error.empty();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return result;
}

std::filesystem::path TempDir(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("sonvale-ape-" + std::to_string(::getpid())) / name;
    // Clears leftovers of an earlier run with the same process id; a second call with the same
    // name wipes the first caller's files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteMusicWav(const std::filesystem::path& path, std::size_t blocks) {
    WriteFile(path, MakeWav(MakePcm(Signal::Music, 2, blocks), 2, 44100));
}

} // namespace apetest
