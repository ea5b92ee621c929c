// The encoders: plain WAV, Vorbis, AMR and the FFmpeg family (LAME: Mp3.cpp).
#include "Internal.h"

#include "sonvale/outfile/OutputFile.h"

#include <QFile>

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

extern "C" {
#include <opencore-amrnb/interf_enc.h>
#include <vo-amrwbenc/enc_if.h>

#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonvale::audio::detail {

namespace {

AudioError CreateFailed(const QString& path, const QString& why) {
    return AudioError({MessageCode::FileCreateFailed, {path, why}});
}

// The layout is FFmpeg's default for the channel count, such as stereo for 2.
EncoderInput MakeInput(int rate, int channels, AVSampleFormat fmt) {
    EncoderInput in;
    in.sampleRate = rate;
    av_channel_layout_default(&in.layout, channels);
    in.sampleFormat = fmt;
    return in;
}

// ---- plain PCM WAV ----------------------------------------------------------

class PcmWavEncoder : public Encoder {
public:
    PcmWavEncoder(const QString& path, int rate, int channels, int bits)
        : file_(path), rate_(rate), channels_(channels), bits_(bits) {
        // A header with zero sizes holds the place at the front of the file; Finish overwrites it
        // with one of the same length once the sizes are known.
        file_.Write(Header(0));
    }
    EncoderInput Input() const override {
        // 8-bit WAV samples are unsigned, the wider ones signed.
        const AVSampleFormat f = bits_ == 8    ? AV_SAMPLE_FMT_U8
                                 : bits_ == 32 ? AV_SAMPLE_FMT_S32
                                               : AV_SAMPLE_FMT_S16;
        return MakeInput(rate_, channels_, f);
    }
    // The formats from Input are interleaved, so all channels are in data[0]. 1024 stereo frames
    // of 16 bits are 4096 bytes.
    void Encode(const uint8_t* const* data, int frames) override {
        const qint64 n = qint64(frames) * channels_ * (bits_ / 8);
        file_.Write(data[0], n);
        dataBytes_ += n;
    }
    void Finish() override {
        // RIFF chunks start at even offsets, so an odd amount of data gets a pad byte. It is left
        // out of dataBytes_: the data chunk's size must not count it, while the RIFF size does.
        if (dataBytes_ & 1)
            file_.Write("\0", 1);
        const QByteArray h = Header(dataBytes_);
        file_.WriteAt(0, h.constData(), h.size());
        file_.Close();
    }

private:
    QByteArray Header(qint64 dataBytes) const {
        auto le32 = [](QByteArray& b, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.append(static_cast<char>((v >> (8 * i)) & 0xff));
        };
        auto le16 = [](QByteArray& b, uint16_t v) {
            b.append(static_cast<char>(v & 0xff));
            b.append(static_cast<char>(v >> 8));
        };
        // Holds the size to what the 32-bit fields can carry. At the limit of 4294967251 bytes the
        // RIFF size is 36 + 4294967251 + 1 = 4294967288, which still fits; longer data keeps that
        // figure in the header.
        const uint32_t data = static_cast<uint32_t>(std::min<qint64>(dataBytes, 0xFFFFFFFFLL - 44));
        const int align = channels_ * bits_ / 8;
        QByteArray h;
        h.append("RIFF");
        // The RIFF size counts everything after its own field, that is the 44-byte header less 8,
        // the data and the pad byte. Five data bytes give 42 here and 5 in the data chunk.
        le32(h, 36 + data + (data & 1));
        h.append("WAVEfmt ");
        le32(h, 16);
        // Format tag 1 is plain integer PCM, which goes with the 16-byte format chunk declared
        // before it.
        le16(h, 1);
        le16(h, static_cast<uint16_t>(channels_));
        le32(h, static_cast<uint32_t>(rate_));
        le32(h, static_cast<uint32_t>(rate_ * align));
        le16(h, static_cast<uint16_t>(align));
        le16(h, static_cast<uint16_t>(bits_));
        h.append("data");
        le32(h, data);
        return h;
    }
    OutFile file_;
    int rate_, channels_, bits_;
    qint64 dataBytes_ = 0;
};

// ---- Ogg Vorbis -------------------------------------------------------------

class VorbisEncoder : public Encoder {
public:
    // The library has to accept the settings before the file is created, so a refused combination
    // leaves no file behind. The three header packets are then written, and audio follows through
    // Encode and Finish.
    VorbisEncoder(const QString& path, int rate, int channels, int bitrate, int minBr, int maxBr, int quality,
                  const std::vector<QByteArray>& comments, int commentRoom) {
        // A rate of zero or less becomes 44100, others are held between 8000 and 192000. Callers
        // learn the values in use from Input.
        rate_ = rate > 0 ? std::clamp(rate, 8000, 192000) : 44100;
        channels_ = std::clamp(channels, 1, 2);
        vorbis_info_init(&vi_);
        if (!Setup(bitrate, minBr, maxBr, quality)) {
            vorbis_info_clear(&vi_);
            throw AudioError({MessageCode::OggEncoderRefused, {rate_, bitrate}});
        }
        try {
            file_ = std::make_unique<OutFile>(path);
        } catch (...) {
            // The destructor does not run for a constructor that throws, and open_ is still false,
            // so vi_ is cleared by hand.
            vorbis_info_clear(&vi_);
            throw;
        }
        vorbis_comment_init(&vc_);
        vorbis_comment_add_tag(&vc_, "ENCODER", "Sonvale");
        vorbis_analysis_init(&vd_, &vi_);
        vorbis_block_init(&vd_, &vb_);
        ogg_stream_init(&os_, 0x50564e53);
        ogg_packet h, hc, hcode;
        vorbis_analysis_headerout(&vd_, &vc_, &h, &hc, &hcode);
        ogg_stream_packetin(&os_, &h);
        // The file's tags go into the comment header here, with the audio.
        QByteArray own;
        // libogg copies a packet's bytes in ogg_stream_packetin, so own has to live just until
        // that call. The packet then borrows its memory, and the library's original stays with
        // vorbis_analysis_headerout's state.
        if (!comments.empty()) {
            own = CommentPacket(hc, comments, commentRoom);
            hc.packet = reinterpret_cast<unsigned char*>(own.data());
            hc.bytes = own.size();
        }
        // A Vorbis stream must begin with the identification, comment and setup headers in this
        // order.
        ogg_stream_packetin(&os_, &hc);
        ogg_stream_packetin(&os_, &hcode);
        // From here every library structure is initialised, and Clear may release them.
        open_ = true;
        try {
            ogg_page og;
            // Flushing forces out pages that are not full yet. The audio must start on a page of
            // its own, so the headers may not wait for more data.
            while (ogg_stream_flush(&os_, &og))
                WritePage(og);
        } catch (...) {
            Clear();
            throw;
        }
    }
    ~VorbisEncoder() override { Clear(); }
    // open_ drops first, so a second call, such as the destructor's, does nothing. The info
    // structure is cleared last because the analysis state refers to it.
    void Clear() {
        if (open_) {
            open_ = false;
            ogg_stream_clear(&os_);
            vorbis_block_clear(&vb_);
            vorbis_dsp_clear(&vd_);
            vorbis_comment_clear(&vc_);
            vorbis_info_clear(&vi_);
        }
    }
    EncoderInput Input() const override { return MakeInput(rate_, channels_, AV_SAMPLE_FMT_FLTP); }
    // The library lends the buffer, one float array per channel; vorbis_analysis_wrote then tells
    // it how many frames were filled in. The planar layout promised by Input is what lets each
    // channel be copied in one piece.
    void Encode(const uint8_t* const* data, int frames) override {
        float** buf = vorbis_analysis_buffer(&vd_, frames);
        for (int c = 0; c < channels_; ++c)
            std::memcpy(buf[c], data[c], sizeof(float) * static_cast<size_t>(frames));
        vorbis_analysis_wrote(&vd_, frames);
        Drain();
    }
    void Finish() override {
        // Zero frames mark the end of the stream. The library then releases its remaining blocks
        // and flags the last packet, which makes Drain flush the last page.
        vorbis_analysis_wrote(&vd_, 0);
        Drain();
        file_->Close();
    }

private:
    // A comment header with the library's vendor text and these fields, then ours.
    static QByteArray CommentPacket(const ogg_packet& library, const std::vector<QByteArray>& comments,
                                    int room) {
        auto le32 = [](QByteArray& out, quint32 v) {
            for (int i = 0; i < 4; ++i)
                out.append(static_cast<char>((v >> (8 * i)) & 0xff));
        };
        // The header begins with a type byte and "vorbis", 7 bytes, then a 4-byte little-endian
        // vendor length, so the vendor text starts at byte 11.
        const auto* p = library.packet;
        quint32 vendorLength = 0;
        if (library.bytes >= 11)
            vendorLength =
                quint32(p[7]) | (quint32(p[8]) << 8) | (quint32(p[9]) << 16) | (quint32(p[10]) << 24);
        // A length that reaches past the packet is taken as zero, so the copy below stays inside
        // it.
        if (11 + qint64(vendorLength) > library.bytes)
            vendorLength = 0;
        QByteArray out("\x03vorbis", 7);
        room = std::clamp(room, 0, 4096);
        // The spare room is declared as part of the vendor text: a vendor string of 40 bytes with
        // a room of 100 is stored as 140, the last 100 being spaces. Readers step over it with the
        // length, and the field list still begins where they expect it.
        le32(out, vendorLength + static_cast<quint32>(room));
        out.append(reinterpret_cast<const char*>(p + 11), static_cast<qsizetype>(vendorLength));
        out.append(QByteArray(room, ' '));
        // Our own ENCODER field unless the tags bring one.
        const bool hasEncoder = std::any_of(comments.begin(), comments.end(), [](const QByteArray& c) {
            // Vorbis field names ignore case, so "encoder=" counts too. The 8 is the length of the
            // name with its equals sign.
            return c.left(8).compare("ENCODER=", Qt::CaseInsensitive) == 0;
        });
        const QByteArray encoder("ENCODER=Sonvale");
        // The count must match the fields written below: three tags without an encoder field are
        // stored as four.
        le32(out, static_cast<quint32>(comments.size() + (hasEncoder ? 0 : 1)));
        for (const QByteArray& c : comments) {
            le32(out, static_cast<quint32>(c.size()));
            out.append(c);
        }
        if (!hasEncoder) {
            le32(out, static_cast<quint32>(encoder.size()));
            out.append(encoder);
        }
        out.append('\x01'); // framing bit
        return out;
    }

    // Managed bit rate first; values the library refuses (a minimum above the
    // nominal rate, 0 kbit/s, rates outside the mode's range) fall back step by step.
    bool Setup(int bitrate, int minBr, int maxBr, int quality) {
        // Each attempt starts from a fresh vi_, as a refused one may leave settings behind. On
        // failure of all attempts the constructor clears it.
        auto tryInit = [&](auto&& fn) {
            vorbis_info_clear(&vi_);
            vorbis_info_init(&vi_);
            return fn() == 0;
        };
        // A quality of zero or more wins over any bit rate and is given in thousandths, so 400
        // asks for 0.4. A negative one means that the bit rate decides.
        if (quality >= 0) {
            const float q = std::clamp(quality / 1000.0f, -0.1f, 1.0f);
            if (tryInit([&] { return vorbis_encode_init_vbr(&vi_, channels_, rate_, q); }))
                return true;
        } else if (bitrate > 0) {
            // The library wants minimum, nominal and maximum in rising order, with -1 for a bound
            // that is not set. Asked for 128 with a minimum of 160, the nominal rate goes up to
            // 160. Asked for 128 with a maximum of 96, the maximum goes up to 128. With neither
            // bound all three are the same.
            long nom = bitrate * 1000L;
            long lo = minBr > 0 ? minBr * 1000L : -1;
            long hi = maxBr > 0 ? maxBr * 1000L : -1;
            if (minBr <= 0 && maxBr <= 0)
                lo = hi = nom; // no VBR: hold the rate
            if (lo > 0 && lo > nom)
                nom = lo;
            if (hi > 0 && hi < nom)
                hi = nom;
            // The arguments run maximum, nominal, minimum.
            if (tryInit([&] { return vorbis_encode_init(&vi_, channels_, rate_, hi, nom, lo); }))
                return true;
            // Second try with the nominal rate as an average and no bounds, which leaves the
            // library more freedom.
            if (tryInit([&] { return vorbis_encode_init(&vi_, channels_, rate_, -1, nom, -1); }))
                return true;
        }
        // Nothing usable asked (0 kbit/s) or refused: a middle quality.
        for (float q : {0.3f, 0.0f, -0.1f})
            if (tryInit([&] { return vorbis_encode_init_vbr(&vi_, channels_, rate_, q); }))
                return true;
        return false;
    }
    // Carries finished blocks through analysis and bit rate management into packets, and packets
    // into pages. Pages are written when full; a part page waits in os_ for later packets.
    void Drain() {
        while (vorbis_analysis_blockout(&vd_, &vb_) == 1) {
            // No packet is asked for here: the block goes to the bit rate manager, which hands out
            // the packets in its place.
            vorbis_analysis(&vb_, nullptr);
            vorbis_bitrate_addblock(&vb_);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd_, &op)) {
                ogg_stream_packetin(&os_, &op);
                ogg_page og;
                while (ogg_stream_pageout(&os_, &og))
                    WritePage(og);
            }
        }
        ogg_page og;
        // True once the packet marked as last is in, and then the unfinished page has to go out as
        // well.
        if (ogg_stream_eos(&os_))
            while (ogg_stream_flush(&os_, &og))
                WritePage(og);
    }
    void WritePage(const ogg_page& og) {
        file_->Write(og.header, og.header_len);
        file_->Write(og.body, og.body_len);
    }
    // A pointer, not a plain member, because the file is opened in the middle of the constructor,
    // after Setup.
    std::unique_ptr<OutFile> file_;
    int rate_ = 44100, channels_ = 2;
    vorbis_info vi_{};
    vorbis_comment vc_{};
    vorbis_dsp_state vd_{};
    vorbis_block vb_{};
    ogg_stream_state os_{};
    bool open_ = false;
};

