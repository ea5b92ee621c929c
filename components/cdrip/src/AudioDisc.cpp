/*
 * Presents a CUE sheet over audio files as one continuous disc of 44.1 kHz 16-bit stereo.
 * LayOutAudioCue probes the files and lays them and the sheet's gaps end to end as segments, and
 * AudioDiscReader looks up the segment at its position and fills the caller's buffer from it. The
 * decoding is done by a FileStream, which pulls blocks from a PcmSource and resamples them when
 * needed. Streams only move forward, so a reader that is done leaves its stream in a one-place
 * cache, guarded by a mutex, for the next reader. Positions are in frames of 4 bytes, track starts
 * and gaps in sectors of 588 frames.
 */
#include "AudioDisc.h"

#include <sonvale/apelib/ApeLib.h>
#include <sonvale/audio/AudioFile.h>
#include <sonvale/cdrip/CueSheet.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace sonvale::cdrip::detail {

namespace {

constexpr int kCdRate = 44100;
// Also the most that FileStream::Read asks of Fill at once, so skipping far ahead in a file does
// not gather the skipped audio in memory.
constexpr int64_t kDecodeBlock = 8192;

// Rounds up, so a last partial frame still has room: 480001 frames at 48 kHz come to 441000.9 and
// count as 441001.
int64_t ToCdFrames(int64_t frames, int rate) {
    return rate == kCdRate ? frames : (frames * kCdRate + rate - 1) / rate;
}

// 1000 frames become 1176 (two sectors); 1176 stay as they are.
int64_t WholeSectors(int64_t frames) {
    return (frames + kFramesPerSector - 1) / kFramesPerSector * kFramesPerSector;
}

// Decides only which note the disc carries. A kind not listed here counts as lossy.
bool LosslessKind(const QString& kind) {
    static const QStringList lossless = {"WAV PCM", "FLAC",    "APE",         "WAVPACK", "TTA",   "ALAC",
                                         "TAK",     "SHORTEN", "WMALOSSLESS", "MLP",     "TRUEHD"};
    return lossless.contains(kind) || kind.startsWith(QLatin1String("PCM_"));
}

// A file's decoded PCM, 16-bit interleaved, block by block.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    virtual QByteArray Read() = 0; // empty at the end
    // Subclasses fill these in their constructors, because FileStream and LayOutAudioCue read them
    // before the first Read.
    int rate = kCdRate;
    int channels = 2;
    int64_t length = 0; // frames
    QString kind;       // "FLAC", "APE", "MP3", ...
};

class AudioFileSource : public PcmSource {
public:
    explicit AudioFileSource(const QString& path) {
        file_.OpenRead(path);
        const audio::FormatInfo& f = file_.Format();
        rate = f.SampleRate;
        channels = f.Channels;
        length = f.Length;
        kind = f.Kind;
    }
    QByteArray Read() override { return file_.ReadBlock(kDecodeBlock); }

private:
    audio::AudioFile file_;
};

// Monkey's Audio through our own codec.
class ApeSource : public PcmSource {
public:
    // The reader must be open already, since its format is read here; OpenPcm sees to that.
    explicit ApeSource(std::unique_ptr<apelib::ApeFrameReader> r) : reader_(std::move(r)) {
        rate = reader_->SampleRate();
        channels = reader_->Channels();
        length = int64_t(reader_->TotalBlocks());
        kind = QStringLiteral("APE");
    }
    QByteArray Read() override {
        // The codec's return code travels in the AudioError, which AudioDiscReader::Read turns
        // into a CdError.
        if (const int rc = reader_->ReadFrame(pcm_); rc != apelib::kSuccess)
            throw audio::AudioError({MessageCode::ApeCorrupt, {rc}}, rc);
        // The bytes are copied, so the next ReadFrame can use pcm_ again.
        return QByteArray(reinterpret_cast<const char*>(pcm_.data()), qsizetype(pcm_.size()));
    }

private:
    std::unique_ptr<apelib::ApeFrameReader> reader_;
    std::vector<std::uint8_t> pcm_;
};

