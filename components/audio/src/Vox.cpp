// VOX: Dialogic/OKI 4-bit ADPCM of 12-bit mono samples, no header.
#include "Internal.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace sonvale::audio::detail {

namespace {
constexpr int kSteps[49] = {16,  17,  19,  21,  23,  25,   28,   31,   34,   37,  41,  45,  50,
                            55,  60,  66,  73,  80,  88,   97,   107,  118,  130, 143, 157, 173,
                            190, 209, 230, 253, 279, 307,  337,  371,  408,  449, 494, 544, 598,
                            658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
// Indexed by the three magnitude bits. Small codes (0 to 3) move one step size down, large ones
// move 2 to 8 up, so the step grows quickly on a loud attack and shrinks slowly afterwards.
constexpr int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
} // namespace

// Bit 8 is the sign; bits 4, 2 and 1 add the step, its half and its quarter to a base of one
// eighth. With predictor 0 and index 0 the step is 16, so nibble 7 gives 2 + 16 + 8 + 4 = 30: the
// predictor becomes 30, the index 8 and the output 480.
int16_t VoxCodec::DecodeNibble(uint8_t nibble) {
    const int step = kSteps[index];
    int diff = step >> 3;
    if (nibble & 4)
        diff += step;
    if (nibble & 2)
        diff += step >> 1;
    if (nibble & 1)
        diff += step >> 2;
    predictor += (nibble & 8) ? -diff : diff;
    // The clamp holds the 12-bit range, so the scaled result runs from -32768 to 32752 and fits 16
    // bits.
    predictor = std::clamp(predictor, -2048, 2047);
    index = std::clamp(index + kIndexShift[nibble & 7], 0, 48);
    return static_cast<int16_t>(predictor * 16);
}

// Reduces the sample to 12 bits and codes its distance from the predictor by successive halving of
// the step. With predictor 0 and index 0, sample 400 becomes 25: 25 >= 16 sets bit 4 and leaves 9,
// 9 >= 8 sets bit 2 and leaves 1, and 1 < 4 leaves bit 1 clear, so the code is 6.
uint8_t VoxCodec::EncodeSample(int16_t sample) {
    const int target = sample >> 4;
    int diff = target - predictor;
    uint8_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int step = kSteps[index];
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 2;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step)
        code |= 1;
    DecodeNibble(code); // keep the predictor in step with a decoder
    return code;
}

namespace {

// Packs two samples into a byte, the earlier one in the high nibble. A block may have an odd
// number of frames, so the unpaired nibble waits in pending_ for the next call, and half_ tells
// whether one is waiting.
class VoxEncoder : public Encoder {
public:
    VoxEncoder(const QString& path, int rate) : file_(path), rate_(rate) {}
    EncoderInput Input() const override {
        EncoderInput in;
        in.sampleRate = rate_;
        av_channel_layout_default(&in.layout, 1);
        in.sampleFormat = AV_SAMPLE_FMT_S16;
        return in;
    }
    void Encode(const uint8_t* const* data, int frames) override {
        const auto* s = reinterpret_cast<const int16_t*>(data[0]);
        QByteArray out;
        out.reserve(frames / 2 + 1);
        for (int i = 0; i < frames; ++i) {
            const uint8_t n = codec_.EncodeSample(s[i]);
            if (half_) {
                out.append(static_cast<char>((pending_ << 4) | n));
                half_ = false;
            } else {
                pending_ = n;
                half_ = true;
            }
        }
        Write(out);
    }
    void Finish() override {
        // With an odd total the last byte gets a zero low nibble, which a decoder reads as one
        // extra sample.
        if (half_) {
            Write(QByteArray(1, static_cast<char>(pending_ << 4)));
            half_ = false;
        }
        file_.Close();
    }

private:
    void Write(const QByteArray& b) {
        // A one-frame block may only fill pending_ and produce no byte.
        if (!b.isEmpty())
            file_.Write(b);
    }
    OutFile file_;
    int rate_;
    VoxCodec codec_;
    uint8_t pending_ = 0;
    bool half_ = false;
};

class VoxDecoder : public Decoder {
public:
    VoxDecoder(const QString& path, int rate) : file_(path) {
        if (!QFileInfo(path).isFile())
            throw AudioError({MessageCode::FileMissing, {path}});
        if (!file_.open(QIODevice::ReadOnly))
            throw AudioError({MessageCode::FileOpenFailed, {path, file_.errorString()}});
        if (file_.size() == 0)
            throw AudioError({MessageCode::FileEmpty, {path}});
        // The file has no header, so the rate must come from the caller; 8000 Hz is used when none
        // is given.
        format.SampleRate = rate > 0 ? rate : 8000;
        format.Channels = 1;
        format.BitsPerSample = 16;
        format.BlockAlign = 2;
        format.Bitrate = static_cast<int>(qint64(format.SampleRate) * 4 / 1000); // any int rate is taken
        // Two samples per byte, so 1000 bytes make 2000 frames.
        format.Length = file_.size() * 2;
        format.Kind = QStringLiteral("VOX (Dialogic ADPCM)");
        format.Description = {MessageCode::DescribeVox, {format.SampleRate}};
    }
    QByteArray Read(qint64 frames) override {
        if (frames <= 0)
            return {};
        // A byte holds two frames: a block that ends after the first keeps the
        // second for the next call, so no block is longer than asked for.
        const qint64 carried = haveCarry_ ? 1 : 0;
        // Rounds up to whole bytes after counting the carried sample. Asking for 5 frames reads 3
        // bytes, returns 5 and carries the sixth; the next request for 5 then needs only 2 bytes.
        // A request for 1 with a carry reads nothing.
        const QByteArray in = file_.read((frames - carried + 1) / 2);
        const qint64 n = std::min(frames, carried + in.size() * 2);
        QByteArray out(n * 2, Qt::Uninitialized);
        auto* s = reinterpret_cast<int16_t*>(out.data());
        qint64 k = 0;
        if (haveCarry_) {
            s[k++] = carry_;
            haveCarry_ = false;
        }
        for (qsizetype i = 0; i < in.size(); ++i) {
            const auto b = static_cast<uint8_t>(in[i]);
            s[k++] = codec_.DecodeNibble(b >> 4);
            // Decoded even when it does not fit in this block, because each nibble moves the codec
            // state on which the next one depends.
            const int16_t second = codec_.DecodeNibble(b & 15);
            if (k < n) {
                s[k++] = second;
            } else {
                carry_ = second;
                haveCarry_ = true;
            }
        }
        format.Position += n;
        // At the end of the data the length is set to the number of frames really delivered.
        if (n == 0)
            format.Length = format.Position;
        return out;
    }

private:
    QFile file_;
    VoxCodec codec_;
    int16_t carry_ = 0;
    bool haveCarry_ = false;
};

} // namespace

std::unique_ptr<Encoder> MakeVoxEncoder(const QString& path, int rate) {
    return std::make_unique<VoxEncoder>(path, rate);
}

std::unique_ptr<Decoder> OpenVoxDecoder(const QString& path, int rate) {
    return std::make_unique<VoxDecoder>(path, rate);
}

} // namespace sonvale::audio::detail
