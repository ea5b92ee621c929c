// Naming a disc from MusicBrainz: answers recorded in the service's JSON
// form served by a loopback server, the release chosen, its names, ids and
// front cover carried into the ripped tracks; and what happens when the
// service is not found, busy, garbled or silent.
#include "ArTestServer.h"
#include "DiscImageFixture.h"
#include "MbFixture.h"

#include <sonvale/ape/ApeEngine.h>
#include <sonvale/cdrip/MusicBrainzDiscId.h>
#include <sonvale/convert/FormatOptions.h>
#include <sonvale/ripper/MusicBrainz.h>
#include <sonvale/ripper/PluginManager.h>
#include <sonvale/ripper/RipRun.h>
#include <sonvale/ripper/TrackRows.h>
#include <sonvale/tags/TagSet.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace sonvale;
using sonvale::testing::ArTestServer;
using sonvale::testing::DiscImage;
using sonvale::testing::MakeDiscImage;
using sonvale::testing::MbFixture;

namespace {

// Encodes a plain 40 by 30 picture in memory, in the format named. The cover tests serve these
// bytes and later compare them with what the tags hold, so the picture being compared is made once
// per test and kept.
QByteArray Image(const char* format) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// Keeps a job's messages in the order they come. Said compares the code alone, not the arguments
// of the text, and a code that came twice counts like one that came once.
struct Listener : convert::JobListener {
    std::vector<convert::JobMessage> messages;
    void Message(const convert::JobMessage& m) override { messages.push_back(m); }
    bool Said(MessageCode code) const {
        return std::any_of(messages.begin(), messages.end(),
                           [code](const convert::JobMessage& m) { return m.text.code == code; });
    }
};

// SetUp builds in a fixed order: the image on disk, the table of contents read from it, the disc
// id computed from that table. Tests hand this id to MbFixture and to the parser alike, so the
// answers always speak of the disc just made.
class DiscNames : public ::testing::Test {
protected:
    void SetUp() override {
        // The loopback server must be reached directly; a proxy set for the machine would
        // otherwise stand between the request and it.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        img = MakeDiscImage(work.path() + QStringLiteral("/disc"), {75, 113, 90});
        // The true marks the source as an image file rather than a drive. The three lengths given
        // above make three entries, which is the track count of 3 handed to the parser in the
        // tests.
        toc = cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{img.cueFile, true}));
        discId = cdrip::MusicBrainzDiscId(toc);
    }
    // Describes the fixture's disc to one server. The time limit is a parameter so that a case
    // with a silent server can end sooner than the default five seconds.
    MbQuery Query(const ArTestServer& server, int timeoutMs = 5000) const {
        MbQuery q;
        q.server = server.Root();
        q.discId = discId;
        q.toc = cdrip::MusicBrainzToc(toc);
        q.trackCount = toc.EntryCount();
        q.timeoutMs = timeoutMs;
        return q;
    }
    // Declared first and so destroyed last: the folder holding the image outlives the table of
    // contents read from it.
    QTemporaryDir work;
    DiscImage img;
    cdrip::CdToc toc;
    QString discId;
};

} // namespace