// Only the file's suffix selects our own codec. If that cannot open the file, or its samples are
// not the 16 bits a PcmSource delivers, the file goes to AudioFileSource instead.
std::unique_ptr<PcmSource> OpenPcm(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("ape"), Qt::CaseInsensitive) == 0) {
        auto reader = std::make_unique<apelib::ApeFrameReader>();
        // Other versions and depths are left to the audio component's decoder.
        if (reader->Open(QFile::encodeName(path).constData()) == apelib::kSuccess &&
            reader->BitsPerSample() == 16)
            return std::make_unique<ApeSource>(std::move(reader));
    }
    return std::make_unique<AudioFileSource>(path);
}

} // namespace

// One file decoded from its start as 44.1 kHz 16-bit stereo; silence after its end.
class AudioDiscReader::FileStream {
public:
    explicit FileStream(const QString& path) : path_(path) {
        const QFileInfo fi(path);
        // Time and size are kept so that Same can turn down a cached stream when the file has
        // changed on disk since.
        stamp_ = fi.lastModified();
        size_ = fi.size();
        source_ = OpenPcm(path);
        rate_ = source_->rate;
        channels_ = source_->channels;
        // Without a conversion swr_ stays null, and Fill takes that as the sign to pass the bytes
        // through.
        if (rate_ != kCdRate || channels_ != 2) {
            AVChannelLayout in, out;
            av_channel_layout_default(&in, channels_);
            av_channel_layout_default(&out, 2);
            const int err = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, kCdRate, &in,
                                                AV_SAMPLE_FMT_S16, rate_, 0, nullptr);
            av_channel_layout_uninit(&in);
            av_channel_layout_uninit(&out);
            if (err < 0 || swr_init(swr_) < 0)
                throw audio::AudioError(Message(MessageCode::SampleConverterFailed));
        }
    }
    ~FileStream() { swr_free(&swr_); }

    bool Same(const QString& path) const {
        const QFileInfo fi(path);
        return path == path_ && fi.lastModified() == stamp_ && fi.size() == size_;
    }
    // In 44.1 kHz frames from the file's start, after conversion. Skipped frames and the silence
    // past the end count too.
    int64_t Position() const { return pos_; }

    // frames frames at out (or dropped when out is null).
    void Read(unsigned char* out, int64_t frames) {
        while (frames > 0) {
            Fill(std::min<int64_t>(frames, kDecodeBlock));
            const int64_t have = int64_t(pending_.size() - used_) / 4;
            const int64_t n = std::min(have, frames);
            // Fill comes back empty-handed only when the source has ended, so nothing more can
            // follow and the rest is silence.
            if (n == 0) {
                // Past the end of the audio: silence.
                if (out)
                    std::memset(out, 0, size_t(frames) * 4);
                // The position moves on through the silence, so it stays in step with the place
                // the caller asked for.
                pos_ += frames;
                return;
            }
            if (out) {
                std::memcpy(out, pending_.data() + used_, size_t(n) * 4);
                out += n * 4;
            }
            used_ += size_t(n) * 4;
            pos_ += n;
            frames -= n;
        }
    }

