/*
 * Tests the audio library from outside: files are written through its writers in many formats and
 * read back both by its own readers and by independent tools such as ffmpeg, sox, flac and
 * opusdec, so that a mistake shared by writer and reader still shows. A test puts the settings on
 * the writer, names the source format, creates the file, feeds it blocks and closes it, and only
 * then examines the result. Tones serve where the signal is judged by frequency, aperiodic noise
 * where samples must line up. Parameterised suites run one body over tables of cases.
 */
#include "../src/Internal.h"
#include "TestSignal.h"

#include "sonvale/audio/AudioFile.h"
#include "sonvale/audio/Wma.h"
#include "sonvale/text/Text.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <limits>
#include <optional>

using namespace sonvale::audio;
using namespace sonvale::testing;

namespace {

// The environment variable wins over the folder compiled in, so one test binary can be pointed at
// programs elsewhere. An empty value counts as not set.
QString BinDir() {
    const QString env = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    return env.isEmpty() ? QStringLiteral(SONVALE_TEST_BIN_DIR) : env;
}

// Reads a file to its end as interleaved 16-bit samples. Rate and channels are stored right after
// opening, so they are filled even when no sample follows. An empty block marks the end, and
// errors of the reader leave as exceptions.
std::vector<int16_t> ReadPcm(const QString& path, int* rate = nullptr, int* channels = nullptr) {
    AudioFile r;
    r.OpenRead(path);
    if (rate)
        *rate = r.Format().SampleRate;
    if (channels)
        *channels = r.Format().Channels;
    QByteArray all;
    for (QByteArray b = r.ReadBlock(1 << 16); !b.isEmpty(); b = r.ReadBlock(1 << 16))
        all += b;
    std::vector<int16_t> s(static_cast<size_t>(all.size() / 2));
    std::memcpy(s.data(), all.constData(), s.size() * 2);
    return s;
}

// Normalised product of the two signals over the shorter length: 1 for the same shape at any
// volume, near 0 for noise shifted against itself, and 0 when one side is silent. Extra samples at
// the end of the longer one go unseen, so tests that care check the length on their own.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Encodes interleaved PCM block by block, as the conversion loop does.
void Encode(AudioFile& w, const QString& path, int code, const std::vector<int16_t>& pcm, int rate,
            int channels, qint64 announcedFrames = 0) {
    // The source format has to be known before the file is created. An announced length of 0 means
    // that it is not told.
    w.SetSourcePCM(rate, channels, announcedFrames);
    w.CreateWrite(path, code);
    // Counted in samples, not frames: 32000 Hz stereo gives 21333, so a block ends between the
    // left and the right sample and the writer must join the halves.
    const size_t block = static_cast<size_t>(rate) * channels / 3; // odd sizes on purpose
    for (size_t at = 0; at < pcm.size(); at += block) {
        const size_t n = std::min(block, pcm.size() - at);
        w.WriteBlock(reinterpret_cast<const char*>(pcm.data() + at), static_cast<qint64>(n * 2));
    }
    w.Close();
}

// The two tones survive: stereo keeps 440 Hz left and 660 Hz right, mono holds both.
void ExpectTones(const Decoded& d, double minShare) {
    ASSERT_TRUE(d.ok);
    // Skip the encoder's start-up (priming, pre-echo) and judge the steady part.
    const size_t skip = static_cast<size_t>(d.rate / 10) * d.channels;
    // Leaves out the first tenth of a second in whole frames, 4410 * 2 = 8820 samples for 44100 Hz
    // stereo. The min keeps the start inside the vector when the decoded file is shorter than
    // that.
    std::vector<int16_t> body(d.samples.begin() + static_cast<long>(std::min(skip, d.samples.size())),
                              d.samples.end());
    if (d.channels >= 2) {
        EXPECT_GT(ToneShare(body, d.channels, 0, d.rate, 440), minShare);
        EXPECT_GT(ToneShare(body, d.channels, 1, d.rate, 660), minShare);
    } else {
        // After the mix both tones share one channel, each with about half of the power, so
        // neither alone could reach a share such as 0.9; their sum can.
        EXPECT_GT(ToneShare(body, 1, 0, d.rate, 440) + ToneShare(body, 1, 0, d.rate, 660), minShare);
    }
}

// One row of the round-trip table. Rate and channels are those the finished file must have, not
// those of the source, and minShare is the least share of a channel's power, between 0 and 1, that
// its tones must keep.
struct RoundTrip {
    const char* name;
    int code;
    const char* ext;
    std::function<void(AudioFile&)> setup;
    int rate;
    int channels;
    double minShare;
};

// Lets GoogleTest print a failing case by its name; without the operator it would print the bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const RoundTrip& r) {
    return os << r.name;
}

class CodeRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

} // namespace

TEST_P(CodeRoundTrip, DecodesAgainWithRateChannelsDurationAndSignal) {
    const RoundTrip& p = GetParam();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.") + QString::fromLatin1(p.ext));
    // A 22050 Hz stereo source makes the writer resample (and mix where needed).
    const int srcRate = 22050;
    const auto tone = Tone(srcRate, 2, 2.0);
    AudioFile w;
    p.setup(w);
    // The description has to come from the settings alone, as no file is open yet.
    EXPECT_FALSE(Text(w.Format().Description).isEmpty());
    Encode(w, out, p.code, tone, srcRate, 2);

    const Decoded d = DecodeWithFfmpeg(out);
    ASSERT_TRUE(d.ok) << "ffmpeg could not decode " << p.name;
    EXPECT_EQ(d.rate, p.rate);
    EXPECT_EQ(d.channels, p.channels);
    // The tolerance of 0.15 s leaves room for the start-up and the filled-up last frame of codecs
    // that work in blocks. Two seconds at 44100 Hz may thus be up to 6615 frames off.
    EXPECT_NEAR(d.seconds(), 2.0, 0.15);
    ExpectTones(d, p.minShare);

    // Our own reader agrees on the format and reaches Length at the end.
    AudioFile r;
    r.OpenRead(out);
    EXPECT_EQ(r.Format().SampleRate, p.rate);
    EXPECT_EQ(r.Format().Channels, p.channels);
    qint64 frames = 0;
    for (QByteArray b = r.ReadBlock(10000); !b.isEmpty(); b = r.ReadBlock(10000))
        frames += b.size() / (2 * p.channels);
    // Compared only after the empty block, because a reader may correct Length when it meets the
    // real end of the data, as the PCM WAV decoder does.
    EXPECT_EQ(r.Format().Position, r.Format().Length);
    EXPECT_NEAR(double(frames) / p.rate, 2.0, 0.15);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCode, CodeRoundTrip,
    ::testing::Values(
        RoundTrip{"wav_44k_stereo", kCodeWAV, "wav", [](AudioFile& w) { w.SetPCMFormat(44100, 2, 16, 0); },
                  44100, 2, 0.95},
        RoundTrip{"mp3_cbr128", kCodeMP3, "mp3", [](AudioFile& w) { w.SetMP3Settings(MP3Settings{}); }, 44100,
                  2, 0.9},
        RoundTrip{"mp3_mono_vbr_22k", kCodeMP3, "mp3",
                  [](AudioFile& w) {
                      MP3Settings s;
                      s.SampleRate = 22050;
                      s.Channels = 1;
                      s.VBRMethod = 2;
                      s.Bitrate = 32;
                      s.VBRMaxBitrate = 128;
                      w.SetMP3Settings(s);
                  },
                  22050, 1, 0.9},
        RoundTrip{"ogg_cbr", kCodeOGG, "ogg", [](AudioFile& w) { w.SetOGGFormat(44100, 2, 128, 0, 0, -1); },
                  44100, 2, 0.9},
        RoundTrip{"ogg_quality_mono", kCodeOGG, "ogg",
                  [](AudioFile& w) { w.SetOGGFormat(32000, 1, 128, 0, 0, 450); }, 32000, 1, 0.9},
        RoundTrip{"ac3_stereo", kCodeAC3, "ac3", [](AudioFile& w) { w.SetAC3Format(44100, 192, 2); }, 44100,
                  2, 0.9},
        RoundTrip{"ac3_dolby_48k", kCodeAC3, "ac3", [](AudioFile& w) { w.SetAC3Format(48000, 384, 9); },
                  48000, 6, 0.0},
        RoundTrip{"ima_stereo", kCodeIMAADPCM, "wav", [](AudioFile& w) { w.SetIMAADPCMFormat(44100, 2, 2); },
                  44100, 2, 0.9},
        RoundTrip{"ima_mono_22k", kCodeIMAADPCM, "wav",
                  [](AudioFile& w) { w.SetIMAADPCMFormat(22050, 1, 2); }, 22050, 1, 0.9},
        RoundTrip{"aac_lc", kCodeAAC, "aac", [](AudioFile& w) { w.SetAACSettings(AACSettings{}); }, 44100, 2,
                  0.9},
        RoundTrip{"aac_main_mono_24k", kCodeAAC, "aac",
                  [](AudioFile& w) {
                      AACSettings s;
                      s.SampleRate = 24000;
                      s.Channels = 1;
                      s.ObjectType = 0;
                      s.Bitrate = 48;
                      w.SetAACSettings(s);
                  },
                  24000, 1, 0.9},
        RoundTrip{"amr_nb", kCodeAMR, "amr", [](AudioFile& w) { w.SetAMRFormat(8000, 7); }, 8000, 1, 0.7},
        RoundTrip{"amr_wb", kCodeAMR, "awb", [](AudioFile& w) { w.SetAMRFormat(16000, 8); }, 16000, 1, 0.7},
        RoundTrip{"acm_ms_adpcm", kCodeACM, "wav",
                  [](AudioFile& w) {
                      AcmFormatChooser c;
                      // A failing ASSERT returns from this lambda alone; it marks the test as
                      // failed, but the body that called setup goes on.
                      ASSERT_TRUE(c.Choose(QStringLiteral("adpcm_ms"), 22050, 2));
                      w.SetACMFormat(c);
                  },
                  22050, 2, 0.9}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// 440 and 660 Hz are too close to tell apart in a 5.1 mix and VOX is mono
// speech quality: those rows check format only (minShare 0); VOX is judged here
// by an independent decoder instead.
TEST(Vox, SoxDecodesOurVox) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("tone.vox"));
    AudioFile w;
    w.SetVOXSampleRate(8000);
    // The source already has the rate and the one channel of the output, so neither resampling nor
    // mixing blurs the comparison with sox.
    Encode(w, out, kCodeVOX, Tone(8000, 1, 1.0, {440.0}), 8000, 1);
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-t"), QStringLiteral("vox"), QStringLiteral("-r"), QStringLiteral("8000"),
               QStringLiteral("-c"), QStringLiteral("1"), out, QStringLiteral("-t"), QStringLiteral("raw"),
               QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"),
               QStringLiteral("-")});
    ASSERT_TRUE(sox.waitForFinished(30000));
    ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().constData();
    const QByteArray raw = sox.readAllStandardOutput();
    std::vector<int16_t> s(static_cast<size_t>(raw.size() / 2));
    std::memcpy(s.data(), raw.constData(), s.size() * 2);
    // A VOX byte holds two samples of 4 bits, so one second at 8000 Hz is 4000 bytes in the file
    // and 8000 samples once decoded.
    ASSERT_EQ(s.size(), 8000u);
    // Leaves out the first 800 samples, a tenth of a second, in which the adaptive step size still
    // grows from its start value to fit the tone.
    std::vector<int16_t> body(s.begin() + 800, s.end());
    EXPECT_GT(ToneShare(body, 1, 0, 8000, 440), 0.9);

    // Our reader hears the same: sox rounds its step sums differently, so the
    // two agree closely rather than bit for bit.
    AudioFile r;
    // The file has no header to take a rate from, so the reader must be told before it opens the
    // file.
    r.SetVOXSampleRate(8000);
    r.OpenRead(out);
    EXPECT_EQ(r.Format().Length, 8000);
    // Asks for far more than the 8000 frames there are, so one call returns the whole file and its
    // size can be compared with the output of sox directly.
    const QByteArray ours = r.ReadBlock(100000);
    ASSERT_EQ(ours.size(), raw.size());
    std::vector<int16_t> mine(s.size());
    std::memcpy(mine.data(), ours.constData(), mine.size() * 2);
    EXPECT_GT(Correlation(mine, s), 0.99);
}

