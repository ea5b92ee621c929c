#include <sonvale/ripper/Track.h>

#include <sonvale/common/Ini.h>
#include <sonvale/common/Paths.h>

namespace sonvale {

namespace {
// Longest name part in bytes of UTF-8, below the file system's 255 with room
// for an extension and underscores.
constexpr int kMaxNameBytes = 200;

// The cleaned part, empty when nothing usable is left (a blank name).
QString CleanPart(const QString& name) {
    QString out;
    bool lastWasDot = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'/' || u == u':' || u == u'?' || u == u'*' || u == u'<' || u == u'>' ||
            u == u'|' || u < 32 || u == 127) {
            out += u'_';
            lastWasDot = false;
        } else if (u == u'.') {
            if (!lastWasDot)
                out += u'.';
            lastWasDot = true;
        } else {
            out += c;
            lastWasDot = false;
        }
    }
    if (out.size() > 1 && out.endsWith(u'.'))
        out.chop(1);
    out = out.trimmed();
    const QByteArray utf8 = out.toUtf8();
    if (utf8.size() > kMaxNameBytes)
        out = QString::fromUtf8(CutUtf8(utf8, kMaxNameBytes)).trimmed();
    // A leading dot hides the file or folder; "." and ".." name the folder
    // itself or its parent.
    if (out.startsWith(u'.'))
        out[0] = u'_';
    return out;
}

} // namespace

QString CleanName(const QString& name) {
    const QString out = CleanPart(name);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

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
    const QString albumArtist = CleanPart(sAlbumArtist);
    const QString album = CleanPart(sAlbum);
    const QString artist = CleanPart(sArtist);
    QString own = CleanPart(sTitle);
    if (own.isEmpty())
        own = QStringLiteral("Track %1").arg(iTrack);
    if (artist.compare(albumArtist, Qt::CaseInsensitive) != 0)
        own = artist + QStringLiteral(" - ") + own;

    QString path = albumArtist;
    if (!album.isEmpty())
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + album;
    path += (path.isEmpty() ? QString() : QStringLiteral("/")) + own;
    fileName_ = path;
}

} // namespace sonvale
