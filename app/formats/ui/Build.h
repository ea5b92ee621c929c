#pragma once
// Small builders for the settings windows' controls (pixel rectangles, 15 twips a pixel).
#include <QRect>
#include <QString>
#include <QStringList>

class QColor;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QWidget;

namespace tarvo {
class cpvSlider;
}

namespace sonvale::formats::build {

QGroupBox* Frame(const QString& caption, QWidget* parent, const QRect& r);
QComboBox* Combo(QWidget* parent, const QRect& r, const QStringList& items = {});
QLabel* Label(const QString& text, QWidget* parent, const QRect& r);
// A wrapped note in colour (the red and blue notes).
QLabel* Note(const QString& text, QWidget* parent, const QRect& r, const QColor& colour);
QSpinBox* UpDown(QWidget* parent, const QRect& r, int min, int max, int step);
tarvo::cpvSlider* QualitySlider(QWidget* parent, const QRect& r, int max);
// The logo line: a small picture with badge, then the text.
QLabel* Logo(const QString& text, const QString& badge, QWidget* parent, const QRect& r);
// Selects index in a list; -1 (or anything out of range) selects nothing.
void Select(QComboBox* list, int index);

} // namespace sonvale::formats::build
