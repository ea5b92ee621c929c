// sonvale-cli convert/info/formats, run as the user runs them.
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <vector>

using namespace sonvale::testing;

namespace {

// The code stays -1 for a process that crashed, so it can't be mistaken for one of the exit codes
// 0, 1 and 2 that the tests expect.
struct CliRun {
    int code = -1;
    QString out, err;
};

// Runs the command line program to its end, for at most two minutes, and collects both output
// streams as UTF-8. SONVALE_BIN_DIR in the environment wins over the folder compiled in. An empty
// cwd or env leaves the child with the test's own.
CliRun Cli(const QStringList& args, const QString& cwd = {}, const QProcessEnvironment& env = {}) {
    QString bin = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    if (bin.isEmpty())
        bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(bin + QStringLiteral("/sonvale-cli"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Both programs name their version, and the command line needs no display for it.
TEST(Cli, BothProgramsPrintTheirVersion) {
    const CliRun cli = Cli({QStringLiteral("--version")});
    EXPECT_EQ(cli.code, 0);
    // The pattern is anchored at both ends, so an extra line or a warning on standard output fails
    // too. Two or three numbers pass, such as 1.2 or 1.2.3.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^sonvale-cli \\d+\\.\\d+(\\.\\d+)?\n$")).match(cli.out).hasMatch())
        << cli.out.toStdString();
    QString bin = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    if (bin.isEmpty())
        bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
    QProcess main;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables go: with DISPLAY alone removed, a platform such as offscreen set in the test
    // environment could still let a GUI start, and the test would not notice that the program
    // needed one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    main.setProcessEnvironment(env);
    main.start(bin + QStringLiteral("/SonvaleMain"), {QStringLiteral("--version")});
    ASSERT_TRUE(main.waitForFinished(20000));
    EXPECT_EQ(main.exitCode(), 0);
    // The names before the first space differ, so the comparison starts at that space: "Sonvale
    // 1.2" and "sonvale-cli 1.2" both leave " 1.2" and the line end.
    const QString out = QString::fromUtf8(main.readAllStandardOutput());
    // the same version in both
    EXPECT_EQ(out.mid(out.indexOf(u' ')), cli.out.mid(cli.out.indexOf(u' '))) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("Sonvale "))) << out.toStdString();
}

TEST(Cli, UsageErrorsExitTwo) {
    // In order: no format, an unknown format, no input, an unknown option, zero jobs, a bit rate
    // that is refused, a WMA option for a WAV output, info without a file, and formats with an
    // argument it does not take. The test creates no x.wav, and a missing input exits with 1, so a
    // 2 here also shows that the arguments are judged before the inputs.
    const QStringList cases[] = {
        {QStringLiteral("convert"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("wv"),
         QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mp3")},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mp3"),
         QStringLiteral("--bogus"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("--jobs"),
         QStringLiteral("0"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("--bitrate"),
         QStringLiteral("40"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"),
         QStringLiteral("--wma-profile"), QStringLiteral("3"), QStringLiteral("x.wav")},
        {QStringLiteral("info")},
        {QStringLiteral("formats"), QStringLiteral("extra")},
    };
    for (const QStringList& args : cases) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Help that was asked for is a success, even without the format and input that convert
    // otherwise demands.
    EXPECT_EQ(Cli({QStringLiteral("convert"), QStringLiteral("--help")}).code, 0);
}

TEST(Cli, ConvertNamesEachFailureAndExitsOne) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.wav"));
    WriteFile(good, WavBytes(Tone(44100, 2, 0.5), 44100, 2));
    // The extension promises MP3, but an MPEG frame starts with a 0xFF byte and this file has
    // none. It fails in reading, where missing.wav fails by not being there.
    WriteFile(dir.filePath(QStringLiteral("noise.mp3")), QByteArray(5000, '\x5a'));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The format is given in upper case, yet the output must end in .ogg, so the name has to be
    // matched without regard to case. Two failing inputs beside a good one check that a failure
    // does not stop the rest.
    CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("OGG"),
                    QStringLiteral("--out"), out, QStringLiteral("--jobs"), QStringLiteral("2"), good,
                    dir.filePath(QStringLiteral("missing.wav")), dir.filePath(QStringLiteral("noise.mp3"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("missing.wav")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("noise.mp3")));
    // Standard error is for the failures; the file that worked is named on standard output, as
    // checked below.
    EXPECT_FALSE(r.err.contains(QStringLiteral("good.wav")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/good.ogg")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("good.ogg")));

    // Every file converted: exit 0; the default output folder is the current one.
    r = Cli({QStringLiteral("convert"), QStringLiteral("--format=mp3"), QStringLiteral("--mp3-preset"),
             QStringLiteral("voice"), good},
            dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The voice preset overrides the shape of the source: 44100 Hz stereo goes in, 32000 Hz mono
    // comes out.
    const Decoded d = DecodeWithFfmpeg(dir.filePath(QStringLiteral("good.mp3")));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, 32000);
    EXPECT_EQ(d.channels, 1);
    // Again: the first output is never replaced.
    EXPECT_EQ(
        Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"), good}, dir.path()).code,
        0);
    // The second run finds good.mp3 taken and puts an underscore before the extension.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("good_.mp3"))));
}

// A single long file takes the jobs itself: as MP3 it is encoded in chunks
// at once, and the joined file is as long as the one-thread file, sample for
// sample, with an Info frame that counts its own frames.
TEST(Cli, OneLongMp3TakesTheJobsAndKeepsItsLength) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("long.wav"));
    std::vector<int16_t> pcm = Tone(44100, 2, 90.0);
    // The samples of both channels alternate, so 26460 of them are 13230 frames, or 0.3 s at 44100
    // Hz. The divisor runs 1, 2, 3, 4 and starts again, repeating every 1.2 s.
    for (size_t i = 0; i < pcm.size(); ++i) // a tone that steps in loudness every 0.3 s
        pcm[i] = static_cast<int16_t>(pcm[i] / (1 + static_cast<int>(i / 26460 % 4)));
    WriteFile(wav, WavBytes(pcm, 44100, 2));
    QByteArray files[2];
    // The one-thread file comes first, at index 0, and serves as the reference for the file made
    // with two jobs at index 1.
    for (int jobs : {1, 2}) {
        const QString out = dir.filePath(QStringLiteral("j%1").arg(jobs));
        const CliRun r =
            Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"),
                 QStringLiteral("--jobs"), QString::number(jobs), QStringLiteral("--out"), out, wav});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const Decoded d = DecodeWithFfmpeg(out + QStringLiteral("/long.mp3"));
        // MP3 frames hold a fixed number of samples, so the encoded audio is padded. The count
        // comes out exact only when the delay and padding noted in the file are right for the
        // joined whole, not just for one chunk.
        EXPECT_EQ(d.samples.size(), pcm.size()) << "--jobs " << jobs;
        files[jobs - 1] = ReadAll(out + QStringLiteral("/long.mp3"));
    }
    // Different bytes show that the second run took another path. If the files were equal, the
    // other checks would compare the one-thread encoder with itself.
    EXPECT_NE(files[1], files[0]) << "the chunks were not encoded apart";
    // The Info frame's frame count (after "Info" and its flags) is the file's.
    const auto frameCount = [](const QByteArray& f) {
        // Skips the four letters and the four flag bytes. The count after them is big-endian: 00
        // 00 0D 77 reads as 3447.
        const qsizetype x = f.indexOf("Info") + 8;
        // The casts matter where char is signed: a byte such as 0x9C would otherwise widen to a
        // negative number and overwrite the higher bytes in the OR.
        return (uchar(f[x]) << 24) | (uchar(f[x + 1]) << 16) | (uchar(f[x + 2]) << 8) | uchar(f[x + 3]);
    };
    EXPECT_EQ(frameCount(files[1]), frameCount(files[0]));
}

TEST(Cli, InfoAndFormats) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("t.wav"));
    // One second of mono, so the rate and the length in frames are the same number. The checks
    // below therefore include the label with its column spacing, and a change in the layout of the
    // output has to be made here too.
    WriteFile(wav, WavBytes(Tone(22050, 1, 1.0), 22050, 1));
    CliRun r = Cli({QStringLiteral("info"), wav});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("SampleRate    22050")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Channels      1")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Length        22050 frames")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Description")));
    // An input that is not there is a failed file, exit 1, and not a usage error, exit 2.
    r = Cli({QStringLiteral("info"), dir.filePath(QStringLiteral("nope.mp3"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nope.mp3")));

    r = Cli({QStringLiteral("formats")});
    EXPECT_EQ(r.code, 0);
    // The line break and two spaces before the name and the space after it tie the match to the
    // start of a row. A format mentioned inside another row's text does not count.
    for (const char* row : {"wav", "mp3", "ogg", "wma", "aac", "ape", "acm", "ac3", "amr", "vox", "ima"})
        EXPECT_TRUE(r.out.contains(QStringLiteral("\n  %1 ").arg(QString::fromLatin1(row)))) << row;
    EXPECT_TRUE(r.out.contains(QStringLiteral("adpcm_ms:22050:2")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("17 ")));
}

// FFmpeg and the hundred libraries behind it load only for a route that uses
// them: making an APE file starts in a few milliseconds.
TEST(Cli, CodecLibrariesLoadOnlyWhenARouteNeedsThem) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("t.wav"));
    WriteFile(wav, WavBytes(Tone(44100, 2, 0.5), 44100, 2));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The trace goes to standard error, so it arrives in CliRun::err mixed with the program's own
    // messages. This is a feature of the glibc loader, which ties the test to Linux.
    env.insert(QStringLiteral("LD_DEBUG"),
               QStringLiteral("files")); // the dynamic loader names each library it opens
    // The aac case is the control: it shows that the trace names libavcodec when it is loaded.
    // Without it, the ape case would also pass if there were no trace at all.
    const struct {
        const char* format;
        bool loadsFfmpeg;
    } cases[] = {{"ape", false}, {"aac", true}};
    for (const auto& c : cases) {
        const QString out = dir.filePath(QString::fromLatin1(c.format));
        const CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QString::fromLatin1(c.format),
                              QStringLiteral("--out"), out, wav},
                             {}, env);
        // The loader's trace is long, so a failure prints just its last 2000 characters, where the
        // program's final messages are.
        ASSERT_EQ(r.code, 0) << c.format << r.err.right(2000).toStdString();
        // QFileInfo gives size 0 for a file that does not exist, so this covers a missing output
        // as well as an empty one.
        EXPECT_TRUE(QFileInfo(out + QStringLiteral("/t.") + QString::fromLatin1(c.format)).size() > 0)
            << c.format;
        EXPECT_EQ(r.err.contains(QStringLiteral("file=libavcodec.so")), c.loadsFfmpeg) << c.format;
    }
}

