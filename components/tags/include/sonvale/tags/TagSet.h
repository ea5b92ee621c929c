#pragma once
// A file's tags and pictures as one value: read from any source TagLib (or,
// for video containers, FFmpeg) understands, written into any output that can
// hold them. The names of every field in every tag format live in one table
// (FieldTable); README.md beside this component shows it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace sonvale::tags {

// One picture. type follows the ID3v2 APIC numbers (3 front cover, 4 back
// cover, 0 other, ...), which FLAC, ASF and APE share or map onto.
struct Picture {
    int type = 3;
    QString mime; // "image/jpeg"; guessed from the bytes when a source leaves it out
    QString description;
    QByteArray data;
};

inline constexpr int kFrontCover = 3;

// One field under its common name (the Vorbis comment name: TITLE,
// TRACKNUMBER, MUSICBRAINZ_TRACKID, ...). A key no table row knows is kept
// under the name its source gave it and carried into the target's free-form
// field.
struct Field {
    QString key;
    QStringList values;
};

class TagSet {
public:
    // Keys compare without regard to case; a set keeps the first spelling.
    QStringList Values(const QString& key) const;
    QString Value(const QString& key) const; // the first value, or empty
    // Replaces the key's values; an empty list removes the key.
    void Set(const QString& key, const QStringList& values);
    void Add(const QString& key, const QString& value);
    void Remove(const QString& key);
    const std::vector<Field>& Fields() const { return fields_; }
    bool IsEmpty() const { return fields_.empty() && pictures.empty(); }

    std::vector<Picture> pictures;

private:
    std::vector<Field> fields_;
};

// One row of the mapping: the common key and its name in each tag format.
// nullptr: the format has no such field (the value is not written there).
// Names with special handling:
//   id3v2 "TXXX:desc" a user text frame, "UFID:owner" a unique file id,
//         "COMM"/"USLT" comment and unsynchronised lyrics (empty description);
//   mp4   "----:com.apple.iTunes:name" a free-form atom;
//   asf   "Title", "Author", "Description" the content description object.
// TRACKNUMBER/TRACKTOTAL and DISCNUMBER/DISCTOTAL share one field "n/total"
// where a format has no field for the total (ID3v2, APEv2, MP4, ASF disc).
struct FieldRow {
    const char* key; // also the Vorbis comment name
    const char* id3v2;
    const char* ape;
    const char* mp4;
    const char* asf;
    const char* riffInfo;
};

std::span<const FieldRow> FieldTable();
// The row of key (any case), or nullptr for a key no row knows.
const FieldRow* RowOfKey(const QString& key);

// Tag formats of the outputs.
enum class Kind {
    None,   // cannot hold tags
    Id3v2,  // MP3
    Vorbis, // Ogg Vorbis, Opus, FLAC
    Ape,    // Monkey's Audio, WavPack (APEv2)
    Mp4,    // M4A
    Asf,    // WMA
    Wav,    // WAV: ID3v2 chunk and LIST-INFO
};

// The tag format a file of this name is written with, from its extension.
Kind KindOfPath(const QString& path);

struct WriteOptions {
    int id3v2Version = 4; // 3 or 4 (MP3 and the WAV ID3 chunk)
};

// Everything path carries. A missing, unreadable or damaged file gives what
// could be read (perhaps nothing); never throws.
TagSet ReadTags(const QString& path);

// Writes set into the file at path in place (the audio is not copied),
// replacing the tags it had. False when the file's form cannot hold tags or
// the write failed. Never throws.
bool WriteTags(const QString& path, const TagSet& set, const WriteOptions& options = {});

// Tags written together with the audio, so that the audio is never copied
// for them. An ID3v2 tag (header and frames, no padding) of set, its loudness
// fields last so that a later change of them touches only the tag's end.
QByteArray RenderId3v2(const TagSet& set, int version);
// Writes set as the ID3v2 tag into the first size bytes of path, which the
// encoder left free for it; the rest of the space is the tag's padding. False
// when it does not fit or the file cannot be written. Never throws.
bool WriteReservedId3v2(const QString& path, const TagSet& set, int version, qint64 size);
// Writes set into a WMA file whose header holds room in attributes whose
// names start with roomKey: the tags take the room's place, the audio stays where it is. A
// header without enough room is saved the usual way. The room attributes go
// in every case. Never throws.
bool WriteAsfTagsIntoRoom(const QString& path, const TagSet& set, const QString& roomKey);
// The Vorbis comment fields of set ("KEY=value", UTF-8), pictures as
// METADATA_BLOCK_PICTURE, in the order the set holds them.
std::vector<QByteArray> VorbisFields(const TagSet& set);

// Decodes an ID3v1 text field: UTF-8 when it is valid UTF-8, else GBK
// (GB18030) when it decodes cleanly, else Latin-1. Trailing NULs and spaces go.
QString DecodeLegacyText(const QByteArray& bytes);

// "image/jpeg", "image/png", ... from the first bytes; empty when unknown.
QString SniffImageMime(const QByteArray& data);

// The ID3v2 picture type's short English name ("Front cover", ...).
QString PictureTypeName(int type);

} // namespace sonvale::tags
