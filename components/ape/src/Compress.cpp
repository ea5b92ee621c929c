// WAV -> APE 3990.
#include "ApeDsp.h"
#include "ApeFormat.h"
#include "ApeIo.h"
#include "Checksums.h"
#include "sonvale/apelib/ApeLib.h"
#include "sonvale/outfile/OutputFile.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sonvale::apelib {

using namespace detail;

namespace {

// Headers longer than this are not WAV headers worth keeping.
constexpr std::uint64_t kMaxWavHeaderBytes = 16u << 20;

struct WavInput {
    std::vector<std::uint8_t> header; // every byte before the PCM, "data" chunk header included
    std::uint64_t pcmBytes = 0;
    std::uint64_t tailBytes = 0; // bytes after the PCM, kept verbatim
    int channels = 0;
    int bits = 0;
    std::uint32_t sampleRate = 0;
    int blockAlign = 0;
};

int ParseWav(std::FILE* f, std::uint64_t fileSize, WavInput& w) {
    std::uint8_t riff[12];
    if (fileSize < 12 || std::fread(riff, 1, 12, f) != 12)
        return kErrorInvalidInputFile;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return kErrorInvalidInputFile;
    w.header.assign(riff, riff + 12);
    bool haveFmt = false;
    int formatTag = 0;
    std::uint64_t pos = 12;
    for (;;) {
        std::uint8_t chunk[8];
        if (pos + 8 > fileSize || pos + 8 > kMaxWavHeaderBytes || std::fread(chunk, 1, 8, f) != 8)
            return kErrorInvalidInputFile;
        const std::uint32_t size = GetLe32(chunk + 4);
        w.header.insert(w.header.end(), chunk, chunk + 8);
        pos += 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt)
                return kErrorInvalidInputFile;
            w.pcmBytes = std::min<std::uint64_t>(size, fileSize - pos);
            w.pcmBytes -= w.pcmBytes % std::uint64_t(w.blockAlign);
            w.tailBytes = fileSize - pos - w.pcmBytes;
            break;
        }
        const std::uint64_t skip = std::uint64_t(size) + (size & 1);
        if (pos + skip > fileSize || pos + skip > kMaxWavHeaderBytes)
            return kErrorInvalidInputFile;
        const std::size_t at = w.header.size();
        w.header.resize(at + skip);
        if (std::fread(w.header.data() + at, 1, skip, f) != skip)
            return kErrorIoRead;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16)
                return kErrorInvalidInputFile;
            const std::uint8_t* p = w.header.data() + at;
            formatTag = GetLe16(p);
            w.channels = GetLe16(p + 2);
            w.sampleRate = GetLe32(p + 4);
            w.blockAlign = GetLe16(p + 12);
            w.bits = GetLe16(p + 14);
            if (formatTag == 0xFFFE && size >= 40)
                formatTag = GetLe16(p + 24); // sub-format GUID starts with the format tag
            haveFmt = true;
        }
        pos += skip;
    }
    if (formatTag != 1)
        return kErrorUnsupportedFileType;
    if (w.bits != 16)
        return kErrorUnsupportedBitDepth;
    if (w.channels != 1 && w.channels != 2)
        return kErrorUnsupportedChannelCount;
    if (w.sampleRate == 0)
        return kErrorUnsupportedSampleRate;
    if (w.blockAlign != w.channels * 2)
        return kErrorInvalidInputFile;
    if (w.pcmBytes == 0)
        return kErrorInputFileTooSmall;
    if (w.tailBytes > 0xFFFFFFFFu || w.pcmBytes / std::uint64_t(w.blockAlign) > 0xFFFFFFFFu)
        return kErrorInputFileTooLarge;
    return kSuccess;
}

inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// Encodes frames of one file; every frame starts from a fresh state. The
// stages run one after the other over the whole frame: input conversion,
// prediction, NN filters, then the range coder.
class FrameEncoder {
public:
    FrameEncoder(int level, int channels)
        : channels_(channels), nnX_(level, ActiveSimdPath()), nnY_(level, ActiveSimdPath()),
          stereo_(PickStereoFrameFn(level, ActiveSimdPath())) {}

