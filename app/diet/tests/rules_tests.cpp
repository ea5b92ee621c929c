// The diet's decision tables: targets, bit-rate steps and per-method settings.
#include "sonvale/diet/DietRules.h"

#include <gtest/gtest.h>

using namespace sonvale::diet;
using sonvale::convert::kRowAAC;
using sonvale::convert::kRowMP3;
using sonvale::convert::kRowOGG;
using sonvale::convert::kRowWMA;

namespace {

// Rows: choice 1-8; columns: MP3, WMA, OGG, AAC, WAV, APE, OPUS.
TEST(DietTarget, EveryChoiceAndSourceType) {
    // The last column holds a type that the first three choices treat differently from a
    // compressed source: WAV and APE go to WMA under choice 1, while the other five types stay
    // what they are.
    const char* types[] = {"MP3", "WMA", "OGG", "AAC", "WAV", "APE", "OPUS"};
    // Choices 1 to 3 look at the source's type; from 4 on a row holds one target throughout.
    // Choices 2 and 3 both leave MP3 and WMA alone and differ only in where the rest goes: an OGG
    // becomes MP3 under 2 and WMA under 3.
    const char* expected[8][7] = {
        {"MP3", "WMA", "OGG", "AAC", "WMA", "WMA", "OPUS"},
        {"MP3", "WMA", "MP3", "MP3", "MP3", "MP3", "MP3"},
        {"MP3", "WMA", "WMA", "WMA", "WMA", "WMA", "WMA"},
        {"MP3", "MP3", "MP3", "MP3", "MP3", "MP3", "MP3"},
        {"WMA", "WMA", "WMA", "WMA", "WMA", "WMA", "WMA"},
        {"OGG", "OGG", "OGG", "OGG", "OGG", "OGG", "OGG"},
        {"AAC", "AAC", "AAC", "AAC", "AAC", "AAC", "AAC"},
        {"OPUS", "OPUS", "OPUS", "OPUS", "OPUS", "OPUS", "OPUS"},
    };
    // Choices count from 1, so the table is read at c - 1.
    for (int c = 1; c <= 8; ++c)
        for (int t = 0; t < 7; ++t)
            EXPECT_EQ(TargetText(TargetFor(c, QString::fromLatin1(types[t]))),
                      QString::fromLatin1(expected[c - 1][t]))
                << "choice " << c << " type " << types[t];
    // The type is the extension in capitals, whatever case the name has.
    EXPECT_EQ(TargetFor(3, SourceType(QStringLiteral("/m/a.Mp3"))), DietTarget::MP3);
    // The values just outside 1 to 8 throw instead of falling back to some target.
    EXPECT_THROW(TargetFor(0, QStringLiteral("MP3")), std::invalid_argument);
    EXPECT_THROW(TargetFor(9, QStringLiteral("MP3")), std::invalid_argument);
}

// The words are matched without regard to case, and their position in the list is the choice
// number: "KEEP" gives 1 and "OPUS" gives 8. Reordering the list would change what a word selects.
TEST(DietTarget, ChoiceWordsRoundTripInButtonOrder) {
    EXPECT_EQ(ChoiceWords(),
              (QStringList{"keep", "mp3wma-mp3", "mp3wma-wma", "mp3", "wma", "ogg", "aac", "opus"}));
    for (int c = 1; c <= kChoiceCount; ++c)
        EXPECT_EQ(ChoiceFromWord(ChoiceWord(c).toUpper()), c);
    // An unknown word gives 0 and does not throw. TargetFor rejects 0, so the result has to be
    // checked before it is used as a choice.
    EXPECT_EQ(ChoiceFromWord(QStringLiteral("flac")), 0);
}

// For a rate, step is the smallest entry at or above it and lower the entry to fall back to. The
// two scales differ: 8 and 56 occur only as lower values. So 55 gives 64 and 48, while 56 already
// gives 64 and 56.
struct StepCase {
    int kbps, step, lower;
};
class DietSteps : public testing::TestWithParam<StepCase> {};

TEST_P(DietSteps, UpAndDown) {
    const StepCase& c = GetParam();
    EXPECT_EQ(BitrateStep(c.kbps), c.step) << c.kbps;
    EXPECT_EQ(LowerBitrateStep(c.kbps), c.lower) << c.kbps;
}

// Both functions return 0 below 8 and above 320, meaning "no step", not a rate. A CD's 1411 and an
// unmeasured 0 therefore look alike to the methods, which then use their full setting. The rows
// sit on both sides of a boundary, such as 96 and 97 or 320 and 321, where an off-by-one would
// show.
INSTANTIATE_TEST_SUITE_P(
    Table, DietSteps,
    testing::Values(StepCase{0, 0, 0}, StepCase{7, 0, 0}, StepCase{8, 16, 8}, StepCase{16, 16, 8},
                    StepCase{17, 24, 16}, StepCase{32, 32, 24}, StepCase{40, 48, 32}, StepCase{48, 48, 32},
                    StepCase{49, 64, 48}, StepCase{55, 64, 48}, StepCase{56, 64, 56}, StepCase{64, 64, 56},
                    StepCase{65, 96, 64}, StepCase{80, 96, 64}, StepCase{96, 96, 64}, StepCase{97, 112, 96},
                    StepCase{128, 128, 112}, StepCase{129, 160, 128}, StepCase{192, 192, 160},
                    StepCase{224, 224, 192}, StepCase{256, 256, 224}, StepCase{257, 320, 256},
                    StepCase{320, 320, 256}, StepCase{321, 0, 0}, StepCase{1411, 0, 0}));

// kbps is the source's rate and the rest is what the plan must hold. A vbrMethod of -1 means
// constant rate; vbrMax and vbrQuality are then fillers that the test does not compare.
struct Mp3Case {
    int method, kbps;
    int bitrate, vbrMethod, vbrMax, vbrQuality;
    bool header;
    int quality;
};
class DietMp3 : public testing::TestWithParam<Mp3Case> {};

TEST_P(DietMp3, Settings) {
    const Mp3Case& c = GetParam();
    const DietPlan plan = PlanFile(4, c.method, QStringLiteral("MP3"), FileMeasures{44100, 2, c.kbps});
    // Fatal on purpose: the mp3 settings read below mean something only when the plan's row is
    // MP3.
    ASSERT_EQ(plan.choice.row, kRowMP3);
    const auto& m = plan.choice.mp3;
    EXPECT_EQ(m.Bitrate, c.bitrate);
    EXPECT_EQ(m.VBRMethod, c.vbrMethod);
    // With a variable rate, Bitrate is the lower bound and VBRMaxBitrate the upper one. With a
    // constant rate, Bitrate is the rate itself and the maximum is not looked at.
    if (c.vbrMethod >= 0) {
        EXPECT_EQ(m.VBRMaxBitrate, c.vbrMax);
        EXPECT_EQ(m.VBRQuality, c.vbrQuality);
        EXPECT_LE(m.Bitrate, m.VBRMaxBitrate);
    }
    EXPECT_EQ(m.WriteVBRHeader, c.header);
    EXPECT_EQ(m.Quality, c.quality);
    // Only quality first filters the top.
    EXPECT_EQ(m.LowpassFreq, c.method == 1 ? 19000 : -1);
    EXPECT_EQ(m.LowpassWidth, c.method == 1 ? 760 : 0);
    EXPECT_EQ(m.ATHControl, 0);
    EXPECT_FALSE(m.EnforceMinBitrate);
    EXPECT_FALSE(m.StrictISO);
    EXPECT_TRUE(m.BitReservoir);
    EXPECT_TRUE(m.ShortBlocks);
}

// For method 1 a source at 200 gives a range of 200 to 224, as 224 is its step; at 1411 there is
// no step, so both ends are 320. For method 4 a source at 52 gets the same 32 to 64 as one at 64,
// because both share the step 64, while 32 falls to a constant 24.
INSTANTIATE_TEST_SUITE_P(
    Table, DietMp3,
    testing::Values(
        // method 1: VBR from the source's rate up to its step; the minimum never above the maximum
        Mp3Case{1, 320, 320, 1, 320, 5, true, 5}, Mp3Case{1, 200, 200, 1, 224, 5, true, 5},
        Mp3Case{1, 1411, 320, 1, 320, 5, true, 5}, Mp3Case{1, 0, 32, 1, 320, 5, true, 5},
        // method 2: VBR 112-128, or CBR at the step below 128
        Mp3Case{2, 128, 112, 2, 128, 5, true, 5}, Mp3Case{2, 96, 96, -1, 0, 0, false, 8},
        Mp3Case{2, 1411, 112, 2, 128, 5, true, 5}, Mp3Case{2, 0, 112, 2, 128, 5, true, 5},
        // method 3: CBR 96, or one step below the source's
        Mp3Case{3, 64, 56, -1, 0, 0, false, 5}, Mp3Case{3, 128, 96, -1, 0, 0, true, 0},
        Mp3Case{3, 1411, 96, -1, 0, 0, true, 0}, Mp3Case{3, 50, 48, -1, 0, 0, false, 5},
        // method 4: VBR 32-64, or one step below the source's
        Mp3Case{4, 64, 32, 1, 64, 0, true, 0}, Mp3Case{4, 32, 24, -1, 0, 0, false, 2},
        Mp3Case{4, 52, 32, 1, 64, 0, true, 0}, Mp3Case{4, 1411, 32, 1, 64, 0, true, 0}));

// kbps is the source's rate; nominal, minimum and maximum are the three bounds given to the
// encoder.
struct OggCase {
    int method, kbps, nominal, minimum, maximum;
};
class DietOgg : public testing::TestWithParam<OggCase> {};

TEST_P(DietOgg, ManagedRates) {
    const OggCase& c = GetParam();
    const DietPlan plan = PlanFile(6, c.method, QStringLiteral("OGG"), FileMeasures{44100, 2, c.kbps});
    ASSERT_EQ(plan.choice.row, kRowOGG);
    const auto& p = plan.choice.params;
    // These two flags belong together: the encoder is steered by the three rates below and not by
    // a quality value.
    EXPECT_TRUE(p.OGGVBREnabled);
    EXPECT_FALSE(p.OGGQualityEnabled);
    EXPECT_EQ(p.OGGBitrate, c.nominal);
    EXPECT_EQ(p.OGGMinBitrate, c.minimum);
    EXPECT_EQ(p.OGGMaxBitrate, c.maximum);
}

// Nominal and minimum are the source's lower step, cut to the method's own nominal; the maximum is
// the source's step, cut to the method's own maximum. Method 2 at 128: lower step 112 is cut to
// 96, step 128 to 112. At 96 the lower step 64 and the step 96 are under both limits and stand.
// Without a step, as at 0 or 1411, the method's full values apply.
INSTANTIATE_TEST_SUITE_P(
    Table, DietOgg,
    testing::Values(OggCase{1, 320, 112, 112, 160}, // the lower step 256 is cut to the nominal
                    OggCase{1, 160, 112, 112, 160}, OggCase{1, 128, 112, 112, 128},
                    OggCase{2, 128, 96, 96, 112}, OggCase{2, 96, 64, 64, 96}, OggCase{3, 96, 56, 56, 96},
                    OggCase{3, 64, 56, 56, 64}, OggCase{4, 32, 24, 24, 32}, OggCase{4, 24, 16, 16, 24},
                    OggCase{4, 0, 24, 24, 32}, OggCase{3, 1411, 56, 56, 96}));

// The three arrays are indexed by method - 1. Profile numbers do not follow the order of the
// rates: method 4, the smallest, takes profile 10, the lowest number, while methods 1 to 3 climb
// from 14 to 17.
TEST(DietPlan, AacAndWmaFollowTheMethodOnly) {
    const int rates[] = {128, 112, 64, 24};
    const int qualities[] = {500, 250, 100, 0};
    const int profiles[] = {14, 16, 17, 10};
    for (int method = 1; method <= 4; ++method)
        for (int kbps : {0, 64, 320, 1411}) {
            const DietPlan aac = PlanFile(7, method, QStringLiteral("WAV"), FileMeasures{44100, 2, kbps});
            ASSERT_EQ(aac.choice.row, kRowAAC);
            EXPECT_EQ(aac.choice.aac.Bitrate, rates[method - 1]);
            EXPECT_EQ(aac.choice.aac.Quality, qualities[method - 1]);
            EXPECT_EQ(aac.choice.aac.ObjectType, 0);
            const DietPlan wma = PlanFile(5, method, QStringLiteral("MP3"), FileMeasures{44100, 2, kbps});
            ASSERT_EQ(wma.choice.row, kRowWMA);
            EXPECT_EQ(wma.choice.wmaProfile, profiles[method - 1]);
        }
    // The method is checked as well as the choice, even for a file with no measures.
    EXPECT_THROW(PlanFile(1, 0, QStringLiteral("MP3"), {}), std::invalid_argument);
    EXPECT_THROW(PlanFile(1, 5, QStringLiteral("MP3"), {}), std::invalid_argument);
}

// Opus: each method's rate for stereo, half for mono, never above the
// source's own step and never below the encoder's 6 kbit/s.
TEST(DietPlan, OpusRateFollowsMethodChannelsAndSource) {
    // The source's step rounds up, so a cap can lie above the measured rate: 56 gives 64, and 8
    // gives 16. Mono halves the method's rate first, so method 1 gives 64 for a mono source at
    // 320. At 0 or 1411 there is no step and so no cap.
    struct Case {
        int method, channels, kbps, expected;
    };
    for (const Case& c : {Case{1, 2, 0, 128}, Case{2, 2, 320, 96}, Case{3, 2, 1411, 64}, Case{4, 2, 256, 32},
                          Case{1, 1, 320, 64}, Case{4, 1, 128, 16}, Case{1, 2, 96, 96}, Case{2, 2, 56, 64},
                          Case{4, 2, 24, 24}, Case{4, 2, 8, 16}}) {
        const DietPlan p =
            PlanFile(8, c.method, QStringLiteral("FLAC"), FileMeasures{44100, c.channels, c.kbps});
        ASSERT_EQ(p.choice.row, sonvale::convert::kRowOPUS);
        EXPECT_EQ(p.choice.opus.Bitrate, c.expected) << c.method << " " << c.channels << " " << c.kbps;
        EXPECT_EQ(p.choice.opus.Mode, sonvale::audio::OpusMode::VBR);
        EXPECT_EQ(p.choice.opus.Channels, c.channels);
    }
    EXPECT_EQ(TargetExtension(DietTarget::OPUS), "opus");
}

// No encoder is ever asked for 0 kbit/s, whatever the source measured.
TEST(DietPlan, NoZeroRateForAnyMeasure) {
    // Choice 5 is left out because a WMA plan carries a profile number and no rate. The loop runs
    // past 320, where the step functions turn to 0, since that 0 must not reach an encoder as a
    // rate. That makes 4 x 4 x 1501 = 24016 plans, so the checks are fatal and stop at the first
    // bad one.
    for (int choice : {4, 6, 7, 8})
        for (int method = 1; method <= 4; ++method)
            for (int kbps = 0; kbps <= 1500; ++kbps) {
                const DietPlan p =
                    PlanFile(choice, method, QStringLiteral("WAV"), FileMeasures{44100, 2, kbps});
                const auto& c = p.choice;
                if (c.row == kRowMP3) {
                    ASSERT_GT(c.mp3.Bitrate, 0) << method << " " << kbps;
                    if (c.mp3.VBRMethod >= 0) {
                        ASSERT_LE(c.mp3.Bitrate, c.mp3.VBRMaxBitrate) << method << " " << kbps;
                    }
                } else if (c.row == kRowOGG) {
                    // Together the three checks give 0 < minimum <= nominal <= maximum, so the
                    // nominal rate needs no check of its own.
                    ASSERT_GT(c.params.OGGMinBitrate, 0) << method << " " << kbps;
                    ASSERT_LE(c.params.OGGMinBitrate, c.params.OGGBitrate) << method << " " << kbps;
                    ASSERT_GE(c.params.OGGMaxBitrate, c.params.OGGBitrate) << method << " " << kbps;
                } else if (c.row == sonvale::convert::kRowOPUS) {
                    ASSERT_GE(c.opus.Bitrate, 6);
                } else {
                    ASSERT_GT(c.aac.Bitrate, 0);
                }
            }
}

struct FormCase {
    int choice, rate, channels, outRate, outChannels;
};
class DietForm : public testing::TestWithParam<FormCase> {};

TEST_P(DietForm, RateAndChannelsTheTargetTakes) {
    const FormCase& c = GetParam();
    // The source rate is left at 0, unmeasured, so only the sample rate and channel count shape
    // the result. With a low source rate the OGG sample rate could drop for another reason.
    const DietPlan p = PlanFile(c.choice, 2, QStringLiteral("WAV"), FileMeasures{c.rate, c.channels, 0});
    int rate = 0, channels = 0;
    switch (p.target) {
    case DietTarget::MP3:
        rate = p.choice.mp3.SampleRate, channels = p.choice.mp3.Channels;
        break;
    case DietTarget::OGG:
        rate = p.choice.params.OGGSampleRate, channels = p.choice.params.OGGChannels;
        break;
    case DietTarget::AAC:
        rate = p.choice.aac.SampleRate, channels = p.choice.aac.Channels;
        break;
    // No row of the table leads here; a new row for one of these targets needs its own case first.
    case DietTarget::WMA:
    case DietTarget::OPUS:
        FAIL();
    }
    EXPECT_EQ(rate, c.outRate);
    EXPECT_EQ(channels, c.outChannels);
}

// MP3 and OGG stop at 48000 Hz while AAC takes 88200 and 96000 as they are. Six channels become
// two in all three, mono stays mono, and an unmeasured file is planned as 44100 Hz stereo.
INSTANTIATE_TEST_SUITE_P(Table, DietForm,
                         testing::Values(FormCase{4, 44100, 2, 44100, 2}, FormCase{4, 22050, 1, 22050, 1},
                                         FormCase{4, 96000, 2, 48000, 2}, FormCase{4, 88200, 6, 48000, 2},
                                         FormCase{6, 96000, 6, 48000, 2}, FormCase{7, 96000, 6, 96000, 2},
                                         FormCase{7, 88200, 1, 88200, 1}, FormCase{4, 0, 0, 44100, 2}));

// Vorbis takes low managed rates only at low sample rates.
TEST(DietPlan, OggLowRatesGoToASampleRateVorbisTakes) {
    // What counts is the rate per channel. Method 4's 24 kbit/s is 12 per channel in stereo, so
    // 16000 Hz, but 24 in mono, so 22050 Hz. A source at 24 falls to 16 kbit/s, 8 per channel, and
    // goes to 11025 Hz.
    struct Case {
        int method, kbps, rate, channels, outRate;
    };
    for (const Case& c :
         {Case{4, 128, 44100, 2, 16000}, Case{4, 128, 44100, 1, 22050}, Case{3, 128, 44100, 2, 44100},
          Case{4, 24, 44100, 2, 11025}, Case{2, 0, 96000, 2, 48000}, Case{3, 48, 44100, 2, 22050}}) {
        const DietPlan p =
            PlanFile(6, c.method, QStringLiteral("WAV"), FileMeasures{c.rate, c.channels, c.kbps});
        EXPECT_EQ(p.choice.params.OGGSampleRate, c.outRate) << c.method << " " << c.kbps << " " << c.channels;
    }
}

} // namespace
