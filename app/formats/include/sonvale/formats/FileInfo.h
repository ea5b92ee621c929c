#pragma once
// The tag-writing routines of the ripper.
#include <QString>

namespace sonvale {

inline const QString kTagComment = QStringLiteral("使用Sonvale 5.0编码，格式转换、减肥专家");
inline const QString kOggEncoderText = QStringLiteral("Sonvale 5.0全能音频转换版");
inline const QString kMp3EncodedBy = QStringLiteral("Sonvale 5.0全能转换版");
inline const QString kMakerWebAddress = QStringLiteral("https://sonvale.org");

// Vorbis comments of an Ogg file; year is not used. Throws on a failed write.
void WriteOggTag(const QString& file, const QString& title, const QString& artist, const QString& album,
                 const QString& genre, const QString& track, const QString& year);

// ID3 tag (ID3v2.3 or 2.4) of an MP3 or WAV file; reports nothing (a year or
// track that is not a number is left unset, a failed write leaves the file untouched).
void WriteMP3Tag(const QString& file, const QString& title, const QString& artist, const QString& album,
                 const QString& genre, const QString& track, const QString& year, int id3v2Version = 4);

} // namespace sonvale
