// sonvale-cli convert/info/formats, run as the user runs them.
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace sonvale::testing;

namespace {

struct CliRun {
    int code = -1;
    QString out, err;
};

CliRun Cli(const QStringList& args, const QString& cwd = {})
{
    QString bin = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    if (bin.isEmpty())
        bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(bin + QStringLiteral("/sonvale-cli"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(Cli, UsageErrorsExitTwo)
{
    const QStringList cases[] = {
        {QStringLiteral("convert"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("flac"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mp3")},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mp3"), QStringLiteral("--bogus"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("--jobs"), QStringLiteral("0"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("--bitrate"), QStringLiteral("40"), QStringLiteral("x.wav")},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--wma-profile"), QStringLiteral("3"), QStringLiteral("x.wav")},
        {QStringLiteral("info")},
        {QStringLiteral("formats"), QStringLiteral("extra")},
    };
    for (const QStringList& args : cases) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    EXPECT_EQ(Cli({QStringLiteral("convert"), QStringLiteral("--help")}).code, 0);
}

TEST(Cli, ConvertNamesEachFailureAndExitsOne)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.wav"));
    WriteFile(good, WavBytes(Tone(44100, 2, 0.5), 44100, 2));
    WriteFile(dir.filePath(QStringLiteral("noise.mp3")), QByteArray(5000, '\x5a'));
    const QString out = dir.filePath(QStringLiteral("out"));
    CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("OGG"), QStringLiteral("--out"), out,
                 QStringLiteral("--jobs"), QStringLiteral("2"), good, dir.filePath(QStringLiteral("missing.wav")),
                 dir.filePath(QStringLiteral("noise.mp3"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("missing.wav")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("noise.mp3")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("good.wav")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/good.ogg")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("good.ogg")));

    // Every file converted: exit 0; the default output folder is the current one.
    r = Cli({QStringLiteral("convert"), QStringLiteral("--format=mp3"), QStringLiteral("--mp3-preset"), QStringLiteral("voice"),
             good},
            dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const Decoded d = DecodeWithFfmpeg(dir.filePath(QStringLiteral("good.mp3")));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, 32000);
    EXPECT_EQ(d.channels, 1);
    // Again: the first output is never replaced.
    EXPECT_EQ(Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("mp3"), good}, dir.path()).code, 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("good_.mp3"))));
}

TEST(Cli, InfoAndFormats)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("t.wav"));
    WriteFile(wav, WavBytes(Tone(22050, 1, 1.0), 22050, 1));
    CliRun r = Cli({QStringLiteral("info"), wav});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("SampleRate    22050")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Channels      1")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Length        22050 frames")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Description")));
    r = Cli({QStringLiteral("info"), dir.filePath(QStringLiteral("nope.mp3"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nope.mp3")));

    r = Cli({QStringLiteral("formats")});
    EXPECT_EQ(r.code, 0);
    for (const char* row : {"wav", "mp3", "ogg", "wma", "aac", "ape", "acm", "ac3", "amr", "vox", "ima"})
        EXPECT_TRUE(r.out.contains(QStringLiteral("\n  %1 ").arg(QString::fromLatin1(row)))) << row;
    EXPECT_TRUE(r.out.contains(QStringLiteral("adpcm_ms:22050:2")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("17 ")));
}
