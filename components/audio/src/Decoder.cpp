// Decoding of every input to interleaved PCM through FFmpeg: 16-bit, or 32-bit
// for a source of deeper integer samples when the caller keeps them.
#include "Internal.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libswresample/swresample.h>
}

namespace sonvale::audio::detail {

// The buffer starts zeroed, and av_strerror puts a generic text in it for codes it does not know,
// so the result is a terminated string either way.
QString AvErrorText(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

namespace {

// Size field of the "data" chunk of a RIFF WAVE file; 0 when unknown or unset.
qint64 DeclaredWavDataBytes(const QString& path) {
    QFile f(path);
    quint32 size = 0;
    if (!f.open(QIODevice::ReadOnly) || !FindWavData(f, nullptr, size))
        return 0;
    // All ones is what a writer that could not seek back leaves in the field. Other values are
    // widened to 64 bits, so sizes above 2 GiB stay positive.
    return size == 0xFFFFFFFFu ? 0 : qint64(size);
}

// FFmpeg's free functions want the address of a pointer in order to null it. The by-value
// parameter of these deleters supplies one, and the unique_ptr drops its own copy itself.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Relies on FFmpeg numbering its PCM codecs in one block that ends before the first ADPCM id. PCM
// inside a WAV gets a fixed name; other codecs show their short name in capitals, so "flac"
// becomes "FLAC", and "?" stands for an id without a descriptor.
QString KindName(const AVCodecParameters* par, const AVFormatContext* fmt) {
    const AVCodecDescriptor* desc = avcodec_descriptor_get(par->codec_id);
    QString codec = desc ? QString::fromLatin1(desc->name).toUpper() : QStringLiteral("?");
    if (par->codec_id >= AV_CODEC_ID_PCM_S16LE && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT &&
        QString::fromLatin1(fmt->iformat->name) == QLatin1String("wav"))
        return QStringLiteral("WAV PCM");
    return codec;
}

// The constructor opens the file, picks the audio stream, settles the output format and estimates
// the length. Read then pulls packets on demand: Pump reads one, Drain takes the frames it yields,
// and Append converts them into buffer_, from which Read cuts whole sample frames. Length is an
// estimate until the end of the data has been reached, when Read sets it to the real count.
class FFDecoder : public Decoder {
public:
    FFDecoder(const QString& path, bool keepDepth) {
        const QFileInfo fi(path);
        if (!fi.exists() || !fi.isFile())
            throw AudioError({MessageCode::FileMissing, {path}});
        if (fi.size() == 0)
            throw AudioError({MessageCode::FileEmpty, {path}});

        // avformat_open_input frees the context itself when it fails, so fmt_ takes ownership
        // after success only. From then on a throw from this constructor releases it through the
        // member.
        AVFormatContext* raw = nullptr;
        int err = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
        if (err < 0)
            throw AudioError({MessageCode::AudioUnrecognised, {path, AvErrorText(err)}}, err);
        fmt_.reset(raw);
        err = avformat_find_stream_info(raw, nullptr);
        if (err < 0)
            throw AudioError({MessageCode::AudioFormatInfoUnreadable, {path, AvErrorText(err)}}, err);
        const AVCodec* codec = nullptr;
        // A negative result is an FFmpeg error code, which is why stream_ is passed on as the code
        // of the exception.
        stream_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec)
            throw AudioError({MessageCode::NoAudioStream, {path}}, stream_);
        AVStream* st = raw->streams[stream_];
        const AVCodecParameters* par = st->codecpar;
        if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)
            throw AudioError({MessageCode::AudioFormatUnknown, {path}});

        dec_.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(dec_.get(), par);
        err = avcodec_open2(dec_.get(), codec, nullptr);
        if (err < 0)
            throw AudioError({MessageCode::DecoderOpenFailed, {path, AvErrorText(err)}}, err);

        isPcm_ = par->codec_id >= AV_CODEC_ID_PCM_S16LE && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
        format.SampleRate = par->sample_rate;
        format.Channels = par->ch_layout.nb_channels;
        // Lossy decoders give float: only integer samples wider than 16 bits are worth keeping.
        const bool s32 = dec_->sample_fmt == AV_SAMPLE_FMT_S32 || dec_->sample_fmt == AV_SAMPLE_FMT_S32P;
        // The decoder's own figure wins over the container's. A 24-bit source decoded to 32-bit
        // samples reports 24 and is kept deep; one reporting 16 is reduced to 16-bit output. Zero
        // means the width is unknown, and then the 32 bits are kept.
        const int rawBits =
            dec_->bits_per_raw_sample > 0 ? dec_->bits_per_raw_sample : par->bits_per_raw_sample;
        deep_ = keepDepth && s32 && (rawBits == 0 || rawBits > 16);
        outFormat_ = deep_ ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
        format.BitsPerSample = deep_ ? 32 : 16;
        format.BlockAlign = format.Channels * format.BitsPerSample / 8;
        int64_t br = par->bit_rate > 0 ? par->bit_rate : raw->bit_rate;
        format.Bitrate = br > 0 ? static_cast<int>(std::lround(br / 1000.0)) : 0;

        // The stream's duration counts in its own time base, the container's in AV_TIME_BASE
        // units. A stream duration of 441000 at 1/44100 is 10 seconds, which gives 441000 frames
        // again at 44100 Hz. A negative value here means neither is known.
        double seconds = -1;
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            seconds = st->duration * av_q2d(st->time_base);
        else if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0)
            seconds = raw->duration / double(AV_TIME_BASE);
        // Must be set before the counting below, because CountFrames names the file in its error.
        path_ = path;
        if (par->codec_id == AV_CODEC_ID_MP3) {
            // An MP3's duration counts the encoder's delay and padding, which
            // decoding cuts: the packets say how much.
            format.Length = CountPacketFrames();
        } else if (seconds >= 0) {
            format.Length = static_cast<qint64>(std::llround(seconds * format.SampleRate));
        } else {
            // No duration in the container: count the frames once.
            format.Length = CountFrames();
        }
        if (isPcm_ && QString::fromLatin1(raw->iformat->name) == QLatin1String("wav") &&
            par->block_align > 0) {
            // A WAV cut short still declares its full data size: keep that as
            // the length, so the end of the data shows the file is incomplete.
            const qint64 declared = DeclaredWavDataBytes(path);
            // With 4-byte blocks a declared size of 1764000 bytes means 441000 frames. If the
            // container reports 88200 frames because the rest is gone, the larger figure stays,
            // and Read can notice the gap at the end.
            if (declared > 0)
                format.Length = std::max<qint64>(format.Length, declared / par->block_align);
        }
        format.Position = 0;
        format.Kind = KindName(par, raw);
        format.Description = {
            MessageCode::DescribeDecoded,
            {format.Kind, format.SampleRate, ChannelsText(format.Channels), format.Bitrate}};

        // Bytes of one output sample frame: 4 for 16-bit stereo, 8 for 32-bit stereo. The
        // arithmetic on buffer_ is in multiples of it.
        frameBytes_ = format.BlockAlign;
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        // Comes last because it uses outFormat_, the channel count and the sample format the
        // decoder holds after any counting pass.
        SetupSwr();
    }

