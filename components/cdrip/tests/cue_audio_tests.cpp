// CUE sheets over audio files (WAV, FLAC, APE, ...) read as discs.
#include "DiscImageFixture.h"
#include "ReadTrack.h"
#include <sonvale/text/Text.h>

#include <sonvale/apelib/ApeLib.h>
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/cdrip/CueSheet.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace sonvale::cdrip;
using sonvale::testing::AudioCueImage;
using sonvale::testing::AudioCueLayout;
using sonvale::testing::AudioTrackLayout;
using sonvale::testing::CueText;
using sonvale::testing::MakeAudioCueImage;
using sonvale::testing::ReadTrack;

// GoogleTest finds PrintTo through the namespace of the argument's type, so this overload has to
// stand where Qt declares QString, also when Qt is built with a namespace of its own. It makes a
// failed comparison show readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

bool Ffmpeg(const QStringList& args) {
    QProcess p;
    // -y overwrites an existing output; without it ffmpeg would ask, and nobody answers here.
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    // False when ffmpeg cannot be started, takes longer than 60 seconds or reports an error. The
    // exit code is looked at only once the process has finished.
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

bool ToFlac(const QString& wav, const QString& out) {
    return Ffmpeg({"-i", wav, out});
}

bool ToApe(const QString& wav, const QString& out) {
    // CompressFile returns a status with 0 for success; the comparison turns it into the bool that
    // layout.encode expects, as ToFlac gives.
    return sonvale::apelib::CompressFile(QFile::encodeName(wav).constData(),
                                         QFile::encodeName(out).constData(), sonvale::apelib::kLevelNormal,
                                         nullptr, nullptr, nullptr) == 0;
}

std::shared_ptr<DiscSource> Image(const QString& path) {
    return std::make_shared<DiscSource>(DiscSource{path, true, false});
}

struct ImageCase {
    // Also the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // Chooses the encoder in the test body as well as the file's ending.
    const char* extension;
    bool filePerTrack;
    std::vector<AudioTrackLayout> tracks;
    int extraFrames;
    CueText text;
};

// Without this GoogleTest would print the parameter as raw bytes, pointers included.
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

// Chinese text on purpose: ASCII reads the same in UTF-8 and GBK, so it could not show that a
// sheet was decoded wrongly.
const QString kArtist = QStringLiteral("王菲");
const QString kAlbum = QStringLiteral("唱游 (1998)");

std::vector<AudioTrackLayout> Tracks(std::vector<AudioTrackLayout> t) {
    // Between them the titles bring a comma, accented letters and quotation marks inside a quoted
    // value, each of which a sheet parser can trip over.
    const QString titles[] = {QStringLiteral("开始游戏"), QStringLiteral("Nocturne, à la française"),
                              QStringLiteral("当时的月亮"), QStringLiteral("Track \"4\"")};
    // Titles repeat after the fourth track. The test body looks up the first two by their text, so
    // a case needs at least two tracks.
    for (size_t i = 0; i < t.size(); ++i)
        t[i].title = titles[i % 4];
    return t;
}

} // namespace

class AudioCue : public ::testing::TestWithParam<ImageCase> {
protected:
    // GoogleTest builds a new fixture for each parameter, so the cases never see each other's
    // files.
    QTemporaryDir dir;
};