// VOX has no header: the reader must be told its rate, or 16 kHz audio plays
// at half speed and twice as long.
TEST(Cli, ConvertReadsVoxInputsAtTheGivenRate) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    WriteFile(wav, WavBytes(Tone(16000, 1, 1.0, {440.0}), 16000, 1));
    // Without --out the result lands in the working folder, next to the source, where the next
    // step picks it up.
    CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("vox"),
                    QStringLiteral("--rate"), QStringLiteral("16000"), wav},
                   dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString vox = dir.filePath(QStringLiteral("tone.vox"));
    ASSERT_TRUE(QFileInfo::exists(vox));

    const QString out = dir.filePath(QStringLiteral("told"));
    r = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"),
             QStringLiteral("--vox-rate"), QStringLiteral("16000"), QStringLiteral("--out"), out, vox});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Decoded told = DecodeWithFfmpeg(out + QStringLiteral("/tone.wav"));
    ASSERT_TRUE(told.ok);
    EXPECT_NEAR(told.seconds(), 1.0, 0.1);
    // The pitch is checked besides the length: read at 8000 Hz, the 440 Hz tone would sound at 220
    // Hz.
    EXPECT_GT(ToneShare(told.samples, told.channels, 0, told.rate, 440.0), 0.5);

    // The same file read at the 8000 Hz start value lasts twice as long.
    const QString untold = dir.filePath(QStringLiteral("untold"));
    // No --vox-rate this time. The 16000 samples in the file, played at 8000 a second, make 2 s.
    r = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--out"),
             untold, vox});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Decoded slow = DecodeWithFfmpeg(untold + QStringLiteral("/tone.wav"));
    ASSERT_TRUE(slow.ok);
    EXPECT_NEAR(slow.seconds(), 2.0, 0.1);

    // A VOX output rate and a different VOX input rate are separate choices.
    r = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("vox"), QStringLiteral("--rate"),
             QStringLiteral("8000"), QStringLiteral("--vox-rate=16000"), QStringLiteral("--out"), out, vox});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // If --rate were also taken for the input, nothing would be resampled, and all 16000 samples
    // at 4 bits would make 8000 bytes instead of 4000.
    EXPECT_NEAR(QFileInfo(out + QStringLiteral("/tone.vox")).size(), 4000, 100); // 1 s at 8000 Hz, 4 bits
    // A rate that is not a number counts as a usage error, although the input itself exists and
    // can be read.
    EXPECT_EQ(Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"),
                   QStringLiteral("--vox-rate"), QStringLiteral("abc"), vox})
                  .code,
              2);
}