    // Decodes until the request can be met or the input ends, so a short or empty result means the
    // end of the data. Each call moves Position on by the frames it cut from the buffer.
    QByteArray Read(qint64 frames) override {
        const qint64 want = frames * frameBytes_;
        while (static_cast<qint64>(buffer_.size()) - offset_ < want && !eof_)
            Pump();
        const qint64 have = static_cast<qint64>(buffer_.size()) - offset_;
        // Division and multiplication round down to whole frames: 10 bytes at 4 bytes a frame give
        // 8, and the rest stays in the buffer.
        const qint64 n = std::min(want, have) / frameBytes_ * frameBytes_;
        QByteArray out(reinterpret_cast<const char*>(buffer_.data() + offset_), static_cast<qsizetype>(n));
        offset_ += n;
        // Consumed bytes are dropped once more than 1 MiB has piled up, since erasing moves
        // everything behind them and would be costly on each small read.
        if (offset_ > (1 << 20)) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + offset_);
            offset_ = 0;
        }
        format.Position += n / frameBytes_;
        // PCM that stops more than a tenth of a second before its expected length counts as cut
        // short. At 44100 Hz the tolerance is 4410 frames; within it, or for other codecs, the
        // length is corrected to what was delivered.
        if (eof_ && offset_ >= static_cast<qint64>(buffer_.size())) {
            if (isPcm_ && format.Position + format.SampleRate / 10 < format.Length)
                throw AudioError({MessageCode::AudioTruncated, {format.Position, format.Length}});
            format.Length = format.Position; // the end of the data
        } else if (format.Position >= format.Length) {
            // Keeps Position below Length while data may still follow, so a low estimate does not
            // look like the end.
            format.Length = format.Position + 1; // the estimate was short
        }
        return out;
    }

