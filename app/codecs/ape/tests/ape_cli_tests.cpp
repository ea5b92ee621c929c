// The APE routes end to end through sonvale-cli convert: WAV -> APE directly,
// MP3 -> APE and APE -> MP3 through the temporary WAV, APE -> WAV.
#include "sonvale/apelib/ApeLib.h"

#include "ApeTestUtil.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class ApeCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("SONVALE_BIN_DIR");
        cli_ = fs::path(bin ? bin : "bin") / "sonvale-cli";
        if (!fs::exists(cli_))
            GTEST_SKIP() << "sonvale-cli not built";
        dir_ = fs::temp_directory_path() / ("sonvale-ape-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs convert; gives the exit code.
    int Convert(const QStringList& options, const fs::path& input) {
        QProcess p;
        QStringList args = {QStringLiteral("convert")};
        args << options << QStringLiteral("--out") << QString::fromStdString((dir_ / "out").string())
             << QString::fromStdString(input.string());
        p.start(QString::fromStdString(cli_.string()), args);
        if (!p.waitForFinished(120000))
            return -1;
        output_ = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    fs::path cli_, dir_;
    QByteArray output_;
};

TEST_F(ApeCliTest, ApeRoutesThroughConvert) {
    apetest::WriteMusicWav(dir_ / "song.wav", 44100 * 2 + 123);
    const QStringList ape4000 = {"--format", "ape", "--ape-level", "4000"};

    // WAV -> APE directly, then APE -> WAV gives the same bytes back.
    ASSERT_EQ(Convert(ape4000, dir_ / "song.wav"), 0) << output_.constData();
    const fs::path ape = dir_ / "out" / "song.ape";
    ASSERT_TRUE(fs::exists(ape));
    EXPECT_EQ(sonvale::apelib::VerifyFile(ape.c_str(), nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(Convert({"--format", "wav"}, ape), 0) << output_.constData();
    EXPECT_EQ(ReadAll(dir_ / "out" / "song.wav"), ReadAll(dir_ / "song.wav"));

    // WAV -> MP3, then MP3 -> APE through the temporary WAV.
    ASSERT_EQ(Convert({"--format", "mp3"}, dir_ / "song.wav"), 0) << output_.constData();
    ASSERT_TRUE(fs::exists(dir_ / "out" / "song.mp3"));
    fs::rename(dir_ / "out" / "song.mp3", dir_ / "song.mp3");
    ASSERT_EQ(Convert({"--format", "ape", "--ape-level", "1000"}, dir_ / "song.mp3"), 0)
        << output_.constData();
    const fs::path fromMp3 = dir_ / "out" / "song_.ape"; // song.ape is taken
    ASSERT_TRUE(fs::exists(fromMp3));
    EXPECT_EQ(sonvale::apelib::VerifyFile(fromMp3.c_str(), nullptr, nullptr, nullptr), 0);
    // About two seconds of stereo 16-bit PCM went in.
    std::vector<std::uint8_t> wav;
    const auto bytes = ReadAll(fromMp3);
    ASSERT_EQ(sonvale::apelib::DecodeMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                            &wav, true),
              0);
    EXPECT_NEAR(double(wav.size()) / (44100 * 4), 2.0, 0.2);

    // APE -> MP3 through the temporary WAV.
    ASSERT_EQ(Convert({"--format", "mp3"}, ape), 0) << output_.constData();
    EXPECT_GT(fs::file_size(dir_ / "out" / "song.mp3"), 10000u);

    // A refused level is a usage error and writes nothing.
    EXPECT_EQ(Convert({"--format", "ape", "--ape-level", "5000"}, dir_ / "song.wav"), 2);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "song__.ape"));
}

} // namespace
