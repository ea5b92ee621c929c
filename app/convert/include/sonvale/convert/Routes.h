#pragma once
// One file through the right chain of stages, and the output-name rule.
#include "sonvale/convert/Catalogue.h"
#include "sonvale/convert/ConvertCore.h"
#include "sonvale/convert/WmaConvert.h"

#include <QString>

#include <atomic>

namespace sonvale::convert {

// A conversion tool's whole state for one job (a window holds one; the CLI one per worker).
struct ConvertSession : ConvertContext {
    int OutputRow = kRowMP3;
    FormatParams Params;
    WmaState Wma;
    int ApeLevel = 2000;
    int ApeThreads = 1; // frames the APE encoder works on at once
    // Format of the WAV row's output.
    int PcmSampleRate = 44100;
    int PcmChannels = 2;
    // The temporary WAV of two-stage routes; empty means PrivateTempFolder() + "tmp.wav".
    QString TempWav;
    bool SecondPrgBar = false;
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> ApeStop{false};

    QString TempWavPath() const;
    // Cancel from any thread: stops the running stage and the rest of the route.
    void Cancel();
};

struct FileOutcome {
    bool ok = false;       // converted (or an empty input, nothing to write)
    bool cancelled = false;
    bool empty = false;
    QString error;         // readable reason when !ok && !cancelled
};

// Converts one file by the route table of the output row. The writer (FileW)
// must be set up for the row already (ApplyOutputChoice does it). Never throws;
// errors go to the listener as a message and into the outcome.
FileOutcome ConvertFile(ConvertSession& session, const QString& input, const QString& output);

// Input kind of the route table: "WAV", "WMA", "APE" or "" for any other.
QString InputKind(const QString& path);

// True for any directory entry at path: file, folder, hidden, dangling link.
bool EntryExists(const QString& path);

// Output-name rule: folder + file name minus its last three characters + extension,
// then an underscore before the last four characters while the name equals the
// input or any entry of that name exists.
QString BuildOutputName(const QString& outFolder, const QString& inputPath, const QString& extension);

// Names that can collide through the underscore rule share this key.
QString OutputNameKey(const QString& outputName);

} // namespace sonvale::convert
