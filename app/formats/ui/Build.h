#pragma once
// Small builders for the settings windows' controls. Everything is placed by layouts: the design
// sizes (pixels, 15 twips a pixel) are floors, so a longer caption widens its row and the window.
#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QColor;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace tarvo {
class cpvSlider;
}

namespace sonvale::formats {
class ExplorerBar;
class XPContainer;
} // namespace sonvale::formats

namespace sonvale::formats::build {

// A captioned frame; its controls go into Body(frame), below the caption.
QGroupBox* Frame(const QString& caption, QWidget* parent);
QVBoxLayout* Body(QGroupBox* frame);
// A frame holding one list; width > 0 keeps the list that wide at the left, else it fills the frame.
QComboBox* FramedCombo(QGroupBox* frame, const QStringList& items, int width = 0);
QComboBox* Combo(QWidget* parent, const QStringList& items = {});
QLabel* Label(const QString& text, QWidget* parent);
// A wrapped note in colour (the red and blue notes).
QLabel* Note(const QString& text, QWidget* parent, const QColor& colour);
QSpinBox* UpDown(QWidget* parent, int min, int max, int step, int width);
tarvo::cpvSlider* QualitySlider(QWidget* parent, int max);
// The quality slider with its two end captions below it (left and right aligned).
QVBoxLayout* QualityScale(tarvo::cpvSlider* slider, QLabel* low, QLabel* high);
// A caption, then its controls, on one line: the caption takes its design width, or its text's
// width when that is more; the controls follow at spacing.
QGridLayout* Line(QLabel* caption, int captionWidth, const QList<QWidget*>& controls, int spacing);
// The body of a captioned panel: a grid below the caption strip.
QGridLayout* PanelGrid(XPContainer* panel);
// The side bar at the left of the pages; the pages share one place at the right, the logo line
// below them.
QGridLayout* Pages(ExplorerBar* bar);
// A page at its design height; it keeps its room while another is in front, so the window fits
// the largest.
XPContainer* AddPage(const QString& caption, QWidget* window, QGridLayout* pages);
void PagesLogo(const QString& text, const QString& badge, QWidget* window, QGridLayout* pages);
// The logo line: a small picture with badge, then the text; returns the text.
QLabel* Logo(const QString& text, const QString& badge, QWidget* parent, QBoxLayout* into);
// The badge picture alone.
QLabel* Badge(const QString& badge, QWidget* parent);
// Selects index in a list; -1 (or anything out of range) selects nothing.
void Select(QComboBox* list, int index);

} // namespace sonvale::formats::build
