#include <sonvale/cdrip/CdRip.h>

#include "AudioDisc.h"

#include <sonvale/cdrip/CueSheet.h>
#include <sonvale/common/Paths.h>

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <limits>
#include <mutex>

namespace sonvale::cdrip {

namespace {

// libcdio warns on stderr about harmless image quirks (short pre-gaps); only
// its errors are worth a terminal line.
void QuietLog(cdio_log_level_t level, const char* message) {
    if (level >= CDIO_LOG_ERROR)
        std::fprintf(stderr, "libcdio: %s\n", message);
}

void InstallLogHandler() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(QuietLog); });
}

constexpr lsn_t kSessionGapSectors = 11400;

QString MsfText(int32_t sectors) {
    const int32_t minutes = sectors / (60 * kSectorsPerSecond);
    const int32_t seconds = (sectors / kSectorsPerSecond) % 60;
    const int32_t frames = sectors % kSectorsPerSecond;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(frames, 2, 10, QLatin1Char('0'));
}

struct CdioCloser {
    void operator()(CdIo_t* p) const {
        if (p)
            cdio_destroy(p);
    }
};
using CdioPtr = std::unique_ptr<CdIo_t, CdioCloser>;

// libcdio resolves the data files of a cdrdao TOC against the working folder,
// not the TOC's own; a TOC naming relative files is read through a private copy
// whose names are made absolute.
QString TocWithAbsoluteFiles(const QString& tocPath) {
    QFile f(tocPath);
    if (f.size() > (1 << 20) || !f.open(QIODevice::ReadOnly))
        return tocPath;
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression fileRef(
        QStringLiteral(R"re(\b(FILE|AUDIOFILE|DATAFILE)(\s+)"([^"]+)")re"));
    const QDir base = QFileInfo(tocPath).absoluteDir();
    bool changed = false;
    QString out;
    qsizetype last = 0;
    for (auto it = fileRef.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QString name = m.captured(3);
        if (QDir::isRelativePath(name)) {
            name = base.absoluteFilePath(name);
            changed = true;
        }
        out += text.mid(last, m.capturedStart() - last) + m.captured(1) + m.captured(2) + u'"' + name + u'"';
        last = m.capturedEnd();
    }
    if (!changed)
        return tocPath;
    out += text.mid(last);
    try {
        const QString copy =
            PrivateTempFolder() +
            QStringLiteral("image-%1.toc").arg(qHash(QFileInfo(tocPath).absoluteFilePath()), 0, 16);
        QFile c(copy);
        if (c.open(QIODevice::WriteOnly | QIODevice::Truncate) && c.write(out.toUtf8()) >= 0)
            return copy;
    } catch (const std::exception&) {
        // No private folder: libcdio gets the TOC as it is.
    }
    return tocPath;
}

CdioPtr OpenSource(const DiscSource& src) {
    InstallLogHandler();
    if (src.image) {
        // The image driver follows the file's form (CUE/BIN, TOC, NRG).
        if (!QFileInfo(src.location).isFile())
            return nullptr;
        QString path = src.location;
        if (path.endsWith(QLatin1String(".toc"), Qt::CaseInsensitive))
            path = TocWithAbsoluteFiles(path);
        return CdioPtr(cdio_open(QFile::encodeName(path).constData(), DRIVER_UNKNOWN));
    }
    const QByteArray loc = QFile::encodeName(src.location);
    return CdioPtr(cdio_open_am(loc.constData(), DRIVER_DEVICE, src.passThrough ? "MMC_RDWR" : "IOCTL"));
}

int DigitSum(int32_t n) {
    int s = 0;
    for (; n > 0; n /= 10)
        s += n % 10;
    return s;
}

} // namespace

// ---- CdDiscText ----

const CdTrackText* CdDiscText::Track(int number) const {
    for (const CdTrackText& t : tracks)
        if (t.number == number)
            return &t;
    return nullptr;
}

// ---- CdTocEntry ----

CdTocEntry::CdTocEntry(std::shared_ptr<const DiscSource> source, int number, int32_t firstSector,
                       int32_t sectorCount)
    : source_(std::move(source)), number_(number), firstSector_(firstSector), sectorCount_(sectorCount) {}

QString CdTocEntry::StartText() const {
    return MsfText(firstSector_);
}

QString CdTocEntry::LengthText() const {
    return MsfText(sectorCount_);
}

int32_t CdTocEntry::ByteSize() const {
    const int64_t bytes = int64_t(sectorCount_) * kBytesPerSector;
    if (bytes > std::numeric_limits<int32_t>::max() || bytes < 0)
        throw std::overflow_error("track too long for a 32-bit byte size");
    return static_cast<int32_t>(bytes);
}

// ---- CdToc ----

CdToc CdToc::ReadAudioCue(const std::shared_ptr<const DiscSource>& source) {
    CdToc toc;
    std::shared_ptr<const detail::AudioDisc> disc;
    try {
        disc = detail::LayOutAudioCue(source->location);
    } catch (const CdError& e) {
        toc.error_ = e.message();
        return toc;
    }
    const size_t count = disc->trackStarts.size();
    for (size_t i = 0; i < count; ++i) {
        const int32_t start = disc->trackStarts[i];
        const int32_t end = i + 1 < count ? disc->trackStarts[i + 1] : disc->totalSectors;
        CdTocEntry e(source, disc->trackNumbers[i], start, end - start);
        e.audio_ = disc;
        toc.entries_.push_back(std::move(e));
        toc.allOffsets_.push_back(start + kLeadInSectors);
    }
    toc.leadOut_ = disc->totalSectors + kLeadInSectors;
    toc.text_ = disc->text;
    toc.note_ = disc->note;
    toc.present_ = true;
    return toc;
}

CdToc CdToc::Read(const std::shared_ptr<const DiscSource>& source) {
    if (source->image && IsAudioCue(source->location))
        return ReadAudioCue(source);
    CdToc toc;
    CdioPtr cdio = OpenSource(*source);
    if (!cdio) {
        toc.error_ = {source->image ? MessageCode::ImageOpenFailedAt : MessageCode::DriveOpenFailed,
                      {source->location}};
        return toc;
    }
    const track_t first = cdio_get_first_track_num(cdio.get());
    const track_t count = cdio_get_num_tracks(cdio.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
        toc.error_ = {MessageCode::NoDiscInDrive};
        return toc;
    }
    const lsn_t leadOut = cdio_get_track_lsn(cdio.get(), CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut == CDIO_INVALID_LSN) {
        toc.error_ = {MessageCode::TocUnreadable};
        return toc;
    }
    toc.leadOut_ = leadOut + kLeadInSectors;
    for (track_t t = first; t < first + count; ++t) {
        const lsn_t start = cdio_get_track_lsn(cdio.get(), t);
        if (start == CDIO_INVALID_LSN) {
            toc.error_ = {MessageCode::TocUnreadable};
            toc.entries_.clear();
            toc.allOffsets_.clear();
            return toc;
        }
        toc.allOffsets_.push_back(start + kLeadInSectors);
        if (cdio_get_track_format(cdio.get(), t) != TRACK_FORMAT_AUDIO)
            continue;
        lsn_t last = cdio_get_track_last_lsn(cdio.get(), t);
        // On a multi-session disc (CD-Extra) the last audio track ends 11400
        // sectors (lead-out and lead-in) before the data session starts; those
        // sectors cannot be read.
        if (t + 1 < first + count &&
            cdio_get_track_format(cdio.get(), track_t(t + 1)) != TRACK_FORMAT_AUDIO) {
            lsn_t lastSession = 0;
            const lsn_t next = cdio_get_track_lsn(cdio.get(), track_t(t + 1));
            if (cdio_get_last_session(cdio.get(), &lastSession) == DRIVER_OP_SUCCESS && lastSession > 0 &&
                next >= lastSession && next - kSessionGapSectors - 1 > start)
                last = next - kSessionGapSectors - 1;
        }
        if (last == CDIO_INVALID_LSN || last < start)
            last = start;
        toc.entries_.emplace_back(source, t, start, last - start + 1);
    }
    toc.present_ = true;
    return toc;
}

const CdTocEntry& CdToc::Entry(int index) const {
    if (index < 1 || index > EntryCount())
        throw std::out_of_range("track index out of range");
    return entries_[static_cast<size_t>(index - 1)];
}

QString CdToc::DiscId() const {
    if (!present_ || entries_.empty() || allOffsets_.empty())
        return {};
    int n = 0;
    for (int32_t off : allOffsets_)
        n += DigitSum(off / kSectorsPerSecond);
    const uint32_t t = uint32_t(leadOut_ / kSectorsPerSecond - allOffsets_.front() / kSectorsPerSecond);
    const uint32_t id = (uint32_t(n % 0xff) << 24) | (t << 8) | uint32_t(allOffsets_.size());
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

QString CdToc::CddbQueryCommand() const {
    const QString id = DiscId();
    if (id.isEmpty())
        return QString::fromLatin1(kNoDiscQuery);
    QString cmd = QStringLiteral("cddb query %1 %2").arg(id).arg(allOffsets_.size());
    for (int32_t off : allOffsets_)
        cmd += QLatin1Char(' ') + QString::number(off);
    cmd += QLatin1Char(' ') + QString::number(leadOut_ / kSectorsPerSecond);
    return cmd;
}

// ---- CdDrive ----

CdDrive::CdDrive(std::shared_ptr<const DiscSource> source) : source_(std::move(source)) {}

Message CdDrive::DriveName() const {
    if (source_->image)
        return {MessageCode::ImageDriveName, {QFileInfo(source_->location).fileName()}};
    QString name = source_->location;
    if (CdioPtr cdio = OpenSource(*source_)) {
        cdio_hwinfo_t hw{};
        if (cdio_get_hwinfo(cdio.get(), &hw)) {
            const QString vendor = QString::fromLatin1(hw.psz_vendor).trimmed();
            const QString model = QString::fromLatin1(hw.psz_model).trimmed();
            if (!vendor.isEmpty() || !model.isEmpty())
                name = QStringLiteral("%1 %2 (%3)").arg(vendor, model, source_->location).simplified();
        }
    }
    return {MessageCode::Verbatim, {name}};
}

bool CdDrive::IsReady() const {
    if (source_->image)
        return QFileInfo(source_->location).isFile();
    return static_cast<bool>(OpenSource(*source_));
}

CdToc CdDrive::Toc() const {
    return CdToc::Read(source_);
}

// ---- CdDriveList ----

CdDriveList::CdDriveList(bool passThrough, const QStringList& images) : passThrough_(passThrough) {
    InstallLogHandler();
    if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
        for (char** d = devices; *d; ++d) {
            auto src = std::make_shared<DiscSource>();
            src->location = QFile::decodeName(*d);
            src->passThrough = passThrough_;
            drives_.emplace_back(std::move(src));
        }
        cdio_free_device_list(devices);
    }
    for (const QString& image : images) {
        auto src = std::make_shared<DiscSource>();
        src->location = image;
        src->image = true;
        drives_.emplace_back(std::move(src));
    }
}

const CdDrive& CdDriveList::Drive(int index) const {
    if (index < 1 || index > DriveCount())
        throw std::out_of_range("drive index out of range");
    return drives_[static_cast<size_t>(index - 1)];
}

// ---- CdTrackReader ----

struct CdTrackReader::Session {
    CdioPtr cdio;
    cdrom_drive_t* drive = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    ~Session() {
        if (paranoia)
            cdio_paranoia_free(paranoia);
        if (drive)
            cdio_cddap_close_no_free_cdio(drive);
    }
};

namespace {
void ParanoiaProgress(long, paranoia_cb_mode_t) {}
} // namespace

CdTrackReader::CdTrackReader() = default;

CdTrackReader::~CdTrackReader() {
    Stop();
}

void CdTrackReader::SetEntry(const CdTocEntry& entry) {
    Stop();
    entry_ = entry;
}

bool CdTrackReader::Start() {
    Stop();
    error_ = {};
    sectorsDone_ = 0;
    blockBytes_ = 0;
    if (!entry_.Source() || entry_.SectorCount() <= 0) {
        error_ = {MessageCode::NoTracksToRead};
        return false;
    }
    if (entry_.audio_) {
        // A file gone since the table was read gives the track up before any writing.
        for (const QString& file : entry_.audio_->files)
            if (!QFileInfo(file).isFile()) {
                error_ = {MessageCode::CueFileNotFound, {file}};
                return false;
            }
        const int64_t first = int64_t(entry_.FirstSector()) * detail::kFramesPerSector;
        audio_ = std::make_unique<detail::AudioDiscReader>(
            entry_.audio_, first, first + int64_t(entry_.SectorCount()) * detail::kFramesPerSector);
        block_.resize(size_t(kSectorsPerBlock) * kBytesPerSector);
        return true;
    }
    auto s = std::make_unique<Session>();
    s->cdio = OpenSource(*entry_.Source());
    if (!s->cdio) {
        error_ = {MessageCode::ReadOpenFailed, {entry_.Source()->location}};
        return false;
    }
    s->drive = cdio_cddap_identify_cdio(s->cdio.get(), CDDA_MESSAGE_FORGETIT, nullptr);
    if (!s->drive || cdio_cddap_open(s->drive) != 0) {
        error_ = {MessageCode::ReadAsAudioFailed, {entry_.Source()->location}};
        return false;
    }
    // Audio sectors are little-endian on every drive and image we read; fixing
    // this spares paranoia its guess from the first sectors' contents.
    s->drive->bigendianp = 0;
    s->paranoia = cdio_paranoia_init(s->drive);
    if (!s->paranoia) {
        error_ = {MessageCode::SecureReadInitFailed};
        return false;
    }
    cdio_paranoia_modeset(s->paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    cdio_paranoia_seek(s->paranoia, entry_.FirstSector(), SEEK_SET);
    block_.resize(size_t(kSectorsPerBlock) * kBytesPerSector);
    session_ = std::move(s);
    return true;
}

bool CdTrackReader::ReadNext() {
    blockBytes_ = 0;
    const int32_t left = entry_.SectorCount() - sectorsDone_;
    const int32_t n = std::min<int32_t>(left, kSectorsPerBlock);
    if (audio_) {
        if (n <= 0)
            return false;
        audio_->Read(block_.data(), int64_t(n) * detail::kFramesPerSector);
        sectorsDone_ += n;
        blockBytes_ = n * kBytesPerSector;
        return true;
    }
    if (!session_)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const int16_t* sector = cdio_paranoia_read_limited(session_->paranoia, ParanoiaProgress, 20);
        if (!sector)
            throw CdError(
                {MessageCode::SectorUnreadable, {entry_.Number(), entry_.FirstSector() + sectorsDone_}});

        std::memcpy(block_.data() + size_t(i) * kBytesPerSector, sector, kBytesPerSector);
        ++sectorsDone_;
    }
    blockBytes_ = n * kBytesPerSector;
    return n > 0;
}

int CdTrackReader::PercentDone() const {
    if (entry_.SectorCount() <= 0)
        return 0;
    return static_cast<int>(int64_t(sectorsDone_) * 100 / entry_.SectorCount());
}

void CdTrackReader::Stop() {
    session_.reset();
    audio_.reset();
}

} // namespace sonvale::cdrip
