// APE 3990 -> PCM: decompression, verification and in-memory decoding.
#include "ApeDsp.h"
#include "ApeFormat.h"
#include "ApeIo.h"
#include "Checksums.h"
#include "sonvale/apelib/ApeLib.h"
#include "sonvale/outfile/OutputFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>

namespace sonvale::apelib {

using namespace detail;

namespace detail {

// Turns compressed APE data back into PCM or a complete WAV, for files, memory buffers and
// frame-by-frame readers. Bytes come from Source objects that refuse reads past their end;
// ReadApeInfo must accept the header before other code relies on its fields, and the seek table
// then becomes a list of frame start offsets. For each frame the code reads whole 4-byte words,
// reverses their bytes and lets FrameDecoder rebuild the samples and check the CRC. DecodeImpl
// runs that loop and passes its output to an optional sink, so a run without one only verifies.
// ApeFrameReader takes the same steps one frame per call, after a successful Open.
FileSource::FileSource(std::FILE* file) : file_(file) {
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long end = std::ftell(file_);
        // ftell gives -1 on failure, which counts as an empty file here, so Read then refuses
        // every non-empty request.
        size_ = end > 0 ? std::uint64_t(end) : 0;
    }
}

bool FileSource::Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
    // The subtraction runs only once offset <= size_ holds, so it can't wrap, while offset + size
    // could. With size_ 100, offset 90 and size 20, 20 > 10 refuses the read.
    if (offset > size_ || size > size_ - offset)
        return false;
    if (std::fseek(file_, long(offset), SEEK_SET) != 0)
        return false;
    // A short read counts as failure, though part of the buffer may already be overwritten.
    return std::fread(buffer, 1, size, file_) == size;
}

bool MemorySource::Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
    if (offset > size_ || size > size_ - offset)
        return false;
    // An empty source may have a null data_ (DecodeMemory accepts null with size 0), and memcpy
    // must not get a null pointer even for zero bytes.
    if (size > 0)
        std::memcpy(buffer, data_ + offset, size);
    return true;
}

std::uint64_t ApeStart(Source& source) {
    // "ID3", version (2), flags, a 28-bit size in 7-bit bytes, a 10-byte
    // footer when flag 0x10 is set. Taggers may stack more than one.
    std::uint64_t at = 0;
    for (int tags = 0; tags < 8; ++tags) {
        std::uint8_t h[10];
        // A version byte of 0xFF or a size byte with its top bit set can't occur in a real tag, so
        // such bytes end the search instead of being skipped as one.
        if (!source.Read(at, h, sizeof h) || std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF ||
            ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0)
            break;
        // Each byte carries 7 bits: 00 00 02 01 gives 2 << 7 | 1 = 257, so without a footer the
        // next position is 10 + 257 = 267 bytes further on.
        const std::uint64_t size =
            std::uint64_t(h[6]) << 21 | std::uint64_t(h[7]) << 14 | std::uint64_t(h[8]) << 7 | h[9];
        const std::uint64_t next = at + sizeof h + size + ((h[5] & 0x10) ? 10 : 0);
        // A tag that claims to reach past the end is not skipped; the result stays at its first
        // byte.
        if (next > source.Size())
            break;
        at = next;
    }
    return at;
}

