// Our APE encoder judged by FFmpeg's decoder, our own decoder's round trip,
// verification of damaged files and the ID3v1 tag routines.
#include "ApeDsp.h"
#include "ApeSimd.h"
#include "ApeTestUtil.h"
#include "Checksums.h"
#include "sonvale/apelib/ApeLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

using namespace sonvale::apelib;
using apetest::Signal;
using sonvale::apelib::detail::SimdPath;

namespace {

// Blocks in a frame at level 1000: the progress test's 4 * 73728 + 10 blocks come to five frames
// there.
constexpr std::size_t kFrame = 73728;
// Four times kFrame, used with level 4000 only: 2 * 294912 + 77 blocks reach into a third frame
// there. The other cases stay below it, so this one alone has several frames at that level.
constexpr std::size_t kFrame4000 = 294912;

struct Case {
    const char* name;
    Signal signal;
    int channels;
    std::size_t blocks;
    int sampleRate;
    std::vector<int> levels;
};

const std::vector<int> kAllLevels = {1000, 2000, 3000, 4000};

// Names end up in test names, folders and keys of the hash table, so they must be unique and keep
// to letters, digits and underscores. A change to a signal, length or rate makes that case's
// recorded hashes stale.
std::vector<Case> Cases() {
    return {
        {"StereoMusic", Signal::Music, 2, 3 * 44100, 44100, kAllLevels},
        {"MonoMusic", Signal::Music, 1, 2 * 48000, 48000, kAllLevels},
        {"StereoSilence", Signal::Silence, 2, kFrame + 100, 44100, kAllLevels},
        {"MonoSilence", Signal::Silence, 1, 5000, 22050, kAllLevels},
        {"OneSilentChannel", Signal::OneSilentChannel, 2, 44100, 44100, kAllLevels},
        {"IdenticalChannels", Signal::IdenticalChannels, 2, 44100, 44100, kAllLevels},
        {"FinalPartialFrame", Signal::Music, 2, kFrame + 1001, 44100, kAllLevels},
        {"ShorterThanOneFrame", Signal::Music, 2, 1000, 8000, kAllLevels},
        {"SingleBlock", Signal::Music, 1, 1, 44100, {2000}},
        {"LongerThanTwoFrames", Signal::Music, 2, 2 * kFrame4000 + 77, 44100, {4000}},
        {"WhiteNoise", Signal::Noise, 2, 20000, 44100, {1000, 4000}},
        {"FullScale", Signal::FullScale, 2, 30000, 44100, kAllLevels},
        {"FullScaleMono", Signal::FullScale, 1, 30000, 44100, {1000, 4000}},
    };
}

// Every NN filter path this processor runs, the plain C++ one included.
std::vector<SimdPath> Paths() {
    // Generic comes first because the stereo frame test takes its result as the reference for the
    // paths after it.
    std::vector<SimdPath> out;
    for (SimdPath p : {SimdPath::Generic, SimdPath::Sse41, SimdPath::Avx2})
        if (detail::SimdPathSupported(p))
            out.push_back(p);
    return out;
}

// Encoders and decoders made while this lives use the given path.
class ForcedPath {
public:
    explicit ForcedPath(SimdPath path) { detail::ForceSimdPath(path); }
    // Clears the override rather than restoring an earlier one, so guards must not be nested: the
    // inner one would end the outer one's effect.
    ~ForcedPath() { detail::ForceSimdPath(std::nullopt); }
    ForcedPath(const ForcedPath&) = delete;
    ForcedPath& operator=(const ForcedPath&) = delete;
};

struct Param {
    Case c;
    int level;
};

// Gives 42 runs: nine cases at four levels, WhiteNoise and FullScaleMono at two, SingleBlock and
// LongerThanTwoFrames at one.
std::vector<Param> Params() {
    std::vector<Param> out;
    for (const auto& c : Cases())
        for (int level : c.levels)
            out.push_back({c, level});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Param's namespace;
// otherwise failures show the raw bytes of the struct.
void PrintTo(const Param& p, std::ostream* os) {
    *os << p.c.name << " at " << p.level;
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
    return std::string(info.param.c.name) + "_" + std::to_string(info.param.level);
}

// The case's WAV: a LIST chunk before the data at 3000, trailing bytes at 2000.
std::vector<std::uint8_t> CaseWav(const Param& p, const std::vector<std::int16_t>& pcm) {
    // The restored file must match byte for byte, so the extra chunk and trailing bytes have to
    // travel through the APE file. They also shape its hash, which ties the recorded table to this
    // choice of levels.
    apetest::WavOptions options;
    options.extraChunkBeforeData = p.level == 3000;
    if (p.level == 2000)
        options.trailing = {'J', 'U', 'N', 'K', 1, 2, 3};
    return apetest::MakeWav(pcm, p.c.channels, p.c.sampleRate, options);
}

class ApeEncodeTest : public ::testing::TestWithParam<Param> {};

// Takes each filter path through the full chain: compress, decode with FFmpeg, verify, restore the
// WAV and pull frames. FFmpeg's result comes from foreign code, so an error shared by our encoder
// and decoder shows there though the round trip would hide it.
TEST_P(ApeEncodeTest, FfmpegDecodesInputAndWeRestoreTheWavExactly) {
    const Param& p = GetParam();
    const auto dir = apetest::TempDir(std::string(p.c.name) + std::to_string(p.level));
    const auto pcm = apetest::MakePcm(p.c.signal, p.c.channels, p.c.blocks, p.c.sampleRate);
    const auto wav = CaseWav(p, pcm);
    apetest::WriteFile(dir / "in.wav", wav);

    for (SimdPath path : Paths()) {
        SCOPED_TRACE(detail::SimdPathName(path));
        ForcedPath forced(path);
        // Each path needs its own file names since CompressFile refuses an output that exists.
        const auto ape = dir / (std::string(detail::SimdPathName(path)) + ".ape");
        const auto back = dir / (std::string(detail::SimdPathName(path)) + ".wav");
        // Starts outside the progress range and must end at 100000: the unit is a thousandth of a
        // percent.
        std::atomic<int> percent{-1};
        ASSERT_EQ(CompressFile((dir / "in.wav").c_str(), ape.c_str(), p.level, &percent, nullptr, nullptr),
                  kSuccess);
        EXPECT_EQ(percent.load(), 100000);

        const auto decoded = apetest::DecodeWithFfmpeg(ape);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.channels, p.c.channels);
        EXPECT_EQ(decoded.sampleRate, p.c.sampleRate);
        ASSERT_EQ(decoded.pcm.size(), pcm.size());
        EXPECT_TRUE(decoded.pcm == pcm) << "FFmpeg's samples differ from the input";

        EXPECT_EQ(VerifyFile(ape.c_str(), nullptr, nullptr, nullptr), kSuccess);
        ASSERT_EQ(DecompressFile(ape.c_str(), back.c_str(), nullptr, nullptr, nullptr), kSuccess);
        EXPECT_TRUE(apetest::ReadFile(back) == wav) << "restored WAV differs";

        // Pulled frame by frame: the same samples, no more.
        ApeFrameReader reader;
        ASSERT_EQ(reader.Open(ape.c_str()), kSuccess);
        EXPECT_EQ(reader.TotalBlocks(), p.c.blocks);
        EXPECT_EQ(reader.Channels(), p.c.channels);
        EXPECT_EQ(reader.SampleRate(), p.c.sampleRate);
        std::vector<std::uint8_t> all, frame;
        // The end is a successful read with an empty frame, so the loop appends nothing in its
        // last round and stops.
        do {
            ASSERT_EQ(reader.ReadFrame(frame), kSuccess);
            all.insert(all.end(), frame.begin(), frame.end());
        } while (!frame.empty());
        ASSERT_EQ(all.size(), pcm.size() * 2);
        EXPECT_EQ(std::memcmp(all.data(), pcm.data(), all.size()), 0) << "frame reader's samples differ";
    }
    // A failed ASSERT returns before this line, so the files of such a case stay on disk.
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, ApeEncodeTest, ::testing::ValuesIn(Params()), ParamName);

// SHA-256 of the encoder's output for every case, recorded from the encoder
// before any speed work: faster code must write the very same bytes.
const std::map<std::string, std::string>& ReferenceHashes() {
    // Read once, on first use. A file that cannot be opened gives an empty table, and then each
    // identity test fails at its lookup instead of passing unseen.
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t;
        std::ifstream in(APE_TEST_DATA_DIR "/reference_hashes.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string name, hash;
            // Blank lines, lines starting with # and lines with fewer than two fields are skipped;
            // of two lines with the same name the later wins.
            if (line.empty() || line[0] == '#' || !(fields >> name >> hash))
                continue;
            t[name] = hash;
        }
        return t;
    }();
    return table;
}

