#include "sonvale/record/Recorder.h"

#include "PulseSource.h"

#include "sonvale/ape/ApeEngine.h"
#include "sonvale/audio/AudioFile.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace sonvale::record {

using convert::OutputChoice;

CaptureFormat CaptureFormatOf(const OutputChoice& c) {
    const convert::FormatParams& p = c.params;
    switch (c.row) {
    case convert::kRowWAV:
        return {c.pcmSampleRate, c.pcmChannels};
    case convert::kRowMP3:
        return {c.mp3.SampleRate, c.mp3.Channels == 1 ? 1 : 2};
    case convert::kRowOGG:
        return {p.OGGSampleRate, p.OGGChannels};
    case convert::kRowAAC:
        return {c.aac.SampleRate, audio::ChannelCodeCount(c.aac.Channels)};
    case convert::kRowAC3:
        return {p.AC3SampleRate, audio::ChannelCodeCount(p.AC3Channels)};
    case convert::kRowAMR:
        return {p.AmrSampleRate, 1};
    case convert::kRowVOX:
        return {p.VOXSampleRate, 1};
    case convert::kRowIMA:
        return {p.IMAADPCMSampleRate, p.IMAADPCMChannels};
    case convert::kRowFLAC:
        return {c.flac.SampleRate > 0 ? c.flac.SampleRate : 44100, c.flac.Channels > 0 ? c.flac.Channels : 2};
    case convert::kRowOPUS:
        return {48000, c.opus.Channels > 0 ? c.opus.Channels : 2};
    case convert::kRowACM:
        if (c.acm)
            return {c.acm->sampleRate, c.acm->channels};
        return {};
    case convert::kRowWMA:
        return {}; // the writer takes any rate to the profile's
    case convert::kRowAPE:
        return {}; // captured into a WAV, compressed once the file ends
    default:
        throw MessageError(Message(MessageCode::RecordFormatNotForRecording, {convert::RowText(c.row)}));
    }
}

QString RecordingFileName(const QDateTime& start, const QString& extension) {
    return QStringLiteral("录音_%1.%2").arg(start.toString(QStringLiteral("yyyyMMdd_HHmmss")), extension);
}

namespace {

// No sound from the server for this long: it has stopped answering.
constexpr auto kStallTime = std::chrono::seconds(1);

// What the capture thread and the others share; everything else belongs to
// the capture thread alone.
struct Meter {
    std::array<std::atomic<float>, kMeterChannels> peak{};
    std::array<std::atomic<float>, kMeterChannels> rms{};
};

} // namespace

struct Recorder::Shared {
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    std::atomic<RecordState> state{RecordState::Idle};
    std::atomic<int> sampleRate{0};
    std::atomic<int> channels{0};
    std::atomic<qint64> captured{0};
    std::atomic<qint64> recorded{0};
    std::atomic<qint64> bytes{0};
    std::atomic<int> files{0};
    std::atomic<bool> stalled{false};
    Meter meter;
    std::thread thread;
};

namespace {

// One recording run, on the capture thread.
class Run {
public:
    Run(const RecordOptions& o, Recorder::Shared& shared) : o_(o), sh_(shared) {}

    RecordOutcome Go() {
        try {
            Prepare();
            Capture();
        } catch (const std::exception& e) {
            Failed(e);
        }
        // The file in hand ends with what it got, whatever ended the run.
        try {
            FinishFile();
        } catch (const std::exception& e) {
            Failed(e);
        }
        claim_.Release();
        if (finisher_.joinable()) {
            sh_.state = RecordState::Compressing;
            finisher_.join();
        }
        return std::move(out_);
    }

private:
    void Prepare() {
        const CaptureFormat f = CaptureFormatOf(o_.choice);
        rate_ = f.sampleRate;
        channels_ = std::clamp(f.channels, 1, kMeterChannels);
        convert::ApplyOutputChoice(o_.choice, session_, o_.programFolder);
        code_ = o_.choice.row == convert::kRowWMA ? int(audio::kCodeWMA)
                                                  : convert::FormatCodeOfRow(o_.choice.row);
        ape_ = o_.choice.row == convert::kRowAPE;
        if (ape_) {
            // The APE compressor takes a whole 16-bit WAV: each file is captured
            // into one and compressed when it ends.
            if (!GetApeEngine())
                throw MessageError(
                    Message(MessageCode::ApeCompressFailed, {Message(MessageCode::ApeCodecUnavailable)}));
            session_.FileW.SetPCMFormat(rate_, channels_, 16, 0);
            code_ = audio::kCodeWAV;
        }
        const double silence = o_.silenceLevelDb.value_or(o_.startLevelDb.value_or(-50.0));
        silenceLevel_ = std::pow(10.0, silence / 20.0) * 32768.0;
        startLevel_ = o_.startLevelDb ? std::pow(10.0, *o_.startLevelDb / 20.0) * 32768.0 : 0.0;
        folder_ = QDir(o_.outFolder).absolutePath();
        if (!QDir().mkpath(folder_))
            throw MessageError(Message(MessageCode::OutputFolderCreateFailed, {folder_}));
        folder_ = WithSlash(folder_);

        // Stopped before the server answered: nothing to record.
        if (!pulse_.Open(o_.server, o_.device, rate_, channels_, [this] { return bool(sh_.stop); }))
            return;
        sh_.sampleRate = rate_;
        sh_.channels = channels_;
    }

