// sonvale-cli drives, cddb-query and rip, run as a user runs them: from a
// program folder of their own with cdrip.ini and General.ini beside them.
#include "ArTestServer.h"
#include "CddbTestServer.h"
#include "DiscImageFixture.h"
#include "KillMoments.h"
#include "MbFixture.h"
#include "TestSignal.h"

#include <sonvale/cdrip/AccurateRip.h>
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/cdrip/MusicBrainzDiscId.h>
#include <sonvale/tags/TagSet.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkProxy>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using sonvale::testing::CddbTestServer;
using sonvale::testing::DiesAt;
using sonvale::testing::DiscImage;
using sonvale::testing::KillMoment;
using sonvale::testing::KillMoments;
using sonvale::testing::MakeDiscImage;

namespace {

// What one run of the tool left behind. code is -1 after a crash or a kill, a value none of the
// tests expects, so a crash cannot pass for a usage error or a failed rip.
struct ToolRun {
    int code = -1;
    QString out, err;
};

// Gives each test a temporary program folder with the tool, its plugin and library, both ini files
// and a three-track image, and a CDDB server living in the test process. That server answers only
// while this thread handles events, so a run that needs it must go through Tool(). The out folder
// is only a path here: the tool has to create it, and some tests check that it did not.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        program = dir.path() + QStringLiteral("/program/");
        // Makes the program folder and its plugins folder in one go. It must come before the
        // copies, since QFile::copy creates no folders.
        QDir().mkpath(program + QStringLiteral("plugins"));
        const QString bin = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        for (const char* f : {"sonvale-cli", "plugins/TarvoWaveDataWriter.so", "WAVStream.dll"})
            QFile::copy(bin + QString::fromLatin1(f), program + QString::fromLatin1(f));
        // The copy needs the execute bit for its owner, or QProcess could not start it.
        QFile::setPermissions(program + QStringLiteral("sonvale-cli"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Lengths are in CD sectors, 75 to the second: 1 s, 1.2 s and 0.8 s. The times and byte
        // counts expected in the tests below follow from these three numbers.
        img = MakeDiscImage(program + QStringLiteral("images"), {75, 90, 60});
        QFile ini(program + QStringLiteral("cdrip.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The path is relative to the program folder. The tool inherits the working directory of
        // the test process, so drive 1 is found only if the path is resolved from the program
        // folder and not from the current directory.
        ini.write("[Images]\nImage1=images/disc.cue\n");
        ini.close();
        QFile general(program + QStringLiteral("General.ini"));
        ASSERT_TRUE(general.open(QIODevice::WriteOnly));
        // The server's port is chosen by the system when it starts to listen, so this file can
        // only be written at run time. User and Host come back in the hello part of the CDDB
        // query, where a test looks for them.
        general.write(QStringLiteral("[FreeDB]\nServer=%1\nUser=tester\nHost=example.org\n")
                          .arg(server.Base())
                          .toUtf8());
        general.close();
        out = dir.path() + QStringLiteral("/out");
    }
    // Runs the tool to its end and returns its status and both output streams. The arguments go to
    // the process as a list, without a shell, so spaces, quotes and percent signs arrive as
    // written. There is no time limit: the loop lasts as long as the tool does.
    ToolRun Tool(const QStringList& args) {
        QProcess p;
        p.start(program + QStringLiteral("sonvale-cli"), args);
        // The loopback server answers from this thread while the tool runs.
        // The end of the tool may be noticed inside processEvents, after which
        // waitForFinished answers false for good: ask the state as well.
        while (p.state() != QProcess::NotRunning && !p.waitForFinished(10))
            QCoreApplication::processEvents();
        return ToolRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                       QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
    }
    // The files but the rip's log, which goes beside the tracks.
    QStringList TracksUnder(const QString& folder) const {
        // Only names ending in .log are dropped. A cover, a CUE sheet or a playlist still counts,
        // which is why the MusicBrainz test finds cover.jpg in this list.
        QStringList files = FilesUnder(folder);
        files.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".log")); });
        return files;
    }
    // Lists the files below a folder, at any depth, as sorted paths relative to it. Hidden files
    // are left out, and a folder that does not exist gives an empty list. Pass the folder without
    // a slash at its end: for "/t/out" the file "/t/out/a/b.wav" becomes "a/b.wav", because size +
    // 1 characters are cut to take the separator too.
    QStringList FilesUnder(const QString& folder) const {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(folder.size() + 1);
        // The directory gives its entries in no fixed order; sorting by character code lets the
        // tests compare whole lists.
        files.sort();
        return files;
    }
    // Deletes the folder with everything in it when the fixture object goes, so nothing passes
    // from one test to the next.
    QTemporaryDir dir;
    QString program, out;
    DiscImage img;
    CddbTestServer server;
};

} // namespace

