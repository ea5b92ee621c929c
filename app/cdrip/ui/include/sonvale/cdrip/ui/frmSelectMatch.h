#pragma once
// The choice among several discs the CDDB server matched, or among the
// releases MusicBrainz knows the disc from. Shown without blocking: the
// ripping window answers the lookup when the dialog finishes.
#include "sonvale/ripper/FreeDb.h"
#include "sonvale/ripper/MusicBrainz.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace sonvale {

class frmSelectMatch : public QDialog {
    Q_OBJECT
public:
    frmSelectMatch(const cFreeDbQueryResponse& query, QWidget* owner);
    // The releases, a row each: artist, title, year, country, label,
    // catalogue number, barcode, format and track count.
    frmSelectMatch(const std::vector<MbRelease>& releases, QWidget* owner);

    // 1-based index of the chosen match; 0 when the user cancelled.
    int SelectedMatch() const { return selectedMatch_; }

    QListWidget* lstMatches;  // the CDDB matches
    QTreeWidget* trvReleases; // the releases
    QPushButton *cmdOK, *cmdCancel;

private:
    void Build(const QString& note, QWidget* list);
    int selectedMatch_ = 0;
};

} // namespace sonvale