class ApeIdentityTest : public ::testing::TestWithParam<Param> {};

// Encodes the same WAV for each path and thread count and demands one hash for all, so neither
// vector code nor the split among threads may show in the file.
TEST_P(ApeIdentityTest, OutputIsByteIdenticalToTheRecordedEncoder) {
    const Param& p = GetParam();
    const std::string name = std::string(p.c.name) + "_" + std::to_string(p.level);
    const auto dir = apetest::TempDir("identity" + name);
    const auto pcm = apetest::MakePcm(p.c.signal, p.c.channels, p.c.blocks, p.c.sampleRate);
    apetest::WriteFile(dir / "in.wav", CaseWav(p, pcm));
    // A miss is reported only after encoding. The table is static, so the iterator stays
    // comparable with end() until then.
    const auto it = ReferenceHashes().find(name);
    for (SimdPath path : Paths()) {
        ForcedPath forced(path);
        // Three threads leave one thread a frame more than the others.
        for (int threads : {1, 2, 3}) {
            const auto out = dir / ("out" + std::to_string(threads) + detail::SimdPathName(path) + ".ape");
            ASSERT_EQ(CompressFile((dir / "in.wav").c_str(), out.c_str(), p.level, nullptr, nullptr, nullptr,
                                   threads),
                      kSuccess);
            const std::string actual = apetest::Sha256Hex(apetest::ReadFile(out));
            // Stops before it->second is read; the message gives name and hash in the form the
            // table file uses, so a new case's line can be taken from it.
            ASSERT_NE(it, ReferenceHashes().end())
                << "no recorded hash; output is: " << name << ' ' << actual;
            EXPECT_EQ(actual, it->second)
                << name << " on " << detail::SimdPathName(path) << " with " << threads << " threads";
        }
    }
    std::filesystem::remove_all(dir);
}

