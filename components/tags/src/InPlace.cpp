// Tag changes that write only the bytes that change. The usual save of a tag
// at the front of a file (ID3v2, the Ogg comment header) moves the whole audio
// when the tag's size changes; these keep the size and touch only the tag.
#include "FileBytes.h"
#include "Internal.h"

#include <QFile>

#include <taglib/asffile.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/wavfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace sonvale::tags {

using namespace detail;

namespace {

// Reads an ID3v2 size, which keeps seven bits in each byte. The top bits are masked off, so the
// result stays at or below 0x0fffffff. The bytes 00 00 02 01 give 2 * 128 + 1 = 257.
quint32 SyncSafe(const char* p) {
    return (quint32(uchar(p[0]) & 0x7f) << 21) | (quint32(uchar(p[1]) & 0x7f) << 14) |
           (quint32(uchar(p[2]) & 0x7f) << 7) | (quint32(uchar(p[3]) & 0x7f));
}

// bodySize leaves out the ten bytes built here; padding counts as body. FitTag and RenderId3v2
// both put the frames straight behind this header.
QByteArray Id3Header(int version, quint32 bodySize) {
    QByteArray h("ID3", 3);
    h.append(static_cast<char>(version));
    h.append('\0');
    h.append('\0'); // no unsynchronisation, extended header or footer
    // Seven bits per byte, high group first: 257 becomes 00 00 02 01, which SyncSafe reads back as
    // 257.
    for (int shift = 21; shift >= 0; shift -= 7)
        h.append(static_cast<char>((bodySize >> shift) & 0x7f));
    return h;
}

// The frames of a tag TagLib rendered: from after its header to the first
// padding byte, found by walking the frames' own sizes.
QByteArray FramesOf(const TagLib::ByteVector& tag, int version) {
    const QByteArray t(tag.data(), static_cast<qsizetype>(tag.size()));
    qsizetype pos = 10;
    // A frame has a ten-byte header that starts with its id. Ids are letters and digits, so a zero
    // byte here means the padding has begun.
    while (pos + 10 <= t.size() && t[pos] != '\0') {
        const char* s = t.constData() + pos + 4;
        // Version 2.4 stores frame sizes with seven bits per byte, 2.3 as plain big-endian
        // numbers. The bytes 00 00 02 01 mean 257 in the first and 513 in the second, so the wrong
        // reading would send the walk into the middle of a frame.
        const quint32 size = version == 4 ? SyncSafe(s)
                                          : (quint32(uchar(s[0])) << 24) | (quint32(uchar(s[1])) << 16) |
                                                (quint32(uchar(s[2])) << 8) | quint32(uchar(s[3]));
        pos += 10 + static_cast<qsizetype>(size);
    }
    // The last frame's size may carry pos past the end; min stops the copy at the tag's last byte.
    return t.mid(10, std::min(pos, t.size()) - 10);
}

// The same version must steer both the render and the walk, since it decides how FramesOf reads
// the frame sizes.
QByteArray RenderFrames(TagLib::ID3v2::Tag& tag, int version) {
    return FramesOf(tag.render(version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4), version);
}

// The whole tag in exactly size bytes, the rest padding; empty when it does not fit.
QByteArray FitTag(const QByteArray& frames, int version, qint64 size) {
    // The room must hold the header and the frames, and the body size must fit the header's 28
    // bits. A tag that fits has at least ten bytes, so an empty result can only mean refusal.
    if (size < 10 || frames.size() > size - 10 || size - 10 > 0x0fffffff)
        return {};
    // The header claims the whole room, padding included, so a reader that skips the tag lands
    // where it did before. With size 1000 and 900 bytes of frames, the body is 990 and 90 zeros
    // follow the frames.
    QByteArray out = Id3Header(version, static_cast<quint32>(size - 10));
    out.append(frames);
    out.append(QByteArray(static_cast<qsizetype>(size) - out.size(), '\0'));
    return out;
}

// Ogg's page checksum: polynomial 0x04c11db7, not reflected, starting at 0.
quint32 OggCrc(const QByteArray& page) {
    // Built once, on the first call. Entry i is what the byte i leaves after eight shifts: for i =
    // 1 the bit reaches the top after seven, and the eighth leaves 0x04c11db7.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 r = i << 24;
            for (int b = 0; b < 8; ++b)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
            t[i] = r;
        }
        return t;
    }();
    quint32 crc = 0;
    // The caller must pass the page with its four checksum bytes set to zero, because the stored
    // value was computed that way.
    for (const char c : page)
        crc = (crc << 8) ^ table[((crc >> 24) ^ uchar(c)) & 0xff];
    return crc;
}

// The caller makes sure that four bytes stand at this index. The uchar casts keep bytes above 0x7f
// from being sign-extended into the higher bits.
quint32 Le32(const QByteArray& b, qsizetype at) {
    return quint32(uchar(b[at])) | (quint32(uchar(b[at + 1])) << 8) | (quint32(uchar(b[at + 2])) << 16) |
           (quint32(uchar(b[at + 3])) << 24);
}

void PutLe32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Holds a page whole, because the checksum covers all of it. offset is a position in the file,
// while bodyAt is an index into bytes.
struct OggPage {
    qint64 offset = 0;
    QByteArray bytes; // header, segment table and body
    qsizetype bodyAt = 0;
};