private:
    // Makes at least want frames available after used_, or as many as the file still has.
    void Fill(int64_t want) {
        // Used bytes are dropped only once they exceed 1 MiB; erasing after each read would move
        // the remaining bytes every time.
        if (used_ > (1u << 20)) {
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used_));
            used_ = 0;
        }
        while (int64_t(pending_.size() - used_) / 4 < want && !end_) {
            const QByteArray in = source_->Read();
            const int inFrames = int(in.size() / (2 * channels_));
            if (!swr_) {
                pending_.insert(pending_.end(), in.begin(), in.end());
            } else {
                // An upper bound that includes what the resampler still holds. The buffer grows to
                // it first and is cut back to the frames really written.
                const int room = swr_get_out_samples(swr_, inFrames);
                const size_t old = pending_.size();
                pending_.resize(old + size_t(std::max(room, 0)) * 4);
                uint8_t* outp = reinterpret_cast<uint8_t*>(pending_.data() + old);
                const uint8_t* inp = reinterpret_cast<const uint8_t*>(in.constData());
                // At the end of the source the input is null, which makes the resampler give out
                // the samples it has held back. end_ is set only afterwards, so this tail is not
                // lost.
                const int got = swr_convert(swr_, &outp, room, inFrames > 0 ? &inp : nullptr, inFrames);
                pending_.resize(old + size_t(std::max(got, 0)) * 4);
            }
            if (in.isEmpty())
                end_ = true;
        }
    }

    QString path_;
    QDateTime stamp_;
    qint64 size_ = 0;
    std::unique_ptr<PcmSource> source_;
    SwrContext* swr_ = nullptr;
    int rate_ = kCdRate;
    int channels_ = 2;
    std::vector<char> pending_;
    size_t used_ = 0;
    bool end_ = false;
    int64_t pos_ = 0;
};

namespace {

// The stream a track left at its end: the next track of the same file goes on
// from there instead of decoding the disc again from its start.
std::mutex g_cacheMutex;
// One stream at most, and null while a reader has it. Access needs g_cacheMutex.
std::unique_ptr<AudioDiscReader::FileStream> g_cached;

// A stream cannot go back, so one already past at is of no use and stays in the cache. Moving it
// out empties the place, so two readers never share a stream.
std::unique_ptr<AudioDiscReader::FileStream> TakeCached(const QString& path, int64_t at) {
    std::lock_guard lock(g_cacheMutex);
    if (g_cached && g_cached->Same(path) && g_cached->Position() <= at)
        return std::move(g_cached);
    return nullptr;
}

// Replaces the stream cached before, which is closed here.
void PutCached(std::unique_ptr<AudioDiscReader::FileStream> s) {
    std::lock_guard lock(g_cacheMutex);
    g_cached = std::move(s);
}

// Sector 4660 gives "01:02:10": 62 seconds and 10 sectors. Minutes are not wrapped into hours.
QString Msf(int64_t sectors) {
    return QStringLiteral("%1:%2:%3")
        .arg(sectors / (60 * kSectorsPerSecond), 2, 10, QLatin1Char('0'))
        .arg((sectors / kSectorsPerSecond) % 60, 2, 10, QLatin1Char('0'))
        .arg(sectors % kSectorsPerSecond, 2, 10, QLatin1Char('0'));
}

} // namespace

// No file is opened here; that waits for the first Read that needs one.
AudioDiscReader::AudioDiscReader(std::shared_ptr<const AudioDisc> disc, int64_t from, int64_t to)
    : disc_(std::move(disc)), pos_(from), end_(to) {}

// Hands the open stream on, so a reader of the next track can continue where this one stopped.
AudioDiscReader::~AudioDiscReader() {
    if (stream_)
        PutCached(std::move(stream_));
}

