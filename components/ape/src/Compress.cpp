// WAV -> APE 3990.
#include "ApeDsp.h"
#include "ApeFormat.h"
#include "ApeIo.h"
#include "Checksums.h"
#include "sonvale/apelib/ApeLib.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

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

int ParseWav(std::FILE* f, std::uint64_t fileSize, WavInput& w)
{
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

inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// Encodes frames of one file; every frame starts from a fresh state.
class FrameEncoder {
public:
    FrameEncoder(int level, int channels) : channels_(channels), nnX_(level), nnY_(level) {}

    void Encode(const std::uint8_t* raw, std::uint32_t blocks, std::vector<std::uint8_t>& out)
    {
        const std::size_t bytes = std::size_t(blocks) * channels_ * 2;
        const std::uint32_t crc = Crc32Update(0xFFFFFFFFu, raw, bytes) ^ 0xFFFFFFFFu;
        const std::size_t count = std::size_t(blocks) * channels_;
        samples_.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            samples_[i] = std::int16_t(std::uint16_t(raw[2 * i] | raw[2 * i + 1] << 8));

        std::uint32_t flags = 0;
        if (channels_ == 1) {
            if (AllZero(0, 1))
                flags = kFrameMonoSilence;
        } else if (AllZero(0, 2) && AllZero(1, 2)) {
            flags = kFrameStereoSilence | kFramePseudoStereo;
        } else if (Identical()) {
            flags = kFramePseudoStereo;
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
        coderX_.Reset();
        coderY_.Reset();
        RangeEncoder rc(out);
        const bool silent = channels_ == 1 ? flags == kFrameMonoSilence : (flags & kFrameStereoSilence) == kFrameStereoSilence;
        if (silent) {
            // nothing but the coder's closing bytes
        } else if (channels_ == 1 || flags == kFramePseudoStereo) {
            for (std::uint32_t i = 0; i < blocks; ++i)
                coderX_.Encode(rc, nnX_.Encode(predX_.Encode(samples_[std::size_t(i) * channels_], 0)));
        } else {
            std::int32_t lastX = 0;
            for (std::uint32_t i = 0; i < blocks; ++i) {
                const std::int32_t ch0 = samples_[2 * std::size_t(i)];
                const std::int32_t ch1 = samples_[2 * std::size_t(i) + 1];
                const std::int32_t y = ch1 - ch0;
                const std::int32_t x = ch0 + y / 2;
                coderY_.Encode(rc, nnY_.Encode(predY_.Encode(y, lastX)));
                coderX_.Encode(rc, nnX_.Encode(predX_.Encode(x, y)));
                lastX = x;
            }
        }
        rc.Finish();
    }

private:
    bool AllZero(int channel, int stride) const
    {
        for (std::size_t i = channel; i < samples_.size(); i += stride)
            if (samples_[i] != 0)
                return false;
        return true;
    }
    bool Identical() const
    {
        for (std::size_t i = 0; i + 1 < samples_.size(); i += 2)
            if (samples_[i] != samples_[i + 1])
                return false;
        return true;
    }

    int channels_;
    std::vector<std::int16_t> samples_;
    Predictor predX_, predY_;
    NNChain nnX_, nnY_;
    ResidualCoder coderX_, coderY_;
};

// Writes the output and removes it again unless Commit() was reached.
class OutputFile {
public:
    explicit OutputFile(const char* name) : name_(name), file_(std::fopen(name, "wbx")) {}
    ~OutputFile()
    {
        if (file_ && !committed_) {
            file_.reset();
            std::error_code ec;
            std::filesystem::remove(name_, ec);
        }
    }
    std::FILE* get() const { return file_.get(); }
    bool Write(const void* data, std::size_t size)
    {
        return size == 0 || std::fwrite(data, 1, size, file_.get()) == size;
    }
    bool Commit()
    {
        committed_ = std::fclose(file_.release()) == 0;
        return committed_;
    }

private:
    std::filesystem::path name_;
    FilePtr file_;
    bool committed_ = false;
};

void Report(std::atomic<int>* percentDone, ProgressCallback progress, int value)
{
    if (percentDone)
        percentDone->store(value);
    if (progress)
        progress(value);
}

} // namespace

namespace {

int CompressFileImpl(const char* wavName, const char* apeName, int level, std::atomic<int>* percentDone,
                     ProgressCallback progress, const std::atomic<int>* killFlag)
{
    if (!wavName || !apeName)
        return kErrorBadParameter;
    if (level != 1000 && level != 2000 && level != 3000 && level != 4000)
        return kErrorBadParameter;
    Report(percentDone, nullptr, 0);

    FilePtr in(std::fopen(wavName, "rb"));
    if (!in)
        return kErrorInvalidInputFile;
    std::error_code ec;
    const std::uint64_t inSize = std::filesystem::file_size(wavName, ec);
    if (ec)
        return kErrorIoRead;
    WavInput wav;
    if (const int rc = ParseWav(in.get(), inSize, wav); rc != kSuccess)
        return rc;
    if (wav.header.size() > 0xFFFFFFFFu)
        return kErrorInputFileTooLarge;

    ApeInfo info;
    info.level = std::uint16_t(level);
    info.formatFlags = 0;
    info.blocksPerFrame = BlocksPerFrame(level);
    const std::uint64_t totalBlocks = wav.pcmBytes / std::uint64_t(wav.blockAlign);
    info.totalFrames = std::uint32_t((totalBlocks + info.blocksPerFrame - 1) / info.blocksPerFrame);
    info.finalFrameBlocks = std::uint32_t(totalBlocks - std::uint64_t(info.totalFrames - 1) * info.blocksPerFrame);
    info.bitsPerSample = 16;
    info.channels = std::uint16_t(wav.channels);
    info.sampleRate = wav.sampleRate;
    info.seekTableBytes = info.totalFrames * 4;
    info.headerDataBytes = std::uint32_t(wav.header.size());
    info.terminatingBytes = std::uint32_t(wav.tailBytes);

    OutputFile out(apeName);
    if (!out.get())
        return kErrorInvalidOutputFile;

    // Room for descriptor, header and seek table, filled in at the end.
    std::vector<std::uint8_t> seekTable(info.seekTableBytes, 0);
    const std::vector<std::uint8_t> placeholder(kDescriptorBytes + kHeaderBytes, 0);
    if (!out.Write(placeholder.data(), placeholder.size()) || !out.Write(seekTable.data(), seekTable.size()) ||
        !out.Write(wav.header.data(), wav.header.size()))
        return kErrorIoWrite;

    Md5 md5;
    md5.Update(wav.header.data(), wav.header.size());

    FrameEncoder encoder(level, wav.channels);
    WordPacker packer;
    std::vector<std::uint8_t> raw(std::size_t(info.blocksPerFrame) * wav.blockAlign);
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> fileBytes;
    const std::uint64_t firstFrame = info.FirstFrameOffset();
    for (std::uint32_t frame = 0; frame < info.totalFrames; ++frame) {
        if (killFlag && killFlag->load() != 0)
            return kErrorUserStoppedProcessing;
        const std::uint32_t blocks = frame + 1 == info.totalFrames ? info.finalFrameBlocks : info.blocksPerFrame;
        const std::size_t bytes = std::size_t(blocks) * wav.blockAlign;
        if (std::fread(raw.data(), 1, bytes, in.get()) != bytes)
            return kErrorIoRead;
        PutLe32(&seekTable[frame * 4], std::uint32_t(firstFrame + packer.StreamOffset()));
        stream.clear();
        encoder.Encode(raw.data(), blocks, stream);
        fileBytes.clear();
        packer.Put(stream.data(), stream.size(), fileBytes);
        if (!out.Write(fileBytes.data(), fileBytes.size()))
            return kErrorIoWrite;
        md5.Update(fileBytes.data(), fileBytes.size());
        Report(percentDone, progress, int(std::uint64_t(frame + 1) * 100000 / info.totalFrames));
    }
    fileBytes.clear();
    packer.Close(fileBytes);
    if (!out.Write(fileBytes.data(), fileBytes.size()))
        return kErrorIoWrite;
    md5.Update(fileBytes.data(), fileBytes.size());
    info.frameDataBytes = packer.Written();

    // The WAV's trailing bytes, verbatim.
    std::vector<std::uint8_t> chunk(1 << 16);
    for (std::uint64_t left = wav.tailBytes; left > 0;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(left, chunk.size()));
        if (std::fread(chunk.data(), 1, n, in.get()) != n)
            return kErrorIoRead;
        if (!out.Write(chunk.data(), n))
            return kErrorIoWrite;
        md5.Update(chunk.data(), n);
        left -= n;
    }

    if (firstFrame + info.frameDataBytes > 0xFFFFFFFFu)
        return kErrorInputFileTooLarge; // seek entries are 32-bit
    const auto header = SerializeHeader(info);
    md5.Update(header.data(), header.size());
    md5.Update(seekTable.data(), seekTable.size());
    info.md5 = md5.Final();
    const auto descriptor = SerializeDescriptor(info);
    if (std::fseek(out.get(), 0, SEEK_SET) != 0 || !out.Write(descriptor.data(), descriptor.size()) ||
        !out.Write(header.data(), header.size()) || !out.Write(seekTable.data(), seekTable.size()))
        return kErrorIoWrite;
    if (!out.Commit())
        return kErrorIoWrite;
    return kSuccess;
}

} // namespace

int CompressFile(const char* wavName, const char* apeName, int level, std::atomic<int>* percentDone,
                 ProgressCallback progress, const std::atomic<int>* killFlag)
{
    try {
        return CompressFileImpl(wavName, apeName, level, percentDone, progress, killFlag);
    } catch (const std::bad_alloc&) {
        return kErrorInsufficientMemory;
    }
}

int GetVersionNumber() { return kFileVersion; }

} // namespace sonvale::apelib
