// The tag layer against independent readers: TagLib's own property names and
// FFmpeg's ffprobe, over files made by ffmpeg.
#include "sonvale/tags/TagSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

using namespace sonvale::tags;

namespace {

bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A second of tone in the form the extension names.
QString MakeAudio(const QString& dir, const QString& name, const QStringList& codec) {
    const QString path = dir + QLatin1Char('/') + name;
    const QStringList args = QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                         QStringLiteral("sine=frequency=440:duration=1:sample_rate=44100")} +
                             codec + QStringList{path};
    return Ffmpeg(args) ? path : QString();
}

QByteArray Png() {
    // A real 1x1 PNG, then some bytes so a cut-off copy shows.
    QByteArray b =
        QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                            "1f15c4890000000d49444154789c6360000002000154a24f6d0000000049454e44ae426082");
    for (int i = 0; i < 3000; ++i)
        b.append(char(i * 7));
    return b;
}

// One distinct value per row, Chinese included; two artists.
TagSet FullSet() {
    TagSet s;
    for (const FieldRow& r : FieldTable()) {
        const QString key = QString::fromLatin1(r.key);
        if (key == QLatin1String("TRACKNUMBER"))
            s.Set(key, {QStringLiteral("3")});
        else if (key == QLatin1String("TRACKTOTAL"))
            s.Set(key, {QStringLiteral("12")});
        else if (key == QLatin1String("DISCNUMBER"))
            s.Set(key, {QStringLiteral("1")});
        else if (key == QLatin1String("DISCTOTAL"))
            s.Set(key, {QStringLiteral("2")});
        else if (key == QLatin1String("DATE"))
            s.Set(key, {QStringLiteral("2003")});
        else if (key.startsWith(QLatin1String("REPLAYGAIN")))
            s.Set(key, {key.endsWith(QLatin1String("GAIN")) ? QStringLiteral("-6.50 dB")
                                                            : QStringLiteral("0.988525")});
        else if (key.startsWith(QLatin1String("MUSICBRAINZ")))
            s.Set(key, {QStringLiteral("0b1d0f6e-5c1a-4b3e-9d2a-%1")
                            .arg(qHash(key) % 1000000000000ull, 12, 10, QLatin1Char('0'))});
        else
            s.Set(key, {QStringLiteral("%1 晴天 ü").arg(key.toLower())});
    }
    s.Set(QStringLiteral("ARTIST"), {QStringLiteral("周杰伦"), QStringLiteral("费玉清")});
    s.Set(QStringLiteral("MOOD"), {QStringLiteral("安静")});
    Picture front;
    front.type = kFrontCover;
    front.mime = QStringLiteral("image/png");
    front.data = Png();
    s.pictures.push_back(front);
    return s;
}

struct Target {
    const char* name;
    QStringList codec;
    int id3v2Version;
    bool multiArtist; // several artists stay separate values
    bool allPictures; // picture types survive
};

class EveryOutput : public ::testing::TestWithParam<Target> {};