// Each kind of answer: the medium holding the disc is the one read.
TEST_F(DiscNames, AnswersGiveTheMediumOfTheDisc) {
    const auto one = ParseMusicBrainzReleases(MbFixture("one-release.json", discId), discId, 3);
    // This has to be an ASSERT: front() on an empty list is undefined, so the test must stop here
    // if nothing was parsed.
    ASSERT_TRUE(one && one->size() == 1);
    const MbRelease& r = one->front();
    EXPECT_EQ(r.title, QStringLiteral("淡淡幽情"));
    EXPECT_EQ(r.artist, QStringLiteral("邓丽君")); // the credit as printed, not the artist's own name
    EXPECT_EQ(r.Year(), "1983");
    EXPECT_EQ(r.originalDate, "1983-01");
    EXPECT_EQ(r.genre, "mandopop");
    EXPECT_EQ(r.label, QStringLiteral("寶麗金"));
    EXPECT_EQ(r.catalogNumber, "PolyGram 813 207-2");
    EXPECT_EQ(r.barcode, "4988005123456");
    EXPECT_EQ(r.format, "CD");
    ASSERT_EQ(r.tracks.size(), 3u);
    // Both codes of the one track are kept, and the list comparison also fixes their order.
    EXPECT_EQ(r.tracks[2].isrcs, QStringList({"HKA018300003", "HKA019900003"}));
    EXPECT_FALSE(r.IsCompilation());

    const auto several = ParseMusicBrainzReleases(MbFixture("several-releases.json", discId), discId, 3);
    ASSERT_TRUE(several && several->size() == 2);
    EXPECT_EQ((*several)[1].country, "TW");
    // A release can be picked by its place counted from 1 or by its id. With two releases "2"
    // gives index 1, "3" is past the end and gives -1, and the id is found although written in
    // capitals here.
    EXPECT_EQ(ReleaseIndex(*several, "2"), 1);
    EXPECT_EQ(ReleaseIndex(*several, "6C2F5A8D-3B9F-4E1C-8B62-1D7A2A4DAF02"), 1);
    EXPECT_EQ(ReleaseIndex(*several, "3"), -1);
    EXPECT_EQ(ReleaseIndex(*several, "no-such-id"), -1);

    const auto multi = ParseMusicBrainzReleases(MbFixture("multi-disc.json", discId), discId, 3);
    ASSERT_TRUE(multi && multi->size() == 1);
    // The disc is the second medium of the set, so its number, its own title and its own three
    // tracks must come back, not those of the first medium.
    EXPECT_EQ(multi->front().discNumber, 2);
    EXPECT_EQ(multi->front().discTotal, 2);
    EXPECT_EQ(multi->front().discTitle, "Live at the Hall");
    ASSERT_EQ(multi->front().tracks.size(), 3u);
    EXPECT_EQ(multi->front().tracks[0].title, "Live 1");

    const auto comp = ParseMusicBrainzReleases(MbFixture("compilation.json", discId), discId, 3);
    ASSERT_TRUE(comp && comp->size() == 1);
    EXPECT_TRUE(comp->front().IsCompilation());
    // A joint credit stays one printed string, while the ids behind it stay apart: one artist
    // text, two ids.
    EXPECT_EQ(comp->front().tracks[1].artist, "Bob feat. Carol");
    EXPECT_EQ(comp->front().tracks[1].artistIds.size(), 2);

    // Found by the table of contents: no disc ids, the medium of the disc's length.
    const auto byToc = ParseMusicBrainzReleases(MbFixture("by-toc.json", discId), discId, 3);
    ASSERT_TRUE(byToc && byToc->size() == 1);
    EXPECT_EQ(byToc->front().tracks.size(), 3u);
    EXPECT_EQ(byToc->front().discTotal, 2);
    // A readable answer with no fitting medium gives an empty list: with 7 tracks asked for, the
    // medium of three no longer fits. That differs from the unreadable answers below, which give
    // no list at all.
    EXPECT_TRUE(ParseMusicBrainzReleases(MbFixture("by-toc.json", discId), discId, 7)->empty());

    // Four ways to be unusable: JSON cut off in the middle, a page that is not JSON, an object
    // without releases, and JSON whose outermost value is an array.
    for (const QByteArray& bad : {QByteArray("{\"releases\": [{\"id\": "), QByteArray("<html>busy</html>"),
                                  QByteArray("{\"error\": \"Not Found\"}"), QByteArray("[]")})
        EXPECT_FALSE(ParseMusicBrainzReleases(bad, discId, 3)) << bad.constData();
}

