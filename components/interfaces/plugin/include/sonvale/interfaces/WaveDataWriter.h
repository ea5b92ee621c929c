#pragma once
// The writer plug-in contract. A plug-in is a shared library in the program
// folder's "plugins/" sub-folder, named after the first part of its ProgID
// ("TarvoWaveDataWriter.cWavFileDataWriter" lives in "TarvoWaveDataWriter.so").
// It exports one C factory, kPluginFactorySymbol, that creates an object of the
// class named by the second part. Texts cross the boundary as UTF-8 std::string
// so a plug-in needs nothing but the C++ runtime.
#include <cstdint>
#include <stdexcept>
#include <string>

// Default visibility keeps one identity for these types across the host and
// plug-ins built with hidden symbols, so a PluginError thrown in a plug-in is
// caught by type in the host.
#define SONVALE_PLUGIN_API __attribute__((visibility("default")))

namespace sonvale {

// A failure raised by a plug-in: its number (for the WAV writer 29600 + code),
// its description and the operation that raised it.
class SONVALE_PLUGIN_API PluginError : public std::runtime_error {
public:
    PluginError(int number, const std::string& description, const std::string& source)
        : std::runtime_error(description), number_(number), source_(source) {}
    int number() const { return number_; }
    const std::string& source() const { return source_; }

private:
    int number_;
    std::string source_;
};

class IWaveDataWriter;
class IPluginInformation;

// Every object a factory creates. The As* members play the part of interface
// queries: a plug-in answers nullptr for an interface it does not implement.
class SONVALE_PLUGIN_API IPluginObject {
public:
    virtual ~IPluginObject() = default;
    virtual IWaveDataWriter* AsWaveDataWriter() = 0;
    virtual IPluginInformation* AsPluginInformation() = 0;
};

// Accepts blocks of PCM audio (stereo, 16-bit, 44100 Hz, interleaved,
// little-endian) and writes them into one file at a time.
class SONVALE_PLUGIN_API IWaveDataWriter {
public:
    virtual std::string FileExtension() const = 0;
    virtual void SetArtist(const std::string& value) = 0;
    virtual void SetTitle(const std::string& value) = 0;
    virtual void SetTrackNumber(const std::string& value) = 0;
    virtual void SetYear(const std::string& value) = 0;
    virtual void SetAlbum(const std::string& value) = 0;
    virtual void SetGenre(const std::string& value) = 0;
    virtual void SetComment(const std::string& value) = 0;
    // Closes any open file, creates (or empties) the named one and writes what
    // comes before the audio. Throws PluginError.
    virtual bool OpenFile(const std::string& soundFile) = 0;
    // Appends writeSize bytes found at buffer (owned by the caller) and returns
    // the count written. Throws PluginError when no file is open or fewer
    // bytes were written.
    virtual int32_t WriteWavData(const void* buffer, int32_t writeSize) = 0;
    // Finishes and closes the open file; no-op when none is open. Throws PluginError.
    virtual void CloseFile() = 0;

protected:
    ~IWaveDataWriter() = default;
};

class SONVALE_PLUGIN_API IPluginInformation {
public:
    virtual std::string PluginName(const std::string& locale) const = 0;
    virtual std::string PluginDescription(const std::string& locale) const = 0;
    virtual std::string PluginAcknowledgements(const std::string& locale) const = 0;
    virtual std::string PluginAuthor(const std::string& locale) const = 0;
    virtual std::string PluginWebsite(const std::string& locale) const = 0;
    // A configuration object, or nullptr when there is nothing to configure.
    virtual void* Configuration() = 0;

protected:
    ~IPluginInformation() = default;
};

// Bumped whenever the classes above change layout.
inline constexpr int kPluginAbiVersion = 1;

// extern "C" IPluginObject* SonvaleCreatePluginObject(const char* className, int abiVersion);
// Returns nullptr for an unknown class or a different ABI version; the caller
// owns the object and deletes it through IPluginObject's virtual destructor.
using PluginFactoryFn = IPluginObject* (*)(const char* className, int abiVersion);
inline constexpr const char* kPluginFactorySymbol = "SonvaleCreatePluginObject";

} // namespace sonvale