// Several runs started at once, each on a different song of the same name,
// into one folder: every song gets its own file, and each run names the file
// it really wrote.
struct RaceCase {
    // The value given to --format.
    const char* format;
    // Used as the last part of the test's name, not to look for the output.
    const char* ext;
    bool exact; // lossless: the very samples come back
};

// GoogleTest finds this by argument lookup and prints the format with a failing case. Otherwise it
// would dump the struct's raw bytes, which are mostly pointer values.
void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.format;
}

class RunsTogether : public ::testing::TestWithParam<RaceCase> {};

TEST_P(RunsTogether, NeverReplaceEachOthersFiles) {
    const RaceCase c = GetParam();
    QString bin = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    if (bin.isEmpty())
        bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    // The folder exists before the runs start, so they compete for the file name alone.
    QDir().mkpath(out);
    constexpr int kRuns = 6;
    // Keeps the samples of each song in run order, so that song k can be compared with what run k
    // reports.
    std::vector<std::vector<int16_t>> songs;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int k = 0; k < kRuns; ++k) {
        // The songs differ in pitch, from 300 Hz for the first in steps of 170 to 1150 Hz for the
        // sixth, so a decoded file can be traced to its run.
        const double freq = 300.0 + 170.0 * k;
        songs.push_back(Tone(44100, 2, 0.6, {freq, freq}));
        // The folders differ but the name x.wav is shared, so all six runs ask for the same output
        // name.
        const QString src = dir.filePath(QStringLiteral("s%1/x.wav").arg(k));
        QDir().mkpath(QFileInfo(src).path());
        WriteFile(src, WavBytes(songs.back(), 44100, 2));
    }
    // A loop of its own, after all sources are written: the processes start close together and
    // their work overlaps. Starting and waiting in one loop would run them one after the other,
    // with no race to test.
    for (int k = 0; k < kRuns; ++k) {
        // A QProcess can be neither copied nor moved, so the vector holds pointers.
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(bin + QStringLiteral("/sonvale-cli"),
                           {QStringLiteral("convert"), QStringLiteral("--format"),
                            QString::fromLatin1(c.format), QStringLiteral("--out"), out,
                            dir.filePath(QStringLiteral("s%1/x.wav").arg(k))});
    }
    QStringList reported;
    for (int k = 0; k < kRuns; ++k) {
        QProcess& p = *runs[static_cast<size_t>(k)];
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << text.toStdString() << p.readAllStandardError().toStdString();
        // A finished file is reported on a line "ok " followed by its path. There must be exactly
        // one, as the path is taken from it by dropping those three characters.
        const QStringList ok = text.split(u'\n').filter(QRegularExpression(QStringLiteral("^ok ")));
        ASSERT_EQ(ok.size(), 1) << text.toStdString();
        const QString name = ok[0].mid(3);
        EXPECT_FALSE(reported.contains(name)) << "two runs said they wrote " << name.toStdString();
        reported << name;
        // Decodes the file under the name this run reported. A run that wrote its song but named
        // another's file fails here even though six good files exist.
        const Decoded d = DecodeWithFfmpeg(name);
        ASSERT_TRUE(d.ok) << name.toStdString();
        const double freq = 300.0 + 170.0 * k;
        // A lossless format must return the very samples. A lossy one can't, so there the song is
        // recognised by the share of its own frequency in the sound.
        if (c.exact)
            EXPECT_EQ(d.samples, songs[static_cast<size_t>(k)])
                << name.toStdString() << " holds another song";
        else
            EXPECT_GT(ToneShare(d.samples, d.channels, 0, d.rate, freq), 0.8)
                << name.toStdString() << " holds another song";
    }
    // Hidden files are listed too, so a temporary file or placeholder left behind makes the count
    // exceed six.
    QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), kRuns) << files.join(u' ').toStdString();
    for (QString& f : files)
        f = out + u'/' + f;
    // The reports come in run order and the listing in folder order; sorting both lets the lists
    // be compared. Equality means that no file went unreported and no reported file is absent.
    reported.sort();
    files.sort();
    EXPECT_EQ(reported, files);
}