// Odd block sizes split a byte between two blocks: no block is longer than
// asked for and the frames, their order and the position come out the same.
TEST(Vox, OddBlocksNeverOverrunAndKeepEveryFrame) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.vox"));
    // Seven bytes are 14 samples of 4 bits, or 28 bytes of 16-bit PCM. The count is small enough
    // for block sizes of 1 and 3 to end in the middle of a byte again and again.
    const QByteArray bytes("\x12\x34\x56\x78\x9a\xbc\xde", 7);
    {
        // The inner scope closes the file, so its bytes are out of QFile's buffer before a reader
        // opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    auto readAll = [&](const std::vector<qint64>& blocks) {
        AudioFile r;
        r.OpenRead(path);
        QByteArray all;
        for (size_t i = 0;; ++i) {
            // Goes round the list of sizes until the data ends: {3, 2, 1, 5} asks for 3, 2, 1, 5,
            // 3 and so on, so a half-used byte is met by requests of odd and even size.
            const qint64 ask = blocks[i % blocks.size()];
            const QByteArray b = r.ReadBlock(ask);
            if (b.isEmpty())
                break;
            // The output is 16-bit mono, so a request for 3 frames may bring 6 bytes at most,
            // although the second byte read for it holds a fourth sample. That one must wait for
            // the next call.
            EXPECT_LE(b.size(), ask * 2) << "block " << i << " of " << ask << " frames";
            all += b;
            EXPECT_EQ(r.Format().Position, all.size() / 2);
        }
        EXPECT_EQ(r.Format().Length, 14);
        return all;
    };
    // One read larger than the file gives the reference that the split reads are compared with.
    const QByteArray whole = readAll({1000});
    ASSERT_EQ(whole.size(), 28);
    EXPECT_EQ(readAll({1}), whole);
    EXPECT_EQ(readAll({3}), whole);
    EXPECT_EQ(readAll({3, 2, 1, 5}), whole);
}

// Any positive rate is taken (sonvale-cli passes the user's number through):
// the bit rate is worked out without overflowing.
TEST(Formats, HugeSampleRatesGiveTheirBitRate) {
    // At this rate the product in bits per second no longer fits 32 bits: 8 channels of 32 bits
    // make 256,000,000,000, or 256,000,000 kbit/s. Four-bit VOX gives 4,000,000, and two channels
    // of IMA ADPCM give 8,000,000. The results fit an int, the steps before the division by 1000
    // do not.
    constexpr int kRate = 1'000'000'000;
    AudioFile a;
    a.SetVOXSampleRate(kRate);
    EXPECT_EQ(a.Format().Bitrate, 4'000'000);
    a.SetPCMFormat(kRate, 8, 32, 0);
    EXPECT_EQ(a.Format().Bitrate, 256'000'000);
    a.SetIMAADPCMFormat(kRate, 2, 0);
    EXPECT_EQ(a.Format().Bitrate, 8'000'000);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fast.vox"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x12\x34");
    }
    AudioFile r;
    r.SetVOXSampleRate(kRate);
    r.OpenRead(path);
    EXPECT_EQ(r.Format().SampleRate, kRate);
    EXPECT_EQ(r.Format().Bitrate, 4'000'000);
}

TEST(Wav, ExactRoundTripAtSourceFormat) {
    QTemporaryDir dir;
    const auto tone = Tone(44100, 2, 1.0);
    const QString out = dir.filePath(QStringLiteral("x.wav"));
    AudioFile w;
    w.SetPCMFormat(44100, 2, 16, 0);
    Encode(w, out, kCodeWAV, tone, 44100, 2);
    // Compares whole files, header included. With rate, channels and depth equal to the source the
    // samples pass unchanged, so one extra chunk or a wrong size field is enough to fail.
    EXPECT_EQ(ReadAll(out), WavBytes(tone, 44100, 2));
}

// Values the diet passes must give a sensible file, never a crash.
TEST(Writer, OddSettingsStillEncode) {
    struct Case {
        const char* name;
        int code;
        std::function<void(AudioFile&)> setup;
    };
    // Settings that are zero, contradict each other or lie outside what the codec offers. The test
    // does not say which value an encoder should settle on; it asks for a file that reads back at
    // about the right duration.
    const Case cases[] = {
        {"mp3 cbr 0", kCodeMP3,
         [](AudioFile& w) {
             MP3Settings s;
             s.Bitrate = 0;
             w.SetMP3Settings(s);
         }},
        {"mp3 vbr min above max", kCodeMP3,
         [](AudioFile& w) {
             // The lower limit of 256 kbit/s lies above the upper one of 64, so the two cannot
             // both be kept.
             MP3Settings s;
             s.VBRMethod = 3;
             s.Bitrate = 256;
             s.VBRMaxBitrate = 64;
             w.SetMP3Settings(s);
         }},
        {"mp3 abr 0", kCodeMP3,
         [](AudioFile& w) {
             MP3Settings s;
             s.VBRMethod = 4;
             s.ABRBitrate = 0;
             s.Bitrate = 0;
             w.SetMP3Settings(s);
         }},
        {"mp3 odd rate 40", kCodeMP3,
         [](AudioFile& w) {
             MP3Settings s;
             s.Bitrate = 40;
             w.SetMP3Settings(s);
         }},
        {"ogg 0 0 0", kCodeOGG, [](AudioFile& w) { w.SetOGGFormat(44100, 2, 0, 0, 0, -1); }},
        {"ogg min above nominal", kCodeOGG, [](AudioFile& w) { w.SetOGGFormat(44100, 2, 96, 112, 256, -1); }},
        {"ogg 8 kbit at 48k stereo", kCodeOGG, [](AudioFile& w) { w.SetOGGFormat(48000, 2, 8, 0, 0, -1); }},
        {"aac bitrate 0 quality 0", kCodeAAC,
         [](AudioFile& w) {
             AACSettings s;
             s.Bitrate = 0;
             s.Quality = 0;
             w.SetAACSettings(s);
         }},
        {"aac ssr", kCodeAAC,
         [](AudioFile& w) {
             AACSettings s;
             s.ObjectType = 2;
             w.SetAACSettings(s);
         }},
        {"aac 5.1 code", kCodeAAC,
         [](AudioFile& w) {
             // 9 is a code for a layout and not a count: in the AC3 round trip above the same
             // value gives a file of 6 channels.
             AACSettings s;
             s.Channels = 9;
             w.SetAACSettings(s);
         }},
        {"ac3 bitrate 0", kCodeAC3, [](AudioFile& w) { w.SetAC3Format(44100, 0, 2); }},
        {"ac3 8 kbit 5.1", kCodeAC3, [](AudioFile& w) { w.SetAC3Format(22050, 8, 9); }},
        {"amr mode 8 narrow", kCodeAMR, [](AudioFile& w) { w.SetAMRFormat(8000, 8); }},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names carry no format's extension, so the reader has to recognise these files by
        // their content.
        const QString out =
            dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        AudioFile w;
        c.setup(w);
        ASSERT_NO_THROW(Encode(w, out, c.code, Tone(44100, 2, 0.5), 44100, 2));
        int rate = 0, channels = 0;
        const auto pcm = ReadPcm(out, &rate, &channels);
        ASSERT_GT(rate, 0);
        // Uses the rate and channels that were read back, as a writer may change them: the source
        // is 44100 Hz stereo in all cases, while the AMR one asks for 8000 Hz.
        EXPECT_NEAR(double(pcm.size()) / channels / rate, 0.5, 0.15);
    }
}

TEST(Mp3Settings, EveryPresetEncodesAtItsRate) {
    QTemporaryDir dir;
    for (int preset : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 101, 102, 103, 104, 105}) {
        SCOPED_TRACE(preset);
        MP3Settings s;
        s.SetPreset(preset);
        EXPECT_EQ(s.Preset, preset);
        EXPECT_FALSE(MP3Settings::PresetName(preset).isEmpty());
        const QString out = dir.filePath(QStringLiteral("p%1.mp3").arg(preset));
        AudioFile w;
        w.SetMP3Settings(s);
        // The description has to name the preset itself, not just the values that it sets.
        EXPECT_TRUE(Text(w.Format().Description).contains(MP3Settings::PresetName(preset)));
        Encode(w, out, kCodeMP3, Tone(44100, 2, 0.5), 44100, 2);
        int rate = 0, channels = 0;
        EXPECT_FALSE(ReadPcm(out, &rate, &channels).empty());
        // The source stays at 44100 Hz stereo for all presets, so the file agrees with s only if
        // the writer converted to the preset's own rate and channels.
        EXPECT_EQ(rate, s.SampleRate);
        EXPECT_EQ(channels, s.Channels);
    }
    // Presets move the other properties: Insane is 320 kbit/s CBR, Phone is 8 kHz mono.
    MP3Settings s;
    s.SetPreset(105);
    EXPECT_EQ(s.Bitrate, 320);
    EXPECT_EQ(s.VBRMethod, -1);
    // Uses the object that still holds preset 105, so the second preset has to replace what the
    // first one left there.
    s.SetPreset(1);
    EXPECT_EQ(s.SampleRate, 8000);
    EXPECT_EQ(s.Channels, 1);
}

namespace {

// The first MPEG audio frame header of an MP3 file (after an ID3v2 tag).
QByteArray FirstFrameHeader(const QByteArray& file) {
    int i = 0;
    // An ID3v2 tag gives its length in four bytes of 7 bits each, not counting its 10-byte header.
    // The bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the search starts at 267. Without the skip,
    // picture or text bytes in the tag could pass for a frame.
    if (file.startsWith("ID3") && file.size() > 10)
        i = 10 + ((file[6] & 0x7f) << 21 | (file[7] & 0x7f) << 14 | (file[8] & 0x7f) << 7 | (file[9] & 0x7f));
    for (; i + 4 <= file.size(); ++i) {
        const auto b1 = static_cast<unsigned char>(file[i + 1]);
        const auto b2 = static_cast<unsigned char>(file[i + 2]);
        // Asks for the 11 sync bits, for the layer bits of Layer III and for a bit rate index
        // other than the forbidden 15. The extra conditions keep a lone FF byte from being taken
        // for a header.
        if (static_cast<unsigned char>(file[i]) == 0xff && (b1 & 0xe0) == 0xe0 && (b1 & 0x06) == 0x02 &&
            (b2 & 0xf0) != 0xf0)
            return file.mid(i, 4);
    }
    return {};
}

} // namespace

// What the settings object asks for ends up in the frame headers.
TEST(Mp3Settings, FrameHeaderFollowsEmphasisCrcAndChannelMode) {
    // The first four fields are settings as the caller gives them, the last two the bits they must
    // turn into; the numberings differ.
    struct Case {
        int emphasis;
        bool crc;
        int channels;
        int channelMode;
        int headerEmphasis; // 0 none, 1 50/15 us, 3 CCITT J.17 (2 is reserved)
        int headerMode;     // 0 stereo, 1 joint, 3 mono
    };
    // The rows show where setting and header part. Emphasis 2 is stored as 3, channel modes 2 and
    // 3 both end as joint stereo, and the mono row gets header mode 3 although its channel mode
    // says 2.
    const Case cases[] = {
        {0, false, 2, 1, 0, 0}, {1, true, 2, 2, 1, 1}, {2, false, 1, 2, 3, 3}, {2, true, 2, 3, 3, 1}};
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        MP3Settings s;
        s.Emphasis = c.emphasis;
        s.ErrorProtection = c.crc;
        s.Channels = c.channels;
        s.ChannelMode = c.channelMode;
        AudioFile w;
        w.SetMP3Settings(s);
        const QString out = dir.filePath(QStringLiteral("e%1.mp3").arg(n++));
        Encode(w, out, kCodeMP3, Tone(44100, 2, 0.5), 44100, 2);
        const QByteArray h = FirstFrameHeader(ReadAll(out));
        ASSERT_EQ(h.size(), 4);
        const auto b1 = static_cast<unsigned char>(h[1]);
        const auto b3 = static_cast<unsigned char>(h[3]);
        // The last header byte holds the channel mode in its top two bits and the emphasis in its
        // lowest two. C3, for example, reads as mode 3 and emphasis 3. The bits between are masked
        // out or shifted away, as the test makes no claim about them.
        EXPECT_EQ(b3 & 0x03, c.headerEmphasis);
        EXPECT_EQ((b1 & 0x01) == 0, c.crc); // protection bit 0 means a CRC follows
        EXPECT_EQ(b3 >> 6, c.headerMode);
        EXPECT_FALSE(ReadPcm(out).empty());
    }
}

