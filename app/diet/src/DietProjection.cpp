/*
 * Estimates what the diet would make of a list before anything is encoded, and words the estimate
 * and the real result. ProjectedTotals calls ProjectFile for each file and method; that gets a
 * plan from PlanFile, a bit rate from PlanKbps and bytes from ProjectSize. An unknown rate travels
 * as 0 kbit/s, then as -1 bytes, and ends as the file's own size.
 */
#include "sonvale/diet/DietProjection.h"

#include "sonvale/audio/Wma.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sonvale::diet {

namespace {

QString Mb(qint64 bytes) {
    return QString::asprintf("%.2f MB", double(bytes) / 1024.0 / 1024.0);
}

QString Tr(const char* text) {
    return QCoreApplication::translate("DietProjection", text);
}

// The sign picks the wording and is then dropped: 100 bytes growing to 110 read as "增大 10.0 %".
QString SavingText(const DietTotals& t) {
    const double saving = t.SavingPercent();
    return saving >= 0
               ? Tr(QT_TRANSLATE_NOOP("DietProjection", "节省 %1 %")).arg(QString::asprintf("%.1f", saving))
               : Tr(QT_TRANSLATE_NOOP("DietProjection", "增大 %1 %")).arg(QString::asprintf("%.1f", -saving));
}

// LAME's highest rate for MPEG-2 and MPEG-2.5 sample rates.
int Mp3RateCap(int sampleRate) {
    return sampleRate <= 12000 ? 64 : sampleRate <= 24000 ? 160 : 320;
}

} // namespace

WmaRates LoadWmaRates(const QString& programFolder) {
    WmaRates rates;
    try {
        audio::WmaProfileList list;
        list.Load(audio::WmaProfileFile(programFolder));
        for (const audio::WmaProfile& p : list.Profiles())
            rates << p.bitrate;
    } catch (const std::exception&) {
        // no list: WMA plans project as unknown
    }
    return rates;
}

double PlanKbps(const DietPlan& plan, const WmaRates& wma) {
    const convert::OutputChoice& c = plan.choice;
    switch (plan.target) {
    case DietTarget::MP3: {
        const audio::MP3Settings& m = c.mp3;
        const int cap = Mp3RateCap(m.SampleRate);
        // A negative method means a constant rate. A variable plan counts at its top, so one of
        // 32-64 kbit/s is taken as 64, and a maximum of 0 as 320 before the cap.
        if (m.VBRMethod < 0)
            return std::min(m.Bitrate, cap);
        return std::min(m.VBRMaxBitrate > 0 ? m.VBRMaxBitrate : 320, cap);
    }
    case DietTarget::OGG:
        return std::max(c.params.OGGBitrate, 0);
    case DietTarget::AAC:
        if (c.aac.Bitrate <= 0)
            return 0;
        // every frame of 1024 samples carries a 7-byte ADTS header
        return c.aac.Bitrate + 7 * 8 * c.aac.SampleRate / 1024000.0;
    case DietTarget::WMA:
        // Profiles count from 1. With an empty rate list each WMA plan gives 0, that is, unknown.
        return c.wmaProfile >= 1 && c.wmaProfile <= wma.size() ? wma[c.wmaProfile - 1] : 0;
    case DietTarget::OPUS:
        // the Ogg pages' headers: about 1 %
        return c.opus.Bitrate * 1.01;
    }
    return 0;
}

// 128 kbit/s over 240 seconds make 3,840,000 bytes. An unknown rate or length gives -1, as 0 would
// look like a file that shrinks to nothing.
qint64 ProjectSize(const DietPlan& plan, double seconds, const WmaRates& wma) {
    const double kbps = PlanKbps(plan, wma);
    if (kbps <= 0 || seconds <= 0)
        return -1;
    return std::llround(kbps * 1000.0 / 8.0 * seconds);
}

double DietTotals::SavingPercent() const {
    return before > 0 ? (1.0 - double(after) / double(before)) * 100.0 : 0.0;
}

bool WorthDieting(qint64 projected, qint64 sourceBytes) {
    return projected < 0 || projected < sourceBytes;
}

qint64 ProjectFile(int choice, int method, const MeasuredFile& file, const WmaRates& wma) {
    qint64 bytes = -1;
    try {
        const DietPlan plan = PlanFile(choice, method, SourceType(file.path), file.measures);
        bytes = ProjectSize(plan, file.measures.seconds, wma);
    } catch (const std::invalid_argument&) {
        // a choice or method out of range plans nothing
    }
    // WorthDieting accepts -1, so the sign is tested first; otherwise -1 would go into the totals.
    // With 3,840,000 bytes projected, a source of 5,000,000 counts as 3,840,000 and one of
    // 3,000,000 keeps its own size.
    return bytes >= 0 && WorthDieting(bytes, file.bytes) ? bytes : file.bytes;
}

std::array<DietTotals, kMethodCount> ProjectedTotals(int choice, const QList<MeasuredFile>& files,
                                                     const WmaRates& wma) {
    std::array<DietTotals, kMethodCount> totals{};
    for (int m = 1; m <= kMethodCount; ++m) {
        DietTotals& t = totals[static_cast<size_t>(m - 1)];
        for (const MeasuredFile& f : files) {
            t.before += f.bytes;
            t.after += ProjectFile(choice, m, f, wma);
            ++t.files;
        }
    }
    return totals;
}

QString ProjectionText(const DietTotals& totals) {
    return Tr(QT_TRANSLATE_NOOP("DietProjection", "预计 %1，%2")).arg(Mb(totals.after), SavingText(totals));
}

QString ActualText(const DietTotals& real, qint64 projected) {
    const QString text =
        Tr(QT_TRANSLATE_NOOP("DietProjection", "实际 %1，%2")).arg(Mb(real.after), SavingText(real));
    if (projected < 0)
        return text;
    // Both strings go into one arg call, so the percent sign inside text is not searched for
    // placeholders.
    return Tr(QT_TRANSLATE_NOOP("DietProjection", "%1（预计 %2）")).arg(text, Mb(projected));
}

} // namespace sonvale::diet