// Reads the descriptor, then the header it points to, and returns the code of the first check that
// fails. info is filled along the way, so its contents count only after kSuccess.
int ReadApeInfo(Source& source, ApeInfo& info) {
    std::uint8_t d[kDescriptorBytes];
    if (!source.Read(0, d, sizeof d) || std::memcmp(d, "MAC ", 4) != 0)
        return kErrorInvalidInputFile;
    info.version = GetLe16(d + 4);
    // Older versions code residuals differently; newer ones are unknown.
    if (info.version != kFileVersion)
        return kErrorUnsupportedFileVersion;
    info.descriptorBytes = GetLe32(d + 8);
    info.headerBytes = GetLe32(d + 12);
    info.seekTableBytes = GetLe32(d + 16);
    info.headerDataBytes = GetLe32(d + 20);
    info.frameDataBytes = std::uint64_t(GetLe32(d + 24)) | std::uint64_t(GetLe32(d + 28)) << 32;
    info.terminatingBytes = GetLe32(d + 32);
    std::memcpy(info.md5.data(), d + 36, 16);
    // Larger sizes are accepted: the header is looked up at descriptorBytes, so extra fields after
    // the known ones are stepped over. Smaller ones would make the fixed-size reads run into the
    // next section.
    if (info.descriptorBytes < kDescriptorBytes || info.headerBytes < kHeaderBytes)
        return kErrorInvalidInputFile;

    std::uint8_t h[kHeaderBytes];
    if (!source.Read(info.descriptorBytes, h, sizeof h))
        return kErrorIoRead;
    info.level = GetLe16(h);
    info.formatFlags = GetLe16(h + 2);
    info.blocksPerFrame = GetLe32(h + 4);
    info.finalFrameBlocks = GetLe32(h + 8);
    info.totalFrames = GetLe32(h + 12);
    info.bitsPerSample = GetLe16(h + 16);
    info.channels = GetLe16(h + 18);
    info.sampleRate = GetLe32(h + 20);

    if (info.level != 1000 && info.level != 2000 && info.level != 3000 && info.level != 4000)
        return kErrorUnsupportedFileType;
    // The decoder writes two bytes per sample throughout, so other sample widths must stop here.
    if (info.bitsPerSample != 16 || (info.formatFlags & (1 | 8)) != 0)
        return kErrorUnsupportedBitDepth;
    if (info.channels != 1 && info.channels != 2)
        return kErrorUnsupportedChannelCount;
    if (info.sampleRate == 0)
        return kErrorUnsupportedSampleRate;
    // Later code leans on these limits: each frame has at least one block, the last is no longer
    // than the others, and the seek table has a 4-byte entry per frame. A table of 42 bytes holds
    // 10 entries, so 11 frames are refused.
    if (info.blocksPerFrame == 0 || info.blocksPerFrame > kMaxBlocksPerFrame || info.totalFrames == 0 ||
        info.finalFrameBlocks == 0 || info.finalFrameBlocks > info.blocksPerFrame ||
        info.seekTableBytes / 4 < info.totalFrames)
        return kErrorInvalidInputFile;
    // A file shorter than its descriptor claims was cut off.
    const std::uint64_t end = std::uint64_t(info.descriptorBytes) + info.headerBytes + info.seekTableBytes +
                              info.headerDataBytes + info.frameDataBytes + info.terminatingBytes;
    // frameDataBytes is a full 64-bit value from the file and could wrap the sum to a small
    // number, so it is compared alone first. The other terms are 32-bit and can't do that. Passing
    // this also bounds the later header and seek table buffers by the source size.
    if (info.frameDataBytes > source.Size() || end > source.Size())
        return kErrorIoRead;
    return kSuccess;
}

} // namespace detail

namespace {

using Sink = std::function<bool(const std::uint8_t*, std::size_t)>;

// Both receivers are optional. DecodeImpl passes values from 0 to 100000, not 0 to 100.
void Report(std::atomic<int>* percentDone, ProgressCallback progress, int value) {
    if (percentDone)
        percentDone->store(value);
    if (progress)
        progress(value);
}

// Builds the plain 44-byte header used when the APE file stores no header data of its own.
void MakeWavHeader(const ApeInfo& info, std::vector<std::uint8_t>& h) {
    const std::uint64_t dataBytes = info.TotalBlocks() * info.channels * 2;
    const std::uint32_t data32 = dataBytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : std::uint32_t(dataBytes);
    h.assign(44, 0);
    std::memcpy(&h[0], "RIFF", 4);
    PutLe32(&h[4], data32 + 36);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    PutLe32(&h[16], 16);
    // Format 1 is uncompressed PCM, which goes with the 16-byte format chunk declared just before.
    PutLe16(&h[20], 1);
    PutLe16(&h[22], info.channels);
    PutLe32(&h[24], info.sampleRate);
    // Bytes per second, then bytes per block below: 44100 Hz stereo gives 44100 * 2 * 2 = 176400
    // and 2 * 2 = 4.
    PutLe32(&h[28], info.sampleRate * info.channels * 2);
    PutLe16(&h[32], info.channels * 2);
    PutLe16(&h[34], 16);
    std::memcpy(&h[36], "data", 4);
    PutLe32(&h[40], data32);
}

// Decodes frames: the range coder first over the whole frame, then the NN
// filters, then the predictors and the channel split.
class FrameDecoder {
public:
    // The kernels for the processor's instruction set are chosen once here and then serve every
    // frame.
    FrameDecoder(int level, int channels)
        : channels_(channels), nnX_(level, ActiveSimdPath()), nnY_(level, ActiveSimdPath()),
          stereo_(PickStereoDecodeFn(level, ActiveSimdPath())) {}