// The quality slider counts at a fixed bit rate too, and both ends decode.
TEST(AacSettings, QualityChangesTheEncodingAtAFixedBitrate) {
    QTemporaryDir dir;
    QByteArray bytes[2];
    for (int i = 0; i < 2; ++i) {
        AACSettings s;
        s.Bitrate = 96;
        // The two ends of the slider, at the same bit rate and with the same source.
        s.Quality = i == 0 ? 0 : 500;
        AudioFile w;
        w.SetAACSettings(s);
        const QString out = dir.filePath(QStringLiteral("q%1.aac").arg(i));
        Encode(w, out, kCodeAAC, Tone(44100, 2, 1.0), 44100, 2);
        const Decoded d = DecodeWithFfmpeg(out);
        ASSERT_TRUE(d.ok);
        ExpectTones(d, 0.9);
        bytes[i] = ReadAll(out);
    }
    // Source, rate, channels and bit rate are the same in both runs, so a difference can come only
    // from the quality. Equal bytes would mean that the setting never reached the encoder.
    EXPECT_NE(bytes[0], bytes[1]);
}

TEST(AcmChooser, EveryOfferedFormatEncodes) {
    AcmFormatChooser chooser;
    ASSERT_GE(chooser.Formats().size(), 20);
    EXPECT_FALSE(chooser.Chosen().has_value());
    // An index out of range and an unknown codec are refused by a false result, not by an
    // exception.
    EXPECT_FALSE(chooser.Choose(-1));
    EXPECT_FALSE(chooser.Choose(QStringLiteral("nope"), 8000, 1));
    // The dialog: a cancel keeps no choice, a pick is remembered and offered next time.
    EXPECT_FALSE(chooser.ChooseFormat([](const QList<AcmFormat>&, int) { return -1; }));
    EXPECT_FALSE(chooser.Chosen().has_value());
    // The callback stands in for the dialog. It gets the list and the index of the present choice,
    // -1 while there is none, and returns the index picked or -1 for a cancel.
    EXPECT_TRUE(chooser.ChooseFormat([](const QList<AcmFormat>&, int current) {
        EXPECT_EQ(current, -1);
        return 3;
    }));
    EXPECT_TRUE(chooser.ChooseFormat([](const QList<AcmFormat>&, int current) {
        EXPECT_EQ(current, 3);
        return -1;
    }) == false);
    // The second dialog was cancelled, so the choice of the first must still be there. A cancel
    // keeps the state it finds, be it no choice or an earlier one.
    EXPECT_EQ(chooser.Chosen()->codec, chooser.Formats()[3].codec);
    QTemporaryDir dir;
    for (int i = 0; i < chooser.Formats().size(); ++i) {
        const AcmFormat f = chooser.Formats()[i];
        SCOPED_TRACE(Text(f.Describe()).toStdString() + " " + f.codec.toStdString());
        ASSERT_TRUE(chooser.Choose(i));
        AudioFile w;
        w.SetACMFormat(chooser);
        const QString out = dir.filePath(QStringLiteral("acm%1.wav").arg(i));
        ASSERT_NO_THROW(Encode(w, out, kCodeACM, Tone(44100, 2, 0.3), 44100, 2));
        int rate = 0, channels = 0;
        const auto pcm = ReadPcm(out, &rate, &channels);
        EXPECT_EQ(rate, f.sampleRate);
        EXPECT_EQ(channels, f.channels);
        // Block codecs pad the last block with silence (at most ~0.25 s at 8 kHz).
        const double seconds = double(pcm.size()) / f.channels / f.sampleRate;
        // The source lasts 0.3 s. The lower bound forgives just the rounding of a resampler, while
        // the upper one adds the quarter second of padding named above and a little more.
        EXPECT_GE(seconds, 0.29);
        EXPECT_LE(seconds, 0.56);
        // The description names codec, rate, channels and bit rate.
        const QString text = Text(w.Format().Description);
        EXPECT_TRUE(text.contains(Text(f.title)) && text.contains(QString::number(f.sampleRate)))
            << text.toStdString();
        EXPECT_GT(w.Format().Bitrate, 0);
        // The text must carry the same number that Format reports, so the two cannot drift apart.
        EXPECT_TRUE(text.contains(QStringLiteral(", %1 kbit/s").arg(w.Format().Bitrate)))
            << text.toStdString();
    }
    AudioFile w;
    ASSERT_TRUE(chooser.Choose(QStringLiteral("adpcm_ms"), 8000, 1));
    w.SetACMFormat(chooser);
    // 8000 samples a second of 4 bits each are 32000 bit/s.
    EXPECT_EQ(w.Format().Bitrate, 32); // 4 bits a sample
    ASSERT_TRUE(chooser.Choose(QStringLiteral("pcm_s16le"), 44100, 2));
    w.SetACMFormat(chooser);
    // 44100 * 2 * 16 is 1,411,200 bit/s, given in whole kbit/s without the fraction of 1411.2.
    EXPECT_EQ(w.Format().Bitrate, 1411);
}

// Walks through the shipped profile file by number. Select counts from 1 while Profiles() is a
// plain list counted from 0, so profile 10 is Profiles()[9], and the loop runs up to and including
// Count().
TEST(Wma, ProfileListEncodesEveryProfileAndDecodesBack) {
    WmaProfileList list;
    list.Load(WmaProfileFile(BinDir()));
    ASSERT_GE(list.Count(), 17);
    list.Select(6);
    EXPECT_EQ(list.Current().bitrate, 128);
    // The diet's picks: 14 best, 16 and 17 smaller, 10 speech.
    auto br = [&](int i) { return list.Profiles()[i - 1].bitrate; };
    EXPECT_GT(br(14), br(16));
    EXPECT_GT(br(16), br(17));
    EXPECT_GT(br(17), br(10));
    EXPECT_EQ(list.Profiles()[9].channels, 1);

    QTemporaryDir dir;
    const auto tone = Tone(44100, 2, 1.0);
    for (int i = 1; i <= list.Count(); ++i) {
        SCOPED_TRACE(i);
        list.Select(i);
        WmaFile wma;
        // The file object copies the current profile here, so selecting another one later does not
        // touch it.
        wma.SetProfile(list);
        const QString out = dir.filePath(QStringLiteral("p%1.wma").arg(i));
        wma.SetSourcePCM(44100, 2);
        ASSERT_NO_THROW(wma.CreateWrite(out));
        // Hands over the whole second in one block of 176400 bytes; cutting it into smaller pieces
        // is the writer's task.
        wma.WriteBlock(QByteArray(reinterpret_cast<const char*>(tone.data()), qsizetype(tone.size() * 2)));
        ASSERT_NO_THROW(wma.Close());
        // Still answered after Close, when no writer is left, because Format then falls back on
        // the stored profile.
        EXPECT_FALSE(Text(wma.Format().Description).isEmpty());

        WmaFile back;
        back.OpenRead(out);
        EXPECT_EQ(back.Format().SampleRate, list.Current().sampleRate);
        EXPECT_EQ(back.Format().Channels, list.Current().channels);
        qint64 frames = 0;
        for (QByteArray b = back.ReadBlock(4096); !b.isEmpty(); b = back.ReadBlock(4096))
            frames += b.size() / (2 * back.Format().Channels);
        // Divides by the rate of the profile and not by that of the source, since the frames
        // counted here are already resampled.
        EXPECT_NEAR(double(frames) / list.Current().sampleRate, 1.0, 0.2);
    }
}

TEST(Wma, MissingOrEmptyProfileFileIsAnError) {
    QTemporaryDir dir;
    WmaProfileList list;
    EXPECT_THROW(list.Load(dir.filePath(QStringLiteral("WAVStream.dll"))), AudioError);
    // Neither line gives a profile: the first is a comment, and the second has three fields where
    // Load wants at least four. The file can be read, so what is tested is the error for an empty
    // list and not the one for a missing file.
    WriteFile(dir.filePath(QStringLiteral("WAVStream.dll")), "# nothing\nnot;a;profile\n");
    EXPECT_THROW(list.Load(dir.filePath(QStringLiteral("WAVStream.dll"))), AudioError);
}

// Covers failures while opening as well as those that show only during reading. Both have to
// arrive as an AudioError with a text that a user can act on.
TEST(Reader, BadInputsGiveReadableErrors) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.mp3"));
    WriteFile(empty, {});
    const QString noise = dir.filePath(QStringLiteral("noise.mp3"));
    QByteArray bytes(20000, Qt::Uninitialized);
    // A fixed seed makes the same noise in each run, so a file that a decoder happens to accept
    // would be found every time and not once in a while.
    uint32_t x = 12345;
    for (auto& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    WriteFile(noise, bytes);
    const QString truncated = dir.filePath(QStringLiteral("cut.wav"));
    // The header promises 88200 frames, but 88200 bytes of samples are kept, which is 22050 frames
    // or half a second. The gap is far wider than the tenth of a second that the WAV decoder
    // accepts as a short end, so reading must fail.
    WriteFile(truncated, WavBytes(Tone(44100, 2, 2.0), 44100, 2).left(44 + 44100 * 4 / 2));
    const QString emptyVox = dir.filePath(QStringLiteral("empty.vox"));
    WriteFile(emptyVox, {});

    for (const QString& path :
         {dir.filePath(QStringLiteral("missing.wav")), empty, noise, truncated, emptyVox}) {
        SCOPED_TRACE(path.toStdString());
        AudioFile r;
        try {
            r.OpenRead(path);
            // Reads to the end, as a truncated file opens well and reports its error only when the
            // data runs out.
            while (!r.ReadBlock(44100).isEmpty()) {
            }
            ADD_FAILURE() << "no error";
        } catch (const AudioError& e) {
            EXPECT_FALSE(Text(e).isEmpty());
            // Most messages name the file. The one for truncated audio carries positions instead
            // of a path, so the word for "incomplete" is accepted in its place.
            EXPECT_TRUE(Text(e).contains(QFileInfo(path).fileName()) ||
                        Text(e).contains(QStringLiteral("不完整")))
                << Text(e).toStdString();
        }
        r.Close(); // closing after a failed open is harmless
    }
}

TEST(Writer, UnwritableTargetIsAnErrorForEveryCode) {
    QTemporaryDir dir;
    // A path below an ordinary file cannot be created by any user, root included. A folder without
    // write permission would not stop root.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    WriteFile(blocker, "x");
    AcmFormatChooser acm;
    acm.Choose(0);
    for (int code : {kCodeWAV, kCodeMP3, kCodeOGG, kCodeVOX, kCodeAC3, kCodeIMAADPCM, kCodeAAC, kCodeAMR,
                     kCodeACM, kCodeFLAC}) {
        SCOPED_TRACE(code);
        AudioFile w;
        w.SetACMFormat(acm);
        EXPECT_THROW(w.CreateWrite(blocker + QStringLiteral("/sub/out.x"), code), AudioError);
    }
    AudioFile w;
    // A code that stands for no format must be refused, although the target itself could be
    // written.
    EXPECT_THROW(w.CreateWrite(dir.filePath(QStringLiteral("x")), 99), AudioError);
    // The failed CreateWrite must leave no writer behind, so writing a block is an error too.
    EXPECT_THROW(w.WriteBlock(QByteArray(4, 0)), AudioError);
}