// The request, and every way the service can answer or not.
TEST_F(DiscNames, LookupAgainstTheServiceSaysWhatWentWrong) {
    // One scripted conversation with the service. The requests field is the exact number expected,
    // so a needless retry fails the case just as a missing one does.
    struct Case {
        const char* name;
        std::vector<ArTestServer::Reply> replies; // in turn; the last repeats
        MbAnswer::Kind kind;
        MessageCode note;
        int requests;
    };
    // A header line as it goes over the wire, hence the line end inside the string. It asks for a
    // wait of one second, short enough to be obeyed.
    const QByteArray busy = "Retry-After: 1\r\n";
    // A busy answer is retried once if the wait asked for is short: "busy twice" lists one reply,
    // which repeats, and expects two requests. A wait of 3600 seconds is not sat out, so that case
    // expects one. In "silent" the third field of the reply keeps the server from answering, and
    // the time limit ends the lookup.
    const Case cases[] = {
        {"one release",
         {{200, MbFixture("one-release.json", discId)}},
         MbAnswer::Kind::Found,
         MessageCode::None,
         1},
        {"not found",
         {{404, "{\"error\": \"Not Found\"}"}},
         MbAnswer::Kind::NotFound,
         MessageCode::NamesNotFound,
         1},
        {"busy, then found",
         {{503, "slow down", false, "text/plain", busy}, {200, MbFixture("one-release.json", discId)}},
         MbAnswer::Kind::Found,
         MessageCode::None,
         2},
        {"busy twice",
         {{503, "slow down", false, "text/plain", busy}},
         MbAnswer::Kind::Failed,
         MessageCode::NamesBusy,
         2},
        {"busy for too long",
         {{503, "", false, "text/plain", "Retry-After: 3600\r\n"}},
         MbAnswer::Kind::Failed,
         MessageCode::NamesBusy,
         1},
        {"garbled",
         {{200, "{\"releases\": [ {\"id\": \"x\", "}},
         MbAnswer::Kind::Failed,
         MessageCode::NamesGarbled,
         1},
        {"server error", {{500, "oops"}}, MbAnswer::Kind::Failed, MessageCode::NamesHttpError, 1},
        {"silent", {{200, "", true}}, MbAnswer::Kind::Failed, MessageCode::NamesNoAnswer, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Atomic, so the count holds even if the handler is called on another thread. It is
        // declared before the server, whose handler refers to it, and so outlives it.
        std::atomic<int> n{0};
        ArTestServer server([&](const QByteArray&) {
            // n++ yields the old count, which is capped at the last reply. With two replies the
            // indexes run 0, 1, 1; with one reply they stay at 0.
            const size_t i = std::min(size_t(n++), c.replies.size() - 1);
            return c.replies[i];
        });
        const MbAnswer a = FetchMusicBrainz(Query(server, 1500));
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.note.code, c.note);
        // Stops the case before front() is called below on a list that might be empty.
        ASSERT_EQ(server.Targets().size(), c.requests);
        // The disc's id and table, JSON, the program's name.
        const QUrl asked(QString::fromLatin1(server.Targets().front()));
        EXPECT_EQ(asked.path(), QStringLiteral("/ws/2/discid/") + discId);
        const QUrlQuery query(asked);
        // The table's numbers are separated by spaces, which travel as plus signs. QUrlQuery does
        // not turn a plus back into a space, so the expected text has to carry them too.
        EXPECT_EQ(query.queryItemValue("toc"), cdrip::MusicBrainzToc(toc).replace(u' ', u'+'));
        EXPECT_EQ(query.queryItemValue("fmt"), "json");
        EXPECT_TRUE(query.queryItemValue("inc").contains("recordings"));
        EXPECT_TRUE(server.Agents().front().startsWith("Sonvale/"));
        // Never more than one request a second, a wait asked for kept.
        const QList<qint64> t = server.Times();
        // The times are in milliseconds, and 990 leaves ten of slack for timing. With a single
        // request the loop has nothing to compare.
        for (qsizetype i = 1; i < t.size(); ++i)
            EXPECT_GE(t[i] - t[i - 1], 990);
        if (c.kind == MbAnswer::Kind::Found) {
            EXPECT_EQ(a.releases.size(), 1u);
        }
    }
}

// Asked again and again (a user pressing the button), the service still gets
// one request a second.
TEST_F(DiscNames, RequestsKeepTheRateLimit) {
    // Each pass is a separate call of FetchMusicBrainz, so the spacing has to be remembered
    // between calls and not just inside one. Four requests leave three gaps, which makes this test
    // last about three seconds.
    ArTestServer server([&](const QByteArray&) { return ArTestServer::Reply{404, "{}"}; });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FetchMusicBrainz(Query(server)).kind, MbAnswer::Kind::NotFound);
    const QList<qint64> t = server.Times();
    // Four calls make exactly four requests: a "not found" is neither retried nor remembered in
    // place of asking again.
    ASSERT_EQ(t.size(), 4);
    for (qsizetype i = 1; i < t.size(); ++i)
        EXPECT_GE(t[i] - t[i - 1], 990) << i;
}

