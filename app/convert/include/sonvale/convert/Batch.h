#pragma once
// A batch of files to one output choice, one at a time or several at once.
// Running several at once gives exactly the names and bytes of a serial run:
// files whose names can collide run in list order on one worker.
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/convert/Routes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace sonvale::convert {

struct BatchItemResult {
    QString input;
    QString output;
    FileOutcome outcome;
};

struct BatchRequest {
    QStringList inputs;
    OutputChoice choice;
    QString outFolder;       // ends with '/'
    QString programFolder;   // where "WAVStream.dll" lies
    int jobs = 1;
};

// Called from worker threads; implementations must be thread-safe.
class BatchListener {
public:
    virtual ~BatchListener() = default;
    virtual void FileStarted(int index, const QString& input, const QString& output) { (void)index; (void)input; (void)output; }
    virtual void FileProgress(int index, int percent) { (void)index; (void)percent; }
    virtual void FileFinished(int index, const BatchItemResult& result) { (void)index; (void)result; }
};

// Runs the batch; results in input order. stop cancels the running files and
// the rest. Creates missing output folder levels first.
QList<BatchItemResult> RunBatch(const BatchRequest& request, BatchListener& listener, std::atomic<bool>& stop);

} // namespace sonvale::convert