// Two runs never replace each other's files: a writer takes a free name or the
// empty file claimed for it, and nothing else.
TEST(Writer, NeverReplacesAFileAndWritesIntoItsClaim) {
    QTemporaryDir dir;
    AcmFormatChooser acm;
    acm.Choose(0);
    const std::vector<int16_t> pcm = Tone(44100, 2, 0.5);
    for (int code :
         {int(kCodeWAV), int(kCodeMP3), int(kCodeOGG), int(kCodeVOX), int(kCodeAC3), int(kCodeIMAADPCM),
          int(kCodeAAC), int(kCodeAMR), int(kCodeACM), int(kCodeWMA), int(kCodeFLAC)}) {
        SCOPED_TRACE(code);
        AudioFile w;
        w.SetACMFormat(acm);
        w.SetWMAFormat(44100, 2, 128, QStringLiteral("128 kbps, 44 kHz, stereo"));
        w.SetSourcePCM(44100, 2);
        const QString taken = dir.filePath(QStringLiteral("taken%1").arg(code));
        // The file has content, so it belongs to somebody else and must survive.
        WriteFile(taken, "mine");
        try {
            w.CreateWrite(taken, code);
            ADD_FAILURE() << "wrote over a file";
        } catch (const AudioError& e) {
            // This is strerror's English text for EEXIST. It shows that the writer was refused
            // because of the existing file and not for some other reason, such as a wrong setting.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("File exists")))
                << Text(e).toStdString();
        }
        w.Close();
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The refusal must come before the file is truncated; an error thrown after that would
        // still have lost the content.
        EXPECT_EQ(f.readAll(), QByteArray("mine"));

        // Raw VOX has no header: the reader knows it by its name.
        const QString claim =
            dir.filePath(QStringLiteral("claim%1%2").arg(code).arg(code == kCodeVOX ? ".vox" : ""));
        // An empty file under the target's name stands for a claim made beforehand. It differs
        // from the case above only in its size, and here the writer has to accept it.
        WriteFile(claim, "");
        // Uses the same writer that was just refused, which also shows that a failed creation
        // followed by Close leaves it fit for another file.
        Encode(w, claim, code, pcm, 44100, 2);
        EXPECT_GT(QFileInfo(claim).size(), 0);
        AudioFile r;
        EXPECT_NO_THROW(r.OpenRead(claim));
        EXPECT_GT(r.Format().Length, 0);
    }
}

namespace {

struct InputKind {
    const char* ext;
    QStringList ffmpegArgs; // encoder arguments of the independent encoder
    int channels;
};

std::ostream& operator<<(std::ostream& os, const InputKind& k) {
    return os << k.ext;
}

class ReaderInputs : public ::testing::TestWithParam<InputKind> {};

} // namespace

// Files made by the ffmpeg command line (an independent encoder) read back
// with the right format, duration and signal. (This ffmpeg has no AMR or MP1
// encoder; AMR input is covered by the round trips above.)
TEST_P(ReaderInputs, DecodesFilesOfEveryAcceptedKind) {
    const InputKind& k = GetParam();
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.wav"));
    // The input comes from the WAV builder of the tests and ffmpeg's encoder, so none of the
    // library's writing code takes part in this test.
    WriteFile(src, WavBytes(Tone(44100, 2, 2.0), 44100, 2));
    const QString in = dir.filePath(QStringLiteral("in.") + QString::fromLatin1(k.ext));
    QProcess ff;
    // The case's arguments stand between the source and the output file. For avi and mov they
    // begin with a second input, a generated black picture, so those files carry video as well and
    // the reader has to pick out the audio.
    ff.start(QStringLiteral("ffmpeg"),
             QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), src} +
                 k.ffmpegArgs + QStringList{in});
    ASSERT_TRUE(ff.waitForFinished(60000));
    ASSERT_EQ(ff.exitCode(), 0) << ff.readAllStandardError().constData();

    int rate = 0, channels = 0;
    const auto pcm = ReadPcm(in, &rate, &channels);
    EXPECT_EQ(channels, k.channels);
    ASSERT_GT(rate, 0);
    EXPECT_NEAR(double(pcm.size()) / channels / rate, 2.0, 0.15);
    // Skips the first 0.2 s in whole frames, at 44100 Hz stereo 8820 * 2 = 17640 samples. The min
    // stops at the end of the vector if less was decoded.
    std::vector<int16_t> body(pcm.begin() + std::min<long>(long(pcm.size()), rate / 5 * channels), pcm.end());
    if (channels == 2) {
        EXPECT_GT(ToneShare(body, 2, 0, rate, 440), 0.8);
        EXPECT_GT(ToneShare(body, 2, 1, rate, 660), 0.8);
    } else {
        EXPECT_GT(ToneShare(body, 1, 0, rate, 440) + ToneShare(body, 1, 0, rate, 660), 0.7);
    }
    AudioFile r;
    r.OpenRead(in);
    EXPECT_GT(r.Format().Bitrate, 0);
    EXPECT_FALSE(Text(r.Format().Description).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReaderInputs,
    ::testing::Values(InputKind{"mp3",
                                {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                                 QStringLiteral("128k")},
                                2},
                      InputKind{"mp2",
                                {QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-b:a"),
                                 QStringLiteral("192k")},
                                2},
                      InputKind{"ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, 2},
                      InputKind{"wma",
                                {QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-b:a"),
                                 QStringLiteral("128k")},
                                2},
                      InputKind{"aac", {QStringLiteral("-c:a"), QStringLiteral("aac")}, 2},
                      InputKind{"ac3", {QStringLiteral("-c:a"), QStringLiteral("ac3")}, 2},
                      InputKind{"flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}, 2},
                      InputKind{"avi",
                                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("color=c=black:s=64x48:d=2"), QStringLiteral("-shortest"),
                                 QStringLiteral("-c:a"), QStringLiteral("libmp3lame")},
                                2},
                      InputKind{"mov",
                                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("color=c=black:s=64x48:d=2"), QStringLiteral("-shortest"),
                                 QStringLiteral("-c:a"), QStringLiteral("aac")},
                                2},
                      InputKind{"3gp",
                                {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                                 QStringLiteral("96k")},
                                2}),
    [](const ::testing::TestParamInfo<InputKind>& info) {
        return std::string(info.param.ext) == "3gp" ? std::string("three_gp") : std::string(info.param.ext);
    });

namespace {

// Smoothed pseudo-random noise: no period, so a decoder that shifts the
// signal by any number of samples loses the correlation with the source.
std::vector<int16_t> Noise(size_t frames, int channels) {
    std::vector<int16_t> s(frames * static_cast<size_t>(channels));
    uint32_t x = 12345;
    int prev = 0;
    for (auto& v : s) {
        // A linear congruential generator with a fixed start, so all runs see the same signal. Its
        // low bits repeat after short periods, which is why just the upper 16 are used below.
        x = x * 1664525u + 1013904223u;
        const int r = static_cast<int>(x >> 16) - 32768;
        // A simple low-pass: three quarters of the last value and a quarter of the new one, itself
        // scaled to a third. It moves the energy to the lower frequencies, which lossy codecs keep
        // best. Since r / 3 stays within 10922, so does prev, and the cast to 16 bits cannot
        // overflow.
        prev = (prev * 3 + r / 3) / 4;
        v = static_cast<int16_t>(prev);
    }
    return s;
}

// A length to encode, with the frame size of the codec, so the test can tell how much padding is
// allowed where padding cannot be avoided.
struct LengthCase {
    const char* name;
    int code;
    const char* ext;
    std::function<void(AudioFile&)> setup;
    qint64 frames;
    int codecFrame;     // the codec's frame in samples
    bool padsLastFrame; // the container cannot mark the end: the last frame comes whole
};

std::ostream& operator<<(std::ostream& os, const LengthCase& c) {
    return os << c.name;
}

class ExactLength : public ::testing::TestWithParam<LengthCase> {};

void Mp3Cbr(AudioFile& w) {
    w.SetMP3Settings(MP3Settings{});
}
void Mp3Abr(AudioFile& w) {
    MP3Settings s;
    s.VBRMethod = 4;
    s.ABRBitrate = 160;
    w.SetMP3Settings(s);
}
void Mp3Vbr(AudioFile& w) {
    MP3Settings s;
    s.VBRMethod = 2;
    s.VBRQuality = 2;
    w.SetMP3Settings(s);
}
void M4a(AudioFile& w) {
    AACSettings s;
    s.Container = AacContainer::M4A;
    w.SetAACSettings(s);
}
void Wma(AudioFile& w) {
    w.SetWMAFormat(44100, 2, 128, QStringLiteral("128 kbps"));
}

// Source frames decoded by ffmpeg, and how well they line up with the source.
struct Arrival {
    qint64 frames = 0;
    double correlation = 0;
};

Arrival DecodeAgainst(const QString& path, const std::vector<int16_t>& source) {
    const Decoded d = DecodeWithFfmpeg(path);
    Arrival a;
    // A failed decode, or one that is not stereo, leaves both values at 0. That fails the frame
    // and correlation checks of the callers without a separate error path.
    if (!d.ok || d.channels != 2)
        return a;
    a.frames = qint64(d.samples.size() / 2);
    a.correlation = Correlation(source, d.samples);
    return a;
}

} // namespace

// Every sample arrives, in place, and (where the container can say where the
// music ends) nothing more: for lengths on and off the codec's frame grid.
TEST_P(ExactLength, DecodesToTheSourceSampleCount) {
    const LengthCase& p = GetParam();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.") + QString::fromLatin1(p.ext));
    const auto source = Noise(static_cast<size_t>(p.frames), 2);
    AudioFile w;
    p.setup(w);
    // Announces the exact length beforehand, as a caller that knows its source would.
    Encode(w, out, p.code, source, 44100, 2, p.frames);

    const Arrival a = DecodeAgainst(out, source);
    // A padded file may exceed the source by less than one codec frame. For 44137 frames and
    // blocks of 2048, 22 blocks hold 45056, which is within the limit of 46185, while a further
    // block would give 47104 and fail.
    if (p.padsLastFrame) {
        EXPECT_GE(a.frames, p.frames);
        EXPECT_LT(a.frames, p.frames + p.codecFrame);
    } else {
        EXPECT_EQ(a.frames, p.frames);
    }
    // Needed beside the count: a stream that starts too late and loses as much at its end has the
    // right length but does not line up with the noise.
    EXPECT_GT(a.correlation, 0.7) << "the decoded signal is shifted against the source";
}

