#pragma once
// A track to rip and the names it is stored under.
#include <sonvale/convert/NameTemplate.h>

#include <QString>

namespace sonvale {

class cTrack {
public:
    void Init(int iTrack, const QString& sTitle, const QString& sAlbum, const QString& sAlbumArtist,
              const QString& sArtist, const QString& sTrack, const QString& sYear, const QString& sComment);

    int CDTrackNumber() const { return cdTrackNumber_; }
    QString Title() const { return title_; }
    QString Album() const { return album_; }
    QString AlbumArtist() const { return albumArtist_; }
    QString Artist() const { return artist_; }
    QString Track() const { return track_; }
    QString Year() const { return year_; }
    QString Comment() const { return comment_; }
    // Relative path without extension: [album artist/][album/]name.
    QString FileName() const { return fileName_; }
    // Names the track by a template instead (ExpandNameTemplate); the disc number is not known.
    void NameBy(const QString& tmpl, const QString& genre);

private:
    int cdTrackNumber_ = 0;
    QString title_, album_, albumArtist_, artist_, track_, year_, comment_, fileName_;
};

} // namespace sonvale