// Every case at every level.
std::vector<Param> IdentityParams() {
    // Ignores the cases' own levels: 13 cases at 4 levels make 52 runs, so the table needs an
    // entry for each, such as SingleBlock_4000.
    std::vector<Param> out;
    for (const auto& c : Cases())
        for (int level : kAllLevels)
            out.push_back({c, level});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Signals, ApeIdentityTest, ::testing::ValuesIn(IdentityParams()), ParamName);

// The stereo loop of each instruction set against the plain one, starting
// from a predictor state that is not a fresh frame's (every history slot and
// weight in use) and running over the vector predictor's chunk boundaries.
TEST(ApeStereoFrame, EveryPathCodesAsThePlainOneFromAnyState) {
    using namespace sonvale::apelib::detail;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> wide(-30000, 30000), step(-300, 300);
    constexpr std::size_t n = 1300;
    std::vector<std::int32_t> xs(n + 1), ys(n); // xs[0] is the "last X" before the first block
    xs[0] = 1234;
    for (std::size_t i = 0; i < n; ++i) {
        // X wanders by at most 300 per block within 16 bits, except for three jumps at i = 399,
        // 799 and 1199 that make the predictors adapt abruptly.
        xs[i + 1] = i % 400 == 399 ? wide(rng) : std::clamp(xs[i] + step(rng), -32768, 32767);
        // Y follows half of X with some noise, so predicting one from the other has something to
        // find. With X at 32767 it stays within 16383 + 300, inside the clamp.
        ys[i] = std::clamp(xs[i + 1] / 2 + step(rng), -65536, 65535);
    }
    Predictor warmY, warmX;
    // Sixty steps with large random values fill history and weights. Save follows each step since
    // Step works on the loaded registers, not on the Predictor itself.
    for (int i = 0; i < 60; ++i) {
        Predictor::Regs y = warmY.Load(), x = warmX.Load();
        Predictor::Step<true>(y, wide(rng), wide(rng));
        Predictor::Step<true>(x, wide(rng), wide(rng));
        warmY.Save(y);
        warmX.Save(x);
    }
    for (int level : kAllLevels) {
        std::vector<std::uint8_t> want;
        Predictor::Regs wantY{}, wantX{};
        for (SimdPath path : Paths()) {
            SCOPED_TRACE(std::string(SimdPathName(path)) + " at " + std::to_string(level));
            // Fresh copies and a fresh filter chain for each path; the frame function changes them
            // through the job, and the next path must start from the same state.
            Predictor pY = warmY, pX = warmX;
            NNChain nnY(level, path), nnX(level, path);
            std::vector<std::uint8_t> bytes;
            ResidualEncoder rc(bytes);
            // xs.data() + 1 makes index -1 the block before the frame, 1234 here. The two empty
            // members are filled by Lend below, before the frame function runs.
            StereoFrameJob job{xs.data() + 1, ys.data(), n, &pY, &pX, {}, {}, &rc};
            nnY.Lend(job.nnY);
            nnX.Lend(job.nnX);
            PickStereoFrameFn(level, path)(job);
            rc.Finish();
            const Predictor::Regs endY = pY.Load(), endX = pX.Load();
            if (path == SimdPath::Generic) {
                want = bytes;
                wantY = endY;
                wantX = endX;
                continue;
            }
            EXPECT_TRUE(bytes == want);
            // Equal bytes alone would not show a state that went wrong near the last block, too
            // late to change the output.
            EXPECT_EQ(std::memcmp(&endY, &wantY, sizeof endY), 0) << "Y predictor state";
            EXPECT_EQ(std::memcmp(&endX, &wantX, sizeof endX), 0) << "X predictor state";
        }
        // Guards against all paths agreeing on next to nothing: 1300 blocks must give more than
        // 650 bytes.
        EXPECT_GT(want.size(), n / 2);
    }
}

