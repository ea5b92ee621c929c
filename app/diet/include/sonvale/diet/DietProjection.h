#pragma once
// What the diet is expected to make of a list before it runs: each file's
// planned bit rate over its length, summed for every method.
#include "sonvale/diet/DietRules.h"

#include <QList>
#include <QString>

#include <array>

namespace sonvale::diet {

// kbit/s of every WMA profile; profile p at index p - 1.
using WmaRates = QList<int>;
// The rates of the profile list in a program folder; empty when it cannot be read.
WmaRates LoadWmaRates(const QString& programFolder);

// kbit/s the plan is expected to write: the constant rate or the top of a
// variable MP3 range (LAME's quality levels aim above the diet's ranges; both
// capped where LAME caps low sample rates), OGG's nominal rate, AAC's rate
// with its frame headers or the WMA profile's; 0 when it cannot be told.
double PlanKbps(const DietPlan& plan, const WmaRates& wma);
// Bytes of seconds of audio written at the plan's rate; -1 when unknown.
qint64 ProjectSize(const DietPlan& plan, double seconds, const WmaRates& wma);

struct DietTotals {
    qint64 before = 0; // the sources' bytes today
    qint64 after = 0;  // projected or real bytes after the diet
    int files = 0;
    // Share of before that is saved, in percent; negative when the files grow.
    double SavingPercent() const;
};

struct MeasuredFile {
    QString path;
    qint64 bytes = 0;
    FileMeasures measures;
};

// Whether a planned output of projected bytes (-1: unknown) is worth writing
// over a source of sourceBytes: only a smaller file is. An unknown one is
// tried, and kept only when it came out smaller.
bool WorthDieting(qint64 projected, qint64 sourceBytes);

// The expected bytes of one file at a choice and method; a file that cannot
// be measured or planned, or would not shrink, counts at its own size, as it
// is kept as it is.
qint64 ProjectFile(int choice, int method, const MeasuredFile& file, const WmaRates& wma);
// Totals of the files for methods 1-4 (index 0-3) at one output choice.
std::array<DietTotals, kMethodCount> ProjectedTotals(int choice, const QList<MeasuredFile>& files,
                                                     const WmaRates& wma);

// "预计 12.34 Mb，节省 56.7 %" ("增大" in place of "节省" when the files grow).
QString ProjectionText(const DietTotals& totals);
// "实际 11.98 Mb，节省 58.0 %（预计 12.34 Mb）"; without the bracket when projected < 0.
QString ActualText(const DietTotals& real, qint64 projected);

} // namespace sonvale::diet