// Writes one disc twice, as a sheet over audio files and as a CUE/BIN twin, and holds the first
// against both the twin's ids and the PCM the fixture kept in memory. The order matters in one
// place: the table is read before a file is moved away.
TEST_P(AudioCue, TracksReadExactlyWithTheDiscIdOfTheSameBinImage) {
    const ImageCase& c = GetParam();
    AudioCueLayout layout;
    layout.tracks = Tracks(c.tracks);
    layout.filePerTrack = c.filePerTrack;
    layout.extraFrames = c.extraFrames;
    layout.extension = QString::fromLatin1(c.extension);
    // "wav" matches neither branch and keeps the layout's default for encode.
    if (layout.extension == QLatin1String("ape"))
        layout.encode = ToApe;
    else if (layout.extension != QLatin1String("wav"))
        layout.encode = ToFlac; // FFmpeg picks the lossless codec (FLAC, WavPack, TTA) by the extension
    layout.text = c.text;
    layout.performer = kArtist;
    layout.album = kAlbum;
    layout.genre = QStringLiteral("流行");
    layout.date = QStringLiteral("1998");
    const AudioCueImage img = MakeAudioCueImage(dir.path(), layout);
    // Stops here if an encoder failed, instead of letting it show up later as an unreadable disc.
    for (const QString& f : img.audioFiles)
        ASSERT_TRUE(QFile::exists(f)) << f.toStdString();

    EXPECT_TRUE(IsAudioCue(img.cueFile));
    EXPECT_FALSE(IsAudioCue(img.binCueFile));
    const CdDriveList list(false, {img.cueFile});
    // The image is expected at index DriveCount(): indices end at the count, not one below it.
    const CdDrive& drive = list.Drive(list.DriveCount());
    EXPECT_EQ(Text(drive.DriveName()), QStringLiteral("[镜像] album.cue"));
    ASSERT_TRUE(drive.IsReady());
    const CdToc toc = drive.Toc();
    ASSERT_NE(toc.DiscPresent(), 0) << Text(toc.ReadError()).toStdString();
    ASSERT_EQ(toc.EntryCount(), int(c.tracks.size()));
    // Lossless files already in CD format give no note; the conversion test at the end covers the
    // images that do.
    EXPECT_TRUE(Text(toc.ImageNote()).isEmpty()) << Text(toc.ImageNote()).toStdString();

    // The same disc burned from a CUE/BIN: same offsets, so a lookup finds it.
    const CdToc twin = CdToc::Read(Image(img.binCueFile));
    ASSERT_NE(twin.DiscPresent(), 0) << Text(twin.ReadError()).toStdString();
    EXPECT_EQ(toc.CddbQueryCommand(), twin.CddbQueryCommand());
    EXPECT_EQ(toc.DiscId(), twin.DiscId());

    QByteArray joined;
    // Entries count from 1, img.trackPcm from 0, hence the i - 1 below.
    for (int i = 1; i <= toc.EntryCount(); ++i) {
        SCOPED_TRACE(i);
        const CdTocEntry& e = toc.Entry(i);
        EXPECT_EQ(e.Number(), i);
        EXPECT_EQ(e.ByteSize(), img.trackPcm[size_t(i - 1)].size());
        const QByteArray got = ReadTrack(e);
        EXPECT_EQ(got.size(), img.trackPcm[size_t(i - 1)].size());
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both tracks' bytes on a
        // mismatch.
        EXPECT_TRUE(got == img.trackPcm[size_t(i - 1)]) << "PCM differs";
        joined += got;
    }
    // Out of order as well: a track before the one read last.
    EXPECT_TRUE(ReadTrack(toc.Entry(1)) == img.trackPcm[0]);
    // A file gone after the table was read: the reader does not start and says why.
    {
        // The last file holds the last track in both layouts, being the only file when there is
        // one for the whole disc. The table is not read again, so it is the reader that has to
        // notice the loss.
        const QString moved = img.audioFiles.back() + QStringLiteral(".away");
        ASSERT_TRUE(QFile::rename(img.audioFiles.back(), moved));
        CdTrackReader reader;
        reader.SetEntry(toc.Entry(toc.EntryCount()));
        EXPECT_FALSE(reader.Start());
        EXPECT_TRUE(Text(reader.Error()).contains(QFileInfo(img.audioFiles.back()).fileName()))
            << Text(reader.Error()).toStdString();
        QFile::rename(moved, img.audioFiles.back());
    }

    // Nothing lost or repeated: without the generated gaps the tracks are the
    // files' audio, the last one padded with silence to a whole sector.
    int generated = 0;
    // Generated gaps are in no audio file, so their presence rules out the byte comparison below.
    // WavPerTrackGeneratedGaps sums to 30 + 75 = 105 and skips it.
    for (size_t t = 1; t < c.tracks.size(); ++t)
        generated += c.tracks[t].generatedPregap;
    if (generated == 0) {
        // Audio ahead of the first track's INDEX 01 is in the file but belongs to no track, so it
        // is put back in front. A first pregap of 40 sectors gives 40 * 2352 = 94080 bytes.
        const QByteArray leading = img.discPcm.left(c.tracks[0].pregap * kBytesPerSector);
        const QByteArray all = leading + joined;
        // Has to hold before the size difference and the cuts below mean anything, hence ASSERT.
        ASSERT_GE(all.size(), img.discPcm.size());
        EXPECT_LT(all.size() - img.discPcm.size(), kBytesPerSector);
        EXPECT_TRUE(all.left(img.discPcm.size()) == img.discPcm);
        // As many zero bytes as there are bytes in the tail: the padding is pure silence. With no
        // padding both sides are 0.
        EXPECT_EQ(all.mid(img.discPcm.size()).count('\0'), all.size() - img.discPcm.size());
    }

    // The sheet's names.
    const CdDiscText& text = toc.Text();
    EXPECT_EQ(text.performer, kArtist);
    EXPECT_EQ(text.title, kAlbum);
    EXPECT_EQ(text.genre, QStringLiteral("流行"));
    EXPECT_EQ(text.date, QStringLiteral("1998"));
    ASSERT_NE(text.Track(1), nullptr);
    EXPECT_EQ(text.Track(1)->title, QStringLiteral("开始游戏"));
    EXPECT_EQ(text.Track(2)->title, QStringLiteral("Nocturne, à la française"));
    // One past the last track gives null, not an empty entry: Track(4) on a disc of three.
    EXPECT_EQ(text.Track(int(c.tracks.size()) + 1), nullptr);
}

