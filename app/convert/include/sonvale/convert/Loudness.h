#pragma once
// ReplayGain 2.0: the loudness (EBU R128) and sample peak of a decoded stream,
// measured from the blocks the conversion loop pumps anyway.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sonvale::convert {

enum class ReplayGainMode { Off, Track, Album };

// The loudness ReplayGain 2.0 brings every track to, in LUFS.
inline constexpr double kReplayGainReference = -18.0;
// The reference of Opus's R128 gain fields (EBU R 128).
inline constexpr double kR128Reference = -23.0;

class LoudnessMeter {
public:
    // Throws std::runtime_error when the meter cannot be made for this format.
    LoudnessMeter(int sampleRate, int channels);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Interleaved 16-bit samples of the meter's channel count.
    void AddFrames(const std::int16_t* samples, std::size_t frames);
    // The same in 32-bit samples (a deep source read whole).
    void AddFrames(const std::int32_t* samples, std::size_t frames);
    // Integrated loudness in LUFS; -inf for silence.
    double Loudness() const;
    // Highest sample magnitude of any channel, 1.0 = full scale.
    double Peak() const;

    // Loudness of several meters measured as one programme (an album).
    static double LoudnessOf(const std::vector<const LoudnessMeter*>& meters);

private:
    struct State; // libebur128's, whose type cannot be declared ahead
    std::unique_ptr<State> state_;
    int channels_ = 0;
};

// The ReplayGain fields' texts: "-6.52 dB" and "0.988525". Silence gets no
// boost beyond what a -70 LUFS programme would.
double GainOf(double loudness);
QString GainText(double gain);
QString PeakText(double peak);

// "off", "track", "album" for the CLI; false for another word.
bool ReplayGainModeFromWord(const QString& word, ReplayGainMode& mode);

} // namespace sonvale::convert
