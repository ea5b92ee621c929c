// sonvale-cli info: what the reader sees in a file.
#include "CliCommand.h"

#include "sonvale/audio/AudioFile.h"

#include <cstdio>

namespace {

int RunInfo(const QStringList& argsIn)
{
    QStringList args = argsIn;
    int voxRate = 8000;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            std::printf("Usage: sonvale-cli info [--vox-rate HZ] FILE...\n"
                        "Prints the reader's format fields and description of each file.\n");
            return sonvale::cli::kExitOk;
        }
        if (args[i] == QLatin1String("--vox-rate")) {
            bool ok = false;
            voxRate = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || voxRate <= 0) {
                std::fprintf(stderr, "sonvale-cli info: --vox-rate takes a sample rate\n");
                return sonvale::cli::kExitUsage;
            }
        } else if (args[i].startsWith(QLatin1Char('-')) && args[i].size() > 1) {
            std::fprintf(stderr, "sonvale-cli info: unknown option %s\n", qPrintable(args[i]));
            return sonvale::cli::kExitUsage;
        } else {
            files << args[i];
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "sonvale-cli info: no input files\n");
        return sonvale::cli::kExitUsage;
    }
    int failed = 0;
    for (const QString& file : files) {
        sonvale::audio::AudioFile r;
        r.SetVOXSampleRate(voxRate);
        try {
            r.OpenRead(file);
            const auto& f = r.Format();
            std::printf("%s\n  SampleRate    %d\n  Channels      %d\n  BitsPerSample %d\n  BlockAlign    %d\n"
                        "  Bitrate       %d kbit/s\n  Length        %lld frames (%.2f s)\n  Position      %lld\n"
                        "  Description   %s\n",
                        qPrintable(file), f.SampleRate, f.Channels, f.BitsPerSample, f.BlockAlign, f.Bitrate,
                        static_cast<long long>(f.Length), f.SampleRate ? double(f.Length) / f.SampleRate : 0.0,
                        static_cast<long long>(f.Position), qPrintable(f.Description));
        } catch (const std::exception& e) {
            ++failed;
            std::fprintf(stderr, "sonvale-cli: %s: %s\n", qPrintable(file), e.what());
        }
    }
    return failed ? sonvale::cli::kExitSomeFailed : sonvale::cli::kExitOk;
}

const sonvale::cli::Registrar reg{"info", "show the format of audio files", &RunInfo};

} // namespace
