// The diet run over a small real mixed set made here: names, rows, failures,
// cancel, and outputs checked with ffprobe/ffmpeg against the plan.
#include "TestSignal.h"
#include "sonvale/audio/Wma.h"
#include "sonvale/convert/ConvertCore.h"
#include "sonvale/diet/DietProjection.h"
#include "sonvale/diet/DietRun.h"
#include "sonvale/text/Text.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "sonvale/convert/Routes.h"
#include "sonvale/tags/TagSet.h"

#include <map>
#include <mutex>

using namespace sonvale::diet;
using namespace sonvale::convert;
using namespace sonvale::testing;

namespace {

// The environment variable wins over the folder built in at compile time, so the same test program
// can run against binaries in another place. The WMA profile list is also looked up from here.
QString BinDir() {
    const QString env = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    return env.isEmpty() ? QStringLiteral(SONVALE_TEST_BIN_DIR) : env;
}

// Tones with a little noise, so the encoders have something to spend bits on.
std::vector<int16_t> Music(int rate, int channels, double seconds) {
    std::vector<int16_t> s = Tone(rate, channels, seconds, {220.0, 330.0, 440.0, 550.0, 660.0, 880.0});
    // A fixed seed gives the same samples in every run, so encoded sizes stay comparable with the
    // limits below. The unsigned arithmetic wraps by definition.
    uint32_t seed = 12345;
    for (int16_t& v : s) {
        seed = seed * 1664525u + 1013904223u;
        // The top 12 bits give 0 to 4095, shifted to -2048 to 2047. The tone is halved first to
        // leave room: at most 16383 + 2047 = 18430, well inside 16 bits, so the cast cannot wrap.
        v = static_cast<int16_t>(v / 2 + static_cast<int>(seed >> 20) - 2048);
    }
    return s;
}

// Without -y ffmpeg would ask before replacing a file. A program that cannot be started, takes
// over a minute or exits with an error gives false.
bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Keeps what a run reports for the test to read after RunDiet has returned. The lock is there
// because a run may use more than one job, and those may report at the same time.
class Recorder : public JobListener {
public:
    // The type needs its namespace here: inside this class plain Message names the member function
    // below.
    void Status(const sonvale::Message& text) override {
        std::lock_guard lock(mutex);
        statuses << sonvale::Text(text);
    }
    void Message(const JobMessage& m) override {
        std::lock_guard lock(mutex);
        messages << m;
    }
    std::mutex mutex;
    QStringList statuses;
    QList<JobMessage> messages;
};

// FFmpeg's own demuxers and decoders as the judge, in this process (a few
// hundred files are judged, too many for a process each): every packet of the
// first audio stream must decode.
struct Judged {
    // Stays false on every early way out of Judge, so a file that cannot be opened counts as bad.
    bool ok = false;
    int rate = 0;
    int channels = 0;
    // Samples per channel, not samples in total, so dividing by the rate gives seconds whatever
    // the channel count.
    qint64 frames = 0;
    double streamKbps = 0; // what the container declares
    double seconds() const { return rate > 0 ? double(frames) / rate : 0; }
};

// Opens the file, finds the best audio stream, decodes it to the end and counts the samples. After
// the open, errors only set failed, so all paths meet at the one block that frees everything.
Judged Judge(const QString& path) {
    Judged j;
    AVFormatContext* fmt = nullptr;
    // On failure FFmpeg frees the context itself and nothing else has been allocated yet, so a
    // plain return is enough here and only here.
    if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return j;
    AVCodecContext* dec = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool failed = avformat_find_stream_info(fmt, nullptr) < 0;
    const AVCodec* codec = nullptr;
    const int stream = failed ? -1 : av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream >= 0 && codec) {
        const AVCodecParameters* par = fmt->streams[stream]->codecpar;
        j.rate = par->sample_rate;
        j.channels = par->ch_layout.nb_channels;
        j.streamKbps = par->bit_rate / 1000.0;
        dec = avcodec_alloc_context3(codec);
        failed = avcodec_parameters_to_context(dec, par) < 0 || avcodec_open2(dec, codec, nullptr) < 0;
        // Takes the frames that are ready. EAGAIN means the decoder wants another packet and EOF
        // that it has been flushed; both are normal ends, and any other code is a decoding error.
        auto drain = [&] {
            int err;
            while ((err = avcodec_receive_frame(dec, frame)) == 0)
                j.frames += frame->nb_samples;
            return err == AVERROR(EAGAIN) || err == AVERROR_EOF;
        };
        while (!failed && av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == stream)
                failed = avcodec_send_packet(dec, pkt) < 0 || !drain();
            // Needed for packets of other streams too, such as a cover picture, since
            // av_read_frame hands over a new reference each time.
            av_packet_unref(pkt);
        }
        // The null packet makes the decoder give up the frames it still holds. Without it the
        // count would miss the tail, and the exact comparison of MP3 lengths would be off.
        if (!failed)
            failed = avcodec_send_packet(dec, nullptr) < 0 || !drain();
        j.ok = !failed && j.frames > 0;
    }
    // These calls accept null, so they also serve the path where no decoder was created.
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return j;
}

