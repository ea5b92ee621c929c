// MP3 through LAME: one encoder, or a long file cut into chunks that several
// encoders work on at once and that are joined again into one stream.
#include "Internal.h"

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace sonvale::audio::detail {

namespace {

int NearestMp3Rate(int kbps) {
    static const int rates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    int best = 128;
    int dist = 1 << 30;
    for (int r : rates)
        if (std::abs(r - kbps) < dist) {
            dist = std::abs(r - kbps);
            best = r;
        }
    return best;
}

int LegalMp3SampleRate(int rate) {
    static const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (int r : rates)
        if (r == rate)
            return r;
    return 44100;
}

// The CRC-16 LAME guards its frame and the music with (polynomial 0x8005, reflected).
constexpr std::array<quint16, 256> kCrcTable = [] {
    std::array<quint16, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        t[i] = static_cast<quint16>(crc);
    }
    return t;
}();

quint16 LameCrc(const unsigned char* p, size_t n, quint16 crc = 0) {
    for (size_t i = 0; i < n; ++i)
        crc = static_cast<quint16>((crc >> 8) ^ kCrcTable[(crc ^ p[i]) & 0xff]);
    return crc;
}

// Where the Xing/Info and LAME parts of a tag frame lie.
struct InfoLayout {
    size_t xing = 0; // "Xing" or "Info"
    unsigned flags = 0;
    size_t lame = 0;  // "LAME"
    size_t crcAt = 0; // the tag's own CRC
};

// The layout of an Info frame LAME wrote, checked by its CRC.
std::optional<InfoLayout> FindInfo(const unsigned char* frame, size_t size) {
    InfoLayout l;
    for (size_t at = 4; at + 8 <= std::min<size_t>(size, 48); ++at)
        if (std::memcmp(frame + at, "Info", 4) == 0 || std::memcmp(frame + at, "Xing", 4) == 0) {
            l.xing = at;
            break;
        }
    if (l.xing == 0)
        return std::nullopt;
    l.flags = (unsigned(frame[l.xing + 4]) << 24) | (unsigned(frame[l.xing + 5]) << 16) |
              (unsigned(frame[l.xing + 6]) << 8) | frame[l.xing + 7];
    l.lame = l.xing + 8;
    l.lame += (l.flags & 1) ? 4 : 0;
    l.lame += (l.flags & 2) ? 4 : 0;
    l.lame += (l.flags & 4) ? 100 : 0;
    l.lame += (l.flags & 8) ? 4 : 0;
    if (l.lame + 36 > size || std::memcmp(frame + l.lame, "LAME", 4) != 0)
        return std::nullopt;
    l.crcAt = l.lame + 34;
    if (LameCrc(frame, l.crcAt) != ((unsigned(frame[l.crcAt]) << 8) | frame[l.crcAt + 1]))
        return std::nullopt;
    return l;
}

void PutBig(unsigned char* p, quint64 v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        p[i] = static_cast<unsigned char>(v);
}

void RenewCrc(unsigned char* frame, const InfoLayout& l) {
    PutBig(frame + l.crcAt, LameCrc(frame, l.crcAt), 2);
}

} // namespace

// Puts the track gain and peak into the LAME part of an Info frame (the radio
// gain field, "set automatically", and the 9.23 fixed-point peak) and renews
// the frame's CRC. A frame that does not check out as LAME wrote it is left alone.
bool PutLameReplayGain(unsigned char* frame, size_t size, double gain, double peak) {
    const std::optional<InfoLayout> l = FindInfo(frame, size);
    if (!l)
        return false;
    const auto p = static_cast<quint32>(std::lround(std::clamp(peak, 0.0, 255.0) * double(1 << 23)));
    PutBig(frame + l->lame + 11, p, 4);
    // name 001 (radio), originator 011 (set automatically), sign, 0.1 dB steps
    const unsigned tenths = static_cast<unsigned>(std::min(511L, std::lround(std::fabs(gain) * 10.0)));
    const unsigned field = (1u << 13) | (3u << 10) | ((gain < 0 ? 1u : 0u) << 9) | tenths;
    PutBig(frame + l->lame + 15, field, 2);
    RenewCrc(frame, *l);
    return true;
}