    void Encode(const std::uint8_t* raw, std::uint32_t blocks, std::vector<std::uint8_t>& out) {
        const std::size_t n = blocks;
        const std::uint32_t crc = Crc32Update(0xFFFFFFFFu, raw, n * channels_ * 2) ^ 0xFFFFFFFFu;
        // x[-1] is the first block's "last X": zero.
        x_.resize(n + 1);
        y_.resize(n);
        rx_.resize(n);
        std::int32_t* x = x_.data() + 1;
        std::int32_t* y = y_.data();
        x_[0] = 0;

        std::uint32_t flags = 0;
        if (channels_ == 1) {
            std::uint32_t any = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::int32_t s = Sample(raw, i);
                x[i] = s;
                any |= std::uint32_t(s);
            }
            if (any == 0)
                flags = kFrameMonoSilence;
        } else {
            std::uint32_t any = 0, differ = 0;
            std::size_t i = 0;
#if defined(__SSE2__)
            // Four blocks at a time: each 32-bit lane is one block, the first
            // channel in its low half (x86 is little-endian).
            __m128i anyV = _mm_setzero_si128(), differV = _mm_setzero_si128();
            for (; i + 4 <= n; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + 4 * i));
                const __m128i ch0 = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
                const __m128i ch1 = _mm_srai_epi32(v, 16);
                const __m128i side = _mm_sub_epi32(ch1, ch0);
                // side / 2, rounding toward zero
                const __m128i half = _mm_srai_epi32(_mm_add_epi32(side, _mm_srli_epi32(side, 31)), 1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(y + i), side);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(x + i), _mm_add_epi32(ch0, half));
                anyV = _mm_or_si128(anyV, v);
                differV = _mm_or_si128(differV, _mm_xor_si128(ch0, ch1));
            }
            alignas(16) std::uint32_t lanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), anyV);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), differV);
            any = lanes[0] | lanes[1] | lanes[2] | lanes[3];
            differ = lanes[4] | lanes[5] | lanes[6] | lanes[7];
#endif
            for (; i < n; ++i) {
                const std::int32_t ch0 = Sample(raw, 2 * i);
                const std::int32_t ch1 = Sample(raw, 2 * i + 1);
                y[i] = ch1 - ch0;
                x[i] = ch0 + y[i] / 2;
                any |= std::uint32_t(ch0 | ch1);
                differ |= std::uint32_t(ch0 ^ ch1);
            }
            if (any == 0)
                flags = kFrameStereoSilence | kFramePseudoStereo;
            else if (differ == 0)
                flags = kFramePseudoStereo; // then x is the first channel
        }
        std::uint32_t crcWord = crc >> 1;
        if (flags != 0)
            crcWord |= 0x80000000u;
        PutBe32(out, crcWord);
        if (flags != 0)
            PutBe32(out, flags);

        predX_.Reset();
        predY_.Reset();
        nnX_.Reset();
        nnY_.Reset();
        const bool silent = channels_ == 1 ? flags == kFrameMonoSilence
                                           : (flags & kFrameStereoSilence) == kFrameStereoSilence;
        std::int32_t* rx = rx_.data();
        if (silent) {
            EncodeResiduals(nullptr, 0, out); // the coder's closing bytes only
        } else if (channels_ == 1 || flags == kFramePseudoStereo) {
            predX_.EncodeBlock<false>(x, nullptr, rx, n);
            nnX_.EncodeBlock(rx, n);
            EncodeResiduals(rx, n, out);
        } else {
            ResidualEncoder rc(out);
            StereoFrameJob job{x, y, n, &predY_, &predX_, {}, {}, &rc};
            nnY_.Lend(job.nnY);
            nnX_.Lend(job.nnX);
            stereo_(job);
            nnY_.TakeBack(job.nnY);
            nnX_.TakeBack(job.nnX);
            rc.Finish();
        }
    }