void AudioDiscReader::Read(unsigned char* out, int64_t frames) {
    const auto& segs = disc_->segments;
    while (frames > 0) {
        // Finds the first segment that starts after pos_; the one before it is the only one that
        // can hold pos_. This relies on the segments being sorted by discFrame, as LayOutAudioCue
        // lays them.
        auto it = std::upper_bound(segs.begin(), segs.end(), pos_,
                                   [](int64_t p, const Segment& s) { return p < s.discFrame; });
        const Segment* seg = it == segs.begin() ? nullptr : &*(it - 1);
        // The segments leave no holes between them, so a position beyond its segment is past the
        // end of the disc and the rest is silence.
        if (!seg || pos_ >= seg->discFrame + seg->frames) {
            std::memset(out, 0, size_t(frames) * 4);
            pos_ += frames;
            return;
        }
        const int64_t n = std::min(frames, seg->discFrame + seg->frames - pos_);
        if (seg->file < 0) {
            std::memset(out, 0, size_t(n) * 4);
        } else {
            const QString& path = disc_->files[size_t(seg->file)];
            // For a segment at disc frame 5880 that begins at file frame 1176, disc frame 6000 is
            // file frame 1296.
            const int64_t at = seg->fileFrame + (pos_ - seg->discFrame);
            try {
                // The open stream serves as long as the file is the same and the wanted place lies
                // ahead. Otherwise it goes to the cache, and a cached or new stream takes over.
                if (!stream_ || streamFile_ != seg->file || stream_->Position() > at) {
                    if (stream_)
                        PutCached(std::move(stream_));
                    stream_ = TakeCached(path, at);
                    if (!stream_)
                        stream_ = std::make_unique<FileStream>(path);
                    streamFile_ = seg->file;
                }
                // Decodes and drops what lies before the wanted place; a new stream does this from
                // the file's start. Frames a segment has beyond the file's audio, its padding to a
                // whole sector, come back as silence.
                stream_->Read(nullptr, at - stream_->Position());
                stream_->Read(out, n);
            } catch (const audio::AudioError& e) {
                // Dropped here so that the destructor does not put a failed stream into the cache.
                stream_.reset();
                throw CdError(e.message(), e.number());
            }
        }
        out += n * 4;
        pos_ += n;
        frames -= n;
    }
}

