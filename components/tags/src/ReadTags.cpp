/*
 * Gathers the tags of one media file into a single TagSet with common keys. ReadTags opens the
 * file with TagLib and picks a reader by the concrete file type; that reader translates native
 * names through the field table and passes values on, mostly by AddValues or AddPair. FFmpeg
 * supplies fields and pictures when TagLib did not open the file, and pictures alone when a video
 * container showed none. The order of calls matters: AddPair and ReadRiffInfo fill keys that are
 * still empty, while AddValues appends, so reading the same fields from two sources would double
 * their values.
 */
#include "Internal.h"

#include "sonvale/audio/ContainerTags.h"

#include <QFile>

#include <algorithm>
#include <initializer_list>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

namespace sonvale::tags {

namespace detail {

// Gives nullptr where the format has no name for the field, as LIST-INFO has none for ALBUMARTIST,
// so callers must test the result before using it as a string.
const char* NameIn(const FieldRow& row, Column c) {
    switch (c) {
    case Column::Id3v2:
        return row.id3v2;
    case Column::Ape:
        return row.ape;
    case Column::Mp4:
        return row.mp4;
    case Column::Asf:
        return row.asf;
    case Column::RiffInfo:
        return row.riffInfo;
    }
    return nullptr;
}

// Rows are tried in table order and the first match wins. That matters for names two rows share:
// "TRCK" gives the TRACKNUMBER row and not TRACKTOTAL, and the reader then splits the value with
// AddPairOfRow.
const FieldRow* RowOfNative(Column c, const QString& name) {
    const Qt::CaseSensitivity cs =
        c == Column::Id3v2 || c == Column::Mp4 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const FieldRow& r : FieldTable()) {
        const char* n = NameIn(r, c);
        // Latin-1: the MP4 atom names start with the copyright sign.
        if (n && name.compare(QString::fromLatin1(n), cs) == 0)
            return &r;
    }
    return nullptr;
}

// The position in the list is the picture type number that ID3v2 and FLAC use, so entries must not
// be reordered. ReadApe runs this in reverse, trying the numbers 0 to 20 until the name fits.
QString ApePictureKey(int type) {
    static const char* const names[] = {"Other",
                                        "Png Icon",
                                        "Icon",
                                        "Front",
                                        "Back",
                                        "Leaflet",
                                        "Media",
                                        "Lead Artist",
                                        "Artist",
                                        "Conductor",
                                        "Band",
                                        "Composer",
                                        "Lyricist",
                                        "Recording Location",
                                        "During Recording",
                                        "During Performance",
                                        "Video Capture",
                                        "Fish",
                                        "Illustration",
                                        "Band Logotype",
                                        "Publisher Logotype"};
    // A type outside 0 to 20, such as -1 or 21, is filed as "Cover Art (Other)" and cannot index
    // past the list.
    const int t = type >= 0 && type < int(std::size(names)) ? type : 0;
    return QStringLiteral("Cover Art (%1)").arg(QLatin1String(names[t]));
}

} // namespace detail

using namespace detail;

