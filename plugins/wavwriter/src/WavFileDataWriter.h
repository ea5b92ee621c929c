/*
 * Declares one plug-in object that serves the host both as the writer and as the source of its own
 * description. The calls run OpenFile, WriteWavData as often as needed, then CloseFile. file_ is
 * the only state, null while no file is open; a failed write also leaves it null, so the object
 * can open another file.
 */
#pragma once
#include <sonvale/interfaces/WaveDataWriter.h>

#include <cstdio>
#include <string>

namespace tarvo {

// Writes the PCM blocks it receives into a RIFF/WAVE file of one fixed format:
// PCM, 2 channels, 16 bits, 44100 Hz, with an 18-byte format chunk (46-byte header).
class cWavFileDataWriter final : public sonvale::IPluginObject,
                                 public sonvale::IWaveDataWriter,
                                 public sonvale::IPluginInformation {
public:
    // Added to the codes in RaiseError: code 5 is reported as 29605.
    static constexpr int kErrorBase = 29600;
    // 12 bytes of RIFF and WAVE, 8 + 18 of format chunk, 8 of data chunk header.
    static constexpr int kHeaderBytes = 46;

    cWavFileDataWriter() = default;
    // Finishes an open file but swallows errors; call CloseFile to learn of them.
    ~cWavFileDataWriter() override;
    // A copy would close the same file_ a second time.
    cWavFileDataWriter(const cWavFileDataWriter&) = delete;
    cWavFileDataWriter& operator=(const cWavFileDataWriter&) = delete;

    sonvale::IWaveDataWriter* AsWaveDataWriter() override { return this; }
    sonvale::IPluginInformation* AsPluginInformation() override { return this; }

    std::string FileExtension() const override { return "wav"; }
    // Accepted and not kept: the file carries no tags.
    void SetArtist(const std::string&) override {}
    void SetTitle(const std::string&) override {}
    void SetTrackNumber(const std::string&) override {}
    void SetYear(const std::string&) override {}
    void SetAlbum(const std::string&) override {}
    void SetGenre(const std::string&) override {}
    void SetComment(const std::string&) override {}
    bool OpenFile(const std::string& soundFile) override;
    int32_t WriteWavData(const void* buffer, int32_t writeSize) override;
    void CloseFile() override;

    std::string PluginName(const std::string& locale) const override;
    std::string PluginDescription(const std::string& locale) const override;
    std::string PluginAcknowledgements(const std::string& locale) const override;
    std::string PluginAuthor(const std::string& locale) const override;
    std::string PluginWebsite(const std::string& locale) const override;
    void* Configuration() override { return nullptr; }

private:
    void WriteWaveFormatHeader();
    // err is an errno value whose text is appended; 0 appends nothing.
    [[noreturn]] static void RaiseError(int code, const char* source, int err = 0);

    std::FILE* file_ = nullptr;
};

} // namespace tarvo
