// Tag writers against real files made by FFmpeg, read back with TagLib.
#include <sonvale/formats/FileInfo.h>
#include <sonvale/formats/Mp3Info.h>
#include <sonvale/formats/OggTags.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/urllinkframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

using namespace sonvale;

// Readable failure messages for texts and lists of texts.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Makes a one-second 440 Hz stereo tone with FFmpeg. codecArgs go after the input and just before
// the output name, so FFmpeg applies them to the output, and the extension of out picks the
// container. Returns false when FFmpeg can't start, runs longer than 30 seconds, exits with an
// error or leaves no file; callers assert on it.
bool MakeAudio(const QString& out, const QStringList& codecArgs) {
    QStringList args{QStringLiteral("-v"),
                     QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1"),
                     QStringLiteral("-ac"),
                     QStringLiteral("2")};
    args << codecArgs << out;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    return p.waitForFinished(30000) && p.exitCode() == 0 && QFile::exists(out);
}

// An Ogg Vorbis file written by SoX with the given NAME=value comments, in order.
bool MakeOggWithComments(const QString& out, const QStringList& comments) {
    // -n is SoX's null input; the sound comes from the synth effect, which has to follow the
    // output name.
    QStringList args{QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                     QStringLiteral("-c"), QStringLiteral("2")};
    // --comment sets the comment text and --add-comment appends to it, so only the first entry may
    // use --comment; a later one would discard those before it.
    for (int i = 0; i < comments.size(); ++i)
        args << (i == 0 ? QStringLiteral("--comment") : QStringLiteral("--add-comment")) << comments[i];
    args << out << QStringLiteral("synth") << QStringLiteral("0.5") << QStringLiteral("sine")
         << QStringLiteral("440");
    QProcess p;
    p.start(QStringLiteral("sox"), args);
    return p.waitForFinished(30000) && p.exitCode() == 0 && QFile::exists(out);
}

// The true asks TagLib for UTF-8, which is what fromStdString decodes; without it the Chinese
// texts would not survive.
QString Q(const TagLib::String& s) {
    return QString::fromStdString(s.to8Bit(true));
}

// Text of the first frame with this id, or an empty string if the tag has none; further frames of
// the same id are ignored.
QString FrameText(TagLib::ID3v2::Tag* tag, const char* id) {
    const auto& list = tag->frameListMap()[id];
    return list.isEmpty() ? QString() : Q(list.front()->toString());
}

// The bytes of the "data" chunk of a RIFF file.
QByteArray DataChunk(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // Chunks start at byte 12, after "RIFF", the file size and "WAVE". The condition makes sure a
    // whole 8-byte chunk header is there before its bytes are read.
    for (int pos = 12; pos + 8 <= b.size();) {
        const QByteArray id = b.mid(pos, 4);
        // The size is little-endian. The quint8 casts stop bytes of 0x80 and above from being
        // sign-extended, and the quint32 cast keeps the top byte from being shifted into the sign
        // bit of an int.
        const quint32 size = quint8(b[pos + 4]) | quint8(b[pos + 5]) << 8 | quint8(b[pos + 6]) << 16 |
                             quint32(quint8(b[pos + 7])) << 24;
        if (id == "data")
            return b.mid(pos + 8, int(size));
        // Chunks are padded to an even length and the pad byte is not counted in size: a size of 5
        // moves on by 8 + 5 + 1 = 14 bytes.
        pos += 8 + int(size) + int(size & 1);
    }
    return {};
}

} // namespace

// The parameter is a file extension, which selects both the encoder and the TagLib class that
// reads the tag back.
class Mp3TagOn : public ::testing::TestWithParam<const char*> {
protected:
    // Each test run gets its own fixture object, so its own directory, which is deleted with it.
    QTemporaryDir dir;
};

