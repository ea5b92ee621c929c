#include "sonvale/convert/Routes.h"
#include "sonvale/text/Text.h"

#include "sonvale/ape/ApeEngine.h"
#include "sonvale/audio/FormatCodes.h"
#include "sonvale/common/Paths.h"
#include "sonvale/outfile/OutputFile.h"
#include "sonvale/outfile/PartFolder.h"
#include "sonvale/tags/TagSet.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace sonvale::convert {

QString ConvertSession::TempWavPath() {
    if (TempFolder.isEmpty()) {
        OwnTemp = std::make_shared<JobTempFolder>();
        TempFolder = OwnTemp->Path();
    }
    return TempFolder + QStringLiteral("tmp.wav");
}

bool RowHoldsTags(int row, const QString& output) {
    switch (row) {
    case kRowACM:
    case kRowAC3:
    case kRowAMR:
    case kRowVOX:
    case kRowIMA:
        return false;
    default:
        return tags::KindOfPath(output) != tags::Kind::None;
    }
}

namespace {

// Loudness of a file read once more: only for routes that never pass the
// stream through the conversion loop (the APE engine's own routes).
std::shared_ptr<LoudnessMeter> MeasureFile(const QString& path) {
    try {
        audio::AudioFile r;
        r.OpenRead(path);
        const audio::FormatInfo& f = r.Format();
        if (f.BitsPerSample != 16)
            return {};
        auto meter = std::make_shared<LoudnessMeter>(f.SampleRate, f.Channels);
        const qint64 block = BlockFrames(f);
        while (r.Format().Position < r.Format().Length) {
            const QByteArray buf = r.ReadBlock(block);
            if (buf.isEmpty())
                break;
            meter->AddFrames(reinterpret_cast<const std::int16_t*>(buf.constData()),
                             static_cast<std::size_t>(buf.size()) / (2u * static_cast<unsigned>(f.Channels)));
        }
        return meter;
    } catch (const std::exception&) {
        return {};
    }
}

// Opus players read R128 gains: Q7.8 dB against -23 LUFS, not ReplayGain's -18.
bool TakesR128(const QString& output) {
    return output.endsWith(QLatin1String(".opus"), Qt::CaseInsensitive);
}
const QString kR128Track = QStringLiteral("R128_TRACK_GAIN");
const QString kR128Album = QStringLiteral("R128_ALBUM_GAIN");
QString R128Text(double loudness) {
    const double gain = GainOf(loudness) - (kReplayGainReference - kR128Reference);
    return QString::number(std::clamp<long>(std::lround(gain * 256.0), -32768, 32767));
}

const QStringList& ReplayGainKeys() {
    static const QStringList keys{
        QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("REPLAYGAIN_TRACK_PEAK"),
        QStringLiteral("REPLAYGAIN_ALBUM_GAIN"), QStringLiteral("REPLAYGAIN_ALBUM_PEAK")};
    return keys;
}

// The tags outputs get: the source's, or the session's own (a rip's names).
const tags::TagSet& SourceTagsOf(ConvertSession& s, const QString& input) {
    if (!s.SourceTags)
        s.SourceTags = s.CopyTags ? tags::ReadTags(input) : s.Tags;
    return *s.SourceTags;
}

// Values as wide as any measured one will be: the Ogg comment header is
// patched in place, and a shorter value only lengthens the vendor text.
const QString kGainPlaceholder = QStringLiteral("-99.99 dB");
const QString kPeakPlaceholder = QStringLiteral("9.999999");

// Room after the ID3v2 tag's frames: the album gain and a tagger's later edits
// then fit without moving the audio.
constexpr qint64 kId3v2Padding = 1024;
// Spaces after the Ogg vendor text: room for the album gain's two fields.
constexpr int kCommentRoom = 80;

// The tags an MP3 or Ogg output gets with its audio: the source's (or the
// session's own), the loudness fields first with wide stand-in values.
audio::LeadingTags LeadingTagsOf(ConvertSession& s, int row, const QString& input, bool measured) {
    if (row != kRowMP3 && row != kRowOGG && row != kRowWMA && row != kRowFLAC)
        return {};
    const tags::TagSet& source = SourceTagsOf(s, input);
    tags::TagSet set;
    if (measured) {
        set.Set(ReplayGainKeys()[0], {kGainPlaceholder});
        set.Set(ReplayGainKeys()[1], {kPeakPlaceholder});
    }
    for (const tags::Field& field : source.Fields())
        if (!measured || !ReplayGainKeys().contains(field.key, Qt::CaseInsensitive))
            set.Set(field.key, field.values);
    set.pictures = source.pictures;
    if (set.IsEmpty())
        return {};
    audio::LeadingTags t;
    if (row == kRowWMA) {
        // Room for what the tags will take in the ASF header: UTF-16 texts,
        // the pictures, each attribute's own bytes, the album gain and a margin.
        qint64 room = 2048;
        for (const tags::Field& field : set.Fields())
            for (const QString& v : field.values)
                room += 2 * (field.key.size() + v.size()) + 64;
        for (const tags::Picture& p : set.pictures)
            room += p.data.size() + 2 * (p.mime.size() + p.description.size()) + 128;
        t.asfRoom = room;
        s.AsfRoom = true;
    } else if (row == kRowMP3) {
        t.id3v2Space = tags::RenderId3v2(set, s.Id3v2Version).size() + kId3v2Padding;
        s.ReservedId3v2 = t.id3v2Space;
    } else {
        // FLAC takes the pictures as blocks of their own, in front of the comment,
        // and its padding gives the album gain room.
        t.comments = tags::VorbisFields(set);
        t.commentRoom = s.ReplayGain == ReplayGainMode::Album && row == kRowOGG ? kCommentRoom : 0;
        s.CommentsInHeader = true;
    }
    return t;
}

} // namespace