private:
    static std::int32_t Sample(const std::uint8_t* raw, std::size_t i) {
        return std::int16_t(std::uint16_t(raw[2 * i] | raw[2 * i + 1] << 8));
    }

    int channels_;
    std::vector<std::int32_t> x_, y_, rx_;
    Predictor predX_, predY_;
    NNChain nnX_, nnY_;
    StereoFrameFn stereo_;
};

// One frame on its way through the pool: the calling thread fills raw and
// blocks, a worker fills stream and then sets ready.
struct FrameSlot {
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> stream;
    std::uint32_t blocks = 0;
    bool ready = false; // guarded by the pool's mutex
};

// Worker threads encoding submitted frames, each with its own encoder. Frames
// are independent, so any worker may take any frame; the calling thread takes
// queued frames too while it waits, and writes them back in order. Slots are
// reused round-robin, which bounds the memory to a few frames whatever the
// file's length.
class EncoderPool {
public:
    EncoderPool(int threads, int level, int channels, std::size_t slots) : slots_(slots) {
        try {
            for (int t = 0; t < threads; ++t)
                workers_.emplace_back([this, level, channels] { Work(level, channels); });
        } catch (const std::system_error&) {
            // fewer threads than asked; the caller falls back to one when there are none
        }
    }
    ~EncoderPool() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_)
            t.join();
    }
    bool Running() const { return !workers_.empty(); }
    FrameSlot& Slot(std::uint32_t frame) { return slots_[frame % slots_.size()]; }
    // The slot's raw and blocks must be filled in.
    void Submit(std::uint32_t frame) {
        {
            std::lock_guard lock(mutex_);
            Slot(frame).ready = false;
            queue_.push_back(frame);
        }
        wake_.notify_one();
    }
    // Waits until the frame is encoded, meanwhile encoding queued frames on
    // the calling thread with its own encoder; false when a worker ran out
    // of memory.
    bool Wait(std::uint32_t frame, FrameEncoder& encoder) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (failed_)
                return false;
            if (Slot(frame).ready)
                return true;
            if (queue_.empty()) {
                done_.wait(lock);
                continue;
            }
            const std::uint32_t next = queue_.front();
            queue_.pop_front();
            lock.unlock();
            FrameSlot& slot = Slot(next);
            slot.stream.clear();
            encoder.Encode(slot.raw.data(), slot.blocks, slot.stream);
            lock.lock();
            slot.ready = true;
        }
    }

private:
    void Work(int level, int channels) {
        try {
            FrameEncoder encoder(level, channels);
            for (;;) {
                std::uint32_t frame = 0;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
                    if (quit_)
                        return;
                    frame = queue_.front();
                    queue_.pop_front();
                }
                FrameSlot& slot = Slot(frame);
                slot.stream.clear();
                encoder.Encode(slot.raw.data(), slot.blocks, slot.stream);
                {
                    std::lock_guard lock(mutex_);
                    slot.ready = true;
                }
                done_.notify_all();
            }
        } catch (const std::bad_alloc&) {
            {
                std::lock_guard lock(mutex_);
                failed_ = true;
            }
            done_.notify_all();
        }
    }

    std::vector<FrameSlot> slots_;
    std::mutex mutex_;
    std::condition_variable wake_; // workers: a frame was queued or the pool closes
    std::condition_variable done_; // caller: a frame is encoded
    std::deque<std::uint32_t> queue_;
    bool quit_ = false;
    bool failed_ = false;
    std::vector<std::thread> workers_; // last: started after, joined before the rest
};