    static QString WithSlash(QString s) {
        if (!s.endsWith(QLatin1Char('/')))
            s += QLatin1Char('/');
        return s;
    }

    QString DeviceName() const { return o_.device.isEmpty() ? QStringLiteral("default") : o_.device; }

    void Capture() {
        const qint64 blockFrames = std::max(1, rate_ / 100); // 10 ms: the start and split points' grain
        const qint64 frameBytes = 2LL * channels_;
        QByteArray block(static_cast<qsizetype>(blockFrames * frameBytes), Qt::Uninitialized);
        limitCapture_ = o_.seconds > 0 ? qint64(std::llround(o_.seconds * rate_)) : 0;
        limitRecord_ = o_.maxSeconds > 0 ? qint64(std::llround(o_.maxSeconds * rate_)) : 0;
        stopAfter_ = o_.stopSilenceSeconds > 0 ? qint64(std::llround(o_.stopSilenceSeconds * rate_)) : 0;
        splitAfter_ = o_.splitSilenceSeconds > 0 ? qint64(std::llround(o_.splitSilenceSeconds * rate_)) : 0;
        holdSilence_ = stopAfter_ > 0 || splitAfter_ > 0;
        waiting_ = o_.startLevelDb.has_value();
        gate_ = startLevel_;
        qint64 captured = 0;
        sh_.state = waiting_ ? RecordState::Waiting : RecordState::Recording;

        QByteArray pending; // what the server sent beyond the last whole block
        auto lastSound = std::chrono::steady_clock::now();
        while (!sh_.stop) {
            // A short wait, so a stop is seen however the server behaves.
            const qsizetype before = pending.size();
            if (!pulse_.Read(pending, 50)) {
                out_.deviceLost = true;
                Failed(MessageError(Message(MessageCode::RecordDeviceLost, {DeviceName(), pulse_.Why()})));
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            if (pending.size() > before)
                lastSound = now;
            // The server sends a block every 20 ms while it runs, paused or not.
            sh_.stalled = now - lastSound >= kStallTime;
            qsizetype at = 0;
            for (; at + block.size() <= pending.size(); at += block.size()) {
                std::memcpy(block.data(), pending.constData() + at, size_t(block.size()));
                captured += blockFrames;
                sh_.captured = captured;
                if (!Take(block, blockFrames, captured))
                    return;
            }
            pending.remove(0, at);
        }
        if (sh_.stalled)
            Failed(MessageError(Message(MessageCode::RecordServerStalled, {DeviceName()})));
    }

    // One block of capture; false when it ends the recording.
    bool Take(const QByteArray& block, qint64 blockFrames, qint64 captured) {
        const double peak = Measure(block);
        const bool timeUp = limitCapture_ > 0 && captured >= limitCapture_;
        if (sh_.paused) {
            sh_.state = RecordState::Paused;
        } else if (waiting_) {
            sh_.state = RecordState::Waiting;
            waiting_ = peak < gate_;
        }
        if (!sh_.paused && !waiting_) {
            sh_.state = RecordState::Recording;
            if (!holdSilence_ || peak >= silenceLevel_) {
                Write(held_);
                held_.clear();
                silentFrames_ = 0;
                Write(block);
            } else {
                held_ += block;
                silentFrames_ += blockFrames;
                if (stopAfter_ > 0 && silentFrames_ >= stopAfter_) {
                    // The silence that ended it is left out of the recording.
                    held_.clear();
                    return false;
                }
                if (splitAfter_ > 0 && silentFrames_ >= splitAfter_) {
                    held_.clear();
                    FinishFile();
                    // The next file starts with the next sound.
                    waiting_ = true;
                    gate_ = silenceLevel_;
                    sh_.state = RecordState::Waiting;
                }
            }
            if (limitRecord_ > 0 && sh_.recorded >= limitRecord_)
                return false;
        }
        return !timeUp;
    }

    // Levels of a block into the meter; the block's peak in sample units.
    double Measure(const QByteArray& block) {
        const auto* s = reinterpret_cast<const int16_t*>(block.constData());
        const qsizetype frames = block.size() / (2 * channels_);
        std::array<int, kMeterChannels> peak{};
        std::array<double, kMeterChannels> sum{};
        for (qsizetype i = 0; i < frames; ++i) {
            for (int c = 0; c < channels_; ++c) {
                const int v = s[i * channels_ + c];
                peak[size_t(c)] = std::max(peak[size_t(c)], std::abs(v));
                sum[size_t(c)] += double(v) * v;
            }
        }
        int top = 0;
        for (int c = 0; c < channels_; ++c) {
            top = std::max(top, peak[size_t(c)]);
            sh_.meter.peak[size_t(c)].store(float(peak[size_t(c)] / 32768.0), std::memory_order_relaxed);
            const double rms = frames > 0 ? std::sqrt(sum[size_t(c)] / double(frames)) / 32768.0 : 0.0;
            sh_.meter.rms[size_t(c)].store(float(rms), std::memory_order_relaxed);
        }
        return top;
    }

    void StartFile() {
        const QDateTime start = QDateTime::currentDateTime();
        claim_ = convert::ClaimFreeName(folder_ + RecordingFileName(start, o_.choice.Extension()));
        title_ = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        session_.FileW.SetSourcePCM(rate_, channels_);
        // An APE file's sound waits in a WAV in its work folder, which goes with the claim.
        const QString work = ape_ ? claim_.Folder() + QStringLiteral("/capture.wav") : claim_.Work();
        session_.FileW.CreateWrite(work, code_);
        workName_ = QFile::encodeName(work);
        fileBytes_ = 0;
        loudness_.reset();
        if (o_.replayGain && convert::RowHoldsTags(o_.choice.row, claim_.Name()))
            loudness_ = std::make_unique<convert::LoudnessMeter>(rate_, channels_);
    }

    void Write(const QByteArray& pcm) {
        if (pcm.isEmpty())
            return;
        // A file starts with its first sound, so silence alone makes none.
        if (!claim_.Held())
            StartFile();
        session_.FileW.WriteBlock(pcm);
        if (loudness_)
            loudness_->AddFrames(reinterpret_cast<const int16_t*>(pcm.constData()),
                                 size_t(pcm.size() / (2 * channels_)));
        sh_.recorded += pcm.size() / (2 * channels_);
        CountBytes();
    }

    // What the file in hand has grown by since last asked goes into the run's bytes.
    void CountBytes() {
        struct stat st {};
        if (::stat(workName_.constData(), &st) == 0) {
            sh_.bytes += st.st_size - fileBytes_;
            fileBytes_ = st.st_size;
        }
    }

    // A file whose sound is all written, on its way under its name.
    struct Ending {
        convert::OutputClaim claim;
        QString wav; // an APE file's captured sound
        QString title;
        std::unique_ptr<convert::LoudnessMeter> loudness;
        qint64 counted = 0; // its bytes in the run's count so far
    };

    // Closes the file in hand and sees it finished: at once, or for APE on
    // the finisher thread, so the capture goes on while the last file is
    // compressed. One file is compressed at a time, so files end in order.
    void FinishFile() {
        if (!claim_.Held())
            return;
        Ending e;
        // Each file its own gain: a split recording's files are measured apart.
        e.loudness = std::move(loudness_);
        if (e.loudness && !ape_)
            session_.FileW.SetReplayGain(convert::GainOf(e.loudness->Loudness()), e.loudness->Peak());
        session_.FileW.Close();
        CountBytes();
        e.claim = std::move(claim_);
        e.title = title_;
        e.counted = fileBytes_;
        fileBytes_ = 0;
        if (!ape_) {
            Complete(e);
            return;
        }
        e.wav = QFile::decodeName(workName_);
        if (finisher_.joinable())
            finisher_.join();
        finisher_ = std::thread([this, e = std::make_shared<Ending>(std::move(e))] {
            try {
                Complete(*e);
            } catch (const std::exception& error) {
                Failed(error);
            }
        });
    }

    // Compresses an APE file's WAV, tags the file and puts it under its name.
    void Complete(Ending& e) {
        const QString name = e.claim.Name();
        if (!e.wav.isEmpty()) {
            static const std::atomic<bool> never{false};
            try {
                GetApeEngine()->Compress(
                    e.wav, e.claim.Work(), o_.choice.apeLevel, [](int) {}, never,
                    std::max(1, o_.choice.fileThreads));
            } catch (...) {
                // The sound is the user's: it stays, as the WAV it was captured into.
                if (const QString kept = KeepCapture(e.wav, name); !kept.isEmpty()) {
                    std::lock_guard lock(outMutex_);
                    out_.files.push_back(kept);
                    ++sh_.files;
                }
                throw;
            }
            QFile::remove(e.wav);
        }
        if (convert::RowHoldsTags(o_.choice.row, name)) {
            tags::TagSet set = o_.tags;
            if (set.Value(QStringLiteral("TITLE")).isEmpty())
                set.Set(QStringLiteral("TITLE"), {e.title});
            if (e.loudness)
                convert::SetTrackGain(set, *e.loudness, name);
            // Tags are a courtesy here: the audio counts, and it is whole either way.
            tags::WriteTags(e.claim.Work(), set);
        }
        // The run's bytes now count the file as it is, not what it was made from.
        sh_.bytes += QFileInfo(e.claim.Work()).size() - e.counted;
        e.claim.Commit();
        std::lock_guard lock(outMutex_);
        out_.files.push_back(name);
        ++sh_.files;
    }

    // Moves a captured WAV out of its work folder beside name, under a name of its own (never
    // over a file); empty when it could not.
    static QString KeepCapture(const QString& wav, const QString& name) {
        const QFileInfo info(name);
        const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
        for (int n = 1; n < 1000; ++n) {
            const QString kept =
                base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".wav");
            // link() never replaces: a name taken meanwhile is simply the next try
            if (::link(QFile::encodeName(wav).constData(), QFile::encodeName(kept).constData()) == 0) {
                QFile::remove(wav);
                return kept;
            }
            if (errno != EEXIST)
                return {};
        }
        return {};
    }

