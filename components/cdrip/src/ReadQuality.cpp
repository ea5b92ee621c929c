#include <sonvale/cdrip/ReadQuality.h>

namespace sonvale::cdrip {

void ReadQuality::Mark(int32_t sector, TroubleSpan::Kind kind) {
    for (TroubleSpan& s : trouble) {
        if (sector >= s.first && sector < s.first + s.count) {
            if (kind == TroubleSpan::Kind::Skipped && s.kind != kind) {
                // A skip inside a corrected stretch splits it.
                const TroubleSpan before{s.first, sector - s.first, s.kind};
                const TroubleSpan after{sector + 1, s.first + s.count - sector - 1, s.kind};
                s = TroubleSpan{sector, 1, kind};
                std::vector<TroubleSpan> out;
                for (const TroubleSpan& t : trouble) {
                    if (&t == &s && before.count > 0)
                        out.push_back(before);
                    out.push_back(t);
                    if (&t == &s && after.count > 0)
                        out.push_back(after);
                }
                trouble = std::move(out);
            }
            return;
        }
    }
    auto it = trouble.begin();
    while (it != trouble.end() && it->first < sector)
        ++it;
    it = trouble.insert(it, TroubleSpan{sector, 1, kind});
    // Join with the neighbours of the same kind.
    if (it + 1 != trouble.end() && (it + 1)->kind == kind && (it + 1)->first == sector + 1) {
        it->count += (it + 1)->count;
        trouble.erase(it + 1);
    }
    if (it != trouble.begin() && (it - 1)->kind == kind && (it - 1)->first + (it - 1)->count == sector) {
        (it - 1)->count += it->count;
        trouble.erase(it);
    }
}

} // namespace sonvale::cdrip