namespace {

// Bytes of the MPEG Layer III frame whose header starts at p; 0 when p holds none.
int Mp3FrameBytes(const unsigned char* p, size_t avail) {
    if (avail < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0 || ((p[1] >> 1) & 3) != 1)
        return 0;
    const int version = (p[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int rateIndex = (p[2] >> 2) & 3;
    const int kbpsIndex = p[2] >> 4;
    if (version == 1 || rateIndex == 3 || kbpsIndex == 0 || kbpsIndex == 15)
        return 0;
    static const int kbps1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kbps2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[] = {44100, 48000, 32000};
    const int rate = rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int padding = (p[2] >> 1) & 1;
    return version == 3 ? 144000 * kbps1[kbpsIndex] / rate + padding
                        : 72000 * kbps2[kbpsIndex] / rate + padding;
}

struct LameClose {
    void operator()(lame_global_flags* gf) const { lame_close(gf); }
};
using Lame = std::unique_ptr<lame_global_flags, LameClose>;

// The settings as LAME sees them; infoFrame false leaves the Info frame out
// (a chunk of a longer stream).
Lame OpenLame(const MP3Settings& s, bool infoFrame) {
    const int rate = LegalMp3SampleRate(s.SampleRate);
    const int channels = s.Channels == 1 ? 1 : 2;
    Lame gf(lame_init());
    if (!gf)
        throw AudioError(Message(MessageCode::Mp3EncoderInitFailed));
    lame_global_flags* g = gf.get();
    lame_set_num_channels(g, channels);
    lame_set_in_samplerate(g, rate);
    lame_set_out_samplerate(g, rate);
    if (channels == 1) {
        lame_set_mode(g, MONO);
    } else {
        switch (s.ChannelMode) {
        case 1:
            lame_set_mode(g, STEREO);
            break;
        case 3:
            lame_set_mode(g, JOINT_STEREO);
            lame_set_force_ms(g, 1);
            break;
        case 4:
            lame_set_mode(g, DUAL_CHANNEL);
            break;
        default:
            lame_set_mode(g, JOINT_STEREO);
            break;
        }
    }
    lame_set_quality(g, std::clamp(s.Quality, 0, 9));
    // A bit rate of 0 leaves the choice to LAME's defaults.
    const int minRate = s.Bitrate > 0 ? NearestMp3Rate(s.Bitrate) : 0;
    int maxRate = s.VBRMaxBitrate > 0 ? NearestMp3Rate(s.VBRMaxBitrate) : 320;
    if (minRate > 0 && maxRate < minRate)
        maxRate = minRate;
    switch (s.VBRMethod) {
    case 0:
        lame_set_VBR(g, vbr_default);
        break;
    case 1:
        lame_set_VBR(g, vbr_rh);
        break;
    case 2:
    case 3:
        lame_set_VBR(g, vbr_mtrh);
        break;
    case 4:
        lame_set_VBR(g, vbr_abr);
        break;
    default:
        lame_set_VBR(g, vbr_off);
        break;
    }
    const bool vbr = s.VBRMethod >= 0 && s.VBRMethod <= 4;
    if (!vbr) {
        lame_set_brate(g, minRate > 0 ? minRate : 128);
    } else {
        lame_set_VBR_q(g, std::clamp(s.VBRQuality, 0, 9));
        if (minRate > 0)
            lame_set_VBR_min_bitrate_kbps(g, minRate);
        lame_set_VBR_max_bitrate_kbps(g, maxRate);
        if (s.VBRMethod == 4) {
            int abr = s.ABRBitrate > 0 ? s.ABRBitrate : (minRate > 0 ? minRate : 128);
            lame_set_VBR_mean_bitrate_kbps(g, std::clamp(abr, 8, 320));
        }
        lame_set_VBR_hard_min(g, s.EnforceMinBitrate ? 1 : 0);
    }
    // The Info/LAME frame carries the encoder delay, the padding and the music
    // length, so decoders trim to the source's exact length: always for CBR,
    // for VBR/ABR unless the header is switched off.
    lame_set_bWriteVbrTag(g, infoFrame && (!vbr || s.WriteVBRHeader) ? 1 : 0);
    lame_set_error_protection(g, s.ErrorProtection ? 1 : 0);
    lame_set_allow_diff_short(g, s.AllowDiffBlockTypes ? 1 : 0);
    lame_set_disable_reservoir(g, s.BitReservoir ? 0 : 1);
    lame_set_no_short_blocks(g, s.ShortBlocks ? 0 : 1);
    lame_set_strict_ISO(g, s.StrictISO ? 1 : 0);
    switch (s.ATHControl) {
    case 1:
        lame_set_ATHonly(g, 1);
        break;
    case 2:
        lame_set_noATH(g, 1);
        break;
    case 3:
        lame_set_ATHshort(g, 1);
        break;
    default:
        break;
    }
    // The header field has 0 none, 1 50/15 us, 3 CCITT J.17; 2 is reserved.
    lame_set_emphasis(g, s.Emphasis == 1 ? 1 : s.Emphasis == 2 ? 3 : 0);
    if (s.HighpassFreq >= 0) {
        lame_set_highpassfreq(g, s.HighpassFreq);
        if (s.HighpassWidth > 0)
            lame_set_highpasswidth(g, s.HighpassWidth);
    }
    if (s.LowpassFreq >= 0) {
        lame_set_lowpassfreq(g, s.LowpassFreq);
        if (s.LowpassWidth > 0)
            lame_set_lowpasswidth(g, s.LowpassWidth);
    }
    if (lame_init_params(g) < 0)
        throw AudioError({MessageCode::Mp3EncoderRefused, {rate, minRate}});
    return gf;
}

// MP3 frames each chunk keeps (about 27 s at 44.1 kHz); frames encoded ahead
// of them so that the chunk's encoder has the music before its first kept
// frame in its filter bank, psychoacoustic model and bit reservoir; and
// frames encoded after them, where the seam to the next chunk may move: up
// to the fourth, at which the next chunk's encoder empties its reservoir, so
// that a seam there always fits.
constexpr qint64 kChunkFrames = kMp3ChunkFrames;
constexpr int kLeadFrames = 16;
constexpr int kEmptyAt = 4;
constexpr int kTailFrames = kEmptyAt + 1;
// A stream shorter than this many chunks goes through one encoder.
constexpr qint64 kMinChunks = 3;

[[noreturn]] void ChunkFailed(int code) {
    throw AudioError({MessageCode::Mp3EncodeFailed, {code}}, code);
}

// A stretch of the source and what its encoder made of it. Filled by the
// writing thread, encoded by one worker, then joined and written by the
// writing thread.
struct Chunk {
    qint64 first = 0; // the stream's index of the first frame meant to be kept
    int lead = 0;     // frames encoded before it
    bool last = false;
    std::vector<short> pcm; // interleaved, from lead frames before the first kept one
    // What the encoder made: the Info frame (first chunk only), then every
    // frame from the lead-in to the tail.
    std::vector<unsigned char> out;
    int infoBytes = 0;
    std::vector<size_t> at; // where each frame after the Info frame starts in out
    int padding = 0;        // last chunk: samples LAME added at the end
    size_t from = 0;        // the first frame written, once joined to the chunk before
    bool done = false;      // guarded by the encoder's mutex
    std::exception_ptr error;

    qint64 Local(qint64 frame) const { return frame - first + lead; }
    size_t Frames() const { return at.size(); }
    size_t End(size_t i) const { return i + 1 < at.size() ? at[i + 1] : out.size(); }
};

// The main data of a Layer III frame starts after its header, CRC and side info.
size_t MainDataOffset(const unsigned char* h) {
    const bool mpeg1 = ((h[1] >> 3) & 3) == 3;
    const bool mono = (h[3] >> 6) == 3;
    const size_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return 4 + ((h[1] & 1) ? 0 : 2) + side;
}

// How many bytes back, into the frames before it, a frame's main data starts.
int MainDataBegin(const unsigned char* h) {
    const unsigned char* side = h + 4 + ((h[1] & 1) ? 0 : 2);
    return ((h[1] >> 3) & 3) == 3 ? (side[0] << 1) | (side[1] >> 7) : side[0];
}

// The places in c.out of the n main-data bytes just before frame i's own, in
// stream order: the bit reservoir a frame there would read.
std::vector<size_t> ReservoirBytes(const Chunk& c, size_t i, int n) {
    std::vector<size_t> where(static_cast<size_t>(n));
    size_t k = where.size();
    for (size_t f = i; f-- > 0 && k > 0;) {
        const size_t begin = c.at[f] + MainDataOffset(c.out.data() + c.at[f]);
        for (size_t b = c.End(f); b-- > begin && k > 0;)
            where[--k] = b;
    }
    if (k > 0)
        ChunkFailed(-1);
    return where;
}

// Runs one chunk through gf. Samples go in one MP3 frame's worth at a time,
// so LAME finishes at most one frame per call and the chunk stops exactly
// after the frames it needs. emptyBefore > 0: the frame of that local index
// takes no bytes from the frames before it.
void EncodeChunk(lame_global_flags* gf, Chunk& c, int channels, bool infoFrame, qint64 emptyBefore = 0) {
    const int frameSize = lame_get_framesize(gf);
    std::vector<unsigned char> buf(static_cast<size_t>(frameSize) * 5 / 4 + 7200);
    const size_t total = c.pcm.size() / static_cast<size_t>(channels);
    size_t at = 0;
    auto take = [&](int n) {
        if (n < 0)
            ChunkFailed(n);
        c.out.insert(c.out.end(), buf.begin(), buf.begin() + n);
    };
    auto feedTo = [&](qint64 frames) {
        while (lame_get_frameNum(gf) < frames && at < total) {
            const int n = static_cast<int>(std::min<size_t>(frameSize, total - at));
            short* p = c.pcm.data() + at * static_cast<size_t>(channels);
            take(channels == 2
                     ? lame_encode_buffer_interleaved(gf, p, n, buf.data(), static_cast<int>(buf.size()))
                     : lame_encode_buffer(gf, p, p, n, buf.data(), static_cast<int>(buf.size())));
            at += static_cast<size_t>(n);
        }
        return lame_get_frameNum(gf) == frames;
    };
    c.out.clear();
    if (emptyBefore > 0) {
        // Flushing the bit stream drains the reservoir into the frames before.
        if (!feedTo(emptyBefore))
            ChunkFailed(-1);
        take(lame_encode_flush_nogap(gf, buf.data(), static_cast<int>(buf.size())));
    }
    if (!c.last) {
        // The flush ends the tail's last frame with its own bits.
        if (!feedTo(c.lead + kChunkFrames + kTailFrames))
            ChunkFailed(-1);
        take(lame_encode_flush_nogap(gf, buf.data(), static_cast<int>(buf.size())));
    } else {
        feedTo(LLONG_MAX);
        buf.resize(7200 * 2);
        take(lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size())));
        c.padding = lame_get_encoder_padding(gf);
    }
    if (infoFrame) {
        c.infoBytes = Mp3FrameBytes(c.out.data(), c.out.size());
        if (c.infoBytes <= 0)
            ChunkFailed(-1);
    }
    c.at.clear();
    for (size_t pos = static_cast<size_t>(c.infoBytes); pos < c.out.size();) {
        const int bytes = Mp3FrameBytes(c.out.data() + pos, c.out.size() - pos);
        if (bytes <= 0 || pos + static_cast<size_t>(bytes) > c.out.size())
            ChunkFailed(-1);
        c.at.push_back(pos);
        pos += static_cast<size_t>(bytes);
    }
    if (static_cast<qint64>(c.Frames()) < c.lead + (c.last ? 0 : kChunkFrames + kTailFrames))
        ChunkFailed(-1);
}

class Mp3Encoder : public Encoder {
public:
    Mp3Encoder(const QString& path, const MP3Settings& s, qint64 tagSpace, int threads)
        : settings_(s), gf_(OpenLame(s, true)), tagSpace_(std::max<qint64>(0, tagSpace)),
          threads_(std::clamp(threads, 1, 64)) {
        rate_ = lame_get_out_samplerate(gf_.get());
        channels_ = lame_get_num_channels(gf_.get());
        frameSize_ = lame_get_framesize(gf_.get());
        file_ = std::make_unique<OutFile>(path);
        // The tag is written into this space once the audio is done; left
        // unwritten now, so no byte of it is written twice.
        file_->Skip(tagSpace_);
    }
    ~Mp3Encoder() override { StopWorkers(); }
    EncoderInput Input() const override {
        EncoderInput in;
        in.sampleRate = rate_;
        av_channel_layout_default(&in.layout, channels_);
        in.sampleFormat = AV_SAMPLE_FMT_S16;
        return in;
    }
    void ExpectFrames(qint64 frames) override {
        // A short stream gains too little to pay for the chunks' lead-in.
        if (!started_ && frames > 0 && frames < kMinChunks * kChunkFrames * frameSize_)
            threads_ = 1;
    }
    void Encode(const uint8_t* const* data, int frames) override {
        started_ = true;
        const auto* pcm = reinterpret_cast<const short*>(data[0]);
        if (threads_ > 1) {
            Push(pcm, frames);
            return;
        }
        buf_.resize(static_cast<size_t>(frames) * 5 / 4 + 7200);
        auto* p = const_cast<short*>(pcm);
        Put(channels_ == 2
                ? lame_encode_buffer_interleaved(gf_.get(), p, frames, buf_.data(),
                                                 static_cast<int>(buf_.size()))
                : lame_encode_buffer(gf_.get(), p, p, frames, buf_.data(), static_cast<int>(buf_.size())));
    }
    void Finish() override {
        if (threads_ > 1) {
            Submit(true);
            WriteChunks(true);
            StopWorkers();
        } else {
            buf_.resize(7200 * 2);
            Put(lame_encode_flush(gf_.get(), buf_.data(), static_cast<int>(buf_.size())));
        }
        // The Info/LAME frame goes back over the first frame, which LAME left for
        // it just after the tag's space.
        if (lame_get_bWriteVbrTag(gf_.get())) {
            unsigned char tag[2880];
            const size_t n = lame_get_lametag_frame(gf_.get(), tag, sizeof tag);
            if (n > 0 && n <= sizeof tag) {
                if (joined_)
                    DescribeJoined(tag, n);
                if (haveGain_)
                    PutLameReplayGain(tag, n, gain_, peak_);
                file_->WriteAt(tagSpace_, tag, static_cast<qint64>(n));
            }
        }
        file_->Close();
    }
    void SetReplayGain(double gain, double peak) override {
        haveGain_ = std::isfinite(gain) && std::isfinite(peak);
        gain_ = gain;
        peak_ = peak;
    }

private:
    void Put(int n) {
        if (n < 0)
            throw AudioError({MessageCode::Mp3EncodeFailed, {n}}, n);
        if (n > 0)
            file_->Write(buf_.data(), n);
    }

