// Compresses one WAV at every APE level and with flac -8, and prints time and
// size of each. Usage: ape_bench [input.wav]; without an input it generates a
// three-minute stereo music-like file. Helpers for compare.sh:
//   ape_bench --make-wav OUT.wav      writes that generated file
//   ape_bench --decode IN.ape OUT.wav decodes with our decoder
//   ape_bench --encode IN.wav OUT.ape LEVEL THREADS
//                                     compresses in this process and prints
//                                     the seconds of the compression call alone
#include "ApeTestUtil.h"
#include "sonvale/apelib/ApeLib.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs a program without a shell; true when it exits with 0.
bool Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Row(const char* name, double seconds, double decodeSeconds, std::uintmax_t size, std::uintmax_t wavSize,
         double audioSeconds) {
    std::printf("| %-12s | %8.2f | %7.1fx | %8.2f | %11ju | %6.2f%% |\n", name, seconds,
                audioSeconds / seconds, decodeSeconds, size, 100.0 * double(size) / double(wavSize));
}

// The generated input: three minutes of 44.1 kHz stereo music-like sound.
std::vector<std::uint8_t> MusicWav() {
    const std::size_t blocks = 180 * 44100;
    return apetest::MakeWav(apetest::MakePcm(apetest::Signal::Music, 2, blocks, 44100, 11), 2, 44100);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--make-wav") {
        apetest::WriteFile(argv[2], MusicWav());
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--decode")
        return sonvale::apelib::DecompressFile(argv[2], argv[3], nullptr, nullptr, nullptr) == 0 ? 0 : 1;
    if (argc == 6 && std::string(argv[1]) == "--encode") {
        // Without the program's start-up (its libraries take a fixed share of
        // a short run), so this shows how the codec itself scales.
        const auto start = Clock::now();
        const int rc = sonvale::apelib::CompressFile(argv[2], argv[3], std::stoi(argv[4]), nullptr, nullptr,
                                                     nullptr, std::stoi(argv[5]));
        std::printf("%.4f\n", Seconds(start));
        return rc == 0 ? 0 : 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("sonvale-ape-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path wav;
    double audioSeconds = 0;
    if (argc > 1) {
        wav = argv[1];
    } else {
        wav = dir / "music.wav";
        apetest::WriteFile(wav, MusicWav());
    }
    const std::uintmax_t wavSize = fs::file_size(wav);
    audioSeconds = double(wavSize - 44) / (44100.0 * 4);
    std::printf("input: %s, %ju bytes (about %.0f s of 44.1 kHz stereo)\n\n", wav.c_str(), wavSize,
                audioSeconds);
    std::printf("| encoder      | encode s | realtime | decode s | output bytes | of WAV  |\n");
    std::printf("|--------------|----------|----------|----------|--------------|---------|\n");

    for (int level : {1000, 2000, 3000, 4000}) {
        const fs::path ape = dir / ("out" + std::to_string(level) + ".ape");
        const fs::path back = dir / ("back" + std::to_string(level) + ".wav");
        auto start = Clock::now();
        const int rc =
            sonvale::apelib::CompressFile(wav.c_str(), ape.c_str(), level, nullptr, nullptr, nullptr);
        const double encode = Seconds(start);
        if (rc != sonvale::apelib::kSuccess) {
            std::printf("APE %d failed with %d\n", level, rc);
            return 1;
        }
        start = Clock::now();
        const int drc = sonvale::apelib::DecompressFile(ape.c_str(), back.c_str(), nullptr, nullptr, nullptr);
        const double decode = Seconds(start);
        if (drc != sonvale::apelib::kSuccess || apetest::ReadFile(back) != apetest::ReadFile(wav)) {
            std::printf("APE %d did not round-trip (%d)\n", level, drc);
            return 1;
        }
        Row(("APE " + std::to_string(level)).c_str(), encode, decode, fs::file_size(ape), wavSize,
            audioSeconds);
    }

    const fs::path flac = dir / "out.flac";
    auto start = Clock::now();
    if (Run({"flac", "-8", "-s", "-f", "-o", flac.string(), wav.string()})) {
        const double encode = Seconds(start);
        start = Clock::now();
        const bool decoded =
            Run({"flac", "-d", "-s", "-f", "-o", (dir / "flac.wav").string(), flac.string()});
        Row("flac -8", encode, decoded ? Seconds(start) : 0.0, fs::file_size(flac), wavSize, audioSeconds);
    } else {
        std::printf("| flac -8      | (flac not found) |\n");
    }
    fs::remove_all(dir);
    return 0;
}