// One compressed music file shared by the damage tests.
class ApeDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = apetest::TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const auto pcm = apetest::MakePcm(Signal::Music, 2, kFrame * 2 + 500, 44100, 7);
        apetest::WriteFile(dir_ / "in.wav", apetest::MakeWav(pcm, 2, 44100));
        ASSERT_EQ(CompressFile((dir_ / "in.wav").c_str(), Ape().c_str(), 2000, nullptr, nullptr, nullptr),
                  kSuccess);
        bytes_ = apetest::ReadFile(Ape());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path Ape() const { return dir_ / "out.ape"; }
    // Offset of the first frame byte.
    std::size_t FirstFrame() const {
        auto le32 = [&](std::size_t at) {
            return std::uint32_t(bytes_[at]) | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 |
                   std::uint32_t(bytes_[at + 3]) << 24;
        };
        // Adds the lengths of the sections in front of the audio: descriptor, header, seek table
        // and stored WAV header. Reading them from the file keeps the tests right when one of them
        // changes size.
        return le32(8) + le32(12) + le32(16) + le32(20);
    }

    std::filesystem::path dir_;
    std::vector<std::uint8_t> bytes_;
};

TEST_F(ApeDamageTest, FlippedBitInsideAFrameFailsTheChecksum) {
    // The first offset lies in the frame's stored CRC, the second in coded audio, the third near
    // the end of the file.
    for (std::size_t offset : {FirstFrame() + 2, FirstFrame() + 5000, bytes_.size() - 200}) {
        auto damaged = bytes_;
        damaged[offset] ^= 0x10;
        apetest::WriteFile(Ape(), damaged);
        const int rc = VerifyFile(Ape().c_str(), nullptr, nullptr, nullptr);
        EXPECT_EQ(rc, kErrorInvalidChecksum) << "offset " << offset;
        // Without the MD5 pass the frame itself must still be caught.
        const int frameRc = DecodeMemory(damaged.data(), damaged.size(), nullptr, false);
        // The flip can derail decoding before the checksum is compared, so either code is
        // accepted.
        EXPECT_TRUE(frameRc == kErrorInvalidChecksum || frameRc == kErrorDecompressingFrame)
            << "offset " << offset << " gave " << frameRc;
        // So must a reader pulling frames.
        ApeFrameReader reader;
        ASSERT_EQ(reader.Open(Ape().c_str()), kSuccess);
        std::vector<std::uint8_t> frame;
        // The loop ends at the first error or at the empty frame; reaching the empty frame leaves
        // kSuccess and fails the check below.
        int pulled = kSuccess;
        do
            pulled = reader.ReadFrame(frame);
        while (pulled == kSuccess && !frame.empty());
        EXPECT_TRUE(pulled == kErrorInvalidChecksum || pulled == kErrorDecompressingFrame)
            << "offset " << offset << " gave " << pulled;
    }
}

TEST_F(ApeDamageTest, FfmpegChecksTheSameFrameCrc) {
    // Change only the stored CRC of the first frame (its lowest byte is the
    // first file byte of the byte-swapped word): the audio stays intact, so a
    // decoder that rejects it must be comparing our CRC.
    auto damaged = bytes_;
    damaged[FirstFrame()] ^= 0x01;
    apetest::WriteFile(Ape(), damaged);
    EXPECT_FALSE(apetest::DecodeWithFfmpeg(Ape()).ok);
    // Only one code is right here: the audio decodes as before and just the comparison can fail.
    EXPECT_EQ(DecodeMemory(damaged.data(), damaged.size(), nullptr, false), kErrorInvalidChecksum);
}

TEST_F(ApeDamageTest, TruncatedFileIsAReadErrorAndLeavesNoOutput) {
    auto cut = bytes_;
    cut.resize(bytes_.size() - 1000);
    apetest::WriteFile(Ape(), cut);
    EXPECT_EQ(VerifyFile(Ape().c_str(), nullptr, nullptr, nullptr), kErrorIoRead);
    EXPECT_EQ(DecompressFile(Ape().c_str(), (dir_ / "out.wav").c_str(), nullptr, nullptr, nullptr),
              kErrorIoRead);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.wav"));
}

