#pragma once
// The block-wise conversion loop shared by the conversion, diet and CD tools.
#include "sonvale/audio/AudioFile.h"
#include "sonvale/convert/Job.h"

#include <QString>

#include <atomic>

namespace sonvale::convert {

// Where the tool copies of the loop differ.
struct CoreCopy {
    bool checkRunFlag;        // return at once when bConvert is false on entry
    bool alwaysResetBar;      // reset the bar to 0 even while FirstStageRunning
    bool deleteOutputOnError; // remove the partial output after an error
    bool fixedBar;            // always drive Bar::First, whatever the caller passes
};
inline constexpr CoreCopy kConvertCopy{true, false, false, false};
inline constexpr CoreCopy kDietCopy{true, false, false, false};
inline constexpr CoreCopy kCdRipCopy{false, true, true, true};

// What the loop needs of its tool. One context per running job: the worker
// thread owns the audio objects; bConvert may be cleared from any thread.
struct ConvertContext {
    ConvertContext() = default;
    ConvertContext(const ConvertContext&) = delete;
    ConvertContext& operator=(const ConvertContext&) = delete;

    audio::AudioFile FileR;
    audio::AudioFile FileW;
    int ReConvertFormatType = audio::kCodeWAV;
    std::atomic<bool> bConvert{false};
    QString FileNowConvert;
    // True while the first stage of a two-stage route writes the temporary WAV.
    // Kept per job (not program-wide) so parallel jobs do not disturb each other.
    std::atomic<bool> FirstStageRunning{false};
    QString Caption = QStringLiteral("Sonvale");
    JobListener* Listener = &NullListener();
};

enum class StageResult {
    Done,      // output written completely
    Empty,     // input has no audio: nothing written
    Cancelled, // stopped; the output was deleted
    Failed,    // component error; see StageOutcome::error
    Skipped,   // bConvert was already false
};

struct StageOutcome {
    StageResult result = StageResult::Skipped;
    QString error;
    bool ok() const { return result == StageResult::Done || result == StageResult::Empty; }
};

// Converts input into output with ctx.FileW set up beforehand and code
// ctx.ReConvertFormatType. Reports errors as a Critical message titled with
// ctx.Caption and returns them; never throws.
StageOutcome ConvertForward(ConvertContext& ctx, const CoreCopy& copy, const QString& input, const QString& output,
                            Bar bar = Bar::First);

// ConvertForward when bConvert is set; afterwards deletes FileNowConvert when
// bConvert is (or became) false.
StageOutcome ConvertStage(ConvertContext& ctx, const CoreCopy& copy, const QString& input, const QString& output,
                          Bar bar = Bar::First);

// Frames per read: two seconds of the input format.
qint64 BlockFrames(const audio::FormatInfo& input);

} // namespace sonvale::convert