void FinishTags(ConvertSession& s, const QString& input, const QString& output) {
    // Read before the form is looked at: only a source with tags loses any.
    tags::TagSet set = SourceTagsOf(s, input);
    if (!RowHoldsTags(s.OutputRow, output)) {
        if (!set.IsEmpty())
            s.TagsDropped = true;
        s.Loudness.reset();
        return;
    }
    if (s.ReplayGain != ReplayGainMode::Off) {
        // The source's gains describe another encoding; ours replace them.
        for (const QString& key : ReplayGainKeys())
            set.Remove(key);
        set.Remove(kR128Track);
        set.Remove(kR128Album);
        if (!s.Loudness)
            s.Loudness = MeasureFile(input);
        if (s.Loudness)
            SetTrackGain(set, *s.Loudness, output);
    }
    if (s.AsfRoom) {
        // Also with nothing to write: the room's attributes go.
        if (tags::WriteAsfTagsIntoRoom(output, set, QString::fromLatin1(audio::kAsfRoomKey)))
            return;
    } else if (s.ReservedId3v2 > 0) {
        // The tag goes into the space the encoder left in front of the audio.
        if (tags::WriteReservedId3v2(output, set, s.Id3v2Version, s.ReservedId3v2))
            return;
    } else if (s.CommentsInHeader) {
        // The comment header has the tags; only the measured values change.
        tags::TagSet gains;
        for (const QString& key : ReplayGainKeys())
            if (s.ReplayGain != ReplayGainMode::Off && !set.Values(key).isEmpty())
                gains.Set(key, set.Values(key));
        set = gains;
    }
    // In place: the audio is not copied again, only moved where a tag at the
    // front grows.
    if (!set.IsEmpty())
        tags::WriteTags(output, set, tags::WriteOptions{s.Id3v2Version});
}

void SetTrackGain(tags::TagSet& set, const LoudnessMeter& meter, const QString& output) {
    if (TakesR128(output)) {
        set.Set(kR128Track, {R128Text(meter.Loudness())});
    } else {
        set.Set(ReplayGainKeys()[0], {GainText(GainOf(meter.Loudness()))});
        set.Set(ReplayGainKeys()[1], {PeakText(meter.Peak())});
    }
}

void WriteAlbumGains(const std::vector<AlbumTrack>& tracks, int id3v2Version) {
    std::map<QString, std::vector<const AlbumTrack*>> albums;
    for (const AlbumTrack& t : tracks)
        if (t.loudness)
            albums[t.album].push_back(&t);
    for (const auto& [album, members] : albums) {
        std::vector<const LoudnessMeter*> meters;
        double peak = 0;
        for (const AlbumTrack* t : members) {
            meters.push_back(t->loudness.get());
            peak = std::max(peak, t->loudness->Peak());
        }
        tags::TagSet set;
        set.Set(ReplayGainKeys()[2], {GainText(GainOf(LoudnessMeter::LoudnessOf(meters)))});
        set.Set(ReplayGainKeys()[3], {PeakText(peak)});
        tags::TagSet r128;
        r128.Set(kR128Album, {R128Text(LoudnessMeter::LoudnessOf(meters))});
        for (const AlbumTrack* t : members)
            tags::WriteTags(t->output, TakesR128(t->output) ? r128 : set, tags::WriteOptions{id3v2Version});
    }
}