// ---- AMR narrow and wide band -------------------------------------------------

class AmrEncoder : public Encoder {
public:
    // The rate picks the codec: 16000 and above means wide band with modes 0 to 8, anything below
    // narrow band with 0 to 7. A frame is 20 ms in both, 320 samples at 16000 Hz or 160 at 8000
    // Hz.
    AmrEncoder(const QString& path, int rate, int mode) : file_(path), wide_(rate >= 16000) {
        mode_ = std::clamp(mode, 0, wide_ ? 8 : 7);
        frame_ = wide_ ? 320 : 160;
        // The zero turns off discontinuous transmission, so silence is coded as ordinary frames.
        state_ = wide_ ? E_IF_init() : Encoder_Interface_init(0);
        if (!state_)
            throw AudioError(Message(MessageCode::AmrEncoderInitFailed));
        // The AMR storage format is this magic line followed by the coded frames, with no sizes to
        // go back for.
        file_.Write(wide_ ? QByteArray("#!AMR-WB\n") : QByteArray("#!AMR\n"));
    }
    // The two libraries keep different states behind the same pointer, so wide_ must choose the
    // matching exit, as it chose the init.
    ~AmrEncoder() override {
        if (state_) {
            if (wide_)
                E_IF_exit(state_);
            else
                Encoder_Interface_exit(state_);
        }
    }
    // The codecs work at two fixed rates in mono. A source at 44100 Hz counts as wide and has to
    // be delivered here at 16000.
    EncoderInput Input() const override { return MakeInput(wide_ ? 16000 : 8000, 1, AV_SAMPLE_FMT_S16); }
    // Samples that do not fill a frame wait in pending_ for the next call. From 500 narrow-band
    // samples, three frames of 160 are coded and 20 remain. Erasing once after the loop spares
    // moving the rest for each frame.
    void Encode(const uint8_t* const* data, int frames) override {
        const auto* s = reinterpret_cast<const int16_t*>(data[0]);
        pending_.insert(pending_.end(), s, s + frames);
        size_t at = 0;
        while (pending_.size() - at >= static_cast<size_t>(frame_)) {
            EncodeFrame(pending_.data() + at);
            at += static_cast<size_t>(frame_);
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(at));
    }
    void Finish() override {
        if (!pending_.empty()) {
            // Encode leaves less than one frame behind, so this resize can only grow it. The
            // missing samples become silence.
            pending_.resize(static_cast<size_t>(frame_), 0);
            EncodeFrame(pending_.data());
            pending_.clear();
        }
        file_.Close();
    }

private:
    // Expects exactly frame_ samples. The largest frame either codec stores is 61 bytes, in wide
    // band mode 8, which fits the buffer.
    void EncodeFrame(int16_t* s) {
        unsigned char out[64];
        const int n = wide_ ? E_IF_encode(state_, mode_, s, out, 0)
                            : Encoder_Interface_Encode(state_, static_cast<Mode>(mode_), s, out, 0);
        if (n <= 0)
            throw AudioError(Message(MessageCode::AmrEncodeFailed));
        file_.Write(out, n);
    }
    OutFile file_;
    bool wide_;
    int mode_ = 4;
    int frame_ = 160;
    void* state_ = nullptr;
    std::vector<int16_t> pending_;
};

