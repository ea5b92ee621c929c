#pragma once
// The choice among several discs the CDDB server matched. Shown without blocking: the
// ripping window answers the lookup when the dialog finishes.
#include "sonvale/ripper/FreeDb.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace sonvale {

class frmSelectMatch : public QDialog {
    Q_OBJECT
public:
    frmSelectMatch(const cFreeDbQueryResponse& query, QWidget* owner);

    // 1-based index of the chosen match; 0 when the user cancelled.
    int SelectedMatch() const { return selectedMatch_; }

    QListWidget* lstMatches;
    QPushButton *cmdOK, *cmdCancel;

private:
    int selectedMatch_ = 0;
};

} // namespace sonvale
