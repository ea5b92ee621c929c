// The recorder against a sound server of the test's own: tones played into a
// null sink are recorded from its monitor and judged by FFmpeg's decoder.
#include "PulseServer.h"

#include "sonvale/ape/ApeEngine.h"
#include "sonvale/audio/AudioFile.h"
#include "sonvale/convert/Loudness.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/record/Devices.h"
#include "sonvale/record/Recorder.h"
#include "sonvale/tags/TagSet.h"
#include "sonvale/text/Text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace sonvale;
using namespace sonvale::record;
using namespace sonvale::record::testing;
using namespace std::chrono_literals;

// What an independent decoder makes of a file, as mono (or channels) at
// kRate: FFmpeg, or sox for headerless VOX (at the 8000 Hz it is written with).
std::vector<int16_t> Decode(const QString& path, int channels = 1) {
    QProcess dec;
    const QString rate = QString::number(kRate);
    const QString layout = QString::number(channels);
    if (path.endsWith(QLatin1String(".vox")))
        dec.start(QStringLiteral("sox"),
                  {QStringLiteral("-t"), QStringLiteral("vox"), QStringLiteral("-r"), QStringLiteral("8000"),
                   path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
                   QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                   layout, QStringLiteral("-r"), rate, QStringLiteral("-")});
    else
        dec.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                   QStringLiteral("-ac"), layout, QStringLiteral("-ar"), rate, QStringLiteral("-f"),
                   QStringLiteral("s16le"), QStringLiteral("-")});
    if (!dec.waitForFinished(60000) || dec.exitCode() != 0) {
        ADD_FAILURE() << "cannot decode " << qPrintable(path) << ": "
                      << dec.readAllStandardError().toStdString();
        return {};
    }
    const QByteArray out = dec.readAllStandardOutput();
    std::vector<int16_t> samples(size_t(out.size() / 2));
    std::memcpy(samples.data(), out.constData(), samples.size() * 2);
    return samples;
}

struct Tone {
    double seconds = 0; // from its first loud 5 ms to its last
    double hz = 0;
};

// The stretches of sound in samples (apart by 100 ms of quiet or more): their
// lengths and their frequencies by zero crossings.
std::vector<Tone> Tones(const std::vector<int16_t>& s) {
    const size_t window = kRate / 200;
    std::vector<std::pair<long, long>> spans;
    for (size_t w = 0; w + window <= s.size(); w += window) {
        double sum = 0;
        for (size_t i = w; i < w + window; ++i)
            sum += double(s[i]) * s[i];
        if (std::sqrt(sum / window) <= 0.1 * 32768)
            continue;
        if (spans.empty() || long(w) - spans.back().second >= kRate / 10)
            spans.push_back({long(w), 0});
        spans.back().second = long(w + window);
    }
    std::vector<Tone> tones;
    for (const auto& [first, last] : spans) {
        Tone t;
        t.seconds = double(last - first) / kRate;
        // The middle, away from the edges an encoder smears.
        const long from = first + kRate / 20, to = last - kRate / 20;
        int crossings = 0;
        for (long i = from + 1; i < to; ++i)
            crossings += (s[size_t(i - 1)] < 0) != (s[size_t(i)] < 0);
        t.hz = to > from ? crossings / 2.0 / (double(to - from) / kRate) : 0;
        tones.push_back(t);
    }
    return tones;
}

// The one stretch of sound in samples.
Tone FindTone(const std::vector<int16_t>& s) {
    const std::vector<Tone> tones = Tones(s);
    if (tones.size() != 1) {
        ADD_FAILURE() << tones.size() << " stretches of sound where one was played";
        return {};
    }
    return tones[0];
}

// A form by its command-line words: "mp3", or "acm --acm g726:8000:1".
convert::OutputChoice ChoiceOf(const char* words) {
    QStringList args = QString::fromLatin1(words).split(QLatin1Char(' '));
    const QString format = args.takeFirst();
    const convert::OutputChoice choice = convert::ParseFormatOptions(format, args);
    EXPECT_TRUE(args.isEmpty()) << words;
    return choice;
}

