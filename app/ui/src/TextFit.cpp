/*
 * Walks the child widgets of a window and reports, as readable lines, texts that need more room
 * than they have and mnemonic letters claimed by more than one widget. Each kind of widget has its
 * own measure of needed and available pixels, and text is measured as it is drawn, without its
 * mnemonic marks. Nothing is changed or remembered between calls. The sizes are taken as they
 * stand, so the window's layout must have settled before the clipping check.
 */
#include "sonvale/ui/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

#include <algorithm>

namespace sonvale {

namespace {

// The text as drawn: "&&" shows one '&', a single '&' marks the mnemonic and is not drawn.
QString Shown(const QString& text) {
    // The '&' is skipped and the character after it copied whatever it is, so "R&&D" gives "R&D"
    // and "&Open" gives "Open". An '&' at the very end marks nothing and is kept.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Lines are measured one by one because the longest alone decides the width. Empty text splits
// into one empty line and gives 0.
int LinesWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Gives for example: QLabel lblNote "Ready", or QLabel "Ready" when the widget has no object name.
QString Name(const QWidget* w, const QString& text) {
    const QString name = w->objectName().isEmpty() ? QString() : QLatin1Char(' ') + w->objectName();
    return QStringLiteral("%1%2 \"%3\"").arg(QLatin1String(w->metaObject()->className()), name, text);
}

// An exact fit passes: 80 needed in 80 adds no line, 81 does.
void Check(QStringList& out, const QWidget* w, const QString& text, int needed, int room) {
    if (needed > room)
        out << QStringLiteral("%1: needs %2 px, has %3").arg(Name(w, text)).arg(needed).arg(room);
}

// Room the style leaves beside a check box's or radio button's text.
int IndicatorRoom(const QAbstractButton* b) {
    // Whatever is not a radio button gets the check box metrics, so only these two kinds should be
    // passed in.
    const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
    const QStyle* s = b->style();
    return s->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr,
                          b) +
           s->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                          nullptr, b);
}

QString MnemonicText(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->buddy() ? l->text() : QString(); // a label without a buddy draws '&' as it is
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->isCheckable() ? g->title() : QString();
    return {};
}

} // namespace

QStringList ClippedTexts(const QWidget* window) {
    QStringList out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if the window did, so a window not yet on
        // screen can be examined too.
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            // Measuring markup as plain text would count its tags as drawn characters.
            if (l->text().isEmpty() || Qt::mightBeRichText(l->text()) || l->textFormat() == Qt::RichText)
                continue;
            // The label's margin lies inside its contents rectangle: a margin of 4 leaves 92 of
            // 100 pixels.
            const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            const QString text = l->buddy() ? Shown(l->text()) : l->text();
            if (l->wordWrap()) {
                // heightForWidth answers for the whole widget, margins included, hence the
                // comparison with the full height and not with r.
                const int h = l->heightForWidth(l->width());
                if (h > l->height())
                    out << QStringLiteral("%1: needs %2 px high, has %3")
                               .arg(Name(w, text))
                               .arg(h)
                               .arg(l->height());
            } else {
                // An indent below zero means none was set, and must not lower the need.
                Check(out, w, text, LinesWidth(fm, text) + std::max(0, l->indent()), r.width());
                // A message of several lines needs their height too.
                const int lines = int(text.count(u'\n')) + 1;
                // Three lines with a spacing of 15 need 45 pixels. A single line is checked for
                // width only.
                if (lines > 1 && lines * fm.lineSpacing() > r.height())
                    out << QStringLiteral("%1: needs %2 px high, has %3")
                               .arg(Name(w, text))
                               .arg(lines * fm.lineSpacing())
                               .arg(r.height());
            }
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            const QString text = Shown(b->text());
            int needed = LinesWidth(fm, text);
            // The indicator's room and an icon's are alternatives here: an icon on a check box or
            // radio button is not counted.
            if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
                needed += IndicatorRoom(b);
            else if (!b->icon().isNull())
                needed += b->iconSize().width() + 4;
            Check(out, w, text, needed, b->width());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                Check(out, w, Shown(g->title()), fm.horizontalAdvance(Shown(g->title())) + 8, g->width());
        } else if (const auto* c = qobject_cast<const QComboBox*>(w); c && !c->isEditable()) {
            // An editable box scrolls its text like any entry field.
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            // The style knows how much of the box its arrow and frame take, so the text's share is
            // asked of it.
            const QRect field =
                c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            // Any entry may become the current one, so all are measured.
            for (int i = 0; i < c->count(); ++i)
                Check(out, w, c->itemText(i), fm.horizontalAdvance(c->itemText(i)), field.width());
        }
    }
    return out;
}

QStringList RepeatedMnemonics(const QWidget* window) {
    // Keyed by the lower-case letter, so "&Open" and "&out" meet under 'o'; the map also puts the
    // report in letter order.
    QMap<QChar, QStringList> owners;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QString text = MnemonicText(w);
        // Stopping one short of the end keeps text[i + 1] valid and passes over a trailing '&'.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'&')
                continue;
            // The first real mnemonic ends the search. In "Save && &Close" the pair is stepped
            // over as a whole, and 'c' is recorded.
            if (text[i + 1] != u'&') {
                owners[text[i + 1].toLower()] << Shown(text);
                break;
            }
            ++i;
        }
    }
    QStringList out;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("Alt+%1: %2")
                       .arg(it.key().toUpper(), it.value().join(QStringLiteral(", ")));
    return out;
}

} // namespace sonvale
