#pragma once
// A 10 ms timer on the calling thread that keeps the gaps between its ticks:
// a long gap is a window that stopped answering.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace sonvale::bench {

class GapClock {
public:
    GapClock() {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                gaps_.push_back(now - last_);
            last_ = now;
        });
    }
    void Start() {
        clock_.start();
        tick_.start();
    }
    void Stop() {
        tick_.stop();
        std::sort(gaps_.begin(), gaps_.end());
    }
    size_t Ticks() const { return gaps_.size(); }
    // In milliseconds, after Stop.
    double Longest() const { return gaps_.empty() ? 0 : double(gaps_.back()) / 1e6; }
    double Percentile99() const { return gaps_.empty() ? 0 : double(gaps_[gaps_.size() * 99 / 100]) / 1e6; }

private:
    QTimer tick_;
    QElapsedTimer clock_;
    std::vector<qint64> gaps_;
    qint64 last_ = -1;
};

} // namespace sonvale::bench