// The cases mix container, one file or one per track, pregaps, leftover frames and sheet encoding,
// rather than trying every combination. In a track's braces come its sectors, then the pregap,
// then the generated pregap.
INSTANTIATE_TEST_SUITE_P(
    Images, AudioCue,
    ::testing::Values(
        ImageCase{"WavOneFile", "wav", false, {{75}, {113}, {90}}, 0, CueText::Utf8},
        ImageCase{"FlacOneFilePregapsGbk", "flac", false, {{80, 20}, {113, 37}, {90, 75}}, 0, CueText::Gbk},
        ImageCase{"FlacPerTrackPregapsBom", "flac", true, {{80}, {113, 37}, {90, 10}}, 0, CueText::Utf8Bom},
        ImageCase{"ApeOneFileRemainder", "ape", false, {{75}, {60, 15}}, 300, CueText::Gbk},
        ImageCase{
            "WavPerTrackGeneratedGaps", "wav", true, {{75}, {60, 15, 30}, {50, 0, 75}}, 0, CueText::Utf8},
        ImageCase{"FlacHiddenFirstPregapRemainder", "flac", false, {{70, 40}, {60}}, 587, CueText::Utf8},
        ImageCase{"WavPackOneFile", "wv", false, {{75}, {80, 20}}, 0, CueText::Utf8},
        ImageCase{"TtaPerTrack", "tta", true, {{75}, {80, 20}}, 100, CueText::Gbk}),
    [](const ::testing::TestParamInfo<ImageCase>& i) { return std::string(i.param.name); });