RecordOptions OptionsFor(const PulseServer& server, const QString& folder, const char* format) {
    RecordOptions o;
    o.server = server.Address();
    o.device = QStringLiteral("%1.monitor").arg(QLatin1String(kSink));
    o.choice = ChoiceOf(format);
    o.outFolder = folder;
    o.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
    o.seconds = 30; // a stuck run still ends
    return o;
}

// Waits until the recorder reads from the server, so nothing played is missed.
void WaitCapturing(const Recorder& r) {
    for (int i = 0; i < 500 && r.Status().capturedFrames == 0 && !r.Finished(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_GT(r.Status().capturedFrames, 0) << "the recorder never read from the server";
}

class RecordTest : public ::testing::Test {
protected:
    // APE files are compressed by the installed engine, as the programs install it.
    RecordTest() { SetApeEngine(&ape::DefaultApeEngine()); }
    ~RecordTest() override { SetApeEngine(nullptr); }
    void SetUp() override {
        if (const QString why = server_.Start(); !why.isEmpty()) {
            if (why.startsWith(QLatin1String("no pulseaudio")))
                GTEST_SKIP() << qPrintable(why);
            FAIL() << qPrintable(why);
        }
        ASSERT_TRUE(out_.isValid());
    }
    PulseServer server_;
    QTemporaryDir out_;
};

// A form (with its options) and the rate its settings capture at.
struct Form {
    const char* format;
    int captureRate;
    const char* name;
};
void PrintTo(const Form& f, std::ostream* os) {
    *os << f.format;
}

class RecordFormatTest : public RecordTest, public ::testing::WithParamInterface<Form> {};

// A tone between silences, recorded from its first sound until a silence:
// the file holds the tone at its pitch and length, and the start's date as title.
TEST_P(RecordFormatTest, HoldsTheToneItHeard) {
    RecordOptions o = OptionsFor(server_, out_.path(), GetParam().format);
    o.startLevelDb = -30;
    o.stopSilenceSeconds = 0.6;
    Recorder recorder(o);
    recorder.Start();
    WaitCapturing(recorder);
    Play(server_.Address(), Sound({{0.3, 0}, {0.8, 880}, {1.0, 0}}));
    const RecordOutcome outcome = recorder.Wait();
    ASSERT_TRUE(outcome.error.empty()) << qPrintable(Text(outcome.error));
    ASSERT_EQ(outcome.files.size(), 1u);
    const QString file = outcome.files[0];
    EXPECT_TRUE(file.endsWith(QStringLiteral(".") + o.choice.Extension())) << qPrintable(file);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("录音_")));
    const std::vector<int16_t> samples = Decode(file);
    const Tone t = FindTone(samples);
    EXPECT_NEAR(t.seconds, 0.8, 0.05);
    EXPECT_NEAR(t.hz, 880, 880 * 0.03);
    // The silences before and after are not in the file (an encoder's own priming aside).
    EXPECT_LT(double(samples.size()) / kRate, 0.8 + 0.15);
    EXPECT_EQ(recorder.Status().bytes, QFileInfo(file).size());
    // Captured at the form's own rate, so nothing is resampled on the way.
    EXPECT_EQ(recorder.Status().sampleRate, GetParam().captureRate);
    if (convert::RowHoldsTags(o.choice.row, file)) {
        const QString title = tags::ReadTags(file).Value(QStringLiteral("TITLE"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                        .match(title)
                        .hasMatch())
            << qPrintable(title);
    }
    // Only the finished file is left: no work folder, no claim.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RecordFormatTest,
    ::testing::Values(Form{"wav", 44100, "wav"}, Form{"mp3", 44100, "mp3"}, Form{"ogg", 44100, "ogg"},
                      Form{"flac", 44100, "flac"}, Form{"opus", 48000, "opus"}, Form{"amr", 16000, "amr"},
                      Form{"aac", 44100, "aac"}, Form{"ac3", 44100, "ac3"}, Form{"wma", 44100, "wma"},
                      Form{"ima", 44100, "ima"}, Form{"vox", 8000, "vox"},
                      // captured as WAV and compressed when the file ends
                      Form{"ape", 44100, "ape"}, Form{"ape --ape-level 4000", 44100, "ape_extra_high"},
                      // the WAV-family codecs, at their own rates
                      Form{"acm", 22050, "acm_ms_adpcm"},
                      Form{"acm --acm pcm_mulaw:8000:1", 8000, "acm_mulaw"},
                      Form{"acm --acm libgsm_ms:8000:1", 8000, "acm_gsm"},
                      Form{"acm --acm g726:8000:1", 8000, "acm_g726"},
                      Form{"acm --acm adpcm_ima_wav:16000:2", 16000, "acm_ima"}),
    [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

// A record side: three tones apart by three seconds of silence, split at two,
// become three files in the order played, each holding its own tone.
TEST_F(RecordTest, SilenceSplitsTheRecordingIntoFiles) {
    RecordOptions o = OptionsFor(server_, out_.path(), "flac");
    o.startLevelDb = -30;
    o.splitSilenceSeconds = 2;
    Recorder recorder(o);
    recorder.Start();
    WaitCapturing(recorder);
    Play(server_.Address(), Sound({{0.2, 0}, {0.5, 440}, {3, 0}, {0.5, 660}, {3, 0}, {0.5, 990}, {2.3, 0}}));
    recorder.Stop();
    const RecordOutcome outcome = recorder.Wait();
    ASSERT_TRUE(outcome.error.empty()) << qPrintable(Text(outcome.error));
    ASSERT_EQ(outcome.files.size(), 3u);
    const double pitches[] = {440, 660, 990};
    for (size_t i = 0; i < 3; ++i) {
        const Tone t = FindTone(Decode(outcome.files[i]));
        EXPECT_NEAR(t.seconds, 0.5, 0.05) << i;
        EXPECT_NEAR(t.hz, pitches[i], pitches[i] * 0.03) << i;
    }
    EXPECT_EQ(recorder.Status().files, 3);
}

// The gain a file says it has, in ReplayGain terms (-18 LUFS): Opus's R128
// field is in 1/256 dB against -23 LUFS.
double WrittenGain(const QString& file) {
    const tags::TagSet set = tags::ReadTags(file);
    if (file.endsWith(QLatin1String(".opus"))) {
        const QString r128 = set.Value(QStringLiteral("R128_TRACK_GAIN"));
        EXPECT_FALSE(r128.isEmpty()) << qPrintable(file);
        return r128.toDouble() / 256.0 + (convert::kReplayGainReference - convert::kR128Reference);
    }
    QString gain = set.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"));
    EXPECT_TRUE(gain.endsWith(QLatin1String(" dB"))) << qPrintable(file) << ": " << qPrintable(gain);
    EXPECT_FALSE(set.Value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).isEmpty()) << qPrintable(file);
    gain.chop(3);
    return gain.toDouble();
}

// The gain the loudness meter gives stereo 16-bit PCM at kRate.
double MeasuredGain(const int16_t* stereo, size_t frames) {
    convert::LoudnessMeter meter(kRate, 2);
    meter.AddFrames(stereo, frames);
    return convert::GainOf(meter.Loudness());
}
double MeasuredGain(const QByteArray& pcm) {
    return MeasuredGain(reinterpret_cast<const int16_t*>(pcm.constData()), size_t(pcm.size() / 4));
}
double MeasuredGain(const QString& file) {
    const std::vector<int16_t> stereo = Decode(file, 2);
    return MeasuredGain(stereo.data(), stereo.size() / 2);
}

class RecordGainTest : public RecordTest, public ::testing::WithParamInterface<const char*> {};

// A loud tone and a quiet one split into two files: each carries the gain of
// its own sound, as the meter finds it in the tone played and, give or take
// what a lossy encoder changes, in the decoded file.
TEST_P(RecordGainTest, EachFileCarriesItsOwnTrackGain) {
    RecordOptions o = OptionsFor(server_, out_.path(), GetParam());
    o.startLevelDb = -40;
    o.splitSilenceSeconds = 1;
    o.replayGain = true;
    Recorder recorder(o);
    recorder.Start();
    WaitCapturing(recorder);
    const Piece loud{1.0, 440, 0.5}, quiet{1.0, 660, 0.125};
    Play(server_.Address(), Sound({{0.2, 0}, loud, {1.5, 0}, quiet, {1.5, 0}}));
    recorder.Stop();
    const RecordOutcome outcome = recorder.Wait();
    ASSERT_TRUE(outcome.error.empty()) << qPrintable(Text(outcome.error));
    ASSERT_EQ(outcome.files.size(), 2u);
    const double played[2] = {MeasuredGain(Sound({loud})), MeasuredGain(Sound({quiet}))};
    double gains[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        gains[i] = WrittenGain(outcome.files[i]);
        EXPECT_NEAR(gains[i], played[i], 0.1) << qPrintable(outcome.files[i]);
        EXPECT_NEAR(gains[i], MeasuredGain(outcome.files[i]), 0.5) << qPrintable(outcome.files[i]);
    }
    // A quarter of the level is 12 dB quieter, so it wants 12 dB more gain.
    EXPECT_NEAR(gains[1] - gains[0], 12.04, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordGainTest, ::testing::Values("wav", "mp3", "ogg", "flac", "opus", "ape"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The longest recording counts recorded sound, not the wait for it.
TEST_F(RecordTest, MaximumLengthCountsRecordedSound) {
    RecordOptions o = OptionsFor(server_, out_.path(), "wav");
    o.startLevelDb = -30;
    o.maxSeconds = 0.5;
    Recorder recorder(o);
    recorder.Start();
    WaitCapturing(recorder);
    Play(server_.Address(), Sound({{0.6, 0}, {1.0, 880}, {0.2, 0}}));
    const RecordOutcome outcome = recorder.Wait();
    ASSERT_TRUE(outcome.error.empty()) << qPrintable(Text(outcome.error));
    ASSERT_EQ(outcome.files.size(), 1u);
    const std::vector<int16_t> samples = Decode(outcome.files[0]);
    EXPECT_NEAR(double(samples.size()) / kRate, 0.5, 0.02);
    EXPECT_NEAR(FindTone(samples).seconds, 0.5, 0.02);
}

// An APE file whose compression fails keeps its sound: the captured WAV stays beside where the
// APE file would have gone, and the run says what failed.
TEST_F(RecordTest, FailedApeCompressionKeepsTheCapturedWav) {
    struct FailingEngine : ApeEngine {
        bool Compress(const QString&, const QString&, int, const Progress&, const std::atomic<bool>&,
                      int) override {
            throw ApeError(7, std::string("disk full"));
        }
        bool Decompress(const QString&, const QString&, const Progress&, const std::atomic<bool>&) override {
            return false;
        }
        void SetId3(const QString&, const QString&, const QString&, const QString&, const QString&) override {
        }
    } failing;
    SetApeEngine(&failing);
    RecordOptions o = OptionsFor(server_, out_.path(), "ape");
    o.startLevelDb = -30;
    o.stopSilenceSeconds = 0.6;
    Recorder recorder(o);
    recorder.Start();
    WaitCapturing(recorder);
    Play(server_.Address(), Sound({{0.3, 0}, {0.8, 880}, {1.0, 0}}));
    const RecordOutcome outcome = recorder.Wait();
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_TRUE(Text(outcome.error).contains(QLatin1String("disk full"))) << qPrintable(Text(outcome.error));
    ASSERT_EQ(outcome.files.size(), 1u);
    const QString kept = outcome.files[0];
    EXPECT_TRUE(kept.endsWith(QLatin1String(".wav"))) << qPrintable(kept);
    EXPECT_NEAR(FindTone(Decode(kept)).seconds, 0.8, 0.05);
    // No half APE file and no work folder are left, only the kept sound.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(kept).fileName()});
}

// Sound heard while paused is not recorded, and the clock stands still.
TEST_F(RecordTest, PauseLeavesOutWhatItHears) {
    RecordOptions o = OptionsFor(server_, out_.path(), "ogg");
    Recorder recorder(o);
    recorder.Start();
    WaitCapturing(recorder);
    Play(server_.Address(), Sound({{0.2, 0}, {0.5, 440}, {0.3, 0}}));
    recorder.Pause();
    Play(server_.Address(), Sound({{0.3, 0}, {0.5, 660}, {0.3, 0}}));
    const RecordStatus paused = recorder.Status();
    EXPECT_EQ(paused.state, RecordState::Paused);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(recorder.Status().recordedFrames, paused.recordedFrames);
    recorder.Resume();
    Play(server_.Address(), Sound({{0.3, 0}, {0.5, 990}, {0.3, 0}}));
    recorder.Stop();
    const RecordOutcome outcome = recorder.Wait();
    ASSERT_TRUE(outcome.error.empty()) << qPrintable(Text(outcome.error));
    ASSERT_EQ(outcome.files.size(), 1u);
    const std::vector<Tone> tones = Tones(Decode(outcome.files[0]));
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_NEAR(tones[0].hz, 440, 440 * 0.03);
    EXPECT_NEAR(tones[1].hz, 990, 990 * 0.03);
    EXPECT_NEAR(tones[1].seconds, 0.5, 0.05);
}

// The server killed mid-recording: the file ends whole with what was heard,
// and the run says the device went away. The meter saw the tone meanwhile.
TEST_F(RecordTest, ServerKilledKeepsWhatWasRecorded) {
    RecordOptions o = OptionsFor(server_, out_.path(), "mp3");
    Recorder recorder(o);
    recorder.Start();
    WaitCapturing(recorder);
    std::thread player([&] { Play(server_.Address(), Sound({{0.2, 0}, {0.8, 880}, {0.3, 0}})); });
    float peak = 0, rms = 0;
    while (recorder.Status().recordedFrames < qint64(1.4 * kRate) && !recorder.Finished()) {
        const RecordStatus s = recorder.Status();
        peak = std::max(peak, s.levels[1].peak);
        rms = std::max(rms, s.levels[1].rms);
        std::this_thread::sleep_for(5ms);
    }
    player.join();
    server_.Kill();
    const RecordOutcome outcome = recorder.Wait();
    EXPECT_TRUE(outcome.deviceLost);
    EXPECT_EQ(outcome.error.code, MessageCode::RecordDeviceLost);
    EXPECT_TRUE(Text(outcome.error).contains(QStringLiteral("已断开"))) << qPrintable(Text(outcome.error));
    EXPECT_NEAR(peak, 0.5, 0.03);
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.03);
    ASSERT_EQ(outcome.files.size(), 1u);
    const std::vector<int16_t> samples = Decode(outcome.files[0]);
    EXPECT_NEAR(FindTone(samples).seconds, 0.8, 0.05);
    const RecordStatus s = recorder.Status();
    EXPECT_NEAR(double(samples.size()) / kRate, double(s.recordedFrames) / s.sampleRate, 0.06);
}

// A frozen server sends nothing and answers nothing: a stop still ends the
// run, the file keeps what was heard and a message says the server stalled.
TEST_F(RecordTest, StopEndsARecordingFromAFrozenServer) {
    RecordOptions o = OptionsFor(server_, out_.path(), "ogg");
    Recorder recorder(o);
    recorder.Start();
    WaitCapturing(recorder);
    Play(server_.Address(), Sound({{0.2, 0}, {0.6, 660}, {0.3, 0}}));
    server_.Signal(SIGSTOP);
    struct Thaw {
        PulseServer& server;
        ~Thaw() { server.Signal(SIGCONT); }
    } thaw{server_};
    for (int i = 0; i < 500 && !recorder.Status().stalled; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(recorder.Status().stalled);
    recorder.Stop();
    // A generous bound: a hang never ends, a stop takes milliseconds.
    for (int i = 0; i < 1000 && !recorder.Finished(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(recorder.Finished()) << "the stop waited on the frozen server";
    const RecordOutcome outcome = recorder.Wait();
    EXPECT_FALSE(outcome.deviceLost);
    EXPECT_EQ(outcome.error.code, MessageCode::RecordServerStalled);
    EXPECT_TRUE(Text(outcome.error).contains(QStringLiteral("没有响应"))) << qPrintable(Text(outcome.error));
    ASSERT_EQ(outcome.files.size(), 1u);
    const Tone t = FindTone(Decode(outcome.files[0]));
    EXPECT_NEAR(t.seconds, 0.6, 0.05);
    EXPECT_NEAR(t.hz, 660, 660 * 0.03);
}

// No server at all: a message, no file and no crash, for the list and the run.
TEST(RecordWithoutServer, SaysSoAndWritesNothing) {
    QTemporaryDir dir;
    const QString nowhere = QStringLiteral("unix:") + dir.filePath(QStringLiteral("no-server"));
    try {
        ListCaptureDevices(nowhere);
        ADD_FAILURE() << "a device list without a server";
    } catch (const MessageError& e) {
        EXPECT_EQ(e.message().code, MessageCode::RecordNoServer);
        EXPECT_TRUE(Text(e.message()).contains(QStringLiteral("声音服务器")));
    }
    RecordOptions o;
    o.server = nowhere;
    o.choice = ChoiceOf("mp3");
    o.outFolder = dir.path();
    Recorder recorder(o);
    recorder.Start();
    const RecordOutcome outcome = recorder.Wait();
    EXPECT_EQ(outcome.error.code, MessageCode::RecordNoServer);
    EXPECT_TRUE(outcome.files.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The command line lists the devices and records for the seconds asked.
TEST_F(RecordTest, CommandLineListsAndRecords) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), server_.Address());
    const QString cli = QStringLiteral(SONVALE_TEST_BIN_DIR "/sonvale-cli");
    QProcess list;
    list.setProcessEnvironment(env);
    list.start(cli, {QStringLiteral("record"), QStringLiteral("--list-devices")});
    ASSERT_TRUE(list.waitForFinished(30000));
    EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput())
                    .contains(QStringLiteral("%1.monitor\t").arg(QLatin1String(kSink))));

    QProcess rec;
    rec.setProcessEnvironment(env);
    rec.start(cli, {QStringLiteral("record"), QStringLiteral("--device"),
                    QStringLiteral("%1.monitor").arg(QLatin1String(kSink)), QStringLiteral("--format"),
                    QStringLiteral("wav"), QStringLiteral("--rate"), QStringLiteral("22050"),
                    QStringLiteral("--channels"), QStringLiteral("1"), QStringLiteral("--out"), out_.path(),
                    QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--replaygain"),
                    QStringLiteral("track")});
    ASSERT_TRUE(rec.waitForFinished(30000));
    EXPECT_EQ(rec.exitCode(), 0) << rec.readAllStandardError().toStdString();
    const QString file = QString::fromUtf8(rec.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
    EXPECT_NEAR(double(Decode(file).size()) / kRate, 1.0, 0.02);
    // The format options reach the file.
    audio::AudioFile wav;
    wav.OpenRead(file);
    EXPECT_EQ(wav.Format().SampleRate, 22050);
    EXPECT_EQ(wav.Format().Channels, 1);
    wav.Close();
    EXPECT_NEAR(WrittenGain(file), MeasuredGain(file), 0.1);

    // A recording's files are tracks; there is no album to measure.
    QProcess album;
    album.setProcessEnvironment(env);
    album.start(cli, {QStringLiteral("record"), QStringLiteral("--format"), QStringLiteral("wav"),
                      QStringLiteral("--replaygain"), QStringLiteral("album"), QStringLiteral("--out"),
                      out_.path()});
    ASSERT_TRUE(album.waitForFinished(30000));
    EXPECT_EQ(album.exitCode(), 2);

    QProcess unknown;
    unknown.setProcessEnvironment(env);
    unknown.start(cli,
                  {QStringLiteral("record"), QStringLiteral("--device"), QStringLiteral("no_such_source"),
                   QStringLiteral("--format"), QStringLiteral("wav"), QStringLiteral("--out"), out_.path()});
    ASSERT_TRUE(unknown.waitForFinished(30000));
    EXPECT_EQ(unknown.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(unknown.readAllStandardError())
                    .contains(QStringLiteral("找不到录音设备 no_such_source")));

    // APE is captured as WAV and compressed at the end, with the level asked.
    QProcess ape;
    ape.setProcessEnvironment(env);
    ape.start(cli, {QStringLiteral("record"), QStringLiteral("--device"),
                    QStringLiteral("%1.monitor").arg(QLatin1String(kSink)), QStringLiteral("--format"),
                    QStringLiteral("ape"), QStringLiteral("--ape-level"), QStringLiteral("1000"),
                    QStringLiteral("--out"), out_.path(), QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_TRUE(ape.waitForFinished(30000));
    EXPECT_EQ(ape.exitCode(), 0) << ape.readAllStandardError().toStdString();
    const QString apeFile = QString::fromUtf8(ape.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(apeFile.endsWith(QLatin1String(".ape"))) << qPrintable(apeFile);
    EXPECT_NEAR(double(Decode(apeFile).size()) / kRate, 1.0, 0.02);

    env.insert(QStringLiteral("PULSE_SERVER"),
               QStringLiteral("unix:") + out_.filePath(QStringLiteral("none")));
    QProcess none;
    none.setProcessEnvironment(env);
    none.start(cli, {QStringLiteral("record"), QStringLiteral("--list-devices")});
    ASSERT_TRUE(none.waitForFinished(30000));
    EXPECT_EQ(none.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(none.readAllStandardError()).contains(QStringLiteral("声音服务器")));
}

// A recording killed outright leaves no file under a finished name, only its
// hidden work folder, which the next recording into the folder sweeps away.
TEST_F(RecordTest, KilledRecordingLeavesNoHalfFile) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), server_.Address());
    const QString cli = QStringLiteral(SONVALE_TEST_BIN_DIR "/sonvale-cli");
    const QStringList args{QStringLiteral("record"),
                           QStringLiteral("--device"),
                           QStringLiteral("%1.monitor").arg(QLatin1String(kSink)),
                           QStringLiteral("--format"),
                           QStringLiteral("mp3"),
                           QStringLiteral("--out"),
                           out_.path()};
    const QDir out(out_.path());
    const auto visible = [&] { return out.entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
    const auto hidden = [&] {
        return out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() -
               visible().size();
    };
    QProcess rec;
    rec.setProcessEnvironment(env);
    rec.start(cli, args);
    for (int i = 0; i < 1000 && hidden() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(hidden(), 1) << "the recording never started its file";
    std::this_thread::sleep_for(500ms);
    rec.kill();
    rec.waitForFinished();
    EXPECT_TRUE(visible().isEmpty()) << qPrintable(visible().join(u' '));
    EXPECT_EQ(hidden(), 1);

    QProcess next;
    next.setProcessEnvironment(env);
    next.start(cli, args + QStringList{QStringLiteral("--seconds"), QStringLiteral("0.5")});
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    EXPECT_EQ(visible().size(), 1);
    EXPECT_EQ(hidden(), 0);
}

} // namespace
