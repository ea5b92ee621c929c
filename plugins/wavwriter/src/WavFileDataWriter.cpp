#include "WavFileDataWriter.h"

#include "sonvale/outfile/OutputFile.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <stdio_ext.h>

namespace tarvo {

namespace {

constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 42;

const char* ErrorText(int code) {
    switch (code) {
    case 1:
        return "无法终止数据块; WAV文件可能不可用.";
    case 2:
        return "无法终止RIFF块; WAV文件可能不可用.";
    case 3:
        return "无法打开写入文件.";
    case 4:
        return "无法写入WAV文件头.";
    case 5:
        return "WAV文件未打开.";
    case 6:
        return "写入数据时错误: 写入的字节不符合要求, WAV文件可能不可用.";
    default:
        return "未知错误.";
    }
}

void PutLe16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

// Closes a file after a failed write without trying to flush what is still buffered.
void Abandon(std::FILE* f) {
    __fpurge(f);
    std::fclose(f);
}

// Writes a chunk size at its place and comes back to the end of the file.
bool PatchSize(std::FILE* f, long offset, uint32_t size) {
    unsigned char bytes[4];
    PutLe32(bytes, size);
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, f) == 4 && std::fflush(f) == 0;
}

} // namespace

cWavFileDataWriter::~cWavFileDataWriter() {
    try {
        CloseFile();
    } catch (...) {
        // A destructor has no one to report to.
    }
}

void cWavFileDataWriter::RaiseError(int code, const char* source, int err) {
    std::string text = ErrorText(code);
    // The system's reason follows the fixed text: a full disk and a missing folder read differently.
    if (err != 0)
        text += std::string(" (") + std::strerror(err) + ")";
    throw sonvale::PluginError(kErrorBase + code, text,
                               std::string("TarvoWaveDataWriter.cWavFileDataWriter.") + source);
}

bool cWavFileDataWriter::OpenFile(const std::string& soundFile) {
    CloseFile();
    // Into the name claimed for this rip, or a free one: never over another file.
    file_ = sonvale::outfile::OpenStreamForWrite(soundFile.c_str(), true);
    if (!file_)
        RaiseError(3, "OpenFile", errno);
    WriteWaveFormatHeader();
    return true;
}

void cWavFileDataWriter::WriteWaveFormatHeader() {
    std::array<unsigned char, kHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    PutLe32(&h[4], 0); // fixed when the file is finished
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    PutLe32(&h[16], 18);
    PutLe16(&h[20], 1);      // PCM
    PutLe16(&h[22], 2);      // channels
    PutLe32(&h[24], 44100);  // samples per second
    PutLe32(&h[28], 176400); // average bytes per second
    PutLe16(&h[32], 4);      // block alignment
    PutLe16(&h[34], 16);     // bits per sample
    PutLe16(&h[36], 0);      // extra format bytes
    std::memcpy(&h[38], "data", 4);
    PutLe32(&h[42], 0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size() || std::fflush(file_) != 0) {
        // The file stays on disk as far as it got; its owner removes it.
        const int err = errno;
        Abandon(file_);
        file_ = nullptr;
        RaiseError(4, "WriteWaveFormatHeader", err);
    }
}

int32_t cWavFileDataWriter::WriteWavData(const void* buffer, int32_t writeSize) {
    if (!file_)
        RaiseError(5, "WriteWavData");
    if (writeSize <= 0)
        return 0;
    if (!buffer)
        RaiseError(6, "WriteWavData");
    const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(writeSize), file_);
    if (written != static_cast<size_t>(writeSize)) {
        // The file is given up: no size patch, no second flush, and CloseFile has nothing to do.
        const int err = errno;
        Abandon(file_);
        file_ = nullptr;
        RaiseError(6, "WriteWavData", err);
    }
    return static_cast<int32_t>(written);
}

void cWavFileDataWriter::CloseFile() {
    if (!file_)
        return;
    std::FILE* f = file_;
    file_ = nullptr; // forgotten before any error, so the next OpenFile starts clean

    int err = 0;
    auto keep = [&err](bool ok) {
        if (!ok && err == 0)
            err = errno;
        return ok;
    };
    bool dataOk = keep(std::fflush(f) == 0 && std::fseek(f, 0, SEEK_END) == 0);
    const long end = dataOk ? std::ftell(f) : -1;
    dataOk = dataOk && end >= kHeaderBytes;
    bool riffOk = dataOk;
    if (dataOk) {
        dataOk = keep(PatchSize(f, kDataSizeOffset, static_cast<uint32_t>(end - kHeaderBytes)));
        riffOk = keep(PatchSize(f, kRiffSizeOffset, static_cast<uint32_t>(end - 8)));
    }
    if (!dataOk || !riffOk)
        Abandon(f);
    else
        riffOk = keep(std::fclose(f) == 0);
    if (!riffOk)
        RaiseError(2, "CloseFile", err);
    if (!dataOk)
        RaiseError(1, "CloseFile", err);
}

std::string cWavFileDataWriter::PluginName(const std::string&) const {
    return "Wave File Output Plugin";
}

std::string cWavFileDataWriter::PluginDescription(const std::string&) const {
    return "生成 stereo 16 bit 44.1kHz Wave文件.";
}

std::string cWavFileDataWriter::PluginAcknowledgements(const std::string&) const {
    return {};
}

std::string cWavFileDataWriter::PluginAuthor(const std::string&) const {
    return "Sonvale developers (https://sonvale.org)";
}

std::string cWavFileDataWriter::PluginWebsite(const std::string&) const {
    return "https://sonvale.org";
}

} // namespace tarvo

extern "C" __attribute__((visibility("default"))) sonvale::IPluginObject*
SonvaleCreatePluginObject(const char* className, int abiVersion) {
    if (abiVersion != sonvale::kPluginAbiVersion || !className)
        return nullptr;
    if (std::strcmp(className, "cWavFileDataWriter") == 0)
        return new tarvo::cWavFileDataWriter();
    return nullptr;
}