class DietRunTest : public testing::Test {
protected:
    // Makes the shared sources once for the suite. tone.wav must be written before ffmpeg starts,
    // as all the encoded sources are made from it. The 96000 Hz and six-channel files are there to
    // force resampling and mixing down.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        QDir().mkpath(dir_->filePath(QStringLiteral("src")));
        QDir().mkpath(dir_->filePath(QStringLiteral("names")));
        const QString wav = Src("tone.wav");
        WriteFile(wav, WavBytes(Music(44100, 2, 2), 44100, 2));
        WriteFile(Src("hires.wav"), WavBytes(Music(96000, 2, 2), 96000, 2));
        WriteFile(Src("six.wav"), WavBytes(Music(48000, 6, 2), 48000, 6));
        // one ffmpeg for every encoded source: each test process makes its own set
        ASSERT_TRUE(
            Ffmpeg({"-i",          wav,         "-c:a",         "libmp3lame",   "-b:a",       "320k",
                    Src("hi.mp3"), "-c:a",      "libmp3lame",   "-b:a",         "128k",       Src("lo.mp3"),
                    "-c:a",        "libvorbis", "-b:a",         "128k",         Src("a.ogg"), "-c:a",
                    "libmp3lame",  "-b:a",      "192k",         Src("mid.mp3"), "-c:a",       "libmp3lame",
                    "-q:a",        "4",         Src("vbr.mp3"), "-c:a",         "flac",       Src("a.flac"),
                    "-c:a",        "wmav2",     "-b:a",         "128k",         Src("a.wma"), "-c:a",
                    "aac",         "-b:a",      "128k",         Src("a.m4a")}));
    }
    // Deleting the QTemporaryDir also removes the folder with all sources and outputs.
    static void TearDownTestSuite() { delete dir_; }
    // Length of a source as FFmpeg decodes it, judged once per source.
    static double InputSeconds(const QString& path) {
        // The sources are the same for all choices and methods, so decoding each again for every
        // case would only cost time. The map outlives a single test because it is static.
        static std::map<QString, double> seconds;
        auto it = seconds.find(path);
        if (it == seconds.end())
            it = seconds.emplace(path, Judge(path).seconds()).first;
        return it->second;
    }
    static QString Src(const char* name) {
        return dir_->filePath(QStringLiteral("src/")) + QLatin1String(name);
    }
    static QStringList Sources() {
        return {Src("tone.wav"), Src("hi.mp3"), Src("lo.mp3"),  Src("hires.wav"),
                Src("six.wav"),  Src("a.ogg"),  Src("mid.mp3"), Src("vbr.mp3"),
                Src("a.flac"),   Src("a.wma"),  Src("a.m4a")};
    }
    static QTemporaryDir* dir_;

    // The trailing slash matters: tests join file names straight onto this path.
    QString OutFolder(const QString& name) const {
        return dir_->filePath(QStringLiteral("out-") + name + "/");
    }

    // All files go in as checked entries; a test that needs an unchecked one replaces the entries
    // afterwards. The job count is left at its default unless the test sets it.
    DietRequest Request(const QStringList& files, int choice, int method, const QString& out) const {
        DietRequest r;
        for (const QString& f : files)
            r.entries << DietEntry{f, true};
        r.choice = choice;
        r.method = method;
        r.outFolder = out;
        r.programFolder = BinDir();
        return r;
    }
};
QTemporaryDir* DietRunTest::dir_ = nullptr;