    // Decodes one frame's stream bytes into PCM bytes; checks the CRC.
    int Decode(const std::uint8_t* stream, std::size_t size, std::uint32_t blocks,
               std::vector<std::uint8_t>& pcm) {
        // A frame starts with a 4-byte CRC word, so anything shorter is damaged. This also catches
        // empty frames, which the seek table checks let through.
        if (size < 4)
            return kErrorDecompressingFrame;
        std::uint32_t crcWord = GetBe32(stream);
        std::size_t pos = 4;
        std::uint32_t flags = 0;
        // The top bit is not part of the CRC; it says that a second word with frame flags follows.
        // Masking it off leaves a 31-bit checksum, and the coded data then starts at byte 8
        // instead of 4.
        if (crcWord & 0x80000000u) {
            if (size < 8)
                return kErrorDecompressingFrame;
            flags = GetBe32(stream + 4);
            crcWord &= 0x7FFFFFFFu;
            pos = 8;
        }
        pcm.resize(std::size_t(blocks) * channels_ * 2);
        // Frames are independent of each other. Adaptive state left from the previous frame would
        // give wrong samples, and the reset also lets decoding go on after a frame that failed.
        predX_.Reset();
        predY_.Reset();
        nnX_.Reset();
        nnY_.Reset();
        coderX_.Reset();
        coderY_.Reset();
        RangeDecoder rc(stream + pos, size - pos);
        std::uint8_t* out = pcm.data();
        // Mono needs just its flag, while stereo counts as silent only when all bits of the stereo
        // mask are set. The zeros written for a silent frame still go through the CRC check.
        const bool silent = channels_ == 1 ? (flags & kFrameMonoSilence) != 0
                                           : (flags & kFrameStereoSilence) == kFrameStereoSilence;
        const bool stereo = channels_ == 2 && !(flags & kFramePseudoStereo);
        if (silent) {
            std::memset(out, 0, pcm.size());
        } else if (stereo) {
            // The stereo kernel does coding, filtering and prediction in one call, working on this
            // object's state through the job. Y comes before X in the coder and predictor slots,
            // so swapping them would mix up the channels.
            StereoDecodeJob job{&rc, &coderY_, &coderX_, &predY_, &predX_, {}, {}, out, blocks};
            nnY_.Lend(job.nnY);
            nnX_.Lend(job.nnX);
            const bool complete = stereo_(job);
            // The filters are taken back before the result is looked at, so they are in place for
            // the next frame's Reset even when this one fails.
            nnY_.TakeBack(job.nnY);
            nnX_.TakeBack(job.nnX);
            if (!complete)
                return kErrorDecompressingFrame;
        } else {
            // Mono, or two equal channels: one signal.
            rx_.resize(blocks);
            std::int32_t* rx = rx_.data();
            // Past the end the coder reads zeros; stop there, the frame is lost anyway.
            std::size_t n = 0;
            for (; n < blocks && !rc.Overrun(); ++n)
                rx[n] = coderX_.Decode(rc);
            // Checked again after the loop because the very last value may be the one that ran
            // past the end. From here on n equals blocks.
            if (rc.Overrun())
                return kErrorDecompressingFrame;
            nnX_.DecodeBlock(rx, n);
            for (std::size_t i = 0; i < n; ++i) {
                const std::int32_t x = predX_.Decode(rx[i], 0);
                Put(out, x);
                if (channels_ == 2)
                    Put(out, x);
            }
        }
        // Standard CRC-32 over the finished PCM bytes. The stored word has only 31 bits, so the
        // lowest computed bit is dropped: 0x80000001 is compared as 0x40000000.
        const std::uint32_t crc = Crc32Update(0xFFFFFFFFu, pcm.data(), pcm.size()) ^ 0xFFFFFFFFu;
        if ((crc >> 1) != crcWord)
            return kErrorInvalidChecksum;
        return kSuccess;
    }

private:
    // Big-endian because the callers have already reversed each word: file bytes 78 56 34 12
    // arrive as 12 34 56 78 and read as 0x12345678.
    static std::uint32_t GetBe32(const std::uint8_t* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    }
    // Stores the low 16 bits, low byte first, and moves the caller's pointer on by two: -2 becomes
    // FE FF.
    static void Put(std::uint8_t*& out, std::int32_t v) {
        *out++ = std::uint8_t(v);
        *out++ = std::uint8_t(std::uint32_t(v) >> 8);
    }

