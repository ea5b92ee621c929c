#pragma once
// A track to rip and the names it is stored under.
#include <QString>

namespace sonvale {

// Makes one part of a path harmless: separators and the characters Windows
// forbids become "_", runs of dots become one and a final dot goes, control
// characters become "_", spaces at the ends go, and a leading dot becomes "_" (so
// "." and ".." become "_"). The result is never empty: a blank name gives "_".
QString CleanName(const QString& name);

// The fields a naming template may use, as %name%.
struct NameFields {
    QString trackNumber, discNumber, title, artist, albumArtist, album, year, genre, source;
};

// Whether every %field% of tmpl is known; why names the first that is not.
bool ValidNameTemplate(const QString& tmpl, QString* why = nullptr);

// A relative path without extension from a template such as
// "%albumartist%/%album%/%tracknumber% - %title%". The template's own "/" make
// folders; each value is cleaned as a name part first, so a "/" in a title
// stays in the file name. Track and disc numbers are given two digits. A
// folder whose part comes out empty is left out; an empty file name becomes
// emptyName.
QString ExpandNameTemplate(const QString& tmpl, const NameFields& fields, const QString& emptyName);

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
