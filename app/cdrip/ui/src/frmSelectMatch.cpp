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
    setWindowTitle(QStringLiteral("找到多个与该CD相符的结果："));
    resize(400, 260);
    lstMatches = new QListWidget(this);
    lstMatches->setObjectName(QStringLiteral("lstMatches"));
    lstMatches->setMinimumHeight(120);
    for (int i = 1; i <= query.MatchCount(); ++i)
        lstMatches->addItem(query.Category(i) + QStringLiteral(": ") + query.Artist(i) + u' ' +
                            query.Title(i));
    if (lstMatches->count() > 0)
        lstMatches->setCurrentRow(0);
    trvReleases = nullptr;
    Build(QStringLiteral("在FreeDB数据库中找到了多个与您的CD相符的结果，请您选择最合适的一个："), lstMatches);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        selectedMatch_ = lstMatches->currentRow() + 1;
        accept();
    });
    connect(lstMatches, &QListWidget::itemDoubleClicked, cmdOK, &QPushButton::click);
}

frmSelectMatch::frmSelectMatch(const std::vector<MbRelease>& releases, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("找到多个与该CD相符的发行版："));
    resize(760, 300);
    lstMatches = nullptr;
    trvReleases = new QTreeWidget(this);
    trvReleases->setObjectName(QStringLiteral("trvReleases"));
    trvReleases->setRootIsDecorated(false);
    trvReleases->setAllColumnsShowFocus(true);
    trvReleases->setMinimumHeight(140);
    trvReleases->setHeaderLabels({QStringLiteral("艺术家"), QStringLiteral("专辑"), QStringLiteral("年份"),
                                  QStringLiteral("国家"), QStringLiteral("厂牌"), QStringLiteral("目录号"),
                                  QStringLiteral("条形码"), QStringLiteral("格式"), QStringLiteral("音轨")});
    for (const MbRelease& r : releases) {
        auto* item = new QTreeWidgetItem(trvReleases, ReleaseColumns(r));
        item->setToolTip(1, r.id);
    }
    for (int c = 0; c < trvReleases->columnCount(); ++c)
        trvReleases->resizeColumnToContents(c);
    if (trvReleases->topLevelItemCount() > 0)
        trvReleases->setCurrentItem(trvReleases->topLevelItem(0));
    Build(QStringLiteral("在MusicBrainz数据库中找到了多个与您的CD相符的发行版，请您选择最合适的一个："),
          trvReleases);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = trvReleases->currentItem();
        selectedMatch_ = item ? trvReleases->indexOfTopLevelItem(item) + 1 : 0;
        accept();
    });
    connect(trvReleases, &QTreeWidget::itemDoubleClicked, cmdOK, &QPushButton::click);
}

void frmSelectMatch::Build(const QString& noteText, QWidget* list) {
    setObjectName(QStringLiteral("frmSelectMatch"));
    auto* note = new QLabel(noteText, this);
    note->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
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
