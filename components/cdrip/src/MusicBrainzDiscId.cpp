#include <sonvale/cdrip/MusicBrainzDiscId.h>

#include <QCryptographicHash>
#include <QStringList>

#include <optional>

namespace sonvale::cdrip {

namespace {
constexpr int32_t kSessionGap = 11400; // lead-out and lead-in between two sessions
}

QString MusicBrainzDiscId(int first, int last, const std::vector<int32_t>& offsets, int32_t leadOut) {
    if (first < 1 || last > 99 || last < first || int(offsets.size()) != last - first + 1)
        return {};
    QByteArray text = QStringLiteral("%1%2")
                          .arg(first, 2, 16, QLatin1Char('0'))
                          .arg(last, 2, 16, QLatin1Char('0'))
                          .toUpper()
                          .toLatin1();
    text += QStringLiteral("%1").arg(uint32_t(leadOut), 8, 16, QLatin1Char('0')).toUpper().toLatin1();
    // Track n's offset stands in place n of the 99, whatever the first track is.
    for (int n = 1; n <= 99; ++n) {
        const uint32_t offset = n >= first && n <= last ? uint32_t(offsets[size_t(n - first)]) : 0;
        text += QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0')).toUpper().toLatin1();
    }
    QByteArray id = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toBase64();
    // The Base64 of the service: characters a URL and a file name can carry.
    id.replace('+', '.').replace('/', '_').replace('=', '-');
    return QString::fromLatin1(id);
}

namespace {

struct Table {
    int first = 0, last = 0;
    std::vector<int32_t> offsets;
    int32_t leadOut = 0;
};

std::optional<Table> TableOf(const CdToc& toc) {
    const std::vector<CdTocTrack> tracks = toc.Tracks();
    if (!toc.DiscPresent() || tracks.empty())
        return std::nullopt;
    size_t end = tracks.size();
    int32_t leadOut = toc.LeadOut();
    // An Enhanced CD: only the audio session counts.
    if (end > 1 && !tracks.back().audio && tracks[end - 2].audio) {
        // On a disc the sessions lie 11400 sectors apart; an image may have
        // the data track right after the audio.
        leadOut = tracks.back().start - kSessionGap > tracks[end - 2].start
                      ? tracks.back().start - kSessionGap
                      : tracks.back().start;
        --end;
    }
    Table t;
    for (size_t i = 0; i < end; ++i)
        t.offsets.push_back(tracks[i].start + kLeadInSectors);
    t.first = tracks.front().number;
    t.last = tracks[end - 1].number;
    t.leadOut = leadOut + kLeadInSectors;
    return t;
}

} // namespace

QString MusicBrainzDiscId(const CdToc& toc) {
    const std::optional<Table> t = TableOf(toc);
    return t ? MusicBrainzDiscId(t->first, t->last, t->offsets, t->leadOut) : QString();
}

QString MusicBrainzToc(const CdToc& toc) {
    const std::optional<Table> t = TableOf(toc);
    if (!t || MusicBrainzDiscId(t->first, t->last, t->offsets, t->leadOut).isEmpty())
        return {};
    QStringList words{QString::number(t->first), QString::number(t->last), QString::number(t->leadOut)};
    for (int32_t o : t->offsets)
        words << QString::number(o);
    return words.join(u' ');
}

} // namespace sonvale::cdrip
