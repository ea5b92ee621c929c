#include <sonvale/cdrip/ReadQuality.h>

#include <algorithm>
#include <iterator>

namespace sonvale::cdrip {

namespace {

int32_t End(const TroubleSpan& s) {
    return s.first + s.count;
}

// Joins the span at i with its neighbours when they touch and are of its kind.
void MergeAround(std::vector<TroubleSpan>& spans, size_t i) {
    if (i + 1 < spans.size() && spans[i + 1].kind == spans[i].kind && spans[i + 1].first == End(spans[i])) {
        spans[i].count += spans[i + 1].count;
        spans.erase(spans.begin() + std::ptrdiff_t(i + 1));
    }
    if (i > 0 && spans[i - 1].kind == spans[i].kind && End(spans[i - 1]) == spans[i].first) {
        spans[i - 1].count += spans[i].count;
        spans.erase(spans.begin() + std::ptrdiff_t(i));
    }
}

} // namespace

void ReadQuality::Mark(int32_t sector, TroubleSpan::Kind kind) {
    // Marks come mostly in order: the common case only grows the last span.
    if (!trouble.empty() && trouble.back().kind == kind && sector >= trouble.back().first &&
        sector <= End(trouble.back())) {
        trouble.back().count = std::max(trouble.back().count, sector - trouble.back().first + 1);
        return;
    }
    // The first span that starts after sector; the one before may hold it.
    auto next = std::upper_bound(trouble.begin(), trouble.end(), sector,
                                 [](int32_t s, const TroubleSpan& span) { return s < span.first; });
    size_t i = size_t(std::distance(trouble.begin(), next));
    if (i > 0 && sector < End(trouble[i - 1])) {
        TroubleSpan& holder = trouble[i - 1];
        // Skipped wins over corrected, never the other way round.
        if (holder.kind == kind || holder.kind == TroubleSpan::Kind::Skipped)
            return;
        const TroubleSpan after{sector + 1, End(holder) - sector - 1, holder.kind};
        holder.count = sector - holder.first;
        if (after.count > 0)
            trouble.insert(trouble.begin() + std::ptrdiff_t(i), after);
        if (holder.count == 0) {
            trouble.erase(trouble.begin() + std::ptrdiff_t(i - 1));
            --i;
        }
    }
    trouble.insert(trouble.begin() + std::ptrdiff_t(i), TroubleSpan{sector, 1, kind});
    MergeAround(trouble, i);
}

} // namespace sonvale::cdrip