// What a release fills in: the compilation's own artists, the set's disc
// number and title, every id; a CDDB answer afterwards takes them away again.
TEST_F(DiscNames, AReleaseFillsInNamesAndFields) {
    const auto comp = ParseMusicBrainzReleases(MbFixture("compilation.json", discId), discId, 3);
    ASSERT_TRUE(comp && comp->size() == 1);
    RipSettings settings;
    std::vector<TrackRow> rows = TrackRowsOf(toc);
    // Writes into both arguments: what belongs to the whole disc goes to settings, what belongs to
    // a track goes to its row. The rows must exist beforehand, one for each track of the disc.
    ApplyRelease(comp->front(), settings, rows);
    EXPECT_EQ(settings.artist, "Various Artists");
    EXPECT_EQ(settings.album, "Summer Hits 2001");
    EXPECT_EQ(settings.year, "2001");
    EXPECT_EQ(rows[1].name, "Together");
    EXPECT_EQ(rows[1].artist, "Bob feat. Carol");
    EXPECT_EQ(rows[1].tags.Values("MUSICBRAINZ_ARTISTID").size(), 2);
    // By the MusicBrainz tag convention MUSICBRAINZ_TRACKID holds the recording's id, and
    // MUSICBRAINZ_RELEASETRACKID the id of the track on this release. The two are easily swapped,
    // so both are checked.
    EXPECT_EQ(rows[0].tags.Value("MUSICBRAINZ_TRACKID"), "cr1");
    EXPECT_EQ(rows[0].tags.Value("MUSICBRAINZ_RELEASETRACKID"), "ct1");
    EXPECT_EQ(settings.discTags.Value("MUSICBRAINZ_ALBUMID"), comp->front().id);
    EXPECT_EQ(settings.discTags.Value("ALBUMARTIST"), "Various Artists");
    EXPECT_EQ(settings.cover.releaseId, comp->front().id);

    const auto multi = ParseMusicBrainzReleases(MbFixture("multi-disc.json", discId), discId, 3);
    ASSERT_TRUE(multi);
    // Applied on purpose over the compilation's values, without fresh settings or rows. Row 1
    // still says "Bob feat. Carol" at this point and must lose it, which shows that a second
    // release replaces the first.
    ApplyRelease(multi->front(), settings, rows);
    EXPECT_EQ(settings.discTags.Value("DISCNUMBER"), "2");
    EXPECT_EQ(settings.discTags.Value("DISCTOTAL"), "2");
    EXPECT_EQ(settings.discTags.Value("DISCSUBTITLE"), "Live at the Hall");
    EXPECT_TRUE(rows[1].artist.isEmpty()); // the set's own artist
    EXPECT_EQ(rows[2].tags.Value("ISRC"), "GBAAA9900003");

    // An answer with an artist and titles but no ids, so nothing in it could overwrite the
    // MusicBrainz fields; ApplyLookup has to clear them itself.
    LookupResult cddb;
    cddb.ok = true;
    cddb.artist = QStringLiteral("Band");
    cddb.titles = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    ApplyLookup(cddb, settings, rows);
    EXPECT_TRUE(settings.discTags.IsEmpty());
    EXPECT_TRUE(rows[2].tags.IsEmpty());
    // The cover is requested by this id, so one left behind would put the former release's picture
    // on a disc named by CDDB.
    EXPECT_TRUE(settings.cover.releaseId.isEmpty());
}

