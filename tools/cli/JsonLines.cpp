/*
 * Reports a conversion run as JSON Lines while the listener for people still gets each event.
 * RunReported wraps that listener in a JsonReport for the length of the run, and each finished
 * item passes through ItemObject and the optional extra fields to PrintJsonLine. The summary is
 * written once the run has returned and counts items by the same StatusWord as their lines, so the
 * two agree.
 */
#include "JsonLines.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <unistd.h>

#include <cmath>

namespace sonvale::cli {

std::FILE* TakeStdoutForJson() {
    // Text still buffered here was meant for the old target; unflushed, it would come out on
    // standard error after dup2.
    std::fflush(stdout);
    // The copy must exist before dup2 replaces descriptor 1, or the real standard output would be
    // lost.
    const int json = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    std::FILE* out = json >= 0 ? ::fdopen(json, "w") : nullptr;
    // When the copy or its stream cannot be made, the JSON joins the other words on standard
    // error, so callers never get null.
    return out ? out : stderr;
}

void PrintJsonLine(std::FILE* out, const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out);
    std::fputc('\n', out);
    // Output to a pipe is block buffered, so without the flush a reading program would see
    // finished items late.
    std::fflush(out);
}

// An error, not a warning: a new state must get its word before it builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
QString StatusWord(const convert::ItemResult& r) {
    using convert::ItemState;
    // There is no default label on purpose: one would silence -Wswitch for a state without a word.
    switch (r.state) {
    case ItemState::Pending: // never begun: the run stopped before it
    case ItemState::Cancelled:
        return QStringLiteral("cancelled");
    case ItemState::Failed:
        return QStringLiteral("failed");
    case ItemState::Skipped:
        return QStringLiteral("skipped");
    case ItemState::Done:
        // Empty wins over kept when both are set.
        return r.empty ? QStringLiteral("empty") : r.kept ? QStringLiteral("kept") : QStringLiteral("done");
    }
    return QStringLiteral("failed");
}
#pragma GCC diagnostic pop

QJsonObject ItemObject(const convert::ItemResult& r, double seconds) {
    const bool written = r.state == convert::ItemState::Done && !r.empty;
    // A finished item whose r.bytes is 0 gets its size from the file on disk; a failed one reports
    // 0 even if r.bytes is set.
    const qint64 bytes = !written ? 0 : r.bytes > 0 ? r.bytes : QFileInfo(r.output).size();
    // Seconds are rounded to milliseconds: 1.23456 becomes 1235 / 1000 = 1.235.
    return QJsonObject{{QStringLiteral("source"), r.input},
                       {QStringLiteral("output"), r.output},
                       {QStringLiteral("status"), StatusWord(r)},
                       {QStringLiteral("reason"), r.reason},
                       {QStringLiteral("seconds"), std::round(seconds * 1000.0) / 1000.0},
                       {QStringLiteral("bytes"), bytes}};
}

QJsonObject SummaryObject(const convert::JobOutcome& outcome) {
    // All six words start at 0, so a reader finds each key even after a run with no items.
    QJsonObject o{{QStringLiteral("summary"), true}, {QStringLiteral("total"), outcome.items.size()}};
    for (const char* word : {"done", "kept", "empty", "failed", "cancelled", "skipped"})
        o.insert(QLatin1String(word), 0);
    for (const convert::ItemResult& r : outcome.items) {
        const QString word = StatusWord(r);
        o.insert(word, o.value(word).toInt() + 1);
    }
    return o;
}

void JsonReport::ItemStarted(int index, const QString& input, const QString& output) {
    {
        // The lock ends before the call below, so the people's listener never runs under mutex_.
        std::lock_guard lock(mutex_);
        started_[index] = Clock::now();
    }
    people_.ItemStarted(index, input, output);
}

void JsonReport::ItemFinished(int index, const convert::ItemResult& r) {
    people_.ItemFinished(index, r);
    // Held to the end: it guards started_ and also keeps the lines of two workers from mixing. The
    // fields_ callback therefore runs one item at a time.
    std::lock_guard lock(mutex_);
    double seconds = 0;
    // An item that finishes without having started has no entry here and reports 0 seconds.
    if (const auto it = started_.find(index); it != started_.end()) {
        seconds = std::chrono::duration<double>(Clock::now() - it->second).count();
        started_.erase(it);
    }
    QJsonObject line = ItemObject(r, seconds);
    if (fields_)
        fields_(r, line);
    PrintJsonLine(out_, line);
}

convert::JobOutcome RunReported(std::FILE* json, const convert::JobWork& work, convert::JobListener& people,
                                const convert::StopFlag& stop, const ItemFields& fields) {
    if (!json)
        return convert::Job::RunHere(work, people, stop);
    JsonReport report(json, people, fields);
    const convert::JobOutcome outcome = convert::Job::RunHere(work, report, stop);
    PrintJsonLine(json, SummaryObject(outcome));
    return outcome;
}

} // namespace sonvale::cli
