/*
 * Lets the user pick one of several database matches for a CD, either FreeDB query results or
 * MusicBrainz releases. Each constructor fills its own list widget, preselects the first row and
 * hands the widget to Build, which adds the note, the buttons and the layout. OK stores the choice
 * as a 1-based position in the caller's data, so 0 means nothing was chosen.
 */
#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/ripper/TrackRows.h"
#include "sonvale/ui/Fit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sonvale {

frmSelectMatch::frmSelectMatch(const cFreeDbQueryResponse& query, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("找到多个与该CD相符的结果："));
    resize(400, 260);
    lstMatches = new QListWidget(this);
    lstMatches->setObjectName(QStringLiteral("lstMatches"));
    lstMatches->setMinimumHeight(120);
    // The query counts its matches from 1 while list rows start at 0, so match 1 sits in row 0.
    for (int i = 1; i <= query.MatchCount(); ++i)
        lstMatches->addItem(query.Category(i) + QStringLiteral(": ") + query.Artist(i) + u' ' +
                            query.Title(i));
    if (lstMatches->count() > 0)
        lstMatches->setCurrentRow(0);
    trvReleases = nullptr;
    // Build creates cmdOK, so it has to run before the connects below.
    Build(tr("在FreeDB数据库中找到了多个与您的CD相符的结果，请您选择最合适的一个："), lstMatches);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // With no current row currentRow() is -1, which gives 0; row 2 gives match 3.
        selectedMatch_ = lstMatches->currentRow() + 1;
        accept();
    });
    // A double click goes through the OK button, so the choice is stored in one place.
    connect(lstMatches, &QListWidget::itemDoubleClicked, cmdOK, &QPushButton::click);
}

frmSelectMatch::frmSelectMatch(const std::vector<MbRelease>& releases, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("找到多个与该CD相符的发行版："));
    resize(760, 300);
    lstMatches = nullptr;
    trvReleases = new QTreeWidget(this);
    trvReleases->setObjectName(QStringLiteral("trvReleases"));
    trvReleases->setRootIsDecorated(false);
    trvReleases->setAllColumnsShowFocus(true);
    trvReleases->setMinimumHeight(140);
    trvReleases->setHeaderLabels({tr("艺术家"), tr("专辑"), tr("年份"), tr("国家"), tr("厂牌"), tr("目录号"),
                                  tr("条形码"), tr("格式"), tr("音轨")});
    for (const MbRelease& r : releases) {
        // Passing the tree as parent appends the item and gives the tree ownership. Rows thus keep
        // the order of releases, on which the index taken at OK relies.
        auto* item = new QTreeWidgetItem(trvReleases, ReleaseColumns(r));
        item->setToolTip(1, r.id);
    }
    // Done after the rows are in, so that the widths fit their texts as well as the headers.
    for (int c = 0; c < trvReleases->columnCount(); ++c)
        trvReleases->resizeColumnToContents(c);
    if (trvReleases->topLevelItemCount() > 0)
        trvReleases->setCurrentItem(trvReleases->topLevelItem(0));
    Build(tr("在MusicBrainz数据库中找到了多个与您的CD相符的发行版，请您选择最合适的一个："), trvReleases);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = trvReleases->currentItem();
        // Release releases[n - 1] is reported as n; an empty tree has no current item and gives 0.
        selectedMatch_ = item ? trvReleases->indexOfTopLevelItem(item) + 1 : 0;
        accept();
    });
    connect(trvReleases, &QTreeWidget::itemDoubleClicked, cmdOK, &QPushButton::click);
}

// Shared by both constructors; list must already exist, and the caller connects cmdOK itself
// because reading the selection differs per widget.
void frmSelectMatch::Build(const QString& noteText, QWidget* list) {
    setObjectName(QStringLiteral("frmSelectMatch"));
    auto* note = new QLabel(noteText, this);
    note->setWordWrap(true);
    cmdOK = new QPushButton(tr("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(tr("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addLayout(ButtonRow({cmdOK, cmdCancel}, QSize(84, 28), 8));
    // the list takes the room the note and the buttons leave
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(4);
    layout->addWidget(note);
    layout->addWidget(list, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    GrowWithContent(this);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // closing the window or Escape leaves SelectedMatch at 0
}

} // namespace sonvale