TEST(CoverArt, OnlyWholeImagesCount) {
    QString mime;
    const QByteArray jpeg = Image("JPEG"), png = Image("PNG");
    EXPECT_TRUE(IsWholeImage(jpeg, &mime));
    EXPECT_EQ(mime, "image/jpeg");
    EXPECT_TRUE(IsWholeImage(png, &mime));
    EXPECT_EQ(mime, "image/png");
    EXPECT_FALSE(IsWholeImage(jpeg.left(jpeg.size() / 2)));
    // Five bytes less cuts into the closing IEND chunk, which is twelve bytes long. The picture
    // data before it is complete, so the end of the file has to be checked as well.
    EXPECT_FALSE(IsWholeImage(png.left(png.size() - 5)));
    QByteArray flipped = png;
    // The size and the signature stay right. The signature takes 8 bytes and the IHDR chunk 25, so
    // byte 40 is the last letter of the second chunk's type, which that chunk's CRC covers.
    flipped[40] = char(flipped[40] ^ 0x01);
    EXPECT_FALSE(IsWholeImage(flipped));
    EXPECT_FALSE(IsWholeImage("GIF89a......"));
    EXPECT_FALSE(IsWholeImage(QByteArray()));
}

namespace {

// Rips the image with the compilation's names and a cover server.
class RipWithRelease : public DiscNames, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // The override hides the base version, so it has to be called by name; without it there
        // would be no image, table of contents or disc id.
        DiscNames::SetUp();
        ASSERT_TRUE(plugins.AddPlugin(kWavWriterProgId));
    }
    convert::JobOutcome Rip(const char* format, const QString& coverServer, Listener& listener,
                            const QString& out) {
        const auto comp = ParseMusicBrainzReleases(MbFixture("compilation.json", discId), discId, 3);
        // An EXPECT, because the ASSERT macros return without a value and so work just in
        // functions returning void.
        EXPECT_TRUE(comp && comp->size() == 1);
        RipSettings settings;
        std::vector<TrackRow> rows = TrackRowsOf(toc);
        // The release goes in before the fields below are set, so the cover's release id comes
        // from it while the server and time limit are the test's own.
        ApplyRelease(comp->front(), settings, rows);
        settings.cover.server = coverServer;
        settings.cover.timeoutMs = 3000;
        settings.outputFolder = out;
        QStringList none;
        settings.choice = convert::ParseFormatOptions(QString::fromLatin1(format), none);
        settings.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        convert::StopFlag stop{false};
        return convert::Job::RunHere(RipWork(plugins.WaveWriter(), toc, rows, settings), listener, stop);
    }
    cPluginManager plugins{QStringLiteral(SONVALE_TEST_BIN_DIR "/plugins/")};
};

} // namespace

// Names, ids and the front cover reach every track's tags, in each tag form;
// the cover is saved once beside the tracks.
TEST_P(RipWithRelease, NamesIdsAndCoverReachTheTags) {
    const QByteArray jpeg = Image("JPEG");
    // Just the address ending in the 500 pixel front cover has a picture. A request for another
    // size gets a 404 and would show up as a missing cover.
    ArTestServer covers([&](const QByteArray& target) {
        return target.endsWith("/front-500") ? ArTestServer::Reply{200, jpeg, false, "image/jpeg"}
                                             : ArTestServer::Reply{404, "no"};
    });
    Listener listener;
    const QString out = work.path() + QStringLiteral("/out/");
    const convert::JobOutcome o = Rip(GetParam(), covers.Root(), listener, out);
    ASSERT_EQ(o.Done(), 3) << (o.items.empty() ? std::string() : o.items[0].reason.toStdString());
    // One request serves the three tracks: the cover is fetched per disc, not per file.
    ASSERT_EQ(covers.Targets().size(), 1);
    EXPECT_TRUE(covers.Targets().front().startsWith("/release/8e4b7cae-5db1-4a3e-ad84-3f9c4c6fc004/"));
    const QStringList artists{"Alice", "Bob feat. Carol", "Dave"};
    for (int i = 0; i < 3; ++i) {
        const QString file = o.items[i].output;
        SCOPED_TRACE(file.toStdString());
        const tags::TagSet t = tags::ReadTags(file);
        EXPECT_EQ(t.Value("ARTIST"), artists[i]);
        EXPECT_EQ(t.Value("ALBUMARTIST"), "Various Artists");
        EXPECT_EQ(t.Value("ALBUM"), "Summer Hits 2001");
        EXPECT_EQ(t.Value("MUSICBRAINZ_ALBUMID"), "8e4b7cae-5db1-4a3e-ad84-3f9c4c6fc004");
        EXPECT_EQ(t.Value("MUSICBRAINZ_RELEASEGROUPID"), "rg-comp-0000-4000-8000-000000000004");
        // Values is compared as a whole list, so a tag form that wrote the id twice would fail:
        // track 1 must give exactly "cr1".
        EXPECT_EQ(t.Values("MUSICBRAINZ_TRACKID"), QStringList{QStringLiteral("cr%1").arg(i + 1)});
        EXPECT_EQ(t.Value("TRACKNUMBER"), QString::number(i + 1));
        EXPECT_EQ(t.Value("DISCNUMBER"), "1");
        ASSERT_EQ(t.pictures.size(), 1u);
        EXPECT_EQ(t.pictures[0].type, tags::kFrontCover);
        // Byte for byte the picture served, so it may not be encoded anew on its way into the
        // tags.
        EXPECT_EQ(t.pictures[0].data, jpeg);
    }
    QFile saved(QFileInfo(o.items[0].output).absolutePath() + QStringLiteral("/cover.jpg"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), jpeg);
}

