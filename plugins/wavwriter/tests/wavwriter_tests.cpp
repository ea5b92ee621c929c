// The WAV writer plug-in, loaded the way the host loads it (dlopen + factory).
#include <sonvale/interfaces/WaveDataWriter.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <csignal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sonvale::IPluginObject;
using sonvale::IWaveDataWriter;
using sonvale::PluginError;

namespace {

// Loads the plug-in and looks up its factory. The library is never unloaded, because the code of
// the writers it makes has to stay mapped. If loading fails, factory stays null and the tests
// report it.
struct Plugin {
    void* handle = nullptr;
    sonvale::PluginFactoryFn factory = nullptr;
    Plugin() {
        const std::string path = SONVALE_TEST_BIN_DIR "/plugins/TarvoWaveDataWriter.so";
        // RTLD_NOW makes an unresolved symbol fail here rather than at some later call; RTLD_LOCAL
        // keeps the plug-in's symbols out of the lookup for other libraries.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            factory =
                reinterpret_cast<sonvale::PluginFactoryFn>(dlsym(handle, sonvale::kPluginFactorySymbol));
    }
};

// A function-local static, so the library is loaded once, on first use.
Plugin& TheplugIn() {
    static Plugin p;
    return p;
}

// Null when the library or its factory symbol was not found; the callers assert on that.
std::unique_ptr<IPluginObject> NewWriter() {
    auto& p = TheplugIn();
    if (!p.factory)
        return nullptr;
    return std::unique_ptr<IPluginObject>(p.factory("cWavFileDataWriter", sonvale::kPluginAbiVersion));
}

std::vector<unsigned char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Built byte by byte, so the host's byte order does not matter. The top byte is widened to
// unsigned first, since 128 or more shifted by 24 does not fit an int. There is no bounds check:
// at + 3 must lie inside b.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

uint16_t Le16(const std::vector<unsigned char>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}

// Returns only what the command printed. Callers add 2>&1, so a tool's complaint shows up in the
// failure message. The result is empty if the command could not be started.
std::string RunText(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Gives each test a fresh writer and a scratch directory. w points into obj and is not owned: it
// is dead once obj is reset.
class WavWriter : public ::testing::Test {
protected:
    void SetUp() override {
        obj = NewWriter();
        ASSERT_TRUE(obj) << "plug-in not loadable: " << dlerror();
        w = obj->AsWaveDataWriter();
        ASSERT_NE(w, nullptr);
        // The process id keeps test runs going on side by side out of each other's directory.
        dir = fs::temp_directory_path() / ("wavwriter_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::unique_ptr<IPluginObject> obj;
    IWaveDataWriter* w = nullptr;
    fs::path dir;
};

// A repeatable pattern in which i / 4 shifts every 4-byte frame, so it repeats only after 1024
// bytes and misplaced data shows. Byte 256, for instance, is (1792 + 64) & 255 = 64, not 0 as at
// the start.
std::vector<unsigned char> Tone(size_t bytes) {
    std::vector<unsigned char> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = static_cast<unsigned char>((i * 7 + i / 4) & 0xff);
    return v;
}

} // namespace

TEST_F(WavWriter, HeaderLayoutIsTheFixed46ByteForm) {
    const auto file = dir / "one.wav";
    // One second of audio: 44100 frames of 4 bytes.
    const auto audio = Tone(176400);
    w->SetTitle("ignored title");
    w->SetArtist("ignored artist");
    ASSERT_TRUE(w->OpenFile(file.string()));
    // Two uneven blocks, so the sizes in the header must cover their sum and not just the last
    // write.
    EXPECT_EQ(w->WriteWavData(audio.data(), 100000), 100000);
    EXPECT_EQ(w->WriteWavData(audio.data() + 100000, 76400), 76400);
    w->CloseFile();

    const auto b = ReadAll(file);
    // The exact length also proves that the title and artist set above left nothing in the file.
    ASSERT_EQ(b.size(), 176400u + 46u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes, so the header adds 46 - 8 = 38 to the audio.
    EXPECT_EQ(Le32(b, 4), 176400u + 38u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 18u);
    EXPECT_EQ(Le16(b, 20), 1);
    EXPECT_EQ(Le16(b, 22), 2);
    EXPECT_EQ(Le32(b, 24), 44100u);
    EXPECT_EQ(Le32(b, 28), 176400u);
    EXPECT_EQ(Le16(b, 32), 4);
    EXPECT_EQ(Le16(b, 34), 16);
    EXPECT_EQ(Le16(b, 36), 0);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "data");
    EXPECT_EQ(Le32(b, 42), 176400u);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), b.begin() + 46)) << "audio bytes differ";
}

