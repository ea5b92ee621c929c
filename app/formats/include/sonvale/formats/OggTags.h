#pragma once
// Vorbis comments of an Ogg file, listed and replaced in-process.
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace sonvale {

class cOggTag {
public:
    QString TagName;
    QString TagValue;
};

// Keyed by TagName without regard to case; enumerates in insertion order.
class cOggTags {
public:
    // Throws std::invalid_argument when the name is already present.
    cOggTag& Add(const QString& tagName, const QString& tagValue);
    // The tag with that key; a missing key adds an empty tag and returns it.
    cOggTag& Item(const QString& key);
    void Remove(const QString& key);
    int Count() const { return static_cast<int>(tags_.size()); }
    bool Contains(const QString& key) const { return Find(key) >= 0; }

    auto begin() { return tags_.begin(); }
    auto end() { return tags_.end(); }
    auto begin() const { return tags_.begin(); }
    auto end() const { return tags_.end(); }

private:
    int Find(const QString& key) const;
    std::vector<cOggTag> tags_;
};

class cOggTagFile {
public:
    // Reads the file's comments; a missing or unreadable file leaves an empty list.
    void Load(const QString& path);
    // Writes the non-blank tags into the file (blank ones are removed from Tags)
    // and drops the file's comments whose names are no longer listed. A name set
    // through a property below, or whose value was changed, gets that one value;
    // every other name keeps all the values the file holds. Nothing happens when
    // the file does not exist. Throws std::runtime_error when the file cannot be
    // written.
    void Save();

    QString Path() const { return path_; }
    QString FileName() const;
    cOggTags& Tags() { return tags_; }

    QString Title() { return Get("TITLE"); }
    void SetTitle(const QString& v) { Set("TITLE", v); }
    QString Version() { return Get("VERSION"); }
    void SetVersion(const QString& v) { Set("VERSION", v); }
    QString Album() { return Get("ALBUM"); }
    void SetAlbum(const QString& v) { Set("ALBUM", v); }
    QString Tracknumber() { return Get("TRACKNUMBER"); }
    void SetTracknumber(const QString& v) { Set("TRACKNUMBER", v); }
    QString Artist() { return Get("ARTIST"); }
    void SetArtist(const QString& v) { Set("ARTIST", v); }
    QString Performer() { return Get("PERFORMER"); }
    void SetPerformer(const QString& v) { Set("PERFORMER", v); }
    QString Copyright() { return Get("COPYRIGHT"); }
    void SetCopyright(const QString& v) { Set("COPYRIGHT", v); }
    QString License() { return Get("LICENSE"); }
    void SetLicense(const QString& v) { Set("LICENSE", v); }
    QString Organization() { return Get("ORGANIZATION"); }
    void SetOrganization(const QString& v) { Set("ORGANIZATION", v); }
    QString Description() { return Get("DESCRIPTION"); }
    void SetDescription(const QString& v) { Set("DESCRIPTION", v); }
    QString Genre() { return Get("GENRE"); }
    void SetGenre(const QString& v) { Set("GENRE", v); }
    QString RecDate() { return Get("DATE"); }
    void SetRecDate(const QString& v) { Set("DATE", v); }
    QString Location() { return Get("LOCATION"); }
    void SetLocation(const QString& v) { Set("LOCATION", v); }
    QString Contact() { return Get("CONTACT"); }
    void SetContact(const QString& v) { Set("CONTACT", v); }
    QString Isrc() { return Get("ISRC"); }
    void SetIsrc(const QString& v) { Set("ISRC", v); }
    QString Comment() { return Get("COMMENT"); }
    void SetComment(const QString& v) { Set("COMMENT", v); }
    QString Enc() { return Get("ENCODER"); }
    void SetEnc(const QString& v) { Set("ENCODER", v); }

private:
    QString Get(const char* name) { return tags_.Item(QString::fromLatin1(name)).TagValue; }
    void Set(const char* name, const QString& v) {
        tags_.Item(QString::fromLatin1(name)).TagValue = v;
        written_.insert(QString::fromLatin1(name));
    }
    QString path_;
    cOggTags tags_;
    QSet<QString> written_; // upper-case names set through the properties since Load
};

} // namespace sonvale
