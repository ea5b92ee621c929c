// FLAC through libFLAC: its verify mode, seek table and STREAMINFO MD5 are the
// reasons for it over FFmpeg's encoder, which offers neither verify nor a seek table.
#include "Internal.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace sonvale::audio::detail {

namespace {

// Room after the metadata, so tags written after the audio fit in place. TagLib
// keeps padding up to 4 KiB (more only in files of over 400 KiB) and cuts a larger
// one back, moving the audio: so 4 KiB exactly.
constexpr unsigned kPadding = 4096;
// One seek point every ten seconds, as the reference tool does.
constexpr unsigned kSeekSpacingSeconds = 10;

// Takes interleaved 16- or 32-bit samples, passes them to libFLAC and lets its callbacks write the
// stream into an OutFile. The libFLAC encoder is set up by the first Encode or Finish, so
// ExpectFrames counts only before that. Exceptions raised inside a callback are parked in error_
// and rethrown once libFLAC has returned. Finish must come last, since it completes the headers
// and closes the file.
class FlacEncoder : public Encoder {
public:
    FlacEncoder(const QString& path, int rate, int channels, int bits, int level, bool verify,
                const std::vector<QByteArray>& comments)
        : rate_(rate), channels_(channels), bits_(bits == 24 ? 24 : 16), level_(std::clamp(level, 0, 8)),
          verify_(verify), comments_(comments) {
        // Checked before the OutFile is made, so refused settings never touch the path. Bits and
        // level need no check, as they are forced into range above: 20 bits becomes 16, level 12
        // becomes 8.
        if (rate_ < 1 || rate_ > 655350 || channels_ < 1 || channels_ > 8)
            throw AudioError({MessageCode::FlacEncoderRefused, {rate_, channels_, bits_}});
        file_ = std::make_unique<OutFile>(path);
    }
    ~FlacEncoder() override {
        // The encoder goes first: it holds pointers to the metadata blocks, not copies, and file_
        // still exists should it call back.
        if (enc_)
            FLAC__stream_encoder_delete(enc_);
        for (FLAC__StreamMetadata* m : metadata_)
            FLAC__metadata_object_delete(m);
    }
    EncoderInput Input() const override {
        EncoderInput in;
        in.sampleRate = rate_;
        av_channel_layout_default(&in.layout, channels_);
        // FFmpeg has no packed 24-bit sample format, so 24-bit audio arrives in the upper bits of
        // 32. Both formats are interleaved, which is why Encode reads data[0] alone.
        in.sampleFormat = bits_ == 24 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
        return in;
    }
    // 0 stands for an unknown length: Start then gives no estimate and writes no seek table.
    void ExpectFrames(qint64 frames) override { expected_ = std::max<qint64>(frames, 0); }
    void Encode(const uint8_t* const* data, int frames) override {
        Start();
        // Counts samples over all channels, while libFLAC is given the frame count: 4096 stereo
        // frames are 8192 samples here.
        const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
        samples_.resize(n);
        if (bits_ == 24) {
            // The resampler widens to 32 bits; the low byte carries nothing.
            const auto* in = reinterpret_cast<const int32_t*>(data[0]);
            // libFLAC wants the value right-aligned and sign-extended, which the arithmetic shift
            // keeps: 0x12345600 becomes 0x123456, and -256 becomes -1.
            for (size_t i = 0; i < n; ++i)
                samples_[i] = in[i] >> 8;
        } else {
            const auto* in = reinterpret_cast<const int16_t*>(data[0]);
            std::copy(in, in + n, samples_.begin());
        }
        const bool ok = FLAC__stream_encoder_process_interleaved(enc_, samples_.data(), unsigned(frames));
        Check(ok);
    }
    void Finish() override {
        // Without any Encode call this still sets the encoder up, so an empty source yields a FLAC
        // file with its headers.
        Start();
        // Encodes the last partial block and rewrites the headers through WriteCb and SeekCb, so
        // the file has to stay open until it returns.
        Check(FLAC__stream_encoder_finish(enc_));
        file_->Close();
    }

private:
    // Set up on the first samples: the seek table wants the length, told after construction.
    void Start() {
        if (enc_)
            return;
        enc_ = FLAC__stream_encoder_new();
        if (!enc_)
            throw std::bad_alloc();
        // The setters work only before the stream is initialised. The first refusal skips the rest
        // and ends in the exception at the bottom.
        bool ok = FLAC__stream_encoder_set_channels(enc_, unsigned(channels_)) &&
                  FLAC__stream_encoder_set_bits_per_sample(enc_, unsigned(bits_)) &&
                  FLAC__stream_encoder_set_sample_rate(enc_, unsigned(rate_)) &&
                  FLAC__stream_encoder_set_compression_level(enc_, unsigned(level_)) &&
                  FLAC__stream_encoder_set_verify(enc_, verify_); // the MD5 is always kept
        if (expected_ > 0)
            ok = ok && FLAC__stream_encoder_set_total_samples_estimate(enc_, FLAC__uint64(expected_));
        if (expected_ > 0) {
            FLAC__StreamMetadata* table = FLAC__metadata_object_new(FLAC__METADATA_TYPE_SEEKTABLE);
            if (table) {
                // From here metadata_ owns the block, so the destructor frees it even when a later
                // step throws.
                metadata_.push_back(table);
                // The points are reserved now and libFLAC fills in their offsets while encoding.
                // At 44100 Hz the spacing is 441000 samples, so three minutes (7938000 samples)
                // get 18 points, the first at sample 0.
                ok = ok &&
                     FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(
                         table, unsigned(rate_) * kSeekSpacingSeconds, FLAC__uint64(expected_)) &&
                     FLAC__metadata_object_seektable_template_sort(table, true);
            }
        }
        // Pictures before the comment: a comment that grows later (the album
        // gain) then takes from the padding and moves nothing.
        FLAC__StreamMetadata* comment = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
        for (const QByteArray& c : comments_) {
            if (c.startsWith("METADATA_BLOCK_PICTURE=")) {
                // 23 is the length of the prefix. A picture that does not parse is left out
                // without failing the encode.
                if (FLAC__StreamMetadata* pic = PictureBlock(QByteArray::fromBase64(c.mid(23))))
                    metadata_.push_back(pic);
                continue;
            }
            FLAC__StreamMetadata_VorbisComment_Entry entry{
                FLAC__uint32(c.size()), reinterpret_cast<FLAC__byte*>(const_cast<char*>(c.constData()))};
            // The entry only points into c, so libFLAC is told to copy it. An entry it finds
            // illegal clears ok and refuses the whole encoder, unlike a bad picture.
            if (comment)
                ok = ok && FLAC__metadata_object_vorbiscomment_append_comment(comment, entry, true);
        }
        if (comment)
            metadata_.push_back(comment);
        FLAC__StreamMetadata* padding = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
        if (padding) {
            padding->length = kPadding;
            metadata_.push_back(padding);
        }
        ok = ok && FLAC__stream_encoder_set_metadata(enc_, metadata_.data(), unsigned(metadata_.size()));
        // Initialising already writes the metadata through WriteCb, so a full disk can show up
        // here; Rethrow puts that cause ahead of the general refusal.
        if (!ok || FLAC__stream_encoder_init_stream(enc_, &FlacEncoder::WriteCb, &FlacEncoder::SeekCb,
                                                    &FlacEncoder::TellCb, nullptr,
                                                    this) != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            Rethrow();
            throw AudioError({MessageCode::FlacEncoderRefused, {rate_, channels_, bits_}});
        }
    }
    // A PICTURE block from its body, as METADATA_BLOCK_PICTURE carries it; null when malformed.
    static FLAC__StreamMetadata* PictureBlock(const QByteArray& b) {
        qsizetype at = 0;
        // Reads a big-endian number and moves at past it; with fewer than four bytes left it
        // returns false and moves nothing.
        auto be32 = [&](quint32& v) {
            if (at + 4 > b.size())
                return false;
            v = (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) |
                (quint32(uchar(b[at + 2])) << 8) | quint32(uchar(b[at + 3]));
            at += 4;
            return true;
        };
        quint32 type = 0, mimeLength = 0, descLength = 0, width = 0, height = 0, depth = 0, colors = 0,
                dataLength = 0;
        // Each length is checked against the bytes left before it is used, with at already past
        // the length field itself.
        if (!be32(type) || !be32(mimeLength) || at + qsizetype(mimeLength) > b.size())
            return nullptr;
        const QByteArray mime = b.mid(at, mimeLength);
        at += mimeLength;
        if (!be32(descLength) || at + qsizetype(descLength) > b.size())
            return nullptr;
        const QByteArray desc = b.mid(at, descLength);
        at += descLength;
        if (!be32(width) || !be32(height) || !be32(depth) || !be32(colors) || !be32(dataLength) ||
            at + qsizetype(dataLength) > b.size())
            return nullptr;
        FLAC__StreamMetadata* p = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PICTURE);
        if (!p)
            return nullptr;
        // Picture types end at 20, so a larger number is stored as 20.
        p->data.picture.type = FLAC__StreamMetadata_Picture_Type(std::min<quint32>(type, 20));
        p->data.picture.width = width;
        p->data.picture.height = height;
        p->data.picture.depth = depth;
        p->data.picture.colors = colors;
        QByteArray mimeZ = mime, descZ = desc;
        // The setters copy the bytes and keep the block's length in step, which plain assignment
        // would not.
        if (!FLAC__metadata_object_picture_set_mime_type(p, mimeZ.data(), true) ||
            !FLAC__metadata_object_picture_set_description(p, reinterpret_cast<FLAC__byte*>(descZ.data()),
                                                           true) ||
            !FLAC__metadata_object_picture_set_data(
                p, reinterpret_cast<FLAC__byte*>(const_cast<char*>(b.constData() + at)), dataLength, true)) {
            FLAC__metadata_object_delete(p);
            return nullptr;
        }
        return p;
    }
    void Check(bool ok) {
        // The parked exception comes first because it holds the file's own reason; libFLAC's state
        // only tells that a callback failed.
        Rethrow();
        if (!ok)
            throw AudioError({MessageCode::FlacEncodeFailed,
                              {QString::fromLatin1(FLAC__stream_encoder_get_resolved_state_string(enc_))}});
    }
    void Rethrow() {
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }

