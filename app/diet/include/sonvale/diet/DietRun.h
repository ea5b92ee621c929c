#pragma once
// The diet run: every checked file re-encoded by its own plan into the output
// folder, as the work of a Job. Names follow the converter's rule, so no file
// is ever replaced.
#include "sonvale/convert/Job.h"
#include "sonvale/convert/Loudness.h"
#include "sonvale/diet/DietRules.h"

#include <QList>
#include <QString>

namespace sonvale::diet {

struct DietEntry {
    QString path;
    bool checked = true;
    QString subdir; // the folder below the output folder its output goes to ("a/b/"); "" for that folder
};

struct DietRequest {
    QList<DietEntry> entries; // the whole list, in its order
    int choice = 1;           // 1-7
    int method = 2;           // 1-4
    QString outFolder;        // ends with '/'
    QString programFolder;    // where "WAVStream.dll" lies
    int jobs = 1;
    int id3v2Version = 4; // of MP3 outputs' tags: 3 or 4
    // Album: the files of one source folder are one album.
    convert::ReplayGainMode replayGain = convert::ReplayGainMode::Off;
    // Names the outputs from each source's tags (see NameTemplate.h); empty:
    // the source's own name.
    QString nameTemplate;
    // An entry whose first output name (or the copy a kept source would be)
    // holds a finished file is skipped.
    bool skipExisting = false;
};

// The progress label while entry position (1-based) of count is dieted.
Message DietInfoText(const QString& source, int count, int position, const QString& output);
Message DietDoneText();
// The message of a file whose set-up failed.
Message DietErrorText(int code, const Message& description, const QString& output);

// "0.00 Mb": bytes in mebibytes with two decimals.
QString DietSizeText(qint64 bytes);
// "45.6 %": output size over source size with one decimal; empty without a source size.
QString DietRateText(qint64 outputBytes, qint64 sourceBytes);

// One row of the result list.
struct DietRow {
    QString name;       // the source's file name
    QString type;       // its type ("MP3", ...)
    QString sourceSize; // "1.23 Mb"
    QString newSize;    // empty when no output exists
    QString rate;       // empty when no output exists
    QString outputPath;
};
// outputBytes: the output's size when known (-1: read it from the file).
DietRow ResultRow(const QString& source, const QString& output, qint64 outputBytes = -1);
// The result row's note for a source kept as it is.
Message KeptText();
// The result row's note for a source skipped as its output was there already.
Message SkippedText();

// The results page's caption and heading after a run, from what really
// happened: all done, some failed, or cancelled; kept and skipped sources are counted.
struct DietResultTexts {
    Message caption;
    Message heading;
};

DietResultTexts ResultTexts(const convert::JobOutcome& outcome);

// The finished output a run before this one left for input in folder (ends
// with '/'): under the first name of its target form, or the copy of a source
// it kept (named by nameTemplate when one is given); empty when there is none.
QString FinishedDietOutput(int choice, const QString& folder, const QString& input,
                           const QString& nameTemplate = {});

// Runs the checked entries in list order (jobs > 1: several at once with the
// names of a serial run). The outcome has one item per checked entry. A set
// stop cancels the running file, deletes its output and skips the rest. A
// failed file leaves no output and counts as failed.
convert::JobOutcome RunDiet(const DietRequest& request, convert::JobListener& listener,
                            const convert::StopFlag& stop);

convert::JobWork DietWork(DietRequest request);

} // namespace sonvale::diet
