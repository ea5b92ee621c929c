#pragma once
// WAV <-> WMA pump with progress and stop.
#include "sonvale/audio/Wma.h"
#include "sonvale/convert/ConvertCore.h"

#include <atomic>

namespace sonvale::convert {

// The WMA engine of a tool: its objects, run flag and progress.
struct WmaState {
    WmaState() = default;
    WmaState(const WmaState&) = delete;
    WmaState& operator=(const WmaState&) = delete;

    audio::WmaFile wmaFile;
    audio::WmaProfileList WMAFormat;
    audio::AudioFile AudioFile1;
    std::atomic<bool> bConvert{false};
    std::atomic<int> WMAPosition{0};
    bool profilesLoaded = false;

    // Loads "WAVStream.dll" from programFolder (once) and selects the sixth profile
    // (the last one of a shorter list).
    void LoadProfiles(const QString& programFolder);
    // Selects profile index (1-based) and hands it to the WMA file object.
    void ApplyProfile(int index);
};

struct WmaOutcome {
    bool ok = false;
    bool stopped = false;
    QString error;
};

// toWav false: encodes wavFile into wmaFile with the applied profile.
// toWav true: decodes wmaFile into wavFile (16-bit PCM at the WMA's rate).
// Progress goes to tool.Listener on bar; a stop deletes tool.FileNowConvert.
// Unlike a silent skip-on-error pump, a failure is returned (and the output removed).
WmaOutcome WMAConvert(WmaState& wma, ConvertContext& tool, const QString& wavFile, const QString& wmaFile,
                      bool toWav, Bar bar);

} // namespace sonvale::convert