TEST_F(ApeDamageTest, HostileHeadersAndRandomBytesGiveErrorCodes) {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> random(5000);
    for (auto& b : random)
        b = std::uint8_t(rng());
    EXPECT_EQ(DecodeMemory(random.data(), random.size(), nullptr, true), kErrorInvalidInputFile);

    // Four bytes written little-endian at an offset, which may cover two 16-bit fields: 24 | 2 <<
    // 16 sets 24 bits per sample and leaves 2 channels.
    struct Patch {
        std::size_t at;
        std::uint32_t value;
        int expected;
    };
    // descriptor: 4 version, 16 seek table bytes, 24 frame-data bytes; header (at 52): 4 blocks per frame,
    // 8 final frame blocks, 12 total frames, 16 bits per sample, 18 channels
    const Patch patches[] = {
        {4, 3980, kErrorUnsupportedFileVersion},
        {52 + 16, 24 | 2 << 16, kErrorUnsupportedBitDepth},
        {52 + 16, 16 | 6 << 16, kErrorUnsupportedChannelCount},
        {16, 0xFFFFFFF0u, kErrorIoRead},
        {24, 0x7FFFFFFFu, kErrorIoRead},
        {52 + 4, 0xFFFFFFFFu, kErrorInvalidInputFile},
        {52 + 12, 0x40000000u, kErrorInvalidInputFile},
        {52 + 8, 0, kErrorInvalidInputFile},
    };
    // Each patch goes into a fresh copy, so one rule is broken at a time. Two values look harmless
    // in 32-bit arithmetic: 0xFFFFFFF0 added to the 76 bytes before the seek table wraps to 60,
    // and 0x40000000 frames with four-byte seek entries wrap to 0.
    for (const auto& patch : patches) {
        auto damaged = bytes_;
        for (int i = 0; i < 4; ++i)
            damaged[patch.at + i] = std::uint8_t(patch.value >> (8 * i));
        std::vector<std::uint8_t> wav;
        EXPECT_EQ(DecodeMemory(damaged.data(), damaged.size(), &wav, false), patch.expected)
            << "patch at " << patch.at;
    }
    // Frame bytes replaced by noise.
    auto noisy = bytes_;
    // Keeps the first eight bytes of the first frame, so the decoder starts as usual and then
    // meets noise in this and later frames.
    for (std::size_t i = FirstFrame() + 8; i < noisy.size(); ++i)
        noisy[i] = std::uint8_t(rng());
    const int rc = DecodeMemory(noisy.data(), noisy.size(), nullptr, false);
    EXPECT_TRUE(rc == kErrorInvalidChecksum || rc == kErrorDecompressingFrame) << rc;
}

TEST(ApeRefusals, UnsupportedInputGivesTheLibraryCodeAndNoOutput) {
    const auto dir = apetest::TempDir("refusals");
    const auto pcm = apetest::MakePcm(Signal::Music, 2, 4000);
    struct Input {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int expected;
    };
    apetest::WavOptions eight;
    eight.bits = 8;
    apetest::WavOptions twentyFour;
    twentyFour.bits = 24;
    // The empty WAV has a valid 44-byte header and no samples, so it is too small rather than
    // invalid; the 100 bytes of x lack the RIFF id.
    const Input inputs[] = {
        {"8bit", apetest::MakeWav(pcm, 2, 44100, eight), kErrorUnsupportedBitDepth},
        {"24bit", apetest::MakeWav(pcm, 2, 44100, twentyFour), kErrorUnsupportedBitDepth},
        {"empty", apetest::MakeWav({}, 2, 44100), kErrorInputFileTooSmall},
        {"notwav", std::vector<std::uint8_t>(100, 'x'), kErrorInvalidInputFile},
    };
    for (const auto& in : inputs) {
        apetest::WriteFile(dir / "in.wav", in.bytes);
        EXPECT_EQ(CompressFile((dir / "in.wav").c_str(), (dir / "out.ape").c_str(), 2000, nullptr, nullptr,
                               nullptr),
                  in.expected)
            << in.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.ape")) << in.name;
    }
    apetest::WriteFile(dir / "in.wav", apetest::MakeWav(pcm, 2, 44100));
    EXPECT_EQ(
        CompressFile((dir / "in.wav").c_str(), (dir / "out.ape").c_str(), 5000, nullptr, nullptr, nullptr),
        kErrorBadParameter);
    // An existing output is never overwritten.
    apetest::WriteFile(dir / "out.ape", {1, 2, 3});
    EXPECT_EQ(
        CompressFile((dir / "in.wav").c_str(), (dir / "out.ape").c_str(), 2000, nullptr, nullptr, nullptr),
        kErrorInvalidOutputFile);
    EXPECT_EQ(apetest::ReadFile(dir / "out.ape").size(), 3u);
    std::filesystem::remove_all(dir);
}

// Progress and stop, observed through the plain callback.
std::atomic<int> gCalls{0};
// The callback receives just a percentage, so what it needs and what it finds live in globals. The
// test sets them between library calls, not during one.
std::atomic<int> gKill{0};
// Must go back to 0 before each operation, or the first report of the next one would count as out
// of order after 100000.
std::atomic<int> gLastPercent{0};
std::atomic<bool> gOrdered{true};
std::atomic<bool> gOnCaller{true};
std::thread::id gCaller;
// Zero turns the stop off, since gCalls is at least 1 when compared.
int gStopAfter = 0;
void CountingProgress(int percent) {
    // exchange stores the new value and returns the old in one step. A repeated percentage counts
    // as out of order too, and so does a first report of 0.
    if (percent <= gLastPercent.exchange(percent))
        gOrdered = false;
    if (std::this_thread::get_id() != gCaller)
        gOnCaller = false;
    if (++gCalls == gStopAfter)
        gKill = 1;
}

