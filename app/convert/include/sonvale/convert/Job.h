#pragma once
// How a running conversion reports: windows, the command line and tests all
// listen through this one interface. Calls come from the thread running the job.
#include <QString>

namespace sonvale::convert {

// The current-file bars: the first (prgConvert) and the second stage bar (prgConvert2).
enum class Bar { First, Second };

enum class MessageKind { Information, Warning, Critical };

class JobListener {
public:
    virtual ~JobListener() = default;
    virtual void Progress(Bar bar, int percent) { (void)bar; (void)percent; }
    virtual void Message(MessageKind kind, const QString& title, const QString& text)
    {
        (void)kind; (void)title; (void)text;
    }
    // End of one file's route (ConvertFile): true when it converted.
    virtual void Finished(bool ok) { (void)ok; }
};

// A listener that ignores everything.
inline JobListener& NullListener()
{
    static JobListener listener;
    return listener;
}

} // namespace sonvale::convert
