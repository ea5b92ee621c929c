/*
 * Sets up the music diet window's title and work note, then passes it to SkinForm.
 */
#include "tools/frmDiet.h"

#include "sonvale/shell/Shell.h"

#include <QLabel>
#include <QPushButton>

namespace sonvale {

frmDiet::frmDiet() : ToolWindow(kToolDiet, QStringLiteral("Sonvale5 - 音乐减肥"))
{
    lblWorkNote->setText(QStringLiteral("将您的音乐文件变小，取得音质和大小的平衡。"));
    SkinForm(this, true);
}

} // namespace sonvale
