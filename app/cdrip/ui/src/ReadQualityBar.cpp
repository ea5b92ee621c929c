/*
 * Paints a rip report as a horizontal bar in a table cell, with the track's sectors scaled to the
 * bar's width and the troubled stretches laid over a clean ground. The delegate takes the report
 * from the model under role_ and leaves a cell without one to the standard painting. The bar's
 * area comes from QualityBarRect, and QualitySpanRect places the stretches inside it.
 */
#include "sonvale/cdrip/ui/ReadQualityBar.h"

#include "sonvale/ripper/RipRun.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace sonvale::ui {

QRect QualityBarRect(const QRect& cell) {
    return cell.adjusted(4, 4, -4, -4);
}

// Sector positions scale to pixels from the bar's left edge: with left 4, width 100 and 1000
// sectors, a span at 250 of 100 sectors runs from 29 to 39.
QRect QualitySpanRect(const QRect& bar, int32_t sectors, const cdrip::TroubleSpan& span) {
    if (sectors <= 0 || bar.width() <= 0)
        return {};
    const int32_t first = std::clamp(span.first, 0, sectors);
    const int32_t end = std::clamp(span.first + span.count, first, sectors);
    int left = bar.left() + int(int64_t(bar.width()) * first / sectors);
    int right = bar.left() + int(int64_t(bar.width()) * end / sectors); // one past
    // A short span is widened to two pixels so it can be seen; at the bar's end it grows to the
    // left: 103 to 104 becomes 102 to 104.
    if (right - left < 2) {
        right = std::min(left + 2, bar.left() + bar.width());
        left = std::max(bar.left(), right - 2);
    }
    return QRect(left, bar.top(), right - left, bar.height());
}

void ReadQualityDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QVariant data = index.data(role_);
    if (!data.canConvert<RipTrackReport>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const RipTrackReport track = data.value<RipTrackReport>();
    // the cell's own background (selection, the chosen rows' tint) under the bar
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (track.failed)
        return; // nothing was kept to show
    const int32_t sectors = track.quality.sectors > 0 ? track.quality.sectors : track.sectors;
    const QRect bar = QualityBarRect(option.rect);
    if (bar.isEmpty())
        return;
    painter->save();
    painter->fillRect(bar, kQualityClean);
    // the corrected first, so a skip inside a corrected stretch stays red
    for (const auto kind : {cdrip::TroubleSpan::Kind::Corrected, cdrip::TroubleSpan::Kind::Skipped})
        for (const cdrip::TroubleSpan& span : track.quality.trouble)
            if (span.kind == kind)
                painter->fillRect(QualitySpanRect(bar, sectors, span),
                                  kind == cdrip::TroubleSpan::Kind::Skipped ? kQualitySkipped
                                                                            : kQualityCorrected);
    painter->restore();
}

} // namespace sonvale::ui
