#pragma once
// The engine of a run over many files, which the converter's batch and the
// diet hand their files to. It owns the results, the output and temporary
// folders, the grouping by output name, the worker pool, the forms that could
// not keep tags and the album gain; a planner says only what one file is.
#include "sonvale/convert/Job.h"
#include "sonvale/convert/Loudness.h"
#include "sonvale/convert/Routes.h"

#include <functional>
#include <memory>

namespace sonvale::convert {

struct ItemPlan {
    int count = 0;
    QString outFolder; // made first: when it cannot be, every item fails with the reason
    int jobs = 1;
    int id3v2Version = 4;
    // Album: the files of one input folder are one album, its gain written
    // once every file is done.
    ReplayGainMode replayGain = ReplayGainMode::Off;
    std::function<QString(int item)> input;
    // The name an item's output would first be given: items whose names
    // could meet through the underscore rule run in order on one worker.
    std::function<QString(int item)> firstOutputName;
    // Sets up a worker's session once (caption, output choice). A throw is
    // handed to each of the worker's items as sessionError.
    std::function<void(ConvertSession& session)> setUpSession;
    // Does one item with the worker's session: claims and reports its output
    // (ItemStarted), converts, and fills r (with the loudness for the album
    // gain). A written file's claim goes into commit: the engine sends
    // ItemFinished, then puts the file under its name, synced, beside the
    // workers; every file is there (or its item failed) when the run returns.
    std::function<void(ConvertSession& session, int item, const QString& sessionError, ItemResult& r,
                       OutputClaim& commit)>
        runItem;
    // Last word on the outcome, on every path (the diet's done text).
    std::function<void(JobOutcome& outcome)> finish;
};

// Runs the plan on the calling thread and jobs - 1 more; the outcome lists the
// items in order. A set stop cancels the running items and skips the rest.
JobOutcome RunItems(const ItemPlan& plan, JobListener& listener, const StopFlag& stop);

} // namespace sonvale::convert