// Reads in three steps, as each part gives the length of the next: 27 fixed bytes end with the
// segment count, and the segment table adds up to the body length. Segments of 255, 255 and 10
// give a body of 520 bytes at index 30. The checksum is left to the caller.
std::optional<OggPage> ReadPage(int fd, qint64 offset) {
    OggPage p;
    p.offset = offset;
    QByteArray head(27, '\0');
    if (!ReadAt(fd, offset, head.data(), 27) || !head.startsWith("OggS"))
        return std::nullopt;
    const int segments = uchar(head[26]);
    QByteArray table(segments, '\0');
    if (segments > 0 && !ReadAt(fd, offset + 27, table.data(), segments))
        return std::nullopt;
    // With at most 255 segments of at most 255 bytes each, this cannot pass 65025, so the buffer
    // below stays small whatever the file claims.
    qint64 body = 0;
    for (const char c : table)
        body += uchar(c);
    QByteArray data(static_cast<qsizetype>(body), '\0');
    if (body > 0 && !ReadAt(fd, offset + 27 + segments, data.data(), body))
        return std::nullopt;
    p.bytes = head + table + data;
    p.bodyAt = 27 + segments;
    return p;
}

// The bytes stand in the order the file stores them. The explicit length of 16 is needed because a
// zero byte inside would otherwise end the string early.
const QByteArray kAsfHeaderGuid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
const QByteArray kAsfDataGuid("\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
const QByteArray kAsfPaddingGuid("\x74\xD4\x06\x18\xDF\xCA\x09\x45\xA4\xBA\x9A\xAB\xCB\x96\xAA\xE8", 16);

quint64 Le64(const QByteArray& b, qsizetype at) {
    return quint64(Le32(b, at)) | (quint64(Le32(b, at + 4)) << 32);
}

// Low half first, the order in which Le64 puts the halves together again.
void PutLe64(QByteArray& out, quint64 v) {
    PutLe32(out, static_cast<quint32>(v));
    PutLe32(out, static_cast<quint32>(v >> 32));
}

// The ASF header of a file that TagLib saved: its objects without padding.
std::optional<std::vector<QByteArray>> AsfObjects(const QByteArray& header) {
    // The fixed part of the header takes 30 bytes: GUID (16), size (8), object count (4) and two
    // more bytes. The objects start right behind it.
    if (header.size() < 30 || !header.startsWith(kAsfHeaderGuid))
        return std::nullopt;
    const quint32 count = Le32(header, 24);
    std::vector<QByteArray> out;
    qsizetype at = 30;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 24 > header.size())
            return std::nullopt;
        // An object's size includes its own 24 bytes of GUID and size. A smaller value would not
        // even carry the walk past that header, and the unsigned comparison refuses a huge one
        // before it is cast to a signed type.
        const quint64 size = Le64(header, at + 16);
        if (size < 24 || size > quint64(header.size() - at))
            return std::nullopt;
        const QByteArray object = header.mid(at, static_cast<qsizetype>(size));
        // Old padding is left out because UpdateAsfInPlace adds a new padding object of exactly
        // the length it needs.
        if (!object.startsWith(kAsfPaddingGuid))
            out.push_back(object);
        at += static_cast<qsizetype>(size);
    }
    return out;
}

// Removes the attributes whose names start with key (the encoder's room).
void DropRoom(TagLib::ASF::Tag& tag, const QString& key) {
    // Each name starts with the empty string, so without this return an empty key would remove all
    // the attributes.
    if (key.isEmpty())
        return;
    // The names are gathered first because removing an item changes the map that the loop walks.
    std::vector<TagLib::String> names;
    for (const auto& [name, list] : tag.attributeListMap())
        if (Q(name).startsWith(key))
            names.push_back(name);
    for (const TagLib::String& name : names)
        tag.removeItem(name);
}

} // namespace

// Renders set into a fresh tag without any padding: the header's size is exactly that of the
// frames. A version other than 3 is taken as 4.
QByteArray RenderId3v2(const TagSet& set, int version) {
    version = version == 3 ? 3 : 4;
    TagLib::ID3v2::Tag tag;
    FillId3v2(tag, set, version);
    const QByteArray frames = RenderFrames(tag, version);
    return Id3Header(version, static_cast<quint32>(frames.size())) + frames;
}

// Puts a complete tag over the first size bytes of the file without looking at what is there. The
// caller must have kept those bytes free for it, or the tag overwrites whatever they hold.
bool WriteReservedId3v2(const QString& path, const TagSet& set, int version, qint64 size) {
    try {
        version = version == 3 ? 3 : 4;
        TagLib::ID3v2::Tag tag;
        FillId3v2(tag, set, version);
        const QByteArray bytes = FitTag(RenderFrames(tag, version), version, size);
        // The fit is settled before the file is opened, so a tag that is too large leaves the file
        // untouched.
        if (bytes.isEmpty())
            return false;
        // Opened without creating or truncating: the file must exist already, and what follows the
        // reserved bytes stays.
        Fd f{::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC)};
        return f.fd >= 0 && WriteAt(f.fd, 0, bytes.constData(), bytes.size());
    } catch (...) {
        return false;
    }
}

