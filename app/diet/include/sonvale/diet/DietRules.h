#pragma once
// How the music diet sets the encoder for one file: the target form of each
// output choice, the bit-rate steps and the per-method encoder settings.
// Pure functions; nothing here touches a file except Measure.
#include "sonvale/convert/FormatOptions.h"

#include <QString>
#include <QStringList>

namespace sonvale::diet {

enum class DietTarget { MP3, WMA, OGG, AAC, OPUS };

// Output choices 1-8, in the order of the window's option buttons.
inline constexpr int kChoiceCount = 8;
inline constexpr int kMethodCount = 4;

// Command-line word of a choice ("keep", "mp3wma-mp3", ...), empty for a bad one.
QString ChoiceWord(int choice);
// Choice of a word in any case; 0 when unknown.
int ChoiceFromWord(const QString& word);
QStringList ChoiceWords();

// "MP3", "WMA", "OGG", "AAC" or "OPUS".
QString TargetText(DietTarget target);
// "mp3", "wma", "ogg", "m4a" (the diet writes AAC in MP4) or "opus".
QString TargetExtension(DietTarget target);
// The converter's output row of the target.
int TargetRow(DietTarget target);

// Source type: the extension in capitals ("MP3", "WAV", ...).
QString SourceType(const QString& path);
// Target form for an output choice (1-8) and a source type (any case).
DietTarget TargetFor(int choice, const QString& sourceType);

// Bit-rate steps over a measured rate in kbit/s; 0 means no step (unreadable,
// 7 or less, above 320).
int BitrateStep(int kbps);
int LowerBitrateStep(int kbps);

// What the reader reports of a file; zeros when it cannot be opened.
struct FileMeasures {
    int sampleRate = 0;
    int channels = 0;
    int bitrate = 0;    // kbit/s
    double seconds = 0; // length of the audio
};
FileMeasures Measure(const QString& path);

// Sample rate the target takes nearest to rate (44100 for an unknown rate).
int TargetSampleRate(DietTarget target, int rate);
// 1 for mono, 2 otherwise: the diet never writes more than stereo.
int TargetChannels(int channels);

// The encoder settings of one file as the converter's output choice.
struct DietPlan {
    DietTarget target = DietTarget::MP3;
    int step = 0;  // BitrateStep of the measured rate
    int lower = 0; // LowerBitrateStep
    convert::OutputChoice choice;
};

// choice 1-8, method 1-4. Throws std::invalid_argument for values out of range.
DietPlan PlanFile(int choice, int method, const QString& sourceType, const FileMeasures& measures);

// One line of the plan's settings ("MP3 VBR 112-128 kbit/s, q5, 44100 Hz, 2 ch").
QString DescribePlan(const DietPlan& plan);

} // namespace sonvale::diet
