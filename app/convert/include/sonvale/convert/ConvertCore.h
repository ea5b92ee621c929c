#pragma once
// The block-wise conversion loop shared by the conversion, diet and CD tools.
#include "sonvale/audio/AudioFile.h"
#include "sonvale/convert/ItemResult.h"
#include "sonvale/convert/Job.h"
#include "sonvale/convert/Loudness.h"

#include <QString>

#include <functional>
#include <memory>

namespace sonvale::convert {

// What the loop needs of its tool. One context per running job, owned by the
// thread running it; only the job's stop flag is shared with other threads.
struct ConvertContext {
    ConvertContext() = default;
    ConvertContext(const ConvertContext&) = delete;
    ConvertContext& operator=(const ConvertContext&) = delete;

    audio::AudioFile FileR;
    audio::AudioFile FileW;
    int ReConvertFormatType = audio::kCodeWAV;
    // The WAV writer takes the source's own rate and channels (a WMA decoded to WAV).
    bool PcmFollowsSource = false;
    // The job's stop flag, read after every block.
    const StopFlag* Stop = &NeverStop();
    // The file a stopped or failed stage deletes.
    QString FileNowConvert;
    // True while the first stage of a two-stage route writes the temporary WAV.
    bool FirstStageRunning = false;
    sonvale::Message Caption = Verbatim(QStringLiteral("Sonvale")); // the title of its error boxes
    JobListener* Listener = &NullListener();
    // Item and stage the loop's progress reports; it fills in the percent.
    JobProgress Where;
    // When set, a stage measures the loudness of the blocks it reads into
    // Loudness (ReplayGain): the stream is measured as it is encoded.
    bool MeasureLoudness = false;
    std::shared_ptr<LoudnessMeter> Loudness;
    // Asked just before a stage creates output: the tags that go in with the
    // audio (measured: the stage measures the loudness).
    std::function<audio::LeadingTags(const QString& output, bool measured)> LeadingTagsFor;

    bool Stopped() const { return *Stop; }
    void ReportProgress(int percent);
    static const StopFlag& NeverStop();
};

// Converts input into output with ctx.FileW set up beforehand and code
// ctx.ReConvertFormatType, and says how it went: Done (empty when the input
// holds no audio: nothing written), Cancelled, Failed with the reason and the
// component's number, or Pending when the job was stopped already. Reports an
// error as an Error message titled with ctx.Caption; never throws. A stopped
// or failed stage leaves no output behind. The bar goes back to 0 at the end,
// except after the first stage of two (FirstStageRunning).
ItemResult ConvertForward(ConvertContext& ctx, const QString& input, const QString& output);

// ConvertForward unless the job is stopped; afterwards deletes FileNowConvert
// when the job is (or became) stopped, and a stage that wrote its output
// counts as cancelled then.
ItemResult ConvertStage(ConvertContext& ctx, const QString& input, const QString& output);

// Frames per read: two seconds of the input format.
qint64 BlockFrames(const audio::FormatInfo& input);

} // namespace sonvale::convert