    // The first failure is the run's error.
    void Failed(const std::exception& e) {
        std::lock_guard lock(outMutex_);
        if (out_.error.empty())
            out_.error = MessageOf(e);
    }

    const RecordOptions& o_;
    Recorder::Shared& sh_;
    RecordOutcome out_;
    convert::ConvertSession session_;
    PulseSource pulse_;
    convert::OutputClaim claim_;
    bool ape_ = false;
    std::thread finisher_; // finishing the last APE file; joined before the next starts
    std::mutex outMutex_;  // out_'s files and error, which the finisher adds to
    QByteArray workName_;
    std::unique_ptr<convert::LoudnessMeter> loudness_; // the file in hand's, when ReplayGain is asked
    qint64 fileBytes_ = 0;
    QString title_;
    QString folder_;
    int rate_ = 44100;
    int channels_ = 2;
    int code_ = 0;
    double silenceLevel_ = 0;
    double startLevel_ = 0;
    QByteArray held_;
    qint64 silentFrames_ = 0;
    // The capture's limits in frames (0: none) and where it stands.
    qint64 limitCapture_ = 0;
    qint64 limitRecord_ = 0;
    qint64 stopAfter_ = 0;
    qint64 splitAfter_ = 0;
    bool holdSilence_ = false;
    bool waiting_ = false;
    double gate_ = 0;
};

} // namespace

