#pragma once
// Helpers the reader and the writer share.
#include "sonvale/tags/TagSet.h"

#include <taglib/asftag.h>
#include <taglib/id3v2tag.h>
#include <taglib/tstring.h>
#include <taglib/tstringlist.h>

#include <QString>
#include <QStringList>

namespace sonvale::tags::detail {

inline TagLib::String T(const QString& s) {
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

inline QString Q(const TagLib::String& s) {
    return QString::fromStdString(s.to8Bit(true));
}

inline TagLib::StringList TL(const QStringList& l) {
    TagLib::StringList out;
    for (const QString& s : l)
        out.append(T(s));
    return out;
}

inline QStringList QL(const TagLib::StringList& l) {
    QStringList out;
    for (const auto& s : l)
        out << Q(s);
    return out;
}

// Which column of the table a lookup reads.
enum class Column { Id3v2, Ape, Mp4, Asf, RiffInfo };

const char* NameIn(const FieldRow& row, Column c);

// The row whose name in column c is name (ID3v2 frame ids and MP4 atoms
// exactly, the rest without regard to case); nullptr when none.
const FieldRow* RowOfNative(Column c, const QString& name);

// TRACKNUMBER, TRACKTOTAL, DISCNUMBER, DISCTOTAL: kept as one "n/total"
// field by several formats.
inline bool IsPairKey(const char* key) {
    const QLatin1String k(key);
    return k == QLatin1String("TRACKNUMBER") || k == QLatin1String("TRACKTOTAL") ||
           k == QLatin1String("DISCNUMBER") || k == QLatin1String("DISCTOTAL");
}

// APEv2's item name for a picture of this type ("Cover Art (Front)").
QString ApePictureKey(int type);

// Puts set's fields and pictures into an ID3v2 tag (version 3 or 4).
void FillId3v2(TagLib::ID3v2::Tag& tag, const TagSet& set, int version);

// Changes in place that write only what changed, never the audio; false when
// the file's tag is not laid out for it (the caller then saves the usual way).
// MP3: an ID3v2 tag at the start whose padding takes the new frames.
bool UpdateId3v2InPlace(const QString& path, const TagSet& set, int version);
// WAV: the ID3 chunk's padding takes the new frames (fields that also go
// into LIST-INFO are not changed this way).
bool UpdateWavId3InPlace(const QString& path, const TagSet& set, int version);
// M4A: new free-form items go at the end of the item list, taken from the
// padding after it.
bool UpdateMp4InPlace(const QString& path, const TagSet& set);
// Ogg Vorbis: single-valued fields already in the comment header's first
// page, the vendor text taking up a change of length.
bool UpdateVorbisCommentInPlace(const QString& path, const TagSet& set);
// WMA: the ASF header keeps its size, a padding object taking up the rest;
// attributes named dropKey (room left by the encoder) go.
bool UpdateAsfInPlace(const QString& path, const TagSet& set, const QString& dropKey);

void FillAsf(TagLib::ASF::Tag& tag, const TagSet& set);

// False for an ASF file whose header would make TagLib build thousands of
// attributes (damaged counts believed, reads past the end giving empty ones:
// tens of thousands from a few bytes, seconds and gigabytes). True for any
// other file.
bool AsfCountsFit(const QString& path);

} // namespace sonvale::tags::detail