class AudioCueSheet : public ::testing::Test {
protected:
    // A one-file WAV image of three tracks, then the sheet replaced by text.
    QString Sheet(const QString& text, const QByteArray& raw = {}) {
        // Each call writes the image anew into the same folder, so a case starts with a good
        // album.wav, while other files put there stay.
        AudioCueLayout layout;
        // 225 sectors in all, which at 75 a second is 00:03:00; the sheets below are written
        // against that length.
        layout.tracks = {{75}, {75}, {75}};
        const AudioCueImage img = MakeAudioCueImage(dir.path(), layout);
        QFile f(img.cueFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A non-empty raw is written byte for byte in place of text. The file closes when f goes
        // out of scope, so the sheet is complete before the caller reads it.
        f.write(raw.isEmpty() ? text.toUtf8() : raw);
        return img.cueFile;
    }
    QTemporaryDir dir;
};

TEST_F(AudioCueSheet, UnusableSheetsNameTheLineAndOfferNoDisc) {
    struct Case {
        const char* what;
        const char* sheet;
        const char* where; // expected start of the error
        const char* says;
    };
    // Times are minutes:seconds:frames with 75 frames a second. In "decreasing", 00:00:50 is
    // sector 50 after an INDEX 00 at 85; in "past the end", 00:03:00 is sector 225, the first one
    // beyond the audio. A track lacking INDEX 01 is reported at its TRACK line, and a sheet
    // without tracks has no line to name.
    const Case cases[] = {
        {"missing file", "TITLE x\nFILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         "album.cue 第 2 行", "gone.wav"},
        {"no tracks", "PERFORMER \"a\"\nFILE \"album.wav\" WAVE\n", "album.cue: ", "没有音轨"},
        {"decreasing",
         "FILE \"album.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
         "  INDEX 01 00:01:00\n TRACK 03 AUDIO\n  INDEX 00 00:01:10\n  INDEX 01 00:00:50\n",
         "album.cue 第 8 行", "00:00:50"},
        {"pregap before previous track",
         "FILE \"album.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:01:00\n"
         " TRACK 02 AUDIO\n  INDEX 00 00:00:70\n  INDEX 01 00:02:00\n",
         "album.cue 第 5 行", "重叠"},
        {"same start",
         "FILE \"album.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:01:00\n TRACK 02 AUDIO\n"
         "  INDEX 01 00:01:00\n",
         "album.cue 第 5 行", "重叠"},
        {"past the end",
         "FILE \"album.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
         "  INDEX 01 00:03:00\n",
         "album.cue 第 5 行", "超出"},
        {"no index 01",
         "FILE \"album.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
         "  INDEX 00 00:01:00\n",
         "album.cue 第 4 行", "INDEX 01"},
        {"bad time", "FILE \"album.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:61:00\n", "album.cue 第 3 行",
         "INDEX"},
        {"data track", "FILE \"album.wav\" WAVE\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n",
         "album.cue 第 2 行", "MODE1/2352"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString cue = Sheet(QString::fromUtf8(c.sheet));
        const CdToc toc = CdToc::Read(Image(cue));
        EXPECT_EQ(toc.DiscPresent(), 0);
        EXPECT_EQ(toc.EntryCount(), 0);
        EXPECT_EQ(toc.CddbQueryCommand(), QString::fromLatin1(kNoDiscQuery));
        // The start pins sheet and line, the word checked next pins the cause, so an error raised
        // for another reason does not pass.
        EXPECT_TRUE(Text(toc.ReadError()).startsWith(QString::fromUtf8(c.where)))
            << Text(toc.ReadError()).toStdString();
        EXPECT_TRUE(Text(toc.ReadError()).contains(QString::fromUtf8(c.says)))
            << Text(toc.ReadError()).toStdString();
    }
}

TEST_F(AudioCueSheet, FileNamesAreFoundDespiteCaseAndExtension) {
    // The folder holds album.wav.
    const QString one =
        QStringLiteral(" TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n");
    // Wrong case, wrong extension, both at once, and a path through a folder this test never
    // creates.
    for (const char* named : {"ALBUM.WAV", "album.flac", "Album.APE", "sub/../album.wav"}) {
        SCOPED_TRACE(named);
        const QString cue = Sheet(QStringLiteral("FILE \"%1\" WAVE\n").arg(QString::fromLatin1(named)) + one);
        const CdToc toc = CdToc::Read(Image(cue));
        EXPECT_EQ(toc.EntryCount(), 2) << Text(toc.ReadError()).toStdString();
    }
    // Two files that could be meant: neither is taken.
    const QString cue = Sheet(QStringLiteral("FILE \"album.flac\" WAVE\n") + one);
    // Copied only after the loop: with a second album.* in the folder, "album.flac" above would
    // have been ambiguous too.
    QFile::copy(dir.path() + QStringLiteral("/album.wav"), dir.path() + QStringLiteral("/album.ape"));
    const CdToc toc = CdToc::Read(Image(cue));
    EXPECT_EQ(toc.DiscPresent(), 0);
    EXPECT_TRUE(Text(toc.ReadError()).contains(QStringLiteral("album.flac")))
        << Text(toc.ReadError()).toStdString();
}

TEST(CueText, Utf8ThenGbkThenLatin1) {
    const QString chinese = QStringLiteral("TITLE \"菊花台\"");
    EXPECT_EQ(DecodeCueText(chinese.toUtf8()), chinese);
    EXPECT_EQ(DecodeCueText("\xEF\xBB\xBF" + chinese.toUtf8()), chinese);
    EXPECT_EQ(DecodeCueText(sonvale::testing::EncodeCueText(chinese, CueText::Gbk)), chinese);
    // WriteBom is needed because the encoder writes no byte order mark by default, and the mark is
    // what tells these bytes are UTF-16.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    EXPECT_EQ(DecodeCueText(utf16.encode(chinese)), chinese);
    // Bytes that are neither UTF-8 nor GB18030 (0xFF never starts a GB18030 character).
    const QString latin = QStringLiteral("TITLE \"Caf\u00e9 \u00ff\"");
    EXPECT_EQ(DecodeCueText(latin.toLatin1()), latin);
}

TEST_F(AudioCueSheet, ImagesThatAreNotCdAudioAreConvertedAndSaySo) {
    struct Case {
        const char* ext;
        QStringList codec;
        const char* says;
    };
    // The FLAC case is lossless but 48000 Hz mono, so its note speaks of conversion; for the other
    // two the note must say that the source is lossy.
    const Case cases[] = {
        {"flac", {"-ar", "48000", "-ac", "1", "-c:a", "flac"}, "转换为 44100 Hz"},
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, "有损"},
        {"ogg", {"-c:a", "libvorbis"}, "有损"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // A folder for each round, so one case's files cannot be taken for another's.
        QTemporaryDir sub;
        AudioCueLayout layout;
        layout.tracks = {{150}, {150}};
        layout.extension = QString::fromLatin1(c.ext);
        layout.fileType = QStringLiteral("MP3");
        const QStringList codec = c.codec;
        layout.encode = [codec](const QString& wav, const QString& out) {
            return Ffmpeg(QStringList{"-i", wav} + codec + QStringList{out});
        };
        const AudioCueImage img = MakeAudioCueImage(sub.path(), layout);
        const CdToc toc = CdToc::Read(Image(img.cueFile));
        ASSERT_EQ(toc.EntryCount(), 2) << Text(toc.ReadError()).toStdString();
        EXPECT_TRUE(Text(toc.ImageNote()).contains(QString::fromUtf8(c.says)))
            << Text(toc.ImageNote()).toStdString();
        // The second track starts where the sheet says; a lossy file's length is
        // the container's estimate, which may count the encoder's padding.
        EXPECT_EQ(toc.Entry(2).FirstSector(), 150);
        // 6 sectors are 80 ms, or 3528 sample frames at 44100 Hz.
        EXPECT_NEAR(toc.Entry(2).SectorCount(), 150, 6);
        const QByteArray pcm = ReadTrack(toc.Entry(1));
        // Exact even for lossy files, since the first track ends where the second starts: 150 *
        // 2352 = 352800 bytes.
        EXPECT_EQ(pcm.size(), 150 * kBytesPerSector);
        // A tone, not silence: the decoded audio made it through the conversion.
        EXPECT_LT(pcm.count('\0'), pcm.size() / 4);
    }
}
