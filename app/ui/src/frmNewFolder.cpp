/*
 * Asks for a name and creates a folder of that name inside the current output folder. The current
 * folder is read from the text box given to the constructor or, when that is null, from the active
 * tool window's box. On success the same box receives the new folder and the dialog closes; a
 * failure leaves it open for another try.
 */
#include "brelkit/ClsXPManifest.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/OutputFolder.h"
#include "sonvale/ui/Shell.h"
#include "sonvale/ui/ToolWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonvale {

frmNewFolder::frmNewFolder(QWidget* owner, QLineEdit* target)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      target_(target) {
    setWindowTitle(tr("在当前目录新建文件夹"));
    resize(320, 122);
    fraName = new QGroupBox(tr("请输入新建文件夹名称"), this);
    txtFolder = new QLineEdit(fraName);
    // With margins of 9 and 10 and a frame of 3 on either side, 276 + 18 + 20 + 6 makes the 320
    // set above.
    txtFolder->setMinimumWidth(276);
    auto* nameRow = new QVBoxLayout(fraName);
    nameRow->setContentsMargins(9, 4, 9, 11); // inside the frame's own 3 pixels and its caption
    nameRow->addWidget(txtFolder);
    butNew = new QPushButton(tr("新建"), this);
    // Enter in the name box then presses this button.
    butNew->setDefault(true);
    butCancel = new QPushButton(tr("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addLayout(ButtonRow({butNew, butCancel}, QSize(78, 26), 10));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 12);
    layout->addWidget(fraName);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(butNew, &QPushButton::clicked, this, &frmNewFolder::New);
    connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
    XPManifest().DrawXPCtl(this, true, true, true, true);
    GrowWithContent(this);
    // Centred last, once the steps that can change the size are done.
    CentreWindow(this, owner);
}

void frmNewFolder::New() {
    QLineEdit* box = target_;
    if (!box) {
        ToolWindow* tool = ToolWindow::ForActiveTool();
        box = tool ? tool->labOutPath : nullptr;
    }
    // Without a box there is no base folder, so nothing is created.
    if (!box)
        return;
    QString base = box->text();
    if (!base.endsWith(u'/')) {
        base += u'/';
        // The added slash is written back at once and stays even if creation fails.
        box->setText(base);
    }
    const QString name = txtFolder->text();
    const NewFolderResult r = MakeNewFolder(base, name);
    if (r.outcome != NewFolderOutcome::Created) {
        ShowNewFolderFailure(this, r, name); // the dialog stays open
        return;
    }
    box->setText(r.newOutputFolder);
    accept();
}

} // namespace sonvale