    int channels_;
    // Scratch space for the single-signal path, kept between frames so that it needn't be
    // allocated each time.
    std::vector<std::int32_t> rx_;
    Predictor predX_, predY_;
    NNChain nnX_, nnY_;
    ResidualCoder coderX_, coderY_;
    StereoDecodeFn stereo_;
};

// Checks the MD5 over header data, frame data, terminating data, header and seek table.
int CheckMd5(Source& source, const ApeInfo& info) {
    if (info.md5 == std::array<std::uint8_t, 16>{})
        return kSuccess; // no MD5 stored
    Md5 md5;
    std::vector<std::uint8_t> chunk(1 << 16);
    // The hash does not follow file order. It runs from the header data to the end of the
    // terminating data, then goes back for the header and the seek table; exchanging the passes
    // would change the digest. The descriptor is left out, since it holds the digest itself.
    const std::uint64_t start = std::uint64_t(info.descriptorBytes) + info.headerBytes + info.seekTableBytes;
    const std::uint64_t length =
        std::uint64_t(info.headerDataBytes) + info.frameDataBytes + info.terminatingBytes;
    for (std::uint64_t done = 0; done < length;) {
        // Full 65536-byte chunks, then the rest: 70000 bytes are read as 65536 and 4464.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(length - done, chunk.size()));
        if (!source.Read(start + done, chunk.data(), n))
            return kErrorIoRead;
        md5.Update(chunk.data(), n);
        done += n;
    }
    // Only the known kHeaderBytes are hashed, even when headerBytes says the header is longer.
    if (!source.Read(info.descriptorBytes, chunk.data(), kHeaderBytes))
        return kErrorIoRead;
    md5.Update(chunk.data(), kHeaderBytes);
    for (std::uint64_t done = 0; done < info.seekTableBytes;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(info.seekTableBytes - done, chunk.size()));
        if (!source.Read(std::uint64_t(info.descriptorBytes) + info.headerBytes + done, chunk.data(), n))
            return kErrorIoRead;
        md5.Update(chunk.data(), n);
        done += n;
    }
    return md5.Final() == info.md5 ? kSuccess : kErrorInvalidChecksum;
}

