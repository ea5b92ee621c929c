#include "brelkit/ClsXPManifest.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/OutputFolder.h"
#include "sonvale/ui/Shell.h"
#include "sonvale/ui/ToolWindow.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace sonvale {

frmNewFolder::frmNewFolder(QWidget* owner, QLineEdit* target)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      target_(target) {
    setWindowTitle(QStringLiteral("在当前目录新建文件夹"));
    setFixedSize(320, 122);
    fraName = new QGroupBox(QStringLiteral("请输入新建文件夹名称"), this);
    fraName->setGeometry(10, 8, 300, 62);
    txtFolder = new QLineEdit(fraName);
    txtFolder->setGeometry(12, 26, 276, 22);
    butNew = new QPushButton(QStringLiteral("新建"), this);
    butNew->setGeometry(144, 84, 78, 26);
    butNew->setDefault(true);
    butCancel = new QPushButton(QStringLiteral("取消"), this);
    butCancel->setGeometry(232, 84, 78, 26);
    connect(butNew, &QPushButton::clicked, this, &frmNewFolder::New);
    connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
    XPManifest().DrawXPCtl(this, true, true, true, true);
    CentreWindow(this, owner);
}

void frmNewFolder::New() {
    QLineEdit* box = target_;
    if (!box) {
        ToolWindow* tool = ToolWindow::ForActiveTool();
        box = tool ? tool->labOutPath : nullptr;
    }
    if (!box)
        return;
    QString base = box->text();
    if (!base.endsWith(u'/')) {
        base += u'/';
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