QString InputKind(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString ext = name.mid(dot + 1).toUpper();
    if (ext == QLatin1String("WAV") || ext == QLatin1String("WMA") || ext == QLatin1String("APE"))
        return ext;
    return {};
}

bool EntryExists(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

namespace {
// Where the extension starts: its dot when the extension is longer than three
// letters (".flac"), else the last four characters as ever.
qsizetype ExtensionStart(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > name.lastIndexOf(QLatin1Char('/')) && name.size() - dot > 4)
        return dot;
    return name.size() - 4;
}
} // namespace

QString InsertUnderscore(const QString& name) {
    if (name.size() < 4)
        return name + QLatin1Char('_');
    const qsizetype at = ExtensionStart(name);
    return name.left(at) + QLatin1Char('_') + name.mid(at);
}

QString FirstOutputName(const QString& outFolder, const QString& inputPath, const QString& extension) {
    const QString file = QFileInfo(inputPath).fileName();
    // Cut at the last dot, so "a.flac" gives "a.wav" as "a.mp3" does.
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? file.left(dot + 1) : file + QLatin1Char('.');
    return outFolder + stem + extension;
}

namespace {

// A name is taken by a file under it or by a run's claim of it.
bool NameTaken(const QString& name) {
    if (EntryExists(name))
        return true;
    const QFileInfo info(name);
    const std::string part = outfile::detail::PartName(QFile::encodeName(info.fileName()).toStdString());
    return EntryExists(info.path() + QLatin1Char('/') + QFile::decodeName(part.c_str()));
}

Message CreateFailed(const QString& name, int err) {
    return Message(MessageCode::FileCreateFailed, {name, QString::fromLocal8Bit(std::strerror(err))});
}

} // namespace

QString BuildOutputName(const QString& outFolder, const QString& inputPath, const QString& extension) {
    QString name = FirstOutputName(outFolder, inputPath, extension);
    if (name == inputPath)
        name = InsertUnderscore(name);
    while (NameTaken(name))
        name = InsertUnderscore(name);
    return name;
}

QString OutputClaim::Name() const {
    return QFile::decodeName(part_.Name().c_str());
}

QString OutputClaim::Work() const {
    return part_.Held() ? QFile::decodeName(part_.Work().c_str()) : QString();
}

QString OutputClaim::Folder() const {
    return part_.Held() ? QFile::decodeName(part_.Folder().c_str()) : QString();
}

void OutputClaim::Commit() {
    if (const int err = part_.Commit())
        throw MessageError(CreateFailed(Name(), err), err);
}

int TryClaim(OutputClaim& claim, const QString& name) {
    return claim.part_.Claim(QFile::encodeName(name).toStdString());
}

OutputClaim ClaimFreeName(const QString& first, const QString& avoid) {
    QString name = first;
    OutputClaim claim;
    for (;;) {
        if (name != avoid) {
            // Looking first and claiming later lets two runs pick one name;
            // the exclusive claim is the look.
            const int err = TryClaim(claim, name);
            if (err == 0)
                return claim;
            if (err != EEXIST)
                throw MessageError(CreateFailed(name, err), err);
        }
        name = InsertUnderscore(name);
    }
}

OutputClaim ClaimOutputName(const QString& outFolder, const QString& inputPath, const QString& extension) {
    return ClaimFreeName(FirstOutputName(outFolder, inputPath, extension), inputPath);
}

QString OutputNameKey(const QString& outputName) {
    if (outputName.size() < 4)
        return outputName;
    const qsizetype at = ExtensionStart(outputName);
    QString head = outputName.left(at);
    while (head.endsWith(QLatin1Char('_')))
        head.chop(1);
    return head + outputName.mid(at);
}

std::vector<std::vector<int>> GroupsByOutputName(int count, const std::function<QString(int)>& firstName) {
    std::vector<std::vector<int>> groups;
    std::map<QString, size_t> groupOf;
    for (int i = 0; i < count; ++i) {
        const auto [it, added] = groupOf.try_emplace(OutputNameKey(firstName(i)), groups.size());
        if (added)
            groups.push_back({i});
        else
            groups[it->second].push_back(i);
    }
    return groups;
}