// Writes the output and removes it again unless Commit() was reached.
class OutputFile {
public:
    explicit OutputFile(const char* name) : name_(name), file_(outfile::OpenStreamForWrite(name)) {}
    ~OutputFile() {
        if (file_ && !committed_) {
            file_.reset();
            std::error_code ec;
            std::filesystem::remove(name_, ec);
        }
    }
    std::FILE* get() const { return file_.get(); }
    bool Write(const void* data, std::size_t size) {
        return size == 0 || std::fwrite(data, 1, size, file_.get()) == size;
    }
    bool Commit() {
        committed_ = std::fclose(file_.release()) == 0;
        return committed_;
    }

private:
    std::filesystem::path name_;
    FilePtr file_;
    bool committed_ = false;
};

void Report(std::atomic<int>* percentDone, ProgressCallback progress, int value) {
    if (percentDone)
        percentDone->store(value);
    if (progress)
        progress(value);
}

} // namespace

namespace {

// More threads than this gain nothing on any machine we know.
constexpr int kMaxThreads = 64;

// Opens and parses the input WAV.
int OpenWav(const char* wavName, FilePtr& in, WavInput& wav) {
    in.reset(std::fopen(wavName, "rb"));
    if (!in)
        return kErrorInvalidInputFile;
    std::error_code ec;
    const std::uint64_t inSize = std::filesystem::file_size(wavName, ec);
    if (ec)
        return kErrorIoRead;
    if (const int rc = ParseWav(in.get(), inSize, wav); rc != kSuccess)
        return rc;
    if (wav.header.size() > 0xFFFFFFFFu)
        return kErrorInputFileTooLarge;
    return kSuccess;
}

// The header fields known before the first frame is encoded.
ApeInfo PlanFrames(const WavInput& wav, int level) {
    ApeInfo info;
    info.level = std::uint16_t(level);
    info.formatFlags = 0;
    info.blocksPerFrame = BlocksPerFrame(level);
    const std::uint64_t totalBlocks = wav.pcmBytes / std::uint64_t(wav.blockAlign);
    info.totalFrames = std::uint32_t((totalBlocks + info.blocksPerFrame - 1) / info.blocksPerFrame);
    info.finalFrameBlocks =
        std::uint32_t(totalBlocks - std::uint64_t(info.totalFrames - 1) * info.blocksPerFrame);
    info.bitsPerSample = 16;
    info.channels = std::uint16_t(wav.channels);
    info.sampleRate = wav.sampleRate;
    info.seekTableBytes = info.totalFrames * 4;
    info.headerDataBytes = std::uint32_t(wav.header.size());
    info.terminatingBytes = std::uint32_t(wav.tailBytes);
    return info;
}

// The input's PCM, frame after frame, and the caller's stop flag.
class FrameSource {
public:
    FrameSource(std::FILE* in, const ApeInfo& info, int blockAlign, const std::atomic<int>* killFlag)
        : in_(in), info_(info), blockAlign_(blockAlign), killFlag_(killFlag) {}
    std::uint32_t Frames() const { return info_.totalFrames; }
    std::size_t FrameBytes() const { return std::size_t(info_.blocksPerFrame) * blockAlign_; }
    std::uint32_t Blocks(std::uint32_t frame) const {
        return frame + 1 == info_.totalFrames ? info_.finalFrameBlocks : info_.blocksPerFrame;
    }
    bool Stopped() const { return killFlag_ && killFlag_->load() != 0; }
    // The next frame's PCM; frames are read in order.
    bool Read(std::uint32_t frame, std::vector<std::uint8_t>& raw) const {
        const std::size_t bytes = std::size_t(Blocks(frame)) * blockAlign_;
        return std::fread(raw.data(), 1, bytes, in_) == bytes;
    }

private:
    std::FILE* in_;
    const ApeInfo& info_;
    int blockAlign_;
    const std::atomic<int>* killFlag_;
};

// The APE file as it is written: room for descriptor, header and seek table
// first, then the frames in order, the WAV's trailing bytes, and at last the
// real descriptor, header and seek table over the room left for them.
class ApeFileWriter {
public:
    ApeFileWriter(const char* apeName, ApeInfo& info, std::atomic<int>* percentDone,
                  ProgressCallback progress)
        : out_(apeName), info_(info), seekTable_(info.seekTableBytes, 0),
          firstFrame_(info.FirstFrameOffset()), percentDone_(percentDone), progress_(progress) {}