// Decodes every frame; the WAV (header, PCM, trailing bytes) goes to sink when given.
int DecodeImpl(Source& source, const Sink* sink, bool checkMd5, std::atomic<int>* percentDone,
               ProgressCallback progress, const std::atomic<int>* killFlag, std::uint64_t maxBlocks) {
    // Clears a value left from an earlier run; the callback is deliberately not called for it.
    Report(percentDone, nullptr, 0);
    ApeInfo info;
    if (const int rc = ReadApeInfo(source, info); rc != kSuccess)
        return rc;
    // A limit of 0 means none. Testing it first refuses an oversized input before any hashing or
    // decoding work.
    if (maxBlocks != 0 && info.TotalBlocks() > maxBlocks)
        return kErrorInputFileTooLarge;
    // Runs before the sink gets its first byte, so a mismatch leaves no output.
    if (checkMd5)
        if (const int rc = CheckMd5(source, info); rc != kSuccess)
            return rc;

    // The seek table: frame i starts at entry i (frame 0 right after the header data).
    const std::uint64_t firstFrame = info.FirstFrameOffset();
    std::vector<std::uint8_t> seekBytes(std::size_t(info.totalFrames) * 4);
    if (!source.Read(std::uint64_t(info.descriptorBytes) + info.headerBytes, seekBytes.data(),
                     seekBytes.size()))
        return kErrorIoRead;
    std::vector<std::uint64_t> starts(info.totalFrames + 1);
    starts[0] = 0;
    for (std::uint32_t i = 1; i < info.totalFrames; ++i) {
        const std::uint64_t entry = GetLe32(&seekBytes[std::size_t(i) * 4]);
        // Starts may not go backwards or leave the frame data, which keeps the subtractions below
        // from wrapping. With firstFrame 1000 and a previous start of 500, entry 1400 is refused
        // and 1700 becomes start 700.
        if (entry < firstFrame + starts[i - 1] || entry > firstFrame + info.frameDataBytes)
            return kErrorInvalidInputFile;
        starts[i] = entry - firstFrame;
    }
    // One extra element marks the end of the data, so starts[frame + 1] also works for the last
    // frame.
    starts[info.totalFrames] = info.frameDataBytes;

    if (sink) {
        std::vector<std::uint8_t> header(info.headerDataBytes);
        if (!source.Read(std::uint64_t(info.descriptorBytes) + info.headerBytes + info.seekTableBytes,
                         header.data(), header.size()))
            return kErrorIoRead;
        // A stored header is passed on byte for byte; one is built only when none was stored.
        if (header.empty())
            MakeWavHeader(info, header);
        if (!(*sink)(header.data(), header.size()))
            return kErrorIoWrite;
    }

    // A frame never needs more than this; larger claims are damage.
    const std::uint64_t maxFrameBytes = std::uint64_t(info.blocksPerFrame) * info.channels * 8 + 4096;
    FrameDecoder decoder(info.level, info.channels);
    std::vector<std::uint8_t> words;
    std::vector<std::uint8_t> pcm;
    for (std::uint32_t frame = 0; frame < info.totalFrames; ++frame) {
        // Tested only between frames, so a stop leaves whole frames in the output.
        if (killFlag && killFlag->load() != 0)
            return kErrorUserStoppedProcessing;
        // A frame may start at any byte, but bytes are reversed in whole words counted from the
        // first frame, so the read is widened to word limits. Starts 10 and 21 give begin 8 and
        // end 24; skip is then 2 and length 21 - 8 - 2 = 11. Neighbouring frames can share a word,
        // which is simply read twice.
        const std::uint64_t begin = starts[frame] & ~std::uint64_t(3);
        // Rounding up must not pass the end of the frame data, whose last word may be incomplete.
        const std::uint64_t end =
            std::min<std::uint64_t>((starts[frame + 1] + 3) & ~std::uint64_t(3), info.frameDataBytes);
        if (end < starts[frame] || end - begin > maxFrameBytes)
            return kErrorInvalidInputFile;
        words.resize(std::size_t(end - begin));
        if (!source.Read(firstFrame + begin, words.data(), words.size()))
            return kErrorIoRead;
        // Turns each little-endian word into the big-endian byte order the decoder reads. One to
        // three bytes left at the end stay as they are.
        for (std::size_t i = 0; i + 3 < words.size(); i += 4) {
            std::swap(words[i], words[i + 3]);
            std::swap(words[i + 1], words[i + 2]);
        }
        const std::size_t skip = std::size_t(starts[frame] - begin);
        const std::size_t length = std::size_t(starts[frame + 1] - begin) - skip;
        const std::uint32_t blocks =
            frame + 1 == info.totalFrames ? info.finalFrameBlocks : info.blocksPerFrame;
        if (const int rc = decoder.Decode(words.data() + skip, length, blocks, pcm); rc != kSuccess)
            return rc;
        // The sink sees a frame only after its CRC has matched.
        if (sink && !(*sink)(pcm.data(), pcm.size()))
            return kErrorIoWrite;
        // The 64-bit product matters: from 42950 frames on, the multiplication by 100000 would
        // overflow 32 bits. After the first of 8 frames the value is 12500.
        Report(percentDone, progress, int(std::uint64_t(frame + 1) * 100000 / info.totalFrames));
    }

    // Whatever followed the samples in the source is copied last; a run without a sink has no use
    // for it.
    if (sink) {
        std::vector<std::uint8_t> chunk(1 << 16);
        const std::uint64_t start = firstFrame + info.frameDataBytes;
        for (std::uint64_t done = 0; done < info.terminatingBytes;) {
            const std::size_t n =
                std::size_t(std::min<std::uint64_t>(info.terminatingBytes - done, chunk.size()));
            if (!source.Read(start + done, chunk.data(), n))
                return kErrorIoRead;
            if (!(*sink)(chunk.data(), n))
                return kErrorIoWrite;
            done += n;
        }
    }
    return kSuccess;
}

// Wraps the raw source in an ApeBody, so callers pass the whole file or buffer and offsets count
// from the APE data. Buffer sizes depend on values in the file, so a failed allocation becomes an
// error code instead of an exception.
int Decode(Source& source, const Sink* sink, bool checkMd5, std::atomic<int>* percentDone,
           ProgressCallback progress, const std::atomic<int>* killFlag, std::uint64_t maxBlocks = 0) {
    try {
        ApeBody body(source);
        return DecodeImpl(body, sink, checkMd5, percentDone, progress, killFlag, maxBlocks);
    } catch (const std::bad_alloc&) {
        return kErrorInsufficientMemory;
    }
}

} // namespace

