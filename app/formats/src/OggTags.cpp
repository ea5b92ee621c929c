/*
 * Keeps an Ogg Vorbis file's comments as an editable list and merges the edits back into the file.
 * Load fills the list and clears the record of written names, the property setters change values
 * and note their names, and Save reopens the file to compare the list with what it holds. Names
 * match without regard to case throughout.
 */
#include <sonvale/formats/OggTags.h>

#include <QFile>
#include <QFileInfo>

#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <stdexcept>

namespace sonvale {

namespace {
QString Q(const TagLib::String& s) {
    return QString::fromStdString(s.to8Bit(true));
}
TagLib::String T(const QString& s) {
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}
} // namespace

int cOggTags::Find(const QString& key) const {
    for (size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i].TagName.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

cOggTag& cOggTags::Add(const QString& tagName, const QString& tagValue) {
    if (Find(tagName) >= 0)
        throw std::invalid_argument("duplicate Vorbis comment name: " + tagName.toStdString());
    // Growing the vector can move its elements, so a reference returned earlier by Add or Item
    // must not be used after another Add.
    tags_.push_back(cOggTag{tagName, tagValue});
    return tags_.back();
}

cOggTag& cOggTags::Item(const QString& key) {
    const int i = Find(key);
    if (i >= 0)
        return tags_[size_t(i)];
    // Reading a property of an absent name therefore adds an empty tag, which Save later removes
    // as blank.
    return Add(key, QString());
}

void cOggTags::Remove(const QString& key) {
    const int i = Find(key);
    if (i >= 0)
        tags_.erase(tags_.begin() + i);
}

QString cOggTagFile::FileName() const {
    return QFileInfo(path_).fileName();
}

void cOggTagFile::Load(const QString& path) {
    tags_ = cOggTags();
    written_.clear();
    if (!QFileInfo(path).isFile())
        return;
    path_ = path;
    const QByteArray name = QFile::encodeName(path);
    TagLib::Ogg::Vorbis::File f(name.constData(), false);
    if (!f.isValid() || !f.tag())
        return;
    // The list holds one tag per name, with its first value; Save keeps the
    // other values of a name that is not written.
    for (const auto& [key, values] : f.tag()->fieldListMap()) {
        if (values.isEmpty())
            continue;
        const QString k = Q(key);
        if (!tags_.Contains(k))
            tags_.Add(k, Q(values.front()));
    }
}

void cOggTagFile::Save() {
    if (path_.isEmpty() || !QFileInfo(path_).isFile())
        return;
    // The names are gathered first because erasing from the list while looping over it would
    // invalidate the iterators. A tag set to blank thus leaves the list, and the next step drops
    // it from the file.
    std::vector<QString> blank;
    for (const cOggTag& t : tags_)
        if (t.TagValue.trimmed().isEmpty())
            blank.push_back(t.TagName);
    for (const QString& b : blank)
        tags_.Remove(b);

    const QByteArray name = QFile::encodeName(path_);
    TagLib::Ogg::Vorbis::File f(name.constData(), false);
    if (!f.isValid() || !f.tag())
        throw std::runtime_error("not an Ogg Vorbis file: " + path_.toStdString());
    TagLib::Ogg::XiphComment* xc = f.tag();
    const TagLib::Ogg::FieldListMap held = xc->fieldListMap(); // a copy: xc changes below
    for (const auto& [key, values] : held)
        if (!tags_.Contains(Q(key)))
            xc->removeFields(key);
    for (const cOggTag& t : tags_) {
        const QString name = t.TagName.toUpper();
        const auto it = held.find(T(name));
        // With ARTIST held as "A" and "B", the list shows "A". Left alone, both values stay; after
        // SetArtist("A") the name is in written_, so addField replaces both with the single "A".
        const bool asHeld = it != held.end() && !it->second.isEmpty() && Q(it->second.front()) == t.TagValue;
        if (asHeld && !written_.contains(name))
            continue; // every value the file holds stays
        xc->addField(T(name), T(t.TagValue), true);
    }
    if (!f.save())
        throw std::runtime_error("cannot write the comments of " + path_.toStdString());
}

} // namespace sonvale
