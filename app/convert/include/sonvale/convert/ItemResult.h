#pragma once
// What became of one file or track. One type from a pass of the conversion
// loop through the file's route up to the run's item that the windows and
// sonvale-cli read, so no layer translates another's result.
#include <QString>
#include <QVariant>

#include <memory>

namespace sonvale::convert {

class LoudnessMeter;

// Skipped: left alone, as its finished output was there before the run.
enum class ItemState { Pending, Done, Failed, Cancelled, Skipped };

struct ItemResult {
    QString input; // the source file, or the track's name
    // The file written, or that would have been: one that did not finish left
    // nothing there, and the name may be another run's by now.
    QString output;
    // Pending: not begun; a pass of the loop stays so when the job was stopped before it.
    ItemState state = ItemState::Pending;
    QString reason;     // why it failed
    int code = 0;       // the component's error number where one exists
    bool empty = false; // done, but the source held no audio: nothing written
    bool kept = false;  // done by keeping the source as it is: the work would not have made it smaller
    // The size of the file written. Told with the item: the file may still be
    // on its way to its name then (a run syncs and renames beside its workers).
    qint64 bytes = 0;
    // The stream's loudness when ReplayGain was measured, for the album gain.
    // The run keeps it; the item goes to the listeners without it.
    std::shared_ptr<LoudnessMeter> loudness;
    // What a tool tells about the item beyond this (a ripped track's proof).
    QVariant detail;

    // Done, with audio in the output.
    bool Written() const { return state == ItemState::Done && !empty; }
};

} // namespace sonvale::convert
