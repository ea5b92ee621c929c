#pragma once
// The styled message box.
#include "brelkit/Export.h"
#include "brelkit/MessageService.h"

#include <QPixmap>
#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace brelkit {

// Geometry of the styled box in pixels (twips / 15).
struct MsgBoxLayout {
    QRect picture; // empty when there is no picture
    QRect text;
    bool wrapped = false;
    std::vector<QRect> buttons;
    QSize window;
};

// textWidth: the text's single-line width in pixels; lines: its natural line count.
BRELKIT_EXPORT MsgBoxLayout ComputeMsgBoxLayout(const QSize& picture, int textWidth, int textHeight,
                                                int characters, int buttonCount);

// The picture of the library's icon list with that number (41 error, 42 warning, 43 information,
// 44 question); an unknown number gives the information picture.
BRELKIT_EXPORT QPixmap MsgBoxIcon(int number);

class BRELKIT_EXPORT ClsDialogBox {
public:
    // IpType 0: "确定"; 2: "确定"/"取消"; 3: "&Ya"/"&Tidak". True only when the confirming button
    // of a pair was pressed. xpName is a styled window whose look is switched off meanwhile.
    bool MsgBoxXP(const QString& strMessage, const QString& strTitle, int IpType = 0, int MsgIcon = 0,
                  int IpIcon = 0, const QPixmap& IpPicture = {}, QWidget* XPName = nullptr,
                  bool IpFontBold = false, QWidget* owner = nullptr);
};

// Shows the styled box itself (used by the default message service).
BRELKIT_EXPORT BoxAnswer ExecStyledBox(const BoxRequest& request, const QPixmap& picture);

} // namespace brelkit