// Member order matters: source reads through whole and whole through file. Destruction runs in
// reverse, so the file is closed last.
struct ApeFrameReader::State {
    FilePtr file;
    std::unique_ptr<FileSource> whole;
    std::unique_ptr<ApeBody> source;
    ApeInfo info;
    std::vector<std::uint64_t> starts;
    std::unique_ptr<FrameDecoder> decoder;
    std::vector<std::uint8_t> words;
    std::uint32_t next = 0;
};

ApeFrameReader::ApeFrameReader() = default;
// Defined here, where State is a complete type and can be destroyed.
ApeFrameReader::~ApeFrameReader() = default;

int ApeFrameReader::Open(const char* apeName) {
    // The previous file is dropped first, so after a failed Open the getters return 0 and
    // ReadFrame yields nothing.
    s_.reset();
    if (!apeName)
        return kErrorBadParameter;
    auto s = std::make_unique<State>();
    s->file.reset(std::fopen(apeName, "rb"));
    if (!s->file)
        return kErrorInvalidInputFile;
    s->whole = std::make_unique<FileSource>(s->file.get());
    s->source = std::make_unique<ApeBody>(*s->whole);
    ApeInfo& info = s->info;
    if (const int rc = ReadApeInfo(*s->source, info); rc != kSuccess)
        return rc;
    const std::uint64_t firstFrame = info.FirstFrameOffset();
    std::vector<std::uint8_t> seekBytes(std::size_t(info.totalFrames) * 4);
    if (!s->source->Read(std::uint64_t(info.descriptorBytes) + info.headerBytes, seekBytes.data(),
                         seekBytes.size()))
        return kErrorIoRead;
    s->starts.assign(std::size_t(info.totalFrames) + 1, 0);
    // Builds the same checked list of starts as DecodeImpl; a change to the rules there belongs
    // here too.
    for (std::uint32_t i = 1; i < info.totalFrames; ++i) {
        const std::uint64_t entry = GetLe32(&seekBytes[std::size_t(i) * 4]);
        if (entry < firstFrame + s->starts[i - 1] || entry > firstFrame + info.frameDataBytes)
            return kErrorInvalidInputFile;
        s->starts[i] = entry - firstFrame;
    }
    s->starts[info.totalFrames] = info.frameDataBytes;
    s->decoder = std::make_unique<FrameDecoder>(info.level, info.channels);
    // The new state is installed only after every step has succeeded, so a half-opened reader
    // can't be seen.
    s_ = std::move(s);
    return kSuccess;
}

int ApeFrameReader::SampleRate() const {
    return s_ ? int(s_->info.sampleRate) : 0;
}
int ApeFrameReader::Channels() const {
    return s_ ? int(s_->info.channels) : 0;
}
int ApeFrameReader::BitsPerSample() const {
    return s_ ? int(s_->info.bitsPerSample) : 0;
}
std::uint64_t ApeFrameReader::TotalBlocks() const {
    return s_ ? s_->info.TotalBlocks() : 0;
}

// Success with an empty pcm means the end, or that no file is open. It can't be mistaken for a
// frame, since each one has at least one block. After a checksum error pcm still holds the decoded
// bytes, so look at the result first.
int ApeFrameReader::ReadFrame(std::vector<std::uint8_t>& pcm) {
    pcm.clear();
    if (!s_ || s_->next >= s_->info.totalFrames)
        return kSuccess;
    State& s = *s_;
    const ApeInfo& info = s.info;
    // Advances before decoding, so a damaged frame is reported once and the next call goes on with
    // the following one.
    const std::uint32_t frame = s.next++;
    // The same steps as a whole-file decode, one frame at a time.
    const std::uint64_t maxFrameBytes = std::uint64_t(info.blocksPerFrame) * info.channels * 8 + 4096;
    const std::uint64_t begin = s.starts[frame] & ~std::uint64_t(3);
    const std::uint64_t end =
        std::min<std::uint64_t>((s.starts[frame + 1] + 3) & ~std::uint64_t(3), info.frameDataBytes);
    if (end < s.starts[frame] || end - begin > maxFrameBytes)
        return kErrorInvalidInputFile;
    try {
        s.words.resize(std::size_t(end - begin));
        if (!s.source->Read(info.FirstFrameOffset() + begin, s.words.data(), s.words.size()))
            return kErrorIoRead;
        for (std::size_t i = 0; i + 3 < s.words.size(); i += 4) {
            std::swap(s.words[i], s.words[i + 3]);
            std::swap(s.words[i + 1], s.words[i + 2]);
        }
        const std::size_t skip = std::size_t(s.starts[frame] - begin);
        const std::size_t length = std::size_t(s.starts[frame + 1] - begin) - skip;
        const std::uint32_t blocks =
            frame + 1 == info.totalFrames ? info.finalFrameBlocks : info.blocksPerFrame;
        return s.decoder->Decode(s.words.data() + skip, length, blocks, pcm);
    } catch (const std::bad_alloc&) {
        return kErrorInsufficientMemory;
    }
}

