#include <sonvale/cdrip/CdRip.h>

#include "AudioDisc.h"

#include <sonvale/cdrip/CueSheet.h>
#include <sonvale/common/Paths.h>

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

namespace sonvale::cdrip {

namespace {

// libcdio warns on stderr about harmless image quirks (short pre-gaps); only
// its errors are worth a terminal line.
void QuietLog(cdio_log_level_t level, const char* message) {
    if (level >= CDIO_LOG_ERROR)
        std::fprintf(stderr, "libcdio: %s\n", message);
}

constexpr int64_t kSamplesPerSector = detail::kFramesPerSector;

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

// A text libcdio hands over to be freed; blank ones (all zeros) are none.
QString TakeCdioText(char* text) {
    if (!text)
        return {};
    QString s = QString::fromLatin1(text).trimmed();
    cdio_free(text);
    if (s.count(u'0') == s.size())
        return {};
    return s;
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
        e.pregap_ = disc->trackGaps[i];
        e.audioEnd_ = disc->totalSectors;
        toc.entries_.push_back(std::move(e));
        toc.allOffsets_.push_back(start + kLeadInSectors);
        toc.tracks_.push_back({disc->trackNumbers[i], start, true});
    }
    toc.leadOut_ = disc->totalSectors + kLeadInSectors;
    toc.text_ = disc->text;
    toc.note_ = disc->note;
    toc.present_ = true;
    return toc;
}

QByteArray SimulatedCdText(const QString& imageLocation);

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
            toc.tracks_.clear();
            return toc;
        }
        toc.allOffsets_.push_back(start + kLeadInSectors);
        const bool audio = cdio_get_track_format(cdio.get(), t) == TRACK_FORMAT_AUDIO;
        toc.tracks_.push_back({int(t), start, audio});
        if (!audio)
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
        CdTocEntry e(source, t, start, last - start + 1);
        const lsn_t gap = cdio_get_track_pregap_lsn(cdio.get(), t);
        if (gap != CDIO_INVALID_LSN && gap >= 0 && gap < start)
            e.pregap_ = start - gap;
        else if (t == first)
            e.pregap_ = start; // track 1 from a later sector: the region before it is its gap
        e.isrc_ = TakeCdioText(cdio_get_track_isrc(cdio.get(), t));
        toc.entries_.push_back(std::move(e));
    }
    // Where the disc's audio lies: no read offset may reach a data track's sectors.
    if (!toc.entries_.empty()) {
        const int32_t audioFirst = toc.tracks_.front().audio ? 0 : toc.entries_.front().FirstSector();
        const int32_t audioEnd = toc.entries_.back().FirstSector() + toc.entries_.back().SectorCount();
        for (CdTocEntry& e : toc.entries_) {
            e.audioFirst_ = audioFirst;
            e.audioEnd_ = audioEnd;
        }
    }
    toc.catalog_ = TakeCdioText(cdio_get_mcn(cdio.get()));
    // The disc's own names (CD-Text, or a CUE/BIN image's TITLE and PERFORMER).
    // A simulated drive hands out its lead-in's packs, parsed as a drive's are.
    std::unique_ptr<cdtext_t, void (*)(cdtext_t*)> packs(nullptr, cdtext_destroy);
    if (source->image)
        if (QByteArray raw = SimulatedCdText(source->location); !raw.isEmpty()) {
            packs.reset(cdtext_init());
            if (cdtext_data_init(packs.get(), reinterpret_cast<uint8_t*>(raw.data()), size_t(raw.size())) !=
                0)
                packs.reset();
        }
    if (const cdtext_t* text = packs ? packs.get() : cdio_get_cdtext(cdio.get())) {
        // libcdio takes a sheet's bytes for Latin-1; they are the sheet's own
        // text (UTF-8 or GBK), decoded as the sheet reader decodes it.
        const bool sheet = source->image && !packs;
        const auto field = [text, sheet](cdtext_field_t f, track_t t) {
            const char* v = cdtext_get_const(text, f, t);
            if (!v)
                return QString();
            QString s = QString::fromUtf8(v);
            if (sheet && std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
                s = DecodeCueText(s.toLatin1());
            return s.trimmed();
        };
        toc.text_.performer = field(CDTEXT_FIELD_PERFORMER, 0);
        toc.text_.title = field(CDTEXT_FIELD_TITLE, 0);
        toc.text_.genre = field(CDTEXT_FIELD_GENRE, 0);
        for (const CdTocEntry& e : toc.entries_) {
            CdTrackText t{e.Number(), field(CDTEXT_FIELD_PERFORMER, track_t(e.Number())),
                          field(CDTEXT_FIELD_TITLE, track_t(e.Number()))};
            if (!t.performer.isEmpty() || !t.title.isEmpty())
                toc.text_.tracks.push_back(t);
        }
    }
    toc.present_ = true;
    return toc;
}

