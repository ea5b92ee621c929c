#include "sonvale/ape/ApeAdapter.h"

#include "sonvale/ape/ApeRoutines.h"
#include "sonvale/ape/MACAudioSimple.h"

#include <QFile>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace sonvale::ape {

namespace {

void RemoveQuietly(const QString& name) {
    if (name.isEmpty())
        return;
    std::error_code ec;
    std::filesystem::remove(QFile::encodeName(name).toStdString(), ec);
}

// The routes' engine: the same steps as the settings window's APECompress and
// APEDecompress, but errors are thrown to the route instead of shown, and the
// route's stop flag stops the library at its next progress report.
class AdapterEngine : public ApeEngine {
public:
    bool Compress(const QString& wavIn, const QString& apeOut, int level, const Progress& progress,
                  const std::atomic<bool>& stop, int threads) override {
        cMACAudioSimple mac;
        mac.setCompressionLevel(level);
        mac.setThreads(threads);
        if (stop.load())
            return false;
        // apeOut is the empty file the route claimed: written into, never removed
        // and made again, which would hand the name to any run beside this one.
        mac.setWavFileName(wavIn);
        mac.setApeFileName(apeOut);
        Wire(mac, progress, stop);
        return mac.Compress();
    }

    bool Decompress(const QString& apeIn, const QString& wavOut, const Progress& progress,
                    const std::atomic<bool>& stop) override {
        if (stop.load())
            return false;
        cMACAudioSimple mac;
        mac.setWavFileName(wavOut);
        mac.setApeFileName(apeIn);
        Wire(mac, progress, stop);
        if (mac.Decompress())
            return true;
        RemoveQuietly(wavOut); // a stopped decompression leaves nothing half-written behind
        return false;
    }

    bool Decodes(const QString& apeIn) override {
        // Not an APE file at all: ours to refuse with its own error.
        const int version = apelib::FileVersion(QFile::encodeName(apeIn).constData());
        return version == 0 || version == apelib::kFileVersion;
    }

    void SetId3(const QString& apeFile, const QString& title, const QString& artist, const QString& album,
                const QString& track) override {
        ApeRoutines({}, {}).APESetID3(apeFile, title, artist, album, track);
    }

private:
    static void Wire(cMACAudioSimple& mac, const Progress& progress, const std::atomic<bool>& stop) {
        mac.Progress = [&progress, &stop](float nPercentDone, bool& bCancel) {
            if (progress)
                progress(int(std::lround(nPercentDone * 100.0f)));
            if (stop.load())
                bCancel = true;
        };
    }
};

} // namespace

ApeEngine& DefaultApeEngine() {
    static AdapterEngine engine;
    return engine;
}

} // namespace sonvale::ape