bool ApeByOwnDecoder(const QString& input) {
    if (InputKind(input) != QLatin1String("APE"))
        return false;
    ApeEngine* engine = GetApeEngine();
    return !engine || engine->Decodes(input);
}

int RouteStageCount(int row, const QString& input) {
    const QString kind = InputKind(input);
    if (ApeByOwnDecoder(input))
        return row == kRowWAV ? 1 : 2; // decoded to a temporary WAV first
    if (row == kRowAPE)
        return kind == QLatin1String("WAV") && IsPlainPcm16Wav(input) ? 1 : 2;
    return 1;
}

bool IsPlainPcm16Wav(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    auto le16 = [](const QByteArray& b, int at) { return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8; };
    auto le32 = [](const QByteArray& b, int at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
               quint32(quint8(b[at + 3])) << 24;
    };
    // Walk the chunks up to "fmt ".
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 size = le32(chunk, 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = f.read(qMin<quint32>(size, 40));
            if (fmt.size() < 16)
                return false;
            int tag = le16(fmt, 0);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the sub-format GUID.
            if (tag == 0xFFFE && fmt.size() >= 26)
                tag = le16(fmt, 24);
            return tag == 1 && le16(fmt, 14) == 16;
        }
        if (!f.seek(f.pos() + size + (size & 1)))
            return false;
    }
    return false;
}

namespace {

class RouteRunner {
public:
    explicit RouteRunner(ConvertSession& s) : s_(s) {}

    // One pass of the conversion loop from a into b with writer code.
    ItemResult Stage(const QString& a, const QString& b, int code, bool firstOfTwo) {
        s_.ReConvertFormatType = code;
        s_.FileNowConvert = b;
        s_.FirstStageRunning = firstOfTwo;
        const ItemResult r = ConvertStage(s_, a, b);
        s_.FirstStageRunning = false;
        loopTold_ = r.state == ItemState::Failed;
        return r;
    }

    ItemResult Ape(bool compress, const QString& a, const QString& b, bool firstOfTwo) {
        ItemResult r{a, b};
        const auto failed = [compress](const Message& why) {
            return Text(
                Message(compress ? MessageCode::ApeCompressFailed : MessageCode::ApeDecompressFailed, {why}));
        };
        ApeEngine* engine = GetApeEngine();
        if (!engine) {
            r.state = ItemState::Failed;
            r.reason = failed(Message(MessageCode::ApeCodecUnavailable));
            return r;
        }
        s_.FileNowConvert = b;
        s_.FirstStageRunning = firstOfTwo;
        auto progress = [this](int percent) { s_.ReportProgress(percent); };
        try {
            const bool done = compress
                                  ? engine->Compress(a, b, s_.ApeLevel, progress, *s_.Stop, s_.FileThreads)
                                  : engine->Decompress(a, b, progress, *s_.Stop);
            // The route removes its output and its temporary file itself.
            r.state = !done || s_.Stopped() ? ItemState::Cancelled : ItemState::Done;
        } catch (const ApeError& e) {
            r.state = ItemState::Failed;
            r.code = e.number();
            r.reason = failed(e.message());
        } catch (const std::exception& e) {
            r.state = ItemState::Failed;
            r.reason = failed(MessageOf(e));
        }

        s_.FirstStageRunning = false;
        return r;
    }

