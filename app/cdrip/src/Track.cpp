/*
 * Holds the details of one CD track and works out the file name it is saved under. Init must come
 * first, since it stores the fields that NameBy reads; NameBy then replaces the default name with
 * one built from a template.
 */
#include <sonvale/ripper/Track.h>

namespace sonvale {

void cTrack::Init(int iTrack, const QString& sTitle, const QString& sAlbum, const QString& sAlbumArtist,
                  const QString& sArtist, const QString& sTrack, const QString& sYear,
                  const QString& sComment) {
    cdTrackNumber_ = iTrack;
    title_ = sTitle;
    album_ = sAlbum;
    albumArtist_ = sAlbumArtist;
    artist_ = sArtist;
    track_ = sTrack;
    year_ = sYear;
    comment_ = sComment;

    // A blank artist or album gives no folder, a blank title the track number.
    const QString albumArtist = CleanNamePart(sAlbumArtist);
    // The fields above keep the text as given; only the cleaned copies go into the path.
    const QString album = CleanNamePart(sAlbum);
    const QString artist = CleanNamePart(sArtist);
    QString own = CleanNamePart(sTitle);
    if (own.isEmpty())
        own = QStringLiteral("Track %1").arg(iTrack);
    // The artist is named only when it differs from the album artist, ignoring case. With album
    // artist "A", album "B" and title "C", artist "a" gives "A/B/C" and artist "D" gives "A/B/D -
    // C".
    if (artist.compare(albumArtist, Qt::CaseInsensitive) != 0)
        own = artist + QStringLiteral(" - ") + own;

    QString path = albumArtist;
    if (!album.isEmpty())
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + album;
    // The slash is added only after an existing part, so a track without folders does not get a
    // path starting at the root.
    path += (path.isEmpty() ? QString() : QStringLiteral("/")) + own;
    fileName_ = path;
}

void cTrack::NameBy(const QString& tmpl, const QString& genre) {
    NameFields f;
    f.trackNumber = QString::number(cdTrackNumber_);
    // A blank title gives the track number, as without a template.
    f.title = title_.trimmed().isEmpty() ? QStringLiteral("Track %1").arg(cdTrackNumber_) : title_;
    f.artist = artist_;
    f.albumArtist = albumArtist_;
    f.album = album_;
    f.year = year_;
    f.genre = genre;
    f.source = QStringLiteral("Track %1").arg(cdTrackNumber_);
    fileName_ = ExpandNameTemplate(tmpl, f, f.source);
}

} // namespace sonvale
