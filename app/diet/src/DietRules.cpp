/*
 * Works out the encoder settings for one file from its type, its measured figures, the output
 * choice and the method. PlanFile leads: TargetFor picks the output form, the step table turns the
 * measured bit rate into a step and a lower one, and the part for that form fills its settings in
 * the OutputChoice. Measure supplies the figures; zeros from it count as unknown and still lead to
 * a plan. A choice or method out of range throws instead.
 */
#include "sonvale/diet/DietRules.h"

#include "sonvale/audio/AudioFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace sonvale::diet {

namespace {

// The position is the choice number less one, and the cases of TargetFor use the same numbers. A
// new word therefore goes at the end, together with a higher kChoiceCount and a new case there.
const char* const kChoiceWords[kChoiceCount] = {"keep", "mp3wma-mp3", "mp3wma-wma", "mp3",
                                                "wma",  "ogg",        "aac",        "opus"};

// Both ends of a range belong to it. A rate of 120 falls into 113-128 and gives step 128 and lower
// step 112.
struct StepRow {
    int from, to, step, lower;
};
// 49-55 has a step too: up to 64 like 56, the step below it 48.
const StepRow kSteps[] = {
    {8, 16, 16, 8},       {17, 24, 24, 16},     {25, 32, 32, 24},     {33, 48, 48, 32},
    {49, 55, 64, 48},     {56, 64, 64, 56},     {65, 96, 96, 64},     {97, 112, 112, 96},
    {113, 128, 128, 112}, {129, 160, 160, 128}, {161, 192, 192, 160}, {193, 224, 224, 192},
    {225, 256, 256, 224}, {257, 320, 320, 256},
};

// The rows follow each other without gap or overlap from 8 to 320, so at most one fits. Outside
// them the null pointer becomes a step of 0 in BitrateStep and LowerBitrateStep.
const StepRow* StepOf(int kbps) {
    for (const StepRow& r : kSteps)
        if (kbps >= r.from && kbps <= r.to)
            return &r;
    return nullptr;
}

// A source without a step lies above every threshold.
bool BelowStep(int step, int threshold) {
    // Without the first test a step of 0 would pass as the lowest one, and the planners would set
    // a bit rate of 0.
    return step > 0 && step < threshold;
}

// On a tie the earlier entry wins, which is the lower rate in the ascending lists used here: 14000
// lies midway between 12000 and 16000 and gives 12000.
int Nearest(const std::initializer_list<int>& rates, int rate) {
    int best = 44100;
    int dist = 1 << 30;
    for (int r : rates)
        if (std::abs(r - rate) < dist) {
            dist = std::abs(r - rate);
            best = r;
        }
    return best;
}

// a is the measured bit rate, S its step and L the step below. In the variable modes Bitrate is
// the floor and VBRMaxBitrate the top. Fields that a case does not set keep the value m came with.
void PlanMp3(audio::MP3Settings& m, int method, int a, int S, int L) {
    switch (method) {
    case 1: {
        // A source of 200 kbit/s gets 200-224, an unmeasured one 32-320, and one above 320 has no
        // step and gets 320 at both ends.
        m.VBRMaxBitrate = S > 0 ? S : 320;
        // The source's own rate, never above the maximum and never 0.
        m.Bitrate = a > 0 ? std::min(a, m.VBRMaxBitrate) : 32;
        m.VBRMethod = 1;
        m.VBRQuality = 5;
        m.WriteVBRHeader = true;
        m.Quality = 5;
        m.LowpassFreq = 19000;
        m.LowpassWidth = 760;
        break;
    }
    case 2:
        // Sources up to 112 kbit/s stay on their own step at a constant rate, so 100 gives 112.
        // Higher and unknown ones get the variable range 112-128.
        if (BelowStep(S, 128)) {
            m.Bitrate = S;
            m.VBRMethod = -1;
            m.WriteVBRHeader = false;
            m.Quality = 8;
        } else {
            m.Bitrate = 112;
            m.VBRMethod = 2;
            m.VBRMaxBitrate = 128;
            m.VBRQuality = 5;
            m.WriteVBRHeader = true;
            m.Quality = 5;
        }
        break;
    case 3:
        m.VBRMethod = -1;
        // Sources up to 64 kbit/s go one step down: 60 has step 64 and is written at 56. The
        // others, unknown ones included, get a constant 96.
        if (BelowStep(S, 96)) {
            m.Bitrate = L;
            m.WriteVBRHeader = false;
            m.Quality = 5;
        } else {
            m.Bitrate = 96;
            m.Quality = 0;
        }
        break;
    case 4:
        // Here the step down is for sources up to 48 kbit/s: 40 has step 48 and is written at 32.
        if (BelowStep(S, 64)) {
            m.Bitrate = L;
            m.VBRMethod = -1;
            m.WriteVBRHeader = false;
            m.Quality = 2;
        } else {
            m.Bitrate = 32;
            m.VBRMethod = 1;
            m.VBRMaxBitrate = 64;
            m.VBRQuality = 0;
            m.WriteVBRHeader = true;
            m.Quality = 0;
        }
        break;
    }
    m.ATHControl = 0;
    m.Emphasis = 0;
    m.EnforceMinBitrate = false;
    m.ErrorProtection = false;
    m.AllowDiffBlockTypes = false;
    m.BitReservoir = true;
    m.ShortBlocks = true;
    m.StrictISO = false;
}

void PlanOgg(convert::FormatParams& p, int method, int S, int L) {
    static const int kThreshold[] = {160, 112, 96, 32};
    static const int kNominal[] = {112, 96, 56, 24};
    // Both tables are indexed by the method without a check; PlanFile has already refused values
    // outside 1-4.
    const int threshold = kThreshold[method - 1];
    // Method 1 with step 128 lies below 160 and gives nominal and minimum 112, maximum 128. With
    // step 192 it takes the fixed values: nominal 112, the lower step 160 cut to 112 as the
    // minimum, and maximum 160.
    if (BelowStep(S, threshold)) {
        p.OGGBitrate = L;
        p.OGGMinBitrate = L;
        p.OGGMaxBitrate = S;
    } else {
        p.OGGBitrate = kNominal[method - 1];
        // No lower step: the source is above every step, so the nominal rate is the floor.
        p.OGGMinBitrate = L > 0 ? std::min(L, p.OGGBitrate) : p.OGGBitrate;
        p.OGGMaxBitrate = threshold;
    }
    p.OGGVBREnabled = true;
    p.OGGQualityEnabled = false;
}

// Vorbis refuses low managed rates at high sample rates: the highest sample
// rate its encoder takes for a nominal rate (kbit/s) and channel count.
int OggRateCap(int nominal, int channels) {
    if (channels == 1)
        return nominal >= 32 ? 48000 : nominal >= 16 ? 22050 : 8000;
    return nominal >= 48   ? 48000
           : nominal >= 32 ? 22050
           : nominal >= 24 ? 16000
           : nominal >= 16 ? 11025
                           : 8000;
}

// Opus holds at about half the rate what MP3 holds: each method's rate for
// stereo, half of it for mono, and never above the source's own step.
int OpusBitrate(int method, int channels, int step) {
    static const int kStereo[] = {128, 96, 64, 32};
    int kbps = kStereo[method - 1];
    if (channels == 1)
        kbps /= 2;
    // The cap comes after the halving for mono: method 1 in mono starts at 64, and a source step
    // of 48 brings it down to 48. A step of 0, for an unknown rate or one above 320, sets no cap.
    if (step > 0)
        kbps = std::min(kbps, step);
    return std::max(kbps, 6);
}

} // namespace