// Returns 0 for any failure, and otherwise the stored number, even for versions that ReadApeInfo
// refuses.
int FileVersion(const char* apeName) {
    if (!apeName)
        return 0;
    FilePtr in(std::fopen(apeName, "rb"));
    if (!in)
        return 0;
    FileSource source(in.get());
    ApeBody body(source);
    std::uint8_t d[6];
    if (!body.Read(0, d, sizeof d) || std::memcmp(d, "MAC ", 4) != 0)
        return 0;
    return GetLe16(d + 4);
}

int DecompressFile(const char* apeName, const char* wavName, std::atomic<int>* percentDone,
                   ProgressCallback progress, const std::atomic<int>* killFlag) {
    if (!apeName || !wavName)
        return kErrorBadParameter;
    FilePtr in(std::fopen(apeName, "rb"));
    if (!in)
        return kErrorInvalidInputFile;
    FileSource source(in.get());
    // Check the input before creating the output.
    ApeInfo info;
    ApeBody body(source);
    // Returning here leaves an existing file at wavName untouched when the input can't be decoded.
    if (const int rc = ReadApeInfo(body, info); rc != kSuccess)
        return rc;
    FilePtr out(outfile::OpenStreamForWrite(wavName));
    if (!out)
        return kErrorInvalidOutputFile;
    const Sink sink = [&out](const std::uint8_t* data, std::size_t size) {
        return std::fwrite(data, 1, size, out.get()) == size;
    };
    // The MD5 check is off, but each frame's CRC is still tested.
    int rc = Decode(source, &sink, false, percentDone, progress, killFlag);
    // fclose writes out buffered data, so a full disk may show only here. release() keeps FilePtr
    // from closing the file again, and an earlier error is not replaced.
    if (std::fclose(out.release()) != 0 && rc == kSuccess)
        rc = kErrorIoWrite;
    // A failed run removes its partial output, while a stop by the user keeps what was written.
    // The result of the removal is ignored so that the caller gets the decoding error.
    if (rc != kSuccess && rc != kErrorUserStoppedProcessing) {
        std::error_code ec;
        std::filesystem::remove(wavName, ec);
    }
    return rc;
}

// Without a sink the audio is decoded and dropped; the stored MD5 and the frame CRCs decide the
// result.
int VerifyFile(const char* apeName, std::atomic<int>* percentDone, ProgressCallback progress,
               const std::atomic<int>* killFlag) {
    if (!apeName)
        return kErrorBadParameter;
    FilePtr in(std::fopen(apeName, "rb"));
    if (!in)
        return kErrorInvalidInputFile;
    FileSource source(in.get());
    return Decode(source, nullptr, true, percentDone, progress, killFlag);
}

int DecodeMemory(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* wavOut, bool checkMd5,
                 std::uint64_t maxBlocks) {
    if (!data && size > 0)
        return kErrorBadParameter;
    MemorySource source(data, size);
    // A null wavOut only checks the data. Otherwise the old contents are cleared, and after an
    // error the vector holds what was decoded up to then.
    if (wavOut) {
        wavOut->clear();
        const Sink sink = [wavOut](const std::uint8_t* p, std::size_t n) {
            // Growing the vector may throw, but the sink runs inside Decode's try block, so that
            // also ends as kErrorInsufficientMemory.
            wavOut->insert(wavOut->end(), p, p + n);
            return true;
        };
        return Decode(source, &sink, checkMd5, nullptr, nullptr, nullptr, maxBlocks);
    }
    return Decode(source, nullptr, checkMd5, nullptr, nullptr, nullptr, maxBlocks);
}

} // namespace sonvale::apelib
