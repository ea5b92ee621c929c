#include <sonvale/common/Ini.h>
#include <sonvale/formats/FileInfo.h>
#include <sonvale/formats/Mp3Info.h>
#include <sonvale/formats/OggTags.h>

#include <QFile>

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
                 const QString& genre, const QString& track, const QString& year) {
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
                    const QString& track) {
    // ID3v1.1 in the last 128 bytes; text fields hold UTF-8 cut on a character
    // boundary. Fields not named here keep their old values.
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return;
    const qint64 size = f.size();
    QByteArray tag;
    if (size >= 128 && f.seek(size - 128)) {
        tag = f.read(128);
        if (tag.size() != 128 || !tag.startsWith("TAG"))
            tag.clear();
    }
    const bool replace = !tag.isEmpty();
    if (!replace) {
        tag = QByteArray(128, '\0');
        tag.replace(0, 3, "TAG");
        tag[127] = char(255); // no genre
    }
    auto put = [&tag](int at, const QString& text) {
        const QByteArray bytes = CutUtf8(text.toUtf8(), 30);
        tag.replace(at, 30, bytes + QByteArray(30 - bytes.size(), '\0'));
    };
    put(3, title);
    put(33, artist);
    put(63, album);
    bool ok = false;
    const int n = track.trimmed().toInt(&ok);
    if (ok && n >= 0 && n <= 255) {
        tag[125] = 0;
        tag[126] = char(n);
    }
    if (f.seek(replace ? size - 128 : size))
        f.write(tag);
}

} // namespace sonvale