Recorder::Recorder(RecordOptions options)
    : shared_(std::make_shared<Shared>()), options_(std::move(options)) {}

Recorder::~Recorder() {
    Stop();
    if (shared_->thread.joinable())
        shared_->thread.join();
}

void Recorder::Start() {
    if (shared_->thread.joinable() || outcome_)
        return;
    shared_->state = RecordState::Waiting;
    // The run owns its copy of the options; the outcome comes back through
    // the promise-like slot below, read after join.
    auto result = std::make_shared<RecordOutcome>();
    result_ = result;
    shared_->thread = std::thread([options = options_, shared = shared_, result] {
        Run run(options, *shared);
        *result = run.Go();
        shared->state = RecordState::Finished;
    });
}

void Recorder::Pause() {
    shared_->paused = true;
}

void Recorder::Resume() {
    shared_->paused = false;
}

void Recorder::Stop() {
    shared_->stop = true;
}

bool Recorder::Finished() const {
    return shared_->state == RecordState::Finished;
}

RecordStatus Recorder::Status() const {
    RecordStatus s;
    s.state = shared_->state;
    s.sampleRate = shared_->sampleRate;
    s.channels = shared_->channels;
    s.capturedFrames = shared_->captured;
    s.recordedFrames = shared_->recorded;
    s.bytes = shared_->bytes;
    s.files = shared_->files;
    s.stalled = shared_->stalled;
    for (int c = 0; c < kMeterChannels; ++c) {
        s.levels[size_t(c)].peak = shared_->meter.peak[size_t(c)].load(std::memory_order_relaxed);
        s.levels[size_t(c)].rms = shared_->meter.rms[size_t(c)].load(std::memory_order_relaxed);
    }
    return s;
}

RecordOutcome Recorder::Wait() {
    if (shared_->thread.joinable())
        shared_->thread.join();
    if (!outcome_)
        outcome_ = result_ ? std::move(*result_) : RecordOutcome{};
    return *outcome_;
}

} // namespace sonvale::record