namespace {

// Keys that describe how the source was encoded, not the music: carrying them
// would misdescribe the new file.
bool IsEncoderKey(const QString& key) {
    // Names from several formats share one list, because AddValues asks with whatever key the
    // source used: iTunes free-form names, WM attributes and the container keys FFmpeg reports.
    static const char* const keys[] = {"ENCODER",
                                       "ENCODING",
                                       "ENCODED-BY-SOFTWARE",
                                       "iTunSMPB",
                                       "iTunNORM",
                                       "WM/EncodingSettings",
                                       "WM/EncodingTime",
                                       "WMFSDKVersion",
                                       "WMFSDKNeeded",
                                       "IsVBR",
                                       "DeviceConformanceTemplate",
                                       "WM/MediaPrimaryClassID",
                                       "major_brand",
                                       "minor_version",
                                       "compatible_brands",
                                       "creation_time",
                                       "handler_name",
                                       "vendor_id",
                                       "encoder",
                                       "duration",
                                       "language"};
    // The whole name must match, case aside; there is no prefix test, so a new variant of a key
    // needs its own entry.
    for (const char* k : keys)
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "3/12" into TRACKNUMBER 3 and TRACKTOTAL 12 (or the disc pair).
void AddPair(TagSet& set, const QString& numberKey, const QString& totalKey, const QString& value) {
    // A value without a slash is the number alone. "3/" gives a number and no total, "/12" a total
    // and no number, and blanks around the slash are trimmed.
    const int slash = value.indexOf(QLatin1Char('/'));
    const QString n = (slash < 0 ? value : value.left(slash)).trimmed();
    const QString t = slash < 0 ? QString() : value.mid(slash + 1).trimmed();
    // Zero stands for "not given", so "0/12" sets just the total. A value already in the set
    // stays: the first source to name a number wins, and the key never gets a second value from
    // here.
    if (!n.isEmpty() && n != QLatin1String("0") && set.Values(numberKey).isEmpty())
        set.Set(numberKey, {n});
    if (!t.isEmpty() && t != QLatin1String("0") && set.Values(totalKey).isEmpty())
        set.Set(totalKey, {t});
}

// Accepts a null row, so readers can pass a lookup result unchecked; a true answer also tells them
// that row may be dereferenced.
bool IsPairKey(const FieldRow* row) {
    return row && detail::IsPairKey(row->key);
}

// The row must be non-null and one of the four pair keys, since whatever does not start with TRACK
// is taken for a disc field. Which half the row names is ignored: a value without a slash goes to
// the number.
void AddPairOfRow(TagSet& set, const FieldRow* row, const QString& value) {
    const bool track = QLatin1String(row->key).startsWith(QLatin1String("TRACK"));
    AddPair(set, track ? QStringLiteral("TRACKNUMBER") : QStringLiteral("DISCNUMBER"),
            track ? QStringLiteral("TRACKTOTAL") : QStringLiteral("DISCTOTAL"), value);
}

// The common filter for ordinary fields. Encoder keys and empty strings stop here, so a key whose
// values are all empty creates no field. The rest is appended to what the key already holds, which
// keeps the values of repeated frames.
void AddValues(TagSet& set, const QString& key, const QStringList& values) {
    if (IsEncoderKey(key))
        return;
    for (const QString& v : values)
        if (!v.isEmpty())
            set.Add(key, v);
}

// Turns a genre number into its name and returns other text untouched: "17" and "(17)" both give
// "Rock", while "(Live)" keeps its brackets because what they hold is not a number.
QString GenreName(const QString& v) {
    // ID3v1 genre numbers, bare or in brackets as ID3v2.3 writes them.
    QString s = v;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
        s = s.mid(1, s.size() - 2);
    bool ok = false;
    const int n = s.toInt(&ok);
    if (ok && n >= 0 && n < 256) {
        const QString name = Q(TagLib::ID3v1::genre(n));
        // Numbers TagLib has no name for come back as they were written, so nothing the file said
        // is lost.
        if (!name.isEmpty())
            return name;
    }
    return v;
}

// The mime is worked out from the image bytes when the source gives none, or gives "-->", ID3v2's
// mark for a link in place of an image. It can still end up empty when SniffImageMime does not
// know the format.
Picture MakePicture(int type, const QString& mime, const QString& description, const QByteArray& data) {
    Picture p;
    p.type = type;
    p.mime = mime.isEmpty() || mime == QLatin1String("-->") ? SniffImageMime(data) : mime;
    p.description = description;
    p.data = data;
    return p;
}

// Makes a deep copy, so the result outlives the TagLib file it came from.
QByteArray Bytes(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), static_cast<int>(v.size()));
}

