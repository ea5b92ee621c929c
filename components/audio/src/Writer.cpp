// The one place where source PCM is resampled and mixed for an encoder.
#include "Internal.h"

#include "sonvale/outfile/OutputFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libswresample/swresample.h>
}

namespace sonvale::audio::detail {

AudioError WriteFailed(const QString& path, int err) {
    return AudioError({MessageCode::FileWriteFailed, {path, QString::fromLocal8Bit(std::strerror(err))}},
                      err);
}

namespace {
// Smaller writes gather up to this size, so many short encoder packets cost one system call.
constexpr size_t kOutBuffer = 1 << 16;
} // namespace

OutFile::OutFile(const QString& path) : path_(path) {
    fd_ = outfile::OpenForWrite(QFile::encodeName(path).constData());
    if (fd_ < 0) {
        // Saved at once, because the calls that build the message may change errno.
        const int err = errno;
        throw AudioError({MessageCode::FileCreateFailed, {path, QString::fromLocal8Bit(std::strerror(err))}},
                         err);
    }
    buf_.reserve(kOutBuffer);
}

OutFile::~OutFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Shared end of a failed file: the buffered bytes are dropped, later writes are refused and Close
// does nothing more.
void OutFile::Fail(int err) {
    failed_ = true;
    buf_.clear();
    throw WriteFailed(path_, err);
}

// write() may take fewer bytes than asked, so the loop goes on with the rest. An interrupted call
// is repeated; a result of 0 becomes EIO, since errno says nothing then and the loop would not
// advance.
void OutFile::Raw(const char* p, qint64 n) {
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, static_cast<size_t>(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (w == 0)
            Fail(EIO);
        p += w;
        n -= w;
    }
}

void OutFile::Flush() {
    if (buf_.empty())
        return;
    const std::vector<char> pending = std::move(buf_);
    // A moved-from vector has no promised content, and its capacity went with the move: hence
    // clear and reserve.
    buf_.clear();
    buf_.reserve(kOutBuffer);
    Raw(pending.data(), static_cast<qint64>(pending.size()));
}

void OutFile::Write(const void* data, qint64 bytes) {
    if (failed_ || fd_ < 0)
        throw AudioError({MessageCode::FileWriteClosed, {path_}});
    const auto* p = static_cast<const char*>(data);
    // With 60000 bytes held, 10000 more would pass 65536, so the held bytes go out first. A block
    // of 65536 or more then skips the buffer, which keeps the order.
    if (buf_.size() + static_cast<size_t>(bytes) > kOutBuffer) {
        Flush();
        if (static_cast<size_t>(bytes) >= kOutBuffer) {
            Raw(p, bytes);
            return;
        }
    }
    buf_.insert(buf_.end(), p, p + bytes);
}

void OutFile::WriteAt(qint64 offset, const void* data, qint64 bytes) {
    if (failed_ || fd_ < 0)
        throw AudioError({MessageCode::FileWriteClosed, {path_}});
    // Buffered bytes belong at the old position, so they must go out before the position moves and
    // the end is measured.
    Flush();
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0 || ::lseek(fd_, offset, SEEK_SET) < 0)
        Fail(errno);
    Raw(static_cast<const char*>(data), bytes);
    if (::lseek(fd_, end, SEEK_SET) < 0)
        Fail(errno);
}

void OutFile::Skip(qint64 bytes) {
    if (failed_ || fd_ < 0)
        throw AudioError({MessageCode::FileWriteClosed, {path_}});
    Flush();
    if (bytes > 0 && ::lseek(fd_, bytes, SEEK_CUR) < 0)
        Fail(errno);
}

void OutFile::Close() {
    if (failed_ || fd_ < 0)
        return;
    Flush();
    const int fd = fd_;
    // Given up before close(), so the destructor cannot close the same number twice, when it may
    // already belong to another file.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        Fail(errno);
}

PcmWriter::PcmWriter(std::unique_ptr<Encoder> encoder, int sourceRate, int sourceChannels, int sourceBits)
    : encoder_(std::move(encoder)), target_(encoder_->Input()),
      sourceRate_(sourceRate > 0 ? sourceRate : 44100),
      sourceChannels_(sourceChannels > 0 ? sourceChannels : 2),
      sourceFormat_(sourceBits == 32 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16),
      frameBytes_(sourceChannels_ * av_get_bytes_per_sample(sourceFormat_)) {
    AVChannelLayout in;
    av_channel_layout_default(&in, sourceChannels_);
    // When rate, sample format and layout all match, swr_ stays null and Convert passes the PCM on
    // unchanged.
    const bool same = sourceRate_ == target_.sampleRate && target_.sampleFormat == sourceFormat_ &&
                      av_channel_layout_compare(&in, &target_.layout) == 0;
    if (!same) {
        int err = swr_alloc_set_opts2(&swr_, &target_.layout, target_.sampleFormat, target_.sampleRate, &in,
                                      sourceFormat_, sourceRate_, 0, nullptr);
        if (err >= 0)
            err = swr_init(swr_);
        if (err < 0) {
            // The destructor does not run when a constructor throws, so the resampler is released
            // here.
            swr_free(&swr_);
            av_channel_layout_uninit(&in);
            throw AudioError({MessageCode::ResamplerInitFailed, {AvErrorText(err)}}, err);
        }
    }
    av_channel_layout_uninit(&in);
    const int planes = av_sample_fmt_is_planar(target_.sampleFormat) ? target_.layout.nb_channels : 1;
    out_.resize(static_cast<size_t>(planes));
}

