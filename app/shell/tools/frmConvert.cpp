/*
 * Fills in ToolWindow's texts for the audio conversion window and queues the paths handed to it.
 */
#include "tools/frmConvert.h"

#include "sonvale/shell/Shell.h"

#include <QLabel>
#include <QPushButton>

namespace sonvale {

frmConvert::frmConvert() : ToolWindow(kToolConvert, QStringLiteral("Sonvale5.0 - 全能音频转换"))
{
    lblWorkNote->setText(QStringLiteral("将音频文件在各种格式之间转换。"));
    cmbOutPath->setToolTip(QStringLiteral("选择存放抓取后的音乐文件的文件夹"));
    cmbNewFloder->setToolTip(QStringLiteral("在当前所选的输出文件夹下建立新的文件夹"));
    SkinForm(this, true);
}

void frmConvert::AddFiles(const QStringList& paths)
{
    // Appends, so earlier paths stay in front and duplicates are kept.
    pendingFiles += paths;
}

} // namespace sonvale