TEST_F(Cli, DrivesListsTheImageOfCdripIni) {
    const ToolRun r = Tool({QStringLiteral("drives")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The expected query is worked out by the library from the same image, so no disc id is
    // written into the test; a change to the fixture's track lengths changes both sides.
    const auto toc = sonvale::cdrip::CdToc::Read(
        std::make_shared<sonvale::cdrip::DiscSource>(sonvale::cdrip::DiscSource{img.cueFile, true, false}));
    EXPECT_TRUE(r.out.contains(QStringLiteral("[镜像] disc.cue"))) << r.out.toStdString();
    // Tracks 1 and 2 take 75 + 90 = 165 frames, which is 2 seconds and 15 frames, so track 3
    // starts at 00:02.15. Its own 60 frames stay below one second: 00:00.60.
    EXPECT_TRUE(r.out.contains(QStringLiteral("   03  起始 00:02.15  长度 00:00.60"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(toc.CddbQueryCommand())) << r.out.toStdString();
}

// --json: standard output holds one JSON object a line and nothing else, the
// lines for people go to standard error, and the exit status stays.
TEST_F(Cli, DrivesAndRipSpeakJsonLines) {
    // Parses each line of the output by itself. SkipEmptyParts drops the empty piece after the
    // last line break. A line that is no JSON object fails the test but still adds an empty
    // object, so the counts checked afterwards remain the number of lines.
    const auto lines = [](const QString& out) {
        QList<QJsonObject> objects;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
            EXPECT_TRUE(doc.isObject()) << line.toStdString();
            objects << doc.object();
        }
        return objects;
    };
    ToolRun r = Tool({QStringLiteral("drives"), QStringLiteral("--json")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QList<QJsonObject> objects = lines(r.out);
    // An ASSERT, since objects[0] below must not be reached with an empty list.
    ASSERT_EQ(objects.size(), 1) << r.out.toStdString();
    EXPECT_EQ(objects[0].value(QStringLiteral("drive")).toInt(), 1);
    EXPECT_TRUE(objects[0].value(QStringLiteral("image")).toBool());
    const QJsonArray tracks = objects[0].value(QStringLiteral("tracks")).toArray();
    ASSERT_EQ(tracks.size(), 3);
    EXPECT_EQ(tracks[2].toObject().value(QStringLiteral("length")).toString(), QStringLiteral("00:00.60"));
    // Here bytes means raw audio: 60 sectors of 2352 bytes are 141120, with no file header
    // counted.
    EXPECT_EQ(tracks[2].toObject().value(QStringLiteral("bytes")).toInteger(), 60 * 2352);

    r = Tool({QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile, QStringLiteral("--tracks=1,3"),
              QStringLiteral("--json"), QStringLiteral("--out"), out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.isEmpty()) << "the disc and the files for people";
    objects = lines(r.out);
    // One object for each of the two chosen tracks, in front of one for the summary. The loop
    // below therefore looks at the first two, and objects[2] must be the summary.
    ASSERT_EQ(objects.size(), 3) << r.out.toStdString();
    for (int i = 0; i < 2; ++i) {
        const QString output = objects[i].value(QStringLiteral("output")).toString();
        EXPECT_EQ(objects[i].value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        // For a ripped track bytes is the size of the finished file on disk, header included,
        // unlike the raw length in the drive list above.
        EXPECT_EQ(objects[i].value(QStringLiteral("bytes")).toInteger(), QFileInfo(output).size())
            << output.toStdString();
        EXPECT_TRUE(output.startsWith(out)) << output.toStdString();
    }
    EXPECT_TRUE(objects[2].value(QStringLiteral("summary")).toBool());
    EXPECT_EQ(objects[2].value(QStringLiteral("done")).toInt(), 2);
    EXPECT_EQ(TracksUnder(out).size(), 2);
    EXPECT_EQ(FilesUnder(out).size(), 3) << "the tracks and the log";
}

// The server offers two inexact matches but knows only the second one's tracks. A tool that
// ignored --match would ask for rock 11111111, get the 500 answer and print none of the names
// expected here.
TEST_F(Cli, CddbQueryAndRipNameTracksFromTheServerOfGeneralIni) {
    server.handler = [](const QByteArray& target) -> QByteArray {
        if (target.contains("cddb+query"))
            return "211 Found inexact matches\r\nrock 11111111 Wrong / One\r\nmisc 22222222 Singer / "
                   "Record\r\n.\r\n";
        // The lines of this answer end in LF alone while those of the query answer end in CR LF,
        // so the tool has to take both.
        if (target.contains("cddb+read+misc+22222222"))
            return "210 misc 22222222\nTTITLE0=First\nTTITLE1=Second\nTTITLE2=Third\n.\n";
        return "500 Unexpected\r\n";
    };
    ToolRun r = Tool({QStringLiteral("cddb-query"), QStringLiteral("--drive"), QStringLiteral("1"),
                      QStringLiteral("--match"), QStringLiteral("2")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("艺术家: Singer"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("  03  Third"))) << r.out.toStdString();
    ASSERT_FALSE(server.targets.isEmpty());
    // Only the end of the target is compared, as its start carries the disc's own numbers. The
    // hello part joins the user and host of General.ini with the program's name and version by
    // plus signs. front() is the first request of the run, the query that comes before the read.
    EXPECT_TRUE(server.targets.front().endsWith("&hello=tester+example.org+Sonvale+5.0&proto=6"));

    // Options take their value after "=" as well as in the next word.
    r = Tool({QStringLiteral("rip"), QStringLiteral("--image=") + img.cueFile, QStringLiteral("--tracks=1,3"),
              QStringLiteral("--format"), QStringLiteral("ogg"), QStringLiteral("--cddb"),
              QStringLiteral("--match=2"), QStringLiteral("--genre"), QStringLiteral("Pop"),
              QStringLiteral("--out=") + out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    // Tracks 1 and 3 were asked for, so Second is absent. Artist and album from the chosen match
    // make the two folders, and the log takes the album's name.
    EXPECT_EQ(FilesUnder(out), (QStringList{QStringLiteral("Singer/Record/First.ogg"),
                                            QStringLiteral("Singer/Record/Record.log"),
                                            QStringLiteral("Singer/Record/Third.ogg")}));
}

// --name: the files as the template says, with the track number first.
TEST_F(Cli, RipNamesFilesByATemplate) {
    // The template has no artist field, so the artist given here must not turn up as a folder: the
    // files go straight into the album's folder.
    const ToolRun r = Tool({QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile,
                            QStringLiteral("--artist"), QStringLiteral("歌手"), QStringLiteral("--album"),
                            QStringLiteral("专辑"), QStringLiteral("--name"),
                            QStringLiteral("%album%/%tracknumber% - %title%"), QStringLiteral("--out"), out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    const QStringList files = TracksUnder(out);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_TRUE(FilesUnder(out).contains(QStringLiteral("专辑/专辑.log")));
    // The number is padded to two digits, so the sorted list is also in track order: i = 0 expects
    // "01 - " after the album folder, i = 1 expects "02 - ".
    for (int i = 0; i < files.size(); ++i)
        EXPECT_TRUE(files[i].startsWith(QStringLiteral("专辑/%1 - ").arg(i + 1, 2, 10, QLatin1Char('0'))))
            << files[i].toStdString();
    // One known and one unknown field: the message must name the unknown one, and the status is 2,
    // as for other mistakes on the command line.
    const ToolRun bad = Tool({QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile,
                              QStringLiteral("--name"), QStringLiteral("%tracknumber% %song%")});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("unknown field %song%"))) << bad.err.toStdString();
}

// Runs the tool once for each way to fail. Status 2 goes with a command that cannot be carried out
// as written, such as a track the disc lacks, an unknown format or no drive named; status 1 goes
// with a sound command that fails on the disc, the file system or the server.
TEST_F(Cli, FailuresGiveTheirExitCodeAndMessage) {
    server.handler = [](const QByteArray&) { return QByteArray("500 Unknown developer email\r\n"); };
    // An image made with an empty list of audio tracks, for the case where there is nothing to
    // rip.
    const DiscImage data = MakeDiscImage(dir.path() + QStringLiteral("/data"), {}, 200);
    // A plain file standing where a folder is wanted: "/file/sub" cannot be created below it,
    // whatever rights the user running the tests has.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // One command line with the exit status it must give and a piece of the text it must print.
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile, QStringLiteral("--tracks"),
          QStringLiteral("9")},
         2,
         "the disc has no audio track 9"},
        {{QStringLiteral("rip"), QStringLiteral("--image"), data.cueFile}, 1, "没有可供您抓取的音轨"},
        {{QStringLiteral("rip"), QStringLiteral("--image"), dir.path() + QStringLiteral("/none.cue")},
         1,
         "找不到光盘镜像"},
        {{QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile, QStringLiteral("--tracks"),
          QStringLiteral("1"), QStringLiteral("--out"), dir.path() + QStringLiteral("/file/sub")},
         1,
         "无法创建文件夹"},
        {{QStringLiteral("rip"), QStringLiteral("--format"), QStringLiteral("wv")}, 2, "wv"},
        {{QStringLiteral("cddb-query"), QStringLiteral("--image"), img.cueFile},
         1,
         "Unknown developer email"},
        {{QStringLiteral("cddb-query")}, 2, "--drive N or --image FILE"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(u' ').toStdString() << "\n" << r.err.toStdString();
        // Both streams are joined, so the table does not say which of the two a message belongs
        // to.
        EXPECT_TRUE((r.err + r.out).contains(QString::fromUtf8(c.message)))
            << c.args.join(u' ').toStdString() << "\n"
            << r.err.toStdString() << r.out.toStdString();
    }
    EXPECT_TRUE(FilesUnder(dir.path() + QStringLiteral("/file")).isEmpty());
}

// Two rips of one image started together into one folder: every track of
// both rips gets its own file, holding that track's audio, under the name the
// rip reports.
TEST_F(Cli, TwoRipsTogetherNeverReplaceEachOthersFiles) {
    for (const char* format : {"wav", "mp3"}) {
        SCOPED_TRACE(format);
        // Each format has a folder of its own, so the second pass starts empty and the counts at
        // the end hold for one format alone.
        const QString folder = out + u'/' + QString::fromLatin1(format);
        std::vector<std::unique_ptr<QProcess>> rips;
        // Both processes are started before either is waited for; otherwise they would not compete
        // for the same names. They are held by pointer because a QProcess can be neither copied
        // nor moved.
        for (int k = 0; k < 2; ++k) {
            rips.push_back(std::make_unique<QProcess>());
            rips.back()->start(program + QStringLiteral("sonvale-cli"),
                               {QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile,
                                QStringLiteral("--format"), QString::fromLatin1(format),
                                QStringLiteral("--out"), folder});
        }
        QStringList reported;
        for (auto& p : rips) {
            // This wait handles no events of the test's own server, unlike Tool(), so the command
            // lines above must not ask for a CDDB lookup.
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString text = QString::fromUtf8(p->readAllStandardOutput());
            EXPECT_EQ(p->exitCode(), 0) << text.toStdString() << p->readAllStandardError().toStdString();
            QStringList written;
            // The tool reports a finished file on a line of two spaces and its full path. mid(2)
            // takes the spaces off, and lines about other things do not match the folder.
            for (const QString& line : text.split(u'\n'))
                if (line.startsWith(QStringLiteral("  ") + folder))
                    written << line.mid(2);
            ASSERT_EQ(written.size(), 3) << text.toStdString();
            for (size_t t = 0; t < 3; ++t) {
                const QString& name = written[static_cast<int>(t)];
                // reported grows over both processes, so a name is caught whether one rip repeats
                // it or the second rip claims a file of the first.
                EXPECT_FALSE(reported.contains(name)) << "both rips said they wrote " << name.toStdString();
                reported << name;
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
                const QByteArray bytes = f.readAll();
                // The audio of these WAV files begins at byte 46, and from there it must equal the
                // PCM of track t. This relies on the names being reported in track order. MP3 is
                // lossy and cannot be compared with the source, so there only a size above 1000
                // bytes is asked for.
                if (QString::fromLatin1(format) == QStringLiteral("wav"))
                    EXPECT_TRUE(bytes.mid(46, img.trackPcm[t].size()) == img.trackPcm[t])
                        << name.toStdString() << " holds another track";
                else
                    EXPECT_GT(bytes.size(), 1000) << name.toStdString();
            }
        }
        // The paths are made absolute like the reported ones, and both lists are sorted, so one
        // comparison finds a file nobody reported as well as a reported file that is gone. Two
        // rips of three tracks make six.
        QStringList files = TracksUnder(folder);
        for (QString& f : files)
            f = folder + u'/' + f;
        reported.sort();
        EXPECT_EQ(reported, files);
        EXPECT_EQ(files.size(), 6);
        // Each rip's own log: neither replaced the other's.
        EXPECT_EQ(FilesUnder(folder).size() - files.size(), 2);
    }
}

namespace {

// The format tags of a file as ffprobe reads them, keys in lower case.
QMap<QString, QString> Tags(const QString& file) {
    // If ffprobe cannot be run or finds no tags the map stays empty, and the callers then fail on
    // the empty values they read from it.
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_entries", "format_tags", "-of", "flat=s=_", file});
    p.waitForFinished(30000);
    QMap<QString, QString> tags;
    // A line looks like format_tags_TITLE="Pop". The prefix is 12 characters and the first "=" is
    // at 17, so the key is the 5 characters between, put in lower case, and the value is the rest
    // without its quotes. A later "=" stays in the value; quotes inside a value are lost.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const int eq = line.indexOf(u'=');
        if (line.startsWith(QLatin1String("format_tags_")) && eq > 0)
            tags[line.mid(12, eq - 12).toLower()] = line.mid(eq + 1).remove(u'"');
    }
    return tags;
}

} // namespace

// Reads the first 10 bytes, the length of an ID3v2 header. A file that cannot be opened gives an
// empty array, which fails the prefix checks made on it.
static QByteArray ReadHead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(10) : QByteArray();
}

// A whole-disc FLAC with its CUE sheet, ripped to MP3 as a disc: one tagged
// file per track named from the sheet; a broken sheet names its line.
TEST_F(Cli, RipOfACueOverFlacGivesTaggedMp3s) {
    sonvale::testing::AudioCueLayout layout;
    // The second title has a comma and spaces, which must come through unchanged in the tag and in
    // the file name.
    layout.tracks = {{150, 0, 0, QStringLiteral("晴天")}, {120, 20, 0, QStringLiteral("Sunny, Day 2")}};
    layout.extension = QStringLiteral("flac");
    layout.encode = sonvale::testing::EncodeFlacWithFfmpeg;
    // The sheet is written in GBK and no option tells the tool so. The Chinese names expected
    // below come out right only if it finds the encoding by itself.
    layout.text = sonvale::testing::CueText::Gbk;
    layout.performer = QStringLiteral("周杰伦");
    layout.album = QStringLiteral("叶惠美");
    layout.genre = QStringLiteral("Pop");
    layout.date = QStringLiteral("2003");
    const auto cue = sonvale::testing::MakeAudioCueImage(dir.path() + QStringLiteral("/flac"), layout);

    const ToolRun r = Tool({QStringLiteral("rip"), QStringLiteral("--image"), cue.cueFile,
                            QStringLiteral("--format"), QStringLiteral("mp3"), QStringLiteral("--out"), out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    // The order is that of FilesUnder, by character code and not by track: "S" comes before 叶, and
    // 叶 before 晴.
    const QStringList expected{QStringLiteral("周杰伦/叶惠美/Sunny, Day 2.mp3"),
                               QStringLiteral("周杰伦/叶惠美/叶惠美.log"),
                               QStringLiteral("周杰伦/叶惠美/晴天.mp3")};
    EXPECT_EQ(FilesUnder(out), expected);
    const QString first = out + QStringLiteral("/周杰伦/叶惠美/晴天.mp3");
    const QMap<QString, QString> tags = Tags(first);
    EXPECT_EQ(tags.value(QStringLiteral("title")), QStringLiteral("晴天"));
    EXPECT_EQ(tags.value(QStringLiteral("artist")), QStringLiteral("周杰伦"));
    EXPECT_EQ(tags.value(QStringLiteral("album")), QStringLiteral("叶惠美"));
    EXPECT_EQ(tags.value(QStringLiteral("genre")), QStringLiteral("Pop"));
    // The track tag may hold a number alone or number and total, as in "1/2"; the part before the
    // slash is the number in both cases.
    EXPECT_EQ(tags.value(QStringLiteral("track")).section(u'/', 0, 0), QStringLiteral("1"));
    EXPECT_TRUE(tags.value(QStringLiteral("date")).startsWith(QStringLiteral("2003")))
        << tags.value(QStringLiteral("date")).toStdString();

    // The byte after "ID3" is the tag's major version. With no option given it must be 4.
    EXPECT_TRUE(ReadHead(first).startsWith(QByteArray("ID3\x04", 4)));

    // --id3v2 3: the tag of each track in ID3v2.3, the names the same.
    const QString v3 = dir.path() + QStringLiteral("/v3");
    const ToolRun r3 = Tool({QStringLiteral("rip"), QStringLiteral("--image"), cue.cueFile,
                             QStringLiteral("--format"), QStringLiteral("mp3"), QStringLiteral("--id3v2"),
                             QStringLiteral("3"), QStringLiteral("--out"), v3});
    ASSERT_EQ(r3.code, 0) << r3.err.toStdString();
    const QString first3 = v3 + QStringLiteral("/周杰伦/叶惠美/晴天.mp3");
    EXPECT_TRUE(ReadHead(first3).startsWith(QByteArray("ID3\x03", 4)));
    EXPECT_EQ(Tags(first3).value(QStringLiteral("title")), QStringLiteral("晴天"));
    // Version 5 is not one the option takes. The status is 2 although no image was named either,
    // so this line alone does not tell which of the two was refused.
    EXPECT_EQ(Tool({QStringLiteral("rip"), QStringLiteral("--id3v2"), QStringLiteral("5")}).code, 2);

    // The drive list shows the sheet as a drive with the disc's query.
    QFile ini(program + QStringLiteral("cdrip.ini"));
    // Truncating replaces the ini that SetUp wrote, so Image1 now means this sheet, given by its
    // full path.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[Images]\nImage1=%1\n").arg(cue.cueFile).toUtf8());
    ini.close();
    const ToolRun drives = Tool({QStringLiteral("drives")});
    EXPECT_TRUE(drives.out.contains(QStringLiteral("[镜像] album.cue"))) << drives.out.toStdString();
    EXPECT_TRUE(drives.out.contains(QStringLiteral("cddb query 0"))) << drives.out.toStdString();

    // A sheet naming a file that is not there: the line, and nothing ripped.
    QFile::remove(cue.audioFiles.front());
    const QString none = dir.path() + QStringLiteral("/none");
    const ToolRun bad =
        Tool({QStringLiteral("rip"), QStringLiteral("--image"), cue.cueFile, QStringLiteral("--out"), none});
    EXPECT_EQ(bad.code, 1);
    // The message must name the sheet, the line that asks for the file and the missing file, so
    // that a user can mend the sheet by hand.
    EXPECT_TRUE(bad.err.contains(QStringLiteral("album.cue 第 6 行: 找不到文件 album.flac")))
        << bad.err.toStdString();
    // The sheet has to be refused before the output folder is made.
    EXPECT_FALSE(QFileInfo::exists(none));
}

// A rip to FLAC: every sample of each track as read, the names and tags from
// the sheet, and the CUE sheet and playlist beside the tracks name the .flac files.
TEST_F(Cli, RipToFlacIsSampleExactAndTaggedFromTheSheet) {
    sonvale::testing::AudioCueLayout layout;
    layout.tracks = {{80, 0, 0, QStringLiteral("晴天")}, {61, 10, 0, QStringLiteral("Sunny, Day 2")}};
    layout.extraFrames = 0;
    layout.performer = QStringLiteral("周杰伦");
    layout.album = QStringLiteral("叶惠美");
    layout.genre = QStringLiteral("Pop");
    layout.date = QStringLiteral("2003");
    const auto cue = sonvale::testing::MakeAudioCueImage(dir.path() + QStringLiteral("/wav"), layout);

    const ToolRun r =
        Tool({QStringLiteral("rip"), QStringLiteral("--image"), cue.cueFile, QStringLiteral("--format"),
              QStringLiteral("flac"), QStringLiteral("--flac-level"), QStringLiteral("8"),
              QStringLiteral("--cue"), QStringLiteral("--m3u"), QStringLiteral("--out"), out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    const QString album = out + QStringLiteral("/周杰伦/叶惠美/");
    // In disc order, not in the sorted order of FilesUnder, since the index i also picks the
    // source PCM and the expected track number.
    const QStringList names{QStringLiteral("晴天.flac"), QStringLiteral("Sunny, Day 2.flac")};
    for (size_t i = 0; i < 2; ++i) {
        const QString file = album + names[qsizetype(i)];
        ASSERT_TRUE(QFileInfo::exists(file)) << FilesUnder(out).join(u' ').toStdString();
        QProcess flac;
        // Decodes with the separate flac program, so the check does not rest on the tool's own
        // reading of its files. Raw little-endian signed output to standard output has no header
        // and is laid out like trackPcm, so the two can be compared byte for byte.
        flac.start(QStringLiteral("flac"),
                   {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("-c"),
                    QStringLiteral("--force-raw-format"), QStringLiteral("--endian=little"),
                    QStringLiteral("--sign=signed"), file});
        ASSERT_TRUE(flac.waitForFinished(60000));
        EXPECT_EQ(flac.exitCode(), 0);
        EXPECT_TRUE(flac.readAllStandardOutput() == cue.trackPcm[i]) << "track " << i + 1 << " differs";
        const QMap<QString, QString> tags = Tags(file);
        // completeBaseName() cuts only the last extension, so "Sunny, Day 2.flac" gives back the
        // title of the sheet.
        EXPECT_EQ(tags.value(QStringLiteral("title")), QFileInfo(names[qsizetype(i)]).completeBaseName());
        EXPECT_EQ(tags.value(QStringLiteral("artist")), QStringLiteral("周杰伦"));
        EXPECT_EQ(tags.value(QStringLiteral("album")), QStringLiteral("叶惠美"));
        EXPECT_EQ(tags.value(QStringLiteral("genre")), QStringLiteral("Pop"));
        EXPECT_EQ(tags.value(QStringLiteral("track")).section(u'/', 0, 0), QString::number(i + 1));
    }
    // The slash at the end of album is taken off, as FilesUnder would otherwise cut the first
    // letter of each name.
    const QStringList files = FilesUnder(album.chopped(1));
    // The sheet and the playlist are found by extension, so their names are not part of the test.
    // If one is missing its text stays empty and the checks below fail.
    QString sheet, list;
    for (const QString& f : files) {
        if (f.endsWith(QLatin1String(".cue")))
            sheet = QString::fromUtf8(sonvale::testing::ReadAll(album + f));
        if (f.endsWith(QLatin1String(".m3u")))
            list = QString::fromUtf8(sonvale::testing::ReadAll(album + f));
    }
    // The sheet gives the type WAVE for FLAC files too. In the playlist the name must be followed
    // directly by LF, so a CR before it would fail.
    for (const QString& name : names) {
        EXPECT_TRUE(sheet.contains(QStringLiteral("FILE \"%1\" WAVE").arg(name))) << sheet.toStdString();
        EXPECT_TRUE(list.contains(name + QLatin1Char('\n'))) << list.toStdString();
    }

    // A second rip into the same folder takes names with the underscore before ".flac".
    ASSERT_EQ(Tool({QStringLiteral("rip"), QStringLiteral("--image"), cue.cueFile, QStringLiteral("--format"),
                    QStringLiteral("flac"), QStringLiteral("--out"), out})
                  .code,
              0);
    EXPECT_TRUE(QFileInfo::exists(album + QStringLiteral("晴天_.flac")))
        << FilesUnder(album).join(u' ').toStdString();
}

// verify and rip against a fixture AccurateRip server: the verdict of each
// track in words and in JSON, and the exit status that goes with it.
TEST_F(Cli, VerifyAndRipTellEachTracksAccurateRipVerdict) {
    using sonvale::testing::ArTestServer;
    sonvale::testing::AudioCueLayout layout;
    layout.tracks = {{100, 0, 0, QStringLiteral("One")},
                     {90, 10, 0, QStringLiteral("Two")},
                     {120, 0, 0, QStringLiteral("Three")}};
    // The database answer is built from this image: its TOC gives the disc ids, its PCM the
    // checksums. The tool reads the same image through its own path, so a match means that it read
    // every track as the fixture wrote it.
    const auto cue = sonvale::testing::MakeAudioCueImage(dir.path() + QStringLiteral("/img"), layout);
    const sonvale::cdrip::CdToc toc = sonvale::cdrip::CdToc::Read(
        std::make_shared<sonvale::cdrip::DiscSource>(sonvale::cdrip::DiscSource{cue.cueFile, true}));
    ASSERT_EQ(toc.EntryCount(), 3);
    std::vector<sonvale::cdrip::ArTocTrack> tracks;
    for (const auto& t : toc.Tracks())
        tracks.push_back({t.start, t.audio});
    const auto disc = sonvale::cdrip::AccurateRipIds(tracks, toc.LeadOut(), toc.DiscId().toUInt(nullptr, 16));
    std::vector<uint32_t> v1, v2;
    for (size_t i = 0; i < cue.trackPcm.size(); ++i) {
        // Four bytes make one stereo 16-bit sample, so a sector of 2352 bytes counts 588. The two
        // flags mark the first and the last track, which the checksum treats differently, and must
        // agree with those the tool sets for the same tracks.
        sonvale::cdrip::AccurateRipChecksum c(cue.trackPcm[i].size() / 4, i == 0,
                                              i + 1 == cue.trackPcm.size());
        c.Add(reinterpret_cast<const unsigned char*>(cue.trackPcm[i].constData()),
              size_t(cue.trackPcm[i].size()));
        v1.push_back(c.V1());
        v2.push_back(c.V2());
    }
    QByteArray bin = sonvale::testing::DbarFile(
        {{disc.id1, disc.id2, disc.cddb, {{4, v2[0], 0}, {4, v2[1], 0}, {4, v2[2], 0}}}});
    // status and bin are captured by reference and read by the handler on the server's own thread
    // at each request. Change them only between runs of the tool, when no request is under way.
    int status = 200;
    ArTestServer ar([&](const QByteArray&) { return ArTestServer::Reply{status, bin}; });
    const QString server = ar.Base();

    const ToolRun ok =
        Tool({QStringLiteral("verify"), QStringLiteral("--accuraterip-server"), server, cue.cueFile});
    // The database file holds one pressing with confidence 4 and the v2 sum for each track, which
    // is where "confidence 4, v2" comes from.
    EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(ok.out.contains(QStringLiteral("track %1: accurate (confidence 4, v2)").arg(n)))
            << ok.out.toStdString();

    const ToolRun json = Tool({QStringLiteral("verify"), QStringLiteral("--json"),
                               QStringLiteral("--accuraterip-server=") + server, cue.cueFile});
    EXPECT_EQ(json.code, 0);
    const QStringList lines = json.out.split(u'\n', Qt::SkipEmptyParts);
    // One line per track and no summary line, unlike a rip with --json, which ends with one more
    // object.
    ASSERT_EQ(lines.size(), 3) << json.out.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("track")).toInt(), i + 1);
        EXPECT_EQ(o.value(QStringLiteral("status")).toString(), QStringLiteral("accurate"));
        EXPECT_EQ(o.value(QStringLiteral("confidence")).toInt(), 4);
        // Both sums are reported whichever of them matched, as eight hexadecimal digits with
        // leading zeros: 0x1a2b is expected as "00001a2b".
        EXPECT_EQ(o.value(QStringLiteral("v1")).toString(),
                  QStringLiteral("%1").arg(v1[size_t(i)], 8, 16, QLatin1Char('0')));
        EXPECT_EQ(o.value(QStringLiteral("v2")).toString(),
                  QStringLiteral("%1").arg(v2[size_t(i)], 8, 16, QLatin1Char('0')));
    }

    // A rip of the same image is checked the same way, and says so per track.
    const ToolRun rip =
        Tool({QStringLiteral("rip"), QStringLiteral("--image"), cue.cueFile, QStringLiteral("--out"), out,
              QStringLiteral("--accuraterip-server"), server, QStringLiteral("--json")});
    EXPECT_EQ(rip.code, 0) << rip.err.toStdString();
    const QStringList ripLines = rip.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(ripLines.size(), 4) << rip.out.toStdString(); // three tracks and the summary
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = QJsonDocument::fromJson(ripLines[i].toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        EXPECT_EQ(o.value(QStringLiteral("accuraterip")).toString(), QStringLiteral("accurate"));
        // Beside the status text there is a flag of its own, so a program need not compare words.
        EXPECT_TRUE(o.value(QStringLiteral("exact")).toBool());
    }

    // Track 2 differs from the database: named, and the exit status says so.
    bin = sonvale::testing::DbarFile(
        {{disc.id1, disc.id2, disc.cddb, {{4, v2[0], 0}, {4, v2[1] + 1, 0}, {4, v2[2], 0}}}});
    // Only the stored sum of track 2 was moved, by one. Tracks 1 and 3 still match, so this also
    // shows that a single bad track is enough for status 3.
    const ToolRun bad =
        Tool({QStringLiteral("verify"), QStringLiteral("--accuraterip-server"), server, cue.cueFile});
    EXPECT_EQ(bad.code, 3);
    EXPECT_TRUE(bad.out.contains(QStringLiteral("track 2: not accurate"))) << bad.out.toStdString();
    EXPECT_TRUE(bad.out.contains(QStringLiteral("track 1: accurate")));
    // A new folder, as the first rip's files are still in out. The rip ends with the same status 3
    // as verify.
    const ToolRun badRip =
        Tool({QStringLiteral("rip"), QStringLiteral("--image"), cue.cueFile, QStringLiteral("--out"),
              out + QStringLiteral("2"), QStringLiteral("--accuraterip-server"), server});
    EXPECT_EQ(badRip.code, 3) << badRip.err.toStdString();
    EXPECT_TRUE(badRip.out.contains(QStringLiteral("track 2: not accurate"))) << badRip.out.toStdString();

    // Not in the database: said, and not proof.
    status = 404;
    // Status 5 keeps a disc nobody has submitted apart from status 3, where the database knows the
    // disc and disagrees. The server still sends the database file as body, so it is the 404 that
    // has to decide.
    const ToolRun none =
        Tool({QStringLiteral("verify"), QStringLiteral("--accuraterip-server"), server, cue.cueFile});
    EXPECT_EQ(none.code, 5);
    EXPECT_TRUE(none.out.contains(QStringLiteral("track 3: not in database"))) << none.out.toStdString();
    EXPECT_EQ(Tool({QStringLiteral("verify")}).code, 2);
}

// The application object must exist before the tests run, as the fixture uses QProcess, sockets
// and processEvents. Tests written below main run too: TEST_F registers them while static objects
// are set up, before main is entered.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A proxy set on the machine must not come between this process and its loopback sockets. The
    // setting holds for the test process only, not for the tools it starts.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A rip killed outright (SIGKILL) while claiming a track's name, after its
// first block, a quarter into a track and before its rename leaves only
// whole tracks under final names; the same command with --skip-existing
// then finishes the disc and sweeps what the killed run left.
TEST_F(Cli, RipKilledAtAnyMomentLeavesOnlyWholeTracks) {
    constexpr int kSectors = 750; // ten seconds a track
    const DiscImage disc =
        MakeDiscImage(dir.path() + QStringLiteral("/long"), {kSectors, kSectors, kSectors});
    // The killed run and the one that repeats it share every argument but --skip-existing. The
    // name template gives 01.wav to 03.wav, and --no-log keeps the folder to tracks alone, so its
    // listing can be compared directly.
    auto args = [&](bool skip) {
        QStringList a{QStringLiteral("rip"),
                      QStringLiteral("--image"),
                      disc.cueFile,
                      QStringLiteral("--name"),
                      QStringLiteral("%tracknumber%"),
                      QStringLiteral("--no-log"),
                      QStringLiteral("--out"),
                      out};
        if (skip)
            a << QStringLiteral("--skip-existing");
        return a;
    };
    // Checks that the visible files are exactly the expected ones and that each decodes to its
    // full length. Hidden files are not listed, so what a killed run left under a hidden name does
    // not count as a track.
    auto wholeTracks = [&](const QStringList& expected) {
        QStringList finals;
        for (const QString& f : QDir(out).entryList(QDir::Files))
            finals << f;
        EXPECT_EQ(finals, expected);
        for (const QString& f : finals) {
            const sonvale::testing::Decoded d =
                sonvale::testing::DecodeWithFfmpeg(out + QLatin1Char('/') + f);
            // Each of the 588 stereo samples in a sector counts twice, once per channel: 750 * 588
            // * 2 = 882000 values for a track.
            EXPECT_EQ(d.samples.size(), size_t(kSectors) * 588 * 2) << f.toStdString();
        }
    };
    for (const KillMoment& m : KillMoments(out, QStringLiteral("01.wav"), QStringLiteral("02.wav"), 8)) {
        SCOPED_TRACE(m.what);
        // Each moment starts from an empty folder, or tracks finished in the round before would be
        // taken for this one's.
        QDir(out).removeRecursively();
        ASSERT_TRUE(DiesAt(m, program + QStringLiteral("sonvale-cli"), args(false)));
        // m.whole lists the tracks that should have been finished by the time of the kill. It is
        // checked before the second run, which would fill the gaps.
        wholeTracks(m.whole);

        const ToolRun again = Tool(args(true));
        EXPECT_EQ(again.code, 0) << again.err.toStdString();
        // Tracks that survived whole must be skipped and not ripped again: if only 01.wav was
        // left, "skipped" appears once and the other two tracks are made now.
        EXPECT_EQ(again.out.count(QStringLiteral("skipped")), m.whole.size()) << again.out.toStdString();
        wholeTracks({QStringLiteral("01.wav"), QStringLiteral("02.wav"), QStringLiteral("03.wav")});
        // The left side lists everything, hidden files and folders included, the right side only
        // visible files. They are equal only when the second run has removed what the killed one
        // left.
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QDir(out).entryList(QDir::Files))
            << "nothing hidden is left";
    }
}

using sonvale::testing::kTinyJpeg;
using sonvale::testing::MbFixture;

// MusicBrainz names the rip: the lookup form lists every source's matches,
// --release picks one, its cover is saved beside the tracks; with no source
// knowing the disc, the sheet's own text names it.
TEST_F(Cli, MusicBrainzReleasesNameTheRip) {
    const sonvale::cdrip::CdToc toc = sonvale::cdrip::CdToc::Read(
        std::make_shared<sonvale::cdrip::DiscSource>(sonvale::cdrip::DiscSource{img.cueFile, true}));
    // The id is computed from the test's own image and put into the recorded answer, so the answer
    // speaks of the disc that the tool asks about.
    const QString discId = sonvale::cdrip::MusicBrainzDiscId(toc);
    // Read by the handler on the server's thread; it is switched off further down to make the disc
    // unknown, while no tool is running.
    bool known = true;
    sonvale::testing::ArTestServer mb([&](const QByteArray& target) {
        using Reply = sonvale::testing::ArTestServer::Reply;
        if (target.startsWith("/ws/2/discid/"))
            return known ? Reply{200, MbFixture("several-releases.json", discId), false, "application/json"}
                         : Reply{404, "{\"error\": \"Not Found\"}", false, "application/json"};
        // A cover is served only for the release that --release 2 picks below. Asking for the
        // cover of another one gets the 404 at the end.
        if (target == "/release/6c2f5a8d-3b9f-4e1c-8b62-1d7a2a4daf02/front-500")
            return Reply{200, kTinyJpeg, false, "image/jpeg"};
        return Reply{404, "no"};
    });
    // CDDB knows nothing throughout this test, so the names found first can only come from
    // MusicBrainz.
    server.handler = [](const QByteArray&) -> QByteArray { return "202 No match found\r\n"; };
    // One loopback server plays both services; the handler tells them apart by the path of the
    // request.
    const QStringList servers{QStringLiteral("--musicbrainz-server"), mb.Root(),
                              QStringLiteral("--coverart-server"), mb.Root()};

    ToolRun r = Tool(QStringList{QStringLiteral("cddb-query"), QStringLiteral("lookup"),
                                 QStringLiteral("--image"), img.cueFile} +
                     servers);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("  1. 邓丽君, 淡淡幽情, 1983, HK"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("(6c2f5a8d-3b9f-4e1c-8b62-1d7a2a4daf02)")))
        << r.out.toStdString();
    // A source without a match does not fail the lookup: CDDB still has its place on standard
    // output, its message goes to standard error and the status stays 0.
    EXPECT_TRUE(r.out.contains(QStringLiteral("CDDB: "))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("没有找到符合的唱片结果"))) << r.err.toStdString();

    // There is no --lookup here: --release is enough to have the disc looked up, and 2 is the
    // number in the list that the lookup form prints.
    r = Tool(QStringList{QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile,
                         QStringLiteral("--format"), QStringLiteral("mp3"), QStringLiteral("--release"),
                         QStringLiteral("2"), QStringLiteral("--out"), out} +
             servers);
    EXPECT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("唱片信息来自 MusicBrainz release 6c2f5a8d")))
        << r.out.toStdString();
    const QString album = QStringLiteral("邓丽君/淡淡幽情/");
    // cover.jpg is in the list because TracksUnder drops only logs. The titles come in the order
    // of their character codes, not in track order.
    EXPECT_EQ(TracksUnder(out), (QStringList{album + QStringLiteral("cover.jpg"),
                                             album + QStringLiteral("几多愁 (2008 Remaster).mp3"),
                                             album + QStringLiteral("思君 (2008 Remaster).mp3"),
                                             album + QStringLiteral("独上西楼 (2008 Remaster).mp3")}));
    const sonvale::tags::TagSet t =
        sonvale::tags::ReadTags(out + u'/' + album + QStringLiteral("思君 (2008 Remaster).mp3"));
    EXPECT_EQ(t.Value("MUSICBRAINZ_ALBUMID"), "6c2f5a8d-3b9f-4e1c-8b62-1d7a2a4daf02");
    // A track with two ISRCs keeps both as separate values, in order, and not joined into one
    // text.
    EXPECT_EQ(t.Values("ISRC"), QStringList({"HKA018300003", "HKA019900003"}));
    EXPECT_EQ(t.Value("DATE"), "2008-11-07");
    ASSERT_EQ(t.pictures.size(), 1u);
    // The picture in the tag must be the served bytes unchanged, so the cover may not be scaled or
    // encoded again on its way.
    EXPECT_EQ(t.pictures[0].data, kTinyJpeg);

    // No such release: a usage error, nothing ripped.
    r = Tool(QStringList{QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile,
                         QStringLiteral("--release"), QStringLiteral("3"), QStringLiteral("--out"),
                         out + QStringLiteral("/none")} +
             servers);
    // Release 3 is one past the end of the list. The number can be judged only after the lookup,
    // yet it counts as a usage error and the output folder must not have been made.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("没有这个发行版：3"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/none")));

    // Neither source knows the disc: the sheet's TITLE and PERFORMER name it.
    known = false;
    QFile cue(img.cueFile);
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    const QByteArray sheet = cue.readAll();
    cue.close();
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The two lines go in front of the whole sheet, ahead of any TRACK, because there PERFORMER
    // and TITLE describe the disc; after a TRACK line they would name that track.
    cue.write("PERFORMER \"乐队\"\nTITLE \"现场\"\n" + sheet);
    cue.close();
    r = Tool(QStringList{QStringLiteral("rip"), QStringLiteral("--image"), img.cueFile,
                         QStringLiteral("--lookup"), QStringLiteral("--tracks"), QStringLiteral("1"),
                         QStringLiteral("--out"), out + QStringLiteral("/text")} +
             servers);
    // Neither service knowing the disc is no failure: the message goes to standard error, the rip
    // goes on with the sheet's text and says on standard output where the names came from.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("MusicBrainz 数据库中没有这张光盘"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("唱片信息来自 CD-Text"))) << r.out.toStdString();
    // Only disc-level names were added, so the track falls back to its number: "Track 01" in the
    // folders of the performer and the album.
    EXPECT_EQ(TracksUnder(out + QStringLiteral("/text")),
              QStringList{QStringLiteral("乐队/现场/Track 01.wav")});
}