const CdTocEntry& CdToc::Entry(int index) const {
    if (index < 1 || index > EntryCount())
        throw std::out_of_range("track index out of range");
    return entries_[static_cast<size_t>(index - 1)];
}

CdTocEntry CdToc::Span(int first, int last) const {
    if (first > last)
        throw std::out_of_range("empty span of tracks");
    const CdTocEntry& a = Entry(first);
    const CdTocEntry& b = Entry(last);
    CdTocEntry e = a;
    e.sectorCount_ = b.firstSector_ + b.sectorCount_ - a.firstSector_;
    e.isrc_.clear();
    return e;
}

std::optional<CdTocEntry> CdToc::HiddenTrack() const {
    if (entries_.empty() || tracks_.empty() || !tracks_.front().audio || entries_.front().Number() != 1 ||
        entries_.front().FirstSector() <= 0)
        return std::nullopt;
    CdTocEntry e = entries_.front();
    e.number_ = 0;
    e.sectorCount_ = e.firstSector_;
    e.firstSector_ = 0;
    e.pregap_ = 0;
    e.isrc_.clear();
    return e;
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

QString CdDrive::Identity() const {
    if (source_->image)
        return {};
    if (CdioPtr cdio = OpenSource(*source_)) {
        cdio_hwinfo_t hw{};
        if (cdio_get_hwinfo(cdio.get(), &hw))
            return QStringLiteral("%1 %2 %3")
                .arg(QString::fromLatin1(hw.psz_vendor).trimmed(),
                     QString::fromLatin1(hw.psz_model).trimmed(),
                     QString::fromLatin1(hw.psz_revision).trimmed())
                .simplified();
    }
    return {};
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

// ---- Drive hooks: what each read brought, and simulated drives ----

namespace {

using ReadAudioFn = long (*)(cdrom_drive_t*, void*, lsn_t, long);

// Paranoia's reads of one session pass through here, so the sectors the drive
// really returned are known: paranoia may fill a sector it could not read
// with silence and say no more than that a read failed.
struct DriveHook {
    ReadAudioFn read = nullptr; // the drive's (or image's) own reader
    std::optional<DriveSimulation> simulation;
    lsn_t end = 0;                         // the image's lead-out (simulations)
    std::vector<uint8_t>* read_ = nullptr; // per sector from readFirst: returned once at least
    int32_t readFirst = 0;
    ReadQuality* quality = nullptr; // counts the sectors asked for again, and those that stayed unreadable
};

std::mutex g_simMutex;
std::map<QString, DriveSimulation>& Simulations() {
    static std::map<QString, DriveSimulation> sims;
    return sims;
}
std::map<const cdrom_drive_t*, DriveHook>& DriveHooks() {
    static std::map<const cdrom_drive_t*, DriveHook> hooks;
    return hooks;
}

// Reads as a drive with the simulation's offset and bad sectors: sample i of
// the answer is the image's sample i - offset; a read that meets a bad sector
// returns the sectors before it, or fails when it starts there.
long SimulatedRead(const DriveHook& hook, cdrom_drive_t* d, void* p, lsn_t begin, long sectors) {
    const DriveSimulation& sim = *hook.simulation;
    const auto& bad = sim.unreadable;
    for (long k = 0; k < sectors; ++k)
        if (std::find(bad.begin(), bad.end(), begin + k) != bad.end()) {
            if (k == 0)
                return -1;
            sectors = k;
            break;
        }
    if (!p) // a read only to move the head
        return sectors;
    const int64_t from = int64_t(begin) * kSamplesPerSector - sim.offset;
    const int64_t to = from + int64_t(sectors) * kSamplesPerSector;
    const lsn_t first =
        lsn_t(from >= 0 ? from / kSamplesPerSector : -((-from + kSamplesPerSector - 1) / kSamplesPerSector));
    const lsn_t last = lsn_t((to + kSamplesPerSector - 1) / kSamplesPerSector); // exclusive
    std::vector<unsigned char> raw(size_t(last - first) * kBytesPerSector, 0);
    for (lsn_t s = std::max<lsn_t>(first, 0); s < std::min(last, hook.end); ++s)
        if (hook.read(d, raw.data() + size_t(s - first) * kBytesPerSector, s, 1) != 1)
            return -1;
    std::memcpy(p, raw.data() + size_t(from - int64_t(first) * kSamplesPerSector) * 4,
                size_t(sectors) * kBytesPerSector);
    return sectors;
}

long HookedRead(cdrom_drive_t* d, void* p, lsn_t begin, long sectors) {
    DriveHook hook;
    {
        std::lock_guard lock(g_simMutex);
        hook = DriveHooks().at(d);
    }
    auto read = [&](void* to, lsn_t at, long count) {
        return hook.simulation ? SimulatedRead(hook, d, to, at, count) : hook.read(d, to, at, count);
    };
    auto mark = [&](lsn_t at) {
        const int64_t i = int64_t(at) - hook.readFirst;
        if (hook.read_ && i >= 0 && i < int64_t(hook.read_->size()))
            (*hook.read_)[size_t(i)] = 1;
    };
    long n = read(p, begin, sectors);
    if (!p || n == sectors) {
        for (long k = 0; p && k < n; ++k)
            mark(begin + lsn_t(k));
        return n;
    }
    // A read that fails takes every sector of it down; paranoia would fill
    // them all with silence and may match one such stretch with another. So
    // the rest is asked for sector by sector, and only the sectors that stay
    // unreadable come back as silence, known as such.
    n = std::max<long>(n, 0);
    for (long k = 0; k < n; ++k)
        mark(begin + lsn_t(k));
    auto* out = static_cast<unsigned char*>(p);
    for (long k = n; k < sectors; ++k) {
        unsigned char* sector = out + size_t(k) * kBytesPerSector;
        bool got = false;
        for (int attempt = 0; attempt < 2 && !got; ++attempt) {
            got = read(sector, begin + lsn_t(k), 1) == 1;
            if (hook.quality)
                ++hook.quality->rereads;
        }
        if (got) {
            mark(begin + lsn_t(k));
        } else {
            std::memset(sector, 0, kBytesPerSector);
            if (hook.quality)
                ++hook.quality->readErrors;
        }
    }
    return sectors;
}

// Puts the hook between paranoia and the drive; an image with a simulation
// registered is read as that drive.
void InstallHook(cdrom_drive_t* d, const DiscSource& source, CdIo_t* cdio, std::vector<uint8_t>* got,
                 int32_t gotFirst, ReadQuality* quality) {
    std::lock_guard lock(g_simMutex);
    DriveHook hook{d->read_audio, std::nullopt, 0, got, gotFirst, quality};
    if (source.image)
        if (const auto it = Simulations().find(source.location); it != Simulations().end()) {
            hook.simulation = it->second;
            hook.end = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
        }
    DriveHooks()[d] = hook;
    d->read_audio = HookedRead;
}

void RemoveHook(const cdrom_drive_t* d) {
    std::lock_guard lock(g_simMutex);
    DriveHooks().erase(d);
}

} // namespace

QByteArray SimulatedCdText(const QString& imageLocation) {
    std::lock_guard lock(g_simMutex);
    const auto it = Simulations().find(imageLocation);
    return it != Simulations().end() ? it->second.cdTextPacks : QByteArray();
}

void SimulateDrive(const QString& imageLocation, const DriveSimulation& simulation) {
    std::lock_guard lock(g_simMutex);
    if (simulation.Empty())
        Simulations().erase(imageLocation);
    else
        Simulations()[imageLocation] = simulation;
}

// ---- CdTrackReader ----

struct CdTrackReader::Session {
    CdioPtr cdio;
    cdrom_drive_t* drive = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    std::vector<uint8_t> got; // the track's drive sectors the drive returned, from rawFirst_
    ~Session() {
        if (paranoia)
            cdio_paranoia_free(paranoia);
        if (drive) {
            RemoveHook(drive);
            cdio_cddap_close_no_free_cdio(drive);
        }
    }
};

namespace {

// Paranoia's callback carries no context: the track being read on this thread.
struct QualityWatch {
    ReadQuality* quality = nullptr;
    int32_t firstRaw = 0; // the drive sector that is the track's sector 0
    long lastErrorAt = -1;
};
thread_local QualityWatch t_watch;

void ParanoiaProgress(long words, paranoia_cb_mode_t mode) {
    ReadQuality* q = t_watch.quality;
    if (!q)
        return;
    const long sector = words / CD_FRAMEWORDS;
    const int32_t at = int32_t(sector - t_watch.firstRaw);
    auto mark = [&](TroubleSpan::Kind kind) { q->Mark(at, kind); };
    // Paranoia reads ahead and back over its neighbours: their trouble is theirs.
    const bool inside = at >= 0 && at < q->sectors;
    if (!inside && mode != PARANOIA_CB_READ && mode != PARANOIA_CB_VERIFY)
        return;
    switch (mode) {
    case PARANOIA_CB_READ:
        ++q->reads;
        if (t_watch.lastErrorAt >= 0 && sector <= t_watch.lastErrorAt)
            ++q->rereads;
        break;
    case PARANOIA_CB_VERIFY:
        ++q->verifies;
        break;
    case PARANOIA_CB_FIXUP_EDGE:
    case PARANOIA_CB_FIXUP_ATOM:
        ++q->jitterFixes;
        mark(TroubleSpan::Kind::Corrected);
        break;
    case PARANOIA_CB_SCRATCH:
    case PARANOIA_CB_REPAIR:
        ++q->scratchRepairs;
        mark(TroubleSpan::Kind::Corrected);
        break;
    case PARANOIA_CB_SKIP:
        ++q->skips;
        mark(TroubleSpan::Kind::Skipped);
        break;
    case PARANOIA_CB_DRIFT:
        ++q->driftFixes;
        mark(TroubleSpan::Kind::Corrected);
        break;
    case PARANOIA_CB_FIXUP_DROPPED:
        ++q->droppedFixes;
        mark(TroubleSpan::Kind::Corrected);
        break;
    case PARANOIA_CB_FIXUP_DUPED:
        ++q->dupedFixes;
        mark(TroubleSpan::Kind::Corrected);
        break;
    case PARANOIA_CB_READERR:
        ++q->readErrors;
        t_watch.lastErrorAt = std::max(t_watch.lastErrorAt, sector);
        mark(TroubleSpan::Kind::Corrected);
        break;
    default:
        break;
    }
}

// Floor division by a sector's samples.
int32_t SectorOf(int64_t sample) {
    return int32_t(sample >= 0 ? sample / kSamplesPerSector
                               : -((-sample + kSamplesPerSector - 1) / kSamplesPerSector));
}

} // namespace

CdTrackReader::CdTrackReader() = default;

CdTrackReader::~CdTrackReader() {
    Stop();
}

void CdTrackReader::SetEntry(const CdTocEntry& entry) {
    Stop();
    entry_ = entry;
}

void CdTrackReader::SetReadOffset(int samples, bool overread) {
    offset_ = samples;
    overread_ = overread;
}

bool CdTrackReader::Start() {
    Stop();
    error_ = {};
    sectorsDone_ = 0;
    blockBytes_ = 0;
    quality_ = ReadQuality{};
    quality_.sectors = entry_.SectorCount();
    pending_.clear();
    pendingUsed_ = 0;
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
    // The track's samples as the drive places them: shifted by its offset,
    // so reading starts a part of a sector early or late.
    nextRaw_ = SectorOf(int64_t(entry_.FirstSector()) * kSamplesPerSector + offset_);
    rawFirst_ = nextRaw_;
    lastUnread_ = -2;
    s->got.assign(size_t(entry_.SectorCount()) + 1, 0);
    InstallHook(s->drive, *entry_.Source(), s->cdio.get(), &s->got, rawFirst_, &quality_);
    // Audio sectors are little-endian on every drive and image we read; fixing
    // this spares paranoia its guess from the first sectors' contents.
    s->drive->bigendianp = 0;
    s->paranoia = cdio_paranoia_init(s->drive);
    if (!s->paranoia) {
        error_ = {MessageCode::SecureReadInitFailed};
        return false;
    }
    cdio_paranoia_modeset(s->paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    const int32_t skip = int32_t(int64_t(entry_.FirstSector()) * kSamplesPerSector + offset_ -
                                 int64_t(nextRaw_) * kSamplesPerSector);
    pendingUsed_ = size_t(skip) * 4;
    const int32_t audioEnd =
        entry_.audioEnd_ > 0 ? entry_.audioEnd_ : entry_.FirstSector() + entry_.SectorCount();
    cdio_paranoia_seek(s->paranoia, std::clamp(nextRaw_, entry_.audioFirst_, std::max(audioEnd - 1, 0)),
                       SEEK_SET);
    block_.resize(size_t(kSectorsPerBlock) * kBytesPerSector);
    session_ = std::move(s);
    return true;
}

void CdTrackReader::ReadRawSector(unsigned char* out) {
    const int32_t sector = nextRaw_++;
    const int32_t audioEnd =
        entry_.audioEnd_ > 0 ? entry_.audioEnd_ : entry_.FirstSector() + entry_.SectorCount();
    if (sector < entry_.audioFirst_) {
        std::memset(out, 0, kBytesPerSector);
        return;
    }
    if (sector >= audioEnd) {
        // The lead-out: silence, or the drive's own answer when it may overread.
        if (!overread_ || cdio_cddap_read(session_->drive, out, sector, 1) != 1)
            std::memset(out, 0, kBytesPerSector);
        return;
    }
    t_watch = QualityWatch{&quality_, SectorOf(int64_t(entry_.FirstSector()) * kSamplesPerSector + offset_),
                           t_watch.quality == &quality_ ? t_watch.lastErrorAt : -1};
    const int16_t* data = cdio_paranoia_read_limited(session_->paranoia, ParanoiaProgress, 20);
    t_watch.quality = nullptr;
    if (!data)
        throw CdError({MessageCode::SectorUnreadable, {entry_.Number(), sector}});
    std::memcpy(out, data, kBytesPerSector);
    // A sector the drive never returned is paranoia's stand-in, whatever it
    // said of it: never the disc's own samples.
    const std::vector<uint8_t>& got = session_->got;
    const int32_t at = sector - rawFirst_;
    if (at >= 0 && at < int32_t(got.size()) && !got[size_t(at)]) {
        const int32_t inTrack = std::min(at, quality_.sectors - 1);
        // Asked alone once more: a sector paranoia gave up on may come now.
        std::vector<unsigned char> one(kBytesPerSector);
        ++quality_.rereads;
        if (cdio_cddap_read(session_->drive, one.data(), sector, 1) == 1 && got[size_t(at)]) {
            std::memcpy(out, one.data(), kBytesPerSector);
            quality_.Mark(inTrack, TroubleSpan::Kind::Corrected);
            return;
        }
        const bool said =
            std::any_of(quality_.trouble.begin(), quality_.trouble.end(), [&](const TroubleSpan& t) {
                return t.kind == TroubleSpan::Kind::Skipped && inTrack >= t.first &&
                       inTrack < t.first + t.count;
            });
        if (!said && lastUnread_ != at - 1)
            ++quality_.skips;
        quality_.Mark(inTrack, TroubleSpan::Kind::Skipped);
        lastUnread_ = at;
    }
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
    if (!session_ || n <= 0)
        return false;
    const size_t want = size_t(n) * kBytesPerSector;
    if (pendingUsed_ > 0 && pendingUsed_ >= pending_.size() && !pending_.empty()) {
        pending_.clear();
        pendingUsed_ = 0;
    }
    while (pending_.size() < pendingUsed_ + want) {
        const size_t at = pending_.size();
        pending_.resize(at + kBytesPerSector);
        ReadRawSector(pending_.data() + at);
    }
    std::memcpy(block_.data(), pending_.data() + pendingUsed_, want);
    pendingUsed_ += want;
    // Keep only the part of a sector the next block starts with.
    const size_t rest = pending_.size() - pendingUsed_;
    std::memmove(pending_.data(), pending_.data() + pendingUsed_, rest);
    pending_.resize(rest);
    pendingUsed_ = 0;
    sectorsDone_ += n;
    blockBytes_ = n * kBytesPerSector;
    return true;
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
