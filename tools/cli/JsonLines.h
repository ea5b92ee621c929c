#pragma once
// --json: standard output carries JSON Lines only, one compact object per
// file, track or drive; the words for people go to standard error.
#include "sonvale/convert/Job.h"

#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>

namespace sonvale::cli {

// Points standard output at standard error, so every line a command prints
// for people lands there, and returns a stream on the real standard output
// for the JSON lines. Call once, before anything is printed.
std::FILE* TakeStdoutForJson();

// Writes one object as one compact line and flushes it.
void PrintJsonLine(std::FILE* out, const QJsonObject& object);

// An item's status word: done, kept, empty, failed, cancelled, skipped.
QString StatusWord(const convert::ItemResult& r);

// One item's line: source, output, status, reason, seconds (its wall time)
// and bytes (the output's size, 0 when nothing was written).
QJsonObject ItemObject(const convert::ItemResult& r, double seconds);

// The last line of a run: {"summary": true, "total": n} and a count for every
// status word, so that the lines above add up to it.
QJsonObject SummaryObject(const convert::JobOutcome& outcome);

// Adds a command's own fields to an item's line (a ripped track's proof).
using ItemFields = std::function<void(const convert::ItemResult& r, QJsonObject& line)>;

// Passes every event on to the people's listener and writes a line for each
// finished item. Called from the run's worker threads.
class JsonReport : public convert::JobListener {
public:
    JsonReport(std::FILE* out, convert::JobListener& people, ItemFields fields = {})
        : out_(out), people_(people), fields_(std::move(fields)) {}

    void Started(int itemCount) override { people_.Started(itemCount); }
    void ItemStarted(int index, const QString& input, const QString& output) override;
    void Progress(const convert::JobProgress& p) override { people_.Progress(p); }
    void Status(const sonvale::Message& text) override { people_.Status(text); }
    void Message(const convert::JobMessage& m) override { people_.Message(m); }
    void ItemFinished(int index, const convert::ItemResult& r) override;
    void Finished(const convert::JobOutcome& outcome) override { people_.Finished(outcome); }

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out_;
    convert::JobListener& people_;
    ItemFields fields_;
    std::mutex mutex_;
    std::map<int, Clock::time_point> started_; // guarded by mutex_
};

// Runs work on this thread for people's listener; with json set, also writes
// each finished item's line there and the summary line last.
convert::JobOutcome RunReported(std::FILE* json, const convert::JobWork& work, convert::JobListener& people,
                                const convert::StopFlag& stop, const ItemFields& fields = {});

} // namespace sonvale::cli
