// Tags through the conversion routes: every source kind into every output form
// that holds tags, and one notice for a form that holds none.
#include "TestSignal.h"
#include "sonvale/ape/ApeEngine.h"
#include "sonvale/convert/Batch.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/tags/TagSet.h"
#include "sonvale/text/Text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <mutex>

using namespace sonvale;
using namespace sonvale::convert;

using sonvale::testing::BytesWritten;

namespace {

// Converts tagged sample files between formats and reads the results back to check fields, cover
// bytes, loudness values and audio. A suite-wide fixture makes one tagged source of each kind with
// FFmpeg and the program's own APE encoder; its tests share those files and copy one before
// damaging it. Conversions go either through a single session or through a whole batch, and the
// output is examined by the tag reader, by raw byte parsing and by FFmpeg. The loudness tests make
// their own sources and judge the stored gains against FFmpeg's meter and a second meter written
// out here. FFmpeg and ffprobe must be on the path.
QString BinDir() {
    return QStringLiteral(SONVALE_TEST_BIN_DIR "/");
}

bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    // False when the program can't start, runs past a minute, crashes or reports an error. The
    // exit status is tested before the code, because the code means nothing after a crash.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Returns the path on success and a null string on failure, so callers can test the result with
// isEmpty.
QString Tone(const QString& path, const QStringList& codec, double seconds = 1.0) {
    // FFmpeg applies options to the next file named: those before -i describe the generated input,
    // while the channel count and codec belong to the output. The container follows from the
    // path's extension.
    const QStringList args =
        QStringList{QStringLiteral("-f"),
                    QStringLiteral("lavfi"),
                    QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:duration=%1:sample_rate=44100").arg(seconds),
                    QStringLiteral("-ac"),
                    QStringLiteral("2")} +
        codec + QStringList{path};
    return Ffmpeg(args) ? path : QString();
}

QByteArray Cover() {
    // The length is given because the literal holds zero bytes; taken as a C string it would end
    // after the fourth byte.
    QByteArray b("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    // A fixed pattern, so separate calls return equal bytes to compare. The cast keeps the low
    // byte: for i = 9, 279 ^ 1 = 278, stored as 22. The whole cover comes to 5011 bytes.
    for (int i = 0; i < 5000; ++i)
        b.append(char((i * 31) ^ (i >> 3)));
    return b;
}

// Every row of the mapping table, two artists, an unknown key, Chinese text
// and a front cover.
tags::TagSet FullSet() {
    tags::TagSet s;
    // Walks the program's own table, so a field added there is covered by these tests without a
    // change here.
    for (const tags::FieldRow& r : tags::FieldTable()) {
        const QString key = QString::fromLatin1(r.key);
        // Each value contains its own key, so a field that lands under the wrong name fails the
        // comparison.
        QString v = QStringLiteral("%1 叶惠美 é").arg(key.toLower());
        // Numbers, totals and the date get plain digits, since formats may store them as numbers
        // or as a number/total pair that couldn't carry free text.
        if (key == QLatin1String("TRACKNUMBER"))
            v = QStringLiteral("3");
        else if (key == QLatin1String("TRACKTOTAL"))
            v = QStringLiteral("11");
        else if (key == QLatin1String("DISCNUMBER"))
            v = QStringLiteral("1");
        else if (key == QLatin1String("DISCTOTAL"))
            v = QStringLiteral("2");
        else if (key == QLatin1String("DATE"))
            v = QStringLiteral("2003");
        else if (key.startsWith(QLatin1String("REPLAYGAIN")))
            continue; // measured anew, never copied blindly from a test fixture
        s.Set(key, {v});
    }
    // Two values show whether a format keeps artists apart or joins them.
    s.Set(QStringLiteral("ARTIST"), {QStringLiteral("周杰伦"), QStringLiteral("费玉清")});
    s.Set(QStringLiteral("MOOD"), {QStringLiteral("晴天")});
    tags::Picture p;
    p.type = tags::kFrontCover;
    p.mime = QStringLiteral("image/jpeg");
    p.data = Cover();
    s.pictures.push_back(p);
    return s;
}

// The version and the multi flag also steer the expected values: they decide whether the two
// artists come back separate or joined, and with which separator.
struct Source {
    const char* name;
    QStringList codec; // empty: made by our APE encoder from a WAV
    int id3v2;         // the ID3v2 version the source's tag is written in
    bool multi;        // keeps several artists apart
};

// The extension picks the container, and tests look sources up by these names. The two MP3 rows
// differ in tag version alone, so the 2.3 row shows what happens when the artists were already
// joined in the source.
const Source kSources[] = {
    {"id3v23.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 3, false},
    {"id3v24.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 4, true},
    {"src.flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}, 4, true},
    {"src.ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, 4, true},
    {"src.ape", {}, 4, true},
    {"src.wv", {QStringLiteral("-c:a"), QStringLiteral("wavpack")}, 4, true},
    {"src.m4a", {QStringLiteral("-c:a"), QStringLiteral("aac")}, 4, true},
    {"src.wma", {QStringLiteral("-c:a"), QStringLiteral("wmav2")}, 4, false},
    {"id3chunk.wav", {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}, 4, true},
};

// Here multi says whether the output form can hold several values of one field; the artists are
// expected apart only when the source's flag is set as well.
struct Output {
    const char* format;
    bool multi;
    QStringList options;
};

// Opus and AC3 are absent because they have tests of their own. AAC is asked for in an M4A
// container, which has room for tags.
const Output kOutputs[] = {
    {"mp3", true, {}},  {"ogg", true, {}},
    {"wma", false, {}}, {"ape", true, {}},
    {"wav", true, {}},  {"aac", true, {QStringLiteral("--aac-container"), QStringLiteral("m4a")}},
    {"flac", true, {}}};

// Sources are made once for the suite, since encoding them for each test would be slow. Tests must
// treat the files in dir_ as read-only; one that needs a damaged file works on a copy.
class TagRoutes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes before the loop because the APE source is made by converting with this engine.
        SetApeEngine(&ape::DefaultApeEngine());
        // Held by pointer so that the folder is created here and removed in TearDownTestSuite
        // rather than at program exit.
        dir_ = new QTemporaryDir;
        for (const Source& src : kSources) {
            const QString path = dir_->filePath(QString::fromLatin1(src.name));
            if (src.codec.isEmpty()) {
                const QString wav = Tone(dir_->filePath(QStringLiteral("for-ape.wav")),
                                         {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
                ConvertSession s;
                QStringList none;
                ApplyOutputChoice(ParseFormatOptions(QStringLiteral("ape"), none), s, BinDir());
                ASSERT_EQ(ConvertFile(s, wav, path).state, ItemState::Done);
            } else {
                ASSERT_FALSE(Tone(path, src.codec).isEmpty()) << src.name;
            }
            // Tags are written after the audio exists, by the same call for each kind, so the
            // sources differ in how they store the set and not in what it says.
            ASSERT_TRUE(tags::WriteTags(path, FullSet(), tags::WriteOptions{src.id3v2})) << src.name;
        }
    }
    static void TearDownTestSuite() {
        SetApeEngine(nullptr);
        delete dir_;
    }
    static QTemporaryDir* dir_;
};

QTemporaryDir* TagRoutes::dir_ = nullptr;

// Where a FLAC file's first frame starts: after its last metadata block.
qsizetype FlacAudioStart(const QByteArray& f) {
    qsizetype at = 4;
    while (at + 4 <= f.size()) {
        // Read before the position moves on, as the flag belongs to the block being skipped.
        const bool last = uchar(f[at]) & 0x80;
        at +=
            4 + ((qsizetype(uchar(f[at + 1])) << 16) | (qsizetype(uchar(f[at + 2])) << 8) | uchar(f[at + 3]));
        if (last)
            return at;
    }
    return 0;
}

// Each source kind into each output form that holds tags: every field of the
// table, the unknown key, both artists where both sides keep several values,
// the Chinese text and the cover's bytes arrive.
TEST_F(TagRoutes, EverySourceIntoEveryTaggedForm) {
    // Seven output forms times nine sources give 63 conversions.
    const tags::TagSet expected = FullSet();
    QTemporaryDir out;
    for (const Output& o : kOutputs) {
        for (const Source& src : kSources) {
            const QString input = dir_->filePath(QString::fromLatin1(src.name));
            // A copy for each pass, so nothing done to the list while parsing can reach the shared
            // table.
            QStringList options = o.options;
            const OutputChoice choice = ParseFormatOptions(QString::fromLatin1(o.format), options);
            // The source's full name stays in the output name, as in src.flac.mp3, so sources that
            // share an extension don't overwrite each other.
            const QString output =
                out.filePath(QStringLiteral("%1.%2").arg(QString::fromLatin1(src.name), choice.Extension()));
            // A new session for each file, so TagsDropped speaks of this conversion alone.
            ConvertSession s;
            ApplyOutputChoice(choice, s, BinDir());
            s.TempFolder = out.filePath(QStringLiteral("tmp-"));
            ASSERT_EQ(ConvertFile(s, input, output).state, ItemState::Done) << src.name << " -> " << o.format;
            EXPECT_FALSE(s.TagsDropped);
            const tags::TagSet got = tags::ReadTags(output);
            const QString where =
                QStringLiteral("%1 -> %2").arg(QString::fromLatin1(src.name), QString::fromLatin1(o.format));
            for (const tags::Field& f : expected.Fields()) {
                QStringList want = f.values;
                // Artists stay apart only if both sides can hold them. An ID3v2.3 source into OGG
                // gives "周杰伦/费玉清", because the join happened in the source; FLAC into WMA gives
                // "周杰伦; 费玉清". ID3v2.3 into WMA keeps the slash, since a single value arrives
                // there.
                if (want.size() > 1 && !(src.multi && o.multi)) {
                    // Joined where one side keeps one value: '/' by ID3v2.3, "; " by ASF.
                    want = {src.id3v2 == 3 ? f.values.join(QLatin1Char('/'))
                                           : f.values.join(QStringLiteral("; "))};
                }
                // Looks up the expected fields; extra ones that a format adds don't fail the test.
                EXPECT_EQ(got.Values(f.key), want) << qPrintable(where) << " " << qPrintable(f.key);
            }
            ASSERT_FALSE(got.pictures.empty()) << qPrintable(where);
            EXPECT_EQ(got.pictures[0].type, tags::kFrontCover) << qPrintable(where);
            EXPECT_EQ(got.pictures[0].data, Cover()) << qPrintable(where);
        }
    }
}

// Opus keeps the tags as Vorbis comments and the cover as METADATA_BLOCK_PICTURE.
TEST_F(TagRoutes, OpusHoldsEveryFieldAndTheCover) {
    const tags::TagSet expected = FullSet();
    QTemporaryDir out;
    // One source with Vorbis comments and one with ID3 frames. Both keep several artists, so the
    // values are compared without any joining.
    for (const char* src : {"src.flac", "id3v24.mp3"}) {
        QStringList none;
        const OutputChoice choice = ParseFormatOptions(QStringLiteral("opus"), none);
        const QString output = out.filePath(QStringLiteral("%1.opus").arg(QLatin1String(src)));
        ConvertSession s;
        ApplyOutputChoice(choice, s, BinDir());
        s.TempFolder = out.filePath(QStringLiteral("tmp-"));
        ASSERT_EQ(ConvertFile(s, dir_->filePath(QString::fromLatin1(src)), output).state, ItemState::Done)
            << src;
        const tags::TagSet got = tags::ReadTags(output);
        for (const tags::Field& f : expected.Fields())
            EXPECT_EQ(got.Values(f.key), f.values) << src << " " << qPrintable(f.key);
        ASSERT_FALSE(got.pictures.empty()) << src;
        EXPECT_EQ(got.pictures[0].data, Cover()) << src;
        EXPECT_EQ(got.pictures[0].type, tags::kFrontCover) << src;
    }
}

// The ID3v2 version of MP3 outputs follows the session.
TEST_F(TagRoutes, Id3v23OutputJoinsArtists) {
    QTemporaryDir out;
    ConvertSession s;
    QStringList none;
    ApplyOutputChoice(ParseFormatOptions(QStringLiteral("mp3"), none), s, BinDir());
    // Set after ApplyOutputChoice, so this is the version in force when ConvertFile runs.
    s.Id3v2Version = 3;
    const QString output = out.filePath(QStringLiteral("a.mp3"));
    ASSERT_EQ(ConvertFile(s, dir_->filePath(QStringLiteral("src.flac")), output).state, ItemState::Done);
    QFile f(output);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(10);
    // The byte after "ID3" is the major version, so 3 here means a 2.3 tag.
    EXPECT_EQ(head.left(4), QByteArray("ID3\x03", 4));
    EXPECT_EQ(tags::ReadTags(output).Values(QStringLiteral("ARTIST")),
              QStringList{QStringLiteral("周杰伦/费玉清")});
}

// A listener that ignores its events, for runs judged by their outcome and files alone.
class Quiet : public JobListener {};

// A form without tags says so once for the whole run, and only when a source
// had tags to lose; its files still convert.
TEST_F(TagRoutes, FormWithoutTagsSaysSoOnce) {
    QTemporaryDir out;
    Quiet quiet;
    StopFlag stop{false};
    BatchRequest req;
    req.inputs = {dir_->filePath(QStringLiteral("src.flac")), dir_->filePath(QStringLiteral("id3v24.mp3"))};
    QStringList none;
    req.choice = ParseFormatOptions(QStringLiteral("ac3"), none);
    req.outFolder = out.path() + QLatin1Char('/');
    req.programFolder = BinDir();
    // Both files lose tags and may do so at the same time, yet the form must be listed once.
    req.jobs = 2;
    JobOutcome o = RunBatch(req, quiet, stop);
    EXPECT_EQ(o.Done(), 2);
    EXPECT_EQ(o.formsWithoutTags, QStringList{QStringLiteral("AC3")});
    EXPECT_TRUE(Text(TagsNotKeptText(o.formsWithoutTags)).contains(QStringLiteral("AC3")));

    // Made by FFmpeg and never passed to WriteTags, so there is nothing to report as lost.
    const QString bare =
        Tone(out.filePath(QStringLiteral("bare.wav")), {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
    req.inputs = {bare};
    // Same request with another input: the empty list shows that the notice is gathered for each
    // run and not carried over from the previous one.
    o = RunBatch(req, quiet, stop);
    EXPECT_EQ(o.Done(), 1);
    EXPECT_TRUE(o.formsWithoutTags.isEmpty());
    EXPECT_TRUE(TagsNotKeptText(o.formsWithoutTags).empty());
}

// A source whose tag is damaged still converts, keeping what could be read.
TEST_F(TagRoutes, DamagedTagStillConverts) {
    QTemporaryDir out;
    const QString src = out.filePath(QStringLiteral("bad.mp3"));
    ASSERT_TRUE(QFile::copy(dir_->filePath(QStringLiteral("id3v24.mp3")), src));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Finds the picture frame by its identifier. The tag header comes before any frame, so a
    // position of 0 can't be a real hit.
    const int apic = bytes.indexOf("APIC");
    ASSERT_GT(apic, 0);
    // The picture frame claims more bytes than the whole tag.
    bytes[apic + 4] = char(0x7f);
    // readAll left the position at the end; without the seek the bytes would be appended. The
    // length is unchanged, so the write covers the old content exactly.
    f.seek(0);
    f.write(bytes);
    f.close();
    ConvertSession s;
    QStringList none;
    ApplyOutputChoice(ParseFormatOptions(QStringLiteral("ogg"), none), s, BinDir());
    const QString output = out.filePath(QStringLiteral("bad.ogg"));
    ASSERT_EQ(ConvertFile(s, src, output).state, ItemState::Done);
    // The title has its own frame, so a broken picture frame must not cost it.
    EXPECT_EQ(tags::ReadTags(output).Value(QStringLiteral("TITLE")),
              FullSet().Value(QStringLiteral("TITLE")));
}

// A WMA whose attribute object claims 65,535 attributes in a few hundred
// bytes: reading its tags gives what can be read, writing into it is refused,
// and its audio still converts.
TEST_F(TagRoutes, AsfAttributeCountBeyondItsBytesIsNotBelieved) {
    QTemporaryDir out;
    const QString src = out.filePath(QStringLiteral("bad.wma"));
    ASSERT_TRUE(QFile::copy(dir_->filePath(QStringLiteral("src.wma")), src));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Contains a zero byte, hence the explicit length of 16.
    const QByteArray extended("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", 16);
    const qsizetype at = bytes.indexOf(extended);
    ASSERT_GT(at, 0);
    // Checked before the damage: if the album were stored elsewhere, the patched count would test
    // nothing.
    ASSERT_FALSE(tags::ReadTags(src).Value(QStringLiteral("ALBUM")).isEmpty()); // the object holds it
    // An ASF object starts with a 16-byte identifier and an 8-byte size, so its attribute count
    // sits at offset 24, low byte first. Two 0xff bytes make 65,535.
    bytes[at + 24] = char(0xff);
    bytes[at + 25] = char(0xff);
    f.seek(0);
    f.write(bytes);
    f.close();
    // ASF keeps the title in a separate description object, out of reach of the false count.
    EXPECT_FALSE(tags::ReadTags(src).Value(QStringLiteral("TITLE")).isEmpty());
    // Writing would mean laying out anew a list that can't be read to its end, so the call has to
    // report failure.
    EXPECT_FALSE(tags::WriteTags(src, FullSet()));
    ConvertSession s;
    QStringList none;
    ApplyOutputChoice(ParseFormatOptions(QStringLiteral("mp3"), none), s, BinDir());
    EXPECT_EQ(ConvertFile(s, src, out.filePath(QStringLiteral("bad.mp3"))).state, ItemState::Done);
}

// Gives an empty array if the file can't be opened; the size and change checks in the album test
// then fail.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sample frames FFmpeg decodes from path (16-bit stereo), and whether it had
// anything to say about the file.
qint64 DecodedFrames(const QString& path, QString& complaints) {
    // Maps the audio alone, so the cover stream is not decoded. Messages are appended to
    // complaints, which the caller passes in empty. Returns -1 on a timeout, below any frame count
    // the caller accepts.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-i"), path,
             QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-f"), QStringLiteral("s16le"),
             QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return -1;
    // What it says of the sound; the test cover is no real image. FFmpeg says
    // the same of its own M4A with a cover ("timescale not set") and of a WAV
    // with both tag chunks.
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Drops the messages known to be harmless here; whatever is left counts as a complaint about
    // the file.
    for (const QString& line : lines)
        if (!line.contains(QLatin1String("mjpeg")) && !line.contains(QLatin1String("stream 1")) &&
            !line.contains(QLatin1String("analyzeduration")) &&
            !line.contains(QLatin1String("Guessed Channel Layout")) &&
            !line.contains(QLatin1String("timescale not set")) &&
            !line.contains(QLatin1String("Discarding ID3 tags")))
            complaints += line + QLatin1Char('\n');
    // Two channels of 16 bits make 4 bytes per sample frame.
    return p.readAllStandardOutput().size() / 4;
}

// found stays false whenever an expected marker is missing, so a gain of 0 can be told from no
// gain.
struct LameGain {
    bool found = false;
    double gain = 0, peak = 0;
};

// The radio gain and peak of the LAME frame just after the ID3v2 tag.
LameGain LameFrameGain(const QByteArray& file) {
    LameGain g;
    if (!file.startsWith("ID3"))
        return g;
    // Goes through uchar first: a plain char may be signed, and a byte above 0x7f would then spoil
    // the shifts below.
    const auto b = [&](qsizetype i) { return uint(uchar(file[i])); };
    // The tag size is four bytes of 7 bits each and leaves out the 10-byte header. Low bytes 0x27
    // and 0x13 give 39 * 128 + 19 = 5011, so the first frame starts at 5021.
    const qsizetype frame =
        10 + ((b(6) & 0x7f) << 21 | (b(7) & 0x7f) << 14 | (b(8) & 0x7f) << 7 | (b(9) & 0x7f));
    const qsizetype info = file.indexOf("Info", frame);
    // The marker follows the frame header and side information, 36 bytes in for MPEG-1 stereo. A
    // match further on would be chance bytes in the audio.
    if (info < 0 || info > frame + 40)
        return g;
    // Skips the marker and flags (8), frame count (4), byte count (4), seek table (100) and
    // quality (4), 120 bytes in all. The sum holds only while the four optional fields are
    // present.
    const qsizetype lame = info + 8 + 4 + 4 + 100 + 4; // all four Info fields are written
    if (file.mid(lame, 4) != "LAME")
        return g;
    // The 16-bit gain field has a 3-bit kind, a 3-bit origin, a sign bit and 9 bits of tenths of a
    // decibel. 0x2E40 has kind 1, the sign set and 64 in the low bits: -6.4 dB.
    const uint field = b(lame + 15) << 8 | b(lame + 16);
    if ((field >> 13) != 1) // a radio gain
        return g;
    g.found = true;
    g.gain = ((field >> 9) & 1 ? -1.0 : 1.0) * (field & 0x1ff) / 10.0;
    // A fixed-point number with 23 fraction bits: 0x00400000 is 0.5 of full scale.
    g.peak =
        double(b(lame + 11) << 24 | b(lame + 12) << 16 | b(lame + 13) << 8 | b(lame + 14)) / double(1 << 23);
    return g;
}

// The tags, the cover and the loudness go in with the audio: the album gain
// written after the run writes a few hundred bytes per file, never the tag or
// the cover again, and leaves the audio as it was; the MP3's LAME frame
// carries the track gain.
TEST_F(TagRoutes, AlbumGainChangesOnlyTheTagsBytes) {
    QTemporaryDir out;
    for (const Output& form : kOutputs) {
        const QString format = QString::fromLatin1(form.format);
        const bool wma = format == QLatin1String("wma");
        // FLAC keeps its comment block in front of the pictures: they move with it.
        const bool flac = format == QLatin1String("flac");
        QStringList options = form.options;
        const OutputChoice choice = ParseFormatOptions(format, options);
        ConvertSession s;
        ApplyOutputChoice(choice, s, BinDir());
        // Makes the conversion measure loudness, which the later album step needs from each file.
        s.ReplayGain = ReplayGainMode::Album;
        s.TempFolder = out.filePath(QStringLiteral("tmp-"));
        std::vector<AlbumTrack> album;
        QStringList outputs;
        for (const char* src : {"src.flac", "id3v24.mp3"}) {
            const QString output =
                out.filePath(QStringLiteral("%1.%2").arg(QLatin1String(src), choice.Extension()));
            const ItemResult o = ConvertFile(s, dir_->filePath(QString::fromLatin1(src)), output);
            ASSERT_TRUE(o.state == ItemState::Done && o.loudness) << src << " -> " << form.format;
            // Both tracks carry the same first value, so they are handed over as one album.
            album.push_back({QStringLiteral("a"), output, o.loudness});
            outputs << output;
        }
        // Taken before the album gains are written, as the reference for the byte comparison
        // below.
        std::vector<QByteArray> before;
        for (const QString& o : outputs)
            before.push_back(ReadAll(o));
        // A running count, so the difference around WriteAlbumGains is what that call wrote. For
        // forms other than FLAC the limit of 2048 bytes for both files together is less than one
        // 5011-byte cover, so writing a cover again would be caught.
        const qint64 written = BytesWritten();
        WriteAlbumGains(album, s.Id3v2Version);
        // The cover alone is 5 kB.
        EXPECT_LT(BytesWritten() - written, flac ? 2 * (6 * 1024) : 2 * 1024) << form.format;
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            const QString& output = outputs[i];
            const QByteArray after = ReadAll(output);
            const QByteArray& was = before[size_t(i)];
            // APE's tag at the end grows by the new items.
            ASSERT_GE(after.size(), was.size()) << qPrintable(output);
            ASSERT_LT(after.size() - was.size(), 512) << qPrintable(output);
            // Bytes added at the end count as changed from the start. The loop then compares the
            // old length alone, which the size assertion above makes valid, and keeps the position
            // of the last difference.
            qsizetype changed = after.size() - was.size(), last = 0;
            for (qsizetype k = 0; k < was.size(); ++k)
                if (after[k] != was[k]) {
                    ++changed;
                    last = k;
                }
            // Guards against passing because nothing was written at all.
            EXPECT_GT(changed, 0) << qPrintable(output);
            if (wma) {
                // The attributes are laid out anew, all within the ASF header.
                qint64 header = 0;
                // The ASF header object stores its size in bytes 16 to 23, low byte first, so the
                // loop starts at the highest. Bytes 1E 14 followed by zeros give 0x141E = 5150,
                // and a change at or past that offset would be in the audio.
                for (int k = 7; k >= 0; --k)
                    header = header << 8 | uchar(after[16 + k]);
                EXPECT_LT(last, header) << qPrintable(output);
            } else if (flac) {
                // Blocks may shift inside the metadata, but the last change must come before the
                // first audio frame.
                EXPECT_LT(last, FlacAudioStart(after)) << qPrintable(output);
            } else {
                EXPECT_LT(changed, 512) << qPrintable(output);
            }

            const tags::TagSet got = tags::ReadTags(output);
            EXPECT_EQ(got.Value(QStringLiteral("TITLE")), FullSet().Value(QStringLiteral("TITLE")))
                << qPrintable(output);
            ASSERT_FALSE(got.pictures.empty()) << qPrintable(output);
            EXPECT_EQ(got.pictures[0].data, Cover()) << qPrintable(output);
            EXPECT_TRUE(got.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")).endsWith(QLatin1String(" dB")))
                << qPrintable(output);
            const QString trackGain = got.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"));
            EXPECT_FALSE(trackGain.startsWith(QLatin1String("-99"))) << qPrintable(output);
            // The album step must not add a second track gain beside the one written during
            // conversion.
            EXPECT_EQ(got.Values(QStringLiteral("REPLAYGAIN_TRACK_GAIN")).size(), 1) << qPrintable(output);
            for (const tags::Field& f : got.Fields())
                EXPECT_FALSE(f.key.startsWith(QLatin1String("SonvaleHeaderRoom"))) << qPrintable(output);

            QString complaints;
            // WMA ends on a whole block: up to 2047 frames of padding.
            const qint64 frames = DecodedFrames(output, complaints);
            // The source is one second at 44100 Hz. With the upper limit exclusive, forms other
            // than WMA must decode to exactly 44100 frames: no encoder delay or padding left in,
            // and nothing cut.
            EXPECT_GE(frames, 44100) << qPrintable(output);
            EXPECT_LT(frames, wma ? 44100 + 2048 : 44101) << qPrintable(output);
            EXPECT_TRUE(complaints.isEmpty()) << qPrintable(output) << " " << qPrintable(complaints);
            if (format == QLatin1String("mp3")) {
                const LameGain lame = LameFrameGain(after);
                ASSERT_TRUE(lame.found) << qPrintable(output);
                // The LAME field holds tenths while the tag has finer decimals, so rounding alone
                // can part them by 0.05: a tag of -6.44 dB stands beside -6.4 in the frame.
                EXPECT_NEAR(lame.gain, trackGain.split(QLatin1Char(' ')).first().toDouble(), 0.051)
                    << qPrintable(output);
                EXPECT_NEAR(lame.peak, got.Value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).toDouble(), 0.0001);
            }
        }
    }
}

} // namespace

namespace {

// FFmpeg's own measurement: integrated loudness (LUFS) and sample peak (linear).
bool FfmpegLoudness(const QString& path, double& lufs, double& peak) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
             QStringLiteral("-af"),
             QStringLiteral("ebur128=peak=sample,astats=measure_overall=Peak_level:measure_perchannel=none"),
             QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return false;
    const QString log = QString::fromUtf8(p.readAllStandardError());
    // The meter also prints running values during the decode. Requiring "Threshold" right after
    // the figure picks the final summary, where that line comes next.
    const QRegularExpressionMatch i =
        QRegularExpression(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS\\s+Threshold")).match(log);
    const QRegularExpressionMatch pk =
        QRegularExpression(QStringLiteral("Peak level dB: (-?[0-9.]+)")).match(log);
    // Digital silence is reported as a peak of -inf, which the pattern doesn't accept, so such a
    // file counts as not measured.
    if (!i.hasMatch() || !pk.hasMatch())
        return false;
    lufs = i.captured(1).toDouble();
    // From decibels to linear: -6.02 dB becomes about 0.5, the scale of the peak tags.
    peak = std::pow(10.0, pk.captured(1).toDouble() / 20.0);
    return true;
}

// Takes the figure from a value such as "-6.44 dB". An empty or missing field gives 0, so a tag
// that was never written shows up as a wrong gain.
double Number(const QString& text) {
    return text.split(QLatin1Char(' ')).first().toDouble();
}

} // namespace

namespace {

// Gated loudness (LUFS) of files taken together, measured here from FFmpeg's
// decoding in double precision, every 400 ms block kept: a meter of its own,
// apart from the one the program uses. Stereo or mono.
bool ReferenceLoudness(const QStringList& paths, double& lufs) {
    // Shared by the files and gated once at the end, which makes the result an album loudness:
    // longer files weigh more, and no block spans two files. With one path it is a track loudness.
    std::vector<double> blocks; // mean-square energy summed over channels
    for (const QString& path : paths) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                     QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                     QStringLiteral("stream=sample_rate,channels"), QStringLiteral("-of"),
                     QStringLiteral("csv=p=0"), path});
        if (!probe.waitForFinished(60000))
            return false;
        const QStringList rc =
            QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
        // The expected reply is one line like "44100,2"; with no audio stream there are not two
        // parts.
        if (rc.size() != 2)
            return false;
        const double rate = rc[0].toDouble();
        const int channels = rc[1].toInt();
        // More than two channels are refused because the sum below gives each channel equal
        // weight, which doesn't hold for surround channels.
        if (rate <= 0 || channels < 1 || channels > 2)
            return false;
        QProcess dec;
        dec.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                   QStringLiteral("-f"), QStringLiteral("f64le"), QStringLiteral("-")});
        if (!dec.waitForFinished(60000) || dec.exitCode() != 0)
            return false;
        const QByteArray raw = dec.readAllStandardOutput();
        const size_t frames = size_t(raw.size()) / sizeof(double) / size_t(channels);
        // Reads FFmpeg's little-endian doubles in place, so the machine must be little-endian too.
        const auto* x = reinterpret_cast<const double*>(raw.constData());

        // K-weighting: the high shelf and the high pass, designed for this rate.
        const double pi = std::acos(-1.0);
        // Filter coefficients depend on the sample rate, so they are computed for each file rather
        // than taken from a table for 48 kHz. The tangent fits the corner frequency to the digital
        // filter: at 44100 Hz, K is about 0.1204.
        double K = std::tan(pi * 1681.974450955533 / rate);
        // The shelf's gain of about 4 dB as a linear factor, roughly 1.585, and the factor for its
        // middle term.
        const double Vh = std::pow(10.0, 3.999843853973347 / 20.0), Vb = std::pow(Vh, 0.4996667741545416);
        double Q = 0.7071752369554196, a0 = 1.0 + K / Q + K * K;
        // Divided by a0 so that the leading feedback coefficient is 1; the loop relies on this and
        // never multiplies by sa[0] or ha[0].
        const double sb[3] = {(Vh + Vb * K / Q + K * K) / a0, 2.0 * (K * K - Vh) / a0,
                              (Vh - Vb * K / Q + K * K) / a0};
        const double sa[3] = {1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0};
        // K, Q and a0 are reused for the high pass, so the shelf's coefficients have to be
        // finished by now.
        K = std::tan(pi * 38.13547087602444 / rate);
        Q = 0.5003270373238773;
        a0 = 1.0 + K / Q + K * K;
        // Sums to zero, so a constant offset in the signal adds no energy. It is left without the
        // division by a0, as the loudness standard defines this stage.
        const double hb[3] = {1.0, -2.0, 1.0};
        const double ha[3] = {1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0};
        std::vector<double> square(frames, 0.0); // K-weighted, summed over channels
        for (int c = 0; c < channels; ++c) {
            // Reset for each channel; state carried over would leak the end of one channel into
            // the start of the next.
            double s1 = 0, s2 = 0, h1 = 0, h2 = 0; // direct form II states
            for (size_t i = 0; i < frames; ++i) {
                // Samples are interleaved: in stereo, channel 1 of frame 3 is x[7].
                const double in = x[i * size_t(channels) + size_t(c)];
                // The shelf runs first and its output y feeds the high pass. In both stages the
                // output is computed before the states shift, and the older state is overwritten
                // first; another order would lose a delayed sample.
                const double w = in - sa[1] * s1 - sa[2] * s2;
                const double y = sb[0] * w + sb[1] * s1 + sb[2] * s2;
                s2 = s1;
                s1 = w;
                const double v = y - ha[1] * h1 - ha[2] * h2;
                const double z = hb[0] * v + hb[1] * h1 + hb[2] * h2;
                h2 = h1;
                h1 = v;
                // Adds across channels, so after the loop each entry holds the energy of the whole
                // frame.
                square[i] += z * z;
            }
        }
        const size_t step = size_t(std::lround(rate / 10.0)); // 100 ms
        // Blocks of 400 ms start every 100 ms and so overlap by three quarters. At 44100 Hz a step
        // is 4410 frames and a block 17640; three seconds give 27 blocks. An incomplete block at
        // the end is left out, and a file shorter than 400 ms adds none.
        for (size_t end = 4 * step; end <= frames; end += step) {
            double sum = 0;
            for (size_t i = end - 4 * step; i < end; ++i)
                sum += square[i];
            blocks.push_back(sum / double(4 * step));
        }
    }
    // The offset belongs to the standard's formula. An energy of 0.1 gives -10.691, while zero
    // energy gives minus infinity, which passes no gate.
    auto loudness = [](double energy) { return -0.691 + 10.0 * std::log10(energy); };
    // Averages energies rather than loudness values, as the measure requires. Returns 0 when no
    // block is above the gate, which the callers read as silence.
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double e : blocks)
            if (loudness(e) > gate) {
                sum += e;
                ++n;
            }
        return n ? sum / double(n) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0)
        return false;
    // The second gate lies 10 below the loudness left by the first: if the blocks above -70
    // average to -20, the mean is taken again over those above -30. This keeps pauses from pulling
    // the result down.
    const double relative = gatedMean(loudness(absolute) - 10.0);
    if (relative <= 0)
        return false;
    lufs = loudness(relative);
    return true;
}

} // namespace

