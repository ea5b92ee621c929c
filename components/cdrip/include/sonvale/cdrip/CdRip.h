#pragma once
// The CD ripping component: the machine's CD drives and the disc images named
// in "cdrip.ini", their tables of contents with the CDDB lookup command, and a
// secure (paranoia) track reader. No widgets; Qt Core only for texts.
#include "sonvale/cdrip/ReadQuality.h"
#include "sonvale/interfaces/Message.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sonvale::cdrip {

class CdError : public MessageError {
public:
    using MessageError::MessageError;
};

inline constexpr int kBytesPerSector = 2352;
inline constexpr int kSectorsPerSecond = 75;
inline constexpr int kLeadInSectors = 150;
// Answered by CddbQueryCommand when there is no usable disc.
inline constexpr const char* kNoDiscQuery = "cddb query 0 -1 0";

namespace detail {
struct AudioDisc;
class AudioDiscReader;
} // namespace detail

// The texts a disc image carries (a CUE sheet's PERFORMER, TITLE, REM GENRE
// and REM DATE); empty for a disc in a drive.
struct CdTrackText {
    int number = 0;
    QString performer, title;
};
struct CdDiscText {
    QString performer, title, genre, date;
    std::vector<CdTrackText> tracks;
    const CdTrackText* Track(int number) const; // nullptr when the sheet names no such track
};

// Where a disc is read from: a device node or an image file, and the access mode.
struct DiscSource {
    QString location;
    bool image = false;
    bool passThrough = false; // generic SCSI (MMC) instead of the kernel's CD ioctls
};

class CdTocEntry {
public:
    CdTocEntry() = default;
    CdTocEntry(std::shared_ptr<const DiscSource> source, int number, int32_t firstSector,
               int32_t sectorCount);

    int Number() const { return number_; }
    QString StartText() const;  // "mm:ss.ff" from the start of the disc's program area
    QString LengthText() const; // "mm:ss.ff"
    // Bytes of audio; throws std::overflow_error when the track is too long for 32 bits.
    int32_t ByteSize() const;

    int32_t FirstSector() const { return firstSector_; }
    int32_t SectorCount() const { return sectorCount_; }
    // Sectors of the track's gap (INDEX 00) before FirstSector; 0 when it has none.
    int32_t PregapSectors() const { return pregap_; }
    // The track's ISRC as the disc or sheet gives it; empty when none.
    const QString& Isrc() const { return isrc_; }
    const std::shared_ptr<const DiscSource>& Source() const { return source_; }

private:
    friend class CdToc;
    friend class CdTrackReader;
    std::shared_ptr<const DiscSource> source_;
    std::shared_ptr<const detail::AudioDisc> audio_; // set for a CUE sheet over audio files
    int number_ = 0;
    int32_t firstSector_ = 0;
    int32_t sectorCount_ = 0;
    int32_t pregap_ = 0;
    QString isrc_;
    // The disc's readable audio, [first, end) in sectors: a read offset past
    // it gets silence instead of a data track or the lead-out.
    int32_t audioFirst_ = 0;
    int32_t audioEnd_ = 0;
};

// One track of the table of contents as it stands, data tracks too.
struct CdTocTrack {
    int number = 0;
    int32_t start = 0; // LBA (no lead-in)
    bool audio = true;
};

class CdToc {
public:
    // Reads the table of contents; a source that cannot be read gives a TOC
    // with DiscPresent() == 0 and ReadError() telling why.
    static CdToc Read(const std::shared_ptr<const DiscSource>& source);

    int DiscPresent() const { return present_ ? 1 : 0; }
    // Audio tracks only: data tracks are not offered.
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    const CdTocEntry& Entry(int index) const; // 1-based; throws std::out_of_range
    QString CddbQueryCommand() const;
    // The CDDB disc id as eight lower-case hex digits; empty without a usable disc.
    QString DiscId() const;
    int TotalTrackCount() const { return static_cast<int>(allOffsets_.size()); }
    // Every track in disc order, and the lead-out's LBA.
    std::vector<CdTocTrack> Tracks() const { return tracks_; }
    int32_t LeadOut() const { return leadOut_ - kLeadInSectors; }
    // Entries first..last (1-based) as one track, for a rip into one file;
    // numbered as the first. Throws std::out_of_range.
    CdTocEntry Span(int first, int last) const;
    // The region before track 1's INDEX 01 as a track numbered 0 (a hidden
    // track, when it holds sound); none when track 1 starts the disc.
    std::optional<CdTocEntry> HiddenTrack() const;
    // The disc's media catalogue number; empty when it has none.
    const QString& Catalog() const { return catalog_; }
    const Message& ReadError() const { return error_; }
    // The image's own names (CUE sheets over audio files).
    const CdDiscText& Text() const { return text_; }
    // Said once per rip when the image is not CD audio: a lossy file is decoded
    // and encoded again, other rates and channels are converted. Empty otherwise.
    const Message& ImageNote() const { return note_; }

private:
    static CdToc ReadAudioCue(const std::shared_ptr<const DiscSource>& source);
    bool present_ = false;
    CdDiscText text_;
    Message note_;
    std::vector<CdTocEntry> entries_;
    std::vector<int32_t> allOffsets_; // every track's start, frames incl. the 150-frame lead-in
    std::vector<CdTocTrack> tracks_;
    QString catalog_;
    int32_t leadOut_ = 0; // frames incl. the lead-in
    Message error_;
};