// Sorts frames by their class. UserTextIdentificationFrame derives from TextIdentificationFrame,
// so it has to be tested first; otherwise TXXX frames would land in the plain text branch, find no
// row for their id and be dropped.
void ReadId3v2(TagLib::ID3v2::Tag& tag, TagSet& set) {
    using namespace TagLib::ID3v2;
    for (Frame* frame : tag.frameList()) {
        const QString id = QString::fromLatin1(Bytes(frame->frameID()));
        if (auto* pic = dynamic_cast<AttachedPictureFrame*>(frame)) {
            if (!pic->picture().isEmpty())
                set.pictures.push_back(MakePicture(int(pic->type()), Q(pic->mimeType()),
                                                   Q(pic->description()), Bytes(pic->picture())));
        } else if (auto* txxx = dynamic_cast<UserTextIdentificationFrame*>(frame)) {
            const QString desc = Q(txxx->description());
            QStringList values = QL(txxx->fieldList());
            // TagLib lists the description as the first field of a TXXX frame; left in, it would
            // become a value of the field.
            if (!values.isEmpty())
                values.removeFirst(); // the description itself
            // The lookup respects case: "MusicBrainz Album Id" becomes MUSICBRAINZ_ALBUMID, while
            // a description the table does not list is kept as the key itself. A frame with no
            // description has no usable key and is skipped.
            const FieldRow* row = RowOfNative(Column::Id3v2, QStringLiteral("TXXX:") + desc);
            if (desc.isEmpty())
                continue;
            AddValues(set, row ? QString::fromLatin1(row->key) : desc, values);
        } else if (auto* comm = dynamic_cast<CommentsFrame*>(frame)) {
            // Described comments are players' private data (iTunNORM and the like).
            if (comm->description().isEmpty())
                AddValues(set, QStringLiteral("COMMENT"), {Q(comm->text())});
        } else if (auto* uslt = dynamic_cast<UnsynchronizedLyricsFrame*>(frame)) {
            // Language and description are not kept, so lyrics in two languages become two values
            // of LYRICS.
            AddValues(set, QStringLiteral("LYRICS"), {Q(uslt->text())});
        } else if (auto* ufid = dynamic_cast<UniqueFileIdentifierFrame*>(frame)) {
            // The owner is part of the name in the table. Identifiers of owners not listed there
            // are ignored, as they mean nothing without their owner.
            if (const FieldRow* row = RowOfNative(Column::Id3v2, QStringLiteral("UFID:") + Q(ufid->owner())))
                AddValues(set, QString::fromLatin1(row->key), {QString::fromUtf8(Bytes(ufid->identifier()))});
        } else if (auto* text = dynamic_cast<TextIdentificationFrame*>(frame)) {
            // A text frame without a row is dropped, unlike an unknown TXXX, since its bare
            // four-letter id would be no readable key in another format.
            const FieldRow* row = RowOfNative(Column::Id3v2, id);
            if (!row)
                continue;
            const QStringList values = QL(text->fieldList());
            if (IsPairKey(row)) {
                if (!values.isEmpty())
                    AddPairOfRow(set, row, values.first());
            } else if (id == QLatin1String("TCON")) {
                // Names are resolved value by value, so a frame holding "17" and "Live" gives
                // "Rock" and "Live".
                QStringList names;
                for (const QString& v : values)
                    names << GenreName(v);
                AddValues(set, QStringLiteral("GENRE"), names);
            } else {
                AddValues(set, QString::fromLatin1(row->key), values);
            }
        }
    }
}