    // ---- chunks (writing thread) ----

    // Collects the source into the next chunk; a chunk goes to the workers
    // once it holds its tail and a frame's worth past it, which LAME looks
    // ahead into before it finishes the tail's last frame.
    void Push(const short* p, qint64 frames) {
        while (frames > 0) {
            const qint64 end = frameSize_ * (nextFirst_ + kChunkFrames + kTailFrames + 1);
            const qint64 have = pendingStart_ + static_cast<qint64>(pending_.size()) / channels_;
            const qint64 n = std::min(frames, end - have);
            // The whole chunk at once, not twice its size by growing.
            pending_.reserve(static_cast<size_t>((end - pendingStart_) * channels_));
            pending_.insert(pending_.end(), p, p + n * channels_);
            p += n * channels_;
            frames -= n;
            if (have + n == end)
                Submit(false);
        }
    }

    void Submit(bool last) {
        auto c = std::make_unique<Chunk>();
        c->first = nextFirst_;
        c->lead = nextFirst_ == 0 ? 0 : kLeadFrames;
        c->last = last;
        c->pcm = std::move(pending_);
        pending_.clear();
        if (!last) {
            // The next chunk starts its lead-in inside this one.
            nextFirst_ += kChunkFrames;
            const qint64 start = frameSize_ * (nextFirst_ - kLeadFrames);
            pending_.assign(c->pcm.begin() + (start - pendingStart_) * channels_, c->pcm.end());
            pendingStart_ = start;
        }
        if (c->first > 0)
            joined_ = true;
        StartWorkers();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(c.get());
            chunks_.push_back(std::move(c));
        }
        wake_.notify_all();
        WriteChunks(false);
    }

