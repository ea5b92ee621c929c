#include "sonvale/text/Text.h"
#include <sonvale/cdrip/MusicBrainzDiscId.h>
#include <sonvale/ripper/RipRun.h>
#include <sonvale/ripper/VerifyDisc.h>

#include "Crc32.h"

#include <sonvale/ape/ApeEngine.h>
#include <sonvale/common/Paths.h>
#include <sonvale/convert/InputTree.h>
#include <sonvale/convert/Routes.h>
#include <sonvale/formats/FileInfo.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace sonvale {

using convert::ItemResult;
using convert::ItemState;
using convert::JobListener;
using convert::JobMessage;
using convert::JobOutcome;
using convert::MessageKind;
using convert::StopFlag;

RipRoute MakeRipRoute(const convert::OutputChoice& choice, const QString& out, const QString& temp,
                      const QString& fileName) {
    RipRoute route;
    route.row = choice.row;
    route.finalFile = out + fileName + choice.RipSuffix();
    // The plug-in always writes a plain PCM WAV; every other form starts from it.
    route.ripFile = choice.row == convert::kRowWAV
                        ? route.finalFile
                        : temp + QFileInfo(fileName).fileName() + QStringLiteral(".wav");
    return route;
}

namespace {

// Creates every missing folder above path; throws with a readable description.
// made: the folders this call made, deepest first.
void CreateOutputFolders(const QString& path, QStringList& made) {
    const QString folder = QFileInfo(path).absolutePath();
    for (QString f = folder; !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).absolutePath()) {
        made << f;
        if (f == QFileInfo(f).absolutePath())
            break;
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw MessageError(sonvale::Message(MessageCode::FolderCreateFailed, {folder}));
}

bool Inside(const QString& path, const QString& folder) {
    const QString f = QDir::cleanPath(folder) + u'/';
    return QDir::cleanPath(path).startsWith(f);
}

void Tell(JobListener& l, MessageKind kind, const sonvale::Message& text, const sonvale::Message& title = {},
          const QString& file = QString(), int code = 0) {
    l.Message(JobMessage{kind, text, title, code, file});
}

// Keeps the conversion's messages for the track's own report, and counts its
// stages after the reading stage.
class ConversionRelay : public JobListener {
public:
    ConversionRelay(JobListener& target, int readStages) : target_(target), readStages_(readStages) {}
    void Progress(const convert::JobProgress& p) override {
        convert::JobProgress q = p;
        q.stage += readStages_;
        q.stageCount += readStages_;
        target_.Progress(q);
    }
    void Message(const JobMessage& m) override { last = Text(m.text); }
    QString last;

private:
    JobListener& target_;
    int readStages_;
};

// The tags a converted track's audio goes in with.
tags::TagSet TrackTags(const cTrack& track, const RipSettings& settings, const tags::TagSet& extra) {
    tags::TagSet set;
    for (const auto& [key, value] : {std::pair{QStringLiteral("TITLE"), track.Title()},
                                     std::pair{QStringLiteral("ARTIST"), track.Artist()},
                                     std::pair{QStringLiteral("ALBUM"), settings.album},
                                     std::pair{QStringLiteral("GENRE"), settings.genre},
                                     std::pair{QStringLiteral("TRACKNUMBER"), track.Track()},
                                     std::pair{QStringLiteral("DATE"), settings.year}})
        if (!value.trimmed().isEmpty())
            set.Set(key, {value});
    for (const tags::Field& f : extra.Fields())
        set.Set(f.key, f.values);
    set.pictures = extra.pictures;
    // The Ogg comment header is written with the audio: the whole tag goes in then.
    if (convert::TagKindOfRow(settings.choice.row) == convert::TagKind::Vorbis) {
        set.Set(QStringLiteral("COMMENT"), {kTagComment});
        set.Set(QStringLiteral("ENCODER"), {kOggEncoderText});
    }
    return set;
}

// The form's own tag writer, after the audio is written.
void WriteTrackTags(const cTrack& track, const RipSettings& settings, const QString& file, bool converted) {
    const QString trackNo = track.Track();
    switch (convert::TagKindOfRow(settings.choice.row)) {
    case convert::TagKind::Id3:
        WriteMP3Tag(file, track.Title(), track.Artist(), settings.album, settings.genre, trackNo,
                    settings.year, settings.id3v2Version);
        break;
    case convert::TagKind::Vorbis:
        // A converted track has its comment header already; writing it again copies the file.
        if (!converted)
            WriteOggTag(file, track.Title(), track.Artist(), settings.album, settings.genre, trackNo,
                        settings.year);
        break;
    case convert::TagKind::ApeId3:
        if (ApeEngine* engine = GetApeEngine())
            engine->SetId3(file, track.Title(), track.Artist(), settings.album, trackNo);
        break;
    case convert::TagKind::None:
        break;
    }
}

// The selected rows as tracks, named as the settings say.
std::vector<cTrack> SelectedTracks(const std::vector<TrackRow>& rows, const RipSettings& settings) {
    std::vector<cTrack> tracks;
    for (const TrackRow& row : rows) {
        if (!row.selected)
            continue;
        cTrack t;
        // A track of its own artist is named "artist - title" under the disc's artist.
        t.Init(row.trackNumber, row.name, settings.album, settings.artist,
               row.artist.isEmpty() ? settings.artist : row.artist, QString::number(row.trackNumber),
               settings.year, QString());
        if (!settings.nameTemplate.isEmpty())
            t.NameBy(settings.nameTemplate, settings.genre);
        tracks.push_back(t);
    }
    return tracks;
}

// A run that cannot begin still has its order: Started, the message, each
// planned track failed with the reason; the outcome says why.
JobOutcome CannotBegin(const std::vector<cTrack>& tracks, JobListener& listener, MessageKind kind,
                       const sonvale::Message& message, const sonvale::Message& title) {
    JobOutcome outcome;
    const int count = static_cast<int>(tracks.size());
    listener.Started(count);
    Tell(listener, kind, message, title);
    const QString why = Text(message);
    for (int i = 0; i < count; ++i) {
        ItemResult r;
        r.input = tracks[size_t(i)].Title();
        r.state = ItemState::Failed;
        r.reason = why;
        outcome.items << r;
        listener.ItemFinished(i, r);
    }
    outcome.setupError = why;
    return outcome;
}

// Sets the session up for the choice, converting every track of the run in
// the returned temporary folder; throws when the choice cannot be made.
std::unique_ptr<JobTempFolder> SetUpSession(convert::ConvertSession& session, const RipSettings& settings,
                                            const StopFlag& stop) {
    // A track carries the tags of the disc (CDDB, CUE), written after it; a CUE
    // image's audio file has none of its own to add.
    session.CopyTags = false;
    session.ReplayGain = settings.replayGain;
    session.Id3v2Version = settings.id3v2Version;
    session.Stop = &stop;
    auto temp = std::make_unique<JobTempFolder>();
    session.TempFolder = temp->Path();
    if (settings.choice.row != convert::kRowWAV)
        convert::ApplyOutputChoice(settings.choice, session, settings.programFolder);
    if (settings.choice.row == convert::kRowAPE && !GetApeEngine())
        throw MessageError(sonvale::Message(MessageCode::ApeUnavailable));
    return temp;
}

} // namespace