// Test names allow letters, digits and underscores, which the plain extension satisfies. It has to
// be unique within the list, or GoogleTest refuses the suite.
INSTANTIATE_TEST_SUITE_P(Forms, RunsTogether,
                         ::testing::Values(RaceCase{"wav", "wav", true}, RaceCase{"ape", "ape", true},
                                           RaceCase{"mp3", "mp3", false}, RaceCase{"wma", "wma", false}),
                         [](const auto& info) { return std::string(info.param.ext); });

namespace {

// Makes test inputs with the ffmpeg program, which has to be on the path. -y replaces an existing
// file without a question that nobody would answer. The result is true only for a normal exit with
// code 0 within a minute.
bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Text that does not parse gives an empty object, so the caller's checks of single fields then
// fail instead of crashing here.
QJsonObject InfoJson(const QString& file) {
    const CliRun r = Cli({QStringLiteral("info"), QStringLiteral("--json"), file});
    // one object a line, one line a file
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1) << r.out.toStdString();
    return QJsonDocument::fromJson(r.out.section(QLatin1Char('\n'), 0, 0).toUtf8()).object();
}

} // namespace

// A FLAC with Chinese tags and a cover, made by ffmpeg, keeps both through
// `convert` (MP3 as ID3v2.3, Ogg); `info` shows them, `info --json` too; a form
// without tags says so once for two files.
TEST(Cli, ConvertKeepsTagsAndInfoShowsThem) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=s=32x32:d=1"), QStringLiteral("-frames:v"),
                        QStringLiteral("1"), png}));
    // The cover is copied into the FLAC as it is, so its size in bytes is what both outputs must
    // report later.
    const qint64 coverSize = QFileInfo(png).size();
    const QString flac = dir.filePath(QStringLiteral("qt.flac"));
    // The two -map options take the sound from the first input and the picture from the second.
    // attached_pic marks the picture as a cover instead of a video, and the comment "Cover
    // (front)" sets its type, which the "Front cover" check on info depends on.
    ASSERT_TRUE(Ffmpeg({QStringLiteral("-f"),
                        QStringLiteral("lavfi"),
                        QStringLiteral("-i"),
                        QStringLiteral("sine=duration=1"),
                        QStringLiteral("-i"),
                        png,
                        QStringLiteral("-map"),
                        QStringLiteral("0"),
                        QStringLiteral("-map"),
                        QStringLiteral("1"),
                        QStringLiteral("-c:v"),
                        QStringLiteral("copy"),
                        QStringLiteral("-disposition:v"),
                        QStringLiteral("attached_pic"),
                        QStringLiteral("-metadata:s:v"),
                        QStringLiteral("comment=Cover (front)"),
                        QStringLiteral("-metadata"),
                        QStringLiteral("TITLE=晴天"),
                        QStringLiteral("-metadata"),
                        QStringLiteral("ARTIST=周杰伦"),
                        QStringLiteral("-metadata"),
                        QStringLiteral("ALBUM=叶惠美"),
                        QStringLiteral("-metadata"),
                        QStringLiteral("TRACKNUMBER=3"),
                        flac}));
    const QString out = dir.filePath(QStringLiteral("out"));
    CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"),
                    QStringLiteral("--id3v2"), QStringLiteral("3"), QStringLiteral("--out"), out, flac});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("ogg"), QStringLiteral("--out"),
             out, flac});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Both containers must show the same field names, although ID3v2 and Ogg store them
    // differently. A field's value is an array, as a tag may occur more than once.
    for (const char* name : {"/qt.mp3", "/qt.ogg"}) {
        const QJsonObject info = InfoJson(out + QLatin1String(name));
        const QJsonObject tags = info.value(QStringLiteral("tags")).toObject();
        EXPECT_EQ(tags.value(QStringLiteral("TITLE")).toArray().first().toString(), QStringLiteral("晴天"))
            << name;
        EXPECT_EQ(tags.value(QStringLiteral("ARTIST")).toArray().first().toString(), QStringLiteral("周杰伦"))
            << name;
        EXPECT_EQ(tags.value(QStringLiteral("TRACKNUMBER")).toArray().first().toString(), QStringLiteral("3"))
            << name;
        const QJsonArray pictures = info.value(QStringLiteral("pictures")).toArray();
        // An ASSERT, since the next lines read the first element.
        ASSERT_EQ(pictures.size(), 1) << name;
        EXPECT_EQ(pictures[0].toObject().value(QStringLiteral("mime")).toString(),
                  QStringLiteral("image/png"));
        // The same number of bytes as the PNG made above: a cover that was scaled or encoded anew
        // would hardly match.
        EXPECT_EQ(pictures[0].toObject().value(QStringLiteral("size")).toInteger(), coverSize);
    }
    QFile mp3(out + QStringLiteral("/qt.mp3"));
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    // An ID3v2 tag starts with these three letters and then its major version, so the 3 proves
    // that --id3v2 3 was obeyed.
    EXPECT_EQ(mp3.read(4), QByteArray("ID3\x03", 4));

    r = Cli({QStringLiteral("info"), out + QStringLiteral("/qt.ogg")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("晴天")));
    // The spaces are matched by " +", so the column widths may change without breaking the test.
    EXPECT_TRUE(r.out.contains(
        QRegularExpression(QStringLiteral("Front cover +image/png +%1 bytes").arg(coverSize))));

    // A second input with the same tags: the note about lost tags must then still come once, not
    // once per file. It is a note and not a failure, so the exit code stays 0.
    const QString copy = dir.filePath(QStringLiteral("qt2.flac"));
    ASSERT_TRUE(QFile::copy(flac, copy));
    r = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("ac3"), QStringLiteral("--out"),
             out, flac, copy});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.count(QStringLiteral("AC3 格式不能保存标签和封面")), 1) << r.err.toStdString();
    // Version 2 is refused as a usage error.
    EXPECT_EQ(Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"),
                   QStringLiteral("--id3v2"), QStringLiteral("2"), flac})
                  .code,
              2);
}