    // Writes finished chunks in order, each one once the next has come, as
    // the seam between them is chosen then. Waits while more chunks are out
    // than workers, so memory stays at a few chunks; all: waits for every one.
    void WriteChunks(bool all) {
        for (;;) {
            std::unique_ptr<Chunk> c;
            {
                std::unique_lock lock(mutex_);
                if (chunks_.empty())
                    return;
                if (!chunks_.front()->done) {
                    if (!all && chunks_.size() <= static_cast<size_t>(threads_))
                        return;
                    done_.wait(lock, [&] { return chunks_.front()->done; });
                }
                c = std::move(chunks_.front());
                chunks_.pop_front();
            }
            if (c->error)
                std::rethrow_exception(c->error);
            if (held_) {
                Join(*held_, *c);
            } else {
                file_->Write(c->out.data(), c->infoBytes);
                infoBytes_ = c->infoBytes;
            }
            if (c->last) {
                WriteFrames(*c, c->from, c->Frames());
                padding_ = c->padding;
                held_.reset();
            } else {
                held_ = std::move(c);
            }
        }
    }

    // Chooses the seam between chunk a and the next, b, and writes a up to it.
    // The seam is the first frame, at or after the one b was cut for, whose
    // bit reservoir in b fits into the reservoir a left at the same frame:
    // those bytes of b's then go over a's unused ones, and b's frames follow
    // byte for byte. At the latest it is the frame at which b emptied its
    // reservoir, which always fits.
    void Join(Chunk& a, Chunk& b) {
        for (qint64 s = b.first; s <= b.first + kEmptyAt; ++s) {
            const auto ia = static_cast<size_t>(a.Local(s));
            const auto ib = static_cast<size_t>(b.Local(s));
            if (ia >= a.Frames() || ib >= b.Frames())
                break;
            const int need = MainDataBegin(b.out.data() + b.at[ib]);
            if (need <= MainDataBegin(a.out.data() + a.at[ia])) {
                const std::vector<size_t> to = ReservoirBytes(a, ia, need);
                const std::vector<size_t> from = ReservoirBytes(b, ib, need);
                for (size_t k = 0; k < to.size(); ++k)
                    a.out[to[k]] = b.out[from[k]];
                WriteFrames(a, a.from, ia);
                b.from = ib;
                return;
            }
        }
        ChunkFailed(-1);
    }

