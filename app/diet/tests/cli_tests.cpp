// sonvale-cli diet, run as the user runs it.
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

using namespace sonvale::testing;

namespace {

// One finished run of the program as the tests see it. Code stays at -1 when the process crashed,
// a value that none of the expected results (0, 1 or 2) can match.
struct CliRun {
    int code = -1;
    QString out, err;
};

// Puts the diet subcommand before the arguments and blocks until the process ends, for up to two
// minutes. The two output streams are kept apart and read as UTF-8, so the Chinese messages can be
// compared as text.
CliRun Cli(const QStringList& args) {
    QString bin = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    // The environment variable wins, so the same test binary can be pointed at another folder of
    // programs. The path set at compile time is the fallback.
    if (bin.isEmpty())
        bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
    QProcess p;
    // The arguments go over as a list with no shell between, so blanks, non-ASCII paths and the
    // percent signs of a name template arrive unchanged.
    p.start(bin + QStringLiteral("/sonvale-cli"), QStringList{QStringLiteral("diet")} + args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Gives each test a temporary folder of its own with one source in it. The output folder is named
// but not created, so a test can tell from its existence whether a run wrote anything.
class DietCli : public testing::Test {
protected:
    void SetUp() override {
        wav_ = dir_.filePath(QStringLiteral("song.wav"));
        // Two seconds of 16-bit stereo: 44100 x 2 channels x 2 bytes x 2 s = 352800 bytes, and 44
        // bytes of header make 352844. The dry run test expects that exact size, so a change of
        // the tone here has to be carried over there.
        WriteFile(wav_, WavBytes(Tone(44100, 2, 2), 44100, 2));
        out_ = dir_.filePath(QStringLiteral("out"));
    }
    QTemporaryDir dir_;
    QString wav_, out_;
};

TEST_F(DietCli, DryRunPrintsMeasuresAndSettingsAndWritesNothing) {
    const CliRun r = Cli({"--to", "mp3", "--method", "3", "--out", out_, "--dry-run", wav_});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // 44100 samples x 16 bits x 2 channels is 1411200 bit/s, printed as 1411 kbit/s.
    EXPECT_TRUE(r.out.contains(QStringLiteral("44100 Hz, 2 ch, 1411 kbit/s"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("MP3 CBR 96 kbit/s, q0"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(out_ + QStringLiteral("/song.mp3"))) << r.out.toStdString();
    // 2 s at 96 kbit/s against the WAV's 2 s of 16-bit stereo and its 44-byte header
    EXPECT_TRUE(r.out.contains(QStringLiteral(
        "projected total: 24000 bytes (0.02 MB), today 352844 bytes (0.34 MB), saving 93.2 %")))
        << r.out.toStdString();
    // A real run makes the output folder before it plans a file, so a folder found here would mean
    // the dry run had gone down that path.
    EXPECT_FALSE(QFileInfo::exists(out_));
    // A second file meeting the first one's name gets the underscore the run would give it.
    const QString mp3 = dir_.filePath(QStringLiteral("song.mp3"));
    // These bytes are no real MP3. The output name depends on the file's name and its place in the
    // list, so the dry run is still expected to print one and to end with 0.
    WriteFile(mp3, QByteArray(100, 'x'));
    // The order matters: the WAV comes first and takes song.mp3, which leaves song_.mp3 for the
    // second file. Nothing is on disk yet, so the clash has to be seen among the planned names.
    const CliRun two = Cli({"--to", "mp3", "--method", "2", "--out", out_, "--dry-run", wav_, mp3});
    EXPECT_EQ(two.code, 0);
    EXPECT_TRUE(two.out.contains(out_ + QStringLiteral("/song_.mp3"))) << two.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out_));
}

TEST_F(DietCli, RealRunWritesASmallerFileAndReportsTheRow) {
    // Uses the joined form of --to and the short form of --method, which the other tests spell
    // out.
    const CliRun r = Cli({"--to=keep", "-m", "2", "--out", out_, wav_});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // With keep as the choice a WAV still changes its form, here to WMA.
    const QString wma = out_ + QStringLiteral("/song.wma");
    ASSERT_TRUE(QFileInfo::exists(wma));
    // An output no smaller than its source would have given way to a copy named song.wav.
    EXPECT_LT(QFileInfo(wma).size(), QFileInfo(wav_).size());
    EXPECT_TRUE(DecodeWithFfmpeg(wma).ok);
    EXPECT_TRUE(r.out.contains(QStringLiteral("song.wav  WAV  ")) && r.out.contains(QStringLiteral(" %")))
        << r.out.toStdString();
    // With nothing kept or skipped the closing sentence carries no count. The test of a resumed
    // run below expects one in its place.
    EXPECT_TRUE(r.out.contains(QStringLiteral("全部减肥完成。")));
}

TEST_F(DietCli, SomeFailedGivesOne) {
    const QString bad = dir_.filePath(QStringLiteral("bad.mp3"));
    WriteFile(bad, QByteArray(2048, 'x'));
    // The broken file stands first, so the good one after it shows that one failure does not end
    // the run.
    const CliRun r = Cli({"--to", "ogg", "--method", "4", "--out", out_, bad, wav_});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    // The planned name is claimed before the source is measured, and the claim is released when
    // measuring fails, so no empty bad.ogg may stay behind.
    EXPECT_FALSE(QFileInfo::exists(out_ + QStringLiteral("/bad.ogg")));
    EXPECT_TRUE(QFileInfo::exists(out_ + QStringLiteral("/song.ogg")));
}

TEST_F(DietCli, UsageErrorsGiveTwo) {
    // Each list breaks a single rule, so a wrong exit code points at the check concerned.
    const QList<QStringList> cases = {
        {"--method", "2", wav_},                 // no choice
        {"--to", "flac", "--method", "2", wav_}, // unknown choice
        {"--to", "mp3", "--method", "5", wav_},  // method out of range
        {"--to", "mp3", wav_},                   // no method
        {"--to", "mp3", "--method", "1"},        // no files
        {"--to", "mp3", "--method", "1", "--x", wav_},
    };
    for (const QStringList& args : cases) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out_));
}

} // namespace

// A tagged MP3 slimmed by the diet CLI keeps its tags and cover.
TEST_F(DietCli, KeepsTagsAndCover) {
    const QString png = dir_.filePath(QStringLiteral("c.png"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=16x16:d=1", "-frames:v", "1", png});
    ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
    const QString mp3 = dir_.filePath(QStringLiteral("tagged.mp3"));
    // The picture is mapped as a second stream and its comment marks it as the front cover, which
    // is what the info command is later asked to show. The high bit rate leaves the diet room to
    // shrink the file; a source kept as it is would be copied whole and bring its tags along
    // without any conversion.
    ff.start(QStringLiteral("ffmpeg"), {"-v",
                                        "error",
                                        "-y",
                                        "-i",
                                        wav_,
                                        "-i",
                                        png,
                                        "-map",
                                        "0",
                                        "-map",
                                        "1",
                                        "-c:a",
                                        "libmp3lame",
                                        "-b:a",
                                        "320k",
                                        "-c:v",
                                        "copy",
                                        "-id3v2_version",
                                        "3",
                                        "-metadata",
                                        "title=月亮代表我的心",
                                        "-metadata",
                                        "artist=邓丽君",
                                        "-metadata:s:v",
                                        "comment=Cover (front)",
                                        mp3});
    ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
    const CliRun r = Cli({"--to", "mp3", "--method", "2", "--out", out_, mp3});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QProcess info;
    // Cli() always adds the diet subcommand, so info is started directly, with the same choice of
    // program folder.
    info.start(QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR")).isEmpty()
                   ? QStringLiteral(SONVALE_TEST_BIN_DIR "/sonvale-cli")
                   : qgetenv("SONVALE_BIN_DIR") + "/sonvale-cli",
               {QStringLiteral("info"), out_ + QStringLiteral("/tagged.mp3")});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("月亮代表我的心"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("邓丽君")));
    EXPECT_TRUE(text.contains(QStringLiteral("Front cover")));
}

// --name: the dieted file and a source kept as it is (too small to slim) both
// go under the template's name from their tags, each with its own extension;
// the dry run shows the same name.
TEST_F(DietCli, NamesOutputsByATemplate) {
    const auto ffmpeg = [](const QStringList& args) {
        QProcess ff;
        ff.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
        return ff.waitForFinished(60000) && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0;
    };
    const QString flac = dir_.filePath(QStringLiteral("a.flac"));
    ASSERT_TRUE(ffmpeg({"-i", wav_, "-metadata", "TITLE=晴天", "-metadata", "ARTIST=周杰伦", flac}));
    // Mono at 32 kbit/s is about 8000 bytes for two seconds, too little for the diet to improve
    // on. The slash in the title is there to show that a tag's text cannot open a folder.
    const QString lo = dir_.filePath(QStringLiteral("b.mp3"));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-ac", "1", "-c:a", "libmp3lame", "-b:a",
                        "32k", "-metadata", "title=Lo/Fi", "-metadata", "artist=周杰伦", lo}));
    // The slash of the template itself does separate folders, so the artist becomes a directory.
    const QString tmpl = QStringLiteral("%artist%/%title%");
    const QString dieted = out_ + QStringLiteral("/周杰伦/晴天.ogg");
    const CliRun dry =
        Cli({"--to", "ogg", "--method", "1", "--name", tmpl, "--out", out_, "--dry-run", flac});
    EXPECT_EQ(dry.code, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(dieted)) << dry.out.toStdString();

    const CliRun r = Cli({"--to", "ogg", "--method", "1", "--name", tmpl, "--out", out_, flac, lo});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dieted).isFile()) << r.out.toStdString();
    EXPECT_TRUE(DecodeWithFfmpeg(dieted).ok);
    // The kept name is the planned one with its extension exchanged: Lo_Fi.ogg loses ogg and gets
    // mp3 from the source.
    const QString kept = out_ + QStringLiteral("/周杰伦/Lo_Fi.mp3");
    ASSERT_TRUE(QFileInfo(kept).isFile()) << r.out.toStdString();
    EXPECT_EQ(ReadAll(kept), ReadAll(lo));
    // An unknown field in the template counts as a usage error.
    EXPECT_EQ(Cli({"--to", "ogg", "--method", "1", "--name", "%nope%", flac}).code, 2);
}