// Highest rate the plan lets the encoder use, kbit/s.
int Ceiling(const DietPlan& p) {
    // A constant rate is its own ceiling, while a variable MP3 rate is bounded by its maximum. For
    // 112 to 128 this gives 128.
    switch (p.target) {
    case DietTarget::MP3:
        return p.choice.mp3.VBRMethod < 0 ? p.choice.mp3.Bitrate : p.choice.mp3.VBRMaxBitrate;
    case DietTarget::OGG:
        return p.choice.params.OGGMaxBitrate;
    case DietTarget::AAC:
        return p.choice.aac.Bitrate;
    case DietTarget::OPUS:
        return p.choice.opus.Bitrate;
    // The plan knows only the profile's number, so the rate has to come from the profile list in
    // the program folder.
    case DietTarget::WMA: {
        sonvale::audio::WmaProfileList list;
        list.Load(sonvale::audio::WmaProfileFile(BinDir()));
        list.Select(p.choice.wmaProfile);
        return list.Current().bitrate;
    }
    }
    return 0;
}

TEST_F(DietRunTest, MeasuresAreTheReadersOwn) {
    const FileMeasures wav = Measure(Src("tone.wav"));
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.channels, 2);
    // 44100 x 2 x 16 bits is 1411.2 kbit/s, cut to a whole number.
    EXPECT_EQ(wav.bitrate, 1411);
    EXPECT_NEAR(Measure(Src("hi.mp3")).bitrate, 320, 2);
    EXPECT_NEAR(Measure(Src("lo.mp3")).bitrate, 128, 2);
    EXPECT_EQ(Measure(Src("six.wav")).channels, 6);
    // A missing file gives zeros instead of throwing. PlanFile takes a zero as "not measured", so
    // such a file can still be planned.
    const FileMeasures none = Measure(dir_->filePath(QStringLiteral("missing.mp3")));
    EXPECT_EQ(none.bitrate, 0);
    EXPECT_EQ(none.sampleRate, 0);
}

struct RunCase {
    int choice, method;
};
// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in Test a second time.
class DietOutputs : public DietRunTest, public testing::WithParamInterface<RunCase> {};

