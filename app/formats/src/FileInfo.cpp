/*
 * Fills in one track's tags for an encoded file, along with the fixed comment and encoder texts
 * from the header. The Ogg routine loads the existing comments, sets its fields and saves, so
 * unrelated comments survive; the ID3 routine collects the fields in a cMp3Info and has it write
 * the tag in one go.
 */
#include <sonvale/formats/FileInfo.h>
#include <sonvale/formats/Mp3Info.h>
#include <sonvale/formats/OggTags.h>

#include <limits>

namespace sonvale {

void WriteOggTag(const QString& file, const QString& title, const QString& artist, const QString& album,
                 const QString& genre, const QString& track, const QString& /*year*/) {
    cOggTagFile tags;
    tags.Load(file);
    tags.SetTitle(title);
    tags.SetArtist(artist);
    tags.SetAlbum(album);
    tags.SetGenre(genre);
    tags.SetTracknumber(track);
    tags.SetComment(kTagComment);
    tags.SetEnc(kOggEncoderText);
    tags.Save();
}

void WriteMP3Tag(const QString& file, const QString& title, const QString& artist, const QString& album,
                 const QString& genre, const QString& track, const QString& year, int id3v2Version) {
    cMp3Info info;
    info.SetId3v2Version(id3v2Version);
    info.SetTitle(title);
    info.SetArtist(artist);
    info.SetAlbum(album);
    info.SetComment(kTagComment);
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    if (ok)
        info.SetYear(y);
    // A track such as "3/12" fails to parse and 40000 exceeds the 16-bit range, so both leave the
    // number unset.
    const int t = track.trimmed().toInt(&ok);
    if (ok && t >= std::numeric_limits<int16_t>::min() && t <= std::numeric_limits<int16_t>::max())
        info.SetTrackNumber(t);
    info.SetWebAddress(kMakerWebAddress);
    info.SetEncodedBy(kMp3EncodedBy);
    info.SetGenre(genre);
    info.WriteTag(file);
}

} // namespace sonvale
