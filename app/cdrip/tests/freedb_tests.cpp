// The CDDB client against a real HTTP exchange with a loopback server that
// answers recorded CDDB replies.
#include "CddbTestServer.h"

#include <sonvale/ripper/FreeDb.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QTimer>

using namespace sonvale;
using sonvale::testing::CddbTestServer;

namespace {

// The id ties in with the rest of the query: its last two digits, 0d, are the 13 tracks, and 0aac
// is 2732, the 2734 seconds of the disc less the 2 seconds (150 frames at 75 a second) before the
// first track. Thirteen frame offsets stand between the count and the length.
const char* kQuery =
    "cddb query 940aac0d 13 150 15239 29625 45763 61420 75862 91642 108451 125559 141965 156736 "
    "171829 188255 2734";

// Every LF is replaced, so the input must hold bare LFs; text that already had CRLF would come out
// with a doubled CR.
QByteArray Crlf(const char* lfText) {
    return QByteArray(lfText).replace("\n", "\r\n");
}

// Each odd line pins one parsing rule. The two adjacent TTITLE1 lines join into one title, while
// the second TTITLE3, which comes after an EXTD line, replaces the first. TTITLE11 alone raises
// the track count to 12, since the keys count from 0. The keys with -1, with x and with no name
// must not disturb the result. The doubled backslashes are C++ escapes, so the parser receives a
// backslash followed by a letter and has to decode it itself.
const char* kRead210 = "210 rock 940aac0d CD database entry follows (until terminating `.')\n"
                       "# xmcd\n"
                       "# Track frame offsets:\n"
                       "DISCID=940aac0d\n"
                       "DTITLE=邓丽君 / 淡淡幽情\n"
                       "TTITLE0=独上西楼\n"
                       "TTITLE1=A very long title that the database splits over \n"
                       "TTITLE1=two lines\n"
                       "TTITLE2=Tab\\there\\nand \\\\ slash\n"
                       "TTITLE3=first value\n"
                       "EXTD=Disc notes\n"
                       "TTITLE3=replaced value\n"
                       "EXTT0=extended zero\n"
                       "TTITLE11=Eleven\n"
                       "TTITLE-1=negative\n"
                       "TTITLEx=not a number\n"
                       "=no key\n"
                       "PLAYORDER=1,2\n"
                       ".\n"
                       "TTITLE4=after the end\n";

} // namespace

// The input is read as UTF-8 and the expected output as Latin-1, which is enough because encoded
// text is plain ASCII.
struct EncodeCase {
    const char* in;
    const char* out;
};

// GoogleTest finds this overload by argument lookup and uses it to show the parameter in failure
// messages, in place of a dump of the struct's bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << '"' << c.in << '"';
}

class CddbEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(CddbEncode, MapsEachByte) {
    EXPECT_EQ(cFreeDB::Encode(QString::fromUtf8(GetParam().in)), QString::fromLatin1(GetParam().out));
}

// The table covers four outcomes: a space turns into a plus, letters, digits and the dot stay, the
// characters | { } vanish, and the rest become upper-case percent escapes. Escapes are made per
// UTF-8 byte, so the single character 中 gives three of them.
INSTANTIATE_TEST_SUITE_P(Table, CddbEncode,
                         ::testing::Values(EncodeCase{"cddb query 12ab 2 150", "cddb+query+12ab+2+150"},
                                           EncodeCase{"a\nb", "a%0Ab"}, EncodeCase{"\x01", "%01"},
                                           EncodeCase{"x-y", "x%2Dy"}, EncodeCase{"a|b{c}", "abc"},
                                           EncodeCase{"v1.0", "v1.0"}, EncodeCase{"~_/:@", "%7E%5F%2F%3A%40"},
                                           EncodeCase{"\x1f", "%1F"}, EncodeCase{"中", "%E4%B8%AD"}));

// Nothing is sent here. The server address goes in as it is, whereas the command is encoded, and
// the hello part joins user, host, agent and version with pluses in that order.
TEST(CddbAddress, IsBuiltFromTheSettings) {
    cFreeDB c;
    c.Server = QStringLiteral("http://cddb.example.org");
    c.UserName = QStringLiteral("someone");
    c.UserHost = QStringLiteral("mail.example.org");
    c.AgentName = QStringLiteral("Sonvale");
    c.AgentVersion = QStringLiteral("5.0");
    c.Command = QStringLiteral("cddb read rock 940aac0d");
    EXPECT_EQ(c.RequestAddress(),
              QStringLiteral("http://cddb.example.org/~cddb/cddb.cgi?cmd=cddb+read+rock+940aac0d"
                             "&hello=someone+mail.example.org+Sonvale+5.0&proto=6"));
}