TEST_P(DietOutputs, DecodeAtThePlannedFormAndRate) {
    const RunCase c = GetParam();
    // A folder per case keeps outputs of different cases apart; in a shared one, names already
    // taken would be given underscores.
    const QString out = OutFolder(QStringLiteral("c%1m%2").arg(c.choice).arg(c.method));
    DietRequest req = Request(Sources(), c.choice, c.method, out);
    req.jobs = 2;
    Recorder rec;
    const JobOutcome o = RunDiet(req, rec, ConvertContext::NeverStop());
    ASSERT_EQ(o.items.size(), Sources().size());
    EXPECT_TRUE(o.Success()) << o.Failed() << " failed";
    for (const ItemResult& r : o.items) {
        SCOPED_TRACE(r.input.toStdString() + " -> " + r.output.toStdString());
        ASSERT_EQ(r.state, ItemState::Done) << r.reason.toStdString();
        // The expected form is worked out again with the same Measure and PlanFile. This test thus
        // checks that the output obeys the plan; whether the plan itself is right is settled by
        // the decision tables.
        const FileMeasures m = Measure(r.input);
        const DietPlan plan = PlanFile(c.choice, c.method, SourceType(r.input), m);
        // A kept file has the source's form and rate, not the plan's, so the checks further down
        // would not apply to it.
        if (r.kept) {
            // a plan that would not shrink it: the source as it is, in its own form
            EXPECT_EQ(QFileInfo(r.output).suffix(), QFileInfo(r.input).suffix());
            EXPECT_EQ(QFileInfo(r.output).size(), QFileInfo(r.input).size());
            continue;
        }
        // never bigger than the source
        EXPECT_LT(QFileInfo(r.output).size(), QFileInfo(r.input).size());
        EXPECT_EQ(QFileInfo(r.output).suffix(), TargetExtension(plan.target));
        const Judged d = Judge(r.output);
        ASSERT_TRUE(d.ok);
        EXPECT_NEAR(d.seconds(), InputSeconds(r.input), 0.2);
        EXPECT_LE(d.channels, 2);
        if (plan.target == DietTarget::MP3) {
            EXPECT_EQ(d.rate, plan.choice.mp3.SampleRate);
            // Gapless: at the source's own rate every sample comes back, and no more.
            const Judged in = Judge(r.input);
            // After resampling the counts differ by nature: the 96000 Hz source comes back at
            // 48000 with about half the samples.
            if (in.rate == d.rate) {
                EXPECT_EQ(d.frames, in.frames);
            }
        } else if (plan.target == DietTarget::OGG) {
            EXPECT_EQ(d.rate, plan.choice.params.OGGSampleRate);
        } else if (plan.target == DietTarget::AAC) {
            EXPECT_EQ(d.rate, plan.choice.aac.SampleRate);
        } else if (plan.target == DietTarget::OPUS) {
            // Opus decodes at 48000 Hz whatever the source's rate was, so the plan is not asked.
            EXPECT_EQ(d.rate, 48000);
        }
        // Rates over the decoded length; containers add their headers on top of the plan.
        const qint64 bytes = QFileInfo(r.output).size();
        // 32000 bytes over 2 s are 128 kbit/s. In clips this short the headers weigh a lot: 4096
        // bytes alone make about 16 kbit/s, which is why some checks take off a fixed amount
        // first.
        auto kbpsOf = [&](qint64 b) { return b * 8.0 / d.seconds() / 1000.0; };
        const int ceiling = Ceiling(plan);
        const OutputChoice& p = plan.choice;
        switch (plan.target) {
        case DietTarget::MP3:
            // A constant rate is held to within a tenth either way. With a variable rate, Bitrate
            // is only the floor and the ceiling comes from the maximum.
            if (p.mp3.VBRMethod < 0) {
                EXPECT_NEAR(kbpsOf(bytes), p.mp3.Bitrate, p.mp3.Bitrate * 0.1);
            } else {
                EXPECT_GE(kbpsOf(bytes), p.mp3.Bitrate * 0.9);
                EXPECT_LE(kbpsOf(bytes), ceiling * 1.12);
            }
            break;
        case DietTarget::OGG:
            // Vorbis puts a few kB of codebooks in front of the audio.
            EXPECT_GE(kbpsOf(bytes), p.params.OGGMinBitrate * 0.85);
            EXPECT_LE(kbpsOf(bytes - 6000), ceiling * 1.12);
            break;
        case DietTarget::AAC: {
            // MP4: under 1 kB of boxes, and each frame's size in the sample table.
            const qint64 boxes = 800 + d.frames / 1024 * 4;
            // An MP4 file starts with a four-byte box size and then the type "ftyp", so this tells
            // the container from a bare AAC stream.
            EXPECT_EQ(ReadAll(r.output).mid(4, 4), QByteArray("ftyp"));
            // FFmpeg's AAC encoder holds its rate only roughly over two seconds:
            // the same clip varies by a tenth with where the music starts in
            // its first frame.
            EXPECT_NEAR(kbpsOf(bytes - boxes), p.aac.Bitrate, p.aac.Bitrate * 0.15);
            break;
        }
        case DietTarget::OPUS:
            // VBR spends less on plain tones; the Ogg headers and tags sit on top.
            EXPECT_LE(kbpsOf(bytes - 4096), ceiling * 1.15);
            break;
        case DietTarget::WMA:
            // ASF: its header, and a last packet padded to full size.
            EXPECT_NEAR(d.streamKbps, ceiling, ceiling * 0.05);
            EXPECT_GE(kbpsOf(bytes), ceiling * 0.9);
            EXPECT_LE(kbpsOf(bytes - 4096), ceiling * 1.05);
            break;
        }
        // Where the plan's top rate is below the source's, the file must shrink.
        if (ceiling < m.bitrate) {
            EXPECT_LT(bytes, QFileInfo(r.input).size());
        }
    }
    // The label names the last file and its place; the run ends with the done text.
    EXPECT_EQ(rec.statuses.last(), QStringLiteral("全部减肥完成。"));
}

// Every output choice with every method, each once over the whole mixed folder.
std::vector<RunCase> EveryChoiceAndMethod() {
    std::vector<RunCase> cases;
    for (int c = 1; c <= kChoiceCount; ++c)
        for (int m = 1; m <= kMethodCount; ++m)
            cases.push_back({c, m});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, DietOutputs, testing::ValuesIn(EveryChoiceAndMethod()),
    [](const testing::TestParamInfo<RunCase>& info) {
        // Test names may hold only letters, digits and underscores, so the hyphen has to go:
        // choice 2 with method 1 becomes mp3wma_mp3_m1.
        return ChoiceWord(info.param.choice).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString() +
               "_m" + std::to_string(info.param.method);
    });

