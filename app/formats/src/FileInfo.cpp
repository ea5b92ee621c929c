#include <sonvale/formats/FileInfo.h>
#include <sonvale/formats/Mp3Info.h>
#include <sonvale/formats/OggTags.h>

#include <QFile>

#include <taglib/apefile.h>
#include <taglib/id3v1tag.h>

#include <limits>

namespace sonvale {

void WriteOggTag(const QString& file, const QString& title, const QString& artist, const QString& album,
                 const QString& genre, const QString& track, const QString& /*year*/)
{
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
                 const QString& genre, const QString& track, const QString& year)
{
    cMp3Info info;
    info.SetTitle(title);
    info.SetArtist(artist);
    info.SetAlbum(album);
    info.SetComment(kTagComment);
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    if (ok)
        info.SetYear(y);
    const int t = track.trimmed().toInt(&ok);
    if (ok && t >= std::numeric_limits<int16_t>::min() && t <= std::numeric_limits<int16_t>::max())
        info.SetTrackNumber(t);
    info.SetWebAddress(kMakerWebAddress);
    info.SetEncodedBy(kMp3EncodedBy);
    info.SetGenre(genre);
    info.WriteTag(file);
}

void WriteApeId3Tag(const QString& file, const QString& title, const QString& artist, const QString& album,
                    const QString& track)
{
    const QByteArray name = QFile::encodeName(file);
    TagLib::APE::File f(name.constData(), false);
    if (!f.isValid())
        return;
    TagLib::ID3v1::Tag* tag = f.ID3v1Tag(true);
    auto t = [](const QString& s) { return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8); };
    tag->setTitle(t(title));
    tag->setArtist(t(artist));
    tag->setAlbum(t(album));
    bool ok = false;
    const int n = track.trimmed().toInt(&ok);
    if (ok && n > 0 && n < 256)
        tag->setTrack(static_cast<unsigned>(n));
    f.save();
}

} // namespace sonvale