QString ChoiceWord(int choice) {
    return choice >= 1 && choice <= kChoiceCount ? QString::fromLatin1(kChoiceWords[choice - 1]) : QString();
}

int ChoiceFromWord(const QString& word) {
    for (int c = 1; c <= kChoiceCount; ++c)
        if (word.compare(QLatin1String(kChoiceWords[c - 1]), Qt::CaseInsensitive) == 0)
            return c;
    return 0;
}

QStringList ChoiceWords() {
    QStringList words;
    for (int c = 1; c <= kChoiceCount; ++c)
        words << ChoiceWord(c);
    return words;
}

QString TargetText(DietTarget target) {
    switch (target) {
    case DietTarget::MP3:
        return QStringLiteral("MP3");
    case DietTarget::WMA:
        return QStringLiteral("WMA");
    case DietTarget::OGG:
        return QStringLiteral("OGG");
    case DietTarget::AAC:
        return QStringLiteral("AAC");
    case DietTarget::OPUS:
        return QStringLiteral("OPUS");
    }
    return {};
}

// The diet's AAC goes into MP4, which players show with its tags.
QString TargetExtension(DietTarget target) {
    return target == DietTarget::AAC ? QStringLiteral("m4a") : TargetText(target).toLower();
}

int TargetRow(DietTarget target) {
    switch (target) {
    case DietTarget::MP3:
        return convert::kRowMP3;
    case DietTarget::WMA:
        return convert::kRowWMA;
    case DietTarget::OGG:
        return convert::kRowOGG;
    case DietTarget::AAC:
        return convert::kRowAAC;
    case DietTarget::OPUS:
        return convert::kRowOPUS;
    }
    return convert::kRowMP3;
}