// Vorbis comments allow free key names, so a key the table does not know is carried over in upper
// case instead of being dropped.
void ReadXiph(TagLib::Ogg::XiphComment& xiph, TagSet& set) {
    const auto& map = xiph.fieldListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The comparisons below are against upper-case literals. The two picture keys hold encoded
        // image data; those pictures come from pictureList further down and must not turn up as
        // text fields as well.
        QString key = Q(it->first).toUpper();
        if (key == QLatin1String("METADATA_BLOCK_PICTURE") || key.startsWith(QLatin1String("COVERART")))
            continue;
        // Spellings other writers use for the same fields.
        if (key == QLatin1String("TOTALTRACKS"))
            key = QStringLiteral("TRACKTOTAL");
        else if (key == QLatin1String("TOTALDISCS"))
            key = QStringLiteral("DISCTOTAL");
        else if (key == QLatin1String("ALBUM ARTIST"))
            key = QStringLiteral("ALBUMARTIST");
        const FieldRow* row = RowOfKey(key);
        const QStringList values = QL(it->second);
        // Just a number with a slash in it needs splitting. Files that keep TRACKNUMBER and
        // TRACKTOTAL apart take the ordinary path, where each key has its own row.
        if ((key == QLatin1String("TRACKNUMBER") || key == QLatin1String("DISCNUMBER")) &&
            !values.isEmpty() && values.first().contains(QLatin1Char('/')))
            AddPairOfRow(set, row, values.first());
        else
            AddValues(set, row ? QString::fromLatin1(row->key) : key, values);
    }
    for (TagLib::FLAC::Picture* p : xiph.pictureList())
        if (p && !p->data().isEmpty())
            set.pictures.push_back(
                MakePicture(int(p->type()), Q(p->mimeType()), Q(p->description()), Bytes(p->data())));
}

// FLAC keeps pictures in metadata blocks of their own, outside the comment, so ReadTags calls this
// whichever tag supplied the fields. Blocks without image data are passed over.
void ReadFlacPictures(TagLib::FLAC::File& f, TagSet& set) {
    for (TagLib::FLAC::Picture* p : f.pictureList())
        if (p && !p->data().isEmpty())
            set.pictures.push_back(
                MakePicture(int(p->type()), Q(p->mimeType()), Q(p->description()), Bytes(p->data())));
}

void ReadApe(const TagLib::APE::Tag& tag, TagSet& set) {
    const auto& map = tag.itemListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The item's own key keeps the spelling of the file, whereas TagLib upper-cases the keys
        // of the map. That spelling becomes the field key when the table has no row for it.
        const QString key = Q(it->second.key());
        const TagLib::APE::Item& item = it->second;
        if (key.startsWith(QLatin1String("Cover Art ("), Qt::CaseInsensitive)) {
            // "file name" NUL image bytes.
            const QByteArray raw = Bytes(item.binaryData());
            const int nul = raw.indexOf('\0');
            // Without a NUL there is no telling the file name from the image, and a NUL at the
            // very end leaves no image.
            if (nul < 0 || nul + 1 >= raw.size())
                continue;
            // An unknown name in the brackets leaves the type at 0, Other; "Cover Art (Back)"
            // gives 4.
            int type = 0;
            for (int t = 0; t <= 20; ++t)
                if (key.compare(ApePictureKey(t), Qt::CaseInsensitive) == 0)
                    type = t;
            const QByteArray data = raw.mid(nul + 1);
            // The item states no mime, so MakePicture looks at the bytes; the file name in front
            // of them is not kept.
            set.pictures.push_back(MakePicture(type, {}, {}, data));
            continue;
        }
        // Other binary items and links to outside data have no text to carry over.
        if (item.type() != TagLib::APE::Item::Text)
            continue;
        const FieldRow* row = RowOfNative(Column::Ape, key);
        const QStringList values = QL(item.values());
        if (IsPairKey(row)) {
            if (!values.isEmpty())
                AddPairOfRow(set, row, values.first());
        } else {
            AddValues(set, row ? QString::fromLatin1(row->key) : key, values);
        }
    }
}

