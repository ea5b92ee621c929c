/*
 * Polls a source for channel levels and paints them as bars on a decibel scale. The timer runs
 * only while a source is set; a tick copies the levels and asks for a repaint. Painting reads that
 * copy and never calls the source.
 */
#include "sonvale/record/ui/LevelMeter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sonvale::record::ui {

namespace {

// Level 0..1 as the share of the bar: -60 dBFS and below is empty.
double Share(float level) {
    if (level <= 0.001f)
        return 0;
    // A level of 0.1 is -20 dB, so (-20 + 60) / 60 fills two thirds of the bar.
    return std::clamp((20.0 * std::log10(level) + 60.0) / 60.0, 0.0, 1.0);
}

} // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picLevel"));
    setAccessibleName(tr("音量"));
    setMinimumHeight(24);
    timer_.setInterval(40);
    connect(&timer_, &QTimer::timeout, this, &LevelMeter::Tick);
}

void LevelMeter::SetSource(Source source) {
    source_ = std::move(source);
    if (source_) {
        timer_.start();
    } else {
        timer_.stop();
        levels_.clear();
        update();
    }
}

void LevelMeter::Tick() {
    if (!source_)
        return;
    const RecordStatus s = source_();
    const int channels = std::clamp(s.channels, 0, kMeterChannels);
    levels_.assign(s.levels.begin(), s.levels.begin() + channels);
    update();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 32, 48));
    ++frames_;
    const int n = std::max<int>(1, int(levels_.size()));
    // Gaps come off first: two channels in 36 pixels get (36 - 6) / 2 = 15 each.
    const int gap = 2, h = (height() - gap * (n + 1)) / n;
    for (int c = 0; c < int(levels_.size()); ++c) {
        const int y = gap + c * (h + gap);
        const int rms = int(Share(levels_[size_t(c)].rms) * width());
        const int peak = int(Share(levels_[size_t(c)].peak) * width());
        // The peak picks the RMS bar's colour: 95% of the width is -3 dBFS.
        p.fillRect(0, y, rms, h, peak > width() * 0.95 ? QColor(220, 60, 40) : QColor(80, 200, 90));
        p.fillRect(std::max(0, peak - 2), y, 2, h, QColor(250, 220, 80));
    }
}

} // namespace sonvale::record::ui
