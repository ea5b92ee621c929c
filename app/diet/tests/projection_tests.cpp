// The projection of the diet's outcome: each plan's rate over the file's length.
#include "sonvale/diet/DietProjection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sonvale::diet;

namespace {

// Profiles 10, 14, 16 and 17 are the diet's; the others only fill the list.
WmaRates Rates() {
    WmaRates r(18, 64);
    r[9] = 32;
    r[13] = 192;
    r[15] = 128;
    r[16] = 96;
    return r;
}

struct RateCase {
    const char* type;
    FileMeasures measures;
    int choice, method;
    double kbps;
};
class DietPlanRate : public testing::TestWithParam<RateCase> {};

TEST_P(DietPlanRate, TenSecondsAtThePlansRate) {
    const RateCase& c = GetParam();
    const DietPlan plan = PlanFile(c.choice, c.method, QString::fromLatin1(c.type), c.measures);
    EXPECT_DOUBLE_EQ(PlanKbps(plan, Rates()), c.kbps) << DescribePlan(plan).toStdString();
    EXPECT_EQ(ProjectSize(plan, 10.0, Rates()), std::llround(c.kbps * 1250.0));
}

const FileMeasures kCd{44100, 2, 1411, 10};
const double kAdts = 7 * 8 * 44100 / 1024000.0; // AAC's frame headers at 44100 Hz, kbit/s
const FileMeasures kMp3At128{44100, 2, 128, 10};
INSTANTIATE_TEST_SUITE_P(
    Table, DietPlanRate,
    testing::Values(
        // a WAV to MP3: no step, so every method's full setting; variable rates at their top
        RateCase{"WAV", kCd, 4, 1, 320}, RateCase{"WAV", kCd, 4, 2, 128}, RateCase{"WAV", kCd, 4, 3, 96},
        RateCase{"WAV", kCd, 4, 4, 64},
        // a 128 kbit/s MP3 kept: method 1 holds its own rate
        RateCase{"MP3", kMp3At128, 1, 1, 128}, RateCase{"MP3", kMp3At128, 1, 2, 128},
        RateCase{"MP3", kMp3At128, 1, 3, 96}, RateCase{"MP3", kMp3At128, 1, 4, 64},
        // sources under a method's threshold go constant at their step or the one below
        RateCase{"MP3", FileMeasures{44100, 2, 96, 10}, 4, 2, 96},
        RateCase{"MP3", FileMeasures{44100, 2, 64, 10}, 4, 3, 56},
        // LAME writes at most 160 kbit/s at 22050 Hz and 64 at 11025 Hz
        RateCase{"MP3", FileMeasures{22050, 2, 320, 10}, 4, 1, 160},
        RateCase{"WAV", FileMeasures{11025, 1, 176, 10}, 4, 3, 64},
        // OGG: the nominal rate, below the threshold the lower step
        RateCase{"MP3", kMp3At128, 6, 1, 112}, RateCase{"MP3", kMp3At128, 6, 2, 96},
        RateCase{"WAV", kCd, 6, 3, 56}, RateCase{"WAV", kCd, 6, 4, 24},
        // AAC and WMA do not look at the source's rate
        RateCase{"MP3", kMp3At128, 7, 1, 128 + kAdts}, RateCase{"WAV", kCd, 7, 4, 24 + kAdts},
        RateCase{"WAV", kCd, 5, 1, 192}, RateCase{"WMA", kMp3At128, 1, 2, 128},
        RateCase{"OGG", kMp3At128, 3, 3, 96}, RateCase{"APE", kCd, 1, 4, 32}));

TEST(DietProjection, UnknownFilesAndProfilesCountAtTheirOwnSize) {
    const MeasuredFile wav{QStringLiteral("/m/a.wav"), 1764044, kCd};
    const MeasuredFile unread{QStringLiteral("/m/bad.mp3"), 5000, FileMeasures{}};
    EXPECT_EQ(ProjectFile(4, 2, wav, Rates()), 160000);
    EXPECT_EQ(ProjectFile(4, 2, unread, Rates()), 5000);
    // no profile list: a WMA target saves nothing that can be told
    EXPECT_EQ(ProjectFile(5, 2, wav, WmaRates{}), 1764044);
    EXPECT_EQ(ProjectFile(5, 2, wav, Rates()), 160000);
    // a choice out of range plans nothing
    EXPECT_EQ(ProjectFile(0, 2, wav, Rates()), 1764044);
}

TEST(DietProjection, AFileThatWouldGrowCountsAsKept) {
    // 10 s of a 64 kbit/s MP3 (80000 bytes): AAC at 112 kbit/s would be larger, so it is kept
    const MeasuredFile low{QStringLiteral("/m/low.mp3"), 80000, FileMeasures{44100, 2, 64, 10}};
    EXPECT_EQ(ProjectFile(7, 2, low, Rates()), 80000);
    const auto totals = ProjectedTotals(7, {low}, Rates());
    EXPECT_EQ(totals[1].after, 80000);
    EXPECT_GE(totals[1].SavingPercent(), 0.0);
    EXPECT_FALSE(ProjectionText(totals[1]).contains(QStringLiteral("增大")));
    // what is planned smaller still counts at its plan; equal is no gain
    EXPECT_TRUE(WorthDieting(79999, 80000));
    EXPECT_FALSE(WorthDieting(80000, 80000));
    EXPECT_TRUE(WorthDieting(-1, 80000)); // unknown: tried, judged after
}

TEST(DietProjection, TotalsForEveryMethod) {
    const QList<MeasuredFile> files = {
        {QStringLiteral("/m/a.wav"), 1764044, kCd},
        {QStringLiteral("/m/b.mp3"), 160000, kMp3At128},
        {QStringLiteral("/m/c.mp3"), 5000, FileMeasures{}},
    };
    const auto totals = ProjectedTotals(4, files, Rates());
    const qint64 expected[4] = {400000 + 160000 + 5000, 160000 + 160000 + 5000, 120000 + 120000 + 5000,
                                80000 + 80000 + 5000};
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(totals[static_cast<size_t>(m)].before, 1764044 + 160000 + 5000) << "method " << m + 1;
        EXPECT_EQ(totals[static_cast<size_t>(m)].after, expected[m]) << "method " << m + 1;
        EXPECT_EQ(totals[static_cast<size_t>(m)].files, 3);
    }
    EXPECT_NEAR(totals[1].SavingPercent(), (1.0 - 325000.0 / 1929044.0) * 100.0, 1e-9);
    const auto none = ProjectedTotals(4, {}, Rates());
    EXPECT_EQ(none[0].after, 0);
    EXPECT_EQ(none[0].SavingPercent(), 0.0);
}

TEST(DietProjection, Texts) {
    EXPECT_EQ(ProjectionText(DietTotals{4194304, 1048576, 2}), QStringLiteral("预计 1.00 MB，节省 75.0 %"));
    EXPECT_EQ(ProjectionText(DietTotals{1048576, 1572864, 1}), QStringLiteral("预计 1.50 MB，增大 50.0 %"));
    EXPECT_EQ(ActualText(DietTotals{4194304, 1048576, 2}, 2097152),
              QStringLiteral("实际 1.00 MB，节省 75.0 %（预计 2.00 MB）"));
    EXPECT_EQ(ActualText(DietTotals{4194304, 1258291, 2}, -1), QStringLiteral("实际 1.20 MB，节省 70.0 %"));
}

} // namespace
