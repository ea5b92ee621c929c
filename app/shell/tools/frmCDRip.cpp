/*
 * Sets up the CD ripping window by handing the shared ToolWindow its tool id, title, work note and
 * two tooltips.
 */
#include "tools/frmCDRip.h"

#include "sonvale/shell/Shell.h"

#include <QLabel>
#include <QPushButton>

namespace sonvale {

frmCDRip::frmCDRip() : ToolWindow(kToolCDRip, QStringLiteral("Sonvale5.0 - CD抓轨"))
{
    lblWorkNote->setText(QStringLiteral("抓取CD中的音轨到您喜欢的格式。"));
    cmbOutPath->setToolTip(QStringLiteral("选择存放抓取后的音乐文件的文件夹"));
    cmbNewFloder->setToolTip(QStringLiteral("在当前所选的输出文件夹下建立新的文件夹"));
    SkinForm(this, true);
}

} // namespace sonvale