// Atoms fall into four groups: covers, the number pairs, the numeric genre, and text that is
// either in the table or free-form. An atom that fits none of them is ignored.
void ReadMp4(const TagLib::MP4::Tag& tag, TagSet& set) {
    const auto& map = tag.itemMap();
    static const QString freeForm = QStringLiteral("----:com.apple.iTunes:");
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString atom = Q(it->first);
        const TagLib::MP4::Item& item = it->second;
        if (atom == QLatin1String("covr")) {
            // Cleared once a picture has really been added, so an empty first entry does not cost
            // the next one its place as front cover.
            bool first = true;
            for (const auto& art : item.toCoverArtList()) {
                const QByteArray data = Bytes(art.data());
                if (data.isEmpty())
                    continue;
                // MP4 names no picture types: the first is the front cover.
                set.pictures.push_back(MakePicture(first ? kFrontCover : 0, {}, {}, data));
                first = false;
            }
            continue;
        }
        const FieldRow* row = RowOfNative(Column::Mp4, atom);
        if (atom == QLatin1String("trkn") || atom == QLatin1String("disk")) {
            // The two integers are put back into "3/12" form so that AddPair can apply its usual
            // rules. A total of 0 is left out, and a number of 0, as in "0/12", is dropped there.
            const auto pair = item.toIntPair();
            const QString value =
                QString::number(pair.first) +
                (pair.second > 0 ? QLatin1Char('/') + QString::number(pair.second) : QString());
            AddPairOfRow(set, row, value);
        } else if (atom == QLatin1String("gnre")) {
            // This atom counts genres from 1 where ID3v1 counts from 0: 18 is looked up as 17 and
            // gives "Rock", and 0 means no genre. A genre already in the set is left alone.
            if (set.Values(QStringLiteral("GENRE")).isEmpty() && item.toInt() > 0)
                AddValues(set, QStringLiteral("GENRE"), {GenreName(QString::number(item.toInt() - 1))});
        } else if (row) {
            AddValues(set, QString::fromLatin1(row->key), QL(item.toStringList()));
        } else if (atom.startsWith(freeForm)) {
            // A free-form item without a row keeps the part after the prefix as its key. Encoder
            // data such as iTunSMPB also arrives here and is then stopped by AddValues.
            AddValues(set, atom.mid(freeForm.size()), QL(item.toStringList()));
        }
    }
}

// Title, artist and comment are asked for by name because ASF stores them in a separate header
// object, not among the attributes walked below.
void ReadAsf(TagLib::ASF::Tag& tag, TagSet& set) {
    AddValues(set, QStringLiteral("TITLE"), {Q(tag.title())});
    AddValues(set, QStringLiteral("ARTIST"), {Q(tag.artist())});
    AddValues(set, QStringLiteral("COMMENT"), {Q(tag.comment())});
    const auto& map = tag.attributeListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString name = Q(it->first);
        if (name == QLatin1String("WM/Picture")) {
            for (const auto& attr : it->second) {
                const TagLib::ASF::Picture p = attr.toPicture();
                if (p.isValid() && !p.picture().isEmpty())
                    set.pictures.push_back(
                        MakePicture(int(p.type()), Q(p.mimeType()), Q(p.description()), Bytes(p.picture())));
            }
            continue;
        }
        const FieldRow* row = RowOfNative(Column::Asf, name);
        // Numeric attributes are turned into decimal text, so a track number stored as the integer
        // 7 and one stored as the text "7" read the same.
        QStringList values;
        for (const auto& attr : it->second) {
            switch (attr.type()) {
            case TagLib::ASF::Attribute::UnicodeType:
                values << Q(attr.toString());
                break;
            case TagLib::ASF::Attribute::DWordType:
                values << QString::number(attr.toUInt());
                break;
            case TagLib::ASF::Attribute::QWordType:
                values << QString::number(attr.toULongLong());
                break;
            case TagLib::ASF::Attribute::WordType:
                values << QString::number(attr.toUShort());
                break;
            // Flags, raw bytes and GUIDs have no text form here. An attribute made up of nothing
            // else leaves values empty and is skipped below.
            default:
                break;
            }
        }
        if (values.isEmpty())
            continue;
        // TRACKTOTAL has an attribute of its own in the ASF column. Treated as a pair, its "12"
        // has no slash and would be taken for the track number, so it goes the ordinary way.
        if (IsPairKey(row) && row->key != QLatin1String("TRACKTOTAL")) {
            AddPairOfRow(set, row, values.first());
        } else if (name == QLatin1String("WM/Track")) {
            // Zero-based; only when WM/TrackNumber is missing.
            bool ok = false;
            const int n = values.first().toInt(&ok);
            if (ok && set.Values(QStringLiteral("TRACKNUMBER")).isEmpty())
                set.Set(QStringLiteral("TRACKNUMBER"), {QString::number(n + 1)});
        } else if (!name.startsWith(QLatin1String("WM/")) || row) {
            // Names outside the WM/ group are kept as they are, being mostly custom fields; a WM/
            // name reaches this line only if the table has a row for it.
            AddValues(set, row ? QString::fromLatin1(row->key) : name, values);
        }
    }
}

