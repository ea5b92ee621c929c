#pragma once
// A batch of files to one output choice, one at a time or several at once.
// Running several at once gives exactly the names and bytes of a serial run:
// files whose names can collide run in list order on one worker.
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/convert/Job.h"
#include "sonvale/convert/Loudness.h"

#include <QString>
#include <QStringList>

namespace sonvale::convert {

struct BatchRequest {
    QStringList inputs;
    OutputChoice choice;
    QString outFolder; // ends with '/'
    // Empty, or one per input: the folder below outFolder its output goes to
    // ("a/b/"; "" for outFolder itself), made when missing.
    QStringList outSubdirs;
    // An input whose first output name holds a finished file is skipped.
    bool skipExisting = false;
    QString programFolder; // where "WAVStream.dll" lies
    int jobs = 1;
    int id3v2Version = 4; // of MP3 outputs' tags: 3 or 4
    // Album: the files of one input folder are one album, its gain written
    // into them once the whole batch is done.
    ReplayGainMode replayGain = ReplayGainMode::Off;
    // Names the outputs from each source's tags (see NameTemplate.h); empty:
    // the source's own name.
    QString nameTemplate;
};

// Runs the batch on the calling thread (and jobs - 1 more); the outcome lists
// the files in input order. A set stop cancels the running files and skips the
// rest. Creates missing output folder levels first (a file's subfolder when it
// comes to it). Progress reports stage 1
// of 1, or 1 and 2 of 2 for a route through a temporary WAV.
JobOutcome RunBatch(const BatchRequest& request, JobListener& listener, const StopFlag& stop);

// The batch as the work of a Job.
JobWork BatchWork(BatchRequest request);

} // namespace sonvale::convert
