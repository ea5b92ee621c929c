#include "sonvale/ape/ApeEngine.h"

#include "sonvale/apelib/ApeLib.h"
#include "sonvale/outfile/OutputFile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace sonvale::ape {

namespace {

// Numbers of the engine's own refusals.
constexpr int kErrInputFileNotFound = 53;
constexpr int kErrOutputFileExists = 58;
constexpr int kErrBadCompressionLevel = 1031;

ApeError InputNotFound() {
    return ApeError(kErrInputFileNotFound, Message(MessageCode::ApeInputMissing));
}

ApeError OutputExists() {
    return ApeError(kErrOutputFileExists, Message(MessageCode::ApeOutputExists));
}

// A name exists when a look-up of exactly that directory entry succeeds.
bool Exists(const QString& name) {
    if (name.isEmpty())
        return false;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(QFile::encodeName(name).toStdString(), ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

// An output name is free when nothing is there, or when it is the empty file
// a run claimed for this very output.
bool TakenByAnother(const QString& name) {
    return Exists(name) && !outfile::IsFreshClaim(QFile::encodeName(name).constData());
}

void RemoveQuietly(const QString& name) {
    if (name.isEmpty())
        return;
    std::error_code ec;
    std::filesystem::remove(QFile::encodeName(name).toStdString(), ec);
}

// One codec call's progress and stop. The codec reports through a plain
// function on the thread that called it, which finds the call through a
// per-thread pointer: conversions side by side (sonvale-cli --jobs) each keep
// their own progress and stop.
class CodecCall {
public:
    CodecCall(const ApeEngine::Progress& progress, const std::atomic<bool>& stop)
        : progress_(progress), stop_(stop), outer_(active_) {
        active_ = this;
    }
    ~CodecCall() { active_ = outer_; }
    CodecCall(const CodecCall&) = delete;
    CodecCall& operator=(const CodecCall&) = delete;

    const std::atomic<int>* KillFlag() const { return &kill_; }

    // The codec's callback: percentDone in thousandths of a percent.
    static void OnProgress(int percentDone) {
        if (CodecCall* call = active_)
            call->Report(percentDone);
    }

private:
    void Report(int percentDone) {
        const float done = float(percentDone) / 100000.0f;
        if (progress_)
            progress_(int(std::lround(done * 100.0f)));
        // The codec stops at its next check.
        if (stop_.load())
            kill_ = 1;
    }

    static thread_local CodecCall* active_;
    const ApeEngine::Progress& progress_;
    const std::atomic<bool>& stop_;
    CodecCall* outer_;
    std::atomic<int> kill_{0};
};

thread_local CodecCall* CodecCall::active_ = nullptr;

// True when the codec finished, false when it stopped; its errors are thrown.
bool Finished(int result) {
    if (result == apelib::kSuccess)
        return true;
    if (result == apelib::kErrorUserStoppedProcessing)
        return false;
    throw CodecError(result);
}

// The ID3v1 fields: byte widths in the record, and how much of each field
// the codec is given (the comment keeps its last byte for the v1.1 zero).
constexpr std::size_t kTitleWidth = 30, kArtistWidth = 30, kAlbumWidth = 30, kCommentWidth = 29,
                      kYearWidth = 4;
constexpr std::size_t kTextLimit = 29, kCommentLimit = 28;

// Longest prefix of bytes[0, limit) that does not end inside a UTF-8 character.
std::size_t CutPoint(const QByteArray& bytes, std::size_t limit) {
    if (std::size_t(bytes.size()) <= limit)
        return std::size_t(bytes.size());
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(bytes[qsizetype(n)]) & 0xC0) == 0x80)
        --n;
    return n;
}

// A text as the codec is given it: left-aligned in its field, padded with
// spaces or cut to the field's width, up to a zero byte, then cut to limit.
// No cut falls inside a character.
QByteArray FieldText(const QString& text, std::size_t width, std::size_t limit) {
    QByteArray field = text.toUtf8();
    field.truncate(qsizetype(CutPoint(field, width)));
    field.append(qsizetype(width) - field.size(), ' ');
    if (const qsizetype zero = field.indexOf('\0'); zero >= 0)
        field.truncate(zero);
    field.truncate(qsizetype(CutPoint(field, limit)));
    return field;
}

// The track field: a number from 0 to 255, else the error the rip reports.
unsigned char TrackNumber(const QString& track) {
    bool number = false;
    const int value = track.trimmed().toInt(&number);
    if (!number)
        throw ApeError(13, Message(MessageCode::TypeMismatch));
    if (value < 0 || value > 255)
        throw ApeError(6, Message(MessageCode::Overflow));
    return static_cast<unsigned char>(value);
}

class CodecEngine final : public ApeEngine {
public:
    bool Compress(const QString& wavIn, const QString& apeOut, int level, const Progress& progress,
                  const std::atomic<bool>& stop, int threads) override {
        if (level != apelib::kLevelFast && level != apelib::kLevelNormal && level != apelib::kLevelHigh &&
            level != apelib::kLevelExtraHigh)
            throw ApeError(kErrBadCompressionLevel, Message(MessageCode::ApeBadLevel));

        if (stop.load())
            return false;
        // apeOut is the empty file the route claimed: written into, never removed
        // and made again, which would hand the name to any run beside this one.
        if (TakenByAnother(apeOut))
            throw OutputExists();
        if (!Exists(wavIn))
            throw InputNotFound();
        const QByteArray wav = QFile::encodeName(wavIn);
        const QByteArray ape = QFile::encodeName(apeOut);
        int result = apelib::kSuccess;
        {
            CodecCall call(progress, stop);
            result = apelib::CompressFile(wav.constData(), ape.constData(), level, nullptr,
                                          &CodecCall::OnProgress, call.KillFlag(), std::max(threads, 1));
        }
        // Only a stop the codec acted on leaves a partial file: a stop raised
        // after its last check still ends with a complete output, which stays.
        if (result == apelib::kErrorUserStoppedProcessing)
            RemoveQuietly(apeOut);
        return Finished(result);
    }