// Track gain and peak against FFmpeg's measurement of the same source; the
// album gain of two files of different loudness is the gain of the two joined.
TEST(ReplayGain, TrackAndAlbumGainMatchAnIndependentMeasure) {
    QTemporaryDir dir;
    // FFmpeg doesn't create missing folders, so this one has to exist before the sources are
    // written.
    QDir().mkpath(dir.filePath(QStringLiteral("album")));
    const QString loud = dir.filePath(QStringLiteral("album/loud.wav"));
    const QString quiet = dir.filePath(QStringLiteral("album/quiet.flac"));
    // The fixed seed makes the noise the same on each run. Noise and a weaker tone of another
    // length give an album whose gain differs from the plain average of its tracks.
    ASSERT_TRUE(Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("anoisesrc=color=pink:amplitude=0.5:duration=4:seed=7"),
                        QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"),
                        QStringLiteral("44100"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), loud}));
    ASSERT_TRUE(
        Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=1000:duration=3:sample_rate=44100"), QStringLiteral("-ac"),
                QStringLiteral("2"), QStringLiteral("-af"), QStringLiteral("volume=0.6"),
                QStringLiteral("-c:a"), QStringLiteral("flac"), quiet}));
    // The two sources end to end as one track: its track gain is what the album gain should come
    // to.
    const QString joined = dir.filePath(QStringLiteral("joined.wav"));
    ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), loud, QStringLiteral("-i"), quiet,
                        QStringLiteral("-filter_complex"), QStringLiteral("[0:a][1:a]concat=n=2:v=0:a=1"),
                        QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), joined}));

    Quiet listener;
    StopFlag stop{false};
    BatchRequest req;
    req.inputs = {loud, quiet};
    QStringList none;
    req.choice = ParseFormatOptions(QStringLiteral("mp3"), none);
    req.outFolder = dir.filePath(QStringLiteral("out/"));
    req.programFolder = BinDir();
    req.jobs = 2;
    req.replayGain = ReplayGainMode::Album;
    const JobOutcome album = RunBatch(req, listener, stop);
    ASSERT_TRUE(album.Success());
    // The meters served the album gain; the items went out without them.
    for (const ItemResult& r : album.items)
        EXPECT_FALSE(r.loudness) << r.input.toStdString();

    for (const QString& name : {QStringLiteral("loud"), QStringLiteral("quiet")}) {
        const QString source = name == QLatin1String("loud") ? loud : quiet;
        double lufs = 0, peak = 0;
        ASSERT_TRUE(FfmpegLoudness(source, lufs, peak));
        const tags::TagSet got = tags::ReadTags(req.outFolder + name + QStringLiteral(".mp3"));
        // The gain is the distance to -18 LUFS: a source at -14.3 needs -3.7 dB. The tolerance
        // leaves room for FFmpeg's figure, printed with one decimal.
        EXPECT_NEAR(Number(got.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"))), -18.0 - lufs, 0.1)
            << qPrintable(name);
        EXPECT_NEAR(got.Value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).toDouble(), peak, 0.001)
            << qPrintable(name);
        EXPECT_TRUE(got.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")).endsWith(QLatin1String(" dB")));
    }
    const tags::TagSet a = tags::ReadTags(req.outFolder + QStringLiteral("loud.mp3"));
    const tags::TagSet b = tags::ReadTags(req.outFolder + QStringLiteral("quiet.mp3"));
    // Compared as text: both files must carry the very same album value. The track gains must
    // differ, or equal album values would prove little.
    EXPECT_EQ(a.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")),
              b.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")));
    EXPECT_NE(a.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")),
              b.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")));

    // The two joined, as one track into another form.
    req.inputs = {joined};
    req.choice = ParseFormatOptions(QStringLiteral("ogg"), none);
    req.replayGain = ReplayGainMode::Track;
    ASSERT_TRUE(RunBatch(req, listener, stop).Success());
    const tags::TagSet j = tags::ReadTags(req.outFolder + QStringLiteral("joined.ogg"));
    // Joining can add blocks that straddle the seam, and both values are rounded, so a small
    // difference is allowed.
    EXPECT_NEAR(Number(a.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"))),
                Number(j.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"))), 0.02);
    // The album's peak is the larger of its tracks' peaks, which is also the peak of the joined
    // file.
    EXPECT_NEAR(a.Value(QStringLiteral("REPLAYGAIN_ALBUM_PEAK")).toDouble(),
                j.Value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).toDouble(), 0.0001);
    // A run in track mode must leave the album field out.
    EXPECT_TRUE(j.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")).isEmpty());

    // Opus: R128 gains in Q7.8 against -23 LUFS, no ReplayGain fields.
    req.inputs = {loud, quiet};
    req.choice = ParseFormatOptions(QStringLiteral("opus"), none);
    req.replayGain = ReplayGainMode::Album;
    ASSERT_TRUE(RunBatch(req, listener, stop).Success());
    // Within one Q7.8 step of the reference meter; the album's blocks are its tracks' blocks.
    double albumLufs = 0;
    // Both paths in one call, so their blocks are gated together as an album.
    ASSERT_TRUE(ReferenceLoudness({loud, quiet}, albumLufs));
    for (const QString& name : {QStringLiteral("loud"), QStringLiteral("quiet")}) {
        double lufs = 0;
        ASSERT_TRUE(ReferenceLoudness({name == QLatin1String("loud") ? loud : quiet}, lufs));
        const tags::TagSet got = tags::ReadTags(req.outFolder + name + QStringLiteral(".opus"));
        bool ok = false;
        // The field is a whole number of 1/256 dB. At -14.3 LUFS the gain is -23 + 14.3 = -8.7 dB,
        // stored as about -2227. toInt rejects a missing or non-integer value, so that can't pass
        // as a gain of 0.
        const int track = got.Value(QStringLiteral("R128_TRACK_GAIN")).toInt(&ok);
        ASSERT_TRUE(ok) << qPrintable(name);
        EXPECT_LE(std::abs(track / 256.0 - (-23.0 - lufs)), 1.0 / 256) << qPrintable(name) << " " << lufs;
        const int album = got.Value(QStringLiteral("R128_ALBUM_GAIN")).toInt(&ok);
        ASSERT_TRUE(ok) << qPrintable(name);
        EXPECT_LE(std::abs(album / 256.0 - (-23.0 - albumLufs)), 1.0 / 256) << qPrintable(name);
        // Against the same measurement's ReplayGain fields (two decimals, -18 LUFS):
        // within one Q7.8 step and the fields' rounding.
        const tags::TagSet mp3 = tags::ReadTags(req.outFolder + name + QStringLiteral(".mp3"));
        // The reference levels lie 5 dB apart, so a ReplayGain of -3.70 dB corresponds to -8.70
        // here. The MP3s come from the first run and are still there because the later outputs
        // have other extensions.
        EXPECT_LE(
            std::abs(track / 256.0 - (Number(mp3.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"))) - 5.0)),
            1.0 / 256 + 0.005)
            << qPrintable(name);
        EXPECT_LE(
            std::abs(album / 256.0 - (Number(mp3.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"))) - 5.0)),
            1.0 / 256 + 0.005)
            << qPrintable(name);
        for (const tags::Field& f : got.Fields())
            EXPECT_FALSE(f.key.startsWith(QLatin1String("REPLAYGAIN"))) << qPrintable(f.key);
    }
    // Back to the joined file in track mode, so the FLAC result can be held against the same album
    // values as the OGG one.
    req.inputs = {joined};
    req.replayGain = ReplayGainMode::Track;

    // FLAC gets its fields from the tag layer after the audio.
    req.choice = ParseFormatOptions(QStringLiteral("flac"), none);
    ASSERT_TRUE(RunBatch(req, listener, stop).Success());
    const tags::TagSet f = tags::ReadTags(req.outFolder + QStringLiteral("joined.flac"));
    EXPECT_NEAR(Number(a.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"))),
                Number(f.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"))), 0.02);
    EXPECT_NEAR(a.Value(QStringLiteral("REPLAYGAIN_ALBUM_PEAK")).toDouble(),
                f.Value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).toDouble(), 0.0001);
}

// A 24-bit source into a 24-bit FLAC keeps every bit, and its gain is measured
// on those bits.
TEST(ReplayGain, DeepSourceKeepsEveryBitAndItsGain) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("deep.flac"));
    // Given s32 samples, FFmpeg's FLAC encoder writes 24-bit audio. At this amplitude the noise
    // spans about 65 steps of 16-bit audio but some 16,700 of 24-bit, so lost low bits would show
    // clearly.
    ASSERT_TRUE(
        Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("anoisesrc=color=white:amplitude=0.002:duration=3:seed=3:sample_rate=96000"),
                QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("flac"),
                QStringLiteral("-sample_fmt"), QStringLiteral("s32"), source}));
    Quiet listener;
    StopFlag stop{false};
    BatchRequest req;
    req.inputs = {source};
    // Asks for 24 bits explicitly, so the test doesn't rest on the default depth.
    QStringList options{QStringLiteral("--flac-bits"), QStringLiteral("24")};
    req.choice = ParseFormatOptions(QStringLiteral("flac"), options);
    req.outFolder = dir.filePath(QStringLiteral("out/"));
    req.programFolder = BinDir();
    req.replayGain = ReplayGainMode::Track;
    ASSERT_TRUE(RunBatch(req, listener, stop).Success());
    const QString out = req.outFolder + QStringLiteral("deep.flac");

    // Decodes to 32 bits, wide enough to show a difference in the lowest of the 24 bits. Returns
    // an empty array if FFmpeg can't be started.
    auto samples = [](const QString& path) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                 QStringLiteral("-f"), QStringLiteral("s32le"), QStringLiteral("-")});
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    };
    const QByteArray want = samples(source);
    // One second of stereo at 4 bytes a sample is 768,000 bytes, and the source lasts three.
    // Without this check two failed decodes would compare equal.
    ASSERT_GT(want.size(), 96000 * 2 * 4);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not megabytes of
    // samples.
    EXPECT_TRUE(samples(out) == want) << "the output's samples differ from the source's";

    // Noise this quiet has most of its detail below 16 bits.
    double lufs = 0;
    ASSERT_TRUE(ReferenceLoudness({source}, lufs));
    const tags::TagSet got = tags::ReadTags(out);
    // The tag has two decimals, so rounding takes up to 0.005 and leaves 0.001 for the meters
    // themselves. A gain measured on samples cut to 16 bits could drift further than that.
    EXPECT_NEAR(Number(got.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"))), -18.0 - lufs, 0.006);
}