TEST_F(DietRunTest, NamesNeverReplaceAndSkipUncheckedEntries) {
    const QString out = OutFolder(QStringLiteral("names"));
    QDir().mkpath(out);
    const QString a = dir_->filePath(QStringLiteral("names/a.mp3"));
    // The two copies share the stem "a", so both want to become a.mp3 in the output folder.
    QFile::copy(Src("lo.mp3"), a);
    const QString aw = dir_->filePath(QStringLiteral("names/a.wav"));
    QFile::copy(Src("tone.wav"), aw);
    WriteFile(out + "a.mp3", "keep me");
    DietRequest req = Request({}, 4, 3, out);
    // The unchecked entry sits in the middle, to show whether it shifts the results or the count
    // of those after it.
    req.entries = {DietEntry{a, true}, DietEntry{Src("hi.mp3"), false}, DietEntry{aw, true}};
    Recorder rec;
    const JobOutcome o = RunDiet(req, rec, ConvertContext::NeverStop());
    ASSERT_EQ(o.items.size(), 2);
    // a.mp3 is taken by the file already there, so the first output gets one underscore. The
    // second finds a.mp3 and a_.mp3 both taken and gets two.
    EXPECT_EQ(o.items[0].output, out + "a_.mp3");
    EXPECT_EQ(o.items[1].output, out + "a__.mp3");
    EXPECT_EQ(ReadAll(out + "a.mp3"), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(out + "hi.mp3"));
    // One status for each of the two files that ran, and the done text.
    ASSERT_EQ(rec.statuses.size(), 3);
    // Total and position count all entries, the unchecked one included, so the second file to run
    // is number 3 of 3, although items has only two results.
    EXPECT_EQ(rec.statuses[1],
              QStringLiteral("正在减肥文件%1 (总共 3 当前 3)\r到文件 %2").arg(aw, out + "a__.mp3"));
}

TEST_F(DietRunTest, FailedFileLeavesNothingAndIsCounted) {
    const QString out = OutFolder(QStringLiteral("fail"));
    const QString bad = dir_->filePath(QStringLiteral("bad.mp3"));
    // Plain letters hold no MPEG frame, so nothing can be decoded in spite of the extension.
    WriteFile(bad, QByteArray(4096, 'x'));
    Recorder rec;
    const JobOutcome o = RunDiet(Request({bad, Src("lo.mp3")}, 4, 4, out), rec, ConvertContext::NeverStop());
    ASSERT_EQ(o.items.size(), 2);
    EXPECT_EQ(o.items[0].state, ItemState::Failed);
    EXPECT_FALSE(o.items[0].reason.isEmpty());
    // The result still names the output it was meant for, but no partial file may be left there.
    // The good file after it must be converted all the same.
    EXPECT_FALSE(QFileInfo::exists(o.items[0].output));
    EXPECT_EQ(o.items[1].state, ItemState::Done);
    EXPECT_EQ(o.Failed(), 1);
    EXPECT_FALSE(rec.messages.isEmpty());
    // With no output on disk the size and rate cells stay empty, so a failed row does not look
    // like a file of 0.00 MB.
    const DietRow row = ResultRow(bad, o.items[0].output);
    EXPECT_TRUE(row.newSize.isEmpty());
    EXPECT_TRUE(row.rate.isEmpty());
}

// Stops at the first progress report of the first file.
class StopAtProgress : public JobListener {
public:
    // Holds a reference to the flag that is also given to RunDiet. Setting it from inside the
    // callback stops the run in the middle of a file without depending on timing.
    explicit StopAtProgress(StopFlag& stop) : stop_(stop) {}
    void Progress(const JobProgress&) override { stop_ = true; }
    StopFlag& stop_;
};