PcmWriter::~PcmWriter() {
    swr_free(&swr_);
    av_channel_layout_uninit(&target_.layout);
}

// For 44137 frames from 44100 to 48000 Hz, 48040.27 is announced as 48041.
void PcmWriter::ExpectSourceFrames(qint64 frames) {
    // The resampler gives out the source's duration rounded up, its delay
    // flushed at the end.
    encoder_->ExpectFrames(swr_ ? av_rescale_rnd(frames, target_.sampleRate, sourceRate_, AV_ROUND_UP)
                                : frames);
}

void PcmWriter::Convert(const uint8_t* in, int frames) {
    if (!swr_) {
        if (frames > 0)
            encoder_->Encode(&in, frames);
        return;
    }
    // The room needed covers the frames the resampler still holds and the new ones: 16 held and
    // 65536 new at double the rate give 131104, plus 16 spare.
    const int64_t delay = swr_get_delay(swr_, sourceRate_);
    const int cap =
        static_cast<int>(av_rescale_rnd(delay + frames, target_.sampleRate, sourceRate_, AV_ROUND_UP)) + 16;
    const int bytesPerSample = av_get_bytes_per_sample(target_.sampleFormat);
    const int perPlane = av_sample_fmt_is_planar(target_.sampleFormat) ? 1 : target_.layout.nb_channels;
    std::vector<uint8_t*> ptrs;
    for (auto& plane : out_) {
        plane.resize(static_cast<size_t>(cap) * bytesPerSample * perPlane);
        ptrs.push_back(plane.data());
    }
    const int got = swr_convert(swr_, ptrs.data(), cap, in ? &in : nullptr, in ? frames : 0);
    if (got < 0)
        throw AudioError({MessageCode::ResampleFailed, {AvErrorText(got)}}, got);
    if (got > 0)
        encoder_->Encode(ptrs.data(), got);
}

void PcmWriter::Write(const char* data, qint64 bytes) {
    if (closed_ || failed_)
        throw AudioError(Message(MessageCode::FileWriteClosedNoName));

    try {
        WriteFrames(data, bytes);
    } catch (...) {
        // After a failure in the middle of a block the stream has a gap, so no later write may
        // follow.
        failed_ = true;
        throw;
    }
}

void PcmWriter::WriteFrames(const char* data, qint64 bytes) {
    const int frameBytes = frameBytes_;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    // Finish a frame split over two blocks first.
    if (!carry_.empty()) {
        // A block may be too short to finish the frame; it then just adds to carry_ and nothing is
        // converted.
        const qint64 need = std::min<qint64>(frameBytes - static_cast<qint64>(carry_.size()), bytes);
        carry_.insert(carry_.end(), p, p + need);
        p += need;
        bytes -= need;
        if (static_cast<int>(carry_.size()) == frameBytes) {
            Convert(carry_.data(), 1);
            carry_.clear();
        }
    }
    const qint64 frames = bytes / frameBytes;
    // Bounds the output buffers and keeps the frame count within int.
    constexpr qint64 kChunk = 1 << 16;
    for (qint64 done = 0; done < frames; done += kChunk) {
        const int n = static_cast<int>(std::min(kChunk, frames - done));
        Convert(p + done * frameBytes, n);
    }
    const qint64 rest = bytes - frames * frameBytes;
    if (rest > 0)
        carry_.insert(carry_.end(), p + frames * frameBytes, p + bytes);
}

void PcmWriter::Close() {
    if (closed_)
        return;
    // Set before the draining, so a Finish that throws is not run a second time. Bytes of an
    // unfinished frame left in carry_ are not encoded.
    closed_ = true;
    // After a failed write the encoder is only released, never drained.
    if (failed_)
        return;
    // A null input drains the resampler's tail, which must reach the encoder before it finishes.
    if (swr_)
        Convert(nullptr, 0);
    encoder_->Finish();
}

} // namespace sonvale::audio::detail
