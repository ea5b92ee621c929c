// Opus in Ogg through libopusenc: it resamples to 48 kHz itself, keeps the
// source's rate in the header, and sets pre-skip and the last page's granule
// position so that a decoder gives back exactly the samples written.
#include "Internal.h"

#include <opusenc.h>

#include <algorithm>
#include <exception>

namespace sonvale::audio::detail {

namespace {

// Samples enter through Encode as interleaved float, libopusenc turns them into Ogg pages, and the
// pages come back through WriteCb into file_. The library holds a raw pointer to this object as
// callback context, so the object must stay at one address for as long as enc_ lives.
class OpusEncoder : public Encoder {
public:
    OpusEncoder(const QString& path, int rate, int channels, const OpusSettings& s)
        : rate_(std::clamp(rate, 1000, 768000)), channels_(std::clamp(channels, 1, 8)) {
        // Must exist before the encoder is created, since WriteCb writes through it.
        file_ = std::make_unique<OutFile>(path);
        comments_ = ope_comments_create();
        if (!comments_)
            throw std::bad_alloc();
        ope_comments_add(comments_, "ENCODER", "Sonvale");
        static const OpusEncCallbacks callbacks{&OpusEncoder::WriteCb, &OpusEncoder::CloseCb};
        int err = OPE_OK;
        // Mapping family 1 carries 3 to 8 channels in the Vorbis order, as FFmpeg lays them out.
        enc_ = ope_encoder_create_callbacks(&callbacks, this, comments_, rate_, channels_,
                                            channels_ > 2 ? 1 : 0, &err);
        if (!enc_ || err != OPE_OK)
            throw AudioError(
                {MessageCode::OpusEncoderRefused, {rate_, channels_, QString::fromUtf8(ope_strerror(err))}});
        const int app =
            s.Application == OpusApplication::Voip ? OPUS_APPLICATION_VOIP : OPUS_APPLICATION_AUDIO;
        const bool vbr = s.Mode != OpusMode::CBR;
        const bool constrained = s.Mode == OpusMode::ConstrainedVBR;
        // Bitrate is in kbit/s and libopus takes bit/s: 128 becomes 128000, and 600 is clamped to
        // 510000. The VBR constraint is set only when VBR is on.
        if (ope_encoder_ctl(enc_, OPUS_SET_APPLICATION(app)) != OPE_OK ||
            ope_encoder_ctl(enc_, OPUS_SET_BITRATE(std::clamp(s.Bitrate, 6, 510) * 1000)) != OPE_OK ||
            ope_encoder_ctl(enc_, OPUS_SET_VBR(vbr ? 1 : 0)) != OPE_OK ||
            (vbr && ope_encoder_ctl(enc_, OPUS_SET_VBR_CONSTRAINT(constrained ? 1 : 0)) != OPE_OK))
            throw AudioError({MessageCode::OpusEncoderRefused, {rate_, channels_, QStringLiteral("ctl")}});
    }
    ~OpusEncoder() override {
        if (enc_)
            ope_encoder_destroy(enc_);
        if (comments_)
            ope_comments_destroy(comments_);
    }
    // The format is packed, not planar, so Encode finds all channels in data[0].
    EncoderInput Input() const override {
        EncoderInput in;
        in.sampleRate = rate_;
        av_channel_layout_default(&in.layout, channels_);
        in.sampleFormat = AV_SAMPLE_FMT_FLT;
        return in;
    }
    void Encode(const uint8_t* const* data, int frames) override {
        Check(ope_encoder_write_float(enc_, reinterpret_cast<const float*>(data[0]), frames));
    }
    void Finish() override {
        // Draining pushes the last pages through WriteCb, so the file can be closed only
        // afterwards.
        Check(ope_encoder_drain(enc_));
        file_->Close();
    }

private:
    // The library call is evaluated as the argument, so an exception caught by WriteCb during that
    // call is already in error_. It is rethrown ahead of the library's own code because it names
    // the real cause; std::exchange clears it so that it is reported once.
    void Check(int err) {
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
        if (err != OPE_OK)
            throw AudioError({MessageCode::OpusEncodeFailed, {QString::fromUtf8(ope_strerror(err))}});
    }
    // An exception must not unwind through the C library's frames. It is parked in error_ and the
    // nonzero return tells the library that the write failed.
    static int WriteCb(void* self, const unsigned char* ptr, opus_int32 len) {
        auto* e = static_cast<OpusEncoder*>(self);
        try {
            e->file_->Write(ptr, len);
            return 0;
        } catch (...) {
            e->error_ = std::current_exception();
            return 1;
        }
    }
    // Nothing to do here: Finish closes file_ itself, where an exception can reach the caller.
    static int CloseCb(void*) { return 0; }

    int rate_, channels_;
    std::unique_ptr<OutFile> file_;
    OggOpusComments* comments_ = nullptr;
    OggOpusEnc* enc_ = nullptr;
    std::exception_ptr error_;
};

} // namespace

std::unique_ptr<Encoder> MakeOpusEncoder(const QString& path, int rate, int channels, const OpusSettings& s) {
    return std::make_unique<OpusEncoder>(path, rate, channels, s);
}

} // namespace sonvale::audio::detail
