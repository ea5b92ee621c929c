#include "tools/frmCDRip.h"

#include "sonvale/shell/Shell.h"

#include <QLabel>
#include <QPushButton>

namespace sonvale {

frmCDRip::frmCDRip() : ToolWindow(kToolCDRip, QStringLiteral("Sonvale5.0 - CD抓轨"))
{
    lblWorkNote->setText(QStringLiteral("抓取CD中的音轨到您喜欢的格式。"));
    SkinForm(this, true);
}

} // namespace sonvale