TEST_F(DietRunTest, CancelDeletesTheRunningOutputAndSkipsTheRest) {
    const QString out = OutFolder(QStringLiteral("cancel"));
    StopFlag stop{false};
    StopAtProgress listener(stop);
    const JobOutcome o = RunDiet(Request({Src("tone.wav"), Src("lo.mp3")}, 4, 2, out), listener, stop);
    ASSERT_EQ(o.items.size(), 2);
    EXPECT_TRUE(o.WasCancelled());
    EXPECT_EQ(o.items[0].state, ItemState::Cancelled);
    // The second file was not converted, yet it has its own result, so the list still matches the
    // request.
    EXPECT_EQ(o.items[1].state, ItemState::Cancelled);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST(DietTexts, RowCellsAndMessages) {
    EXPECT_EQ(DietSizeText(1572864), QStringLiteral("1.50 MB"));
    EXPECT_EQ(DietSizeText(0), QStringLiteral("0.00 MB"));
    // The rate is the new size as a share of the old one, not the saving: 456 of 1000 is 45.6 %,
    // and a file that grew goes above 100.
    EXPECT_EQ(DietRateText(456, 1000), QStringLiteral("45.6 %"));
    EXPECT_EQ(DietRateText(1500, 1000), QStringLiteral("150.0 %"));
    EXPECT_EQ(
        sonvale::Text(DietErrorText(7, sonvale::Verbatim(QStringLiteral("坏")), QStringLiteral("/o/x.mp3"))),

        QStringLiteral("转换过程发证错误。\r错误编码：7\r错误描述：坏\r\r发生错误的输出文件：/o/x.mp3\r"
                       "您的输入文件可能编码错误或不完整。"));
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("s.wav"));
    const QString dst = dir.filePath(QStringLiteral("s.mp3"));
    // Only names and sizes matter to a result row, so filler bytes do in place of audio.
    WriteFile(src, QByteArray(1000, 'a'));
    WriteFile(dst, QByteArray(456, 'b'));
    const DietRow row = ResultRow(src, dst);
    EXPECT_EQ(row.name, QStringLiteral("s.wav"));
    EXPECT_EQ(row.type, QStringLiteral("WAV"));
    EXPECT_EQ(row.rate, QStringLiteral("45.6 %"));
    // 456 bytes round down to 0.00 MB, but the cell is filled because the output exists.
    EXPECT_EQ(row.newSize, QStringLiteral("0.00 MB"));
    EXPECT_EQ(row.outputPath, dst);
}

} // namespace

// Every method keeps the tags and the cover of a tagged source in each target
// form that holds them; a target form that holds none is named once.
TEST_F(DietRunTest, EveryMethodKeepsTagsAndCover) {
    QDir().mkpath(dir_->filePath(QStringLiteral("tagged")));
    // The path is built here because Src takes Latin-1 names only. The Chinese name and tags also
    // take the whole way through reading, converting and writing.
    const QString src = dir_->filePath(QStringLiteral("tagged/晴天.mp3"));
    // A copy is tagged, so that hi.mp3 stays as the other tests expect it.
    ASSERT_TRUE(QFile::copy(Src("hi.mp3"), src));
    sonvale::tags::TagSet set;
    set.Set(QStringLiteral("TITLE"), {QStringLiteral("晴天")});
    set.Set(QStringLiteral("ARTIST"), {QStringLiteral("周杰伦")});
    set.Set(QStringLiteral("ALBUM"), {QStringLiteral("叶惠美")});
    set.Set(QStringLiteral("TRACKNUMBER"), {QStringLiteral("3")});
    sonvale::tags::Picture cover;
    // The PNG signature and 700 filler bytes are no picture that could be decoded, so the cover
    // can only come through if its bytes are passed on unchanged. The length 8 is given because
    // the signature is binary data.
    cover.data = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(700, 'c');
    set.pictures.push_back(cover);
    ASSERT_TRUE(sonvale::tags::WriteTags(src, set));
    for (const char* word : {"mp3", "wma", "ogg", "aac"}) {
        for (int method = 1; method <= kMethodCount; ++method) {
            SCOPED_TRACE(std::string(word) + " method " + std::to_string(method));
            const QString out = OutFolder(QStringLiteral("tags-%1-%2").arg(QLatin1String(word)).arg(method));
            Recorder rec;
            const JobOutcome o = RunDiet(Request({src}, ChoiceFromWord(QLatin1String(word)), method, out),
                                         rec, ConvertContext::NeverStop());
            ASSERT_TRUE(o.Success());
            const QString output = o.items[0].output;
            const int row = TargetRow(TargetFor(ChoiceFromWord(QLatin1String(word)), QStringLiteral("MP3")));
            // Whether tags fit is asked of the target row and the written file, not fixed here per
            // format. Where they do not, the run has to name that form exactly once.
            if (!RowHoldsTags(row, output)) {
                EXPECT_EQ(o.formsWithoutTags, QStringList{RowText(row)});
                continue;
            }
            EXPECT_TRUE(o.formsWithoutTags.isEmpty());
            const sonvale::tags::TagSet got = sonvale::tags::ReadTags(output);
            // The loop goes over the fields that were written, so a tag an encoder adds on its own
            // does no harm, while a lost or changed one fails.
            for (const auto& f : set.Fields())
                EXPECT_EQ(got.Values(f.key), f.values) << f.key.toStdString();
            // Exactly one picture: a cover written twice would fail as well as a lost one. The
            // check is fatal because the next line reads the first entry.
            ASSERT_EQ(got.pictures.size(), 1u);
            EXPECT_EQ(got.pictures[0].data, cover.data);
        }
    }
}
