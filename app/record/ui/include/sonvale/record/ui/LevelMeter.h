#pragma once
// A bar per channel: the RMS filled, the peak as a line. It asks its source
// for the levels 25 times a second; the source must answer without waiting.
#include "sonvale/record/Recorder.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace sonvale::record::ui {

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit LevelMeter(QWidget* parent = nullptr);

    using Source = std::function<RecordStatus()>;
    // nullptr: the bars fall to nothing and the meter stops asking.
    void SetSource(Source source);
    // What the last frame drew (levels of its channels) and how many frames were drawn.
    const std::vector<ChannelLevel>& Levels() const { return levels_; }
    int Frames() const { return frames_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Tick();
    QTimer timer_;
    Source source_;
    std::vector<ChannelLevel> levels_;
    int frames_ = 0;
};

} // namespace sonvale::record::ui