// Works in two passes: the first opens each file for its length and format, the second walks the
// indexes and builds the segments. Trouble with a file or an index ends in a CdError naming the
// sheet and the line.
std::shared_ptr<const AudioDisc> LayOutAudioCue(const QString& cuePath) {
    const CueSheet cue = ReadCueSheet(cuePath);
    const QString sheetName = QFileInfo(cuePath).fileName();
    auto fail = [&](int line, Message why) {
        throw CdError({MessageCode::AtSheetLine, {sheetName, line, std::move(why)}});
    };
    auto disc = std::make_shared<AudioDisc>();
    std::vector<MessageArg> lossy, converted;
    for (const CueFile& f : cue.files) {
        std::unique_ptr<PcmSource> probe;
        try {
            probe = OpenPcm(f.path);
        } catch (const audio::AudioError& e) {
            fail(f.line, {MessageCode::ImageDecodeFailed, {f.name, e.message()}});
        }
        if (!LosslessKind(probe->kind))
            lossy.push_back(QStringLiteral("%1 (%2)").arg(QFileInfo(f.path).fileName(), probe->kind));
        else if (probe->rate != kCdRate || probe->channels != 2)
            converted.push_back(
                Message(MessageCode::FileRateChannels,
                        {QFileInfo(f.path).fileName(), probe->rate, audio::ChannelsText(probe->channels)}));
        disc->files.push_back(f.path);
        // The place in files and fileFrames is the same number that CueIndex::file and
        // Segment::file use, so each file must be added in the sheet's order.
        disc->fileFrames.push_back(ToCdFrames(probe->length, probe->rate));
    }
    // A disc carries one note: with a lossy file in the sheet, the converted files are not
    // mentioned.
    if (!lossy.empty())
        disc->note = {MessageCode::ImageIsLossy, {Message(MessageCode::List, std::move(lossy))}};
    else if (!converted.empty())
        disc->note = {MessageCode::ImageIsNotCdAudio, {Message(MessageCode::List, std::move(converted))}};

    // Walk the sheet's indexes in order, laying the files (each padded to whole
    // sectors, as a burned disc holds them) and the generated gaps end to end.
    int64_t disc0 = 0;
    // An empty range adds no segment and leaves disc0 where it is.
    auto addFile = [&](int file, int64_t from, int64_t to) {
        if (to > from)
            disc->segments.push_back(Segment{disc0, to - from, file, from});
        disc0 += std::max<int64_t>(to - from, 0);
    };
    auto addSilence = [&](int32_t sectors) {
        if (sectors > 0)
            disc->segments.push_back(Segment{disc0, sectors * kFramesPerSector, -1, 0});
        disc0 += sectors * kFramesPerSector;
    };
    // file is the one being laid out, and cursor how far into it the disc has got; -1 means none
    // has been started.
    int file = -1;
    int64_t cursor = 0;
    // Lays the rest of the current file, padded, before going to the next. A file of 1000000
    // frames fills 1701 sectors, so the next one starts on a sector boundary. A file passed over
    // without an index is laid whole.
    auto advanceTo = [&](int f) {
        while (file < f) {
            if (file >= 0)
                addFile(file, cursor, WholeSectors(disc->fileFrames[size_t(file)]));
            ++file;
            cursor = 0;
        }
    };
    const CueIndex* previous = nullptr;
    int64_t gapStart = 0;
    bool hasGap = false;
    for (size_t t = 0; t < cue.tracks.size(); ++t) {
        const CueTrack& track = cue.tracks[t];
        const bool lastTrack = t + 1 == cue.tracks.size();
        for (size_t k = 0; k < track.indexes.size(); ++k) {
            const CueIndex& x = track.indexes[k];
            const int64_t length = disc->fileFrames[size_t(x.file)];
            const int64_t at = x.sector * kFramesPerSector;
            // An index may stand exactly at the end of its file, except INDEX 01 of the last
            // track, which would have no audio after it.
            if (at > length || (lastTrack && x.number == 1 && at >= length))
                fail(x.line,
                     {MessageCode::CueIndexPastAudio,
                      {QStringLiteral("%1").arg(x.number, 2, 10, QLatin1Char('0')), Msf(x.sector),
                       Msf(length / kFramesPerSector), QFileInfo(disc->files[size_t(x.file)]).fileName()}});
            // Within a file the indexes may not go back. Two may share a sector, but not when a
            // track opens with INDEX 01 there, as the track before would end where its last index
            // stands.
            if (previous && previous->file == x.file &&
                (x.sector < previous->sector || (x.number == 1 && x.sector == previous->sector && k == 0)))
                fail(x.line, {MessageCode::CueIndexOverlaps,
                              {QStringLiteral("%1").arg(x.number, 2, 10, QLatin1Char('0')), Msf(x.sector),
                               Msf(previous->sector)}});
            advanceTo(x.file);
            // The audio up to this index comes before it on the disc, so it is laid before the
            // gaps below are added.
            addFile(x.file, cursor, at);
            cursor = at;
            // The order sets what counts as the gap: the previous track's POSTGAP stays outside,
            // PREGAP is inside. With PREGAP of 150 sectors, INDEX 00 at 1000 and INDEX 01 at 1075,
            // the gap is 225 sectors.
            if (k == 0) {
                if (t > 0)
                    addSilence(cue.tracks[t - 1].postgap);
                gapStart = disc0 / kFramesPerSector;
                hasGap = track.pregap > 0 || x.number == 0;
                addSilence(track.pregap);
            }
            if (x.number == 1) {
                // Catches what the check within one file cannot: a track that starts at the very
                // end of its file, followed by one at the start of the next, would have no
                // sectors.
                if (!disc->trackStarts.empty() && disc0 / kFramesPerSector <= disc->trackStarts.back())
                    fail(x.line, {MessageCode::CueTrackOverlaps, {track.number}});

                disc->trackNumbers.push_back(track.number);
                disc->trackStarts.push_back(int32_t(disc0 / kFramesPerSector));
                disc->trackGaps.push_back(hasGap ? int32_t(disc0 / kFramesPerSector - gapStart) : 0);
            }
            previous = &x;
        }
    }
    // Lays the rest of the last file used and any files after it, so the total includes them.
    advanceTo(int(disc->files.size()));
    addSilence(cue.tracks.back().postgap);
    disc->totalSectors = int32_t(disc0 / kFramesPerSector);

    disc->text.performer = cue.performer;
    disc->text.title = cue.title;
    disc->text.genre = cue.genre;
    disc->text.date = cue.date;
    for (const CueTrack& t : cue.tracks)
        disc->text.tracks.push_back(CdTrackText{t.number, t.performer, t.title});
    return disc;
}

} // namespace sonvale::cdrip::detail