// Goes by the name alone, without opening the file: "a.b.mp3" gives "MP3", and a name without an
// extension gives an empty type.
QString SourceType(const QString& path) {
    return QFileInfo(path).suffix().toUpper();
}

// Choice 1 keeps the four forms tested for, and anything else, such as WAV, becomes WMA. Choices 2
// and 3 both leave MP3 and WMA as they are and differ in the rest, which becomes MP3 for 2 and WMA
// for 3.
DietTarget TargetFor(int choice, const QString& sourceType) {
    const QString t = sourceType.toUpper();
    const bool mp3 = t == QLatin1String("MP3");
    const bool wma = t == QLatin1String("WMA");
    switch (choice) {
    case 1:
        if (mp3)
            return DietTarget::MP3;
        if (t == QLatin1String("OGG"))
            return DietTarget::OGG;
        if (t == QLatin1String("AAC"))
            return DietTarget::AAC;
        if (t == QLatin1String("OPUS"))
            return DietTarget::OPUS;
        return DietTarget::WMA;
    case 2:
        return wma ? DietTarget::WMA : DietTarget::MP3;
    case 3:
        return mp3 ? DietTarget::MP3 : DietTarget::WMA;
    case 4:
        return DietTarget::MP3;
    case 5:
        return DietTarget::WMA;
    case 6:
        return DietTarget::OGG;
    case 7:
        return DietTarget::AAC;
    case 8:
        return DietTarget::OPUS;
    }
    throw std::invalid_argument("output choice out of range");
}

int BitrateStep(int kbps) {
    const StepRow* r = StepOf(kbps);
    return r ? r->step : 0;
}

int LowerBitrateStep(int kbps) {
    const StepRow* r = StepOf(kbps);
    return r ? r->lower : 0;
}

FileMeasures Measure(const QString& path) {
    FileMeasures m;
    try {
        audio::AudioFile reader;
        reader.SetOption(1);
        reader.OpenRead(path);
        m.sampleRate = reader.Format().SampleRate;
        m.channels = reader.Format().Channels;
        m.bitrate = reader.Format().Bitrate;
        // 441000 samples at 44100 Hz make 10 seconds. Without a sample rate the length stays 0,
        // which ProjectSize treats as unknown.
        if (m.sampleRate > 0)
            m.seconds = double(reader.Format().Length) / m.sampleRate;
        reader.Close();
    } catch (const std::exception&) {
        // Unreadable: the zeros plan a middle setting; the run reports the error.
    }
    return m;
}

int TargetSampleRate(DietTarget target, int rate) {
    if (rate <= 0)
        return 44100;
    // Only AAC goes above 48000 here: a source at 96000 Hz keeps its rate for AAC and is brought
    // to 48000 for the others.
    switch (target) {
    case DietTarget::AAC:
        return Nearest({8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000},
                       rate);
    default:
        return Nearest({8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}, rate);
    }
}

// An unknown count of 0 becomes stereo, just as six channels do.
int TargetChannels(int channels) {
    return channels == 1 ? 1 : 2;
}