// ---- FFmpeg encoders (AAC, AC3, IMA ADPCM, WAV family, WMA) -----------------

// FFmpeg's own file protocol creates and truncates by name; the muxers write
// through this descriptor instead, opened the way every other writer opens.
struct FdIo {
    // Closed by CloseFdIo, which can report a failing close; the destructor closes readFd alone.
    int fd = -1;
    int readFd = -1; // the same file opened for reading, once a header is written again
    QByteArray path;
    // While set, long runs of UTF-16 spaces (an ASF header's room) are left as
    // holes, read back as zeros; the tags fill them later.
    bool roomHoles = false;
    // File ranges skipped as holes, the start included and the end not. Rewrite needs them to know
    // which zeros stand for spaces.
    std::vector<std::pair<off_t, off_t>> holes;
    ~FdIo() {
        if (readFd >= 0)
            ::close(readFd);
    }

#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int Write(void* opaque, const uint8_t* buf, int size)
#else
    static int Write(void* opaque, uint8_t* buf, int size)
#endif
    {
        auto* io = static_cast<FdIo*>(opaque);
        // A header written again at the end (ASF, WAV) writes only what changed.
        if (io->Rewrite(buf, size))
            return size;
        // Outside the header of a file with room, the bytes go straight to the end of what is
        // written.
        if (!io->roomHoles)
            return io->Append(buf, size);
        int done = 0;
        // Alternates between long runs of spaces, which are skipped, and everything else, which is
        // written. A run is judged within one buffer, so a long one can come in several pieces and
        // make several holes.
        while (done < size) {
            const int run = SpaceRun(buf + done, size - done);
            if (run >= kMinHole) {
                // Seeking forward without writing makes the hole. The file gets longer only when
                // something is written behind it.
                const off_t at = ::lseek(io->fd, 0, SEEK_CUR);
                if (at < 0 || ::lseek(io->fd, run, SEEK_CUR) < 0)
                    return AVERROR(errno);
                io->holes.emplace_back(at, at + run);
                done += run;
                continue;
            }
            // Gathers bytes up to the next run worth a hole, so they go out in one write. Shorter
            // runs of spaces are taken along, and at least one byte is, which keeps the loop
            // moving. Ten other bytes before 8192 bytes of spaces make a write of 10, then a hole
            // on the next round.
            int plain = std::max(run, 1);
            while (done + plain < size && SpaceRun(buf + done + plain, size - done - plain) < kMinHole)
                plain += std::max(SpaceRun(buf + done + plain, size - done - plain), 1);
            const int r = io->Append(buf + done, plain);
            if (r < 0)
                return r;
            done += plain;
        }
        return done;
    }
    static constexpr int kMinHole = 4096;
    // Bytes of "\x20\x00" pairs at p (an even count).
    static int SpaceRun(const uint8_t* p, int n) {
        // An odd byte at the end does not count: 20 00 20 00 20 gives 4.
        int k = 0;
        while (k + 1 < n && p[k] == 0x20 && p[k + 1] == 0x00)
            k += 2;
        return k;
    }
    // write may take less than it is given, so the rest is offered again. An interrupted call is
    // repeated, and a result of zero becomes an error because it would otherwise loop for good.
    int Append(const uint8_t* buf, int size) {
        int done = 0;
        while (done < size) {
            const ssize_t w = ::write(fd, buf + done, static_cast<size_t>(size - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return AVERROR(errno);
            }
            if (w == 0)
                return AVERROR(EIO);
            done += static_cast<int>(w);
        }
        return done;
    }
    // Over bytes the file has already: the runs that differ, and true; false
    // at the end of the file or when the old bytes cannot be read.
    bool Rewrite(const uint8_t* buf, int size) {
        struct stat st {};
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        // The whole block must lie within the file. One that crosses the end is refused as a whole
        // and written the ordinary way from the same position, since nothing has moved the file
        // offset yet.
        if (size <= 0 || at < 0 || ::fstat(fd, &st) != 0 || at + size > st.st_size)
            return false;
        // Opened at the first rewrite and kept for later ones. pread takes its own offset and
        // leaves the writing position of fd alone.
        if (readFd < 0)
            readFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        std::vector<uint8_t> old(static_cast<size_t>(size));
        if (readFd < 0 || ::pread(readFd, old.data(), old.size(), at) != size)
            return false;
        // A hole stands for the spaces it left out.
        for (const auto& [from, to] : holes)
            for (off_t p = std::max<off_t>(from, at); p < std::min<off_t>(to, at + size); ++p) {
                // The even bytes of a hole stand for 0x20 and the odd ones for 0x00, counted from
                // its start. In a hole from 1000, a zero on disk at 1002 equals a new 0x20 and is
                // left alone, so the hole survives. Any other new byte there still differs and is
                // written.
                const size_t k = size_t(p - at);
                if (old[k] == 0 && buf[k] == ((p - from) % 2 == 0 ? 0x20 : 0x00))
                    old[k] = buf[k];
            }
        // Finds each stretch of differing bytes and writes just that. With AABBA on disk and AACCA
        // to write, two bytes go out, at offset 2 of the block.
        for (int i = 0; i < size;) {
            if (old[size_t(i)] == buf[i]) {
                ++i;
                continue;
            }
            int j = i;
            while (j < size && old[size_t(j)] != buf[j])
                ++j;
            for (int done = i; done < j;) {
                const ssize_t w = ::pwrite(fd, buf + done, static_cast<size_t>(j - done), at + done);
                if (w <= 0 && errno != EINTR)
                    return false;
                if (w > 0)
                    done += static_cast<int>(w);
            }
            i = j;
        }
        // pwrite does not move the file offset, so it is set behind the block as a normal write
        // would have left it.
        return ::lseek(fd, at + size, SEEK_SET) >= 0;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        const int fd = static_cast<FdIo*>(opaque)->fd;
        // libavformat asks for the file size with this flag; the position must not change then.
        // The other extra flag, AVSEEK_FORCE, is masked out below because lseek does not know it.
        if (whence & AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
        }
        const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : int64_t(at);
    }
};

// On success the returned context holds the FdIo and its descriptor, and CloseFdIo releases them
// together. On failure the result is null and err holds an FFmpeg error code.
AVIOContext* OpenFdIo(const QString& path, int& err) {
    const int fd = outfile::OpenForWrite(QFile::encodeName(path).constData());
    if (fd < 0) {
        err = AVERROR(errno);
        return nullptr;
    }
    constexpr int kSize = 1 << 16;
    // Must come from av_malloc, because libavformat may replace the buffer with its own functions.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kSize));
    auto* io = new FdIo{fd, -1, QFile::encodeName(path), false, {}};
    AVIOContext* pb =
        buffer ? avio_alloc_context(buffer, kSize, 1, io, nullptr, &FdIo::Write, &FdIo::Seek) : nullptr;
    if (!pb) {
        // Without a context nothing owns the buffer, the descriptor or the FdIo, so each is
        // released here.
        av_free(buffer);
        ::close(fd);
        delete io;
        err = AVERROR(ENOMEM);
        return nullptr;
    }
    err = 0;
    return pb;
}

// Flushes and closes; the stream's first error, or a failing close, or 0.
int CloseFdIo(AVIOContext** pb) {
    // avio_context_free nulls the caller's pointer, so a second call ends here with 0.
    if (!*pb)
        return 0;
    // The last buffered bytes may fail to be written, so the error is read after the flush. An
    // earlier error takes precedence over one from closing.
    avio_flush(*pb);
    int err = (*pb)->error;
    auto* io = static_cast<FdIo*>((*pb)->opaque);
    if (::close(io->fd) != 0 && err >= 0)
        err = AVERROR(errno);
    delete io;
    // Freed through the context because the buffer may no longer be the one OpenFdIo allocated.
    av_freep(&(*pb)->buffer);
    avio_context_free(pb);
    return err < 0 ? err : 0;
}

// Source samples collect in fifo_ and leave it in frames of the size the encoder wants: SendFrame
// builds them, Send encodes and hands the packets to the muxer. ExpectFrames, if used, comes
// before the first Encode, and Finish completes the file. The muxer writes through FdIo.
class FFmpegEncoder : public Encoder {
public:
    FFmpegEncoder(const QString& path, const FFEncoderSetup& setup) : path_(path) {
        try {
            Open(setup);
        } catch (...) {
            // The destructor does not run when the constructor throws, so a partly opened encoder
            // is released here.
            Cleanup();
            throw;
        }
    }
    ~FFmpegEncoder() override { Cleanup(); }

private:
    void Open(const FFEncoderSetup& setup) {
        const QString& path = path_;
        av_log_set_level(AV_LOG_QUIET);
        const AVCodec* codec = avcodec_find_encoder_by_name(setup.codec.toLatin1().constData());
        if (!codec)
            throw AudioError({MessageCode::EncoderMissing, {setup.codec}});
        int err = avformat_alloc_output_context2(&oc_, nullptr, setup.muxer.toLatin1().constData(),
                                                 QFile::encodeName(path).constData());
        if (err < 0 || !oc_)
            throw AudioError({MessageCode::MuxerCreateFailed, {setup.muxer, AvErrorText(err)}}, err);

        cc_ = avcodec_alloc_context3(codec);
        cc_->sample_rate = setup.sampleRate;
        // A channel mask names the exact speakers and wins over the plain count.
        if (setup.channelMask)
            av_channel_layout_from_mask(&cc_->ch_layout, setup.channelMask);
        else
            av_channel_layout_default(&cc_->ch_layout, setup.channels);
        // Takes the encoder's first sample format, or 16-bit interleaved where its list has that.
        // An encoder offering planar float alone gets planar float, and Input passes it on to the
        // caller.
        cc_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        if (codec->sample_fmts)
            for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
                if (*f == AV_SAMPLE_FMT_S16)
                    cc_->sample_fmt = AV_SAMPLE_FMT_S16;
        if (setup.bitrate > 0)
            cc_->bit_rate = setup.bitrate;
        // FFmpeg uses -99 for a profile that is not set.
        if (setup.profile != -99)
            cc_->profile = setup.profile;
        if (setup.globalQuality >= 0) {
            cc_->flags |= AV_CODEC_FLAG_QSCALE;
            cc_->global_quality = setup.globalQuality;
        }
        // One tick is one sample frame, so timestamps are plain sample counts.
        cc_->time_base = AVRational{1, setup.sampleRate};
        // Has to be set before the encoder is opened, since it decides there whether its setup
        // data goes into the container's header or into the stream.
        if (oc_->oformat->flags & AVFMT_GLOBALHEADER)
            cc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (!setup.aacCoder.isEmpty())
            av_opt_set(cc_->priv_data, "aac_coder", setup.aacCoder.toLatin1().constData(), 0);
        err = avcodec_open2(cc_, codec, nullptr);
        if (err < 0)
            throw AudioError({MessageCode::EncoderRefused,
                              {setup.codec, setup.sampleRate, cc_->ch_layout.nb_channels,
                               qint64(setup.bitrate / 1000), AvErrorText(err)}},
                             err);
        st_ = avformat_new_stream(oc_, nullptr);
        // Copied after opening, when the encoder has filled in its setup data, block size and
        // frame size.
        avcodec_parameters_from_context(st_->codecpar, cc_);
        st_->time_base = cc_->time_base;
        oc_->pb = OpenFdIo(path, err);
        // Tells libavformat that the byte stream is ours, so it leaves closing it to CloseFdIo.
        // The file itself is created only now, after the encoder has accepted its settings.
        oc_->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (err < 0)
            throw CreateFailed(path, AvErrorText(err));
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "fflags", "+bitexact", 0);
        if (setup.muxer == QLatin1String("asf") && cc_->block_align > 0) {
            // ASF never splits an audio block over packets and pads what is left:
            // packets that hold whole blocks (11 bytes of packet header, 1 of
            // payload flags, 17 per payload) keep a 192 kbit/s file near 192, not 280.
            const int payload = cc_->block_align + 17;
            // Blocks of 1000 bytes need 1017 each. Three fit into 3188, so the packet size is 12 +
            // 3051 = 3063. A block too large for that still gets a packet of its own, through the
            // minimum of one.
            const int blocks = std::max(1, (3200 - 12) / payload);
            av_dict_set_int(&opts, "packet_size", std::clamp(12 + blocks * payload, 100, 65536), 0);
        }
        if (setup.muxer == QLatin1String("asf") && setup.asfRoom > 0) {
            // Room the tags take over later, in attributes of UTF-16 spaces
            // (each value's length is a 16-bit count of bytes), one name each.
            qint64 chars = std::min<qint64>(setup.asfRoom, 64 << 20) / 2;
            for (int i = 0; chars > 0; ++i) {
                // 30000 characters are 60000 bytes in UTF-16, below the 16-bit limit. A room of
                // 100000 bytes is 50000 characters, stored as one attribute of 30000 numbered 0
                // and one of 20000 numbered 1.
                const qint64 n = std::min<qint64>(chars, 30000);
                const QByteArray key = QByteArray(kAsfRoomKey) + QByteArray::number(i);
                av_dict_set(&oc_->metadata, key.constData(),
                            QByteArray(static_cast<qsizetype>(n), ' ').constData(), 0);
                chars -= n;
            }
        }
        oc_->flags |= AVFMT_FLAG_BITEXACT;
        auto* io = static_cast<FdIo*>(oc_->pb->opaque);
        io->roomHoles = setup.asfRoom > 0;
        err = avformat_write_header(oc_, &opts);
        av_dict_free(&opts);
        // The header may still sit in the stream's buffer. It has to reach FdIo::Write while
        // roomHoles is set, or its spaces would later be written out in full.
        if (err >= 0 && io->roomHoles)
            avio_flush(oc_->pb);
        io->roomHoles = false;
        if (err < 0)
            throw AudioError({MessageCode::FileHeaderWriteFailed, {path, AvErrorText(err)}}, err);
        if (oc_->pb->error < 0)
            throw AudioError({MessageCode::FileHeaderWriteFailed, {path, AvErrorText(oc_->pb->error)}},
                             oc_->pb->error);
        headerWritten_ = true;
        // Encoders without a fixed frame size take any amount; they are fed 4096 frames at a time.
        variable_ = cc_->frame_size <= 0 || (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        frameSize_ = variable_ ? 4096 : cc_->frame_size;
        // Says whether the last frame may be short. If not, SendFrame fills it up with silence.
        smallLast_ = (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0 || variable_;
        // The size is a starting point, since the queue grows when more is written than it holds.
        fifo_ = av_audio_fifo_alloc(cc_->sample_fmt, cc_->ch_layout.nb_channels, frameSize_ * 2);
        frame_ = av_frame_alloc();
        pkt_ = av_packet_alloc();
        if (!fifo_ || !frame_ || !pkt_)
            throw AudioError(Message(MessageCode::OutOfMemory));
        // MP4 keeps an edit list: silence put in front is cut again on decoding.
        leadIsTrimmed_ = setup.muxer == QLatin1String("ipod") || setup.muxer == QLatin1String("mp4");
        // This frame is not counted in lead_, so Send does not shift the timestamps for it.
        if (setup.primeOneFrame && !variable_)
            PushSilence(frameSize_);
    }

    // Silence into the queue, as if it came from the source.
    void PushSilence(int frames) {
        if (frames <= 0)
            return;
        // frame_ serves as scratch space here and is emptied again below, ready for SendFrame.
        av_frame_unref(frame_);
        frame_->nb_samples = frames;
        frame_->format = cc_->sample_fmt;
        av_channel_layout_copy(&frame_->ch_layout, &cc_->ch_layout);
        if (av_frame_get_buffer(frame_, 0) < 0)
            throw AudioError(Message(MessageCode::OutOfMemory));
        av_samples_set_silence(frame_->extended_data, 0, frames, cc_->ch_layout.nb_channels, cc_->sample_fmt);
        const int written =
            av_audio_fifo_write(fifo_, reinterpret_cast<void**>(frame_->extended_data), frames);
        av_frame_unref(frame_);
        if (written < frames)
            throw AudioError(Message(MessageCode::OutOfMemory));
    }

public:
    // Each pointer is null afterwards, so it can run after Finish or after a failed Open. It
    // writes no trailer: an encoder destroyed without Finish leaves an incomplete file. The byte
    // stream is closed first because avformat_free_context does not free a custom one.
    void Cleanup() {
        if (oc_) {
            if (oc_->pb)
                CloseFdIo(&oc_->pb);
            avformat_free_context(oc_);
            oc_ = nullptr;
        }
        avcodec_free_context(&cc_);
        if (fifo_)
            av_audio_fifo_free(fifo_);
        fifo_ = nullptr;
        av_frame_free(&frame_);
        av_packet_free(&pkt_);
    }
    EncoderInput Input() const override {
        EncoderInput in;
        in.sampleRate = cc_->sample_rate;
        av_channel_layout_copy(&in.layout, &cc_->ch_layout);
        in.sampleFormat = cc_->sample_fmt;
        return in;
    }
    void ExpectFrames(qint64 frames) override {
        // The decoder cuts the edit list's start exactly but keeps every sample
        // of the last frame: silence in front that fills the last frame up lets
        // the file end exactly where the source ends.
        if (!leadIsTrimmed_ || started_ || variable_ || frames <= 0)
            return;
        started_ = true;
        // With 1024 samples a frame and 2500 to come, 452 are left over, so 572 go in front and
        // the total is 3072, three full frames. The outer remainder turns a full frame of silence
        // into none when the source already fits.
        lead_ = static_cast<int>((frameSize_ - frames % frameSize_) % frameSize_);
        Guarded([&] { PushSilence(lead_); });
    }
    void Encode(const uint8_t* const* data, int frames) override {
        started_ = true;
        // The queue copies the samples, and full frames are encoded at once. What is left, less
        // than a frame, waits for the next call or for Finish.
        Guarded([&] {
            if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(const_cast<uint8_t**>(data)), frames) <
                frames)
                throw AudioError(Message(MessageCode::OutOfMemory));
            while (av_audio_fifo_size(fifo_) >= frameSize_)
                SendFrame(frameSize_);
        });
    }
    void Finish() override {
        Guarded([&] {
            // A frame never takes more than its size, whatever is left.
            while (av_audio_fifo_size(fifo_) > 0)
                SendFrame(std::min(av_audio_fifo_size(fifo_), frameSize_));
            // A null frame starts the encoder's draining: Send then receives the packets it still
            // holds until it reports the end.
            Send(nullptr);
            // A muxer may write its trailer without looking at the stream's state.
            CheckStream();
            int err = av_write_trailer(oc_);
            if (err >= 0)
                err = oc_->pb->error;
            // Closed before any throw, so the descriptor is released on failure as well. The
            // stream pointer is null afterwards, and Cleanup skips it.
            const int cerr = CloseFdIo(&oc_->pb);
            if (err < 0 || cerr < 0)
                throw WriteError(err < 0 ? err : cerr);
        });
    }

private:
    // After one failure the muxer and its stream are never touched again but
    // to free them.
    template <typename Fn> void Guarded(Fn&& fn) {
        if (failed_)
            throw AudioError({MessageCode::FileWriteClosed, {path_}});
        try {
            fn();
        } catch (...) {
            failed_ = true;
            throw;
        }
    }
    AudioError WriteError(int err) const {
        return AudioError({MessageCode::FileWriteFailed, {path_, AvErrorText(err)}}, err);
    }
    // The byte stream keeps its first write error; muxers do not always pass it on.
    void CheckStream() {
        if (oc_->pb && oc_->pb->error < 0)
            throw WriteError(oc_->pb->error);
    }
    // n must be no more than frameSize_ and no more than the queue holds. With 300 samples left, a
    // frame size of 1024 and no short last frame allowed, the frame has 1024 samples, the last 724
    // silent.
    void SendFrame(int n) {
        av_frame_unref(frame_);
        frame_->nb_samples = smallLast_ ? n : frameSize_;
        frame_->format = cc_->sample_fmt;
        frame_->sample_rate = cc_->sample_rate;
        av_channel_layout_copy(&frame_->ch_layout, &cc_->ch_layout);
        if (av_frame_get_buffer(frame_, 0) < 0)
            throw AudioError(Message(MessageCode::OutOfMemory));
        // The whole frame is silenced first, and the samples are then read over its beginning.
        if (!smallLast_ && n < frameSize_)
            av_samples_set_silence(frame_->extended_data, 0, frameSize_, cc_->ch_layout.nb_channels,
                                   cc_->sample_fmt);
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->extended_data), n);
        // Counts sample frames sent so far: 0, 1024, 2048 for frames of 1024.
        frame_->pts = pts_;
        pts_ += frame_->nb_samples;
        Send(frame_);
    }
    void Send(AVFrame* f) {
        int err = avcodec_send_frame(cc_, f);
        if (err < 0)
            throw AudioError({MessageCode::EncodeFailed, {AvErrorText(err)}}, err);
        // Takes packets until the encoder wants input or is finished. One frame may give none or
        // several, and emptying the encoder here lets it accept the next frame.
        for (;;) {
            err = avcodec_receive_packet(cc_, pkt_);
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
                break;
            if (err < 0)
                throw AudioError({MessageCode::EncodeFailed, {AvErrorText(err)}}, err);
            // The silence in front counts as encoder delay.
            if (lead_ > 0) {
                // With 572 silent frames in front, a packet at 0 moves to -572, so the source's
                // first sample lands 572 earlier than it was encoded. Both timestamps move by the
                // same amount and keep their order.
                if (pkt_->pts != AV_NOPTS_VALUE)
                    pkt_->pts -= lead_;
                if (pkt_->dts != AV_NOPTS_VALUE)
                    pkt_->dts -= lead_;
            }
            // The muxer may have chosen another time base while writing the header, so the
            // stream's current one is used and not the encoder's.
            av_packet_rescale_ts(pkt_, cc_->time_base, st_->time_base);
            pkt_->stream_index = st_->index;
            // Takes over the packet's data and leaves pkt_ blank for the next round, which is why
            // nothing is released here.
            err = av_interleaved_write_frame(oc_, pkt_);
            if (err < 0)
                throw WriteError(err);
            CheckStream();
        }
    }
    QString path_;
    AVFormatContext* oc_ = nullptr;
    AVCodecContext* cc_ = nullptr;
    // Belongs to oc_ and is freed with it; the other pointers are released by Cleanup one by one.
    AVStream* st_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    int frameSize_ = 4096;
    int64_t pts_ = 0;
    bool variable_ = false;
    bool smallLast_ = false;
    bool headerWritten_ = false;
    bool failed_ = false;
    bool leadIsTrimmed_ = false;
    bool started_ = false; // samples went in: the lead can no longer change
    int lead_ = 0;         // silent sample frames put in front of the source
};

} // namespace

