/*
 * Measures loudness and peak with libebur128 and turns them into ReplayGain numbers and tag texts.
 * A LoudnessMeter is fed blocks through AddFrames() and asked for its results afterwards;
 * LoudnessOf() joins several meters into one album value. GainOf() takes such a loudness to a
 * gain, which GainText() writes out.
 */
#include "sonvale/convert/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sonvale::convert {

struct LoudnessMeter::State {
    ebur128_state* st = nullptr;
    ~State() { ebur128_destroy(&st); }
};

LoudnessMeter::LoudnessMeter(int sampleRate, int channels)
    : state_(std::make_unique<State>()), channels_(channels) {
    // Every block's energy is kept (a few bytes per 100 ms): the histogram mode
    // would save that memory but round each block to a tenth of a dB, a few
    // hundredths off in the result, more than an R128 gain's 1/256 dB step.
    if (sampleRate > 0 && channels > 0)
        state_->st = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate),
                                  EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
    if (!state_->st)
        throw std::runtime_error("cannot measure the loudness of this format");
}

LoudnessMeter::~LoudnessMeter() = default;

// A frame is one sample for each channel, interleaved, so samples must hold frames times channels_
// values.
void LoudnessMeter::AddFrames(const std::int16_t* samples, std::size_t frames) {
    if (frames > 0)
        ebur128_add_frames_short(state_->st, samples, frames);
}

void LoudnessMeter::AddFrames(const std::int32_t* samples, std::size_t frames) {
    if (frames > 0)
        ebur128_add_frames_int(state_->st, samples, frames);
}

double LoudnessMeter::Loudness() const {
    double lufs = -HUGE_VAL;
    // Minus infinity stands for no result, and GainOf() accepts it.
    if (ebur128_loudness_global(state_->st, &lufs) != EBUR128_SUCCESS)
        return -HUGE_VAL;
    return lufs;
}

// The highest sample of the loudest channel, linear with 1.0 as full scale. A channel that cannot
// be read is passed over.
double LoudnessMeter::Peak() const {
    double peak = 0;
    for (int c = 0; c < channels_; ++c) {
        double p = 0;
        if (ebur128_sample_peak(state_->st, static_cast<unsigned>(c), &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    return peak;
}

// The blocks of all meters are gated together, so a long track weighs more than a short one; this
// is not the mean of the single results. Null meters are skipped, and none at all gives minus
// infinity.
double LoudnessMeter::LoudnessOf(const std::vector<const LoudnessMeter*>& meters) {
    std::vector<ebur128_state*> states;
    for (const LoudnessMeter* m : meters)
        if (m)
            states.push_back(m->state_->st);
    double lufs = -HUGE_VAL;
    if (states.empty() ||
        ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) != EBUR128_SUCCESS)
        return -HUGE_VAL;
    return lufs;
}

double GainOf(double loudness) {
    // Below the gate of -70 LUFS there is nothing to measure.
    if (!std::isfinite(loudness) || loudness < -70.0)
        loudness = -70.0;
    // With the reference at -18, a track at -10 LUFS gets -8 dB, and silence, raised to -70, gets
    // 52 dB.
    return kReplayGainReference - loudness;
}

QString GainText(double gain) {
    return QString::asprintf("%.2f dB", gain);
}

QString PeakText(double peak) {
    return QString::asprintf("%.6f", peak);
}

// An unknown word returns false and leaves mode as it was.
bool ReplayGainModeFromWord(const QString& word, ReplayGainMode& mode) {
    if (word.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        mode = ReplayGainMode::Off;
    else if (word.compare(QLatin1String("track"), Qt::CaseInsensitive) == 0)
        mode = ReplayGainMode::Track;
    else if (word.compare(QLatin1String("album"), Qt::CaseInsensitive) == 0)
        mode = ReplayGainMode::Album;
    else
        return false;
    return true;
}

} // namespace sonvale::convert