// One raw reply with the status code and the matches that parsing must yield; an empty list means
// the reply offers no match.
struct QueryCase {
    const char* name;
    QByteArray reply;
    int code;
    std::vector<std::array<const char*, 4>> matches; // category, id, artist, title
};

void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

class CddbQueryReply : public ::testing::TestWithParam<QueryCase> {};

TEST_P(CddbQueryReply, Parses) {
    const QueryCase& c = GetParam();
    const cFreeDbQueryResponse r(QString::fromUtf8(c.reply));
    EXPECT_EQ(r.ReturnCode(), c.code);
    // This has to be an assertion that ends the test, because the loop below indexes the expected
    // matches by the parsed count.
    ASSERT_EQ(r.MatchCount(), int(c.matches.size()));
    // The accessors count matches from 1 and the expected vector from 0, hence the i - 1.
    for (int i = 1; i <= r.MatchCount(); ++i) {
        const auto& m = c.matches[size_t(i - 1)];
        EXPECT_EQ(r.Category(i), QString::fromUtf8(m[0]));
        EXPECT_EQ(r.DiscID(i), QString::fromUtf8(m[1]));
        EXPECT_EQ(r.Artist(i), QString::fromUtf8(m[2]));
        EXPECT_EQ(r.Title(i), QString::fromUtf8(m[3]));
    }
}