    bool Decompress(const QString& apeIn, const QString& wavOut, const Progress& progress,
                    const std::atomic<bool>& stop) override {
        if (stop.load())
            return false;
        if (!Exists(apeIn))
            throw InputNotFound();
        if (TakenByAnother(wavOut))
            throw OutputExists();
        const QByteArray wav = QFile::encodeName(wavOut);
        const QByteArray ape = QFile::encodeName(apeIn);
        int result = apelib::kSuccess;
        {
            CodecCall call(progress, stop);
            result = apelib::DecompressFile(ape.constData(), wav.constData(), nullptr, &CodecCall::OnProgress,
                                            call.KillFlag());
        }
        if (Finished(result))
            return true;
        RemoveQuietly(wavOut); // a stopped decompression leaves nothing half-written behind
        return false;
    }

    bool Decodes(const QString& apeIn) override {
        // Not an APE file at all: ours to refuse with its own error.
        const int version = apelib::FileVersion(QFile::encodeName(apeIn).constData());
        return version == 0 || version == apelib::kFileVersion;
    }

    void SetId3(const QString& apeFile, const QString& title, const QString& artist, const QString& album,
                const QString& track) override {
        const unsigned char trackNumber = TrackNumber(track);
        if (!Exists(apeFile))
            return; // tagging is best effort
        const QByteArray name = QFile::encodeName(apeFile);
        // The file's year and genre stay; the rest is written anew.
        apelib::ID3Tag old{};
        if (apelib::GetID3Tag(name.constData(), &old) != apelib::kSuccess)
            old = apelib::ID3Tag{};
        const QByteArray year(old.year, qsizetype(strnlen(old.year, kYearWidth)));
        const QByteArray titleText = FieldText(title, kTitleWidth, kTextLimit);
        const QByteArray artistText = FieldText(artist, kArtistWidth, kTextLimit);
        const QByteArray albumText = FieldText(album, kAlbumWidth, kTextLimit);
        const QByteArray comment =
            FieldText(QStringLiteral("由 Sonvale 5.0－全能转换版 制作"), kCommentWidth, kCommentLimit);
        apelib::TagFileSimple(name.constData(), artistText.constData(), albumText.constData(),
                              titleText.constData(), comment.constData(), &old.genre, year.constData(),
                              &trackNumber, true);
    }
};

} // namespace

ApeEngine& DefaultApeEngine() {
    static CodecEngine engine;
    return engine;
}

ApeError CodecError(int code) {
    static const struct {
        int code;
        const char* text;
    } kTexts[] = {
        {1000, "I/O read error"},
        {1001, "I/O write error"},
        {1002, "Invalid input file"},
        {1003, "Invalid output file"},
        {1004, "Input file too large"},
        {1005, "Input file has unsupported bit depth"},
        {1006, "Input file has unsupported sample rate"},
        {1007, "Input file has unsupported channel count"},
        {1008, "Input file too small"},
        {1009, "Invalid checksum"},
        {1010, "Error decompressing frame"},
        {1011, "Cannot initialize UnMac.DLL"},
        {1012, "Invalid function parameter"},
        {1013, "Unsupported file type"},
        {1014, "Unsupported file version"},
        {2000, "Insufficient memory"},
        {3000, "Error loading MAC.DLL"},
        {3001, "Error loading MACInfo.DLL"},
        {3002, "Error loading UnMac.DLL"},
        {4000, "User stopped processing"},
        {4001, "Skipped"},
        {5000, "Bad Parameter"},
        {6000, "Too much data for APE Compress"},
        {-1, "Undefined error"},
    };
    const auto* found =
        std::find_if(std::begin(kTexts), std::end(kTexts), [code](const auto& e) { return e.code == code; });
    return ApeError(code | 4096, found != std::end(kTexts) ? found->text : "Unrecognised/Unknown error");
}

std::array<CompressionEntry, 4> CompressionEntries() {
    static const struct {
        const char* text;
        int level;
    } kLevels[] = {
        {QT_TRANSLATE_NOOP("ApeEngine", "快速压缩(Fast)"), apelib::kLevelFast},
        {QT_TRANSLATE_NOOP("ApeEngine", "普通压缩(Normal)"), apelib::kLevelNormal},
        {QT_TRANSLATE_NOOP("ApeEngine", "高压缩比(High)"), apelib::kLevelHigh},
        {QT_TRANSLATE_NOOP("ApeEngine", "极高压缩比(Extra High)"), apelib::kLevelExtraHigh},
    };
    // Translated at each call: the language may change while the program runs.
    std::array<CompressionEntry, 4> entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {QCoreApplication::translate("ApeEngine", kLevels[i].text), kLevels[i].level};
    return entries;
}

} // namespace sonvale::ape
