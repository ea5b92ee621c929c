/*
 * Times secure reading and WAV ripping of one track from a generated disc image. Both benchmarks
 * take the image and its table of contents from TheImage(), which builds them once on the first
 * call. The first drains a track reader block by block, the second sends a whole rip through the
 * WAV writer plug-in into a temporary folder. Throughput is the track's audio bytes times the
 * iterations.
 */
#include "DiscImageFixture.h"

#include <sonvale/cdrip/CdRip.h>
#include <sonvale/ripper/PluginManager.h>
#include <sonvale/ripper/RipRun.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

using namespace sonvale;

namespace {

// An audio CD plays 75 sectors a second, so this is 30 seconds, or 2250 sectors.
constexpr int kSectors = 30 * 75;

// Members are initialised in this order: the image needs the folder's path, and the table of
// contents needs the image's cue file.
struct Image {
    QTemporaryDir dir;
    testing::DiscImage disc = testing::MakeDiscImage(dir.path(), {kSectors});
    cdrip::CdToc toc =
        cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{disc.cueFile, true, false}));
};

Image& TheImage() {
    static Image image;
    return image;
}

void BM_SecureRead(benchmark::State& state) {
    const cdrip::CdTocEntry& entry = TheImage().toc.Entry(1);
    for (auto _ : state) {
        cdrip::CdTrackReader reader;
        reader.SetEntry(entry);
        if (!reader.Start()) {
            state.SkipWithError("cannot start");
            return;
        }
        int64_t bytes = 0;
        while (reader.ReadNext())
            bytes += reader.BlockBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSectors) * cdrip::kBytesPerSector);
}
BENCHMARK(BM_SecureRead)->Unit(benchmark::kMillisecond);

void BM_RipWav(benchmark::State& state) {
    cPluginManager plugins(QStringLiteral(SONVALE_BENCH_BIN_DIR "/plugins/"));
    if (!plugins.AddPlugin(kWavWriterProgId)) {
        state.SkipWithError("no WAV writer plug-in");
        return;
    }
    QTemporaryDir out;
    RipSettings settings;
    settings.outputFolder = out.path() + u'/';
    for (auto _ : state) {
        const convert::StopFlag stop{false};
        cRipRun run(plugins.WaveWriter(), TheImage().toc);
        const convert::JobOutcome o =
            run.Run({TrackRow{true, 1, QStringLiteral("Track")}}, settings, convert::NullListener(), stop);
        if (o.Done() != 1) {
            state.SkipWithError("rip failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSectors) * cdrip::kBytesPerSector);
}
BENCHMARK(BM_RipWav)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
