#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/ui/Fit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonvale {

frmSelectMatch::frmSelectMatch(const cFreeDbQueryResponse& query, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSelectMatch"));
    setWindowTitle(QStringLiteral("找到多个与该CD相符的结果："));
    resize(400, 260);
    auto* note = new QLabel(
        QStringLiteral("在FreeDB数据库中找到了多个与您的CD相符的结果，请您选择最合适的一个："), this);
    note->setWordWrap(true);
    lstMatches = new QListWidget(this);
    lstMatches->setObjectName(QStringLiteral("lstMatches"));
    lstMatches->setMinimumHeight(120);
    for (int i = 1; i <= query.MatchCount(); ++i)
        lstMatches->addItem(query.Category(i) + QStringLiteral(": ") + query.Artist(i) + u' ' +
                            query.Title(i));
    if (lstMatches->count() > 0)
        lstMatches->setCurrentRow(0);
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
    layout->addWidget(lstMatches, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    GrowWithContent(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        selectedMatch_ = lstMatches->currentRow() + 1;
        accept();
    });
    connect(lstMatches, &QListWidget::itemDoubleClicked, cmdOK, &QPushButton::click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // closing the window or Escape leaves SelectedMatch at 0
}

} // namespace sonvale