TEST_P(Mp3TagOn, WritesEveryFieldAndKeepsTheAudio) {
    const QString ext = QString::fromLatin1(GetParam());
    const QString file = dir.path() + QStringLiteral("/t.") + ext;
    ASSERT_TRUE(MakeAudio(file, ext == QLatin1String("mp3")
                                    ? QStringList{"-c:a", "libmp3lame", "-b:a", "128k"}
                                    : QStringList{"-c:a", "pcm_s16le"}));
    // Has to be taken before WriteMP3Tag changes the file; the last check compares against it.
    const QByteArray audioBefore = ext == QLatin1String("wav") ? DataChunk(file) : QByteArray();

    WriteMP3Tag(file, QStringLiteral("月亮代表我的心"), QStringLiteral("邓丽君"), QStringLiteral("专辑"),
                QStringLiteral("Pop"), QStringLiteral("7"), QString());

    // Kept in a variable because constData() points into it and must stay valid while TagLib opens
    // the file.
    const QByteArray name = QFile::encodeName(file);
    TagLib::ID3v2::Tag* tag = nullptr;
    // Owns the opened file. tag points into that file, so holder has to live until the last check
    // on tag.
    std::unique_ptr<TagLib::File> holder;
    if (ext == QLatin1String("wav")) {
        auto* f = new TagLib::RIFF::WAV::File(name.constData());
        holder.reset(f);
        // Checks that a tag was really found in the file before its pointer is used.
        ASSERT_TRUE(f->hasID3v2Tag());
        tag = f->ID3v2Tag();
    } else {
        auto* f = new TagLib::MPEG::File(name.constData());
        holder.reset(f);
        ASSERT_TRUE(f->hasID3v2Tag());
        tag = f->ID3v2Tag();
    }
    EXPECT_EQ(Q(tag->title()), QStringLiteral("月亮代表我的心"));
    EXPECT_EQ(Q(tag->artist()), QStringLiteral("邓丽君"));
    EXPECT_EQ(Q(tag->album()), QStringLiteral("专辑"));
    EXPECT_EQ(Q(tag->genre()), QStringLiteral("Pop"));
    EXPECT_EQ(tag->track(), 7u);
    EXPECT_EQ(tag->year(), 0u) << "an empty year stays unset";
    EXPECT_EQ(Q(tag->comment()), kTagComment);
    EXPECT_EQ(FrameText(tag, "TENC"), kMp3EncodedBy);
    // A WXXX frame carries a description beside the link, so the address is looked for within the
    // text instead of compared with all of it.
    EXPECT_TRUE(FrameText(tag, "WXXX").contains(kMakerWebAddress));
    if (ext == QLatin1String("wav")) {
        EXPECT_TRUE(DataChunk(file) == audioBefore) << "tagging changed the audio";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3TagOn, ::testing::Values("mp3", "wav"));

TEST(Mp3Info, BitRateAndUntaggableFiles) {
    QTemporaryDir dir;
    const QString mp3 = dir.path() + QStringLiteral("/b.mp3");
    ASSERT_TRUE(MakeAudio(mp3, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    // Average over the file (a short file's frame padding lifts it a little).
    EXPECT_NEAR(cMp3Info::BitRate(mp3), 128000, 6000);
    // A missing file gives 0, not an exception.
    EXPECT_EQ(cMp3Info::BitRate(dir.path() + QStringLiteral("/none.mp3")), 0);

    // Not a number: the track field stays unset; a missing file is no failure.
    WriteMP3Tag(mp3, QStringLiteral("t"), {}, {}, {}, QStringLiteral("x7"), QStringLiteral("year"));
    TagLib::MPEG::File f(QFile::encodeName(mp3).constData());
    EXPECT_EQ(f.ID3v2Tag()->track(), 0u);
    EXPECT_NO_THROW(WriteMP3Tag(dir.path() + QStringLiteral("/none.mp3"), {}, {}, {}, {}, {}, {}));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.mp3")));
}

TEST(OggTags, CollectionRules) {
    cOggTags tags;
    tags.Add(QStringLiteral("ARTIST"), QStringLiteral("a"));
    // Names are compared without regard to case, so "artist" collides with "ARTIST". The refused
    // Add leaves the first value in place, as the next line shows.
    EXPECT_THROW(tags.Add(QStringLiteral("artist"), QStringLiteral("b")), std::invalid_argument);
    EXPECT_EQ(tags.Item(QStringLiteral("Artist")).TagValue, QStringLiteral("a"));
    EXPECT_EQ(tags.Item(QStringLiteral("GENRE")).TagValue, QString()); // reading adds an empty tag
    // ARTIST plus the GENRE that reading created; the refused Add counted for nothing.
    EXPECT_EQ(tags.Count(), 2);
    // Removing an unknown name is harmless, and the next call finds ARTIST by its lower-case name.
    tags.Remove(QStringLiteral("nothing"));
    tags.Remove(QStringLiteral("artist"));
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_EQ(tags.begin()->TagName, QStringLiteral("GENRE"));
}

TEST(OggTags, WriteOggTagReplacesCommentsAndDropsBlankOnes) {
    QTemporaryDir dir;
    const QString ogg = dir.path() + QStringLiteral("/o.ogg");
    ASSERT_TRUE(
        MakeAudio(ogg, {"-c:a", "libvorbis", "-metadata", "LOCATION=a=b=c", "-metadata", "VERSION=   "}));

    cOggTagFile probe;
    probe.Load(ogg);
    EXPECT_EQ(probe.FileName(), QStringLiteral("o.ogg"));
    EXPECT_EQ(probe.Location(), QStringLiteral("a=b=c")) << "a value keeps everything after the first '='";

    // The quotes, backslash and Chinese characters must come back unchanged. The genre is blank
    // and the year is filled in, yet neither may show up as a comment below.
    WriteOggTag(ogg, QStringLiteral("Say \"hi\" \\ 你好"), QStringLiteral("歌手"), QStringLiteral("Album"),
                QString(), QStringLiteral("3"), QStringLiteral("1999"));

    TagLib::Ogg::Vorbis::File f(QFile::encodeName(ogg).constData());
    ASSERT_TRUE(f.isValid());
    const auto& m = f.tag()->fieldListMap();
    auto value = [&](const char* k) { return m.contains(k) ? Q(m[k].front()) : QStringLiteral("<none>"); };
    EXPECT_EQ(value("TITLE"), QStringLiteral("Say \"hi\" \\ 你好"));
    EXPECT_EQ(value("ARTIST"), QStringLiteral("歌手"));
    EXPECT_EQ(value("ALBUM"), QStringLiteral("Album"));
    EXPECT_EQ(value("TRACKNUMBER"), QStringLiteral("3"));
    EXPECT_EQ(value("COMMENT"), kTagComment);
    EXPECT_EQ(value("ENCODER"), kOggEncoderText);
    EXPECT_EQ(value("LOCATION"), QStringLiteral("a=b=c"));
    EXPECT_EQ(value("GENRE"), QStringLiteral("<none>")) << "blank genre is dropped";
    EXPECT_EQ(value("VERSION"), QStringLiteral("<none>")) << "a value of spaces is dropped";
    EXPECT_EQ(value("DATE"), QStringLiteral("<none>")) << "the year is not used";

    // A missing file: nothing listed, Save does nothing.
    cOggTagFile missing;
    missing.Load(dir.path() + QStringLiteral("/none.ogg"));
    EXPECT_EQ(missing.Tags().Count(), 0);
    missing.SetTitle(QStringLiteral("x"));
    EXPECT_NO_THROW(missing.Save());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.ogg")));
}

// Every value of every comment, as TagLib reads the file back.
std::map<QString, QStringList> Comments(const QString& ogg) {
    // TagLib upper-cases field names, so "performer=P1" and "PERFORMER=P2" both land under
    // PERFORMER as P1, P2. A file that can't be read gives an empty map.
    std::map<QString, QStringList> out;
    TagLib::Ogg::Vorbis::File f(QFile::encodeName(ogg).constData());
    if (!f.isValid())
        return out;
    for (const auto& [key, values] : f.tag()->fieldListMap())
        for (const auto& v : values)
            out[Q(key)] << Q(v);
    return out;
}

TEST(OggTags, WritingKeepsEveryValueOfTheNamesItDoesNotWrite) {
    QTemporaryDir dir;
    const QString ogg = dir.path() + QStringLiteral("/r.ogg");
    // Covers repeated names, one name in two spellings and a value that itself contains '='.
    ASSERT_TRUE(MakeOggWithComments(ogg, {"ARTIST=Singer A", "ARTIST=Singer B", "performer=P1",
                                          "PERFORMER=P2", "TITLE=Old", "X-MOOD=calm", "X-MOOD=dark=ish"}));
    const auto before = Comments(ogg);
    // at() throws for a missing name, so a fixture without the repeated comments fails here,
    // before any writing is tested.
    ASSERT_EQ(before.at("ARTIST"), QStringList({"Singer A", "Singer B"})) << "fixture";
    ASSERT_EQ(before.at("PERFORMER"), QStringList({"P1", "P2"})) << "fixture";

    // Only the title is set: both artists stay, in their order.
    cOggTagFile file;
    file.Load(ogg);
    // With several values, the getter returns the first.
    EXPECT_EQ(file.Artist(), QStringLiteral("Singer A"));
    file.SetTitle(QStringLiteral("新标题"));
    file.Save();
    auto after = Comments(ogg);
    EXPECT_EQ(after["TITLE"], QStringList{"新标题"});
    EXPECT_EQ(after["ARTIST"], QStringList({"Singer A", "Singer B"}));
    EXPECT_EQ(after["PERFORMER"], QStringList({"P1", "P2"}));
    EXPECT_EQ(after["X-MOOD"], QStringList({"calm", "dark=ish"}));

    // The rip's writer replaces its own fields whole and leaves the rest.
    WriteOggTag(ogg, QStringLiteral("T"), QStringLiteral("Singer A"), QStringLiteral("Album"), QString(),
                QStringLiteral("1"), QString());
    after = Comments(ogg);
    EXPECT_EQ(after["ARTIST"], QStringList{"Singer A"}) << "a written name gets the one value written";
    EXPECT_EQ(after["TITLE"], QStringList{"T"});
    EXPECT_EQ(after["PERFORMER"], QStringList({"P1", "P2"}));
    EXPECT_EQ(after["X-MOOD"], QStringList({"calm", "dark=ish"}));
    // count() is used because [] would insert the name it looks up.
    EXPECT_EQ(after.count("GENRE"), 0u);

    // A changed value through the list replaces the name's values; a removed name goes.
    file.Load(ogg);
    // Item hands back the stored entry, so the assignment changes the list itself; the single P3
    // then takes the place of both P1 and P2 on Save.
    file.Tags().Item(QStringLiteral("performer")).TagValue = QStringLiteral("P3");
    file.Tags().Remove(QStringLiteral("X-MOOD"));
    file.Save();
    after = Comments(ogg);
    EXPECT_EQ(after["PERFORMER"], QStringList{"P3"});
    EXPECT_EQ(after.count("X-MOOD"), 0u);
    // ALBUM came from WriteOggTag, so it is there only because file was loaded again after that
    // call and kept what it didn't change.
    EXPECT_EQ(after["ALBUM"], QStringList{"Album"});
}