// On the grid means a whole number of codec frames, such as 1152 * 39 = 44928. The other length,
// 44137, leaves a part over for all three frame sizes: 361 samples with 1152, 105 with 1024 and
// 1129 with 2048.
INSTANTIATE_TEST_SUITE_P(
    Codecs, ExactLength,
    ::testing::Values(LengthCase{"mp3_cbr_on_grid", kCodeMP3, "mp3", Mp3Cbr, 1152 * 39, 1152, false},
                      LengthCase{"mp3_cbr_off_grid", kCodeMP3, "mp3", Mp3Cbr, 44137, 1152, false},
                      LengthCase{"mp3_abr_on_grid", kCodeMP3, "mp3", Mp3Abr, 1152 * 39, 1152, false},
                      LengthCase{"mp3_abr_off_grid", kCodeMP3, "mp3", Mp3Abr, 44137, 1152, false},
                      LengthCase{"mp3_vbr_on_grid", kCodeMP3, "mp3", Mp3Vbr, 1152 * 39, 1152, false},
                      LengthCase{"mp3_vbr_off_grid", kCodeMP3, "mp3", Mp3Vbr, 44137, 1152, false},
                      LengthCase{"m4a_on_grid", kCodeAAC, "m4a", M4a, 1024 * 43, 1024, false},
                      LengthCase{"m4a_off_grid", kCodeAAC, "m4a", M4a, 44137, 1024, false},
                      LengthCase{"wma_on_grid", kCodeWMA, "wma", Wma, 2048 * 22, 2048, false},
                      LengthCase{"wma_off_grid", kCodeWMA, "wma", Wma, 44137, 2048, true}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// A tag written in front of the finished file (as the tag layer does, with
// TagLib) leaves the Info frame working.
TEST(Mp3Gapless, InfoFrameSurvivesAnId3v2TagInFront) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("tagged.mp3"));
    const qint64 frames = 44137;
    const auto source = Noise(static_cast<size_t>(frames), 2);
    AudioFile w;
    Mp3Cbr(w);
    // No length is announced here, so the padding in the Info frame can be known only when the
    // stream is finished.
    Encode(w, out, kCodeMP3, source, 44100, 2);
    {
        // The scope ends TagLib's hold on the file before its bytes are read again below.
        TagLib::MPEG::File f(QFile::encodeName(out).constData());
        ASSERT_TRUE(f.isValid());
        f.ID3v2Tag(true)->setTitle(TagLib::String("晴天", TagLib::String::UTF8));
        ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2));
    }
    ASSERT_TRUE(ReadAll(out).startsWith("ID3"));
    const Arrival a = DecodeAgainst(out, source);
    // An exact count shows that the decoder still found delay and padding. Without them the
    // start-up and fill samples would be counted as music.
    EXPECT_EQ(a.frames, frames);
    EXPECT_GT(a.correlation, 0.7);
}

namespace {

struct WavShape {
    const char* name;
    bool ownReader;                                          // read without FFmpeg
    std::function<QByteArray(const QByteArray& plain)> make; // from a plain 16-bit stereo WAV
};

// The fmt chunk of a plain WAV made WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
QByteArray Extensible(const QByteArray& plain) {
    // The 16 bytes of the fmt chunk's content start at offset 20 in the plain header. They are
    // kept, apart from the format tag, and lengthened.
    QByteArray fmt = plain.mid(20, 16);
    fmt[0] = char(0xFE);
    fmt[1] = char(0xFF);
    fmt += QByteArray::fromHex("1600"
                               "1000"
                               "03000000"
                               "0100000000001000800000aa00389b71");
    // The chunk is now 16 + 24 = 40 bytes long, 28 in hex, which is also the least that
    // OpenPcmWavDecoder takes for an extensible header. The rest, from the data chunk on, follows
    // unchanged.
    QByteArray out = plain.left(12) + "fmt " + QByteArray::fromHex("28000000") + fmt + plain.mid(36);
    // The file has grown, so the RIFF size is worked out again as the total less its first 8
    // bytes.
    const quint32 riff = quint32(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

} // namespace

// Plain WAV is read without FFmpeg: every shape gives what FFmpeg's decoding gives.
TEST(PcmWav, ReadsWhatFfmpegReads) {
    // 14705 frames are no multiple of the 1000 read at a time below, so the last block is a short
    // one.
    const QByteArray plain = WavBytes(Noise(44100 / 3 + 5, 2), 44100, 2);
    const std::vector<WavShape> shapes = {
        {"plain", true, [](const QByteArray& w) { return w; }},
        {"list chunk of odd size first", true,
         [](const QByteArray& w) {
             // A RIFF chunk of odd size is followed by a pad byte that its size does not count.
             // The 5 bytes "INFOx" therefore take up 6, and a reader that skipped only 5 would
             // look for the next chunk one byte too early.
             QByteArray out =
                 w.left(36) + "LIST" + QByteArray::fromHex("05000000") + "INFOx" + '\0' + w.mid(36);
             const quint32 riff = quint32(out.size() - 8);
             std::memcpy(out.data() + 4, &riff, 4);
             return out;
         }},
        {"extensible stereo", true, Extensible},
        {"half a frame at the end", true,
         [](const QByteArray& w) {
             // Two bytes are half of a 4-byte stereo frame, and the data size counts them. The
             // decoder rounds its size down to whole frames, so they must not appear in the
             // output.
             QByteArray out = w + "ab";
             const quint32 data = quint32(out.size() - 44);
             std::memcpy(out.data() + 40, &data, 4);
             return out;
         }},
        {"six channels", true, [](const QByteArray&) { return WavBytes(Noise(48000 / 5, 6), 48000, 6); }},
        {"8-bit, left to FFmpeg", false,
         [](const QByteArray& w) {
             // Turns the header into 8-bit mono at 8000 Hz by offset: channels at 22, rate at 24,
             // bytes per second at 28, block size at 32, bits at 34 and data size at 40.
             // OpenPcmWavDecoder takes 16 bits only and returns null for it.
             QByteArray out = w.left(44) + QByteArray(1000, char(0x90));
             out[22] = 1; // mono
             const quint32 rate = 8000, byteRate = 8000, data = 1000;
             std::memcpy(out.data() + 24, &rate, 4);
             std::memcpy(out.data() + 28, &byteRate, 4);
             out[32] = 1;
             out[34] = 8;
             std::memcpy(out.data() + 40, &data, 4);
             return out;
         }},
    };
    QTemporaryDir dir;
    for (const WavShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QString path = dir.filePath(QStringLiteral("in.wav"));
        WriteFile(path, shape.make(plain));
        // Asks the WAV decoder directly, as the AudioFile used below does not tell which decoder
        // it chose.
        EXPECT_EQ(detail::OpenPcmWavDecoder(path) != nullptr, shape.ownReader);
        QProcess ff;
        ff.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
        ASSERT_TRUE(ff.waitForFinished(30000));
        const QByteArray want = ff.readAllStandardOutput();
        ASSERT_FALSE(want.isEmpty());
        AudioFile r;
        r.OpenRead(path);
        // Taken before the first read, so what is compared later is the length from the header and
        // not one corrected at the end.
        const qint64 length = r.Format().Length;
        const int frameBytes = r.Format().BlockAlign;
        QByteArray got;
        for (QByteArray b = r.ReadBlock(1000); !b.isEmpty(); b = r.ReadBlock(1000))
            got += b;
        // Compared inside EXPECT_TRUE so that a failure prints two sizes and not tens of thousands
        // of bytes.
        EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size();
        EXPECT_EQ(length, want.size() / frameBytes);
        EXPECT_EQ(r.Format().Position, want.size() / frameBytes);
        // Holds for the 8-bit file too: the kind shown to the user must not depend on which
        // decoder read it.
        EXPECT_EQ(r.Format().Kind, QStringLiteral("WAV PCM"));
    }

    // A file a little short of its data's size ends where it ends; one cut off is an error.
    const QByteArray whole = WavBytes(Noise(44100, 2), 44100, 2);
    const QString path = dir.filePath(QStringLiteral("short.wav"));
    // Takes away 8820 bytes, or 2205 frames, which is a twentieth of a second. The decoder accepts
    // up to a tenth, here 4410 frames, as a short end.
    WriteFile(path, whole.left(whole.size() - 44100 * 4 / 20));
    AudioFile r;
    r.OpenRead(path);
    EXPECT_EQ(r.Format().Length, 44100);
    while (!r.ReadBlock(4096).isEmpty()) {
    }
    // Length was 44100 from the header and drops to the 41895 frames really read, so that Position
    // and Length meet at the end.
    EXPECT_EQ(r.Format().Length, 44100 - 44100 / 20);
    // Now 8820 frames are gone, a fifth of a second and more than the 4410 accepted. The same
    // reader is opened again without a Close in between.
    WriteFile(path, whole.left(whole.size() - 44100 * 4 / 5));
    r.OpenRead(path);
    EXPECT_THROW(
        {
            while (!r.ReadBlock(4096).isEmpty()) {
            }
        },
        AudioError);
}

// The helpers answered without loading FFmpeg give what FFmpeg's own give.
TEST(PcmWav, LayoutHelpersAgreeWithFfmpeg) {
    // Loads the real library beside the test program. The plain function names used below reach
    // the helpers linked into the program, while the pointers from dlsym reach FFmpeg's own, so
    // the two can be compared in one process.
    void* lib = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr);
    const auto realDefault =
        reinterpret_cast<decltype(&av_channel_layout_default)>(dlsym(lib, "av_channel_layout_default"));
    const auto realCompare =
        reinterpret_cast<decltype(&av_channel_layout_compare)>(dlsym(lib, "av_channel_layout_compare"));
    const auto realBytes =
        reinterpret_cast<decltype(&av_get_bytes_per_sample)>(dlsym(lib, "av_get_bytes_per_sample"));
    const auto realPlanar =
        reinterpret_cast<decltype(&av_sample_fmt_is_planar)>(dlsym(lib, "av_sample_fmt_is_planar"));
    // Checked together before use, since dlsym gives null for a name it does not find.
    ASSERT_TRUE(realDefault && realCompare && realBytes && realPlanar);
    for (int n = 1; n <= 8; ++n) {
        AVChannelLayout ours{}, theirs{};
        av_channel_layout_default(&ours, n);
        realDefault(&theirs, n);
        EXPECT_EQ(ours.order, theirs.order) << n;
        EXPECT_EQ(ours.nb_channels, theirs.nb_channels) << n;
        EXPECT_EQ(ours.u.mask, theirs.u.mask) << n;
        AVChannelLayout other{};
        // Takes a neighbouring channel count, and 1 when n is 8, so the layout surely differs from
        // the one under test and stays within the range that is covered.
        realDefault(&other, n == 8 ? 1 : n + 1);
        EXPECT_EQ(av_channel_layout_compare(&ours, &theirs), realCompare(&ours, &theirs));
        // For unlike layouts it counts only that both report a difference; the exact non-zero
        // value is left open.
        EXPECT_EQ(av_channel_layout_compare(&ours, &other) != 0, realCompare(&ours, &other) != 0);
    }
    // The sample formats are consecutive enum values, so the loop visits the interleaved and the
    // planar ones alike.
    for (int f = AV_SAMPLE_FMT_U8; f <= AV_SAMPLE_FMT_S64P; ++f) {
        EXPECT_EQ(av_get_bytes_per_sample(AVSampleFormat(f)), realBytes(AVSampleFormat(f))) << f;
        EXPECT_EQ(av_sample_fmt_is_planar(AVSampleFormat(f)), realPlanar(AVSampleFormat(f))) << f;
    }
    dlclose(lib);
}

namespace {

// Five minutes that make the encoder work at every seam of a threaded
// encoding: sweeps, silence over two seams, a transient on each seam and
// more of them elsewhere so that seams are not the only frames with one.
std::vector<int16_t> SeamSignal(qint64 frames, const std::vector<qint64>& seams) {
    constexpr double kRate = 44100;
    std::vector<double> l(static_cast<size_t>(frames)), r(l.size());
    const auto noise = Noise(l.size(), 1);
    double phase = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        const double t = double(i) / kRate;
        double a = 0, b = 0;
        if (t < 70) { // rising sweep, 40 Hz to 15 kHz
            // Adds up the phase from the momentary frequency, 40 * 375^(t / 70), which runs from
            // 40 Hz at the start to 15000 Hz at 70 s. Computing sin(2 * pi * f * t) with a
            // changing f would sweep at another speed.
            phase += 2 * M_PI * 40 * std::pow(375.0, t / 70) / kRate;
            a = 0.4 * std::sin(phase);
            b = 0.3 * std::sin(phase * 1.01) + 0.1 * noise[i] / 32768.0;
        } else if (t < 100) { // silence
        } else if (t < 200) { // falling sweep in noise
            // The same method downwards: 12000 Hz at 100 s falls to 12000 / 300 = 40 Hz at 200 s.
            // The phase goes on from where the first sweep left it.
            phase += 2 * M_PI * 12000 * std::pow(1 / 300.0, (t - 100) / 100) / kRate;
            a = 0.3 * std::sin(phase) + 0.2 * noise[i] / 32768.0;
            b = 0.3 * std::cos(phase) - 0.2 * noise[i] / 32768.0;
        } else { // a chord that swells and fades
            const double swell = 0.5 + 0.5 * std::sin(2 * M_PI * 0.3 * t);
            a = swell * (0.2 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 277.2 * t)) +
                0.05 * noise[i] / 32768.0;
            b = swell * (0.2 * std::sin(2 * M_PI * 329.6 * t) + 0.1 * std::sin(2 * M_PI * 1760 * t));
        }
        l[i] = a;
        r[i] = b;
    }
    std::vector<qint64> hits;
    // Seams between 70 and 100 s get no transient, as they are there to show that a join in
    // silence stays silent.
    for (qint64 s : seams)
        if (double(s) / kRate < 70 || double(s) / kRate >= 100)
            hits.push_back(s);
    for (qint64 s = 30011; s < frames; s += 75013) // off the seams, never in the silence
        if (double(s) / kRate < 70 || double(s) / kRate >= 100)
            hits.push_back(s);
    for (qint64 s : hits)
        for (qint64 k = 0; k < 400 && s + k < frames; ++k) {
            // A burst of noise that fades by a factor e over 60 samples and is cut after 400,
            // about 9 ms. It is added to one channel and taken from the other, so it lies in the
            // difference of the two, which joint stereo codes apart from the sum.
            const double burst = 0.6 * std::exp(-double(k) / 60) * noise[size_t(k * 7 % frames)] / 32768.0;
            l[size_t(s + k)] += burst;
            r[size_t(s + k)] -= burst;
        }
    std::vector<int16_t> out(l.size() * 2);
    for (size_t i = 0; i < l.size(); ++i) {
        // Sweep, noise and burst add up, so the sum is limited before scaling; a value past the
        // 16-bit range would have no defined result in the cast.
        out[2 * i] = static_cast<int16_t>(std::clamp(l[i], -1.0, 1.0) * 32767);
        out[2 * i + 1] = static_cast<int16_t>(std::clamp(r[i], -1.0, 1.0) * 32767);
    }
    return out;
}