// ReadTags calls this after the ID3v2 chunk of a WAV has been read. INFO often repeats the same
// fields, so it must only fill gaps.
void ReadRiffInfo(const TagLib::RIFF::Info::Tag& info, TagSet& set) {
    const auto map = info.fieldListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString id = QString::fromLatin1(Bytes(it->first));
        const FieldRow* row = RowOfNative(Column::RiffInfo, id);
        if (!row && id == QLatin1String("IPRT")) // the other spelling of the track number
            row = RowOfKey(QStringLiteral("TRACKNUMBER"));
        // Ids without a row are dropped, and a key that already has a value is not touched. This
        // also keeps ITRK and IPRT, which lead to the same key, from both being added.
        if (!row || !set.Values(QString::fromLatin1(row->key)).isEmpty())
            continue;
        if (IsPairKey(row))
            AddPairOfRow(set, row, Q(it->second));
        else
            AddValues(set, QString::fromLatin1(row->key), {Q(it->second)});
    }
}

// The 128-byte ID3v1 tag at the end, read ourselves: TagLib would take its
// text as Latin-1, and many Chinese files carry GBK there.
void ReadId3v1(const QString& path, TagSet& set) {
    QFile f(path);
    // A file that cannot be opened or is shorter than the tag leaves the set as it was.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 128 || !f.seek(f.size() - 128))
        return;
    const QByteArray t = f.read(128);
    if (t.size() != 128 || !t.startsWith("TAG"))
        return;
    // The tag has fixed places: title at 3, artist at 33 and album at 63 with 30 bytes apiece,
    // then four bytes of year at 93. DecodeLegacyText cuts the padding, and AddValues drops what
    // is then empty.
    AddValues(set, QStringLiteral("TITLE"), {DecodeLegacyText(t.mid(3, 30))});
    AddValues(set, QStringLiteral("ARTIST"), {DecodeLegacyText(t.mid(33, 30))});
    AddValues(set, QStringLiteral("ALBUM"), {DecodeLegacyText(t.mid(63, 30))});
    AddValues(set, QStringLiteral("DATE"), {DecodeLegacyText(t.mid(93, 4))});
    // ID3v1.1: a zero byte before the last one of the comment holds a track number.
    const bool v11 = t[125] == '\0' && t[126] != '\0';
    // With a track number present the comment ends at byte 124, two bytes short of its usual 30,
    // so the marker and the number stay out of the text.
    AddValues(set, QStringLiteral("COMMENT"), {DecodeLegacyText(t.mid(97, v11 ? 28 : 30))});
    // The cast to quint8 keeps numbers from 128 up positive where char is signed: 200 would
    // otherwise read as -56.
    if (v11)
        set.Set(QStringLiteral("TRACKNUMBER"), {QString::number(quint8(t[126]))});
    const int genre = quint8(t[127]);
    // 255 is ID3v1's mark for no genre. The other numbers go through GenreName, so 17 is stored as
    // "Rock".
    if (genre != 255)
        AddValues(set, QStringLiteral("GENRE"), {GenreName(QString::number(genre))});
}