    void WriteFrames(const Chunk& c, size_t from, size_t to) {
        if (from >= to)
            return;
        const size_t begin = c.at[from];
        const size_t end = c.End(to - 1);
        file_->Write(c.out.data() + begin, static_cast<qint64>(end - begin));
        musicCrc_ = LameCrc(c.out.data() + begin, end - begin, musicCrc_);
        for (size_t i = from; i < to; ++i)
            sizes_.push_back(static_cast<int>(c.End(i) - c.at[i]));
    }

    // Makes the Info frame of the first chunk describe the joined stream: its
    // frames, bytes and seek table, the padding the last chunk's encoder
    // added, the music's length and CRC.
    void DescribeJoined(unsigned char* tag, size_t size) const {
        const std::optional<InfoLayout> l = FindInfo(tag, size);
        if (!l)
            return;
        qint64 bytes = infoBytes_;
        for (int s : sizes_)
            bytes += s;
        size_t at = l->xing + 8;
        if (l->flags & 1) {
            PutBig(tag + at, static_cast<quint64>(sizes_.size()), 4);
            at += 4;
        }
        if (l->flags & 2) {
            PutBig(tag + at, static_cast<quint64>(bytes), 4);
            at += 4;
        }
        if (l->flags & 4) {
            // Entry i: where the frame at i % of the duration starts, in 1/256 of the bytes.
            qint64 offset = infoBytes_;
            size_t frame = 0;
            for (size_t i = 0; i < 100; ++i) {
                const size_t target = i * sizes_.size() / 100;
                for (; frame < target; ++frame)
                    offset += sizes_[frame];
                tag[at + i] = static_cast<unsigned char>(std::min<qint64>(255, offset * 256 / bytes));
            }
        }
        const int delay = lame_get_encoder_delay(gf_.get());
        PutBig(tag + l->lame + 21, (static_cast<quint64>(delay & 0xfff) << 12) | (padding_ & 0xfff), 3);
        PutBig(tag + l->lame + 28, static_cast<quint64>(bytes), 4);
        PutBig(tag + l->lame + 32, musicCrc_, 2);
        RenewCrc(tag, *l);
    }

