#pragma once
// A track to rip and the names it is stored under.
#include <QString>

namespace sonvale {

// Makes one part of a path harmless: separators and the characters Windows
// forbids become "_", runs of dots become one and a final dot goes, control
// characters become "_", spaces at the ends go, and a leading dot becomes "_" (so
// "." and ".." become "_"). The result is never empty: a blank name gives "_".
QString CleanName(const QString& name);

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

private:
    int cdTrackNumber_ = 0;
    QString title_, album_, albumArtist_, artist_, track_, year_, comment_, fileName_;
};

} // namespace sonvale