// A folder's tree is dieted into the same tree; a second run with
// --skip-existing finds every file done, the dry run too, and writes nothing.
TEST_F(DietCli, AFolderTreeIsMirroredAndAResumedRunSkipsWhatIsDone) {
    const QString src = dir_.filePath(QStringLiteral("曲库"));
    // One file at the root, one a level down and one two levels down, so a flattened or cut-off
    // tree would show.
    const QStringList rel{QStringLiteral("z.wav"), QStringLiteral("甲/x.wav"), QStringLiteral("甲/乙/y.wav")};
    for (const QString& r : rel) {
        QDir().mkpath(QFileInfo(src + QLatin1Char('/') + r).absolutePath());
        // About 53 KB each, against some 3.6 KB for 0.3 s at 96 kbit/s, so the files are converted
        // rather than kept as WAV.
        WriteFile(src + QLatin1Char('/') + r, WavBytes(Tone(44100, 2, 0.3), 44100, 2));
    }
    const QStringList mp3{QStringLiteral("z.mp3"), QStringLiteral("甲/x.mp3"), QStringLiteral("甲/乙/y.mp3")};
    CliRun r = Cli({"--to", "mp3", "--method", "3", "-r", "--out", out_, src});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QMap<QString, QDateTime> written;
    for (const QString& m : mp3) {
        const QFileInfo f(out_ + QLatin1Char('/') + m);
        EXPECT_TRUE(f.isFile()) << m.toStdString();
        // The times are remembered to tell a file left alone from one written again under the same
        // name.
        written[m] = f.lastModified();
    }

    r = Cli({"--to", "mp3", "--method", "3", "-r", "--skip-existing", "--dry-run", "--out", out_, src});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("skipped ")), 3) << r.out.toStdString();
    r = Cli({"--to", "mp3", "--method", "3", "--recursive", "--skip-existing", "--out", out_, src});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("skipped ")), 3) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("全部减肥完成，3 个文件已跳过。"))) << r.out.toStdString();
    int files = 0;
    // Hidden files are listed too, so a leftover working file with a dot name would be counted.
    QDirIterator it(out_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        ++files;
        // A path that is not in the map yields an invalid time, so an unexpected extra file fails
        // here as well.
        EXPECT_EQ(QFileInfo(p).lastModified(), written.value(QDir(out_).relativeFilePath(p)))
            << p.toStdString();
    }
    EXPECT_EQ(files, 3);
}

// A source the diet keeps where it lies (the output folder is its own) stays
// byte for byte, album gain or not: the run writes only into its outputs.
TEST_F(DietCli, AlbumGainLeavesAnOriginalKeptInPlaceAlone) {
    // 20 ms: the plan promises a smaller MP3, but its headers outweigh it
    const QString tiny = dir_.filePath(QStringLiteral("tiny.wav"));
    WriteFile(tiny, WavBytes(Tone(8000, 1, 0.02), 8000, 1));
    const QByteArray before = ReadAll(tiny);
    // The output folder is the sources' own, so the tiny file is kept in place and its output is
    // the original itself. The song beside it gives the album a file that is really written and
    // may be tagged.
    const CliRun r =
        Cli({"--to", "mp3", "--method", "3", "--replaygain", "album", "--out", dir_.path(), tiny, wav_});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Shows that the tiny file took the route of a kept source, without which the comparison of
    // its bytes would prove little.
    EXPECT_TRUE(r.out.contains(QStringLiteral("保留原文件"))) << r.out.toStdString();
    EXPECT_EQ(ReadAll(tiny), before);
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("song.mp3"))));
}