// Only the path's ending is lowered, so the listed extensions must be in lower case and without
// the dot.
bool HasExtension(const QString& path, std::initializer_list<const char*> exts) {
    const QString ext = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    for (const char* e : exts)
        if (ext == QLatin1String(e))
            return true;
    return false;
}

// Containers where a cover may sit in a video stream that TagLib does not report. ReadTags asks
// FFmpeg for pictures here even after TagLib has read the fields.
bool IsVideoContainer(const QString& path) {
    return HasExtension(path, {"mp4", "m4a", "m4v", "m4b", "mov", "3gp", "mkv", "mka", "webm", "avi"});
}

// Containers TagLib does not know; its guess by content can take one for an
// MPEG stream and find nothing.
bool IsForeignContainer(const QString& path) {
    return HasExtension(path, {"mkv", "mka", "webm", "avi"});
}

// FFmpeg's common metadata keys onto ours.
void ReadContainer(const QString& path, TagSet& set, bool fields) {
    // With fields false just the pictures are taken. TagLib has supplied the fields by then, and
    // adding them again would give keys two values.
    const audio::ContainerTags c = audio::ReadContainerTags(path);
    if (fields) {
        for (const auto& [rawKey, value] : c.tags) {
            // Upper case makes "track" and "TRACK" alike for the comparisons below. Lyrics may
            // carry a language suffix, so "lyrics-eng" also goes to LYRICS. Keys that match no
            // case keep their name, and AddValues removes the encoder ones.
            const QString key = rawKey.toUpper();
            if (key == QLatin1String("TRACK"))
                AddPair(set, QStringLiteral("TRACKNUMBER"), QStringLiteral("TRACKTOTAL"), value);
            else if (key == QLatin1String("DISC"))
                AddPair(set, QStringLiteral("DISCNUMBER"), QStringLiteral("DISCTOTAL"), value);
            else if (key == QLatin1String("ALBUM_ARTIST"))
                AddValues(set, QStringLiteral("ALBUMARTIST"), {value});
            else if (key == QLatin1String("LYRICS") || key.startsWith(QLatin1String("LYRICS-")))
                AddValues(set, QStringLiteral("LYRICS"), {value});
            else
                AddValues(set, key, {value});
        }
    }
    // There is no finer picture type to go by than front or not, so the others are filed as 0,
    // Other.
    for (const audio::AttachedPicture& p : c.pictures)
        set.pictures.push_back(MakePicture(p.front ? kFrontCover : 0, p.mime, p.title, p.data));
}

} // namespace