    bool Opened() const { return out_.get() != nullptr; }

    bool Begin(const std::vector<std::uint8_t>& wavHeader) {
        const std::vector<std::uint8_t> placeholder(kDescriptorBytes + kHeaderBytes, 0);
        if (!out_.Write(placeholder.data(), placeholder.size()) ||
            !out_.Write(seekTable_.data(), seekTable_.size()) ||
            !out_.Write(wavHeader.data(), wavHeader.size()))
            return false;
        md5_.Update(wavHeader.data(), wavHeader.size());
        return true;
    }

    // Seek entry, packed words, MD5 and progress of the next frame in order.
    bool WriteFrame(std::uint32_t frame, const std::vector<std::uint8_t>& stream) {
        PutLe32(&seekTable_[frame * 4], std::uint32_t(firstFrame_ + packer_.StreamOffset()));
        fileBytes_.clear();
        packer_.Put(stream.data(), stream.size(), fileBytes_);
        if (!out_.Write(fileBytes_.data(), fileBytes_.size()))
            return false;
        md5_.Update(fileBytes_.data(), fileBytes_.size());
        Report(percentDone_, progress_, int(std::uint64_t(frame + 1) * 100000 / info_.totalFrames));
        return true;
    }

    // After the last frame: the packer's last word, then the WAV's trailing bytes, verbatim.
    int EndFrames(std::FILE* in, std::uint64_t tailBytes) {
        fileBytes_.clear();
        packer_.Close(fileBytes_);
        if (!out_.Write(fileBytes_.data(), fileBytes_.size()))
            return kErrorIoWrite;
        md5_.Update(fileBytes_.data(), fileBytes_.size());
        info_.frameDataBytes = packer_.Written();

        std::vector<std::uint8_t> chunk(1 << 16);
        for (std::uint64_t left = tailBytes; left > 0;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(left, chunk.size()));
            if (std::fread(chunk.data(), 1, n, in) != n)
                return kErrorIoRead;
            if (!out_.Write(chunk.data(), n))
                return kErrorIoWrite;
            md5_.Update(chunk.data(), n);
            left -= n;
        }
        return kSuccess;
    }

    // Descriptor, header and seek table into their room; the file is kept from here on.
    int Finish() {
        if (firstFrame_ + info_.frameDataBytes > 0xFFFFFFFFu)
            return kErrorInputFileTooLarge; // seek entries are 32-bit
        const auto header = SerializeHeader(info_);
        md5_.Update(header.data(), header.size());
        md5_.Update(seekTable_.data(), seekTable_.size());
        info_.md5 = md5_.Final();
        const auto descriptor = SerializeDescriptor(info_);
        if (std::fseek(out_.get(), 0, SEEK_SET) != 0 || !out_.Write(descriptor.data(), descriptor.size()) ||
            !out_.Write(header.data(), header.size()) || !out_.Write(seekTable_.data(), seekTable_.size()))
            return kErrorIoWrite;
        if (!out_.Commit())
            return kErrorIoWrite;
        return kSuccess;
    }

private:
    OutputFile out_;
    ApeInfo& info_;
    std::vector<std::uint8_t> seekTable_;
    const std::uint64_t firstFrame_;
    Md5 md5_;
    WordPacker packer_;
    std::vector<std::uint8_t> fileBytes_;
    std::atomic<int>* percentDone_;
    ProgressCallback progress_;
};

// Read, encode and write one frame after the other on the calling thread.
int EncodeInTurn(const FrameSource& source, FrameEncoder& encoder, ApeFileWriter& out) {
    std::vector<std::uint8_t> raw(source.FrameBytes());
    std::vector<std::uint8_t> stream;
    for (std::uint32_t frame = 0; frame < source.Frames(); ++frame) {
        if (source.Stopped())
            return kErrorUserStoppedProcessing;
        if (!source.Read(frame, raw))
            return kErrorIoRead;
        stream.clear();
        encoder.Encode(raw.data(), source.Blocks(frame), stream);
        if (!out.WriteFrame(frame, stream))
            return kErrorIoWrite;
    }
    return kSuccess;
}