// --name: each output named by the template from its source's tags, in the
// template's folders; a source without tags keeps its own name; an unknown
// field is a usage error that names it.
TEST(Cli, ConvertNamesOutputsByATemplate) {
    QTemporaryDir dir;
    // Makes half a second of sound with the given tags and returns its path, or an empty string if
    // ffmpeg failed. The check after the three calls looks for that empty string.
    const auto tagged = [&](const char* name, const QStringList& metadata) {
        QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("sine=duration=0.5")};
        for (const QString& m : metadata)
            args << QStringLiteral("-metadata") << m;
        const QString path = dir.filePath(QString::fromUtf8(name));
        return Ffmpeg(args << path) ? path : QString();
    };
    // A track number with a total, 3/12, must come out as 03: the total is dropped and the number
    // padded to two digits.
    const QString first =
        tagged("a.flac", {QStringLiteral("TITLE=晴天"), QStringLiteral("ARTIST=周杰伦"),
                          QStringLiteral("ALBUMARTIST=周杰伦"), QStringLiteral("ALBUM=叶惠美"),
                          QStringLiteral("TRACKNUMBER=3/12")});
    // The title holds a slash, which would open another folder, and a question mark. Each becomes
    // an underscore: AC/DC? gives AC_DC_.
    const QString second =
        tagged("b.flac", {QStringLiteral("TITLE=AC/DC?"), QStringLiteral("ARTIST=周杰伦"),
                          QStringLiteral("ALBUMARTIST=周杰伦"), QStringLiteral("ALBUM=叶惠美"),
                          QStringLiteral("TRACKNUMBER=10")});
    const QString plain = tagged("plain take.flac", {});
    ASSERT_FALSE(first.isEmpty() || second.isEmpty() || plain.isEmpty());
    const QString out = dir.filePath(QStringLiteral("out"));
    // The slashes in the template itself do make folders, so a song lands two levels below the
    // output folder.
    const QString tmpl = QStringLiteral("%albumartist%/%album%/%tracknumber% - %title%");
    const CliRun r =
        Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("wav"),
             QStringLiteral("--name"), tmpl, QStringLiteral("--out"), out, first, second, plain});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The untagged file goes straight into the output folder, without empty folder names or a lone
    // " - " from the template.
    for (const char* expected :
         {"/周杰伦/叶惠美/03 - 晴天.wav", "/周杰伦/叶惠美/10 - AC_DC_.wav", "/plain take.wav"}) {
        const QString path = out + QString::fromUtf8(expected);
        EXPECT_TRUE(QFileInfo(path).isFile()) << expected;
        EXPECT_TRUE(r.out.contains(path)) << r.out.toStdString();
    }
    // The artist's folder and the untagged file make 2. Hidden entries count as well, so leftovers
    // from the conversion would show.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2)
        << "one folder and the untagged file";

    // One known field and one unknown: the message has to name %song%, so the user can see which
    // of the two was wrong.
    const CliRun bad =
        Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"),
             QStringLiteral("--name=%tracknumber% %song%"), QStringLiteral("--out"), out, first});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("%song%"))) << bad.err.toStdString();
}