#ifdef SONVALE_HAVE_APE_ADAPTER
// The "ape" form is listed just in builds that have the adapter, the same condition under which
// main installs the engine.
INSTANTIATE_TEST_SUITE_P(Forms, RipWithRelease,
                         ::testing::Values("wav", "mp3", "ogg", "wma", "flac", "opus", "ape"));
#else
INSTANTIATE_TEST_SUITE_P(Forms, RipWithRelease,
                         ::testing::Values("wav", "mp3", "ogg", "wma", "flac", "opus"));
#endif

// A PNG cover goes in as it is; a 404 or a broken image is a notice and the
// rip is whole without a cover.
TEST_F(RipWithRelease, ACoverThatIsNotThereIsANotice) {
    // A TEST_F on a parameterized fixture runs once and has no parameter, so GetParam must not be
    // called here; the format is passed as a literal.
    struct Case {
        const char* name;
        ArTestServer::Reply reply;
        MessageCode note;
    };
    const QByteArray png = Image("PNG");
    // The broken cover comes with status 200 and an image type, so nothing but its content, cut to
    // 300 bytes, gives it away.
    const Case cases[] = {
        {"png", {200, png, false, "image/png"}, MessageCode::None},
        {"404", {404, "no cover"}, MessageCode::CoverArtNotFound},
        {"broken", {200, Image("JPEG").left(300), false, "image/jpeg"}, MessageCode::CoverArtBroken},
        {"server error", {502, "bad gateway"}, MessageCode::CoverArtFailed},
    };
    // Numbers the output folders out0, out1 and so on, so a cover saved by one case cannot be
    // taken for the next one's.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArTestServer covers([&](const QByteArray&) { return c.reply; });
        Listener listener;
        const QString out = work.path() + QStringLiteral("/out%1/").arg(n++);
        const convert::JobOutcome o = Rip("mp3", covers.Root(), listener, out);
        // Holds for the failing covers too: a missing picture costs no track, and the names are
        // still written.
        EXPECT_EQ(o.Done(), 3);
        const tags::TagSet t = tags::ReadTags(o.items[0].output);
        EXPECT_EQ(t.Value("ALBUMARTIST"), "Various Artists");
        const QString folder = QFileInfo(o.items[0].output).absolutePath();
        // The one case without a notice is the PNG; its type must be kept both in the tag and in
        // the saved file's extension.
        if (c.note == MessageCode::None) {
            ASSERT_EQ(t.pictures.size(), 1u);
            EXPECT_EQ(t.pictures[0].data, png);
            EXPECT_EQ(t.pictures[0].mime, "image/png");
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/cover.png")));
        } else {
            EXPECT_TRUE(t.pictures.empty());
            EXPECT_TRUE(listener.Said(c.note));
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/cover.jpg")));
        }
    }
}

int main(int argc, char** argv) {
    // Qt's networking needs an application object, so it is created before the tests and lives
    // until they have run.
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
#ifdef SONVALE_HAVE_APE_ADAPTER
    // Must come before the tests start, since the "ape" form needs an engine to encode with.
    SetApeEngine(&sonvale::ape::DefaultApeEngine());
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