// Compression threads: progress must still come in order on the calling thread.
class ApeProgress : public ::testing::TestWithParam<int> {};

// The 294922 mono blocks make five frames at level 1000, which sets the numbers below: at least
// five reports, and 40000 when stopped after two.
TEST_P(ApeProgress, ReportsEveryFrameAndStopsAtTheNextFrame) {
    const int threads = GetParam();
    gCaller = std::this_thread::get_id();
    gLastPercent = 0;
    gOrdered = true;
    gOnCaller = true;
    const auto dir = apetest::TempDir("progress");
    const auto pcm = apetest::MakePcm(Signal::Music, 1, kFrame * 4 + 10, 44100);
    apetest::WriteFile(dir / "in.wav", apetest::MakeWav(pcm, 1, 44100));
    const auto in = (dir / "in.wav").string();
    const auto out = (dir / "out.ape").string();

    gCalls = 0;
    gKill = 0;
    gStopAfter = 0;
    ASSERT_EQ(CompressFile(in.c_str(), out.c_str(), 1000, nullptr, &CountingProgress, &gKill, threads),
              kSuccess);
    EXPECT_GE(gCalls.load(), 5);
    EXPECT_EQ(gLastPercent.load(), 100000);
    EXPECT_TRUE(gOrdered.load()) << "progress went backwards";
    EXPECT_TRUE(gOnCaller.load()) << "progress came from another thread";
    gLastPercent = 0;
    gCalls = 0;
    ASSERT_EQ(DecompressFile(out.c_str(), (dir / "back.wav").c_str(), nullptr, &CountingProgress, &gKill),
              kSuccess);
    EXPECT_GE(gCalls.load(), 5);
    gCalls = 0;
    gLastPercent = 0;
    ASSERT_EQ(VerifyFile(out.c_str(), nullptr, &CountingProgress, &gKill), kSuccess);
    EXPECT_GE(gCalls.load(), 5);

    // CompressFile would refuse the existing file with another code, and the check that no output
    // remains would be void.
    std::filesystem::remove(out);
    gLastPercent = 0;
    gCalls = 0;
    gStopAfter = 2;
    std::atomic<int> percent{0};
    EXPECT_EQ(CompressFile(in.c_str(), out.c_str(), 1000, &percent, &CountingProgress, &gKill, threads),
              kErrorUserStoppedProcessing);
    EXPECT_EQ(gCalls.load(), 2) << "the stop flag is read before the next frame";
    EXPECT_EQ(percent.load(), 40000);
    EXPECT_FALSE(std::filesystem::exists(out));
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Threads, ApeProgress, ::testing::Values(1, 2, 3));