TEST_F(WavWriter, EmptyFileAndDoubleCloseAndReopen) {
    const auto a = dir / "a.wav";
    const auto b = dir / "b.wav";
    ASSERT_TRUE(w->OpenFile(a.string()));
    w->CloseFile();
    w->CloseFile(); // second close does nothing
    auto bytes = ReadAll(a);
    ASSERT_EQ(bytes.size(), 46u);
    // Just the header: 46 - 8 bytes follow the RIFF size field, and the data chunk is empty.
    EXPECT_EQ(Le32(bytes, 4), 38u);
    EXPECT_EQ(Le32(bytes, 42), 0u);

    // Opening a second name finishes the first file. The first name is an
    // empty file claimed for the writer: it writes into it.
    const auto a2 = dir / "a2.wav";
    // Creates the file with no content. A file that already holds something is refused, as the
    // error cases show.
    std::fclose(std::fopen(a2.c_str(), "wb"));
    const auto audio = Tone(4 * 588);
    ASSERT_TRUE(w->OpenFile(a2.string()));
    w->WriteWavData(audio.data(), static_cast<int32_t>(audio.size()));
    // There is no CloseFile in between; OpenFile itself has to finish a2, and the sizes read below
    // prove that it did.
    ASSERT_TRUE(w->OpenFile(b.string()));
    bytes = ReadAll(a2);
    ASSERT_EQ(bytes.size(), audio.size() + 46);
    EXPECT_EQ(Le32(bytes, 42), audio.size());
    EXPECT_EQ(Le32(bytes, 4), audio.size() + 38);
    w->CloseFile();
    EXPECT_EQ(fs::file_size(b), 46u);
}

TEST_F(WavWriter, DestroyingTheWriterFinishesItsFile) {
    const auto file = dir / "dropped.wav";
    const auto audio = Tone(4000);
    ASSERT_TRUE(w->OpenFile(file.string()));
    w->WriteWavData(audio.data(), static_cast<int32_t>(audio.size()));
    // Runs the writer's destructor, which patches the sizes and closes the file. w must not be
    // used after this.
    obj.reset();
    const auto b = ReadAll(file);
    ASSERT_EQ(b.size(), audio.size() + 46);
    EXPECT_EQ(Le32(b, 4), audio.size() + 38);
    EXPECT_EQ(Le32(b, 42), audio.size());
}

