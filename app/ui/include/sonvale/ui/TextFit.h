#pragma once
// What a translation, longer than the text a window was drawn for, can break: captions that no
// longer fit their control, and mnemonics (Alt+letter) that now repeat within one window.
#include <QStringList>

class QWidget;

namespace sonvale {

// One line for each shown caption of window (labels, buttons, check boxes, group titles, the
// entries of drop-down lists) whose text is wider than its control can show.
QStringList ClippedTexts(const QWidget* window);

// One line for each mnemonic letter that more than one shown control of window carries.
QStringList RepeatedMnemonics(const QWidget* window);

} // namespace sonvale