// The method is checked first because the tables below are indexed by it; a bad choice is refused
// by TargetFor. Just the settings of the chosen form are filled in, and row tells which form that
// is.
DietPlan PlanFile(int choice, int method, const QString& sourceType, const FileMeasures& measures) {
    if (method < 1 || method > kMethodCount)
        throw std::invalid_argument("method out of range");
    DietPlan plan;
    plan.target = TargetFor(choice, sourceType);
    plan.step = BitrateStep(measures.bitrate);
    plan.lower = LowerBitrateStep(measures.bitrate);
    convert::OutputChoice& c = plan.choice;
    c.row = TargetRow(plan.target);
    const int rate = TargetSampleRate(plan.target, measures.sampleRate);
    const int channels = TargetChannels(measures.channels);
    switch (plan.target) {
    case DietTarget::MP3:
        c.mp3.SampleRate = rate;
        c.mp3.Channels = channels;
        PlanMp3(c.mp3, method, measures.bitrate, plan.step, plan.lower);
        break;
    case DietTarget::OGG:
        c.params.OGGChannels = channels;
        PlanOgg(c.params, method, plan.step, plan.lower);
        // The cap depends on the nominal rate, so PlanOgg has to run first. Method 4 on a stereo
        // source of 128 kbit/s and 44100 Hz gives nominal 24 and so 16000 Hz.
        c.params.OGGSampleRate = std::min(rate, OggRateCap(c.params.OGGBitrate, channels));
        break;
    case DietTarget::AAC: {
        // The rate follows from the method alone, so a plan can be larger than its source: 64
        // kbit/s under method 1 is planned at 128. ProjectFile then counts the source's own size.
        static const int kRate[] = {128, 112, 64, 24};
        static const int kQuality[] = {500, 250, 100, 0};
        c.aac.SampleRate = rate;
        c.aac.Channels = channels; // channel codes 1 and 2 are mono and stereo
        c.aac.ObjectType = 0;
        c.aac.Bitrate = kRate[method - 1];
        c.aac.Quality = kQuality[method - 1];
        c.aac.Container = audio::AacContainer::M4A;
        break;
    }
    case DietTarget::WMA: {
        // These are positions, counted from 1, in the profile list of the program folder, so they
        // hold only for that list's order. The measured figures play no part here.
        static const int kProfile[] = {14, 16, 17, 10};
        c.wmaProfile = kProfile[method - 1];
        break;
    }
    case DietTarget::OPUS:
        // Opus resamples to 48 kHz itself; only the bit rate is chosen.
        c.opus.Bitrate = OpusBitrate(method, channels, plan.step);
        c.opus.Mode = audio::OpusMode::VBR;
        c.opus.Channels = channels;
        break;
    }
    return plan;
}

QString DescribePlan(const DietPlan& plan) {
    const convert::OutputChoice& c = plan.choice;
    switch (plan.target) {
    case DietTarget::MP3: {
        const audio::MP3Settings& m = c.mp3;
        QString mode = m.VBRMethod < 0 ? QStringLiteral("CBR %1 kbit/s").arg(m.Bitrate)
                                       : QStringLiteral("VBR%1 %2-%3 kbit/s V%4")
                                             .arg(m.VBRMethod)
                                             .arg(m.Bitrate)
                                             .arg(m.VBRMaxBitrate)
                                             .arg(m.VBRQuality);
        // mode goes in before the other values, so it must hold no placeholder of its own by now;
        // its own arg calls above have filled them all.
        QString text = QStringLiteral("MP3 %1, q%2, %3 Hz, %4 ch")
                           .arg(mode)
                           .arg(m.Quality)
                           .arg(m.SampleRate)
                           .arg(m.Channels);
        // A negative frequency leaves the low-pass part out. Method 1 sets 19000 and 760; the
        // other methods show whatever the settings came with.
        if (m.LowpassFreq >= 0)
            text += QStringLiteral(", lowpass %1/%2 Hz").arg(m.LowpassFreq).arg(m.LowpassWidth);
        return text;
    }
    case DietTarget::OGG:
        return QStringLiteral("OGG nominal %1 kbit/s, min %2, max %3, %4 Hz, %5 ch")
            .arg(c.params.OGGBitrate)
            .arg(c.params.OGGMinBitrate)
            .arg(c.params.OGGMaxBitrate)
            .arg(c.params.OGGSampleRate)
            .arg(c.params.OGGChannels);
    case DietTarget::AAC:
        return QStringLiteral("M4A (AAC Main) %1 kbit/s, quality %2, %3 Hz, %4 ch")
            .arg(c.aac.Bitrate)
            .arg(c.aac.Quality)
            .arg(c.aac.SampleRate)
            .arg(c.aac.Channels);
    case DietTarget::WMA:
        return QStringLiteral("WMA profile %1").arg(c.wmaProfile);
    case DietTarget::OPUS:
        return QStringLiteral("OPUS VBR %1 kbit/s, 48000 Hz").arg(c.opus.Bitrate);
    }
    return {};
}

} // namespace sonvale::diet
