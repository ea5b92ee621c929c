#pragma once
// The ripping grid's read quality cell: a bar over the track's length, green where the drive
// gave the sectors as they are, amber where paranoia had to correct them, red where it gave up.
#include "sonvale/cdrip/ReadQuality.h"

#include <QColor>
#include <QRect>
#include <QStyledItemDelegate>

namespace sonvale::ui {

inline const QColor kQualityClean{76, 175, 80};
inline const QColor kQualityCorrected{255, 176, 0};
inline const QColor kQualitySkipped{214, 39, 40};

// The bar inside a cell.
QRect QualityBarRect(const QRect& cell);
// The part of the bar a troubled span of a track of sectors covers; never thinner than two
// pixels, so one sector of a long track still shows.
QRect QualitySpanRect(const QRect& bar, int32_t sectors, const cdrip::TroubleSpan& span);

// Paints the bar of a cell whose role holds a RipTrackReport; other cells as usual.
class ReadQualityDelegate : public QStyledItemDelegate {
public:
    ReadQualityDelegate(int role, QObject* parent) : QStyledItemDelegate(parent), role_(role) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int role_;
};

} // namespace sonvale::ui