class CdDrive {
public:
    explicit CdDrive(std::shared_ptr<const DiscSource> source);
    Message DriveName() const;
    // The drive's vendor, model and revision, which its read offset is kept
    // under; empty for an image or a drive that does not say.
    QString Identity() const;
    bool IsReady() const;
    CdToc Toc() const;
    const DiscSource& Source() const { return *source_; }

private:
    std::shared_ptr<const DiscSource> source_;
};

class CdDriveList {
public:
    // The machine's drives, read with MMC pass-through when passThrough is set,
    // then the disc images (paths of CUE/BIN, TOC or NRG files, or of CUE
    // sheets over audio files) as extra drives.
    // The caller decides both; the component reads no settings of its own.
    explicit CdDriveList(bool passThrough = false, const QStringList& images = {});

    int DriveCount() const { return static_cast<int>(drives_.size()); }
    const CdDrive& Drive(int index) const; // 1-based; throws std::out_of_range
    bool PassThrough() const { return passThrough_; }

private:
    bool passThrough_ = false;
    std::vector<CdDrive> drives_;
};

// Reads one track through paranoia in its full (secure) mode, one block of
// whole sectors per ReadNext. A track of a CUE sheet over audio files is
// decoded instead, as 44.1 kHz 16-bit stereo whatever the file's own form.
class CdTrackReader {
public:
    static constexpr int kSectorsPerBlock = 27;

    CdTrackReader();
    ~CdTrackReader();
    CdTrackReader(const CdTrackReader&) = delete;
    CdTrackReader& operator=(const CdTrackReader&) = delete;

    void SetEntry(const CdTocEntry& entry);
    // The drive's read offset in samples: sample i of the track is what the
    // drive returns at i + samples. Where that lies outside the disc's audio
    // the track gets silence, unless overread lets the drive read into the
    // lead-out. Set before Start; an image of audio files has no drive and
    // ignores it.
    void SetReadOffset(int samples, bool overread = false);
    // What the secure reader went through on this track so far.
    const ReadQuality& Quality() const { return quality_; }
    // True when reading can begin; otherwise Error() says why.
    bool Start();
    // True when a new block was read, false at the end of the track.
    // Throws CdError when a sector cannot be read.
    bool ReadNext();
    const void* BlockAddress() const { return block_.data(); }
    int32_t BlockBytes() const { return blockBytes_; }
    int PercentDone() const;
    void Stop();
    const Message& Error() const { return error_; }

private:
    struct Session;
    CdTocEntry entry_;
    std::unique_ptr<Session> session_;
    ReadQuality quality_;
    int offset_ = 0;
    bool overread_ = false;
    // The drive's sectors still to come and what is left of the last one read.
    int32_t nextRaw_ = 0;
    int32_t rawFirst_ = 0;    // the drive sector the track starts in
    int32_t lastUnread_ = -2; // the last sector the drive never returned
    std::vector<unsigned char> pending_;
    size_t pendingUsed_ = 0;
    void ReadRawSector(unsigned char* out);
    std::unique_ptr<detail::AudioDiscReader> audio_;
    std::vector<unsigned char> block_;
    int32_t blockBytes_ = 0;
    int32_t sectorsDone_ = 0;
    Message error_;
};

// A disc image read as a drive with a read offset, sectors that fail every
// read and the CD-Text of its lead-in, so the secure reader's offset and
// error paths and the drive's text can be tried without a drive: for tests
// and benchmarks. An empty simulation ends it.
struct DriveSimulation {
    int offset = 0;                  // the drive returns true sample i - offset at i
    std::vector<int32_t> unreadable; // LSNs
    // The CD-Text packs as a drive hands them out (18 bytes each, without
    // the 4-byte header); they stand in for the image's own text.
    QByteArray cdTextPacks;
    bool Empty() const { return offset == 0 && unreadable.empty() && cdTextPacks.isEmpty(); }
};
void SimulateDrive(const QString& imageLocation, const DriveSimulation& simulation);

} // namespace sonvale::cdrip