TEST(ApeTags, Id3v1WriteReadRemoveKeepsAudioAndApeV2Tag) {
    const auto dir = apetest::TempDir("tags");
    const auto pcm = apetest::MakePcm(Signal::Music, 2, 20000);
    apetest::WriteFile(dir / "in.wav", apetest::MakeWav(pcm, 2, 44100));
    const auto ape = (dir / "out.ape").string();
    ASSERT_EQ(CompressFile((dir / "in.wav").c_str(), ape.c_str(), 2000, nullptr, nullptr, nullptr), kSuccess);

    ID3Tag tag{};
    EXPECT_NE(GetID3Tag(ape.c_str(), &tag), kSuccess) << "a fresh file has no tag";

    // An APEv2 tag (a bare footer is enough for FFmpeg) sits before the ID3v1 tag.
    auto bytes = apetest::ReadFile(ape);
    // The size without tags, from which the later sizes follow: plus 32 for APEv2 and plus 128 for
    // ID3v1.
    const std::size_t audioSize = bytes.size();
    std::vector<std::uint8_t> footer(32, 0);
    std::memcpy(footer.data(), "APETAGEX", 8);
    footer[8] = 0xD0; // version 2000
    footer[9] = 0x07;
    footer[12] = 32; // size: the footer alone
    bytes.insert(bytes.end(), footer.begin(), footer.end());
    apetest::WriteFile(ape, bytes);

    const unsigned char genre = 17, track = 9;
    // 31 bytes: the 30-byte field would end inside the tenth character, so it keeps 28 bytes.
    ASSERT_EQ(TagFileSimple(ape.c_str(), "Artist", "Album", "a中文标题很长的歌曲名", "Comment", &genre,
                            "2024", &track, true),
              kSuccess);
    ASSERT_EQ(GetID3Tag(ape.c_str(), &tag), kSuccess);
    // Full fields have no terminator, so strnlen stops at 30. The title given is 31 bytes, 1 + 10
    // * 3; nine whole characters leave 1 + 9 * 3 = 28.
    EXPECT_EQ(std::string(tag.title, strnlen(tag.title, 30)), "a中文标题很长的歌曲");
    EXPECT_EQ(std::string(tag.artist, strnlen(tag.artist, 30)), "Artist");
    EXPECT_EQ(std::string(tag.year, 4), "2024");
    EXPECT_EQ(tag.track, 9);
    EXPECT_EQ(tag.genre, 17);
    // A zero here marks ID3v1.1, where the following byte is the track number.
    EXPECT_EQ(tag.comment[28], 0);
    EXPECT_EQ(apetest::ReadFile(ape).size(), audioSize + 32 + 128);

    // Rewriting replaces the tag in place; null fields keep their value.
    ASSERT_EQ(
        TagFileSimple(ape.c_str(), "Other", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false),
        kSuccess);
    ASSERT_EQ(GetID3Tag(ape.c_str(), &tag), kSuccess);
    EXPECT_EQ(std::string(tag.artist, strnlen(tag.artist, 30)), "Other");
    EXPECT_EQ(std::string(tag.album, strnlen(tag.album, 30)), "Album");
    EXPECT_EQ(apetest::ReadFile(ape).size(), audioSize + 32 + 128);

    EXPECT_EQ(VerifyFile(ape.c_str(), nullptr, nullptr, nullptr), kSuccess);
    const auto decoded = apetest::DecodeWithFfmpeg(ape);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.pcm == pcm);

    ASSERT_EQ(RemoveTag(ape.c_str()), kSuccess);
    const auto after = apetest::ReadFile(ape);
    ASSERT_EQ(after.size(), audioSize + 32);
    EXPECT_TRUE(std::equal(footer.begin(), footer.end(), after.end() - 32)) << "APEv2 tag damaged";
    EXPECT_NE(GetID3Tag(ape.c_str(), &tag), kSuccess);
    EXPECT_EQ(RemoveTag(ape.c_str()), kSuccess) << "removing a missing tag is no failure";
    EXPECT_EQ(GetVersionNumber(), 3990);
    std::filesystem::remove_all(dir);
}

namespace {

// An ID3v2.4 tag with one text frame and padding; footer adds the 10-byte footer.
std::vector<std::uint8_t> Id3v2Tag(const std::string& title, std::size_t padding, bool footer) {
    std::vector<std::uint8_t> frame = {'T', 'I', 'T', '2', 0, 0, 0, 0, 0, 0, 3};
    frame.insert(frame.end(), title.begin(), title.end());
    // The size leaves out the 10-byte frame header: a six-byte title gives 17 - 10 = 7. One such
    // byte holds up to 127, so the title may have at most 126 bytes.
    frame[7] = std::uint8_t(frame.size() - 10); // a short frame: one 7-bit byte holds its size
    // Tag sizes are split into four 7-bit bytes and leave out header and footer: 17 + 300 = 317
    // becomes 0, 0, 2, 61.
    const std::size_t size = frame.size() + padding;
    std::vector<std::uint8_t> tag = {'I',
                                     'D',
                                     '3',
                                     4,
                                     0,
                                     std::uint8_t(footer ? 0x10 : 0),
                                     std::uint8_t((size >> 21) & 0x7F),
                                     std::uint8_t((size >> 14) & 0x7F),
                                     std::uint8_t((size >> 7) & 0x7F),
                                     std::uint8_t(size & 0x7F)};
    tag.insert(tag.end(), frame.begin(), frame.end());
    tag.insert(tag.end(), padding, 0);
    if (footer) {
        // The footer repeats the header with its id reversed and is not part of the size, so a
        // reader has to add 10 when the flag 0x10 is set.
        std::vector<std::uint8_t> f(tag.begin(), tag.begin() + 10);
        std::memcpy(f.data(), "3DI", 3);
        tag.insert(tag.end(), f.begin(), f.end());
    }
    return tag;
}

} // namespace

