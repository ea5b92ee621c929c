#pragma once
#include "tools/ToolWindow.h"

namespace sonvale {

class frmConvert : public ToolWindow {
    Q_OBJECT
public:
    frmConvert();

    // Adds files and folders to the list as if the user had chosen them.
    void AddFiles(const QStringList& paths);
    // Stand-in for the file list until it lands here: the paths AddFiles was given, in order.
    QStringList pendingFiles;
};

} // namespace sonvale
