/*
 * Runs an APE codec library as an object with file names, a tag record, events and numbered
 * errors. Compress, Decompress and Verify refuse a busy object or unusable names, then pass their
 * library call to Run, which turns the returned code into true, false for a stop, or an exception.
 * During the call the library reports to a plain function, which finds the object through a
 * per-thread pointer and calls its Progress handler. Cancel and that handler raise the same stop
 * flag. Setting the APE name reloads the tag record, so tag fields are set after it.
 */
#include "sonvale/ape/MACAudioSimple.h"
#include "sonvale/outfile/OutputFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace sonvale::ape {

namespace {

std::string ProgramName() {
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    return "SonvaleMain";
}

// A name exists when a look-up of exactly that directory entry succeeds.
bool Exists(const QString& name) {
    if (name.isEmpty())
        return false;
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling link also counts as existing.
    const auto status = std::filesystem::symlink_status(QFile::encodeName(name).toStdString(), ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

// An output name is free when nothing is there, or when it is the empty file
// a run claimed for this very output.
bool TakenByAnother(const QString& name) {
    return Exists(name) && !outfile::IsFreshClaim(QFile::encodeName(name).constData());
}

void RemoveQuietly(const QString& name) {
    std::error_code ec;
    std::filesystem::remove(QFile::encodeName(name).toStdString(), ec);
}

// Field widths of the tag record.
constexpr std::size_t kTitleWidth = 30, kArtistWidth = 30, kAlbumWidth = 30, kYearWidth = 4,
                      kCommentWidth = 29;

// Longest prefix of bytes[0, limit) that does not end inside a UTF-8 character.
std::size_t CutPoint(const QByteArray& bytes, std::size_t limit) {
    if (std::size_t(bytes.size()) <= limit)
        return std::size_t(bytes.size());
    std::size_t n = limit;
    // bytes[n] is the first byte left out; while it is a continuation byte, the cut moves back.
    // Ten 3-byte characters with limit 29: bytes 29 and 28 are continuations, byte 27 starts a
    // character, so 27 bytes stay.
    while (n > 0 && (static_cast<unsigned char>(bytes[qsizetype(n)]) & 0xC0) == 0x80)
        --n;
    return n;
}

void WriteField(char* field, std::size_t width, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const std::size_t n = CutPoint(bytes, width);
    // The field is filled to its full width and no zero byte is added: 6 bytes of text in a
    // 30-byte field are followed by 24 spaces, and a 30-byte text by none. Readers must therefore
    // stop at the width.
    std::memcpy(field, bytes.constData(), n);
    std::memset(field + n, ' ', width - n);
}

QString ReadField(const char* field, std::size_t width) {
    return QString::fromUtf8(field, qsizetype(strnlen(field, width))).trimmed();
}

// The zero-terminated text handed to the library: the field at its full width
// (up to a zero byte), cut to limit bytes.
QByteArray LibraryText(const char* field, std::size_t width, std::size_t limit) {
    const QByteArray bytes(field, qsizetype(strnlen(field, width)));
    return bytes.left(qsizetype(CutPoint(bytes, limit)));
}

// The library reports progress on the thread that called it, so each thread
// has its own active object: conversions running side by side (sonvale-cli
// --jobs) each get their own progress and stop.
thread_local cMACAudioSimple* gActive = nullptr;

void Unregister(cMACAudioSimple* object) {
    // Another object may have registered on this thread in the meantime; its pointer is left
    // alone.
    if (gActive == object)
        gActive = nullptr;
}

} // namespace

MacAudioError::MacAudioError(int number, const std::string& description)
    : ApeError(number, description), source_(ProgramName() + ".APE转换过程") {}

MacAudioError LibraryError(int code) {
    const char* text = "Unrecognised/Unknown error";
    switch (code) {
    case 1000:
        text = "I/O read error";
        break;
    case 1001:
        text = "I/O write error";
        break;
    case 1002:
        text = "Invalid input file";
        break;
    case 1003:
        text = "Invalid output file";
        break;
    case 1004:
        text = "Input file too large";
        break;
    case 1005:
        text = "Input file has unsupported bit depth";
        break;
    case 1006:
        text = "Input file has unsupported sample rate";
        break;
    case 1007:
        text = "Input file has unsupported channel count";
        break;
    case 1008:
        text = "Input file too small";
        break;
    case 1009:
        text = "Invalid checksum";
        break;
    case 1010:
        text = "Error decompressing frame";
        break;
    case 1011:
        text = "Cannot initialize UnMac.DLL";
        break;
    case 1012:
        text = "Invalid function parameter";
        break;
    case 1013:
        text = "Unsupported file type";
        break;
    case 1014:
        text = "Unsupported file version";
        break;
    case 2000:
        text = "Insufficient memory";
        break;
    case 3000:
        text = "Error loading MAC.DLL";
        break;
    case 3001:
        text = "Error loading MACInfo.DLL";
        break;
    case 3002:
        text = "Error loading UnMac.DLL";
        break;
    case 4000:
        text = "User stopped processing";
        break;
    case 4001:
        text = "Skipped";
        break;
    case 5000:
        text = "Bad Parameter";
        break;
    case 6000:
        text = "Too much data for APE Compress";
        break;
    case -1:
        text = "Undefined error";
        break;
    // The number still tells unknown codes apart: 7 gives 4103 with the text set at the top.
    default:
        break;
    }
    // Codes from 0 to 4095 just gain 4096, so 1009 becomes 5105. 5000 and 6000 already have that
    // bit and stay as they are, and so does -1, which has every bit set.
    return MacAudioError(code | 4096, text);
}

// The default library: our own codec.
int MacLibrary::CompressFile(const char* wav, const char* ape, int level, std::atomic<int>* percentDone,
                             apelib::ProgressCallback progress, const std::atomic<int>* killFlag,
                             int threads) {
    // This call and the forwarding ones below go straight to apelib; being virtual, they can be
    // overridden by a test library.
    return apelib::CompressFile(wav, ape, level, percentDone, progress, killFlag, threads);
}
int MacLibrary::DecompressFile(const char* ape, const char* wav, std::atomic<int>* percentDone,
                               apelib::ProgressCallback progress, const std::atomic<int>* killFlag) {
    return apelib::DecompressFile(ape, wav, percentDone, progress, killFlag);
}
int MacLibrary::VerifyFile(const char* ape, std::atomic<int>* percentDone, apelib::ProgressCallback progress,
                           const std::atomic<int>* killFlag) {
    return apelib::VerifyFile(ape, percentDone, progress, killFlag);
}
int MacLibrary::TagFileSimple(const char* ape, const char* artist, const char* album, const char* title,
                              const char* comment, const unsigned char* genre, const char* year,
                              const unsigned char* track, bool clearFirst) {
    return apelib::TagFileSimple(ape, artist, album, title, comment, genre, year, track, clearFirst);
}
int MacLibrary::GetID3Tag(const char* ape, apelib::ID3Tag* tag) {
    return apelib::GetID3Tag(ape, tag);
}
int MacLibrary::RemoveTag(const char* ape) {
    return apelib::RemoveTag(ape);
}
int MacLibrary::GetVersionNumber() {
    return apelib::GetVersionNumber();
}

MacLibrary& MacLibrary::Default() {
    static MacLibrary library;
    return library;
}

// The library is kept by reference and must outlive this object.
cMACAudioSimple::cMACAudioSimple(MacLibrary& library) : library_(library) {}

cMACAudioSimple::~cMACAudioSimple() {
    Unregister(this);
}

void cMACAudioSimple::setApeFileName(const QString& sFileName) {
    // Cleared first, so a missing or untagged file gives empty fields, not those of the previous
    // name. This also drops setter changes not yet written.
    tag_ = apelib::ID3Tag{};
    apeFileName_ = sFileName;
    if (Exists(apeFileName_)) {
        // Read into a separate record, so a failed read cannot leave half a tag behind.
        apelib::ID3Tag read{};
        if (library_.GetID3Tag(QFile::encodeName(apeFileName_).constData(), &read) == 0)
            tag_ = read;
    }
}

void cMACAudioSimple::setCompressionLevel(int eLevel) {
    // Checked before the assignment, so a refused level leaves the old one in force.
    if (eLevel != 1000 && eLevel != 2000 && eLevel != 3000 && eLevel != 4000)
        throw MacAudioError(kErrBadCompressionLevel, "不正确的压缩等级");
    compressionLevel_ = eLevel;
}

int cMACAudioSimple::MACDLLVersionNumber() const {
    return library_.GetVersionNumber();
}

QString cMACAudioSimple::Title() const {
    return ReadField(tag_.title, kTitleWidth);
}
void cMACAudioSimple::setTitle(const QString& text) {
    WriteField(tag_.title, kTitleWidth, text);
}
QString cMACAudioSimple::Artist() const {
    return ReadField(tag_.artist, kArtistWidth);
}
void cMACAudioSimple::setArtist(const QString& text) {
    WriteField(tag_.artist, kArtistWidth, text);
}
QString cMACAudioSimple::Album() const {
    return ReadField(tag_.album, kAlbumWidth);
}
void cMACAudioSimple::setAlbum(const QString& text) {
    WriteField(tag_.album, kAlbumWidth, text);
}
QString cMACAudioSimple::Year() const {
    return ReadField(tag_.year, kYearWidth);
}
void cMACAudioSimple::setYear(const QString& text) {
    WriteField(tag_.year, kYearWidth, text);
}
QString cMACAudioSimple::Comment() const {
    return ReadField(tag_.comment, kCommentWidth);
}
void cMACAudioSimple::setComment(const QString& text) {
    WriteField(tag_.comment, kCommentWidth, text);
}

template <typename Call> bool cMACAudioSimple::Run(Call call, const QString& removeWhenStopped) {
    // Set before the library runs, so a handler that starts another operation on this object is
    // refused.
    processing_ = true;
    mMACAudio::RegisterMACObject(this);
    percentDone_ = 0;
    // A stop left over from the last run must not end this one.
    stopFlag_ = 0;
    int result = 0;
    {
        // Idle again however the call ends, also when a progress handler throws.
        struct Idle {
            cMACAudioSimple* self;
            ~Idle() {
                Unregister(self);
                self->processing_ = false;
            }
        } idle{this};
        result = call();
        // Only a stop the library acted on leaves a partial file: a stop asked
        // after the last check still ends with a complete, kept output.
        if (result == apelib::kErrorUserStoppedProcessing && !removeWhenStopped.isEmpty())
            RemoveQuietly(removeWhenStopped);
    }
    // The object is idle by now and the output of a stopped compression removed, so a handler may
    // start the next operation. It is called before the code is judged, and thus for failures and
    // stops too.
    if (Complete)
        Complete();
    if (result == 0)
        return true;
    if (result == apelib::kErrorUserStoppedProcessing)
        return false;
    throw LibraryError(result);
}

bool cMACAudioSimple::Compress() {
    // Refusals are raised before Run, so they call no Complete handler and leave the running
    // operation's state alone.
    if (processing_)
        throw MacAudioError(kErrOperationRunning, "已经存在操作进程");
    // The output is looked at first: with a taken APE name and a missing WAV, the error is the
    // taken name. Decompress checks in the other order.
    if (TakenByAnother(apeFileName_))
        throw MacAudioError(kErrOutputFileExists, "输出文件已经存在.");
    if (!Exists(wavFileName_))
        throw MacAudioError(kErrInputFileNotFound, "输入文件没找到.");
    // The encoded names are kept in locals because the library gets bare pointers into them for
    // the whole run.
    const QByteArray wav = QFile::encodeName(wavFileName_);
    const QByteArray ape = QFile::encodeName(apeFileName_);
    // Giving Run the APE name makes it delete the partial file after a stop.
    return Run(
        [&] {
            return library_.CompressFile(wav.constData(), ape.constData(), compressionLevel_, &percentDone_,
                                         &mMACAudio::MACProgress, &stopFlag_, threads_);
        },
        apeFileName_);
}

bool cMACAudioSimple::Decompress() {
    if (processing_)
        throw MacAudioError(kErrOperationRunning, "已经存在操作进程");
    if (!Exists(apeFileName_))
        throw MacAudioError(kErrInputFileNotFound, "输入文件没找到.");
    if (TakenByAnother(wavFileName_))
        throw MacAudioError(kErrOutputFileExists, "输出文件已经存在.");
    const QByteArray wav = QFile::encodeName(wavFileName_);
    const QByteArray ape = QFile::encodeName(apeFileName_);
    // The empty name tells Run to keep what was written of the WAV when stopped.
    return Run(
        [&] {
            return library_.DecompressFile(ape.constData(), wav.constData(), &percentDone_,
                                           &mMACAudio::MACProgress, &stopFlag_);
        },
        QString());
}

bool cMACAudioSimple::Verify() {
    if (processing_)
        throw MacAudioError(kErrOperationRunning, "已经存在操作进程");
    if (!Exists(apeFileName_))
        throw MacAudioError(kErrInputFileNotFound, "输入文件没找到.");
    const QByteArray ape = QFile::encodeName(apeFileName_);
    return Run(
        [&] {
            return library_.VerifyFile(ape.constData(), &percentDone_, &mMACAudio::MACProgress, &stopFlag_);
        },
        QString());
}

void cMACAudioSimple::Cancel() {
    // Only a request: the operation goes on until the library reads the flag. While idle nothing
    // is recorded.
    if (processing_)
        stopFlag_ = 1;
}

void cMACAudioSimple::ApplyID3Tag() {
    if (!Exists(apeFileName_))
        throw MacAudioError(kErrInputFileNotFound, "输入文件没找到.");
    // The limits are one byte below the field widths, except for the year, which goes out whole: a
    // 30-byte artist loses its last byte.
    const QByteArray title = LibraryText(tag_.title, kTitleWidth, 29);
    const QByteArray artist = LibraryText(tag_.artist, kArtistWidth, 29);
    const QByteArray album = LibraryText(tag_.album, kAlbumWidth, 29);
    const QByteArray comment = LibraryText(tag_.comment, kCommentWidth, 28);
    const QByteArray year = LibraryText(tag_.year, kYearWidth, 4);
    library_.TagFileSimple(QFile::encodeName(apeFileName_).constData(), artist.constData(), album.constData(),
                           title.constData(), comment.constData(), &tag_.genre, year.constData(), &tag_.track,
                           true);
}

void cMACAudioSimple::RemoveID3Tag() {
    if (!Exists(apeFileName_))
        throw MacAudioError(kErrInputFileNotFound, "输入文件没找到.");
    // The tag record in memory is not cleared by this.
    library_.RemoveTag(QFile::encodeName(apeFileName_).constData());
}

void cMACAudioSimple::ShowInfoDialog(quintptr) {
    if (!Exists(apeFileName_))
        throw MacAudioError(kErrInputFileNotFound, "输入文件没找到.");
}

void cMACAudioSimple::OnLibraryProgress(int percent) {
    bool cancel = false;
    // The library counts in thousandths of a percent: 25000 is passed on as 0.25, 100000 as 1.
    if (Progress)
        Progress(float(percent) / 100000.0f, cancel);
    // The flag is only raised here; a later report that leaves cancel false does not take a stop
    // back.
    if (cancel)
        stopFlag_ = 1;
}

namespace mMACAudio {

void RegisterMACObject(cMACAudioSimple* object) {
    gActive = object;
}

void MACProgress(int percent) {
    // The callback carries no context, so the thread's own pointer says whose report it is.
    // Without a registered object the report is dropped.
    if (cMACAudioSimple* active = gActive)
        active->OnLibraryProgress(percent);
}

} // namespace mMACAudio

} // namespace sonvale::ape