    // libFLAC writes forward and, when it finishes, seeks back to fill in
    // STREAMINFO (length, MD5) and the seek table.
    static FLAC__StreamEncoderWriteStatus WriteCb(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                  size_t bytes, uint32_t, uint32_t, void* self) {
        auto* e = static_cast<FlacEncoder*>(self);
        try {
            // At the end the bytes are appended, elsewhere they overwrite. With end_ at 1000000, a
            // seek to 26 and 16 bytes of MD5 go through WriteAt, leaving pos_ at 42 and end_
            // unchanged.
            if (e->pos_ == e->end_)
                e->file_->Write(buffer, qint64(bytes));
            else
                e->file_->WriteAt(e->pos_, buffer, qint64(bytes));
            e->pos_ += qint64(bytes);
            e->end_ = std::max(e->end_, e->pos_);
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        } catch (...) {
            // An exception must not unwind through libFLAC's C code, so it is kept here and only a
            // status goes back.
            e->error_ = std::current_exception();
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        }
    }
    static FLAC__StreamEncoderSeekStatus SeekCb(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* self) {
        auto* e = static_cast<FlacEncoder*>(self);
        // Seeking only records the position for the next WriteCb. Going past the end is refused,
        // as it would leave a gap.
        if (qint64(offset) > e->end_)
            return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        e->pos_ = qint64(offset);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }
    static FLAC__StreamEncoderTellStatus TellCb(const FLAC__StreamEncoder*, FLAC__uint64* offset,
                                                void* self) {
        *offset = FLAC__uint64(static_cast<FlacEncoder*>(self)->pos_);
        // libFLAC learns from this where STREAMINFO and the seek table landed, so pos_ must match
        // the bytes written.
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }

    int rate_, channels_, bits_, level_;
    bool verify_;
    qint64 expected_ = 0;
    std::unique_ptr<OutFile> file_;
    FLAC__StreamEncoder* enc_ = nullptr;
    // Owned here, in the order the blocks are written.
    std::vector<FLAC__StreamMetadata*> metadata_;
    std::vector<FLAC__int32> samples_;
    std::vector<QByteArray> comments_;
    // Where the next write goes, and the file's length so far; pos_ never exceeds end_.
    qint64 pos_ = 0, end_ = 0;
    std::exception_ptr error_;
};

} // namespace

std::unique_ptr<Encoder> MakeFlacEncoder(const QString& path, int rate, int channels, int bits, int level,
                                         bool verify, const std::vector<QByteArray>& comments) {
    return std::make_unique<FlacEncoder>(path, rate, channels, bits, level, verify, comments);
}

} // namespace sonvale::audio::detail
