#pragma once
// The window-free part of the APE settings window: the compression list and
// the four routines through which the program does all APE work.
#include "sonvale/ape/MACAudioSimple.h"

#include <QString>

#include <array>
#include <functional>

namespace sonvale::ape {

class ApeRoutines {
public:
    struct CompressionEntry {
        QString text;
        int level;
    };
    // The entries of cboCompression, in list order.
    static const std::array<CompressionEntry, 4>& CompressionEntries();

    // bar receives the tool's progress (0-100) and 0 when a cancel clears it;
    // warn shows a warning message. Either may be empty.
    ApeRoutines(std::function<void(int percent)> bar, std::function<void(const QString& text)> warn,
                MacLibrary& library = MacLibrary::Default());

    int SelectedIndex() const { return selected_; }
    // Out-of-range indexes are ignored.
    void SetSelectedIndex(int index);
    // Apply/OK: the adapter takes the selected level; the returned entry text is
    // what the tool window shows in its format summary.
    QString Apply();

    // True when the output was written; errors end in a warning, a stop in false.
    bool APECompress(QString WAVFile, QString APEFile);
    bool APEDecompress(QString APEFile, QString WAVFile);
    void APECancel();
    // A Track text that is not a number from 0 to 255 raises ApeError; every
    // other tagging error is ignored.
    void APESetID3(QString APEFile, QString Title, QString Artist, QString Album, QString Track);

    cMACAudioSimple m_cMACAudio;

private:
    std::function<void(int)> bar_;
    std::function<void(const QString&)> warn_;
    int selected_ = 1;
};

} // namespace sonvale::ape
