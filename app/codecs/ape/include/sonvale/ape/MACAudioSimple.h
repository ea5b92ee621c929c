#pragma once
// cMACAudioSimple: the object around our Monkey's Audio library. It refuses
// what cannot work with numbered errors, turns library result codes into
// raised errors with readable texts, reports progress as an event and lets a
// caller stop a running operation.
#include "sonvale/apelib/ApeLib.h"
#include "sonvale/interfaces/ApeEngine.h"

#include <QString>

#include <atomic>
#include <functional>
#include <string>

namespace sonvale::ape {

// Error numbers of the adapter's own refusals.
inline constexpr int kErrInputFileNotFound = 53;
inline constexpr int kErrOutputFileExists = 58;
inline constexpr int kErrOperationRunning = 1030;
inline constexpr int kErrBadCompressionLevel = 1031;

// A raised adapter error: number, description and the source text
// "<program>.APE转换过程".
class MacAudioError : public sonvale::ApeError {
public:
    MacAudioError(int number, const std::string& description);
    const std::string& source() const { return source_; }

private:
    std::string source_;
};

// The error raised for a library result code (code OR 4096, described by the
// library's table).
MacAudioError LibraryError(int code);

// The library routines the adapter calls; tests substitute their own.
class MacLibrary {
public:
    virtual ~MacLibrary() = default;
    virtual int CompressFile(const char* wav, const char* ape, int level, std::atomic<int>* percentDone,
                             apelib::ProgressCallback progress, const std::atomic<int>* killFlag,
                             int threads);
    virtual int DecompressFile(const char* ape, const char* wav, std::atomic<int>* percentDone,
                               apelib::ProgressCallback progress, const std::atomic<int>* killFlag);
    virtual int VerifyFile(const char* ape, std::atomic<int>* percentDone, apelib::ProgressCallback progress,
                           const std::atomic<int>* killFlag);
    virtual int TagFileSimple(const char* ape, const char* artist, const char* album, const char* title,
                              const char* comment, const unsigned char* genre, const char* year,
                              const unsigned char* track, bool clearFirst);
    virtual int GetID3Tag(const char* ape, apelib::ID3Tag* tag);
    virtual int RemoveTag(const char* ape);
    virtual int GetVersionNumber();

    static MacLibrary& Default();
};

class cMACAudioSimple {
public:
    // Events: Progress(nPercentDone 0.0-1.0, bCancel), then Complete() once the library returns.
    using ProgressEvent = std::function<void(float nPercentDone, bool& bCancel)>;
    using CompleteEvent = std::function<void()>;

    explicit cMACAudioSimple(MacLibrary& library = MacLibrary::Default());
    ~cMACAudioSimple();
    cMACAudioSimple(const cMACAudioSimple&) = delete;
    cMACAudioSimple& operator=(const cMACAudioSimple&) = delete;

    QString ApeFileName() const { return apeFileName_; }
    // Also loads the file's ID3v1 tag into the tag record (blank without one).
    void setApeFileName(const QString& sFileName);
    QString WavFileName() const { return wavFileName_; }
    void setWavFileName(const QString& sFileName) { wavFileName_ = sFileName; }
    int CompressionLevel() const { return compressionLevel_; }
    // 1000, 2000, 3000 or 4000; anything else raises 1031 and keeps the old level.
    void setCompressionLevel(int eLevel);
    // Frames Compress encodes at once (1 or more; values below 1 mean 1).
    int Threads() const { return threads_; }
    void setThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }
    bool Processing() const { return processing_.load(); }
    float PercentDone() const { return float(percentDone_.load()) / 100000.0f; }
    int MACDLLVersionNumber() const;

    // Tag fields: read up to the first zero byte, trimmed; write left-aligned,
    // padded with spaces or cut to the field's byte width (never inside a character).
    QString Title() const;
    void setTitle(const QString& text);
    QString Artist() const;
    void setArtist(const QString& text);
    QString Album() const;
    void setAlbum(const QString& text);
    QString Year() const;
    void setYear(const QString& text);
    QString Comment() const;
    void setComment(const QString& text);
    unsigned char Track() const { return tag_.track; }
    void setTrack(unsigned char bTrack) { tag_.track = bTrack; }
    unsigned char Genre() const { return tag_.genre; }
    void setGenre(unsigned char bGenre) { tag_.genre = bGenre; }

    // True when done, false when stopped; raises MacAudioError otherwise.
    bool Compress();
    bool Decompress();
    bool Verify();
    // Asks the running operation to stop at the library's next check.
    void Cancel();
    void ApplyID3Tag();
    void RemoveID3Tag();
    // There is no information dialog on this platform: only the existence check.
    void ShowInfoDialog(quintptr hwnd);

    ProgressEvent Progress;
    CompleteEvent Complete;

    // The library's progress, forwarded by mMACAudio.
    void OnLibraryProgress(int percent);

private:
    template <typename Call> bool Run(Call call, const QString& removeWhenStopped);

    MacLibrary& library_;
    QString apeFileName_;
    QString wavFileName_;
    int compressionLevel_ = 2000;
    int threads_ = 1;
    std::atomic<bool> processing_{false};
    std::atomic<int> percentDone_{0};
    std::atomic<int> stopFlag_{0};
    apelib::ID3Tag tag_{};
};

// The active object: the library's progress callback carries only the
// percentage, so one operation at a time runs per thread.
namespace mMACAudio {
void RegisterMACObject(cMACAudioSimple* object);
void MACProgress(int percent);
} // namespace mMACAudio

} // namespace sonvale::ape