// Read ahead while one of slots is free, then write the oldest frame once encoded.
int EncodeInPool(const FrameSource& source, EncoderPool& pool, std::uint32_t slots, FrameEncoder& encoder,
                 ApeFileWriter& out) {
    std::uint32_t submitted = 0;
    for (std::uint32_t frame = 0; frame < source.Frames(); ++frame) {
        for (; submitted < source.Frames() && submitted < frame + slots; ++submitted) {
            if (source.Stopped())
                return kErrorUserStoppedProcessing;
            FrameSlot& slot = pool.Slot(submitted);
            slot.raw.resize(source.FrameBytes());
            slot.blocks = source.Blocks(submitted);
            if (!source.Read(submitted, slot.raw))
                return kErrorIoRead;
            pool.Submit(submitted);
        }
        if (!pool.Wait(frame, encoder))
            return kErrorInsufficientMemory;
        if (source.Stopped())
            return kErrorUserStoppedProcessing;
        if (!out.WriteFrame(frame, pool.Slot(frame).stream))
            return kErrorIoWrite;
    }
    return kSuccess;
}

// Every frame, on up to threads threads.
int EncodeFrames(const FrameSource& source, int level, int channels, int threads, ApeFileWriter& out) {
    threads =
        int(std::min<std::uint32_t>(std::uint32_t(std::clamp(threads, 1, kMaxThreads)), source.Frames()));
    // The calling thread encodes too, between its reads and writes: a worker
    // for each further thread, so no more threads compete for the cores than
    // were asked for.
    std::unique_ptr<EncoderPool> pool;
    if (threads > 1) {
        pool = std::make_unique<EncoderPool>(threads - 1, level, channels, std::size_t(threads) * 2);
        if (!pool->Running())
            pool.reset();
    }
    FrameEncoder encoder(level, channels);
    if (!pool)
        return EncodeInTurn(source, encoder, out);
    return EncodeInPool(source, *pool, std::uint32_t(threads) * 2, encoder, out);
}

int CompressFileImpl(const char* wavName, const char* apeName, int level, std::atomic<int>* percentDone,
                     ProgressCallback progress, const std::atomic<int>* killFlag, int threads) {
    if (!wavName || !apeName)
        return kErrorBadParameter;
    if (level != 1000 && level != 2000 && level != 3000 && level != 4000)
        return kErrorBadParameter;
    Report(percentDone, nullptr, 0);

    FilePtr in;
    WavInput wav;
    if (const int rc = OpenWav(wavName, in, wav); rc != kSuccess)
        return rc;
    ApeInfo info = PlanFrames(wav, level);
    ApeFileWriter out(apeName, info, percentDone, progress);
    if (!out.Opened())
        return kErrorInvalidOutputFile;
    if (!out.Begin(wav.header))
        return kErrorIoWrite;
    const FrameSource source(in.get(), info, wav.blockAlign, killFlag);
    if (const int rc = EncodeFrames(source, level, wav.channels, threads, out); rc != kSuccess)
        return rc;
    if (const int rc = out.EndFrames(in.get(), wav.tailBytes); rc != kSuccess)
        return rc;
    return out.Finish();
}

} // namespace

int CompressFile(const char* wavName, const char* apeName, int level, std::atomic<int>* percentDone,
                 ProgressCallback progress, const std::atomic<int>* killFlag, int threads) {
    try {
        return CompressFileImpl(wavName, apeName, level, percentDone, progress, killFlag, threads);
    } catch (const std::bad_alloc&) {
        return kErrorInsufficientMemory;
    }
}

int GetVersionNumber() {
    return kFileVersion;
}

} // namespace sonvale::apelib
