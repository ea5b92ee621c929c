/*
 * Holds the table that ties each common field key to its native name in every supported format,
 * the TagSet operations on keyed value lists, and helpers for file kinds, old text encodings and
 * picture data. Readers look up a row by key here or by native name elsewhere, then store values
 * under the row's key. TagSet compares keys without regard to case, and Set and Add between them
 * keep one entry per key and no entry with an empty list. The table is constant, so pointers to
 * its rows stay valid for the whole run.
 */
#include "sonvale/tags/TagSet.h"

#include <QStringDecoder>

#include <array>

namespace sonvale::tags {

namespace {

// A macro and not a constant, because adjacent string literals are joined at compile time: ITUNES
// "ISRC" becomes one name that a constexpr row can point to. In the rows, nullptr means that the
// format has no name for the field.
#define ITUNES "----:com.apple.iTunes:"

// The one mapping table. README.md shows the same rows; the tests walk them.
constexpr std::array kRows{
    FieldRow{"TITLE", "TIT2", "Title", "\251nam", "Title", "INAM"},
    FieldRow{"ARTIST", "TPE1", "Artist", "\251ART", "Author", "IART"},
    FieldRow{"ALBUM", "TALB", "Album", "\251alb", "WM/AlbumTitle", "IPRD"},
    FieldRow{"ALBUMARTIST", "TPE2", "Album Artist", "aART", "WM/AlbumArtist", nullptr},
    FieldRow{"TRACKNUMBER", "TRCK", "Track", "trkn", "WM/TrackNumber", "ITRK"},
    FieldRow{"TRACKTOTAL", "TRCK", "Track", "trkn", "TRACKTOTAL", nullptr},
    FieldRow{"DISCNUMBER", "TPOS", "Disc", "disk", "WM/PartOfSet", nullptr},
    FieldRow{"DISCTOTAL", "TPOS", "Disc", "disk", "WM/PartOfSet", nullptr},
    FieldRow{"DATE", "TDRC", "Year", "\251day", "WM/Year", "ICRD"},
    FieldRow{"GENRE", "TCON", "Genre", "\251gen", "WM/Genre", "IGNR"},
    FieldRow{"COMPOSER", "TCOM", "Composer", "\251wrt", "WM/Composer", nullptr},
    FieldRow{"COMMENT", "COMM", "Comment", "\251cmt", "Description", "ICMT"},
    FieldRow{"LYRICS", "USLT", "Lyrics", "\251lyr", "WM/Lyrics", nullptr},
    FieldRow{"ISRC", "TSRC", "ISRC", ITUNES "ISRC", "WM/ISRC", nullptr},
    FieldRow{"MUSICBRAINZ_TRACKID", "UFID:http://musicbrainz.org", "MUSICBRAINZ_TRACKID",
             ITUNES "MusicBrainz Track Id", "MusicBrainz/Track Id", nullptr},
    FieldRow{"MUSICBRAINZ_RELEASETRACKID", "TXXX:MusicBrainz Release Track Id", "MUSICBRAINZ_RELEASETRACKID",
             ITUNES "MusicBrainz Release Track Id", "MusicBrainz/Release Track Id", nullptr},
    FieldRow{"MUSICBRAINZ_ALBUMID", "TXXX:MusicBrainz Album Id", "MUSICBRAINZ_ALBUMID",
             ITUNES "MusicBrainz Album Id", "MusicBrainz/Album Id", nullptr},
    FieldRow{"MUSICBRAINZ_ARTISTID", "TXXX:MusicBrainz Artist Id", "MUSICBRAINZ_ARTISTID",
             ITUNES "MusicBrainz Artist Id", "MusicBrainz/Artist Id", nullptr},
    FieldRow{"MUSICBRAINZ_ALBUMARTISTID", "TXXX:MusicBrainz Album Artist Id", "MUSICBRAINZ_ALBUMARTISTID",
             ITUNES "MusicBrainz Album Artist Id", "MusicBrainz/Album Artist Id", nullptr},
    FieldRow{"MUSICBRAINZ_RELEASEGROUPID", "TXXX:MusicBrainz Release Group Id", "MUSICBRAINZ_RELEASEGROUPID",
             ITUNES "MusicBrainz Release Group Id", "MusicBrainz/Release Group Id", nullptr},
    FieldRow{"REPLAYGAIN_TRACK_GAIN", "TXXX:REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_GAIN",
             ITUNES "replaygain_track_gain", "replaygain_track_gain", nullptr},
    FieldRow{"REPLAYGAIN_TRACK_PEAK", "TXXX:REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_TRACK_PEAK",
             ITUNES "replaygain_track_peak", "replaygain_track_peak", nullptr},
    FieldRow{"REPLAYGAIN_ALBUM_GAIN", "TXXX:REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_GAIN",
             ITUNES "replaygain_album_gain", "replaygain_album_gain", nullptr},
    FieldRow{"REPLAYGAIN_ALBUM_PEAK", "TXXX:REPLAYGAIN_ALBUM_PEAK", "REPLAYGAIN_ALBUM_PEAK",
             ITUNES "replaygain_album_peak", "replaygain_album_peak", nullptr},
};

#undef ITUNES

} // namespace

// The order of rows counts. Where a number and its total share a native name, such as "TPOS", the
// number's row must come first, since a lookup by native name stops at the first match.
std::span<const FieldRow> FieldTable() {
    return kRows;
}

// Returns nullptr for a key outside the table. That is no error: custom fields have no row, and
// readers then use the key as it is.
const FieldRow* RowOfKey(const QString& key) {
    for (const FieldRow& r : kRows)
        if (key.compare(QLatin1String(r.key), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// Returns a copy, empty when the key is absent. As Set and Add store no empty lists, an empty
// result can be read as "not set".
QStringList TagSet::Values(const QString& key) const {
    for (const Field& f : fields_)
        if (f.key.compare(key, Qt::CaseInsensitive) == 0)
            return f.values;
    return {};
}

// Gives the first of several values, and a null string when there are none.
QString TagSet::Value(const QString& key) const {
    const QStringList v = Values(key);
    return v.isEmpty() ? QString() : v.first();
}

// Replaces the whole list, and an empty list removes the field. An existing field keeps its
// position and the spelling of its key: setting "title" over "TITLE" changes just the values.
void TagSet::Set(const QString& key, const QStringList& values) {
    for (auto it = fields_.begin(); it != fields_.end(); ++it) {
        if (it->key.compare(key, Qt::CaseInsensitive) == 0) {
            if (values.isEmpty())
                fields_.erase(it);
            else
                it->values = values;
            // Leaving at once is required after the erase, which has made the iterator invalid.
            return;
        }
    }
    // An empty list for an unknown key does nothing, so removing a missing field is harmless.
    if (!values.isEmpty())
        fields_.push_back(Field{key, values});
}

// Appends without looking for duplicates or empty text; callers who want neither must filter
// first.
void TagSet::Add(const QString& key, const QString& value) {
    for (Field& f : fields_) {
        if (f.key.compare(key, Qt::CaseInsensitive) == 0) {
            f.values << value;
            return;
        }
    }
    fields_.push_back(Field{key, {value}});
}

void TagSet::Remove(const QString& key) {
    Set(key, {});
}

// Judges by the extension alone, in any case, and never opens the file. No dot or an unknown
// extension gives None.
Kind KindOfPath(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    if (ext == QLatin1String("mp3") || ext == QLatin1String("mp2"))
        return Kind::Id3v2;
    // FLAC belongs with the Ogg formats because its fields are Vorbis comments too.
    if (ext == QLatin1String("ogg") || ext == QLatin1String("oga") || ext == QLatin1String("opus") ||
        ext == QLatin1String("flac"))
        return Kind::Vorbis;
    if (ext == QLatin1String("ape") || ext == QLatin1String("wv"))
        return Kind::Ape;
    if (ext == QLatin1String("m4a") || ext == QLatin1String("mp4") || ext == QLatin1String("m4b"))
        return Kind::Mp4;
    if (ext == QLatin1String("wma") || ext == QLatin1String("asf"))
        return Kind::Asf;
    if (ext == QLatin1String("wav"))
        return Kind::Wav;
    return Kind::None;
}

// Tries encodings from strict to lenient. UTF-8 comes first because text in another encoding
// seldom passes as it: the GBK bytes D6 D0 fail, since D0 cannot follow D6 there, and go on to
// GB18030. Latin-1 is last because it accepts any bytes.
QString DecodeLegacyText(const QByteArray& raw) {
    QByteArray bytes = raw;
    // Fixed-size fields are padded with NULs or blanks. Whatever follows the first NUL is
    // leftover, and only trailing blanks are removed.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    while (!bytes.isEmpty() && bytes.back() == ' ')
        bytes.chop(1);
    // Stateless makes an unfinished character at the end an error, instead of holding it back for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString before hasError is asked, as decode returns an object that does
    // its work on conversion.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Through ICU: GB18030 is a superset of GBK and not among Qt's own codecs.
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    // The codec is missing when Qt was built without ICU; the text then falls through to Latin-1.
    if (gb.isValid()) {
        text = gb.decode(bytes);
        if (!gb.hasError() && !text.contains(QChar::ReplacementCharacter))
            return text;
    }
    return QString::fromLatin1(bytes);
}

// Looks at the leading signature bytes only and returns an empty string for a format it does not
// know.
QString SniffImageMime(const QByteArray& d) {
    if (d.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (d.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    if (d.startsWith("GIF87a") || d.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    if (d.startsWith("BM"))
        return QStringLiteral("image/bmp");
    // RIFF is shared with WAV and AVI, so the form name at byte 8 decides; the four bytes between
    // hold the size and are skipped.
    if (d.size() >= 12 && d.startsWith("RIFF") && d.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return {};
}

// The index is the same type number ApePictureKey uses, so 3 is the front cover in both lists.
QString PictureTypeName(int type) {
    static const char* const names[] = {"Other",
                                        "File icon",
                                        "Other file icon",
                                        "Front cover",
                                        "Back cover",
                                        "Leaflet page",
                                        "Media",
                                        "Lead artist",
                                        "Artist",
                                        "Conductor",
                                        "Band",
                                        "Composer",
                                        "Lyricist",
                                        "Recording location",
                                        "During recording",
                                        "During performance",
                                        "Movie screen capture",
                                        "Coloured fish",
                                        "Illustration",
                                        "Band logotype",
                                        "Publisher logotype"};
    if (type >= 0 && type < int(std::size(names)))
        return QString::fromLatin1(names[type]);
    // Unlike ApePictureKey, which falls back to Other, an unknown number stays visible: 25 gives
    // "Type 25".
    return QStringLiteral("Type %1").arg(type);
}

} // namespace sonvale::tags
