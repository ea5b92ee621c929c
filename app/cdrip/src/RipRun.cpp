#include "sonvale/text/Text.h"
#include <sonvale/ripper/RipRun.h>

#include <sonvale/ape/ApeEngine.h>
#include <sonvale/common/Paths.h>
#include <sonvale/convert/InputTree.h>
#include <sonvale/convert/Routes.h>
#include <sonvale/formats/FileInfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    explicit ConversionRelay(JobListener& target) : target_(target) {}
    void Progress(const convert::JobProgress& p) override {
        convert::JobProgress q = p;
        q.stage += 1;
        q.stageCount += 1;
        target_.Progress(q);
    }
    void Message(const JobMessage& m) override { last = Text(m.text); }
    QString last;

private:
    JobListener& target_;
};

// The tags a converted track's audio goes in with.
tags::TagSet TrackTags(const cTrack& track, const RipSettings& settings) {
    tags::TagSet set;
    for (const auto& [key, value] : {std::pair{QStringLiteral("TITLE"), track.Title()},
                                     std::pair{QStringLiteral("ARTIST"), track.Artist()},
                                     std::pair{QStringLiteral("ALBUM"), settings.album},
                                     std::pair{QStringLiteral("GENRE"), settings.genre},
                                     std::pair{QStringLiteral("TRACKNUMBER"), track.Track()},
                                     std::pair{QStringLiteral("DATE"), settings.year}})
        if (!value.trimmed().isEmpty())
            set.Set(key, {value});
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

cRipRun::cRipRun(IWaveDataWriter* writer, CdToc toc) : writer_(writer), toc_(std::move(toc)) {}

namespace {

// The name a track's output is first given, before the underscore rule.
QString FirstTrackFile(const cTrack& track, const RipSettings& settings) {
    const QString& out = settings.outputFolder;
    return MakeRipRoute(settings.choice, out.endsWith(u'/') ? out : out + u'/', QString(), track.FileName())
        .finalFile;
}

} // namespace

JobOutcome cRipRun::Run(const std::vector<TrackRow>& rows, const RipSettings& settings, JobListener& listener,
                        const StopFlag& stop) {
    const std::vector<cTrack> tracks = SelectedTracks(rows, settings);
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
            r = RipTrack(tracks[size_t(i)], i, count, settings, session, temp->Path(), listener, stop);
        }
        outcome.items << r;
        listener.ItemFinished(i, r);
    }
    outcome.cancelled = outcome.Cancelled() > 0;
    // The disc's gain, once its last track is written.
    if (settings.replayGain == convert::ReplayGainMode::Album && !stop)
        convert::WriteAlbumGains(disc_, settings.id3v2Version);
    return outcome;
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
                                      JobListener& listener, const StopFlag& stop) {
    TrackRead r;
    CdTrackReader reader;
    try {
        writer_->SetAlbum(track.Album().toStdString());
        writer_->SetArtist(track.Artist().toStdString());
        writer_->SetComment(track.Comment().toStdString());
        writer_->SetTitle(track.Title().toStdString());
        writer_->SetTrackNumber(track.Track().toStdString());
        writer_->SetYear(track.Year().toStdString());
        for (int i = 1; i <= toc_.EntryCount(); ++i)
            if (toc_.Entry(i).Number() == track.CDTrackNumber())
                r.entry = &toc_.Entry(i);
        if (!r.entry)
            throw MessageError(sonvale::Message(MessageCode::TrackNotOnDisc, {track.CDTrackNumber()}));
        listener.Status(
            sonvale::Message(MessageCode::RipReading, {r.entry->Number(), index + 1, count, finalFile}));
        reader.SetEntry(*r.entry);
        if (!reader.Start()) {
            r.readerFailed = true;
        } else {
            while (reader.ReadNext()) {
                writer_->WriteWavData(reader.BlockAddress(), reader.BlockBytes());
                if (loudness)
                    loudness->AddFrames(static_cast<const std::int16_t*>(reader.BlockAddress()),
                                        static_cast<std::size_t>(reader.BlockBytes()) / 4);
                where.percent = reader.PercentDone();
                listener.Progress(where);
                if (stop) {
                    r.stopped = true;
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        r.error = MessageOf(e);
    }
    reader.Stop();
    try {
        writer_->CloseFile();
    } catch (const std::exception& e) {
        if (r.error.empty())
            r.error = MessageOf(e);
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

ItemResult cRipRun::ConvertTrack(TrackRip& t, convert::ConvertSession& session) {
    // The track's names go in with its audio (the writers below add their own fields).
    session.Tags = TrackTags(t.track, t.settings);
    ConversionRelay relay(t.listener);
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
    convert::JobProgress where{index, count, 1, t.converts ? 2 : 1, 0};
    listener.Progress(where);
    if (const sonvale::Message why = OpenTrackFiles(t, temp); !why.empty())
        return t.GiveUp(why);

    // A WAV track is measured as it is read; a converted one by its conversion.
    std::shared_ptr<convert::LoudnessMeter> loudness;
    if (!t.converts && settings.replayGain != convert::ReplayGainMode::Off)
        loudness = std::make_shared<convert::LoudnessMeter>(44100, 2);
    const TrackRead read =
        ReadTrack(track, index, count, t.route.finalFile, where, loudness.get(), listener, stop);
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

    // Convert and tag by the output row; a failure gives this track up.
    try {
        if (t.converts) {
            const ItemResult o = ConvertTrack(t, session);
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
