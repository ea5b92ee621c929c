#include <sonvale/ripper/TrackRows.h>

namespace sonvale {

std::vector<TrackRow> TrackRowsOf(const CdToc& toc, const std::optional<std::set<int>>& wanted) {
    std::vector<TrackRow> rows;
    for (int i = 1; i <= toc.EntryCount(); ++i) {
        const int n = toc.Entry(i).Number();
        rows.push_back(TrackRow{!wanted || wanted->count(n) > 0, n,
                                QStringLiteral("Track %1").arg(n, 2, 10, QLatin1Char('0'))});
    }
    return rows;
}

void ApplyDiscText(const CdToc& toc, RipSettings& settings, std::vector<TrackRow>& rows) {
    const cdrip::CdDiscText& text = toc.Text();
    auto take = [](QString& to, const QString& from) {
        if (!from.trimmed().isEmpty())
            to = from.trimmed();
    };
    take(settings.artist, text.performer);
    take(settings.album, text.title);
    take(settings.genre, text.genre);
    take(settings.year, text.date);
    for (TrackRow& row : rows)
        if (const cdrip::CdTrackText* t = text.Track(row.trackNumber)) {
            take(row.name, t->title);
            if (t->performer.trimmed().compare(settings.artist, Qt::CaseInsensitive) != 0)
                take(row.artist, t->performer);
        }
}

void ApplyLookup(const LookupResult& lookup, RipSettings& settings, std::vector<TrackRow>& rows) {
    if (!lookup.ok)
        return;
    settings.artist = lookup.artist;
    settings.album = lookup.album;
    settings.genre = lookup.category;
    for (TrackRow& row : rows) {
        row.artist.clear(); // the lookup names the disc's artist only
        if (row.trackNumber >= 1 && size_t(row.trackNumber) <= lookup.titles.size())
            row.name = lookup.titles[size_t(row.trackNumber - 1)];
    }
}

} // namespace sonvale