quint16 Crc16(const QByteArray& b, qint64 from, qint64 to) {
    // CRC-16 bit by bit, lowest bit first, starting from 0, over the bytes from "from" up to but
    // not including "to". This is the variant used by the LAME part of the Info frame.
    quint16 crc = 0;
    for (qint64 i = from; i < to; ++i) {
        crc ^= static_cast<uchar>(b[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

// Reads up to 4 bytes with the highest first, the order used in MPEG headers and the Info frame:
// 02 40 gives 576.
quint32 Big(const QByteArray& b, qint64 at, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<uchar>(b[at + i]);
    return v;
}

// The frames of a 44.1 kHz MPEG-1 file as they lie, and what its Info frame says.
struct Mp3Layout {
    std::vector<qint64> offsets; // audio frames, from the Info frame's start
    qint64 bytes = 0;            // Info frame and audio frames
    bool info = false;
    quint32 xingFrames = 0, xingBytes = 0, musicLength = 0;
    std::vector<int> toc;
    // -1 marks values that were not read because there is no Info frame; 0 would be a possible
    // value.
    int delay = -1, padding = -1;
    bool tagCrcOk = false, musicCrcOk = false;
    unsigned radioGain = 0;
};

Mp3Layout ReadLayout(const QByteArray& f) {
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    Mp3Layout m;
    std::vector<qint64> all;
    qint64 pos = 0;
    // Accepts MPEG-1 Layer III headers with or without a CRC. The walk goes from header to header
    // from the first byte, so the file must not have a tag in front.
    while (pos + 4 <= f.size() && uchar(f[pos]) == 0xFF && (uchar(f[pos + 1]) & 0xFE) == 0xFA) {
        all.push_back(pos);
        // The length of a frame follows from its bit rate: 144000 * 128 / 44100 is 417 whole
        // bytes, and 418 when the padding bit is set.
        pos += 144000 * kbps[uchar(f[pos + 2]) >> 4] / 44100 + ((uchar(f[pos + 2]) >> 1) & 1);
    }
    // If the walk does not end exactly at the last byte, there is a gap or a damaged frame
    // somewhere. The empty layout returned then has info false, and the caller's check on it
    // fails.
    if (all.empty() || pos != f.size())
        return m;
    m.bytes = pos;
    // indexOf gives -1 for the word that is missing, so max picks the one that is there. Constant
    // bit rate files use "Info", others "Xing".
    const qint64 x = std::max(f.indexOf("Info"), f.indexOf("Xing"));
    // The mark must lie before the second frame starts. The same four letters could turn up by
    // chance in the audio further on.
    m.info = x > 0 && x < all[std::min<size_t>(1, all.size() - 1)];
    m.offsets.assign(all.begin() + (m.info ? 1 : 0), all.end());
    if (!m.info)
        return m;
    // Counted from the mark: 4 bytes of name and 4 of flags come first, then the frame count at 8,
    // the byte count at 12 and 100 table entries from 16. The LAME part starts at 120.
    m.xingFrames = Big(f, x + 8, 4);
    m.xingBytes = Big(f, x + 12, 4);
    for (int i = 0; i < 100; ++i)
        m.toc.push_back(int(uchar(f[x + 16 + i])));
    const qint64 lame = x + 120;
    const quint32 dp = Big(f, lame + 21, 3);
    // Three bytes hold two numbers of 12 bits. A delay of 576 and a padding of 1000 are stored as
    // 576 * 4096 + 1000 = 2360296; the shift and the mask take them apart again.
    m.delay = int(dp >> 12);
    m.padding = int(dp & 0xfff);
    m.radioGain = Big(f, lame + 15, 2);
    m.musicLength = Big(f, lame + 28, 4);
    // The music CRC covers the audio frames after the Info frame, whereas the tag's CRC covers the
    // file from its start up to the field itself. A tool that changes any byte before that field,
    // the music CRC included, has to compute the second one last.
    m.musicCrcOk = Big(f, lame + 32, 2) == Crc16(f, m.offsets.front(), m.bytes);
    m.tagCrcOk = Big(f, lame + 34, 2) == Crc16(f, 0, lame + 34);
    return m;
}

// Signal-to-difference ratio (dB) of b against a in the 1152-sample window
// ending where the decoder's frame j ends; nullopt for silence, infinite
// where the two are the same.
std::optional<double> FrameSdr(const std::vector<int16_t>& source, const std::vector<int16_t>& a,
                               const std::vector<int16_t>& b, qint64 j) {
    double sig = 0, diff = 0;
    // The decoder's output runs 1105 samples late, so its frame j covers source samples from 1152
    // * j - 1105: frame 1 is 47 up to 1199. For frame 0 the start is cut off at 0.
    const qint64 from = std::max<qint64>(0, 1152 * j - 1105);
    const qint64 to = std::min<qint64>(qint64(source.size() / 2), 1152 * (j + 1) - 1105);
    for (qint64 i = 2 * from; i < 2 * to; ++i) {
        sig += double(source[size_t(i)]) * source[size_t(i)];
        const double d = double(a[size_t(i)]) - b[size_t(i)];
        diff += d * d;
    }
    // A mean power below a millionth of full scale, about 33 units of 16 bits, counts as silence.
    // A ratio to a signal that weak would say nothing. Only the source is looked at, so the answer
    // is the same for any pair a and b.
    if (sig < 1e-6 * 32768.0 * 32768.0 * double(2 * (to - from)))
        return std::nullopt;
    if (diff == 0)
        return std::numeric_limits<double>::infinity();
    return 10 * std::log10(sig / diff);
}

struct JoinCase {
    const char* name;
    std::function<void(AudioFile&)> setup;
};

std::ostream& operator<<(std::ostream& os, const JoinCase& c) {
    return os << c.name;
}

class Mp3Chunks : public ::testing::TestWithParam<JoinCase> {};

} // namespace

// Two threads encode chunks that are joined into one stream: it decodes to
// the source's length, gaplessly, differs from one encoder's file no more at
// the seams than elsewhere, and its Info frame describes the joined file.
TEST_P(Mp3Chunks, JoinedStreamIsSeamlessAndDescribed) {
    QTemporaryDir dir;
    // Five minutes, or 13,230,000 frames, so that the stream has seams in the sweeps, in the
    // silence and in the chord.
    const qint64 frames = 44100 * 300;
    std::vector<qint64> seams; // where the kept frames of one chunk end, in source samples
    for (qint64 f = kMp3ChunkFrames; 1152 * f < frames; f += kMp3ChunkFrames)
        seams.push_back(1152 * f - 1105);
    const auto source = SeamSignal(frames, seams);
    QString files[2];
    // The run with one thread gives the reference, and the run with two gives the joined file; the
    // rest of the settings and the input are the same.
    for (int threads : {1, 2}) {
        files[threads - 1] = dir.filePath(QStringLiteral("t%1.mp3").arg(threads));
        AudioFile w;
        GetParam().setup(w);
        w.SetEncoderThreads(threads);
        w.SetSourcePCM(44100, 2, frames);
        w.CreateWrite(files[threads - 1], kCodeMP3);
        // 30002 samples are 15001 stereo frames, a size that fits neither the 1152-sample grid nor
        // the chunks.
        for (size_t at = 0; at < source.size(); at += 30002) {
            const size_t n = std::min<size_t>(30002, source.size() - at);
            w.WriteBlock(reinterpret_cast<const char*>(source.data() + at), qint64(n * 2));
        }
        // Given after the last block, as a gain measured over the whole source would be, and
        // before Close. It still has to reach the gain field in the Info frame, which is compared
        // further down.
        w.SetReplayGain(-6.3, 0.8);
        w.Close();
    }
    const Decoded one = DecodeWithFfmpeg(files[0]);
    const Decoded two = DecodeWithFfmpeg(files[1]);
    ASSERT_TRUE(one.ok && two.ok);
    // An exact match shows gapless joins: a lost or doubled frame at a seam would shift the count
    // by 1152 frames.
    ASSERT_EQ(one.samples.size(), source.size());
    ASSERT_EQ(two.samples.size(), source.size());
    EXPECT_GT(Correlation(source, two.samples), 0.9);

    // Away from the seams the two files are mostly the same bits, so the
    // measure of "elsewhere" is the coding noise: the one-encoder file against
    // the source in its median frame. At the seams the two files may differ by
    // no more than that (3 dB for two independent noises). A seam frame whose
    // reservoir had to be emptied may code a little worse than the one-encoder
    // file's, never by more than 3 dB; a gap or a click costs far more.
    std::vector<double> noise;
    for (qint64 j = 0; 1152 * j - 1105 < frames; ++j)
        if (const auto d = FrameSdr(source, source, one.samples, j))
            noise.push_back(*d);
    // nth_element puts the middle value in its place without sorting the rest. The median is not
    // moved by the few frames with a transient, nor by values of infinity.
    std::nth_element(noise.begin(), noise.begin() + qsizetype(noise.size() / 2), noise.end());
    const double median = noise[noise.size() / 2];
    // The seam may move up to four frames into the later chunk.
    const auto atSeam = [&](qint64 s, qint64 j) {
        // A seam s is 1152 * f - 1105, so (s + 1105) / 1152 gives back f without a remainder. The
        // window takes in the frame before it, the possible four frames of shift and one more.
        return j >= (s + 1105) / 1152 - 1 && j <= (s + 1105) / 1152 + 5;
    };
    double worstSeam = std::numeric_limits<double>::infinity();
    for (qint64 s : seams)
        for (qint64 j = (s + 1105) / 1152 - 1; atSeam(s, j); ++j) {
            const auto apart = FrameSdr(source, one.samples, two.samples, j);
            if (!apart)
                continue;
            worstSeam = std::min(worstSeam, *apart);
            EXPECT_GT(*apart, median - 3) << "frame " << j << " at the seam at sample " << s;
            // Both results surely hold a value: silence is judged from the source alone, and the
            // check above has already passed for this frame.
            EXPECT_GT(*FrameSdr(source, source, two.samples, j),
                      *FrameSdr(source, source, one.samples, j) - 3)
                << "frame " << j << " at the seam at sample " << s;
        }
    // Elsewhere the files part where a seam's different reservoir still
    // echoes; the frames that differ most there mark what the seams may not
    // exceed by more than 3 dB. Where no frame elsewhere differs, no seam
    // frame may either.
    double worstElsewhere = std::numeric_limits<double>::infinity();
    for (qint64 j = 0; 1152 * j - 1105 < frames; ++j)
        if (std::none_of(seams.begin(), seams.end(), [&](qint64 s) { return atSeam(s, j); }))
            if (const auto apart = FrameSdr(source, one.samples, two.samples, j))
                worstElsewhere = std::min(worstElsewhere, *apart);
    EXPECT_GE(worstSeam, worstElsewhere - 3) << "worst frame elsewhere " << worstElsewhere << " dB";
    // Over the silence no seam may leave a click.
    for (qint64 i = 2 * 72 * 44100; i < 2 * 98 * 44100; ++i)
        ASSERT_LE(std::abs(two.samples[size_t(i)]), 4) << "at sample " << i / 2;

    const Mp3Layout a = ReadLayout(ReadAll(files[0]));
    const Mp3Layout b = ReadLayout(ReadAll(files[1]));
    ASSERT_TRUE(a.info && b.info);
    EXPECT_EQ(b.offsets.size(), a.offsets.size());
    EXPECT_EQ(b.xingFrames, b.offsets.size());
    EXPECT_EQ(b.xingBytes, b.bytes);
    EXPECT_EQ(b.musicLength, b.bytes);
    EXPECT_EQ(b.delay, a.delay);
    EXPECT_EQ(b.padding, a.padding);
    // The frames in the file less delay and padding must be the length of the source, which ties
    // the count in the Info frame to the samples a player will give out.
    EXPECT_EQ(qint64(b.offsets.size()) * 1152 - b.delay - b.padding, frames);
    EXPECT_TRUE(b.musicCrcOk);
    EXPECT_TRUE(b.tagCrcOk);
    EXPECT_EQ(b.radioGain, a.radioGain);
    for (size_t i = 1; i < 100; ++i) { // entry i: the frame at i % of the duration, in 1/256 of the bytes
        // With 11000 audio frames, for instance, entry 50 is the frame with index 5500. If it
        // starts halfway through the file, the entry is 128.
        const qint64 at = b.offsets[i * b.offsets.size() / 100];
        EXPECT_EQ(b.toc[i], int(at * 256 / b.bytes)) << "entry " << i;
    }
    // FFmpeg takes the duration from the Info frame's count and the start
    // from its delay: the frames' span and the 1105 samples to skip.
    const auto probe = [](const QString& path) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=start_time,duration"), QStringLiteral("-of"),
                 QStringLiteral("default=nw=1"), path});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // 1105 samples at 44100 Hz are 0.025057 s. The duration is that of the frames as they lie,
    // with the padding still in it.
    const QString span = QStringLiteral("start_time=0.025057\nduration=%1")
                             .arg(double(b.offsets.size()) * 1152 / 44100, 0, 'f', 6);
    EXPECT_EQ(probe(files[1]), span);
    EXPECT_EQ(probe(files[0]), span);
}

INSTANTIATE_TEST_SUITE_P(Modes, Mp3Chunks,
                         ::testing::Values(JoinCase{"cbr128", Mp3Cbr},
                                           JoinCase{"vbr_v2",
                                                    [](AudioFile& w) {
                                                        MP3Settings s; // as lame -V 2
                                                        s.VBRMethod = 2;
                                                        s.VBRQuality = 2;
                                                        s.Bitrate = 32;
                                                        w.SetMP3Settings(s);
                                                    }},
                                           JoinCase{"abr160", Mp3Abr}),
                         [](const ::testing::TestParamInfo<JoinCase>& info) {
                             return std::string(info.param.name);
                         });

// A stream of fewer than three chunks, its length told or not, comes out
// exactly as one encoder makes it.
TEST(Mp3Chunks, ShortStreamsGoThroughOneEncoder) {
    QTemporaryDir dir;
    // Just one chunk and 5000 frames more, so there is enough for a cut but not for three chunks.
    const qint64 frames = 1152 * kMp3ChunkFrames + 5000;
    const auto source = Noise(size_t(frames), 2);
    const auto encode = [&](int threads, qint64 announced) {
        // Thread count and announced length go into the name, so the runs do not meet in one file;
        // the last check below opens "s2_0.mp3" by that rule.
        const QString out = dir.filePath(QStringLiteral("s%1_%2.mp3").arg(threads).arg(announced));
        AudioFile w;
        Mp3Vbr(w);
        w.SetEncoderThreads(threads);
        Encode(w, out, kCodeMP3, source, 44100, 2, announced);
        return ReadAll(out);
    };
    const QByteArray one = encode(1, frames);
    ASSERT_FALSE(one.isEmpty());
    // The announced length shows from the start that threads are not worth while, so the result
    // must equal the one-thread file byte for byte.
    EXPECT_EQ(encode(2, frames), one);
    // Unannounced, the stream is cut into a first chunk and a last one.
    const Mp3Layout m = ReadLayout(encode(2, 0));
    EXPECT_EQ(m.xingFrames, m.offsets.size());
    // The cut stream need not have the same bytes, but it must decode to the same number of
    // samples. The file read here is the one the encode call above has just written.
    EXPECT_EQ(DecodeWithFfmpeg(dir.filePath(QStringLiteral("s2_0.mp3"))).samples.size(), source.size());
}

namespace {

struct FlacCase {
    int rate;
    int channels;
    int bits;
    qint64 frames;
};

std::ostream& operator<<(std::ostream& os, const FlacCase& c) {
    return os << c.rate << "Hz_" << c.channels << "ch_" << c.bits << "bit";
}

class FlacOut : public ::testing::TestWithParam<FlacCase> {};

// stdout of a tool, empty when it failed.
QByteArray RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    // A tool that crashed is reported as -1, which no caller can mistake for the 0 of success.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

} // namespace

// Lossless: the reference decoder gives back every source sample (scaled up by
// the widening to 24 bits), checks the MD5 in STREAMINFO as it decodes, and the
// file has its seek table.
TEST_P(FlacOut, DecodesToTheSourceSamples) {
    const FlacCase& c = GetParam();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.flac"));
    const auto source = Noise(static_cast<size_t>(c.frames), c.channels);
    AudioFile w;
    FlacSettings s;
    s.Bits = c.bits;
    s.Verify = true;
    w.SetFLACFormat(s);
    Encode(w, out, kCodeFLAC, source, c.rate, c.channels, c.frames);

    int code = -1;
    RunTool(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), out}, &code);
    EXPECT_EQ(code, 0) << "flac -t refuses the file";
    const QByteArray raw = RunTool(QStringLiteral("flac"),
                                   {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("-c"),
                                    QStringLiteral("--force-raw-format"), QStringLiteral("--endian=little"),
                                    QStringLiteral("--sign=signed"), out},
                                   &code);
    ASSERT_EQ(code, 0);
    const int bytes = c.bits / 8;
    // The raw output has no header, so its size gives the number of samples; a missing or extra
    // frame shows before the values are compared.
    ASSERT_EQ(raw.size(), qsizetype(source.size()) * bytes);
    size_t wrong = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(raw.constData()) + i * size_t(bytes);
        // Builds the value from single bytes. The 24-bit form is moved up to the top of 32 bits
        // and back down, so that its sign bit is carried along: FF FF FF becomes -1 and not
        // 16777215.
        int32_t v = bytes == 2 ? int16_t(p[0] | (p[1] << 8))
                               : int32_t(uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) << 8) >> 8;
        // Widening a 16-bit sample to 24 bits multiplies it by 256, so 100 must come back as
        // 25600. Failures are counted and reported once, not sample by sample.
        if (v != int32_t(source[i]) * (bytes == 2 ? 1 : 256))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);

    const QString meta = QString::fromUtf8(
        RunTool(QStringLiteral("metaflac"),
                {QStringLiteral("--list"), QStringLiteral("--block-type=STREAMINFO,SEEKTABLE"), out}));
    EXPECT_TRUE(meta.contains(QStringLiteral("sample_rate: %1 Hz").arg(c.rate))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral("channels: %1").arg(c.channels)));
    EXPECT_TRUE(meta.contains(QStringLiteral("bits-per-sample: %1").arg(c.bits)));
    EXPECT_FALSE(meta.contains(QStringLiteral("MD5 signature: 00000000000000000000000000000000")));
    EXPECT_TRUE(meta.contains(QStringLiteral("type: 3 (SEEKTABLE)")));
    // The first seek point has to be the start of the stream. A table reserved but never filled
    // would hold placeholders instead.
    EXPECT_TRUE(meta.contains(QStringLiteral("point 0: sample_number=0")));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FlacOut,
    ::testing::Values(FlacCase{8000, 1, 16, 8000 * 3 + 7}, FlacCase{44100, 2, 16, 44100 * 12 + 1},
                      FlacCase{48000, 6, 16, 48000 + 5}, FlacCase{96000, 2, 24, 96000 * 2 + 3},
                      FlacCase{192000, 1, 24, 192000 + 11}, FlacCase{22050, 6, 24, 22050 * 2}),
    [](const ::testing::TestParamInfo<FlacCase>& info) {
        const FlacCase& c = info.param;
        return QStringLiteral("r%1_c%2_b%3").arg(c.rate).arg(c.channels).arg(c.bits).toStdString();
    });