private:
    // Builds a converter for sample format and channel layout; the rate is the same on both sides,
    // so frame counts do not change. Append calls it again when the decoder switches its sample
    // format.
    void SetupSwr() {
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, format.Channels);
        SwrContext* s = nullptr;
        AVChannelLayout inLayout;
        if (av_channel_layout_copy(&inLayout, &dec_->ch_layout) < 0 ||
            inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, format.Channels);
        int err = swr_alloc_set_opts2(&s, &outLayout, outFormat_, format.SampleRate, &inLayout,
                                      dec_->sample_fmt, format.SampleRate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        // Until swr_ takes it over, the context belongs to this function and has to be freed here.
        // A failed allocation skips swr_init.
        if (err < 0 || swr_init(s) < 0) {
            swr_free(&s);
            throw AudioError(Message(MessageCode::SampleConverterFailed), err);
        }
        swr_.reset(s);
        swrFormat_ = dec_->sample_fmt;
    }

    void Append(const AVFrame* f) {
        if (f->sample_rate != format.SampleRate || f->ch_layout.nb_channels != format.Channels)
            return; // a stream that changes its format mid-way: keep the first
        // Some decoders change their sample format during the stream. SetupSwr reads the input
        // format from dec_, so it is updated first; outFormat_ stays as it was, and the bytes
        // already buffered match those that follow.
        if (f->format != swrFormat_) {
            dec_->sample_fmt = static_cast<AVSampleFormat>(f->format);
            SetupSwr();
        }
        // The buffer grows by the most the frame can give and then shrinks to what was converted:
        // 1152 stereo 16-bit frames add 4608 bytes. A conversion error counts as zero frames and
        // restores the old size.
        const size_t old = buffer_.size();
        buffer_.resize(old + static_cast<size_t>(f->nb_samples) * frameBytes_);
        uint8_t* outp = buffer_.data() + old;
        const int got = swr_convert(swr_.get(), &outp, f->nb_samples,
                                    const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        buffer_.resize(old + static_cast<size_t>(std::max(got, 0)) * frameBytes_);
        decodedAny_ = decodedAny_ || got > 0;
    }

    // Takes frames until the decoder reports a negative code, whether it wants more input, is
    // finished or has failed. Emptying it after each packet leaves room for the next one.
    void Drain() {
        for (;;) {
            const int r = avcodec_receive_frame(dec_.get(), frame_.get());
            if (r < 0)
                break;
            Append(frame_.get());
            av_frame_unref(frame_.get());
        }
    }

    // Handles one packet per call; packets of other streams are read and dropped.
    void Pump() {
        const int r = av_read_frame(fmt_.get(), packet_.get());
        if (r < 0) {
            // A null packet tells the decoder that no more input comes, so it releases the frames
            // it was holding back. Any failure to read ends the stream this way, not just a
            // regular end of file.
            avcodec_send_packet(dec_.get(), nullptr);
            Drain();
            eof_ = true;
            // A stream that gave no sample at all is an error. Refused packets are reported as
            // corruption, otherwise the message carries the reader's own reason.
            if (!decodedAny_)
                throw AudioError(
                    errors_ ? Message(MessageCode::NoDecodableAudioCorrupt, {path_})
                            : Message(MessageCode::NoDecodableAudioBecause, {path_, AvErrorText(r)}));
            return;
        }
        if (packet_->stream_index == stream_) {
            // A refused packet is counted and decoding goes on with the next, so a damaged spot
            // does not end the whole file.
            if (avcodec_send_packet(dec_.get(), packet_.get()) < 0)
                ++errors_;
            Drain();
        }
        av_packet_unref(packet_.get());
    }

    // The frames the packets hold, less what their side data says to skip;
    // no decoding.
    qint64 CountPacketFrames() {
        AVPacket* pkt = av_packet_alloc();
        const AVStream* st = fmt_->streams[stream_];
        const int rate = st->codecpar->sample_rate;
        qint64 total = 0;
        while (av_read_frame(fmt_.get(), pkt) >= 0) {
            if (pkt->stream_index == stream_ && pkt->duration > 0) {
                // Packet durations are turned into sample frames: 368640 ticks of 1/14112000 s are
                // 1152 frames at 44100 Hz.
                total += av_rescale_q(pkt->duration, st->time_base, AVRational{1, rate});
                size_t size = 0;
                const uint8_t* skip = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
                // The side data starts with two little-endian 32-bit counts, the samples to cut at
                // the front and at the end. A packet of 1152 frames with 1105 and 0 adds 47 to the
                // total.
                if (skip && size >= 8)
                    total -= qint64(AV_RL32(skip)) + qint64(AV_RL32(skip + 4));
            }
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
        // Counting ran the demuxer to the end. Going back to the start and emptying the decoder
        // lets Read begin with the first packet.
        av_seek_frame(fmt_.get(), stream_, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(dec_.get());
        return std::max<qint64>(total, 0);
    }

    // Decodes the whole stream once and throws the samples away, so it takes as long as a full
    // decode. The position is put back afterwards, as in CountPacketFrames.
    qint64 CountFrames() {
        AVPacket* pkt = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        qint64 total = 0;
        int packets = 0;
        while (av_read_frame(fmt_.get(), pkt) >= 0) {
            if (pkt->stream_index == stream_) {
                ++packets;
                if (avcodec_send_packet(dec_.get(), pkt) >= 0)
                    while (avcodec_receive_frame(dec_.get(), f) >= 0)
                        total += f->nb_samples;
            }
            av_packet_unref(pkt);
        }
        // Both are raw pointers and are freed before the throw further down can leave the
        // function.
        av_packet_free(&pkt);
        av_frame_free(&f);
        av_seek_frame(fmt_.get(), stream_, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(dec_.get());
        // No packets at all is an empty (but valid) file; packets that decode
        // to nothing are damage.
        if (total == 0 && packets > 0)
            throw AudioError({MessageCode::NoDecodableAudio, {path_}});
        return total;
    }

    // Members are destroyed in reverse order, so the converter, frame, packet and decoder go
    // before the container they were opened from.
    std::unique_ptr<AVFormatContext, FormatCloser> fmt_;
    std::unique_ptr<AVCodecContext, CodecCloser> dec_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    std::unique_ptr<AVFrame, FrameFree> frame_;
    std::unique_ptr<SwrContext, SwrFree> swr_;
    // The input format swr_ was built for; Append compares each frame with it.
    AVSampleFormat swrFormat_ = AV_SAMPLE_FMT_NONE;
    AVSampleFormat outFormat_ = AV_SAMPLE_FMT_S16;
    bool deep_ = false;
    // Interleaved output bytes. Those before offset_ have been handed out, those from offset_ on
    // are waiting for Read.
    std::vector<uint8_t> buffer_;
    qint64 offset_ = 0;
    int stream_ = -1;
    int frameBytes_ = 4;
    int errors_ = 0;
    bool eof_ = false;
    bool isPcm_ = false;
    bool decodedAny_ = false;
    QString path_;
};

} // namespace

// The suffix alone decides for vox, before the content is looked at. voxRate matters to that
// branch only, and keepDepth to the FFmpeg one.
std::unique_ptr<Decoder> OpenDecoder(const QString& path, int voxRate, bool keepDepth) {
    if (QFileInfo(path).suffix().compare(QLatin1String("vox"), Qt::CaseInsensitive) == 0)
        return OpenVoxDecoder(path, voxRate);
    // A null pointer means this reader does not take the file, which then goes to FFmpeg.
    if (auto wav = OpenPcmWavDecoder(path))
        return wav;
    av_log_set_level(AV_LOG_QUIET);
    return std::make_unique<FFDecoder>(path, keepDepth);
}

} // namespace sonvale::audio::detail