TEST_F(WavWriter, FilesAreValidForSoxAndFfmpeg) {
    const auto file = dir / "valid.wav";
    // 88200 bytes, which is 22050 frames; both tools have to report that length.
    const auto audio = Tone(44100 * 4 / 2); // half a second
    ASSERT_TRUE(w->OpenFile(file.string()));
    w->WriteWavData(audio.data(), static_cast<int32_t>(audio.size()));
    w->CloseFile();

    const std::string sox = RunText("soxi -s '" + file.string() + "' 2>&1");
    // stol throws on an empty string, so no output is read as 0 and simply fails the comparison.
    EXPECT_EQ(std::stol(sox.empty() ? "0" : sox), 22050) << sox;
    const std::string probe = RunText("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels "
                                      "-show_entries stream=duration_ts -of default=nw=1 '" +
                                      file.string() + "' 2>&1");
    EXPECT_NE(probe.find("codec_name=pcm_s16le"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
    // The stream's time unit is one sample, so the duration equals the number of frames.
    EXPECT_NE(probe.find("duration_ts=22050"), std::string::npos) << probe;
}

// One failure and the error it must raise. number is the plug-in's error base plus its code;
// reason is null where the writer detects the fault itself and there is no errno to report.
struct ErrorCase {
    const char* name;
    int number;
    const char* text;
    const char* reason; // the system's reason after the text, if any
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// WavWriter already derives from Test, so only the parameter part is added; TestWithParam would
// bring in Test a second time.
class WavWriterErrors : public WavWriter, public ::testing::WithParamInterface<ErrorCase> {};

// The case's name picks the scenario. A name without a branch falls through to FAIL, so a new row
// needs its own branch here.
TEST_P(WavWriterErrors, RaisesNumberedError) {
    const ErrorCase& c = GetParam();
    const auto audio = Tone(176400);
    try {
        const std::string n = c.name;
        if (n == "write-before-open") {
            w->WriteWavData(audio.data(), 4);
        } else if (n == "open-in-missing-folder") {
            // OpenFile creates no folders, so the missing parent makes the open fail.
            w->OpenFile((dir / "no" / "such" / "x.wav").string());
        } else if (n == "open-over-another-file") {
            // Another run's file, or the user's own: never replaced.
            std::FILE* f = std::fopen((dir / "taken.wav").c_str(), "wb");
            std::fputs("taken", f);
            std::fclose(f);
            // OpenFile throws, so a check written after it would not run; this destructor runs
            // while the exception unwinds. The 5 bytes are the word written above.
            struct Check {
                fs::path p;
                ~Check() { EXPECT_EQ(fs::file_size(p), 5u) << "the file at the name is untouched"; }
            } check{dir / "taken.wav"};
            w->OpenFile((dir / "taken.wav").string());
        } else if (n == "header-past-size-limit") {
            // The header is the first write: a 16-byte file limit stops it.
            struct Limit {
                rlimit old{};
                // By default this signal ends the process; ignored, the write fails with an error
                // instead. As a member initializer it takes effect before the constructor body
                // lowers the limit.
                void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
                Limit() {
                    getrlimit(RLIMIT_FSIZE, &old);
                    // Only the soft limit is lowered. The hard one stays, so the old value can be
                    // restored.
                    const rlimit tiny{16, old.rlim_max};
                    setrlimit(RLIMIT_FSIZE, &tiny);
                }
                // Runs before the catch block is entered, so the file opened at the end of the
                // test is free of the limit.
                ~Limit() {
                    setrlimit(RLIMIT_FSIZE, &old);
                    std::signal(SIGXFSZ, oldHandler);
                }
            } limit;
            w->OpenFile((dir / "limited.wav").string());
        }
        FAIL() << "no error raised";
    } catch (const PluginError& e) {
        EXPECT_EQ(e.number(), c.number);
        // Put together as RaiseError does it: the fixed text, then the reason in brackets if there
        // is one.
        const std::string expected = c.reason ? std::string(c.text) + " (" + c.reason + ")" : c.text;
        EXPECT_EQ(e.what(), expected);
        EXPECT_FALSE(e.source().empty());
    }
    // The writer is usable again afterwards.
    EXPECT_TRUE(w->OpenFile((dir / "after.wav").string()));
    w->CloseFile();
}

// The reasons are the system's own strerror texts, so these rows rely on the default C locale.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavWriterErrors,
    ::testing::Values(ErrorCase{"write-before-open", 29605, "WAV文件未打开.", nullptr},
                      ErrorCase{"open-in-missing-folder", 29603, "无法打开写入文件.",
                                "No such file or directory"},
                      ErrorCase{"open-over-another-file", 29603, "无法打开写入文件.", "File exists"},
                      ErrorCase{"header-past-size-limit", 29604, "无法写入WAV文件头.", "File too large"}),
    [](const auto& info) {
        // Googletest does not accept a hyphen in a test name.
        std::string s = info.param.name;
        for (char& ch : s)
            if (ch == '-')
                ch = '_';
        return s;
    });

// Writes a second of audio with the file size limited to 64 KiB; exits 0 when
// that raised the short-write error.
[[noreturn]] void ShortWriteChild(IWaveDataWriter* w, const std::string& file) {
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered too, since this process ends without ever needing it back.
    const rlimit limit{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    // More than 65536 bytes, so the header still fits and the audio write is the one that fails.
    const auto audio = Tone(176400);
    int number = 0;
    std::string text;
    try {
        w->OpenFile(file);
        w->WriteWavData(audio.data(), static_cast<int32_t>(audio.size()));
    } catch (const PluginError& e) {
        number = e.number();
        text = e.what();
    }
    // Once failed, the writer is done with the file: closing has nothing left to finish.
    bool closeQuiet = true;
    try {
        w->CloseFile();
    } catch (const PluginError&) {
        closeQuiet = false;
    }
    // The exit code is all the parent sees, so number, text and the quiet close are folded into
    // it. std::exit does not return, as [[noreturn]] promises.
    std::exit(number == 29606 &&
                      text == "写入数据时错误: 写入的字节不符合要求, WAV文件可能不可用. (File too large)" &&
                      closeQuiet
                  ? 0
                  : 1);
}

// Run in a child process so the limit touches nothing else.
TEST_F(WavWriter, ShortWriteRaises29606) {
    // The statement runs in the child; the parent's writer, signal handling and limits are
    // unchanged, and TearDown there removes the file.
    EXPECT_EXIT(ShortWriteChild(w, (dir / "limited.wav").string()), ::testing::ExitedWithCode(0), "");
}

TEST(WavWriterPlugin, InformationAndUnknownClass) {
    auto obj = NewWriter();
    ASSERT_TRUE(obj);
    auto* info = obj->AsPluginInformation();
    ASSERT_NE(info, nullptr);
    // The locale is ignored: the name stays English for zh-cn, and the description below is the
    // same Chinese text for en-us.
    EXPECT_EQ(info->PluginName("zh-cn"), "Wave File Output Plugin");
    EXPECT_EQ(info->PluginDescription("en-us"), "生成 stereo 16 bit 44.1kHz Wave文件.");
    EXPECT_EQ(info->PluginAcknowledgements("en-us"), "");
    EXPECT_EQ(info->Configuration(), nullptr);
    EXPECT_EQ(obj->AsWaveDataWriter()->FileExtension(), "wav");
    auto& p = TheplugIn();
    // The factory answers an unknown class or another ABI version with null rather than an
    // exception.
    EXPECT_EQ(p.factory("NoSuchClass", sonvale::kPluginAbiVersion), nullptr);
    EXPECT_EQ(p.factory("cWavFileDataWriter", sonvale::kPluginAbiVersion + 1), nullptr);
}