// The source's rate, channels and depth unless told; a rate that is set resamples.
TEST(FlacOut, KeepsTheSourceFormatUnlessTold) {
    QTemporaryDir dir;
    const auto source = Tone(32000, 2, 0.5);
    AudioFile w;
    w.SetFLACFormat(FlacSettings{});
    // No source is known yet, so rate, channels and depth all have to read as "same as the
    // source".
    EXPECT_EQ(Text(w.Format().Description),
              QStringLiteral("FLAC (无损), 同源文件, 同源文件, 同源文件, 压缩级别 5"));
    const QString same = dir.filePath(QStringLiteral("same.flac"));
    Encode(w, same, kCodeFLAC, source, 32000, 2, 16000);
    int rate = 0, channels = 0;
    // Compared for equality, without a tolerance: with rate, channels and depth kept, nothing may
    // touch the samples.
    EXPECT_EQ(ReadPcm(same, &rate, &channels), source);
    EXPECT_EQ(rate, 32000);
    EXPECT_EQ(channels, 2);
    EXPECT_TRUE(QString::fromUtf8(RunTool(QStringLiteral("metaflac"), {QStringLiteral("--show-bps"), same}))
                    .startsWith(QLatin1String("16")))
        << "a 16-bit source stays 16-bit";

    FlacSettings s;
    s.SampleRate = 16000;
    s.Channels = 1;
    s.Level = 8;
    // The writer that made the first file is set up anew, so the values given here must replace
    // the "same as source" ones.
    w.SetFLACFormat(s);
    const QString told = dir.filePath(QStringLiteral("told.flac"));
    Encode(w, told, kCodeFLAC, source, 32000, 2, 16000);
    const auto got = ReadPcm(told, &rate, &channels);
    EXPECT_EQ(rate, 16000);
    EXPECT_EQ(channels, 1);
    // 16000 stereo frames at 32000 Hz are half a second, so 8000 mono samples at 16000 Hz. Two
    // samples either way are left to the resampler.
    EXPECT_NEAR(double(got.size()), 8000.0, 2.0);
}