    // The last pass was the loop's and failed: the loop has told the listener why.
    bool LoopTold() const { return loopTold_; }

private:
    ConvertSession& s_;
    bool loopTold_ = false;
};

using Step = std::function<ItemResult()>;

// The route's steps from input to output: one pass of the conversion loop or
// of the APE engine each, through tmp where the route takes two. The steps
// refer to run, s and the names, which outlive them.
std::vector<Step> RouteSteps(RouteRunner& run, ConvertSession& s, const QString& input, const QString& output,
                             const QString& tmp) {
    const int row = s.OutputRow;
    const QString kind = InputKind(input);
    // An APE file of a version the engine cannot decode is read like any other input.
    const bool apeIn = ApeByOwnDecoder(input);
    const bool needsTemp = RouteStageCount(row, input) == 2;
    std::vector<Step> steps;
    // The temporary WAV between two stages: 16-bit stereo at 44.1 kHz.
    auto toTemp = [&] {
        s.PcmFollowsSource = false;
        s.FileW.SetPCMFormat(44100, 2, 16, 0);
        return run.Stage(input, tmp, audio::kCodeWAV, true);
    };

    if (row == kRowWAV) {
        if (apeIn) {
            steps = {[&] { return run.Ape(false, input, output, false); }};
        } else {
            // A WMA keeps its own rate and channels, as its decoder gives them.
            const bool followsSource = kind == QLatin1String("WMA");
            steps = {[&, followsSource] {
                s.PcmFollowsSource = followsSource;
                if (!s.PcmFollowsSource)
                    s.FileW.SetPCMFormat(s.PcmSampleRate, s.PcmChannels, 16, 0);
                ItemResult r = run.Stage(input, output, audio::kCodeWAV, false);
                s.PcmFollowsSource = false;
                return r;
            }};
        }
    } else if (row == kRowAPE) {
        if (!needsTemp)
            steps = {[&] { return run.Ape(true, input, output, false); }};
        else if (apeIn)
            steps = {[&] { return run.Ape(false, input, tmp, true); },
                     [&] { return run.Ape(true, tmp, output, false); }};
        else // any other input, and a WAV that is not plain 16-bit PCM
            steps = {toTemp, [&] { return run.Ape(true, tmp, output, false); }};
    } else {
        const int code = row == kRowWMA ? int(audio::kCodeWMA) : FormatCodeOfRow(row);
        if (apeIn)
            steps = {[&] { return run.Ape(false, input, tmp, true); },
                     [&, code] { return run.Stage(tmp, output, code, false); }};
        else
            steps = {[&, code] { return run.Stage(input, output, code, false); }};
    }
    return steps;
}

// Runs the steps in order; the first that does not write its output (failed,
// cancelled, skipped or no audio) ends the route.
ItemResult RunSteps(ConvertSession& s, const std::vector<Step>& steps) {
    ItemResult last;
    s.Where.stageCount = static_cast<int>(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        // A cancel during one step also skips the steps after it.
        if (s.Stopped()) {
            last = ItemResult{};
            last.state = ItemState::Cancelled;
            break;
        }
        s.Where.stage = static_cast<int>(i) + 1;
        try {
            last = steps[i]();
        } catch (const std::exception& e) {
            last = ItemResult{};
            last.state = ItemState::Failed;
            last.reason = Text(e);
        }
        if (!last.Written())
            break;
    }
    return last;
}

// Claims output for the route: claimed by the caller (still empty) or claimed
// here. A name holding anything else is never written or removed; false then,
// with the listener told why.
bool ClaimRouteOutput(ConvertSession& s, const QString& output, const QByteArray& outputName,
                      ItemResult& result) {
    const int err = outfile::Claim(outputName.constData());
    if (err == 0 || (err == EEXIST && outfile::IsFreshClaim(outputName.constData())))
        return true;
    result.state = ItemState::Failed;
    const Message why(MessageCode::FileCreateFailed, {output, QString::fromLocal8Bit(std::strerror(err))});
    result.reason = Text(why);
    s.Listener->Message(JobMessage{MessageKind::Warning, why, Message(MessageCode::TitleError), err, output});
    return false;
}

// The temporary WAV between a two-stage route's passes, with no file under its
// name yet; false when there is none, with the listener told why.
bool PrepareTempWav(ConvertSession& s, const QString& input, QString& tmp, ItemResult& result) {
    try {
        tmp = s.TempWavPath();
    } catch (const std::exception& e) {
        result.state = ItemState::Failed;
        result.reason = Text(e);
        s.Listener->Message(
            JobMessage{MessageKind::Warning, MessageOf(e), Message(MessageCode::TitleError), 0, input});
        return false;
    }
    QFile::remove(tmp);
    return true;
}

// One file's tag and loudness state for the passes. The leading tags refer to
// input and output, which outlive the passes.
void BeginFileTags(ConvertSession& s, const QString& input, const QString& output) {
    const int row = s.OutputRow;
    s.Loudness.reset();
    s.MeasureLoudness = s.ReplayGain != ReplayGainMode::Off && RowHoldsTags(row, output);
    s.ReservedId3v2 = 0;
    s.CommentsInHeader = false;
    s.AsfRoom = false;
    s.SourceTags.reset();
    s.LeadingTagsFor = [&s, row, &input, &output](const QString& to, bool measured) {
        return to == output ? LeadingTagsOf(s, row, input, measured) : audio::LeadingTags{};
    };
}

// After the passes: a written file gets its tags and keeps its loudness; the
// session forgets the file.
void EndFileTags(ConvertSession& s, const QString& input, const QString& output, ItemResult& result) {
    s.MeasureLoudness = false;
    s.LeadingTagsFor = nullptr;
    if (result.Written() && !s.Stopped()) {
        FinishTags(s, input, output);
        result.loudness = std::move(s.Loudness);
    }
    s.Loudness.reset();
    s.SourceTags.reset(); // one file's
}

// The route's end: what did not become a file leaves nothing under the
// output's name, and a failure the loop kept quiet about is told here.
ItemResult SettleRoute(ConvertSession& s, const RouteRunner& run, ItemResult result,
                       const outfile::HeldClaim& claim, const QByteArray& outputName) {
    if (result.state == ItemState::Done) {
        // No audio, no file: the claim goes too.
        if (result.empty)
            claim.RemoveIfStill(outputName.constData());
        return result;
    }
    // Nothing half-written stays under the output's name.
    claim.RemoveIfStill(outputName.constData());
    if (result.state != ItemState::Failed) {
        // stopped during a pass or before one
        result.state = ItemState::Cancelled;
        return result;
    }
    if (!run.LoopTold())
        s.Listener->Message(JobMessage{MessageKind::Warning,
                                       Message(MessageCode::ConversionFailedDetail,
                                               {result.code, Verbatim(result.reason), result.output}),
                                       Message(MessageCode::TitleError), result.code, result.output});
    return result;
}

} // namespace