    // ---- workers ----

    void StartWorkers() {
        if (!workers_.empty())
            return;
        for (int i = 0; i < threads_; ++i)
            workers_.emplace_back([this] { Work(); });
    }
    void StopWorkers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_)
            t.join();
        workers_.clear();
    }
    // Worker threads: each takes the oldest waiting chunk; the first chunk
    // goes through the encoder whose Info frame heads the file, every other
    // through one of its own with the same settings.
    void Work() {
        for (;;) {
            Chunk* c = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
                c = queue_.front();
                queue_.pop_front();
            }
            try {
                if (c->first == 0) {
                    EncodeChunk(gf_.get(), *c, channels_, lame_get_bWriteVbrTag(gf_.get()) != 0);
                } else {
                    Lame own = OpenLame(settings_, false);
                    EncodeChunk(own.get(), *c, channels_, false, c->lead + kEmptyAt);
                }
                std::vector<short>().swap(c->pcm);
            } catch (...) {
                c->error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                c->done = true;
            }
            done_.notify_all();
        }
    }

    MP3Settings settings_;
    Lame gf_;
    std::unique_ptr<OutFile> file_;
    std::vector<unsigned char> buf_;
    int rate_ = 44100, channels_ = 2, frameSize_ = 1152;
    qint64 tagSpace_ = 0;
    bool haveGain_ = false;
    double gain_ = 0, peak_ = 0;
    int threads_ = 1;
    bool started_ = false;

    // Writing thread only.
    std::vector<short> pending_;  // the source of the chunk being filled
    qint64 pendingStart_ = 0;     // its first sample frame in the stream
    qint64 nextFirst_ = 0;        // its first kept MP3 frame
    bool joined_ = false;         // more than one chunk
    std::unique_ptr<Chunk> held_; // encoded, written once the next one is done
    int infoBytes_ = 0;
    std::vector<int> sizes_; // bytes of every audio frame written
    quint16 musicCrc_ = 0;
    int padding_ = 0;

    // Shared with the workers.
    std::mutex mutex_;
    std::condition_variable wake_;              // a chunk is waiting, or stop
    std::condition_variable done_;              // a chunk is done
    std::deque<std::unique_ptr<Chunk>> chunks_; // in stream order, until written
    std::deque<Chunk*> queue_;                  // not yet taken by a worker
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace

std::unique_ptr<Encoder> MakeMp3Encoder(const QString& path, const MP3Settings& s, qint64 tagSpace,
                                        int threads) {
    return std::make_unique<Mp3Encoder>(path, s, tagSpace, threads);
}

} // namespace sonvale::audio::detail
