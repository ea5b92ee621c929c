/*
 * Writes ID3v2 fields into MP3 and WAV files through TagLib, and reads a file's average bit rate.
 * WriteTag picks the TagLib file class by the path's extension, and one shared lambda fills the
 * tag for both kinds before saving.
 */
#include <sonvale/formats/Mp3Info.h>

#include <QFile>
#include <QFileInfo>

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/urllinkframe.h>
#include <taglib/wavfile.h>

namespace sonvale {

namespace {

TagLib::String T(const QString& s) {
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

TagLib::FileName Fn(const QString& path) {
    // TagLib gets a bare pointer, so the bytes must outlive this call; the next call on the same
    // thread overwrites them.
    static thread_local QByteArray encoded;
    encoded = QFile::encodeName(path);
    return encoded.constData();
}

} // namespace

bool cMp3Info::WriteTag(const QString& path) const {
    if (!QFileInfo(path).isFile())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const auto version = version_ == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    auto fill = [this](TagLib::ID3v2::Tag* tag) {
        tag->setTitle(T(title_));
        tag->setArtist(T(artist_));
        tag->setAlbum(T(album_));
        tag->setComment(T(comment_));
        tag->setGenre(T(genre_));
        // Clamping keeps a negative number from turning into a huge unsigned one.
        if (year_)
            tag->setYear(static_cast<unsigned>(std::max(0, *year_)));
        if (track_)
            tag->setTrack(static_cast<unsigned>(std::max(0, *track_)));
        // Old TENC frames go first, since addFrame appends and would leave two of them. The tag
        // owns the frames added to it, so they are not deleted here.
        tag->removeFrames("TENC");
        if (!encodedBy_.isEmpty()) {
            auto* f = new TagLib::ID3v2::TextIdentificationFrame("TENC", TagLib::String::UTF8);
            f->setText(T(encodedBy_));
            tag->addFrame(f);
        }
        tag->removeFrames("WXXX");
        if (!web_.isEmpty()) {
            auto* f = new TagLib::ID3v2::UserUrlLinkFrame(TagLib::String::UTF8);
            f->setUrl(T(web_));
            tag->addFrame(f);
        }
    };
    if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        TagLib::RIFF::WAV::File f(name.constData(), false);
        if (!f.isValid())
            return false;
        fill(f.ID3v2Tag());
        return f.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, version);
    }
    TagLib::MPEG::File f(name.constData(), false);
    if (!f.isValid())
        return false;
    // Passing true creates the ID3v2 tag when the file has none, so fill gets no null pointer.
    fill(f.ID3v2Tag(true));
    return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate);
}

int cMp3Info::BitRate(const QString& path) {
    TagLib::FileRef ref(Fn(path), true, TagLib::AudioProperties::Average);
    if (ref.isNull() || !ref.audioProperties())
        return 0;
    // TagLib counts in kbit/s: 128 becomes 128000.
    return ref.audioProperties()->bitrate() * 1000;
}

} // namespace sonvale