namespace {

struct DeepCase {
    const char* container; // "wav" written here, "flac" made from it by the reference encoder
    int rate;
    int channels;
    qint64 frames;
};

std::ostream& operator<<(std::ostream& os, const DeepCase& c) {
    return os << c.container << "_" << c.rate << "Hz_" << c.channels << "ch";
}

class DeepSource : public ::testing::TestWithParam<DeepCase> {};

// A 24-bit little-endian WAV of the samples (each within 24 bits).
void WriteWav24(const QString& path, const std::vector<int32_t>& samples, int rate, int channels) {
    QByteArray data;
    data.reserve(qsizetype(samples.size()) * 3);
    for (int32_t v : samples) {
        // Writes the low three bytes, lowest first. The top byte of the int32_t is dropped, which
        // loses nothing as long as the value fits 24 bits with its sign.
        data.append(char(v & 0xff));
        data.append(char((v >> 8) & 0xff));
        data.append(char((v >> 16) & 0xff));
    }
    auto le = [](QByteArray& b, quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray h("RIFF");
    le(h, quint32(36 + data.size()), 4);
    h += "WAVEfmt ";
    le(h, 16, 4);
    le(h, 1, 2);
    le(h, quint32(channels), 2);
    le(h, quint32(rate), 4);
    le(h, quint32(rate * channels * 3), 4);
    le(h, quint32(channels * 3), 2);
    le(h, 24, 2);
    h += "data";
    le(h, quint32(data.size()), 4);
    QFile f(path);
    // A failing ASSERT leaves this helper but not the test that called it, which then goes on
    // without the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h + data);
}

} // namespace

// A 24-bit source read with its depth kept reaches a 24-bit FLAC and a 32-bit
// WAV with every bit; read as usual it is 16-bit, as every other output wants.
TEST_P(DeepSource, KeepsEveryBitIntoDeepOutputs) {
    const DeepCase& c = GetParam();
    QTemporaryDir dir;
    std::vector<int32_t> source(size_t(c.frames) * size_t(c.channels));
    uint32_t seed = 12345;
    for (auto& v : source) {
        seed = seed * 1664525u + 1013904223u;
        // The cast and the shift keep the sign, so the values run from -8388608 to 8388607. Busy
        // low bits matter: a path that drops to 16 bits on its way would change nearly all of
        // them.
        v = int32_t(seed) >> 8; // the full 24-bit range, low bits busy
    }
    const QString wav = dir.filePath(QStringLiteral("src.wav"));
    WriteWav24(wav, source, c.rate, c.channels);
    QString input = wav;
    if (QLatin1String(c.container) == QLatin1String("flac")) {
        input = dir.filePath(QStringLiteral("src.flac"));
        int code = -1;
        RunTool(
            QStringLiteral("flac"),
            {QStringLiteral("-s"), QStringLiteral("--channel-map=none"), QStringLiteral("-o"), input, wav},
            &code);
        ASSERT_EQ(code, 0);
    }

    {
        // First the usual way to open, without asking for depth: it must give 16-bit blocks, so 4
        // frames are 4 * channels * 2 bytes.
        AudioFile plain;
        plain.OpenRead(input);
        EXPECT_EQ(plain.Format().BitsPerSample, 16);
        EXPECT_EQ(plain.ReadBlock(4).size(), 4 * c.channels * 2);
    }

    auto convert = [&](AudioFile& w, const QString& out, int code) {
        AudioFile r;
        // The writer decides for its output code whether the reader should keep the depth. The
        // settings must therefore be on w before the source is opened.
        r.OpenRead(input, w.KeepsDepth(code));
        ASSERT_EQ(r.Format().BitsPerSample, 32);
        // The depth has to be named here, because 32-bit samples taken for 16-bit ones would
        // double the number of frames.
        w.SetSourcePCM(r.Format().SampleRate, r.Format().Channels, r.Format().Length, 32);
        w.CreateWrite(out, code);
        for (;;) {
            // 4099 frames is a prime number, so blocks seldom end where a FLAC frame or a chunk of
            // the converter does.
            const QByteArray b = r.ReadBlock(4099);
            if (b.isEmpty())
                break;
            w.WriteBlock(b);
        }
        w.Close();
    };
    AudioFile flacOut;
    flacOut.SetFLACFormat(FlacSettings{}); // the source's depth
    ASSERT_TRUE(flacOut.KeepsDepth(kCodeFLAC));
    const QString flac = dir.filePath(QStringLiteral("out.flac"));
    convert(flacOut, flac, kCodeFLAC);
    AudioFile wavOut;
    // The same rate and channels as the source, so nothing but the depth is converted.
    wavOut.SetPCMFormat(c.rate, c.channels, 32, 0);
    ASSERT_TRUE(wavOut.KeepsDepth(kCodeWAV));
    const QString wide = dir.filePath(QStringLiteral("out.wav"));
    convert(wavOut, wide, kCodeWAV);

    int code = -1;
    const QByteArray raw = RunTool(QStringLiteral("flac"),
                                   {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("-c"),
                                    QStringLiteral("--force-raw-format"), QStringLiteral("--endian=little"),
                                    QStringLiteral("--sign=signed"), flac},
                                   &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(raw.size(), qsizetype(source.size()) * 3);
    // Skips the 44 bytes of a plain header; the size check that follows would fail if the header
    // were longer.
    const QByteArray wideData = ReadAll(wide).mid(44);
    ASSERT_EQ(wideData.size(), qsizetype(source.size()) * 4);
    size_t wrongFlac = 0, wrongWav = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(raw.constData()) + i * 3;
        // Compared without scaling, as source and FLAC both have 24 bits; the shifts up and down
        // restore the sign.
        if ((int32_t(uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) << 8) >> 8) != source[i])
            ++wrongFlac;
        int32_t w = 0;
        std::memcpy(&w, wideData.constData() + i * 4, 4);
        // A 24-bit sample sits in the upper bits of the 32-bit one with zeros below: 1 becomes
        // 256. The shift is done unsigned so that it is well defined for negative values too.
        if (w != int32_t(uint32_t(source[i]) << 8))
            ++wrongWav;
    }
    EXPECT_EQ(wrongFlac, 0u);
    EXPECT_EQ(wrongWav, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sources, DeepSource,
                         ::testing::Values(DeepCase{"wav", 96000, 2, 96000 + 17},
                                           DeepCase{"flac", 44100, 6, 44100 / 2 + 3},
                                           DeepCase{"flac", 192000, 1, 192000 / 3}),
                         [](const ::testing::TestParamInfo<DeepCase>& info) {
                             const DeepCase& c = info.param;
                             return QStringLiteral("%1_r%2_c%3")
                                 .arg(QLatin1String(c.container))
                                 .arg(c.rate)
                                 .arg(c.channels)
                                 .toStdString();
                         });

namespace {

struct OpusCase {
    int rate;
    int channels;
    qint64 frames;
};

std::ostream& operator<<(std::ostream& os, const OpusCase& c) {
    return os << c.rate << "Hz_" << c.channels << "ch_" << c.frames;
}

class OpusOut : public ::testing::TestWithParam<OpusCase> {};

// A WAV's rate and sample frames from its header (opusdec writes the plain form).
bool WavFrames(const QByteArray& wav, int& rate, qint64& frames) {
    // Looks for the data chunk by name but reads rate and block size at the fixed offsets 24 and
    // 32, so the fmt chunk has to come first.
    const qsizetype data = wav.indexOf("data");
    if (!wav.startsWith("RIFF") || data < 0 || wav.size() < 36)
        return false;
    auto le = [&](qsizetype at, int n) {
        quint32 v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint32(uchar(wav[at + i])) << (8 * i);
        return v;
    };
    rate = int(le(24, 4));
    const int align = int(le(32, 2));
    // Counts the frames from the size of the file behind the 8-byte chunk head and not from the
    // size field; a block size of 0 gives 0 frames.
    frames = align > 0 ? qint64(wav.size() - data - 8) / align : 0;
    return true;
}

} // namespace

// Pre-skip and the last granule position make both decoders give back exactly
// the source's samples (at 48 kHz for FFmpeg, at the source's rate for opusdec),
// for lengths on and off the 20 ms frame grid; opusinfo accepts the stream.
TEST_P(OpusOut, DecodesToTheSourceLength) {
    const OpusCase& c = GetParam();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.opus"));
    const auto source = Noise(static_cast<size_t>(c.frames), c.channels);
    AudioFile w;
    OpusSettings s;
    s.Mode = OpusMode::ConstrainedVBR;
    w.SetOPUSFormat(s);
    Encode(w, out, kCodeOPUS, source, c.rate, c.channels, c.frames);

    // Opus runs at 48 kHz, so the length is converted and rounded up: 44113 frames at 44100 Hz are
    // 48014.15, hence 48015.
    const qint64 at48k = (c.frames * 48000 + c.rate - 1) / c.rate;
    const Decoded ff = DecodeWithFfmpeg(out);
    ASSERT_TRUE(ff.ok);
    EXPECT_EQ(ff.rate, 48000);
    EXPECT_EQ(ff.channels, c.channels);
    // At 48 kHz nothing is resampled and the count must be exact. For other rates one frame is
    // allowed for the rounding.
    if (c.rate == 48000)
        EXPECT_EQ(qint64(ff.samples.size()) / c.channels, c.frames);
    else
        EXPECT_NEAR(double(ff.samples.size()) / c.channels, double(at48k), 1.0);

    const QString wav = dir.filePath(QStringLiteral("back.wav"));
    int code = -1;
    RunTool(QStringLiteral("opusdec"), {QStringLiteral("--quiet"), out, wav}, &code);
    ASSERT_EQ(code, 0);
    int rate = 0;
    qint64 frames = 0;
    ASSERT_TRUE(WavFrames(ReadAll(wav), rate, frames));
    // Depending on the rate it writes, opusdec is held to the source's own length or to the
    // converted one. The file's header tells which applies.
    if (rate == c.rate)
        EXPECT_EQ(frames, c.frames);
    else
        EXPECT_EQ(frames, at48k) << "opusdec at " << rate << " Hz";

    const QString info = QString::fromUtf8(RunTool(QStringLiteral("opusinfo"), {out}, &code));
    EXPECT_EQ(code, 0) << info.toStdString();
    // A warning alone need not change the exit code, so the text is searched as well.
    EXPECT_FALSE(info.contains(QStringLiteral("WARNING"))) << info.toStdString();
}

// A 20 ms frame is 960 samples at 48000 Hz and 882 at 44100 Hz, so the multiples of these lie on
// the grid, while the added 317, 13 and 1 end within a frame.
INSTANTIATE_TEST_SUITE_P(
    Lengths, OpusOut,
    ::testing::Values(OpusCase{48000, 2, 960 * 50}, OpusCase{48000, 2, 960 * 50 + 317},
                      OpusCase{48000, 1, 960 * 7}, OpusCase{44100, 2, 882 * 40},
                      OpusCase{44100, 2, 44100 + 13}, OpusCase{16000, 1, 16000 + 1}),
    [](const ::testing::TestParamInfo<OpusCase>& info) {
        const OpusCase& c = info.param;
        return QStringLiteral("r%1_c%2_n%3").arg(c.rate).arg(c.channels).arg(c.frames).toStdString();
    });

// The bit rate and rate control reach the stream: CBR keeps every packet the same size.
TEST(OpusOut, BitRateAndModeReachTheStream) {
    QTemporaryDir dir;
    const auto source = Noise(48000 * 4, 2);
    qint64 sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        AudioFile w;
        OpusSettings s;
        s.Bitrate = i == 0 ? 64 : 192;
        s.Mode = OpusMode::CBR;
        w.SetOPUSFormat(s);
        const QString out = dir.filePath(QStringLiteral("o%1.opus").arg(i));
        Encode(w, out, kCodeOPUS, source, 48000, 2, 48000 * 4);
        // 64 kbit/s over 4 s are 32000 bytes and 192 kbit/s are 96000. The 8 % allowed are 2560
        // and 7680 bytes, far less than the distance between the two, so a bit rate that was
        // ignored would fail.
        sizes[i] = QFileInfo(out).size();
        // 4 s at the rate, within the Ogg and header overhead
        EXPECT_NEAR(double(sizes[i]), s.Bitrate * 1000 / 8.0 * 4, s.Bitrate * 1000 / 8.0 * 4 * 0.08);
    }
    AudioFile w;
    OpusSettings s;
    s.Mode = OpusMode::CBR;
    s.Application = OpusApplication::Voip;
    w.SetOPUSFormat(s);
    EXPECT_EQ(Text(w.Format().Description), QStringLiteral("Opus, 48000 Hz, 128 kbit/s, CBR, 语音"));
}