cRipRun::cRipRun(IWaveDataWriter* writer, CdToc toc)
    : writer_(writer), toc_(std::move(toc)), hidden_(toc_.HiddenTrack()) {}

bool HasHiddenTrack(const CdToc& toc, int readOffset) {
    const std::optional<cdrip::CdTocEntry> hidden = toc.HiddenTrack();
    if (!hidden)
        return false;
    CdTrackReader reader;
    reader.SetEntry(*hidden);
    reader.SetReadOffset(readOffset);
    try {
        if (!reader.Start())
            return false;
        while (reader.ReadNext()) {
            const auto* p = static_cast<const unsigned char*>(reader.BlockAddress());
            // Digital silence, or dither no one would hear.
            for (int i = 0; i + 1 < reader.BlockBytes(); i += 2)
                if (std::abs(int(int16_t(uint16_t(p[i] | (p[i + 1] << 8))))) > 16)
                    return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

namespace {

// The number of the one track a rip into one file reads.
constexpr int kSpanTrack = -1;

// The name a track's output is first given, before the underscore rule.
QString FirstTrackFile(const cTrack& track, const RipSettings& settings) {
    const QString& out = settings.outputFolder;
    return MakeRipRoute(settings.choice, out.endsWith(u'/') ? out : out + u'/', QString(), track.FileName())
        .finalFile;
}

} // namespace

JobOutcome cRipRun::Run(const std::vector<TrackRow>& rows, const RipSettings& settings, JobListener& listener,
                        const StopFlag& stop) {
    std::vector<cTrack> tracks = SelectedTracks(rows, settings);
    // Into one file: the span from the first selected track to the last,
    // read as one track named after the album.
    span_.reset();
    spanTracks_.clear();
    std::vector<cTrack> discTracks;
    if (settings.asOneFile && !tracks.empty()) {
        spanFirst_ = toc_.EntryCount() + 1;
        spanLast_ = 0;
        for (const cTrack& t : tracks)
            for (int e = 1; e <= toc_.EntryCount(); ++e)
                if (toc_.Entry(e).Number() == t.CDTrackNumber()) {
                    spanFirst_ = std::min(spanFirst_, e);
                    spanLast_ = std::max(spanLast_, e);
                }
        if (spanFirst_ <= spanLast_) {
            span_ = toc_.Span(spanFirst_, spanLast_);
            for (int e = spanFirst_; e <= spanLast_; ++e) {
                const int number = toc_.Entry(e).Number();
                const auto row = std::find_if(rows.begin(), rows.end(), [number](const TrackRow& r) {
                    return r.trackNumber == number;
                });
                cTrack t;
                t.Init(number, row != rows.end() ? row->name : QString::number(number), settings.album,
                       settings.artist,
                       row != rows.end() && !row->artist.isEmpty() ? row->artist : settings.artist,
                       QString::number(number), settings.year, QString());
                discTracks.push_back(t);
            }
            cTrack image;
            const QString title = settings.album.trimmed().isEmpty() ? QStringLiteral("CD") : settings.album;
            image.Init(kSpanTrack, title, settings.album, settings.artist, settings.artist, QString(),
                       settings.year, QString());
            if (!settings.nameTemplate.isEmpty())
                image.NameBy(settings.nameTemplate, settings.genre);
            tracks = {image};
        }
    }
    const int count = static_cast<int>(tracks.size());
    if (rows.empty())
        return CannotBegin(tracks, listener, MessageKind::Information,
                           sonvale::Message(MessageCode::RipNoTracks),
                           sonvale::Message(MessageCode::TitleReminder));
    if (!writer_)
        return CannotBegin(tracks, listener, MessageKind::Warning, sonvale::Message(MessageCode::RipNoWriter),
                           {});
    if (tracks.empty())
        return CannotBegin(tracks, listener, MessageKind::Information,
                           sonvale::Message(MessageCode::RipNothingSelected),
                           sonvale::Message(MessageCode::TitleReminder));

    // The conversion of every track through one session set up for the choice.
    convert::ConvertSession session;
    disc_.clear();
    std::unique_ptr<JobTempFolder> temp;
    try {
        temp = SetUpSession(session, settings, stop);
    } catch (const std::exception& e) {
        return CannotBegin(tracks, listener, MessageKind::Warning,
                           sonvale::Message(MessageCode::RipSetupFailed, {MessageOf(e)}), {});
    }

    settings_ = &settings;
    StartReport(settings, stop);
    rowTags_.clear();
    for (const TrackRow& row : rows)
        if (row.selected && !row.tags.IsEmpty())
            rowTags_[row.trackNumber] = row.tags;
    cover_.reset();
    coverFetch_ = {};
    coverSaved_ = false;
    if (const CoverRequest& c = settings.cover; !c.releaseId.isEmpty() && (c.embed || c.saveFile))
        coverFetch_ = std::async(std::launch::async, FetchFrontCover, c.server, c.releaseId, c.size,
                                 c.timeoutMs, &stop);
    listener.Started(count);
    // An image that is not CD audio (a lossy file, another rate): said once.
    if (!toc_.ImageNote().empty())
        Tell(listener, MessageKind::Information, toc_.ImageNote(), sonvale::Message(MessageCode::TitleNote));
    // Told before any track is written, so a track of this run never makes another one skip.
    std::vector<QString> done(tracks.size());
    for (int i = 0; settings.skipExisting && i < count; ++i) {
        const QString first = FirstTrackFile(tracks[size_t(i)], settings);
        if (convert::FinishedOutputExists(first, QString()))
            done[size_t(i)] = first;
    }
    JobOutcome outcome;
    for (int i = 0; i < count; ++i) {
        ItemResult r;
        if (!done[size_t(i)].isEmpty()) {
            r.input = tracks[size_t(i)].Title();
            r.output = done[size_t(i)];
            r.state = ItemState::Skipped;
            listener.ItemStarted(i, r.input, r.output);
        } else if (stop) {
            // A cancel stops before the next track is opened.
            r.input = tracks[size_t(i)].Title();
            r.state = ItemState::Cancelled;
        } else {
            track_ = RipTrackReport{};
            r = RipTrack(tracks[size_t(i)], i, count, settings, session, temp->Path(), listener, stop);
            if ((r.state == ItemState::Done || r.state == ItemState::Failed) && span_) {
                // Every track of the one file, each with its part of the proof.
                QList<RipTrackReport> parts;
                for (size_t k = 0; k < discTracks.size(); ++k) {
                    RipTrackReport p = k < spanTracks_.size() ? spanTracks_[k] : track_;
                    p.number = discTracks[k].CDTrackNumber();
                    p.title = discTracks[k].Title();
                    p.artist = discTracks[k].Artist();
                    p.file = r.output;
                    p.failed = r.state == ItemState::Failed;
                    p.failure = r.reason;
                    report_.tracks.push_back(p);
                    parts << p;
                }
                report_.imageFile = r.output;
                r.detail = QVariant::fromValue(parts);
            } else if (r.state == ItemState::Done || r.state == ItemState::Failed) {
                const cTrack& track = tracks[size_t(i)];
                track_.number = track.CDTrackNumber();
                track_.title = track.Title();
                track_.artist = track.Artist();
                if (track_.number == 0 && hidden_) {
                    track_.start = 0;
                    track_.sectors = hidden_->SectorCount();
                }
                for (int e = 1; e <= toc_.EntryCount(); ++e)
                    if (const CdTocEntry& entry = toc_.Entry(e); entry.Number() == track_.number) {
                        track_.isrc = entry.Isrc();
                        track_.start = entry.FirstSector();
                        track_.sectors = entry.SectorCount();
                        if (e < toc_.EntryCount() && toc_.Entry(e + 1).PregapSectors() > 0)
                            track_.nextIndex0 = entry.SectorCount() - toc_.Entry(e + 1).PregapSectors();
                    }
                track_.file = r.output;
                track_.failed = r.state == ItemState::Failed;
                track_.failure = r.reason;
                if (r.empty)
                    track_.failed = false;
                report_.tracks.push_back(track_);
                r.detail = QVariant::fromValue(track_);
            }
        }
        outcome.items << r;
        listener.ItemFinished(i, r);
    }
    outcome.cancelled = outcome.Cancelled() > 0;
    // The disc's gain, once its last track is written.
    if (settings.replayGain == convert::ReplayGainMode::Album && !stop)
        convert::WriteAlbumGains(disc_, settings.id3v2Version);
    if (!stop)
        WriteReports(settings, listener);
    if (arFetch_.valid())
        arFetch_.wait();
    if (coverFetch_.valid())
        coverFetch_.wait();
    return outcome;
}

const CoverImage& cRipRun::Cover(JobListener& listener) {
    if (!cover_) {
        cover_ = coverFetch_.valid() ? coverFetch_.get() : CoverImage{};
        // Said once; a rip without its cover is still a whole rip.
        if (!cover_->note.empty())
            Tell(listener, MessageKind::Information, cover_->note, sonvale::Message(MessageCode::TitleNote));
    }
    return *cover_;
}

tags::TagSet cRipRun::ExtraTags(const cTrack& track, JobListener& listener) {
    tags::TagSet set = settings_->discTags;
    if (const auto it = rowTags_.find(track.CDTrackNumber()); it != rowTags_.end())
        for (const tags::Field& f : it->second.Fields())
            set.Set(f.key, f.values);
    // "n/total" where a form keeps both in one field: the number goes with the total.
    if (!set.IsEmpty()) {
        if (!track.Track().isEmpty())
            set.Set(QStringLiteral("TRACKNUMBER"), {track.Track()});
        else
            set.Remove(QStringLiteral("TRACKTOTAL"));
    }
    if (settings_->cover.embed && !settings_->cover.releaseId.isEmpty())
        if (const CoverImage& c = Cover(listener); !c.data.isEmpty())
            set.pictures.push_back(tags::Picture{tags::kFrontCover, c.mime, QString(), c.data});
    return set;
}

void cRipRun::SaveCover(const QString& trackFile, JobListener& listener) {
    if (coverSaved_ || !settings_->cover.saveFile || settings_->cover.releaseId.isEmpty())
        return;
    coverSaved_ = true;
    const CoverImage& c = Cover(listener);
    if (c.data.isEmpty())
        return;
    const QString name =
        c.mime == QLatin1String("image/png") ? QStringLiteral("cover.png") : QStringLiteral("cover.jpg");
    const QString path = QFileInfo(trackFile).absolutePath() + u'/' + name;
    // A cover the folder has already is the user's: it stays.
    if (QFileInfo::exists(path))
        return;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(c.data) != c.data.size() || !f.commit())
        Tell(listener, MessageKind::Warning, sonvale::Message(MessageCode::CoverArtSaveFailed, {path}));
}

void cRipRun::StartReport(const RipSettings& settings, const StopFlag& stop) {
    report_ = RipReport{};
    report_.program = QStringLiteral("Sonvale");
    report_.version = QStringLiteral(SONVALE_VERSION);
    report_.date = QDateTime::currentDateTime().toString(Qt::ISODate);
    report_.drive = settings.driveName;
    report_.readOffset = settings.readOffset;
    report_.overread = settings.overread;
    report_.readMode =
        settings.testAndCopy ? QStringLiteral("secure, test and copy") : QStringLiteral("secure");
    report_.artist = settings.artist;
    report_.album = settings.album;
    report_.genre = settings.genre;
    report_.year = settings.year;
    report_.catalog = toc_.Catalog();
    report_.leadOut = toc_.LeadOut();
    const std::vector<cdrip::CdTocTrack> all = toc_.Tracks();
    for (size_t i = 0; i < all.size(); ++i) {
        const int32_t end = i + 1 < all.size() ? all[i + 1].start : report_.leadOut;
        report_.toc.push_back({all[i].number, all[i].start, end - all[i].start, all[i].audio});
    }
    if (toc_.EntryCount() > 0 && !all.empty() && all.front().audio)
        report_.firstPregap = toc_.Entry(1).FirstSector();
    report_.cddbId = toc_.DiscId();
    report_.musicBrainzId = cdrip::MusicBrainzDiscId(toc_);
    report_.namesSource = settings.namesSource;
    arDisc_ = AccurateRipIdsOf(toc_);
    report_.accurateRip = arDisc_;
    arAnswer_.reset();
    arFetch_ = {};
    // Asked for at once, beside the reading of the first track.
    if (!settings.accurateRipServer.isEmpty() && arDisc_.Valid())
        arFetch_ = std::async(std::launch::async, FetchAccurateRip, arDisc_, settings.accurateRipServer,
                              settings.accurateRipTimeoutMs, &stop);
    else
        report_.accurateRipNote = settings.accurateRipServer.isEmpty()
                                      ? QStringLiteral("not checked (no server set)")
                                      : QStringLiteral("not checked (no audio tracks)");
}

const AccurateRipAnswer* cRipRun::Answer(JobListener& listener) {
    if (!arAnswer_ && arFetch_.valid()) {
        arAnswer_ = arFetch_.get();
        report_.accurateRipNote = arAnswer_->detail;
        // Said once per disc; the rip goes on whatever the answer.
        if (arAnswer_->kind != AccurateRipAnswer::Kind::Found)
            Tell(listener,
                 arAnswer_->kind == AccurateRipAnswer::Kind::Failed ? MessageKind::Warning
                                                                    : MessageKind::Information,
                 arAnswer_->note, sonvale::Message(MessageCode::TitleNote));
    }
    return arAnswer_ ? &*arAnswer_ : nullptr;
}

namespace {

// Writes text under a free name beside the tracks, whole or not at all.
void WriteBeside(const QString& path, const QString& text, JobListener& listener) {
    try {
        convert::OutputClaim claim = convert::ClaimFreeName(path);
        QFile f(claim.Work());
        const QByteArray bytes = text.toUtf8();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            claim.Release();
            throw MessageError(sonvale::Message(MessageCode::RipReportWriteFailed, {path}));
        }
        f.close();
        claim.Commit();
    } catch (const std::exception& e) {
        Tell(listener, MessageKind::Warning, MessageOf(e), {}, path);
    }
}

// A name part with nothing a file name cannot hold.
QString FilePart(QString s) {
    for (QChar& c : s)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    s = s.trimmed();
    return s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") ? QString() : s;
}

} // namespace

void cRipRun::WriteReports(const RipSettings& settings, JobListener& listener) {
    // The album's folder: where its first written track went.
    QString folder;
    for (const RipTrackReport& t : report_.tracks)
        if (!t.failed && !t.file.isEmpty()) {
            folder = QFileInfo(t.file).absolutePath();
            break;
        }
    if (folder.isEmpty())
        return;
    RipReport report = report_;
    const QDir dir(folder);
    for (RipTrackReport& t : report.tracks)
        if (!t.file.isEmpty())
            t.file = dir.relativeFilePath(t.file);
    if (!report.imageFile.isEmpty())
        report.imageFile = dir.relativeFilePath(report.imageFile);
    QString base = FilePart(settings.album);
    if (base.isEmpty())
        base = QStringLiteral("rip");
    base = folder + u'/' + base;
    if (settings.writeLog)
        WriteBeside(base + QStringLiteral(".log"), RipLogText(report), listener);
    if (settings.writeCue)
        WriteBeside(base + QStringLiteral(".cue"), RipCueText(report), listener);
    if (settings.writeM3u)
        WriteBeside(base + QStringLiteral(".m3u"), RipM3uText(report), listener);
    // What the log says at its end, said here too.
    std::vector<MessageArg> notExact, notAccurate;
    for (const RipTrackReport& t : report_.tracks) {
        if (t.failed)
            continue;
        if (!t.Exact())
            notExact.push_back(t.number);
        if (t.ar.status == cdrip::ArStatus::NotAccurate)
            notAccurate.push_back(t.number);
    }
    if (!notExact.empty())
        Tell(listener, MessageKind::Warning,
             sonvale::Message(MessageCode::RipNotExact,
                              {sonvale::Message(MessageCode::List, std::move(notExact))}));
    if (!notAccurate.empty())
        Tell(listener, MessageKind::Warning,
             sonvale::Message(MessageCode::RipNotAccurate,
                              {sonvale::Message(MessageCode::List, std::move(notAccurate))}));
}

std::vector<RipTrackReport> TrackReportsOf(const convert::ItemResult& item) {
    if (item.detail.metaType() == QMetaType::fromType<RipTrackReport>())
        return {item.detail.value<RipTrackReport>()};
    if (item.detail.metaType() == QMetaType::fromType<QList<RipTrackReport>>()) {
        const QList<RipTrackReport> all = item.detail.value<QList<RipTrackReport>>();
        return {all.begin(), all.end()};
    }
    return {};
}

RipProof ProofOf(const convert::JobOutcome& outcome) {
    RipProof proof = RipProof::Proven;
    for (const ItemResult& r : outcome.items)
        for (const RipTrackReport& t : TrackReportsOf(r)) {
            if (t.failed)
                continue;
            if (!t.Exact())
                return RipProof::ReadErrors;
            if (t.ar.status == cdrip::ArStatus::NotAccurate)
                proof = RipProof::NotAccurate;
        }
    return proof;
}

std::optional<JobMessage> RipSummary(const convert::JobOutcome& outcome) {
    // Success is announced only when every track made it; a run with failures says so.
    if (!outcome.setupError.isEmpty() || outcome.cancelled)
        return std::nullopt;
    if (outcome.Success())
        return JobMessage{MessageKind::Information, sonvale::Message(MessageCode::RipAllDone),
                          sonvale::Message(MessageCode::TitleDone), 0, QString()};
    return JobMessage{MessageKind::Warning,
                      sonvale::Message(MessageCode::RipEnded, {outcome.Done(), outcome.Failed()}),
                      sonvale::Message(MessageCode::TitleReminder), 0, QString()};
}

cRipRun::TrackRead cRipRun::ReadTrack(const cTrack& track, int index, int count, const QString& finalFile,
                                      convert::JobProgress& where, convert::LoudnessMeter* loudness,
                                      JobListener& listener, const StopFlag& stop, bool write) {
    TrackRead r;
    CdTrackReader reader;
    try {
        if (write) {
            writer_->SetAlbum(track.Album().toStdString());
            writer_->SetArtist(track.Artist().toStdString());
            writer_->SetComment(track.Comment().toStdString());
            writer_->SetTitle(track.Title().toStdString());
            writer_->SetTrackNumber(track.Track().toStdString());
            writer_->SetYear(track.Year().toStdString());
        }
        for (int i = 1; i <= toc_.EntryCount(); ++i)
            if (toc_.Entry(i).Number() == track.CDTrackNumber()) {
                r.entry = &toc_.Entry(i);
                r.entryIndex = i;
            }
        if (track.CDTrackNumber() == 0 && hidden_)
            r.entry = &*hidden_;
        if (track.CDTrackNumber() == kSpanTrack && span_) {
            r.entry = &*span_;
            r.entryIndex = spanFirst_;
        }
        if (!r.entry)
            throw MessageError(sonvale::Message(MessageCode::TrackNotOnDisc, {track.CDTrackNumber()}));
        listener.Status(sonvale::Message(write ? MessageCode::RipReading : MessageCode::RipTesting,
                                         {r.entry->Number(), index + 1, count, finalFile}));
        reader.SetEntry(*r.entry);
        if (settings_)
            reader.SetReadOffset(settings_->readOffset, settings_->overread);
        if (!reader.Start()) {
            r.readerFailed = true;
        } else {
            // Each disc track the read covers has its own sums (the hidden
            // track is not one the database knows: its sums are not used).
            if (span_ && r.entry == &*span_) {
                for (int e = spanFirst_; e <= spanLast_; ++e)
                    r.parts.push_back(
                        {e, toc_.Entry(e).FirstSector() - span_->FirstSector(), toc_.Entry(e).SectorCount()});
            } else {
                r.parts.push_back({r.entryIndex, 0, r.entry->SectorCount()});
            }
            std::vector<cdrip::AccurateRipChecksum> sums;
            for (const TrackRead::Part& part : r.parts)
                sums.emplace_back(int64_t(part.sectors) * cdrip::kSamplesPerSector, part.entryIndex == 1,
                                  part.entryIndex == toc_.EntryCount() && part.entryIndex > 0);
            int64_t at = 0; // samples read so far
            int peak = 0;
            while (reader.ReadNext()) {
                const auto* block = static_cast<const unsigned char*>(reader.BlockAddress());
                const auto bytes = static_cast<size_t>(reader.BlockBytes());
                if (write)
                    writer_->WriteWavData(block, reader.BlockBytes());
                if (loudness)
                    loudness->AddFrames(reinterpret_cast<const std::int16_t*>(block), bytes / 4);
                r.crc = Crc32(r.crc, block, bytes);
                const int64_t n = int64_t(bytes / 4);
                for (size_t k = 0; k < r.parts.size(); ++k) {
                    const int64_t from =
                        std::max<int64_t>(at, int64_t(r.parts[k].first) * cdrip::kSamplesPerSector);
                    const int64_t to = std::min<int64_t>(
                        at + n, int64_t(r.parts[k].first + r.parts[k].sectors) * cdrip::kSamplesPerSector);
                    if (to > from)
                        sums[k].Add(block + (from - at) * 4, size_t(to - from) * 4);
                }
                at += n;
                for (size_t i = 0; i + 1 < bytes; i += 2)
                    peak = std::max(peak, std::abs(int(int16_t(uint16_t(block[i] | (block[i + 1] << 8))))));
                where.percent = reader.PercentDone();
                listener.Progress(where);
                if (stop) {
                    r.stopped = true;
                    break;
                }
            }
            for (size_t k = 0; k < r.parts.size(); ++k) {
                r.parts[k].v1 = sums[k].V1();
                r.parts[k].v2 = sums[k].V2();
            }
            r.v1 = r.parts.front().v1;
            r.v2 = r.parts.front().v2;
            r.peak = peak / 32768.0;
            r.quality = reader.Quality();
        }
    } catch (const std::exception& e) {
        r.error = MessageOf(e);
    }
    reader.Stop();
    if (write) {
        try {
            writer_->CloseFile();
        } catch (const std::exception& e) {
            if (r.error.empty())
                r.error = MessageOf(e);
        }
    }
    if (r.readerFailed)
        r.readerError = reader.Error();
    return r;
}

// One track on its way, what its steps share.
struct cRipRun::TrackRip {
    const cTrack& track;
    int index;
    int count;
    const RipSettings& settings;
    JobListener& listener;
    bool converts; // to another form than the rip's own WAV
    RipRoute route;
    // The folders made for this track. Only names this track claimed are
    // removed; once given up, a name may be another run's.
    QStringList madeFolders;
    // The output's name, claimed; the track is written into its work file.
    convert::OutputClaim claim;
    ItemResult result;

    // The track's files, and its folders while nothing else came into them.
    void RemoveAll() {
        if (converts)
            QFile::remove(route.ripFile);
        claim.Release();
        for (const QString& f : madeFolders)
            QDir().rmdir(f);
    }
    // The rip file as the user knows it: a WAV track is written into the work
    // file of its final name.
    QString ShownRipFile() const { return converts ? route.ripFile : route.finalFile; }
    ItemResult GiveUp(const sonvale::Message& why) {
        result.state = ItemState::Failed;
        result.reason = Text(why);
        Tell(listener, MessageKind::Warning, why, {}, result.output);
        return result;
    }
    ItemResult Cancel() {
        listener.Status(sonvale::Message(MessageCode::Cancelled));
        result.state = ItemState::Cancelled;
        return result;
    }
};

sonvale::Message cRipRun::OpenTrackFiles(TrackRip& t, const QString& temp) {
    const QString& out = t.settings.outputFolder;
    const QString outFolder = out.endsWith(u'/') ? out : out + u'/';
    bool claimed = false;
    try {
        t.route = MakeRipRoute(t.settings.choice, outFolder, temp, t.track.FileName());
        t.listener.ItemStarted(t.index, t.track.Title(), t.route.finalFile);
        if (!Inside(t.route.finalFile, outFolder))
            throw MessageError(sonvale::Message(MessageCode::OutputOutsideFolder, {t.route.finalFile}));
        CreateOutputFolders(t.route.finalFile, t.madeFolders);
        // Never over a file that is there: another track of the same title,
        // another run's, or the user's own. The name is taken as it is chosen.
        t.claim = convert::ClaimFreeName(t.route.finalFile);
        t.route.finalFile = t.claim.Name();
        claimed = true;
        if (!t.converts)
            t.route.ripFile = t.claim.Work();
        t.result.output = t.route.finalFile;
        if (!writer_->OpenFile(QFile::encodeName(t.route.ripFile).toStdString())) {
            t.RemoveAll();
            return sonvale::Message(MessageCode::FileCreateFailedPlain, {t.ShownRipFile()});
        }
    } catch (const std::exception& e) {
        // A header that failed half-way leaves a stub of the rip file.
        if (claimed)
            t.RemoveAll();
        // A writer's own text names no file; say which one it was.
        if (t.route.ripFile.isEmpty() || dynamic_cast<const PluginError*>(&e) == nullptr)
            return MessageOf(e);
        return sonvale::Message(MessageCode::AboutFile, {MessageOf(e), t.ShownRipFile()});
    }
    return {};
}

ItemResult cRipRun::ConvertTrack(TrackRip& t, convert::ConvertSession& session, int readStages) {
    // The track's names go in with its audio (the writers below add their own fields).
    session.Tags = TrackTags(t.track, t.settings, ExtraTags(t.track, t.listener));
    ConversionRelay relay(t.listener, readStages);
    session.Listener = &relay;
    session.Where = convert::JobProgress{t.index, t.count, 1, 1, 0};
    ItemResult o = convert::ConvertFile(session, t.route.ripFile, t.claim);
    if (o.state == ItemState::Done && o.loudness)
        disc_.push_back({QStringLiteral("disc"), t.route.finalFile, o.loudness});
    session.Listener = &convert::NullListener();
    QFile::remove(t.route.ripFile);
    if (o.state == ItemState::Failed && o.reason.isEmpty())
        o.reason = relay.last;
    return o;
}

void cRipRun::TagTrack(const TrackRip& t, const std::shared_ptr<convert::LoudnessMeter>& loudness) {
    WriteTrackTags(t.track, t.settings, t.claim.Work(), t.converts);
    // The fields the form's own writer has no room for (or wrote shorter, as
    // the year of a date). A converted track went in with them and its cover;
    // an Ogg one is left as its comment header has it.
    const convert::TagKind kind = convert::TagKindOfRow(t.settings.choice.row);
    if (kind != convert::TagKind::None && !(kind == convert::TagKind::Vorbis && t.converts)) {
        tags::TagSet extra = ExtraTags(t.track, t.listener);
        if (t.converts)
            extra.pictures.clear();
        if (!extra.IsEmpty())
            tags::WriteTags(t.claim.Work(), extra, tags::WriteOptions{t.settings.id3v2Version});
    }
    if (!loudness)
        return;
    tags::TagSet gains;
    gains.Set(QStringLiteral("REPLAYGAIN_TRACK_GAIN"),
              {convert::GainText(convert::GainOf(loudness->Loudness()))});
    gains.Set(QStringLiteral("REPLAYGAIN_TRACK_PEAK"), {convert::PeakText(loudness->Peak())});
    tags::WriteTags(t.claim.Work(), gains, tags::WriteOptions{t.settings.id3v2Version});
    disc_.push_back({QStringLiteral("disc"), t.route.finalFile, loudness});
}

ItemResult cRipRun::RipTrack(const cTrack& track, int index, int count, const RipSettings& settings,
                             convert::ConvertSession& session, const QString& temp, JobListener& listener,
                             const StopFlag& stop) {
    TrackRip t{track, index, count, settings, listener, settings.choice.row != convert::kRowWAV};
    t.result.input = track.Title();
    const int readStages = settings.testAndCopy ? 2 : 1;
    convert::JobProgress where{index, count, 1, readStages + (t.converts ? 1 : 0), 0};
    listener.Progress(where);
    if (const sonvale::Message why = OpenTrackFiles(t, temp); !why.empty())
        return t.GiveUp(why);

    // Test and copy: a first read only to know its CRC.
    TrackRead test;
    if (settings.testAndCopy) {
        test = ReadTrack(track, index, count, t.route.finalFile, where, nullptr, listener, stop, false);
        where.stage = 2;
    }
    // A WAV track is measured as it is read; a converted one by its conversion.
    std::shared_ptr<convert::LoudnessMeter> loudness;
    if (!t.converts && settings.replayGain != convert::ReplayGainMode::Off)
        loudness = std::make_shared<convert::LoudnessMeter>(44100, 2);
    TrackRead read;
    const bool testFailed = test.stopped || test.readerFailed || !test.error.empty();
    if (testFailed)
        read = test;
    else
        read = ReadTrack(track, index, count, t.route.finalFile, where, loudness.get(), listener, stop);
    if (testFailed) {
        // The writer's file is open still.
        try {
            writer_->CloseFile();
        } catch (const std::exception&) {
        }
    }
    // A track not read to its end leaves no file behind, not even a header.
    if (read.stopped || stop || read.readerFailed || !read.error.empty())
        t.RemoveAll();
    if (read.stopped || stop)
        return t.Cancel();
    if (read.readerFailed)
        return t.GiveUp(
            sonvale::Message(MessageCode::TrackUnreadable, {track.CDTrackNumber(), read.readerError}));
    if (!read.error.empty())
        return t.GiveUp(sonvale::Message(MessageCode::RipReadFailed, {read.error}));

    RipTrackReport& rep = track_;
    rep.tested = settings.testAndCopy;
    rep.copyCrc = read.crc;
    if (settings.testAndCopy) {
        rep.testCrc = test.crc;
        rep.crcsMatch = test.crc == read.crc;
        // Reads that differ: read again until one agrees with the copy kept.
        for (int again = 0; !rep.crcsMatch && again < 2 && !stop; ++again) {
            listener.Status(sonvale::Message(MessageCode::RipRereading, {read.entry->Number(), again + 3}));
            const TrackRead more =
                ReadTrack(track, index, count, t.route.finalFile, where, nullptr, listener, stop, false);
            ++rep.extraReads;
            if (more.stopped || stop) {
                t.RemoveAll();
                return t.Cancel();
            }
            rep.crcsMatch = more.error.empty() && !more.readerFailed && more.crc == read.crc;
        }
        if (!rep.crcsMatch)
            Tell(listener, MessageKind::Warning,
                 sonvale::Message(MessageCode::RipCopyDiffers, {read.entry->Number()}), {}, t.result.output);
    }
    rep.peak = read.peak;
    rep.quality = read.quality;
    if (const AccurateRipAnswer* answer = read.entryIndex > 0 ? Answer(listener) : nullptr)
        rep.ar = VerdictOf(*answer, arDisc_, read.entryIndex - 1, read.v1, read.v2);
    else {
        rep.ar.v1 = read.v1;
        rep.ar.v2 = read.v2;
    }
    // One file of several tracks: each track's part of the proof.
    spanTracks_.clear();
    if (track.CDTrackNumber() == kSpanTrack) {
        for (const TrackRead::Part& part : read.parts) {
            RipTrackReport p = rep;
            p.ar = {};
            p.ar.v1 = part.v1;
            p.ar.v2 = part.v2;
            if (const AccurateRipAnswer* answer = Answer(listener))
                p.ar = VerdictOf(*answer, arDisc_, part.entryIndex - 1, part.v1, part.v2);
            p.quality = cdrip::ReadQuality{};
            p.quality.sectors = part.sectors;
            for (const cdrip::TroubleSpan& span : read.quality.trouble)
                for (int32_t sector = std::max(span.first, part.first);
                     sector < std::min(span.first + span.count, part.first + part.sectors); ++sector) {
                    const bool newSkip = span.kind == cdrip::TroubleSpan::Kind::Skipped &&
                                         (sector == span.first || sector == part.first);
                    p.quality.skips += newSkip ? 1 : 0;
                    p.quality.Mark(sector - part.first, span.kind);
                }
            const cdrip::CdTocEntry& e = toc_.Entry(part.entryIndex);
            p.number = e.Number();
            p.isrc = e.Isrc();
            p.start = e.FirstSector();
            p.sectors = e.SectorCount();
            p.nextIndex0 =
                part.entryIndex < toc_.EntryCount() && toc_.Entry(part.entryIndex + 1).PregapSectors() > 0
                    ? e.SectorCount() - toc_.Entry(part.entryIndex + 1).PregapSectors()
                    : -1;
            spanTracks_.push_back(p);
        }
    }

    // Convert and tag by the output row; a failure gives this track up.
    try {
        if (t.converts) {
            const ItemResult o = ConvertTrack(t, session, readStages);
            // A route that did not finish has removed its output already.
            if (o.state == ItemState::Cancelled || stop) {
                t.claim.Release();
                return t.Cancel();
            }
            if (o.state != ItemState::Done)
                return t.GiveUp(sonvale::Message(MessageCode::RipConvertFailed, {Verbatim(o.reason)}));
            if (o.empty) {
                t.result.empty = true;
                t.result.state = ItemState::Done;
                return t.result;
            }
        }
        TagTrack(t, loudness);
        // Whole and tagged: now it may appear under its name.
        t.claim.Commit();
        t.result.bytes = QFileInfo(t.route.finalFile).size();
        SaveCover(t.route.finalFile, listener);
    } catch (const std::exception& e) {
        t.RemoveAll();
        return t.GiveUp(sonvale::Message(MessageCode::RipConvertFailed, {MessageOf(e)}));
    }
    listener.Status(sonvale::Message(MessageCode::RipTrackDone, {read.entry->Number()}));

    t.result.state = ItemState::Done;
    return t.result;
}

convert::JobWork RipWork(IWaveDataWriter* writer, CdToc toc, std::vector<TrackRow> rows,
                         RipSettings settings) {
    return [writer, toc = std::move(toc), rows = std::move(rows),
            settings = std::move(settings)](JobListener& listener, const StopFlag& stop) {
        cRipRun run(writer, toc);
        return run.Run(rows, settings, listener, stop);
    };
}

} // namespace sonvale