TagSet ReadTags(const QString& path) {
    TagSet set;
    bool opened = false;
    bool id3v1Fallback = false;
    try {
        const QByteArray name = QFile::encodeName(path);
        TagLib::FileRef ref;
        // For a container TagLib does not know, or an ASF header that fails the check, ref stays
        // empty. Then opened stays false and ReadContainer supplies fields and pictures. The false
        // argument tells TagLib not to work out audio properties, which tags do not need.
        if (!IsForeignContainer(path) && AsfCountsFit(path))
            ref = TagLib::FileRef(name.constData(), false);
        // The file belongs to ref and goes away with it at the end of the try block; the readers
        // therefore copy text and image bytes into set.
        TagLib::File* f = ref.file();
        if (f && f->isValid()) {
            // Set before any reader runs. If one throws halfway, the FFmpeg step below does not
            // add its fields on top of those already read.
            opened = true;
            if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(f)) {
                // The two tags are alternatives and are not merged; the APE tag counts only when
                // there is no ID3v2 tag, as files with both tend to repeat the same fields.
                if (mpeg->hasID3v2Tag())
                    ReadId3v2(*mpeg->ID3v2Tag(), set);
                else if (mpeg->hasAPETag())
                    ReadApe(*mpeg->APETag(), set);
                // Marks the formats that may end in an ID3v1 tag; whether it is used is decided
                // after the try block, once it is known if any field was found.
                id3v1Fallback = true;
            } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(f)) {
                if (flac->hasXiphComment())
                    ReadXiph(*flac->xiphComment(), set);
                else if (flac->hasID3v2Tag())
                    ReadId3v2(*flac->ID3v2Tag(), set);
                ReadFlacPictures(*flac, set);
            } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(f)) {
                if (vorbis->tag())
                    ReadXiph(*vorbis->tag(), set);
            } else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(f)) {
                if (opus->tag())
                    ReadXiph(*opus->tag(), set);
            } else if (auto* oggFlac = dynamic_cast<TagLib::Ogg::FLAC::File*>(f)) {
                if (oggFlac->tag())
                    ReadXiph(*oggFlac->tag(), set);
            } else if (auto* ape = dynamic_cast<TagLib::APE::File*>(f)) {
                if (ape->hasAPETag())
                    ReadApe(*ape->APETag(), set);
                id3v1Fallback = true;
            } else if (auto* wv = dynamic_cast<TagLib::WavPack::File*>(f)) {
                if (wv->hasAPETag())
                    ReadApe(*wv->APETag(), set);
                id3v1Fallback = true;
            } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(f)) {
                if (mp4->tag())
                    ReadMp4(*mp4->tag(), set);
            } else if (auto* asf = dynamic_cast<TagLib::ASF::File*>(f)) {
                if (asf->tag())
                    ReadAsf(*asf->tag(), set);
            } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(f)) {
                // ID3v2 comes first because ReadRiffInfo respects what is already there. In the
                // other order AddValues would append the ID3v2 values to those of INFO.
                if (wav->hasID3v2Tag())
                    ReadId3v2(*wav->ID3v2Tag(), set);
                if (wav->hasInfoTag())
                    ReadRiffInfo(*wav->InfoTag(), set);
            } else if (f->tag()) {
                // Any other form TagLib knows: its common fields.
                const TagLib::Tag* t = f->tag();
                AddValues(set, QStringLiteral("TITLE"), {Q(t->title())});
                AddValues(set, QStringLiteral("ARTIST"), {Q(t->artist())});
                AddValues(set, QStringLiteral("ALBUM"), {Q(t->album())});
                AddValues(set, QStringLiteral("GENRE"), {Q(t->genre())});
                AddValues(set, QStringLiteral("COMMENT"), {Q(t->comment())});
                // TagLib reports a missing year or track as 0, which must not become a value.
                if (t->year())
                    AddValues(set, QStringLiteral("DATE"), {QString::number(t->year())});
                if (t->track())
                    AddValues(set, QStringLiteral("TRACKNUMBER"), {QString::number(t->track())});
            }
        }
    } catch (...) {
        // What was read before the failure stays.
    }
    // The test looks at fields, so a tag holding nothing but a cover still lets ID3v1 in. Its
    // texts are cut at 30 bytes, which is why they are not mixed with a fuller tag.
    if (id3v1Fallback && set.Fields().empty())
        ReadId3v1(path, set);
    // Sources TagLib cannot open (Matroska, video files), and pictures kept as
    // video streams, come through FFmpeg.
    if (!opened || (set.pictures.empty() && IsVideoContainer(path)))
        ReadContainer(path, set, !opened);
    // Formats without picture types keep an order only: the front cover first.
    std::stable_sort(set.pictures.begin(), set.pictures.end(), [](const Picture& a, const Picture& b) {
        // The sort is stable: front covers move ahead, and within both groups the pictures keep
        // the order in which they were found.
        return a.type == kFrontCover && b.type != kFrontCover;
    });
    return set;
}

} // namespace sonvale::tags
