#pragma once
// Inner pieces of the audio component: the decoder, the encoders and the one
// writer wrapper that resamples and mixes for them.
#include "sonvale/audio/AudioFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct SwrContext;
class QFile;

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace sonvale::audio::detail {

QString AvErrorText(int err);

// "Writing failed: path (reason)", the reason being the system's text for err.
AudioError WriteFailed(const QString& path, int err);

// An output file on a plain descriptor with its own buffer. Every failure
// throws with the system's reason; after one the file takes nothing more,
// and destroying it closes the descriptor without flushing.
class OutFile {
public:
    explicit OutFile(const QString& path); // a free name, or the empty file claimed for it
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    void Write(const void* data, qint64 bytes);
    void Write(const QByteArray& b) { Write(b.constData(), b.size()); }
    void WriteAt(qint64 offset, const void* data, qint64 bytes); // then back to the end
    // Leaves bytes unwritten at the end (a hole, filled later with WriteAt or by another writer).
    void Skip(qint64 bytes);
    void Close(); // flushes; throws on failure
    const QString& Path() const { return path_; }

private:
    void Flush();
    void Raw(const char* p, qint64 n);
    [[noreturn]] void Fail(int err);
    QString path_;
    int fd_ = -1;
    bool failed_ = false;
    std::vector<char> buf_;
};

// The writer set-up of an AudioFile, kept until CreateWrite.
enum class SetupKind { None, PCM, MP3, AAC, OGG, AC3, AMR, VOX, IMA, ACM, WMA, FLAC, OPUS };
struct WriterSetup {
    SetupKind last = SetupKind::None;
    int pcmRate = 44100, pcmChannels = 2, pcmBits = 16;
    MP3Settings mp3;
    AACSettings aac;
    int oggRate = 44100, oggChannels = 2, oggBitrate = 128, oggMin = 0, oggMax = 0, oggQuality = -1;
    int ac3Rate = 44100, ac3Bitrate = 192, ac3Channels = 2;
    int amrRate = 8000, amrMode = 4;
    int voxRate = 8000;
    int imaRate = 44100, imaChannels = 2;
    bool haveAcm = false;
    AcmFormat acm;
    int wmaRate = 44100, wmaChannels = 2, wmaBitrate = 128;
    FlacSettings flac;
    OpusSettings opus;
};

// What an encoder takes: interleaved or planar samples at its rate and layout.
struct EncoderInput {
    int sampleRate = 44100;
    AVChannelLayout layout{};
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
};

// An encoder only encodes: it gets samples in exactly the form it asked for.
class Encoder {
public:
    virtual ~Encoder() = default;
    virtual EncoderInput Input() const = 0;
    // data: one pointer (interleaved) or one per channel (planar).
    virtual void Encode(const uint8_t* const* data, int frames) = 0;
    // Drains and finishes the file.
    virtual void Finish() = 0;
    // How many frames Encode will get in all, told before the first call when
    // known; an encoder may use it to make its file decode to exactly that length.
    virtual void ExpectFrames(qint64 /*frames*/) {}
    // The stream's ReplayGain, told before Finish; formats without a place
    // for it in their own header ignore it.
    virtual void SetReplayGain(double /*gain*/, double /*peak*/) {}
};

// Puts the track gain (dB) and sample peak into an Info/LAME frame and renews
// its CRC; false when the frame is not one LAME wrote.
bool PutLameReplayGain(unsigned char* frame, size_t size, double gain, double peak);

// Encoders (Encoders.cpp, Vox.cpp). Each creates its file and throws AudioError.
std::unique_ptr<Encoder> MakePcmWavEncoder(const QString& path, int rate, int channels, int bits);
// threads > 1: a long stream is cut into chunks at frame boundaries that this
// many threads encode at once, joined again into one stream (Mp3.cpp).
std::unique_ptr<Encoder> MakeMp3Encoder(const QString& path, const MP3Settings& s, qint64 tagSpace = 0,
                                        int threads = 1);
std::unique_ptr<Encoder> MakeVorbisEncoder(const QString& path, int rate, int channels, int bitrate,
                                           int minBitrate, int maxBitrate, int quality,
                                           const std::vector<QByteArray>& comments = {}, int commentRoom = 0);
std::unique_ptr<Encoder> MakeAmrEncoder(const QString& path, int rate, int mode);
std::unique_ptr<Encoder> MakeVoxEncoder(const QString& path, int rate);
// rate and channels are final here (the source's already put in for 0).
std::unique_ptr<Encoder> MakeFlacEncoder(const QString& path, int rate, int channels, int bits, int level,
                                         bool verify, const std::vector<QByteArray>& comments = {});
// rate and channels are the source's: the encoder resamples to 48 kHz itself.
std::unique_ptr<Encoder> MakeOpusEncoder(const QString& path, int rate, int channels, const OpusSettings& s);

struct FFEncoderSetup {
    QString codec; // encoder name
    QString muxer; // "wav", "adts", "ac3", "asf"
    int sampleRate = 44100;
    uint64_t channelMask = 0;
    int channels = 2;
    int64_t bitrate = 0; // bit/s, 0 = codec default
    int profile = -99;   // FF_PROFILE_UNKNOWN when -99
    int globalQuality = -1;
    QString aacCoder; // the AAC encoder's coder ("fast", "twoloop"); empty = its default
    // The decoder drops its first frame's output (WMA): one silent frame goes
    // in first so that no sample of the source is lost.
    bool primeOneFrame = false;
    qint64 asfRoom = 0; // bytes of room in an ASF header (LeadingTags::asfRoom)
};
std::unique_ptr<Encoder> MakeFFmpegEncoder(const QString& path, const FFEncoderSetup& setup);

// The writer wrapper: owns an encoder, converts the source PCM to its input.
class PcmWriter {
public:
    // sourceBits: 16, or 32 for a deep source's samples.
    PcmWriter(std::unique_ptr<Encoder> encoder, int sourceRate, int sourceChannels, int sourceBits = 16);
    ~PcmWriter();
    void Write(const char* data, qint64 bytes);
    void Close(); // flush the resampler, finish the encoder
    // Tells the encoder how many frames it will get for this many source frames.
    void ExpectSourceFrames(qint64 frames);
    void SetReplayGain(double gain, double peak) { encoder_->SetReplayGain(gain, peak); }
    const EncoderInput& Target() const { return target_; }

private:
    std::unique_ptr<Encoder> encoder_;
    EncoderInput target_;
    ::SwrContext* swr_ = nullptr;
    int sourceRate_;
    int sourceChannels_;
    AVSampleFormat sourceFormat_;
    int frameBytes_;
    std::vector<uint8_t> carry_; // a partial frame left by the last block
    std::vector<std::vector<uint8_t>> out_;
    bool closed_ = false;
    bool failed_ = false; // a write failed: the encoder is never finished
    void Convert(const uint8_t* in, int frames);
    void WriteFrames(const char* data, qint64 bytes);
};

// Decoder of every input kind (FFmpeg, or our own VOX).
class Decoder {
public:
    virtual ~Decoder() = default;
    virtual QByteArray Read(qint64 frames) = 0; // interleaved, format.BitsPerSample wide
    FormatInfo format;
};
std::unique_ptr<Decoder> OpenDecoder(const QString& path, int voxRate, bool keepDepth = false);
std::unique_ptr<Decoder> OpenVoxDecoder(const QString& path, int rate);
// Walks a RIFF WAVE file's chunks to "data": its declared size, the file left at
// its first byte, and the fmt chunk's body (when asked, and of at most 1 KiB).
// False for anything but a WAVE with a data chunk.
bool FindWavData(QFile& f, QByteArray* fmt, quint32& dataSize);
// A plain 16-bit PCM WAV of known size; null for anything else.
std::unique_ptr<Decoder> OpenPcmWavDecoder(const QString& path);

// VOX (Dialogic/OKI 4-bit ADPCM) codec state.
struct VoxCodec {
    int predictor = 0; // 12-bit signed
    int index = 0;
    uint8_t EncodeSample(int16_t sample);
    int16_t DecodeNibble(uint8_t nibble);
};

QString CodecTitle(SetupKind kind);

} // namespace sonvale::audio::detail