// Every row of the table, the multi-values, an unknown key, Chinese text and
// the cover's bytes survive a write and a read; TagLib's own property names
// (its mapping, not ours) agree on the common fields, so a wrong frame, atom or
// attribute name shows even when our reader shares the mistake.
TEST_P(EveryOutput, WritesEveryRowUnderTheFormatsOwnName) {
    const Target t = GetParam();
    QTemporaryDir dir;
    const QString path = MakeAudio(dir.path(), QString::fromLatin1(t.name), t.codec);
    ASSERT_FALSE(path.isEmpty()) << "ffmpeg could not make " << t.name;
    TagSet in = FullSet();
    Picture back;
    back.type = 4;
    back.data = QByteArray("\xFF\xD8\xFF\xE0 not really a jpeg", 22);
    in.pictures.push_back(back);
    ASSERT_TRUE(WriteTags(path, in, WriteOptions{t.id3v2Version}));
    // Written again (a rip adds what the encoder had no room for): each field
    // stays one field.
    TagSet again = in;
    again.pictures.clear();
    ASSERT_TRUE(WriteTags(path, again, WriteOptions{t.id3v2Version}));

    const TagSet out = ReadTags(path);
    for (const Field& f : in.Fields()) {
        QStringList expected = f.values;
        if (f.key == QLatin1String("ARTIST") && !t.multiArtist)
            expected = {f.values.join(t.id3v2Version == 3 ? QStringLiteral("/") : QStringLiteral("; "))};
        EXPECT_EQ(out.Values(f.key), expected) << t.name << " " << qPrintable(f.key);
    }
    ASSERT_GE(out.pictures.size(), 1u);
    EXPECT_EQ(out.pictures[0].type, kFrontCover);
    EXPECT_EQ(out.pictures[0].data, Png());
    EXPECT_EQ(out.pictures[0].mime, QStringLiteral("image/png"));
    // MP4 keeps no picture types, only the order.
    ASSERT_EQ(out.pictures.size(), 2u);
    EXPECT_EQ(out.pictures[1].data, back.data);
    if (t.allPictures) {
        EXPECT_EQ(out.pictures[1].type, 4);
    }

    // TagLib's unified names for the same file.
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(name.constData(), false);
    ASSERT_FALSE(ref.isNull());
    const TagLib::PropertyMap props = ref.file()->properties();
    auto prop = [&](const char* key) {
        return props.contains(key) ? QString::fromStdString(props[key].toString(" | ").to8Bit(true))
                                   : QString();
    };
    EXPECT_EQ(prop("TITLE"), in.Value(QStringLiteral("TITLE")));
    EXPECT_EQ(prop("ALBUM"), in.Value(QStringLiteral("ALBUM")));
    EXPECT_EQ(prop("ALBUMARTIST"), in.Value(QStringLiteral("ALBUMARTIST")));
    EXPECT_TRUE(prop("TRACKNUMBER").startsWith(QLatin1Char('3'))) << qPrintable(prop("TRACKNUMBER"));
    EXPECT_TRUE(prop("DISCNUMBER").startsWith(QLatin1Char('1'))) << qPrintable(prop("DISCNUMBER"));
    EXPECT_EQ(prop("DATE"), QStringLiteral("2003"));
    EXPECT_EQ(prop("GENRE"), in.Value(QStringLiteral("GENRE")));
    EXPECT_EQ(prop("COMPOSER"), in.Value(QStringLiteral("COMPOSER")));
    EXPECT_EQ(prop("COMMENT"), in.Value(QStringLiteral("COMMENT")));
    EXPECT_EQ(prop("ISRC"), in.Value(QStringLiteral("ISRC")));
    EXPECT_EQ(prop("MUSICBRAINZ_TRACKID"), in.Value(QStringLiteral("MUSICBRAINZ_TRACKID")));
    EXPECT_EQ(prop("MUSICBRAINZ_ALBUMID"), in.Value(QStringLiteral("MUSICBRAINZ_ALBUMID")));
    EXPECT_EQ(prop("MUSICBRAINZ_ARTISTID"), in.Value(QStringLiteral("MUSICBRAINZ_ARTISTID")));
    EXPECT_EQ(prop("MUSICBRAINZ_ALBUMARTISTID"), in.Value(QStringLiteral("MUSICBRAINZ_ALBUMARTISTID")));
    EXPECT_EQ(prop("MUSICBRAINZ_RELEASEGROUPID"), in.Value(QStringLiteral("MUSICBRAINZ_RELEASEGROUPID")));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EveryOutput,
    ::testing::Values(
        Target{"id3v24.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 4, true, true},
        Target{"id3v23.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 3, false, true},
        Target{"vorbis.ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, 4, true, true},
        Target{"opus.opus", {QStringLiteral("-c:a"), QStringLiteral("libopus")}, 4, true, true},
        Target{"flac.flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}, 4, true, true},
        Target{"wavpack.wv", {QStringLiteral("-c:a"), QStringLiteral("wavpack")}, 4, true, true},
        Target{"aac.m4a", {QStringLiteral("-c:a"), QStringLiteral("aac")}, 4, true, false},
        Target{"wma.wma", {QStringLiteral("-c:a"), QStringLiteral("wmav2")}, 4, false, true},
        Target{"pcm.wav", {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}, 4, true, true}),
    [](const auto& info) {
        QString n = QString::fromLatin1(info.param.name);
        n.replace(QLatin1Char('.'), QLatin1Char('_'));
        return n.toStdString();
    });

// ID3v2.3 frames hold one value: several are joined with '/', and the text
// is UTF-16 (2.3 has no UTF-8), so Chinese survives.
TEST(Id3v2, Version3JoinsValuesAndKeepsChinese) {
    QTemporaryDir dir;
    const QString path = MakeAudio(dir.path(), QStringLiteral("a.mp3"),
                                   {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    ASSERT_FALSE(path.isEmpty());
    TagSet in;
    in.Set(QStringLiteral("ARTIST"), {QStringLiteral("周杰伦"), QStringLiteral("费玉清")});
    in.Set(QStringLiteral("DATE"), {QStringLiteral("2003")});
    ASSERT_TRUE(WriteTags(path, in, WriteOptions{3}));
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File f(name.constData(), false);
    ASSERT_TRUE(f.hasID3v2Tag());
    EXPECT_EQ(f.ID3v2Tag()->header()->majorVersion(), 3u);
    const auto frames = f.ID3v2Tag()->frameListMap()["TPE1"];
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(QString::fromStdString(frames.front()->toString().to8Bit(true)),
              QStringLiteral("周杰伦/费玉清"));
    // 2.3 has no TDRC: the year goes into TYER.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray head = raw.read(4096);
    EXPECT_TRUE(head.contains("TYER"));
    EXPECT_FALSE(head.contains("TDRC"));
}

// An MP3 with only an ID3v1 tag in GBK reads as Chinese; bytes that are not
// GBK fall back to Latin-1 instead of turning into replacement characters.
TEST(Id3v1, GbkTextDecodes) {
    QTemporaryDir dir;
    const QString path = MakeAudio(dir.path(), QStringLiteral("v1.mp3"),
                                   {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    ASSERT_FALSE(path.isEmpty());
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    const QByteArray title = QByteArray::fromHex("c7e7ccec");      // 晴天 in GBK
    const QByteArray artist = QByteArray::fromHex("d6dcbddcc2d7"); // 周杰伦
    tag.replace(3, title.size(), title);
    tag.replace(33, artist.size(), artist);
    tag.replace(63, 4, "\xff\xfe\xfd\x41");
    tag[126] = 3;
    tag[127] = char(255);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(tag);
    f.close();
    const TagSet s = ReadTags(path);
    EXPECT_EQ(s.Value(QStringLiteral("TITLE")), QStringLiteral("晴天"));
    EXPECT_EQ(s.Value(QStringLiteral("ARTIST")), QStringLiteral("周杰伦"));
    EXPECT_EQ(s.Value(QStringLiteral("ALBUM")), QString::fromLatin1("\xff\xfe\xfd\x41"));
    EXPECT_EQ(s.Value(QStringLiteral("TRACKNUMBER")), QStringLiteral("3"));
    EXPECT_EQ(DecodeLegacyText(QByteArray("abc  \0\0", 7)), QStringLiteral("abc"));
}

// Cover art kept as a video stream (an MP4 or Matroska attached picture)
// comes through FFmpeg; Matroska's text tags too, which TagLib cannot read.
TEST(Sources, AttachedPictureStreamsCount) {
    QTemporaryDir dir;
    const QString png = dir.path() + QStringLiteral("/c.png");
    ASSERT_TRUE(Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("color=c=red:s=16x16:d=1"), QStringLiteral("-frames:v"),
                        QStringLiteral("1"), png}));
    QFile pf(png);
    ASSERT_TRUE(pf.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pf.readAll();
    const QString mka = dir.path() + QStringLiteral("/a.mka");
    ASSERT_TRUE(
        Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=duration=1"), QStringLiteral("-attach"), png,
                QStringLiteral("-metadata:s:t"), QStringLiteral("mimetype=image/png"), QStringLiteral("-c:a"),
                QStringLiteral("flac"), QStringLiteral("-metadata"), QStringLiteral("title=晴天"),
                QStringLiteral("-metadata"), QStringLiteral("album_artist=周杰伦"), mka}));
    const TagSet s = ReadTags(mka);
    EXPECT_EQ(s.Value(QStringLiteral("TITLE")), QStringLiteral("晴天"));
    EXPECT_EQ(s.Value(QStringLiteral("ALBUMARTIST")), QStringLiteral("周杰伦"));
    EXPECT_TRUE(s.Values(QStringLiteral("ENCODER")).isEmpty());
    ASSERT_EQ(s.pictures.size(), 1u);
    EXPECT_EQ(s.pictures[0].mime, QStringLiteral("image/png"));
    EXPECT_EQ(s.pictures[0].data, pngBytes);
}

// Damaged tags: whatever can be read is kept, nothing crashes or hangs, and
// a file that is no audio at all gives an empty set.
TEST(Sources, DamagedTagsKeepWhatCanBeRead) {
    QTemporaryDir dir;
    const QString mp3 = MakeAudio(dir.path(), QStringLiteral("d.mp3"),
                                  {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    ASSERT_FALSE(mp3.isEmpty());
    TagSet in;
    in.Set(QStringLiteral("TITLE"), {QStringLiteral("好")});
    in.Set(QStringLiteral("ALBUM"), {QStringLiteral("专辑")});
    ASSERT_TRUE(WriteTags(mp3, in));
    QFile f(mp3);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The second frame claims far more bytes than the tag holds.
    const int second = bytes.indexOf("TALB");
    ASSERT_GT(second, 0);
    bytes[second + 4] = char(0x7f);
    f.seek(0);
    f.write(bytes);
    f.close();
    const TagSet out = ReadTags(mp3);
    EXPECT_EQ(out.Value(QStringLiteral("TITLE")), QStringLiteral("好"));

    const QString junk = dir.path() + QStringLiteral("/junk.mp3");
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + QByteArray(5000, '\xff'));
    j.close();
    EXPECT_TRUE(ReadTags(junk).Fields().empty());
    EXPECT_TRUE(ReadTags(dir.path() + QStringLiteral("/missing.flac")).IsEmpty());
    EXPECT_FALSE(WriteTags(dir.path() + QStringLiteral("/missing.mp3"), in));
}

TEST(Kinds, OutputsThatCannotHoldTags) {
    EXPECT_EQ(KindOfPath(QStringLiteral("/a/b.ac3")), Kind::None);
    EXPECT_EQ(KindOfPath(QStringLiteral("/a/b.aac")), Kind::None);
    EXPECT_EQ(KindOfPath(QStringLiteral("/a/b.amr")), Kind::None);
    EXPECT_EQ(KindOfPath(QStringLiteral("/a/b.vox")), Kind::None);
    EXPECT_EQ(KindOfPath(QStringLiteral("/a/b.M4A")), Kind::Mp4);
    QTemporaryDir dir;
    const QString ac3 =
        MakeAudio(dir.path(), QStringLiteral("a.ac3"), {QStringLiteral("-c:a"), QStringLiteral("ac3")});
    ASSERT_FALSE(ac3.isEmpty());
    EXPECT_FALSE(WriteTags(ac3, FullSet()));
}

} // namespace

namespace {

// The LIST-INFO column: a WAV whose only tags are INFO chunks (as ffmpeg
// writes them) reads under the common keys, and a written WAV carries them
// beside its ID3 chunk for readers that know only INFO.
TEST(RiffInfo, ReadAndWrittenBesideTheId3Chunk) {
    QTemporaryDir dir;
    const QString wav = dir.path() + QStringLiteral("/info.wav");
    ASSERT_TRUE(
        Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=duration=0.2"), QStringLiteral("-metadata"),
                QStringLiteral("title=晴天"), QStringLiteral("-metadata"), QStringLiteral("artist=周杰伦"),
                QStringLiteral("-metadata"), QStringLiteral("album=叶惠美"), QStringLiteral("-metadata"),
                QStringLiteral("date=2003"), QStringLiteral("-metadata"), QStringLiteral("genre=流行"),
                QStringLiteral("-metadata"), QStringLiteral("comment=好"), wav}));
    const TagSet in = ReadTags(wav);
    const std::pair<const char*, const char*> expected[] = {{"TITLE", "晴天"},   {"ARTIST", "周杰伦"},
                                                            {"ALBUM", "叶惠美"}, {"DATE", "2003"},
                                                            {"GENRE", "流行"},   {"COMMENT", "好"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(in.Value(QString::fromLatin1(key)), QString::fromUtf8(value)) << key;

    const QString out = MakeAudio(dir.path(), QStringLiteral("out.wav"),
                                  {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
    ASSERT_FALSE(out.isEmpty());
    ASSERT_TRUE(WriteTags(out, in));
    const QByteArray name = QFile::encodeName(out);
    TagLib::RIFF::WAV::File f(name.constData(), false);
    ASSERT_TRUE(f.hasInfoTag());
    ASSERT_TRUE(f.hasID3v2Tag());
    for (const FieldRow& row : FieldTable()) {
        if (!row.riffInfo || in.Value(QString::fromLatin1(row.key)).isEmpty())
            continue;
        EXPECT_EQ(QString::fromStdString(f.InfoTag()->fieldText(row.riffInfo).to8Bit(true)),
                  in.Value(QString::fromLatin1(row.key)))
            << row.key;
    }
}

} // namespace

namespace {

QByteArray AudioMd5(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                       path, QStringLiteral("-map"), QStringLiteral("0:a"),
                                       QStringLiteral("-f"), QStringLiteral("md5"), QStringLiteral("-")});
    return p.waitForFinished(120000) ? p.readAllStandardOutput().trimmed() : QByteArray();
}

// A tag at the front that outgrows its padding moves all the audio behind
// it; in a file this long it is moved a piece at a time, and every sample
// must still be there.
TEST(Saves, LongFileKeepsItsAudioWhenTheTagInFrontGrows) {
    QTemporaryDir dir;
    const QString flac = dir.path() + QStringLiteral("/long.flac");
    ASSERT_TRUE(Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("anoisesrc=d=180:a=1:r=44100"), QStringLiteral("-ac"),
                        QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("flac"), flac}));
    const qint64 size = QFileInfo(flac).size();
    ASSERT_GT(size, 20 << 20);
    const QByteArray audio = AudioMd5(flac);
    ASSERT_FALSE(audio.isEmpty());

    TagSet set = FullSet();
    Picture big;
    big.type = kFrontCover;
    big.mime = QStringLiteral("image/png");
    big.data = Png();
    big.data.append(QByteArray(300 * 1024, 'x'));
    set.pictures = {big};
    ASSERT_TRUE(WriteTags(flac, set));
    EXPECT_GT(QFileInfo(flac).size(), size + 256 * 1024);
    EXPECT_EQ(AudioMd5(flac), audio);
    const TagSet got = ReadTags(flac);
    EXPECT_EQ(got.Value(QStringLiteral("TITLE")), set.Value(QStringLiteral("TITLE")));
    ASSERT_EQ(got.pictures.size(), 1u);
    EXPECT_EQ(got.pictures[0].data, big.data);
}

} // namespace