namespace {

// One file's route from input into work, its result named output.
ItemResult ConvertInto(ConvertSession& s, const QString& input, const QString& output, const QString& work) {
    ItemResult result{input, output};
    const QByteArray workName = QFile::encodeName(work);
    if (!ClaimRouteOutput(s, work, workName, result)) {
        result.output = output;
        return result;
    }
    // Held open until the route ends: the file is removed only while the
    // name still is this file.
    const outfile::HeldClaim claim(workName.constData());
    if (s.Stopped()) {
        claim.RemoveIfStill(workName.constData());
        result.state = ItemState::Cancelled;
        return result;
    }
    QString tmp;
    if (RouteStageCount(s.OutputRow, input) == 2 && !PrepareTempWav(s, input, tmp, result)) {
        claim.RemoveIfStill(workName.constData());
        return result;
    }

    BeginFileTags(s, input, work);
    RouteRunner run(s);
    // The file's result is its last pass's, between the route's own ends.
    result = RunSteps(s, RouteSteps(run, s, input, work, tmp));
    result.input = input;
    result.output = output;
    s.FirstStageRunning = false;
    if (!tmp.isEmpty())
        QFile::remove(tmp);
    EndFileTags(s, input, work, result);
    return SettleRoute(s, run, std::move(result), claim, workName);
}

} // namespace

ItemResult ConvertFile(ConvertSession& s, const QString& input, const OutputClaim& claim) {
    return ConvertInto(s, input, claim.Name(), claim.Work());
}

ItemResult ConvertFile(ConvertSession& s, const QString& input, const QString& output) {
    OutputClaim claim;
    if (const int err = TryClaim(claim, output)) {
        ItemResult result{input, output};
        result.state = ItemState::Failed;
        result.code = err;
        const Message why = CreateFailed(output, err);
        result.reason = Text(why);
        s.Listener->Message(
            JobMessage{MessageKind::Warning, why, Message(MessageCode::TitleError), err, output});
        return result;
    }
    ItemResult result = ConvertFile(s, input, claim);
    if (result.Written())
        CommitOutput(s, claim, result);
    return result;
}

void CommitOutput(ConvertSession& s, OutputClaim& claim, ItemResult& result) {
    CommitOutput(*s.Listener, claim, result);
}

void CommitOutput(JobListener& listener, OutputClaim& claim, ItemResult& result) {
    try {
        claim.Commit();
    } catch (const MessageError& e) {
        claim.Release();
        result.state = ItemState::Failed;
        result.code = e.number();
        result.reason = Text(e);
        listener.Message(JobMessage{MessageKind::Warning, e.message(), Message(MessageCode::TitleError),
                                    e.number(), result.output});
    }
}

} // namespace sonvale::convert