// Taggers put ID3v2 tags in front of APE files: every reader starts after them.
TEST(ApeTags, Id3v2TagsInFrontAreSkippedByEveryReader) {
    const auto dir = apetest::TempDir("id3v2-front");
    // 80000 blocks exceed kFrame, so a second frame has to be found through the seek table behind
    // the tags.
    const auto pcm = apetest::MakePcm(Signal::Music, 2, 80000);
    const auto wav = apetest::MakeWav(pcm, 2, 44100);
    apetest::WriteFile(dir / "in.wav", wav);
    const auto plain = (dir / "plain.ape").string();
    ASSERT_EQ(CompressFile((dir / "in.wav").c_str(), plain.c_str(), 2000, nullptr, nullptr, nullptr),
              kSuccess);

    // Two stacked tags, the second with a footer: the seek table still counts from "MAC ".
    auto bytes = Id3v2Tag("晴天", 300, false);
    const auto second = Id3v2Tag("second", 17, true);
    bytes.insert(bytes.end(), second.begin(), second.end());
    const std::size_t front = bytes.size();
    const auto body = apetest::ReadFile(plain);
    bytes.insert(bytes.end(), body.begin(), body.end());
    const auto ape = (dir / "tagged.ape").string();
    apetest::WriteFile(ape, bytes);

    EXPECT_EQ(FileVersion(ape.c_str()), kFileVersion);
    ASSERT_EQ(DecompressFile(ape.c_str(), (dir / "back.wav").c_str(), nullptr, nullptr, nullptr), kSuccess);
    EXPECT_EQ(apetest::ReadFile(dir / "back.wav"), wav);
    EXPECT_EQ(VerifyFile(ape.c_str(), nullptr, nullptr, nullptr), kSuccess);
    std::vector<std::uint8_t> memoryWav;
    EXPECT_EQ(DecodeMemory(bytes.data(), bytes.size(), &memoryWav, true), kSuccess);
    EXPECT_EQ(memoryWav, wav);

    ApeFrameReader reader;
    ASSERT_EQ(reader.Open(ape.c_str()), kSuccess);
    EXPECT_EQ(reader.TotalBlocks(), 80000u);
    std::vector<std::uint8_t> frame, all;
    for (;;) {
        ASSERT_EQ(reader.ReadFrame(frame), kSuccess);
        if (frame.empty())
            break;
        all.insert(all.end(), frame.begin(), frame.end());
    }
    // The reader gives samples without the WAV header, so they match the tail of the image. The
    // size check after it is needed because a shorter tail would match too.
    EXPECT_TRUE(std::equal(all.begin(), all.end(), wav.end() - std::ptrdiff_t(all.size())));
    EXPECT_EQ(all.size(), pcm.size() * 2);

    // The ID3v1 tag at the end works the same; the tags in front stay untouched.
    const unsigned char track = 3;
    ASSERT_EQ(TagFileSimple(ape.c_str(), "周杰伦", "叶惠美", "晴天", nullptr, nullptr, "2003", &track, true),
              kSuccess);
    ID3Tag tag{};
    ASSERT_EQ(GetID3Tag(ape.c_str(), &tag), kSuccess);
    EXPECT_EQ(std::string(tag.album, strnlen(tag.album, 30)), "叶惠美");
    const auto tagged = apetest::ReadFile(ape);
    EXPECT_EQ(tagged.size(), bytes.size() + 128);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + std::ptrdiff_t(front), tagged.begin()));
    const auto decoded = apetest::DecodeWithFfmpeg(ape);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.pcm == pcm);

    // A tag whose size runs past the end is no tag: the file is refused, not read out of bounds.
    auto broken = Id3v2Tag("x", 0, false);
    // Sets the highest 7-bit byte, which makes the size at least 127 << 21, about 266 million
    // bytes.
    broken[6] = 0x7F;
    broken.insert(broken.end(), body.begin(), body.end());
    EXPECT_EQ(DecodeMemory(broken.data(), broken.size(), nullptr, false), kErrorInvalidInputFile);
    std::filesystem::remove_all(dir);
}

TEST(ApeChecksums, KnownVectors) {
    auto hex = [](const std::array<std::uint8_t, 16>& d) {
        std::string s;
        for (auto b : d) {
            const char* digits = "0123456789abcdef";
            s += digits[b >> 4];
            s += digits[b & 15];
        }
        return s;
    };
    sonvale::apelib::detail::Md5 abc;
    abc.Update(reinterpret_cast<const std::uint8_t*>("abc"), 3);
    EXPECT_EQ(hex(abc.Final()), "900150983cd24fb0d6963f7d28e17f72");
    // A million 'a' fed in uneven pieces crosses every buffering path.
    sonvale::apelib::detail::Md5 million;
    const std::vector<std::uint8_t> a(1000, 'a');
    // Piece sizes run from 1 to 997 and start over, so they fall short of and exceed MD5's 64-byte
    // block. done must be advanced before step changes. After two rounds and sizes 1 to 99, the
    // last piece is cut from 100 to 44 bytes.
    for (std::size_t done = 0, step = 1; done < 1000000; done += step, step = step % 997 + 1)
        million.Update(a.data(), std::min<std::size_t>(step, 1000000 - done));
    EXPECT_EQ(hex(million.Final()), "7707d6ae4e027c70eea2a935c2296f21");
    const char* text = "123456789";
    // Crc32Update leaves both the all-ones start value and the final inversion to its caller;
    // 0xCBF43926 is the standard CRC-32 check value for these nine digits.
    EXPECT_EQ(
        sonvale::apelib::detail::Crc32Update(0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(text), 9) ^
            0xFFFFFFFFu,
        0xCBF43926u);
}

} // namespace