// Some rows fix the less obvious results. A list entry without " / " keeps its whole text as the
// title and leaves the artist empty, but the one-word exact match yields neither. HTML and an
// empty reply both count as code 500. The row names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, CddbQueryReply,
    ::testing::Values(
        QueryCase{"exact",
                  Crlf("200 rock 940aac0d 邓丽君 / 淡淡幽情\n"),
                  200,
                  {{"rock", "940aac0d", "邓丽君", "淡淡幽情"}}},
        QueryCase{
            "several_crlf",
            Crlf("211 Found inexact matches, list follows (until terminating `.')\n"
                 "rock 940aac0d Artist A / Title A\nmisc 940aac0e No separator here\n.\n"),
            211,
            {{"rock", "940aac0d", "Artist A", "Title A"}, {"misc", "940aac0e", "", "No separator here"}}},
        QueryCase{"several_lf_only",
                  QByteArray("211 Found inexact matches\nrock 1 A / B\njazz 2 C / D\n.\n"),
                  211,
                  {{"rock", "1", "A", "B"}, {"jazz", "2", "C", "D"}}},
        QueryCase{"exact_list_level6",
                  QByteArray("210 Found exact matches, list follows (until terminating `.')\n"
                             "rock 940aac0d X / Y\nblues 940aac0d X / Y (remaster)\n.\n"),
                  210,
                  {{"rock", "940aac0d", "X", "Y"}, {"blues", "940aac0d", "X", "Y (remaster)"}}},
        QueryCase{
            "one_word_title", QByteArray("200 rock 940aac0d Single\n"), 200, {{"rock", "940aac0d", "", ""}}},
        QueryCase{"no_match", Crlf("202 No match found\n"), 202, {}},
        QueryCase{"refused", QByteArray("500 Unknown developer email\n"), 500, {}},
        QueryCase{"garbage", QByteArray("<html>Service Unavailable</html>"), 500, {}},
        QueryCase{"empty", QByteArray(), 500, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterized tests are registered as Replies/CddbQueryReply, so this plain test can use the
// same suite name without a clash.
TEST(CddbQueryReply, Descriptions) {
    const std::pair<const char*, const char*> table[] = {{"200 a b c d", "找到符合的结果"},
                                                         {"202 none", "没有找到符合的唱片结果"},
                                                         {"211 x", "找到多个结果"},
                                                         {"403 bad", "数据库入口有误"},
                                                         {"409 no", "CDDB连接错误，请检查用户名与主机名"},
                                                         {"garbage", "未指明的错误"}};
    for (const auto& [reply, text] : table)
        EXPECT_EQ(cFreeDbQueryResponse(QString::fromUtf8(reply)).ReturnCodeDescription(),
                  QString::fromUtf8(text))
            << reply;
}

TEST(CddbReadReply, FullEntryWithLfAndCrlfLines) {
    // The same entry is parsed with both line endings and must give identical results, so a stray
    // CR in any checked field fails the second pass.
    for (const QByteArray& raw : {QByteArray(kRead210), Crlf(kRead210)}) {
        const cFreeDbReadResponse r(QString::fromUtf8(raw));
        EXPECT_EQ(r.ReturnCode(), 210);
        EXPECT_EQ(r.ReturnCodeDescription(), QStringLiteral("找到CDDB数据库入口"));
        ASSERT_EQ(r.TrackCount(), 12);
        EXPECT_EQ(r.Title(1), QStringLiteral("独上西楼"));
        // The space before the line break in the entry survives, which is what keeps "over" and
        // "two" apart after joining.
        EXPECT_EQ(r.Title(2), QStringLiteral("A very long title that the database splits over two lines"));
        EXPECT_EQ(r.Title(3), QStringLiteral("Tab\there\nand \\ slash"));
        EXPECT_EQ(r.Title(4), QStringLiteral("replaced value"));
        EXPECT_EQ(r.Title(5), QString()) << "lines after the terminator are not read";
        EXPECT_EQ(r.Title(12), QStringLiteral("Eleven"));
        EXPECT_EQ(r.ExtendedInfo(1), QStringLiteral("extended zero"));
        EXPECT_EQ(r.ExtendedDiskInfo(), QStringLiteral("Disc notes"));
        EXPECT_EQ(r.PlayOrder(), QStringLiteral("1,2"));
        // The leading # is removed but the space after it stays, and comment lines are joined with
        // CRLF even when the reply used bare LFs.
        EXPECT_EQ(r.Comments(), QStringLiteral(" xmcd\r\n Track frame offsets:"));
    }
    const cFreeDbReadResponse missing(QStringLiteral("401 rock 940aac0d No such CD entry in database\r\n"));
    EXPECT_EQ(missing.ReturnCode(), 401);
    EXPECT_EQ(missing.TrackCount(), 0);
    EXPECT_EQ(missing.ReturnCodeDescription(), QStringLiteral("没有CDDB入口"));
    // A read reply words the unknown case slightly differently from a query reply (未指明错误 against
    // 未指明的错误), so the two expectations are not interchangeable.
    EXPECT_EQ(cFreeDbReadResponse(QStringLiteral("garbage")).ReturnCodeDescription(),
              QStringLiteral("未指明错误"));
}

// Gives each test its own loopback server and a client already pointed at it; a test only has to
// set the handler and, where needed, override single settings.
class CddbExchange : public ::testing::Test {
protected:
    void SetUp() override {
        client.Server = server.Base();
        client.UserName = QStringLiteral("tester");
        client.UserHost = QStringLiteral("example.org");
        client.AgentName = QStringLiteral("Sonvale");
        client.AgentVersion = QStringLiteral("5.0");
        // Short enough that a case with a silent server ends quickly.
        client.TimeoutMs = 400;
    }
    // Declared before the client, so it is built first and destroyed last, and the client never
    // outlives the server it talks to.
    CddbTestServer server;
    cFreeDB client;
};

TEST_F(CddbExchange, QueryChooseAndReadOverHttp) {
    server.handler = [](const QByteArray& target) -> QByteArray {
        if (target.contains("cmd=cddb+query"))
            return Crlf("211 Found inexact matches, list follows (until terminating `.')\n"
                        "rock 940aac0d Wrong / Disc\n"
                        "misc 940aac0e 邓丽君 / 淡淡幽情\n.\n");
        // Only the second match gets the entry. Had the lookup read the first one, rock 940aac0d,
        // the 500 reply below would make the later checks fail.
        if (target.contains("cmd=cddb+read+misc+940aac0e"))
            return QByteArray(kRead210);
        return "500 Unexpected\n";
    };
    int offered = 0;
    const LookupResult r =
        LookupDisc(client, QString::fromLatin1(kQuery), [&](const cFreeDbQueryResponse& q) {
            offered = q.MatchCount();
            // The callback's answer is the chosen match, counted from 1, so 2 selects misc
            // 940aac0e.
            return 2;
        });
    // Exactly one query and one read are expected, and the count must hold before the targets are
    // indexed.
    ASSERT_EQ(server.targets.size(), 2);
    EXPECT_EQ(server.targets[0],
              QByteArray(
                  "/~cddb/cddb.cgi?cmd=cddb+query+940aac0d+13+150+15239+29625+45763+61420+75862+91642+108451+"
                  "125559+141965+156736+171829+188255+2734&hello=tester+example.org+Sonvale+5.0&proto=6"));
    EXPECT_EQ(
        server.targets[1],
        QByteArray(
            "/~cddb/cddb.cgi?cmd=cddb+read+misc+940aac0e&hello=tester+example.org+Sonvale+5.0&proto=6"));
    EXPECT_EQ(offered, 2);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_EQ(r.artist, QStringLiteral("邓丽君"));
    EXPECT_EQ(r.album, QStringLiteral("淡淡幽情"));
    EXPECT_EQ(r.category, QStringLiteral("misc"));
    ASSERT_EQ(r.titles.size(), 12u);
    // The titles in the lookup result count from 0, unlike Title() on the read reply, which starts
    // at 1.
    EXPECT_EQ(r.titles[0], QStringLiteral("独上西楼"));
}

TEST_F(CddbExchange, EscapedBytesReachTheServer) {
    // Qt writes the unreserved characters '-', '_' and '~' plainly on the
    // wire (the same address for any server); every other escape stays.
    server.handler = [](const QByteArray&) { return QByteArray("202 No match found\n"); };
    // Covers three treatments in one name: the two Chinese characters arrive as three escapes
    // each, - and _ arrive plain, and | is dropped.
    client.UserName = QStringLiteral("张-三_|x");
    client.Command = QStringLiteral("cddb query 0 -1 0");
    QEventLoop loop;
    // Connected before the start so that the signal ends the loop, which runs until the reply has
    // come in.
    QObject::connect(&client, &cFreeDB::CommandReady, &loop, &QEventLoop::quit);
    client.start();
    loop.exec();
    ASSERT_EQ(server.targets.size(), 1);
    EXPECT_EQ(
        server.targets[0],
        QByteArray("/~cddb/cddb.cgi?cmd=cddb+query+0+-1+0&hello=%E5%BC%A0-%E4%B8%89_x+example.org+Sonvale+5.0"
                   "&proto=6"));
    EXPECT_EQ(client.QueryResponse().ReturnCode(), 202);
    EXPECT_FALSE(client.CommandSubmitted());
}

TEST_F(CddbExchange, AbortStopsTheRequestWithoutAnEvent) {
    server.handler = [](const QByteArray&) { return QByteArray(); }; // never answers
    int ready = 0;
    QObject::connect(&client, &cFreeDB::CommandReady, [&] { ++ready; });
    client.Command = QStringLiteral("cddb query 0 -1 0");
    // Half of the wait below, so a timeout that was still armed after the abort would fire within
    // it and raise the counter.
    client.TimeoutMs = 200;
    client.start();
    EXPECT_TRUE(client.CommandSubmitted());
    client.Abort();
    EXPECT_FALSE(client.CommandSubmitted());
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit); // past the time limit
    loop.exec();
    EXPECT_EQ(ready, 0);
}

// A pair of server replies and what the lookup must report for them. The message is compared as a
// substring, so a row can name just the telling part.
struct FailureCase {
    const char* name;
    QByteArray queryReply; // empty: never answers
    QByteArray readReply;
    const char* messagePart;
    // Can be true although the lookup ends with a message: once the query has matched, a failed
    // read still leaves a usable result.
    bool ok;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through WithParamInterface because CddbExchange already derives from
// Test; TestWithParam would add a second Test base.
class CddbExchangeFailure : public CddbExchange, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CddbExchangeFailure, EndsWithAClearMessage) {
    const FailureCase& c = GetParam();
    server.handler = [&c](const QByteArray& target) {
        return target.contains("cddb+read") ? c.readReply : c.queryReply;
    };
    QElapsedTimer t;
    t.start();
    const LookupResult r =
        LookupDisc(client, QString::fromLatin1(kQuery), [](const cFreeDbQueryResponse&) { return 1; });
    // Far above the client's 400 ms limit, so a slow machine passes but a lookup that ignores its
    // time limit does not.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.messagePart))) << r.message.toStdString();
    // Only a server that answered without a match means "no such disc"; the window says it as information.
    EXPECT_EQ(r.nothingFound, std::string(c.name) == "list_without_matches");
}

// Rows with an empty read reply expect the lookup to end at the query. A refusal passes on the
// server's own text, while an unparsable reply gets the generic description.
INSTANTIATE_TEST_SUITE_P(
    Replies, CddbExchangeFailure,
    ::testing::Values(
        FailureCase{
            "no_match", "202 No match found\r\n", {}, "查找唱片信息失败： 没有找到符合的唱片结果", false},
        FailureCase{"refused", "500 Unknown developer email\r\n", {}, "Unknown developer email", false},
        FailureCase{"garbage", "<html>oops</html>", {}, "查找唱片信息失败： 未指明的错误", false},
        FailureCase{"list_without_matches",
                    "211 Found inexact matches\r\n.\r\n",
                    {},
                    "没有找到合适的唱片信息。",
                    false},
        FailureCase{"never_answers", {}, {}, "没有答复", false},
        FailureCase{"read_has_no_entry", "200 rock 940aac0d A / B\r\n",
                    "401 rock 940aac0d No such CD entry in database\r\n", "读取唱片信息失败： 没有CDDB入口",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

int main(int argc, char** argv) {
    // Qt's event loops and networking need an application object, so the tests have their own
    // main, and the object lives until the last test has run.
    QCoreApplication app(argc, argv);
    // Set before any request, so that a proxy configured on the machine cannot come between the
    // client and the loopback server.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
