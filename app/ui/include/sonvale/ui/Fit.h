#pragma once
// Windows that fit their screen: placed fully inside its free area at any scale, and skinned
// windows that grow (their lists take the room) or shrink (their content scrolls).
#include <QList>
#include <QRect>
#include <QSize>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QScreen;
class QWidget;

namespace sonvale {

// Puts w (a top-level window) fully inside the available area of screen (w's own, or the primary
// screen, when null), centred on around when that is valid, else on the area. A window that may
// shrink and is larger than the area is made as small as the area first.
void FitOnScreen(QWidget* w, QScreen* screen = nullptr, const QRect& around = QRect());

// How a control follows the growth of its parent: the share of the parent's width and height
// change that its position (x, y) and its size (w, h) take. Growth below the design size is
// never asked: the content scrolls there instead.
struct Follow {
    double x = 0, y = 0, w = 0, h = 0;
};
inline constexpr Follow kFollowAll{0, 0, 1, 1};
inline constexpr Follow kFollowWidth{0, 0, 1, 0};
inline constexpr Follow kFollowHeight{0, 0, 0, 1};
inline constexpr Follow kFollowRight{1, 0, 0, 0};
inline constexpr Follow kFollowBottom{0, 1, 0, 0};
inline constexpr Follow kFollowBottomRight{1, 1, 0, 0};
inline constexpr Follow kFollowBottomWidth{0, 1, 1, 0};
inline constexpr Follow kFollowRightHeight{1, 0, 0, 1};

// Marks how w follows; the geometry it has when its window becomes resizable is its design one.
void SetFollow(QWidget* w, Follow f);

// A label that names an input: its mnemonic (Alt+letter) moves the focus there, and the input's
// accessible name is the label's text without the mnemonic marker.
void SetBuddy(QLabel* label, QWidget* input);

// The width of a caption placed by hand beside its control: its design width, or what its text
// needs when that is more (a translation), so the control after it moves over instead.
int CaptionWidth(const QWidget* caption, int designWidth);

// Tab goes through these in this order; a panel stands for the controls inside it, in their
// own order. The rest of the window's chain keeps its order after them.
void ChainTabOrder(const QList<QWidget*>& widgets);

// A window laid out by its layout keeps a fixed size: its present (design) size, or more where its
// content needs more. A longer caption, now or set later, widens its row and the window with it.
void GrowWithContent(QWidget* window);

// Buttons side by side, each at least its design size and wider where its text needs it. (A
// minimum width set on the button itself would also let a layout squeeze a longer text.)
QGridLayout* ButtonRow(const QList<QAbstractButton*>& buttons, const QSize& design, int spacing);

// Lays out w's layouts from the window down, so positions are known before the first show.
void SettleLayouts(QWidget* w);

// Centres a top-level window on its screen (or on its owner when it has one).
void CentreWindow(QWidget* w, QWidget* owner = nullptr);

} // namespace sonvale
