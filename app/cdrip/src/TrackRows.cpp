/*
 * Builds the list of track rows for a disc and fills it, along with the disc's settings, from disc
 * text, a CDDB lookup or a MusicBrainz release. TrackRowsOf makes the rows first, and the Apply
 * functions then change them in place, matching by track number. Disc text only fills in what it
 * has, while the two lookups replace the disc's names and the tags and release id of an earlier
 * lookup.
 */
#include <sonvale/ripper/TrackRows.h>

#include <algorithm>

namespace sonvale {

// Every track gets a row; wanted only decides which are marked. No set marks them all, an empty
// set marks none, and {2} on a three track disc marks just the second row.
std::vector<TrackRow> TrackRowsOf(const CdToc& toc, const std::optional<std::set<int>>& wanted) {
    std::vector<TrackRow> rows;
    for (int i = 1; i <= toc.EntryCount(); ++i) {
        // Entries are counted from 1, but the row takes the number the entry itself carries.
        // Number 3 is named "Track 03".
        const int n = toc.Entry(i).Number();
        rows.push_back(TrackRow{!wanted || wanted->count(n) > 0, n,
                                QStringLiteral("Track %1").arg(n, 2, 10, QLatin1Char('0'))});
    }
    return rows;
}

void ApplyDiscText(const CdToc& toc, RipSettings& settings, std::vector<TrackRow>& rows) {
    const cdrip::CdDiscText& text = toc.Text();
    // Blank text leaves the present value in place.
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
            // The disc artist was taken above, so this compares with the final one. A row gets its
            // own artist only where the performer differs.
            if (t->performer.trimmed().compare(settings.artist, Qt::CaseInsensitive) != 0)
                take(row.artist, t->performer);
        }
}

// A failed lookup changes nothing.
void ApplyLookup(const LookupResult& lookup, RipSettings& settings, std::vector<TrackRow>& rows) {
    if (!lookup.ok)
        return;
    settings.artist = lookup.artist;
    settings.album = lookup.album;
    settings.genre = lookup.category;
    // Tags and the release id from an earlier MusicBrainz match would describe another source, so
    // they are dropped.
    settings.discTags = {};
    settings.cover.releaseId.clear();
    settings.namesSource = QStringLiteral("CDDB");
    for (TrackRow& row : rows) {
        row.artist.clear(); // the lookup names the disc's artist only
        row.tags = {};
        // Titles are stored from index 0, so track 1 takes titles[0]. With 10 titles, track 11
        // keeps the name it had.
        if (row.trackNumber >= 1 && size_t(row.trackNumber) <= lookup.titles.size())
            row.name = lookup.titles[size_t(row.trackNumber - 1)];
    }
}

tags::TagSet ReleaseDiscTags(const MbRelease& r) {
    tags::TagSet set;
    // Blank values are skipped, so the set holds no empty tags from here.
    auto put = [&set](const char* key, const QString& value) {
        if (!value.trimmed().isEmpty())
            set.Set(QLatin1String(key), {value.trimmed()});
    };
    put("ALBUMARTIST", r.artist);
    put("DATE", r.date);
    put("ORIGINALDATE", r.originalDate);
    put("DISCNUMBER", QString::number(r.discNumber));
    put("DISCTOTAL", QString::number(r.discTotal));
    put("DISCSUBTITLE", r.discTitle);
    // An empty track list must give blank text, because "0" would pass the test in put and be
    // written.
    put("TRACKTOTAL", r.tracks.empty() ? QString() : QString::number(r.tracks.size()));
    put("LABEL", r.label);
    put("CATALOGNUMBER", r.catalogNumber);
    put("BARCODE", r.barcode);
    put("RELEASECOUNTRY", r.country);
    put("MEDIA", r.format);
    put("MUSICBRAINZ_ALBUMID", r.id);
    put("MUSICBRAINZ_RELEASEGROUPID", r.releaseGroupId);
    // The ids go in as a list, one value for each artist.
    if (!r.artistIds.isEmpty())
        set.Set(QStringLiteral("MUSICBRAINZ_ALBUMARTISTID"), r.artistIds);
    return set;
}

// A number the release does not have gives an empty set.
tags::TagSet ReleaseTrackTags(const MbRelease& r, int number) {
    tags::TagSet set;
    const auto t = std::find_if(r.tracks.begin(), r.tracks.end(),
                                [number](const MbTrack& x) { return x.number == number; });
    if (t == r.tracks.end())
        return set;
    if (!t->recordingId.isEmpty())
        set.Set(QStringLiteral("MUSICBRAINZ_TRACKID"), {t->recordingId});
    if (!t->trackId.isEmpty())
        set.Set(QStringLiteral("MUSICBRAINZ_RELEASETRACKID"), {t->trackId});
    if (!t->artistIds.isEmpty())
        set.Set(QStringLiteral("MUSICBRAINZ_ARTISTID"), t->artistIds);
    if (!t->isrcs.isEmpty())
        set.Set(QStringLiteral("ISRC"), t->isrcs);
    return set;
}

void ApplyRelease(const MbRelease& r, RipSettings& settings, std::vector<TrackRow>& rows) {
    settings.artist = r.artist;
    settings.album = r.title;
    // A release without a genre keeps the one already set.
    if (!r.genre.isEmpty())
        settings.genre = r.genre;
    settings.year = r.Year();
    settings.discTags = ReleaseDiscTags(r);
    settings.cover.releaseId = r.id;
    settings.namesSource = QStringLiteral("MusicBrainz release %1").arg(r.id);
    for (TrackRow& row : rows) {
        const auto t = std::find_if(r.tracks.begin(), r.tracks.end(),
                                    [&row](const MbTrack& x) { return x.number == row.trackNumber; });
        // Set before the match is tested, so a row the release does not cover loses the tags of an
        // earlier release.
        row.tags = ReleaseTrackTags(r, row.trackNumber);
        if (t == r.tracks.end())
            continue;
        row.name = t->title;
        // A compilation's tracks keep their own artists; the rest are the disc's.
        row.artist = t->artist.compare(r.artist, Qt::CaseInsensitive) != 0 ? t->artist : QString();
    }
}

// The order of the texts is the order of the columns. Disc 2 of 3 of "X" is shown as "X (2/3)", a
// single disc as plain "X".
QStringList ReleaseColumns(const MbRelease& r) {
    return {r.artist,
            r.discTotal > 1 ? QStringLiteral("%1 (%2/%3)").arg(r.title).arg(r.discNumber).arg(r.discTotal)
                            : r.title,
            r.Year(),
            r.country,
            r.label,
            r.catalogNumber,
            r.barcode,
            r.format,
            QString::number(r.tracks.size())};
}

} // namespace sonvale