namespace {

// Every file below folder with its modification time, by relative path.
std::map<QString, QDateTime> TreeOf(const QString& folder) {
    // A map sorts by path, so two snapshots can be compared with ==, whatever order the folder was
    // read in. The times make a file that was rewritten with the same content count as changed.
    std::map<QString, QDateTime> out;
    // Hidden and system files are included to catch leftovers. Folders are not listed, so an empty
    // one goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out[QDir(folder).relativeFilePath(p)] = QFileInfo(p).fileTime(QFileDevice::FileModificationTime);
    }
    return out;
}

} // namespace

// A folder tree in, the same tree out; run again with --skip-existing, every
// file is found done and nothing is written.
TEST(Cli, ConvertMirrorsAFolderTreeAndResumesWithoutRewriting) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("音乐"));
    // 0.05 s at 8000 Hz is 400 samples, which keeps 300 conversions quick.
    const QByteArray wav = WavBytes(Tone(8000, 1, 0.05), 8000, 1);
    QStringList expected;
    // The path follows from i. 7 gives 歌手2/专辑 3/第007首 歌.wav, and 8 goes one level deeper, to
    // 歌手3/专辑 0/碟0/第008首 歌.wav. The number in the file name keeps each path unique.
    for (int i = 0; i < 300; ++i) {
        // three levels of folders, some files at each level
        QString rel = QStringLiteral("歌手%1/").arg(i % 5);
        if (i % 3 > 0)
            rel += QStringLiteral("专辑 %1/").arg(i % 4);
        if (i % 3 > 1)
            rel += QStringLiteral("碟%1/").arg(i % 2);
        // Every fiftieth file loses its folders and lies at the top: 0, 50, 100, 150, 200 and 250.
        if (i % 50 == 0)
            rel.clear();
        rel += QStringLiteral("第%1首 歌.wav").arg(i, 3, 10, QLatin1Char('0'));
        QDir().mkpath(QFileInfo(src + QLatin1Char('/') + rel).absolutePath());
        WriteFile(src + QLatin1Char('/') + rel, wav);
        expected << rel;
    }
    // not taken: a hidden folder, a hidden file, a type the converter does not read
    QDir().mkpath(src + QStringLiteral("/.缓存"));
    WriteFile(src + QStringLiteral("/.缓存/藏.wav"), wav);
    WriteFile(src + QStringLiteral("/歌手1/.藏.wav"), wav);
    // Passed over without an error: the run below still has to exit with 0 and count 300 files,
    // not 301.
    WriteFile(src + QStringLiteral("/歌手1/封面.jpg"), QByteArray("jpeg"));
    const QString out = dir.filePath(QStringLiteral("输出"));

    CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("-r"), QStringLiteral("--keep-tree"),
                    QStringLiteral("--format"), QStringLiteral("wav"), QStringLiteral("--out"), out, src});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("全部转换成功完成, 300 个文件已转换。")))
        << r.out.toStdString();
    const std::map<QString, QDateTime> first = TreeOf(out);
    QStringList written;
    for (const auto& [rel, time] : first)
        written << rel;
    // The inputs were noted in the order of their numbers. Sorting is needed for the comparison
    // and also settles which files value(7) and value(42) mean below.
    expected.sort();
    written.sort();
    EXPECT_EQ(written, expected);
    const Decoded d = DecodeWithFfmpeg(out + QLatin1Char('/') + expected.value(7));
    ASSERT_TRUE(d.ok);
    EXPECT_NEAR(d.seconds(), 0.05, 0.01);

    // --keep-tree is left out here, yet the 300 outputs must be found in their folders, so a
    // recursive run keeps the tree unless told otherwise. The long and short spellings of the
    // options are swapped as well.
    r = Cli({QStringLiteral("convert"), QStringLiteral("--skip-existing"), QStringLiteral("--recursive"),
             QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("-o"), out, src});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // With the multiline option ^ and $ match at every line, so this counts one line per skipped
    // file. Without it the pattern could match at most once.
    EXPECT_EQ(r.out.count(QRegularExpression(QStringLiteral("^skipped .*\\.wav$"),
                                             QRegularExpression::MultilineOption)),
              300)
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("0 个文件已转换，300 个文件已跳过。"))) << r.out.toStdString();
    EXPECT_TRUE(TreeOf(out) == first) << "a skipped file is not touched, and nothing new is written";

    // one output gone: only that one is converted again
    QFile::remove(out + QLatin1Char('/') + expected.value(42));
    r = Cli({QStringLiteral("convert"), QStringLiteral("--skip-existing"), QStringLiteral("-r"),
             QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("-o"), out, src});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("1 个文件已转换，299 个文件已跳过。"))) << r.out.toStdString();
    // Again 300 files: the missing one came back under its old name, without an underscore copy
    // beside it.
    EXPECT_EQ(TreeOf(out).size(), 300u);
    EXPECT_TRUE(QFileInfo(out + QLatin1Char('/') + expected.value(42)).isFile());

    // --no-keep-tree: one folder, the underscore rule between files of one name
    const QString flat = dir.filePath(QStringLiteral("平"));
    WriteFile(src + QStringLiteral("/歌手2/同名.wav"), wav);
    // This folder exists already: file 22 of the loop went into 歌手2/专辑 2.
    WriteFile(src + QStringLiteral("/歌手2/专辑 2/同名.wav"), wav);
    // Both folders are named and -r is not given, so the two files called 同名.wav come from
    // separate arguments and meet in one output folder.
    r = Cli({QStringLiteral("convert"), QStringLiteral("--no-keep-tree"), QStringLiteral("-f"),
             QStringLiteral("wav"), QStringLiteral("-o"), flat, src + QStringLiteral("/歌手2"),
             src + QStringLiteral("/歌手2/专辑 2")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Other songs from the two folders land here too, so the test looks for the two names instead
    // of comparing the whole list.
    const QStringList flatFiles = QDir(flat).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(flatFiles.contains(QStringLiteral("同名.wav")));
    EXPECT_TRUE(flatFiles.contains(QStringLiteral("同名_.wav")));
    EXPECT_TRUE(QDir(flat).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}
