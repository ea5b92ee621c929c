#include "sonvale/cdrip/ui/frmSelectMatch.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace sonvale {

frmSelectMatch::frmSelectMatch(const cFreeDbQueryResponse& query, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSelectMatch"));
    setWindowTitle(QStringLiteral("找到多个与该CD相符的结果："));
    setFixedSize(400, 260);
    auto* note = new QLabel(
        QStringLiteral("在FreeDB数据库中找到了多个与您的CD相符的结果，请您选择最合适的一个："), this);
    note->setWordWrap(true);
    note->setGeometry(12, 8, 376, 36);
    lstMatches = new QListWidget(this);
    lstMatches->setObjectName(QStringLiteral("lstMatches"));
    lstMatches->setGeometry(12, 48, 376, 160);
    for (int i = 1; i <= query.MatchCount(); ++i)
        lstMatches->addItem(query.Category(i) + QStringLiteral(": ") + query.Artist(i) + u' ' +
                            query.Title(i));
    if (lstMatches->count() > 0)
        lstMatches->setCurrentRow(0);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(212, 220, 84, 28);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(304, 220, 84, 28);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        selectedMatch_ = lstMatches->currentRow() + 1;
        accept();
    });
    connect(lstMatches, &QListWidget::itemDoubleClicked, cmdOK, &QPushButton::click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // closing the window or Escape leaves SelectedMatch at 0
}

} // namespace sonvale