// Other depths, 24 for example, fall back to 16 bits. The channel count is held between 1 and 8,
// and a rate of zero or less becomes 44100.
std::unique_ptr<Encoder> MakePcmWavEncoder(const QString& path, int rate, int channels, int bits) {
    if (bits != 8 && bits != 16 && bits != 32)
        bits = 16;
    return std::make_unique<PcmWavEncoder>(path, rate > 0 ? rate : 44100, std::clamp(channels, 1, 8), bits);
}
std::unique_ptr<Encoder> MakeVorbisEncoder(const QString& path, int rate, int channels, int bitrate,
                                           int minBitrate, int maxBitrate, int quality,
                                           const std::vector<QByteArray>& comments, int commentRoom) {
    return std::make_unique<VorbisEncoder>(path, rate, channels, bitrate, minBitrate, maxBitrate, quality,
                                           comments, commentRoom);
}
std::unique_ptr<Encoder> MakeAmrEncoder(const QString& path, int rate, int mode) {
    return std::make_unique<AmrEncoder>(path, rate, mode);
}
std::unique_ptr<Encoder> MakeFFmpegEncoder(const QString& path, const FFEncoderSetup& setup) {
    return std::make_unique<FFmpegEncoder>(path, setup);
}

} // namespace sonvale::audio::detail