namespace {

// Renders tag, with set put in, into the size bytes at offset and writes what
// changed; false when it does not fit.
bool RewriteId3v2At(int fd, qint64 offset, qint64 size, TagLib::ID3v2::Tag& tag, const TagSet& set,
                    int version) {
    // The callers have checked that these bytes lie within the file. They are the old state that
    // WriteChanges compares with.
    QByteArray before(static_cast<qsizetype>(size), '\0');
    if (!ReadAt(fd, offset, before.data(), size))
        return false;
    QByteArray now;
    try {
        // tag comes in with the frames TagLib read from the file, so set is merged into these
        // rather than into an empty tag.
        FillId3v2(tag, set, version);
        now = FitTag(RenderFrames(tag, version), version, size);
    } catch (...) {
        return false;
    }
    // Nothing has been written up to here. FitTag returns exactly size bytes, so before and now
    // have equal length and what follows the tag does not move.
    return !now.isEmpty() && WriteChanges(fd, offset, before, now);
}

} // namespace

// Takes the whole existing tag, padding included, as the room for the new one. A false result
// comes before any write, except when a write itself fails.
bool detail::UpdateId3v2InPlace(const QString& path, const TagSet& set, int version) {
    const QByteArray name = QFile::encodeName(path);
    Fd f{::open(name.constData(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0)
        return false;
    // A header with flags set is refused, since the one written back has its flags at zero and
    // promises plain frames right behind it. The version found here only has to be 3 or 4; the new
    // tag is rendered in the version the caller passes.
    char head[10];
    if (!ReadAt(f.fd, 0, head, 10) || std::memcmp(head, "ID3", 3) != 0 || (head[3] != 3 && head[3] != 4) ||
        head[5] != 0)
        return false;
    // The stored size leaves out the header: a claim of 2038 makes a room of 2048 bytes.
    const qint64 size = 10 + qint64(SyncSafe(head + 6));
    // A damaged header may claim more than the file holds.
    if (size > FileSize(f.fd))
        return false;
    try {
        // TagLib opens the file by itself and is used just for parsing; the writing goes through
        // f. The first false skips the audio properties, the second asks for null instead of a
        // newly made tag.
        TagLib::MPEG::File mpeg(name.constData(), false);
        TagLib::ID3v2::Tag* tag = mpeg.isValid() ? mpeg.ID3v2Tag(false) : nullptr;
        return tag && RewriteId3v2At(f.fd, 0, size, *tag, set, version);
    } catch (...) {
        return false;
    }
}

// Rewrites the ID3 tag inside its chunk and fills the chunk to its end, so neither the chunk size
// nor the RIFF size has to change.
bool detail::UpdateWavId3InPlace(const QString& path, const TagSet& set, int version) {
    // LIST-INFO fields would need the other chunk changed too.
    for (const Field& field : set.Fields()) {
        const FieldRow* row = RowOfKey(field.key);
        if (row && row->riffInfo)
            return false;
    }
    const QByteArray name = QFile::encodeName(path);
    Fd f{::open(name.constData(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0)
        return false;
    const qint64 fileSize = FileSize(f.fd);
    char head[12];
    if (!ReadAt(f.fd, 0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    // The chunk that holds the ID3 tag; its size is the room the tag has.
    qint64 at = 12, tagAt = -1, room = 0;
    while (at + 8 <= fileSize) {
        char chunk[8];
        if (!ReadAt(f.fd, at, chunk, 8))
            return false;
        // fromRawData wraps the array without copying it, which is fine here because the wrapper
        // is gone before chunk is.
        const qint64 size = Le32(QByteArray::fromRawData(chunk, 8), 4);
        if (std::memcmp(chunk, "ID3 ", 4) == 0 || std::memcmp(chunk, "id3 ", 4) == 0) {
            tagAt = at + 8;
            room = size;
            break;
        }
        // A chunk's size leaves out its eight-byte header, and an odd size is followed by one pad
        // byte. A chunk of 5 bytes at 12 puts the next one at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    // Covers no chunk found, a chunk that claims to run past the end of the file, and one too
    // small for a tag header.
    if (tagAt < 0 || tagAt + room > fileSize || room < 10)
        return false;
    // The tag may be shorter than its chunk but not longer. The bytes between its end and the
    // chunk's end become padding of the new tag.
    char tagHead[10];
    if (!ReadAt(f.fd, tagAt, tagHead, 10) || std::memcmp(tagHead, "ID3", 3) != 0 ||
        (tagHead[3] != 3 && tagHead[3] != 4) || tagHead[5] != 0 || 10 + qint64(SyncSafe(tagHead + 6)) > room)
        return false;
    try {
        // ID3v2Tag() gives a tag object even for a file that has none, so hasID3v2Tag() has to be
        // asked first.
        TagLib::RIFF::WAV::File wav(name.constData(), false);
        TagLib::ID3v2::Tag* tag = wav.isValid() && wav.hasID3v2Tag() ? wav.ID3v2Tag() : nullptr;
        return tag && RewriteId3v2At(f.fd, tagAt, room, *tag, set, version);
    } catch (...) {
        return false;
    }
}

namespace {

// MP4 numbers are big-endian, unlike those of Ogg, ASF and RIFF, which go through Le32.
quint32 Be32(const char* p) {
    return (quint32(uchar(p[0])) << 24) | (quint32(uchar(p[1])) << 16) | (quint32(uchar(p[2])) << 8) |
           quint32(uchar(p[3]));
}

void PutBe32(QByteArray& out, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((v >> shift) & 0xff));
}

// at and body are positions in the file. body is at + 8 for a plain header and at + 16 when a
// 64-bit size follows the type; the callers compare the two to tell which it is.
struct Atom {
    qint64 at = 0;   // where its header starts
    qint64 size = 0; // header included
    qint64 body = 0; // where its children or data start
    QByteArray type;
};

// The atoms in [from, to); nullopt when one is broken.
std::optional<std::vector<Atom>> AtomsIn(int fd, qint64 from, qint64 to) {
    std::vector<Atom> out;
    // Fewer than eight bytes left over cannot hold a header and end the list without an error.
    for (qint64 at = from; at + 8 <= to;) {
        char head[16];
        if (!ReadAt(fd, at, head, 8))
            return std::nullopt;
        Atom a{at, Be32(head), at + 8, QByteArray(head + 4, 4)};
        // A size of 1 says that the real size follows the type as 64 bits; a size of 0 says that
        // the atom runs to the end of its surroundings.
        if (a.size == 1) {
            if (!ReadAt(fd, at + 8, head + 8, 8))
                return std::nullopt;
            a.size = qint64((quint64(Be32(head + 8)) << 32) | Be32(head + 12));
            a.body = at + 16;
        } else if (a.size == 0) {
            a.size = to - at;
        }
        // An atom must cover its own header, so each round moves on by at least eight bytes and
        // the loop ends. A 64-bit size with its top bit set turns negative and fails here too.
        // Subtracting instead of adding keeps a huge size from overflowing.
        if (a.size < a.body - at || a.size > to - at)
            return std::nullopt;
        out.push_back(a);
        at += a.size;
    }
    return out;
}

// Gives the first direct child of that type. AtomsIn returns the full list or nothing, so one
// broken sibling is enough to get nullopt even when the wanted atom stands before it.
std::optional<Atom> Child(int fd, const Atom& parent, const char* type, qint64 skip = 0) {
    const auto atoms = AtomsIn(fd, parent.body + skip, parent.at + parent.size);
    if (atoms)
        for (const Atom& a : *atoms)
            if (a.type == type)
                return a;
    return std::nullopt;
}

// A free-form item: "----" holding mean, name and one data atom per value.
QByteArray FreeFormAtom(const QString& name, const QStringList& values) {
    // An atom's size counts its own eight-byte header. The mean atom has 4 + 16 bytes of body and
    // so a size of 28.
    const auto atom = [](const char* type, const QByteArray& body) {
        QByteArray out;
        PutBe32(out, static_cast<quint32>(8 + body.size()));
        return out + type + body;
    };
    // The four zero bytes in front of each text are the atom's version and flags.
    QByteArray body = atom("mean", QByteArray(4, '\0') + "com.apple.iTunes") +
                      atom("name", QByteArray(4, '\0') + name.toUtf8());
    // The eight bytes before the value are the type, 1 for UTF-8 text, and a locale of zero. Their
    // length is passed because the zeros would end the string.
    for (const QString& v : values)
        body += atom("data", QByteArray("\0\0\0\x01\0\0\0\0", 8) + v.toUtf8());
    return atom("----", body);
}

} // namespace

// Renders the new items, finds the list through moov, udta and meta, and writes the items right
// behind its last one. They take the place of a following free atom, or the file grows at its end.
// The checks all come before the first write.
bool detail::UpdateMp4InPlace(const QString& path, const TagSet& set) {
    static const QString kFreeForm = QStringLiteral("----:com.apple.iTunes:");
    if (!set.pictures.empty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Only new free-form items, added at the list's end: items already there
    // are changed the usual way.
    QByteArray items;
    try {
        TagLib::MP4::File mp4(name.constData(), false);
        if (!mp4.isValid() || !mp4.tag())
            return false;
        for (const Field& field : set.Fields()) {
            const FieldRow* row = RowOfKey(field.key);
            // A key without a row becomes a free-form item under its own name. One with a row
            // passes only if that row also names a free-form item.
            const QString atom = row ? QString::fromLatin1(row->mp4) : kFreeForm + field.key;
            // One field that does not qualify refuses the whole set, so a change is never split
            // between this way and the usual one.
            if (!atom.startsWith(kFreeForm) || field.values.isEmpty() || mp4.tag()->contains(T(atom)))
                return false;
            items += FreeFormAtom(atom.mid(kFreeForm.size()), field.values);
        }
    } catch (...) {
        return false;
    }
    Fd f{::open(name.constData(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0 || items.isEmpty())
        return false;
    const qint64 fileSize = FileSize(f.fd);
    // The file is treated as an atom without a header, so that Child can search its top level and
    // lastIn can compare moov with the file's end.
    const Atom file{0, fileSize, 0, {}};
    const std::optional<Atom> moov = Child(f.fd, file, "moov");
    const std::optional<Atom> udta = moov ? Child(f.fd, *moov, "udta") : std::nullopt;
    const std::optional<Atom> meta = udta ? Child(f.fd, *udta, "meta") : std::nullopt;
    if (!meta)
        return false;
    // meta is a full atom: version and flags come before its children.
    const auto children = AtomsIn(f.fd, meta->body + 4, meta->at + meta->size);
    if (!children)
        return false;
    const auto ilst =
        std::find_if(children->begin(), children->end(), [](const Atom& a) { return a.type == "ilst"; });
    // New sizes are written as four bytes at the atom's start. In an atom with a 64-bit size those
    // bytes hold the marker 1, so such atoms are refused.
    if (ilst == children->end() || ilst->body != ilst->at + 8 || meta->body != meta->at + 8)
        return false;
    const auto next = std::next(ilst);
    const bool hasFree = next != children->end() && next->type == "free" && next->body == next->at + 8;
    const qint64 freeSize = hasFree ? next->size : 0;
    const qint64 need = items.size();
    const qint64 ilstEnd = ilst->at + ilst->size;
    QByteArray tail = items;
    // Atoms whose size grows, with their new sizes.
    std::vector<std::pair<const Atom*, qint64>> grown{{&*ilst, ilst->size + need}};
    // The free atom must be used up exactly or keep at least eight bytes for a header of its own.
    // With need 100, a free atom of 100 vanishes and one of 150 shrinks to 50. The total stays the
    // same, so only the list's size changes and meta, udta and moov keep theirs.
    if (freeSize == need || freeSize >= need + 8) {
        if (freeSize > need) {
            // Only the header of the smaller free atom is written; its content has no meaning and
            // can stay as it is.
            PutBe32(tail, static_cast<quint32>(freeSize - need));
            tail += "free";
        }
    } else {
        // Not room enough: when the list ends the file (meta, udta and moov
        // last each), the file grows by what is missing.
        const auto lastIn = [&](const Atom& child, const Atom& parent) {
            return child.at + child.size == parent.at + parent.size;
        };
        const Atom& last = hasFree ? *next : *ilst;
        // Anything behind the list, such as audio after moov, would be overwritten by the longer
        // tail. Hence each atom must end exactly where its parent does, and moov where the file
        // does. The sizes of udta and moov change here, so they need plain headers too.
        if (!lastIn(last, *meta) || !lastIn(*meta, *udta) || !lastIn(*udta, *moov) || !lastIn(*moov, file) ||
            udta->body != udta->at + 8 || moov->body != moov->at + 8)
            return false;
        // The bytes of a free atom are reused, so the parents grow by less than the list. With
        // need 100 and a free atom of 40, the list grows by 100 and its parents by 60.
        const qint64 growth = need - freeSize;
        grown.emplace_back(&*meta, meta->size + growth);
        grown.emplace_back(&*udta, udta->size + growth);
        grown.emplace_back(&*moov, moov->size + growth);
    }
    // The sizes go into 32-bit fields. This is checked for all of them before the first write, so
    // that none turns out too large halfway.
    for (const auto& [atom, size] : grown)
        if (size > 0xffffffffLL)
            return false;
    // The items first: a stop before the sizes change leaves them outside the list.
    if (!WriteAt(f.fd, ilstEnd, tail.constData(), tail.size()))
        return false;
    for (const auto& [atom, size] : grown) {
        QByteArray bytes;
        PutBe32(bytes, static_cast<quint32>(size));
        if (!WriteAt(f.fd, atom->at, bytes.constData(), bytes.size()))
            return false;
    }
    return true;
}

// Changes fields inside the second Ogg page while its length, segment table and packet lengths
// stay the same. What the fields gain is taken from spaces at the end of the vendor text, so
// neither the rest of the page nor later pages move.
bool detail::UpdateVorbisCommentInPlace(const QString& path, const TagSet& set) {
    Fd f{::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0 || !set.pictures.empty())
        return false;
    // The first page must start with the Vorbis identification packet; Ogg files with another
    // codec are left to other code.
    const std::optional<OggPage> first = ReadPage(f.fd, 0);
    if (!first || first->bytes.mid(first->bodyAt, 7) != QByteArray("\x01vorbis", 7))
        return false;
    // The first page starts at 0, so its length is also the position of the second.
    std::optional<OggPage> page = ReadPage(f.fd, first->bytes.size());
    // The comment header starts the second page.
    if (!page || (uchar(page->bytes[5]) & 0x01) != 0)
        return false;
    QByteArray& b = page->bytes;
    const qsizetype body = page->bodyAt;
    // The stored checksum must match before anything is changed. Otherwise the new checksum would
    // make an already damaged page look intact.
    if (b.mid(body, 7) != QByteArray("\x03vorbis", 7) ||
        OggCrc(b.left(22) + QByteArray(4, '\0') + b.mid(26)) != Le32(b, 22))
        return false;
    qsizetype at = body + 7;
    if (at + 4 > b.size())
        return false;
    const quint32 vendorLength = Le32(b, at);
    const qsizetype vendorAt = at + 4;
    // The extra four bytes are the field count behind the vendor text, which has to lie in this
    // page as well.
    if (vendorAt + qsizetype(vendorLength) + 4 > b.size())
        return false;
    const QByteArray vendor = b.mid(vendorAt, vendorLength);
    at = vendorAt + vendorLength;
    const quint32 count = Le32(b, at);
    at += 4;
    // The fields that lie wholly in this page.
    struct Entry {
        // Upper case because Vorbis field names are compared without regard to case; text keeps
        // the field as the file has it, name included.
        QByteArray key;
        QByteArray text;
    };
    std::vector<Entry> entries;
    // The claimed count holds only as far as the bytes do. A field cut off by the page's end stops
    // the walk, and entries then holds fewer than count.
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > b.size())
            break;
        const quint32 length = Le32(b, at);
        if (at + 4 + qsizetype(length) > b.size())
            break;
        const QByteArray text = b.mid(at + 4, length);
        const qsizetype eq = text.indexOf('=');
        entries.push_back({(eq < 0 ? text : text.left(eq)).toUpper(), text});
        at += 4 + length;
    }
    // Single values only, each key at most once in this page: a field there
    // changes where it stands, a new one goes in front of the others. A key
    // that may stand beyond this page cannot be known to be new.
    const bool wholePacket = entries.size() == count;
    // Index of the last field that changed. The page is rebuilt up to this field, and the bytes
    // after it stay as they are.
    qsizetype lastChanged = -1;
    qsizetype growth = 0;
    std::vector<Entry> added;
    for (const Field& field : set.Fields()) {
        if (field.values.size() != 1)
            return false;
        const QByteArray key = field.key.toUpper().toUtf8();
        const QByteArray text = key + '=' + field.values.first().toUtf8();
        qsizetype found = -1;
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i)
            if (entries[size_t(i)].key == key) {
                // With the key present twice it would be unclear which one to change, so the
                // update is refused.
                if (found >= 0)
                    return false;
                found = i;
            }
        if (found < 0) {
            if (!wholePacket && !key.startsWith("REPLAYGAIN_"))
                return false;
            added.push_back({key, text});
            // A new field also brings its four-byte length: 30 bytes of text cost 34. A changed
            // field costs just the difference of the texts, which can be negative.
            growth += 4 + text.size();
            continue;
        }
        Entry& e = entries[size_t(found)];
        growth += text.size() - e.text.size();
        e.text = text;
        lastChanged = std::max(lastChanged, found);
    }
    // A set without fields asks for no change, which counts as success without a write.
    if (lastChanged < 0 && added.empty())
        return true;
    // The new fields go in front, which moves the old indices up by their number. With two added
    // and none changed, lastChanged goes from -1 to 1, the last of the new ones.
    entries.insert(entries.begin(), added.begin(), added.end());
    lastChanged += static_cast<qsizetype>(added.size());
    const quint32 countNow = count + static_cast<quint32>(added.size());
    // The vendor text takes up the difference with trailing spaces.
    QByteArray trimmed = vendor;
    // Spaces already at the vendor text's end are room left to use; the text before them is kept
    // whole.
    while (trimmed.endsWith(' '))
        trimmed.chop(1);
    // For a vendor text of 100 bytes and a growth of 34, 66 bytes remain. If the text without its
    // spaces has 40, it gets 26 spaces; if it has 70, the change does not fit. Shrinking fields
    // add spaces instead.
    const qsizetype vendorNow = qsizetype(vendorLength) - growth;
    if (vendorNow < trimmed.size())
        return false;
    QByteArray region;
    PutLe32(region, static_cast<quint32>(vendorNow));
    region += trimmed + QByteArray(vendorNow - trimmed.size(), ' ');
    PutLe32(region, countNow);
    // The vendor text gives up exactly what these fields gain, so the region ends where the old
    // field at lastChanged ended and the next one keeps its place.
    for (qsizetype i = 0; i <= lastChanged; ++i) {
        PutLe32(region, static_cast<quint32>(entries[size_t(i)].text.size()));
        region += entries[size_t(i)].text;
    }
    const qsizetype regionAt = body + 7;
    QByteArray changed = b;
    changed.replace(regionAt, region.size(), region);
    if (changed.size() != b.size())
        return false;
    // Computed last, over the finished page with its checksum bytes at zero, and stored low byte
    // first as Le32 reads it.
    const quint32 crc = OggCrc(changed.left(22) + QByteArray(4, '\0') + changed.mid(26));
    for (int i = 0; i < 4; ++i)
        changed[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
    return WriteChanges(f.fd, page->offset, b, changed);
}

// Lets TagLib build the new header in memory, then lays its objects and a fresh padding object
// over the old header at the same total size. The data object behind it stays where it is.
// Attributes whose names start with dropKey are removed, and the space they held serves the new
// fields or the padding.
bool detail::UpdateAsfInPlace(const QString& path, const TagSet& set, const QString& dropKey) {
    // TagLib saves a copy of the header alone (with an empty data object);
    // the new header then goes back over the old one, padded to its size.
    Fd f{::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0)
        return false;
    QByteArray head(30, '\0');
    if (!ReadAt(f.fd, 0, head.data(), 30) || !head.startsWith(kAsfHeaderGuid))
        return false;
    const quint64 size = Le64(head, 16);
    // The bound of 64 MiB comes before the cast and the allocations below, so a false size can
    // cause neither a negative number nor a huge buffer. The 50 bytes are the fixed start of the
    // data object.
    if (size < 30 || size > (64u << 20) || qint64(size) + 50 > FileSize(f.fd))
        return false;
    QByteArray before(static_cast<qsizetype>(size), '\0');
    QByteArray data(50, '\0');
    if (!ReadAt(f.fd, 0, before.data(), qint64(size)) || !ReadAt(f.fd, qint64(size), data.data(), 50) ||
        !data.startsWith(kAsfDataGuid))
        return false;
    // Builds a data object of just its fixed part: GUID (16), size (8), file id (16), packet count
    // (8) and two closing bytes, 50 in all.
    QByteArray emptyData = data.left(16);
    PutLe64(emptyData, 50);
    emptyData += data.mid(24, 16); // file id
    PutLe64(emptyData, 0);         // no packets
    emptyData += data.mid(48, 2);
    // The header alone, in memory: TagLib saves into it, nothing is written to disk.
    const QByteArray stubBytes = before + emptyData;
    // stub stands outside the try block because asf merely borrows it and the saved bytes are
    // fetched from it after asf is gone.
    TagLib::ByteVectorStream stub(
        TagLib::ByteVector(stubBytes.constData(), static_cast<unsigned>(stubBytes.size())));
    try {
        TagLib::ASF::File asf(&stub, false);
        if (!asf.isValid() || !asf.tag())
            return false;
        FillAsf(*asf.tag(), set);
        DropRoom(*asf.tag(), dropKey);
        if (!asf.save())
            return false;
    } catch (...) {
        return false;
    }
    const TagLib::ByteVector* out = stub.data();
    const QByteArray saved(out->data(), static_cast<qsizetype>(out->size()));
    if (saved.size() < 30)
        return false;
    // The size TagLib wrote marks where the new header ends; the empty data object behind it is
    // not carried over.
    const quint64 savedSize = Le64(saved, 16);
    if (savedSize > quint64(saved.size()))
        return false;
    const std::optional<std::vector<QByteArray>> objects =
        AsfObjects(saved.left(static_cast<qsizetype>(savedSize)));
    if (!objects)
        return false;
    qint64 used = 30;
    for (const QByteArray& o : *objects)
        used += o.size();
    // What is left must be nothing or enough for the 24-byte header of a padding object. With size
    // 5000 and 4600 used, a padding object of 400 bytes with 376 zeros fills the gap; a rest of
    // 10, or a header that has outgrown its place, is refused.
    const qint64 room = qint64(size) - used;
    if (room != 0 && room < 24)
        return false;
    QByteArray now = kAsfHeaderGuid;
    PutLe64(now, size);
    // The padding object counts as one of the header's objects.
    PutLe32(now, static_cast<quint32>(objects->size() + (room > 0 ? 1 : 0)));
    now += saved.mid(28, 2);
    for (const QByteArray& o : *objects)
        now += o;
    if (room > 0) {
        now += kAsfPaddingGuid;
        PutLe64(now, static_cast<quint64>(room));
        now += QByteArray(static_cast<qsizetype>(room) - 24, '\0');
    }
    // A last guard on the rule all of this rests on: one byte more or less would shift the header
    // against the data object.
    return now.size() == before.size() && WriteChanges(f.fd, 0, before, now);
}

namespace {

// TagLib's ASF reader walks the header as a stream: each object's parse reads
// on from where the last one stopped, counts are believed, and reads past the
// end give zeros. This follows the same walk over the bytes and counts the
// attributes it would make.
class AsfWalk {
public:
    // Keeps a reference, so bytes must outlive the walk. whole says whether they are the complete
    // file: then running out is the true end, otherwise it makes the result unknown. The position
    // is not reset, so one object serves one call of Attributes.
    explicit AsfWalk(const QByteArray& bytes, bool whole) : b_(bytes), whole_(whole) {}

    // Attributes TagLib would make, or more than limit (the walk stops there).
    // Unknown: the walk ran past the bytes read of a longer file.
    std::optional<qint64> Attributes(qint64 limit) {
        static const QByteArray content("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                                        16);
        static const QByteArray extended("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50",
                                         16);
        static const QByteArray extension("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65",
                                          16);
        static const QByteArray metadata("\xEA\xCB\xF8\xC5\xAF\x5B\x77\x48\x84\x67\xAA\x8C\x44\xFA\x4C\xCA",
                                         16);
        static const QByteArray library("\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54",
                                        16);
        if (Read(16) != kAsfHeaderGuid)
            return 0;
        bool ok = false;
        // The header's own size is read just to move past it; the object count steers the walk.
        Number(8, ok);
        const auto objects = static_cast<qint32>(Number(4, ok));
        if (!ok)
            return 0;
        pos_ += 2;
        qint64 attributes = 0;
        const auto attributeList = [&](int kind) {
            // Stops at limit + 1, which is enough to tell that there are too many. The claimed
            // count goes on being counted even where the bytes have run out, as TagLib would still
            // make those attributes.
            for (qint64 n = Number(2, ok); n > 0 && attributes <= limit; --n) {
                Attribute(kind);
                ++attributes;
            }
        };
        for (qint32 i = 0; i < objects && attributes <= limit && !past_; ++i) {
            const QByteArray guid = Read(16);
            if (guid.size() != 16)
                break;
            const qint64 size = Number(8, ok);
            if (!ok)
                break;
            // All five lengths stand before the five texts, so they must be read first. These
            // texts are not counted as attributes.
            if (guid == content) {
                qint64 lengths[5];
                for (qint64& l : lengths)
                    l = Number(2, ok);
                for (const qint64 l : lengths)
                    Read(l);
            } else if (guid == extended) {
                // The object's size is not used here: the walk goes on from wherever the last
                // attribute ended.
                attributeList(0);
            } else if (guid == extension) {
                // Passes the 18 fixed bytes that stand before the length of the nested objects.
                pos_ += 18;
                const qint64 dataSize = Number(4, ok);
                for (qint64 dataPos = 0; dataPos < dataSize && attributes <= limit && !past_;) {
                    const QByteArray inner = Read(16);
                    if (inner.size() != 16)
                        break;
                    const qint64 innerSize = Number(8, ok);
                    if (!ok || innerSize < 0 || innerSize > dataSize - dataPos)
                        break;
                    if (inner == metadata)
                        attributeList(1);
                    else if (inner == library)
                        attributeList(2);
                    else
                        Skip(innerSize);
                    // Advances by the claimed size, not by the bytes read. A claim of 0 leaves
                    // dataPos in place, yet the 24 bytes read in each round move pos_ on, so a
                    // short read ends the loop.
                    dataPos += innerSize;
                }
            } else {
                Skip(size);
            }
        }
        if (past_)
            return std::nullopt;
        return attributes;
    }

private:
    // Gives fewer bytes, or none, at the end instead of failing. pos_ may already lie past the end
    // after a plain skip, so that is tested before the subtraction below.
    QByteArray Read(qint64 n) {
        if (n <= 0)
            return {};
        if (pos_ + n > b_.size() && !whole_)
            past_ = true;
        if (pos_ >= b_.size())
            return {};
        const qint64 take = std::min<qint64>(n, b_.size() - pos_);
        const QByteArray out = b_.mid(static_cast<qsizetype>(pos_), static_cast<qsizetype>(take));
        pos_ += take;
        return out;
    }
    // Little-endian: 05 01 gives 261. A short read gives 0 with ok false. Each call sets ok anew,
    // so after several calls it speaks for the last one.
    quint64 Number(int bytes, bool& ok) {
        const QByteArray v = Read(bytes);
        ok = v.size() == bytes;
        quint64 n = 0;
        for (int i = ok ? bytes - 1 : -1; i >= 0; --i)
            n = n << 8 | uchar(v[i]);
        return n;
    }
    // An object read whole into memory, as long as it claims no more than the file's length.
    void Skip(qint64 size) {
        // The size is cut to 32 bits before the test. The 24 bytes of GUID and size are already
        // read and come off; a claim above the limit moves nothing, and the walk goes on right
        // behind the object's header.
        const auto s = static_cast<quint32>(size);
        if (s > 24 && s <= static_cast<quint32>(whole_ ? b_.size() : std::numeric_limits<qint32>::max()))
            Read(s - 24);
    }
    // kind is 0 for the extended content list, where the name comes before type and size. For 1
    // and 2, the metadata and library lists, two other numbers come first, the size has four
    // bytes, and the name follows it.
    void Attribute(int kind) {
        bool ok = false;
        qint64 size = 0;
        int type = 0;
        if (kind == 0) {
            Read(Number(2, ok));
            type = int(Number(2, ok));
            size = Number(2, ok);
        } else {
            Number(2, ok);
            Number(2, ok);
            const qint64 name = Number(2, ok);
            type = int(Number(2, ok));
            size = Number(4, ok);
            Read(name);
        }
        switch (type) {
        case 0: // text
        case 1: // bytes
        case 6: // GUID
            Read(size);
            break;
        // Types with a fixed width ignore the size the attribute claims. A bool takes four bytes
        // in the extended list and two in the others.
        case 2: // bool
            Read(kind == 0 ? 4 : 2);
            break;
        case 3:
            Read(4);
            break;
        case 4:
            Read(8);
            break;
        case 5:
            Read(2);
            break;
        // An unknown type has no value read, so the next attribute is taken from right behind this
        // one's header.
        default:
            break;
        }
    }

    const QByteArray& b_;
    const bool whole_;
    qint64 pos_ = 0;
    bool past_ = false;
};

} // namespace

// Answers false only when the walk has proved more than 4096 attributes. A file that cannot be
// read, is not ASF or leaves the count unknown gives true.
bool detail::AsfCountsFit(const QString& path) {
    // Real files hold tens of attributes, hundreds at the most.
    constexpr qint64 kMostAttributes = 4096;
    Fd f{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
    QByteArray head(16, '\0');
    if (f.fd < 0 || !ReadAt(f.fd, 0, head.data(), 16) || head != kAsfHeaderGuid)
        return true;
    const qint64 fileSize = FileSize(f.fd);
    // Reads at most the first 64 MiB. For a longer file the walk is told that the bytes are not
    // whole, and running past them gives no count.
    const qint64 size = std::min<qint64>(fileSize, 64 << 20);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    if (!ReadAt(f.fd, 0, bytes.data(), size))
        return true;
    const std::optional<qint64> attributes = AsfWalk(bytes, size == fileSize).Attributes(kMostAttributes);
    return !attributes || *attributes <= kMostAttributes;
}

// Tries the in-place way first. If that returns false, the same fields go through TagLib's own
// save on the real file, where the header may change size and the data behind it may have to move.
bool WriteAsfTagsIntoRoom(const QString& path, const TagSet& set, const QString& roomKey) {
    if (UpdateAsfInPlace(path, set, roomKey))
        return true;
    try {
        TagLib::ASF::File asf(QFile::encodeName(path).constData(), false);
        if (!asf.isValid() || !asf.tag())
            return false;
        FillAsf(*asf.tag(), set);
        DropRoom(*asf.tag(), roomKey);
        return asf.save();
    } catch (...) {
        return false;
    }
}

} // namespace sonvale::tags
