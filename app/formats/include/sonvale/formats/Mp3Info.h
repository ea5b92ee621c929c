#pragma once
// The MP3 information object: a file's bit rate, and ID3 fields written as the
// ID3v2 tag of an MP3 or a WAV file.
#include <QString>

#include <optional>

namespace sonvale {

class cMp3Info {
public:
    void SetTitle(const QString& v) { title_ = v; }
    void SetArtist(const QString& v) { artist_ = v; }
    void SetAlbum(const QString& v) { album_ = v; }
    void SetComment(const QString& v) { comment_ = v; }
    void SetYear(int v) { year_ = v; }
    void SetTrackNumber(int v) { track_ = v; }
    void SetWebAddress(const QString& v) { web_ = v; }
    void SetEncodedBy(const QString& v) { encodedBy_ = v; }
    void SetGenre(const QString& v) { genre_ = v; }
    void SetId3v2Version(int v) { version_ = v == 3 ? 3 : 4; }

    // Writes the fields as the ID3v2 tag of the MP3 or WAV file at path.
    // Returns false when the file cannot be tagged; the file is then untouched.
    bool WriteTag(const QString& path) const;

    // Average bit rate of an MP3 (or any TagLib-readable) file in bit/s; 0 when unknown.
    static int BitRate(const QString& path);

private:
    QString title_, artist_, album_, comment_, web_, encodedBy_, genre_;
    std::optional<int> year_, track_;
    int version_ = 4;
};

} // namespace sonvale
