#pragma once
// The recorder: a sound server's source captured on a thread of its own
// straight into an output form through the audio file writer. Each file is
// written into a claimed name's work file and appears under its name whole,
// as the converter's outputs do; a server that goes away mid-recording ends
// the file with what was recorded. The capture thread never waits on the
// server for long, so a stop ends the run even when the server is frozen.
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/interfaces/Message.h"
#include "sonvale/tags/TagSet.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace sonvale::record {

struct RecordOptions {
    QString server; // empty: the environment's or the user's own
    QString device; // a source's name; empty: the server's default source
    convert::OutputChoice choice;
    QString outFolder;
    QString programFolder; // where "WAVStream.dll" is, for WMA
    // Nothing is written until a block's peak reaches this (dBFS).
    std::optional<double> startLevelDb;
    // Quieter blocks count as silence; without it, the start level or -50 dBFS.
    std::optional<double> silenceLevelDb;
    double stopSilenceSeconds = 0;  // stop after this much silence; 0: never
    double splitSilenceSeconds = 0; // a new file after this much silence; 0: never
    double maxSeconds = 0;          // of recorded audio; 0: no limit
    double seconds = 0;             // of capture from the start, waiting included; 0: no limit
    // Each file's ReplayGain track gain and peak, measured as it is recorded,
    // where its form holds tags.
    bool replayGain = false;
    // What every file is tagged with; a missing TITLE becomes the date and
    // time the file started.
    tags::TagSet tags;
};

// The capture rate and channels of a choice: those its form is set to, or
// 44100/2 where the form takes any. Throws MessageError for a row the
// recorder does not know.
struct CaptureFormat {
    int sampleRate = 44100;
    int channels = 2;
};
CaptureFormat CaptureFormatOf(const convert::OutputChoice& choice);

// The first name a file started at that time gets, before the underscore rule.
QString RecordingFileName(const QDateTime& start, const QString& extension);

// Compressing: the capture has ended and the last APE file is being compressed.
enum class RecordState { Idle, Waiting, Recording, Paused, Compressing, Finished };

inline constexpr int kMeterChannels = 8;

struct ChannelLevel {
    float peak = 0; // of the last block, 1.0 = full scale
    float rms = 0;
};

struct RecordStatus {
    RecordState state = RecordState::Idle;
    int sampleRate = 0;
    int channels = 0;
    qint64 capturedFrames = 0; // read from the server, waiting and paused time included
    qint64 recordedFrames = 0; // written into files
    qint64 bytes = 0;          // of the files so far
    int files = 0;             // finished ones
    bool stalled = false;      // the server has sent nothing for a second: it is not answering
    std::array<ChannelLevel, kMeterChannels> levels{};
};

struct RecordOutcome {
    std::vector<QString> files; // finished, in order
    Message error;              // empty when the recording ended as asked
    bool deviceLost = false;
};

class Recorder {
public:
    explicit Recorder(RecordOptions options);
    // Stops and waits for the capture thread.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts the capture thread; once only.
    void Start();
    // Any thread. A pause keeps reading the server and throws the sound away.
    void Pause();
    void Resume();
    void Stop();
    // Any thread; never waits for the capture thread.
    RecordStatus Status() const;
    bool Finished() const;
    // Waits for the capture thread and gives its outcome.
    RecordOutcome Wait();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    RecordOptions options_;
    std::shared_ptr<RecordOutcome> result_; // written by the capture thread, read after join
    std::optional<RecordOutcome> outcome_;
};

} // namespace sonvale::record
