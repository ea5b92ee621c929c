/*
 * Writes a set of tag fields and pictures into an audio file under the names its format uses.
 * WriteTags picks the kind from the path, tries an in-place update for the kinds that have one,
 * and otherwise opens the file through TagLib, passes its tag to the matching Fill function and
 * saves. The Fill functions translate keys through RowOfKey, except for Xiph comments, which take
 * the upper-cased key itself. They touch just the fields the set names, so others already in the
 * file stay, and they change the tag in memory until save runs. VorbisFields uses no file and
 * returns the set as raw comment entries.
 */
#include "FileBytes.h"
#include "Internal.h"

#include <QFile>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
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

#include <algorithm>
#include <memory>

namespace sonvale::tags {

using namespace detail;

namespace {

// The length is passed explicitly because image data contains NUL bytes, which would end a C
// string early.
TagLib::ByteVector BV(const QByteArray& b) {
    return TagLib::ByteVector(b.constData(), static_cast<unsigned>(b.size()));
}

// "n/total" for formats that keep the pair in one field; empty without n.
QString PairText(const TagSet& set, bool track) {
    // With number 3 and total 12 the result is "3/12"; number 3 alone gives "3", and total 12
    // alone gives "0/12", so the total never ends up in the number's place.
    const QString n = set.Value(track ? QStringLiteral("TRACKNUMBER") : QStringLiteral("DISCNUMBER"));
    const QString t = set.Value(track ? QStringLiteral("TRACKTOTAL") : QStringLiteral("DISCTOTAL"));
    if (n.isEmpty() && t.isEmpty())
        return {};
    return t.isEmpty() ? n : (n.isEmpty() ? QStringLiteral("0") : n) + QLatin1Char('/') + t;
}

bool IsTotalKey(const QString& key) {
    return key.compare(QLatin1String("TRACKTOTAL"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("DISCTOTAL"), Qt::CaseInsensitive) == 0;
}

// A prefix test that is enough only after IsPairKey has accepted the key: whatever does not begin
// with TRACK is then taken for a disc field.
bool IsTrack(const QString& key) {
    return key.startsWith(QLatin1String("TRACK"), Qt::CaseInsensitive);
}

// Values of a pair field as the format's single "n/total" field: written once,
// under the number's key; a lone total still gives "0/total".
bool PairValue(const TagSet& set, const QString& key, QString& text) {
    // With TRACKNUMBER 3 and TRACKTOTAL 12, the number's turn yields "3/12" and the total's turn
    // returns false here. False tells the caller to leave the tag as it is for this key.
    if (IsTotalKey(key) &&
        !set.Value(IsTrack(key) ? QStringLiteral("TRACKNUMBER") : QStringLiteral("DISCNUMBER")).isEmpty())
        return false;
    text = PairText(set, IsTrack(key));
    return !text.isEmpty();
}

// The pictures, front cover first, for formats that keep only an order.
std::vector<Picture> FrontFirst(const std::vector<Picture>& pictures) {
    std::vector<Picture> out = pictures;
    // The comparison is true only for a front cover against another type, so the rest count as
    // equal and the stable sort keeps their order: back, front, artist becomes front, back,
    // artist.
    std::stable_sort(out.begin(), out.end(), [](const Picture& a, const Picture& b) {
        return a.type == kFrontCover && b.type != kFrontCover;
    });
    return out;
}

// A type given with the picture wins; the bytes are examined only when it is empty.
QString MimeOf(const Picture& p) {
    return p.mime.isEmpty() ? SniffImageMime(p.data) : p.mime;
}

bool IsLoudnessKey(const QString& key) {
    return key.startsWith(QLatin1String("REPLAYGAIN_"), Qt::CaseInsensitive);
}

// The comment or lyrics frames written without a description: a second write
// replaces them, and frames others described are kept.
template <class Frame> void RemoveUndescribed(TagLib::ID3v2::Tag& tag, const char* id) {
    // The loop walks its own copy of the list because removeFrame changes the tag's list and
    // deletes the frame. The language is not compared, so an undescribed frame goes whatever its
    // language.
    const TagLib::ID3v2::FrameList frames = tag.frameList(id);
    for (TagLib::ID3v2::Frame* frame : frames)
        if (auto* f = dynamic_cast<Frame*>(frame); f && f->description().isEmpty())
            tag.removeFrame(f);
}

} // namespace

// The tag takes ownership of each frame passed to addFrame, so the frames created here are not
// deleted here. The version must match the one later given to save, since it decides both the text
// encoding and how several values are stored.
void detail::FillId3v2(TagLib::ID3v2::Tag& tag, const TagSet& set, int version) {
    using namespace TagLib::ID3v2;
    // ID3v2.3 has neither UTF-8 nor several values in one frame: UTF-16, and
    // the values joined by '/'.
    const TagLib::String::Type enc = version == 3 ? TagLib::String::UTF16 : TagLib::String::UTF8;
    auto values = [version](const QStringList& v) {
        return version == 3 ? TagLib::StringList(T(v.join(QLatin1Char('/')))) : TL(v);
    };
    // The loudness fields after the pictures: measured last and changed by the
    // album pass, they are the tag's end, and a change there moves nothing else.
    auto fill = [&](const Field& field) {
        // A key without a row becomes a user text frame: FOO turns into "TXXX:FOO".
        const FieldRow* row = RowOfKey(field.key);
        const QString native = row ? QString::fromLatin1(row->id3v2) : QStringLiteral("TXXX:") + field.key;
        if (row && IsPairKey(row->key)) {
            QString text;
            // Returning before removeFrames matters: on the total's turn the frame just written
            // for the number would otherwise be at risk.
            if (!PairValue(set, field.key, text))
                return;
            tag.removeFrames(row->id3v2);
            auto* f = new TextIdentificationFrame(row->id3v2, enc);
            f->setText(T(text));
            tag.addFrame(f);
        } else if (native == QLatin1String("COMM")) {
            RemoveUndescribed<CommentsFrame>(tag, "COMM");
            auto* f = new CommentsFrame(enc);
            // ID3v2 requires a three-letter language code here, and XXX is the one for an unknown
            // language.
            f->setLanguage("XXX");
            f->setText(T(field.values.join(QLatin1Char('\n'))));
            tag.addFrame(f);
        } else if (native == QLatin1String("USLT")) {
            RemoveUndescribed<UnsynchronizedLyricsFrame>(tag, "USLT");
            auto* f = new UnsynchronizedLyricsFrame(enc);
            f->setLanguage("XXX");
            f->setText(T(field.values.join(QLatin1Char('\n'))));
            tag.addFrame(f);
        } else if (native.startsWith(QLatin1String("UFID:"))) {
            // One identifier an owner.
            const TagLib::String owner = T(native.mid(5));
            // findByOwner returns one frame at a time, so the loop runs until none is left for
            // this owner. The new frame holds a single identifier, so only the first value is
            // stored and the field must have at least one.
            while (UniqueFileIdentifierFrame* old = UniqueFileIdentifierFrame::findByOwner(&tag, owner))
                tag.removeFrame(old);
            tag.addFrame(new UniqueFileIdentifierFrame(owner, BV(field.values.first().toUtf8())));
        } else if (native.startsWith(QLatin1String("TXXX:"))) {
            // Changed where it stands, so the frames after it do not move.
            const QString desc = native.mid(5);
            if (UserTextIdentificationFrame* old = UserTextIdentificationFrame::find(&tag, T(desc))) {
                // The old frame may carry an encoding that cannot hold the new text, such as
                // Latin-1 for Chinese, so it is reset along with the text.
                old->setTextEncoding(enc);
                old->setText(values(field.values)); // the description stays in front
            } else {
                tag.addFrame(new UserTextIdentificationFrame(T(desc), values(field.values), enc));
            }
        } else {
            // row is not null here: a key without one got a TXXX: name above and was handled by
            // that branch.
            tag.removeFrames(row->id3v2);
            auto* f = new TextIdentificationFrame(row->id3v2, enc);
            f->setText(values(field.values));
            tag.addFrame(f);
        }
    };
    for (const Field& field : set.Fields())
        if (!IsLoudnessKey(field.key))
            fill(field);
    for (const Picture& p : set.pictures) {
        auto* f = new AttachedPictureFrame;
        f->setTextEncoding(enc);
        f->setMimeType(T(MimeOf(p)));
        // ID3v2 defines picture types 0 to 20; a value outside is pulled to the nearer end, so 25
        // becomes 20 and -1 becomes 0.
        f->setType(AttachedPictureFrame::Type(std::clamp(p.type, 0, 20)));
        f->setDescription(T(p.description));
        f->setPicture(BV(p.data));
        tag.addFrame(f);
    }
    // A loudness field that already has its TXXX frame is changed in place; one that is new is
    // appended and so lands behind the pictures added above.
    for (const Field& field : set.Fields())
        if (IsLoudnessKey(field.key))
            fill(field);
}

namespace {

// The caller owns the result. addPicture on a FLAC file or Xiph comment takes it over;
// VorbisFields, which has no such owner, must free it itself.
TagLib::FLAC::Picture* FlacPicture(const Picture& p) {
    auto* pic = new TagLib::FLAC::Picture;
    pic->setType(TagLib::FLAC::Picture::Type(std::clamp(p.type, 0, 20)));
    pic->setMimeType(T(MimeOf(p)));
    pic->setDescription(T(p.description));
    pic->setData(BV(p.data));
    return pic;
}

// Pictures go to the FLAC file's own blocks when flac is given, else into the
// comment (METADATA_BLOCK_PICTURE, as Ogg keeps them).
void FillXiph(TagLib::Ogg::XiphComment& xiph, const TagSet& set, TagLib::FLAC::File* flac) {
    for (const Field& field : set.Fields()) {
        const QString key = field.key.toUpper();
        // Old values are cleared once before the loop, and addField is told not to replace. With
        // replacement on, two artists would leave just the second.
        xiph.removeFields(T(key));
        for (const QString& v : field.values)
            xiph.addField(T(key), T(v), false);
    }
    // A set without pictures means "leave the pictures alone": returning before the remove calls
    // keeps those already in the file.
    if (set.pictures.empty())
        return;
    if (flac) {
        flac->removePictures();
        for (const Picture& p : set.pictures)
            flac->addPicture(FlacPicture(p));
    } else {
        xiph.removeAllPictures();
        for (const Picture& p : set.pictures)
            xiph.addPicture(FlacPicture(p));
    }
}

void FillApe(TagLib::APE::Tag& tag, const TagSet& set) {
    for (const Field& field : set.Fields()) {
        const FieldRow* row = RowOfKey(field.key);
        const QString name = row ? QString::fromLatin1(row->ape) : field.key;
        if (row && IsPairKey(row->key)) {
            QString text;
            if (PairValue(set, field.key, text))
                tag.setItem(T(name), TagLib::APE::Item(T(name), T(text)));
            // The pair is finished even when PairValue gave nothing; falling through would
            // overwrite it with the bare value of one key.
            continue;
        }
        tag.setItem(T(name), TagLib::APE::Item(T(name), TL(field.values)));
    }
    for (const Picture& p : set.pictures) {
        // "file name" NUL image bytes; the name tells players the image type.
        const QString mime = MimeOf(p);
        // The subtype serves as the extension: image/png gives "cover.png", image/jpeg is
        // shortened to "cover.jpg", and a type that is not image/ also falls back to jpg.
        const QString ext = mime.startsWith(QLatin1String("image/")) ? mime.mid(6) : QStringLiteral("jpg");
        QByteArray item = QStringLiteral("cover.%1")
                              .arg(ext == QLatin1String("jpeg") ? QStringLiteral("jpg") : ext)
                              .toUtf8();
        item.append('\0');
        item.append(p.data);
        // TagLib indexes APE items by upper-case key while storing the name as written, so the
        // lookup has to upper-case it first.
        const QString key = ApePictureKey(p.type);
        // One item per key: a second picture of a type is dropped.
        if (!tag.itemListMap().contains(T(key).upper()))
            tag.setData(T(key), BV(item));
    }
}

void FillMp4(TagLib::MP4::Tag& tag, const TagSet& set) {
    for (const Field& field : set.Fields()) {
        const FieldRow* row = RowOfKey(field.key);
        // Keys without a row go into a freeform atom, named by this prefix followed by the key.
        const TagLib::String atom = row ? TagLib::String(row->mp4, TagLib::String::Latin1)
                                        : T(QStringLiteral("----:com.apple.iTunes:") + field.key);
        if (row && IsPairKey(row->key)) {
            const bool track = IsTrack(field.key);
            bool okN = false, okT = false;
            // MP4 stores the pair as two integers, so both are read whichever key is being
            // visited. Number "3" without a total gives (3, 0); if neither parses, as with "A1"
            // alone, the atom is left untouched.
            const int n =
                set.Value(track ? QStringLiteral("TRACKNUMBER") : QStringLiteral("DISCNUMBER")).toInt(&okN);
            const int t =
                set.Value(track ? QStringLiteral("TRACKTOTAL") : QStringLiteral("DISCTOTAL")).toInt(&okT);
            if (okN || okT)
                tag.setItem(atom, TagLib::MP4::Item(okN ? n : 0, okT ? t : 0));
            continue;
        }
        tag.setItem(atom, TagLib::MP4::Item(TL(field.values)));
    }
    if (set.pictures.empty())
        return;
    TagLib::MP4::CoverArtList arts;
    for (const Picture& p : FrontFirst(set.pictures)) {
        const QString mime = MimeOf(p);
        // An image type not matched below is still stored, marked Unknown, rather than dropped.
        TagLib::MP4::CoverArt::Format format = TagLib::MP4::CoverArt::Unknown;
        if (mime == QLatin1String("image/jpeg") || mime == QLatin1String("image/jpg"))
            format = TagLib::MP4::CoverArt::JPEG;
        else if (mime == QLatin1String("image/png"))
            format = TagLib::MP4::CoverArt::PNG;
        else if (mime == QLatin1String("image/bmp"))
            format = TagLib::MP4::CoverArt::BMP;
        else if (mime == QLatin1String("image/gif"))
            format = TagLib::MP4::CoverArt::GIF;
        arts.append(TagLib::MP4::CoverArt(format, BV(p.data)));
    }
    // One atom holds the whole list, so this replaces earlier covers. Order is the only thing left
    // to mark the front cover, hence FrontFirst.
    tag.setItem("covr", TagLib::MP4::Item(arts));
}

} // namespace

void detail::FillAsf(TagLib::ASF::Tag& tag, const TagSet& set) {
    for (const Field& field : set.Fields()) {
        const FieldRow* row = RowOfKey(field.key);
        const QString name = row ? QString::fromLatin1(row->asf) : field.key;
        // The content description holds one text per field.
        const QString joined = field.values.join(QStringLiteral("; "));
        // These three names belong to the fixed content description, which has setters of its own;
        // two artists A and B are stored as "A; B".
        if (name == QLatin1String("Title")) {
            tag.setTitle(T(joined));
        } else if (name == QLatin1String("Author")) {
            tag.setArtist(T(joined));
        } else if (name == QLatin1String("Description")) {
            // Must come before the general pair branch, which would otherwise handle the track
            // total as part of an "n/total" text.
            tag.setComment(T(joined));
        } else if (row && QLatin1String(row->key) == QLatin1String("TRACKTOTAL")) {
            tag.setAttribute(T(name), TagLib::ASF::Attribute(T(field.values.first())));
        } else if (row && IsPairKey(row->key)) {
            QString text;
            // The track number is written without its total, which has its own attribute above,
            // while discs use the joined form: track 3 of 12 gives "3" and "12", disc 1 of 2 gives
            // "1/2".
            if (IsTrack(field.key))
                text = set.Value(QStringLiteral("TRACKNUMBER"));
            else if (!PairValue(set, field.key, text))
                continue;
            if (!text.isEmpty())
                tag.setAttribute(T(name), TagLib::ASF::Attribute(T(text)));
        } else {
            // addAttribute appends, so the old values must go first or a second write would double
            // them.
            tag.removeItem(T(name));
            for (const QString& v : field.values)
                tag.addAttribute(T(name), TagLib::ASF::Attribute(T(v)));
        }
    }
    if (set.pictures.empty())
        return;
    tag.removeItem("WM/Picture");
    for (const Picture& p : FrontFirst(set.pictures)) {
        TagLib::ASF::Picture pic;
        pic.setType(TagLib::ASF::Picture::Type(std::clamp(p.type, 0, 20)));
        pic.setMimeType(T(MimeOf(p)));
        pic.setDescription(T(p.description));
        pic.setPicture(BV(p.data));
        tag.addAttribute("WM/Picture", TagLib::ASF::Attribute(pic));
    }
}

namespace {

void FillRiffInfo(TagLib::RIFF::Info::Tag& info, const TagSet& set) {
    for (const Field& field : set.Fields()) {
        const FieldRow* row = RowOfKey(field.key);
        // Fields with no INFO name are skipped; in a WAV they are still held by the ID3v2 tag that
        // WriteTags fills beside this one.
        if (!row || !row->riffInfo)
            continue;
        info.setFieldText(TagLib::ByteVector(row->riffInfo, 4), T(field.values.join(QStringLiteral("; "))));
    }
}

} // namespace

// Several values repeat the key: two artists give two ARTIST= entries, in the order of the set.
std::vector<QByteArray> VorbisFields(const TagSet& set) {
    std::vector<QByteArray> out;
    for (const Field& field : set.Fields())
        for (const QString& v : field.values)
            out.push_back(field.key.toUpper().toUtf8() + '=' + v.toUtf8());
    for (const Picture& p : set.pictures) {
        std::unique_ptr<TagLib::FLAC::Picture> pic(FlacPicture(p));
        const TagLib::ByteVector block = pic->render();
        // Comment entries are text, so the binary picture block is carried as base64.
        out.push_back(QByteArray("METADATA_BLOCK_PICTURE=") +
                      QByteArray(block.data(), static_cast<qsizetype>(block.size())).toBase64());
    }
    return out;
}

// Returns false for a path whose kind holds no tags, even with an empty set; for other kinds an
// empty set succeeds without the file being opened.
bool WriteTags(const QString& path, const TagSet& set, const WriteOptions& options) {
    const Kind kind = KindOfPath(path);
    if (kind == Kind::None)
        return false;
    if (set.IsEmpty())
        return true;
    // Any requested version other than 3 is written as 2.4.
    const int version = options.id3v2Version == 3 ? 3 : 4;
    if (!AsfCountsFit(path))
        return false;
    // Where the file's tag has room, only the changed bytes are written.
    if (kind == Kind::Id3v2 && UpdateId3v2InPlace(path, set, version))
        return true;
    if (kind == Kind::Vorbis && UpdateVorbisCommentInPlace(path, set))
        return true;
    if (kind == Kind::Asf && UpdateAsfInPlace(path, set, {}))
        return true;
    if (kind == Kind::Wav && UpdateWavId3InPlace(path, set, version))
        return true;
    if (kind == Kind::Mp4 && UpdateMp4InPlace(path, set))
        return true;
    const auto id3Version = version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    try {
        // TagLib renders the whole tag again; only the bytes that differ are written.
        DiffStream stream(QFile::encodeName(path));
        if (!stream.isOpen())
            return false;
        // The second argument skips reading the audio properties, which tagging does not need.
        TagLib::FileRef ref(&stream, false);
        TagLib::File* f = ref.file();
        if (!f || !f->isValid() || f->readOnly())
            return false;
        // save can report success although a write to the stream failed, so both are checked.
        const auto saved = [&stream](bool ok) { return ok && !stream.Failed(); };
        // From here the type TagLib detected picks the branch, not the kind taken from the path.
        if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(f)) {
            FillId3v2(*mpeg->ID3v2Tag(true), set, version);
            // Saves the ID3v2 tag alone: StripNone leaves other tags in the file, and
            // DoNotDuplicate stops TagLib copying values between ID3v1 and ID3v2.
            return saved(mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, id3Version,
                                    TagLib::File::DoNotDuplicate));
        }
        if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(f)) {
            // Passing the file sends the pictures to FLAC's own blocks; the Ogg branches below
            // pass null, so theirs go into the comment.
            FillXiph(*flac->xiphComment(true), set, flac);
            return saved(flac->save());
        }
        if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(f)) {
            FillXiph(*vorbis->tag(), set, nullptr);
            return saved(vorbis->save());
        }
        if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(f)) {
            FillXiph(*opus->tag(), set, nullptr);
            return saved(opus->save());
        }
        if (auto* ape = dynamic_cast<TagLib::APE::File*>(f)) {
            FillApe(*ape->APETag(true), set);
            return saved(ape->save());
        }
        if (auto* wv = dynamic_cast<TagLib::WavPack::File*>(f)) {
            FillApe(*wv->APETag(true), set);
            return saved(wv->save());
        }
        if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(f)) {
            FillMp4(*mp4->tag(), set);
            return saved(mp4->save());
        }
        if (auto* asf = dynamic_cast<TagLib::ASF::File*>(f)) {
            FillAsf(*asf->tag(), set);
            return saved(asf->save());
        }
        if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(f)) {
            // Both tags are filled before the one save, so ID3v2 and INFO readers see the same
            // values.
            FillId3v2(*wav->ID3v2Tag(), set, version);
            FillRiffInfo(*wav->InfoTag(), set);
            return saved(wav->save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, id3Version));
        }
    } catch (...) {
    }
    // Reached when an exception was swallowed above or when no branch matched the type TagLib
    // opened.
    return false;
}

} // namespace sonvale::tags
