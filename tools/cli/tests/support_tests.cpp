// The pure parts of the commands' library options: slices, source lists and
// the JSON lines' words.
#include "JsonLines.h"
#include "SourceList.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace sonvale::cli;
using sonvale::convert::ItemResult;
using sonvale::convert::ItemState;

namespace {

// Twelve different paths, chosen for what could upset a split: characters beyond ASCII, a leading
// space, a trailing carriage return that sets one path apart from the first, and runs of names
// differing by one digit.
const QStringList kPaths = {
    QStringLiteral("/music/a.flac"),
    QStringLiteral("/srv/library/周杰伦/叶惠美/03 晴天.flac"),
    QStringLiteral("relative/x.wav"),
    QStringLiteral("/music/a.flac\r"),
    QStringLiteral(" leading space.mp3"),
    QStringLiteral("a"),
    QStringLiteral(""),
    QStringLiteral("/m/01.wav"),
    QStringLiteral("/m/02.wav"),
    QStringLiteral("/m/03.wav"),
    QStringLiteral("/m/10.wav"),
    QStringLiteral("/m/11.wav"),
};

} // namespace

// Every path lies in exactly one slice, and the slices of a list put together
// are the list in its order.
TEST(Shard, EveryPathInExactlyOneSlice) {
    // With 16 slices for 12 paths at least four slices are empty, so that case is covered as well.
    for (int n : {1, 2, 3, 7, 16}) {
        QStringList together;
        // Slices are numbered from 1 to n. ShardOf is tested through the joined lists and InShard
        // path by path, so the two cannot drift apart unnoticed.
        for (int k = 1; k <= n; ++k)
            together += ShardOf(kPaths, Shard{k, n});
        for (const QString& p : kPaths) {
            int slices = 0;
            for (int k = 1; k <= n; ++k)
                slices += InShard(p, Shard{k, n}) ? 1 : 0;
            EXPECT_EQ(slices, 1) << p.toStdString() << " of " << n;
        }
        // Joining puts the paths in order of slice, not of the list, so both sides are sorted
        // before they are compared.
        together.sort();
        QStringList all = kPaths;
        all.sort();
        EXPECT_EQ(together, all) << n;
    }
}

// The values machines agree on: FNV-1a's published vectors and the slices of
// a few paths, worked out apart from this code. A change here splits a run
// across machines of two versions wrongly.
TEST(Shard, StableValues) {
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
    // Each column holds the expected slice for one total: k7 = 4 means slice 4 of 7. The first and
    // last rows differ only by the trailing carriage return, yet land in slices 2 and 1 of 2,
    // which shows that the path is not trimmed before it is hashed.
    const struct {
        const char* path; // UTF-8
        int k2, k3, k7, k16;
    } cases[] = {
        {"/music/a.flac", 2, 3, 2, 16},
        {"/srv/library/周杰伦/叶惠美/03 晴天.flac", 2, 2, 4, 14},
        {"relative/x.wav", 1, 3, 1, 3},
        {"/music/a.flac\r", 1, 3, 7, 7}, // the bytes exactly as listed
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        // Runs in parallel with k below: entry i of both makes one "K/N" pair.
        const int n[] = {2, 3, 7, 16};
        const int k[] = {c.k2, c.k3, c.k7, c.k16};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(InShard(p, Shard{k[i], n[i]})) << c.path << " " << k[i] << "/" << n[i];
    }
}

// Accepts K from 1 to N and nothing around the two numbers: a sign, a space, a fraction, a second
// slash or a missing half is refused. 99999999999 is refused too, being beyond the 2147483647 that
// a 32-bit int can hold.
TEST(Shard, ParsesOnlyKOfN) {
    const struct {
        const char* word;
        bool ok;
        int k, n;
    } cases[] = {
        {"1/1", true, 1, 1},  {"3/3", true, 3, 3},   {"2/5", true, 2, 5},    {"0/3", false, 0, 0},
        {"4/3", false, 0, 0}, {"1/0", false, 0, 0},  {"-1/3", false, 0, 0},  {"3", false, 0, 0},
        {"a/b", false, 0, 0}, {"1/3/", false, 0, 0}, {" 1/3", false, 0, 0},  {"", false, 0, 0},
        {"/3", false, 0, 0},  {"1/", false, 0, 0},   {"1.5/3", false, 0, 0}, {"1/99999999999", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto s = ParseShard(QString::fromLatin1(c.word));
        // Has to be an ASSERT: it leaves the test on a mismatch, so s is not dereferenced below
        // when it holds nothing.
        ASSERT_EQ(s.has_value(), c.ok) << c.word;
        if (c.ok) {
            EXPECT_EQ(s->k, c.k) << c.word;
            EXPECT_EQ(s->n, c.n) << c.word;
        }
    }
}

TEST(SourceList, OnePathALine) {
    // A carriage return before the newline is dropped, and so are lines that are empty or hold
    // only spaces. The spaces around " two .wav " stay, since they may belong to the name, and the
    // last path counts although no newline follows it.
    const QByteArray text = "/a/one.wav\r\n\n  \r\n two .wav \n/周/晴天.flac\r\n/last.wav";
    EXPECT_EQ(ParseSourceList(text),
              (QStringList{QStringLiteral("/a/one.wav"), QStringLiteral(" two .wav "),
                           QStringLiteral("/周/晴天.flac"), QStringLiteral("/last.wav")}));
    EXPECT_TRUE(ParseSourceList("").isEmpty());
    EXPECT_TRUE(ParseSourceList("\n\r\n\n").isEmpty());
}

// Each item's word, and a summary the lines add up to.
TEST(JsonLines, StatusWordsAddUpToTheSummary) {
    // The empty and kept flags split the Done state into three words. Pending, an item that was
    // never finished, is reported as "cancelled".
    const struct {
        ItemState state;
        bool empty, kept;
        const char* word;
    } cases[] = {
        {ItemState::Done, false, false, "done"},           {ItemState::Done, false, true, "kept"},
        {ItemState::Done, true, false, "empty"},           {ItemState::Failed, false, false, "failed"},
        {ItemState::Cancelled, false, false, "cancelled"}, {ItemState::Pending, false, false, "cancelled"},
    };
    sonvale::convert::JobOutcome outcome;
    for (const auto& c : cases) {
        ItemResult r;
        r.state = c.state;
        r.empty = c.empty;
        r.kept = c.kept;
        // No such file exists, which is why the bytes expected below are 0.
        r.output = QStringLiteral("/nonexistent/x.wav");
        EXPECT_EQ(StatusWord(r), QLatin1String(c.word));
        const QJsonObject line = ItemObject(r, 1.23456);
        EXPECT_EQ(line.value(QStringLiteral("status")).toString(), QLatin1String(c.word));
        // Seconds are rounded to three decimals: 1.23456 becomes 1.235.
        EXPECT_EQ(line.value(QStringLiteral("seconds")).toDouble(), 1.235);
        EXPECT_EQ(line.value(QStringLiteral("bytes")).toInteger(), 0);
        // The same results feed the summary, so the lines and the totals are checked against one
        // set of items.
        outcome.items << r;
    }
    const QJsonObject s = SummaryObject(outcome);
    EXPECT_TRUE(s.value(QStringLiteral("summary")).toBool());
    // The counts must add up to the total: 1 done + 1 kept + 1 empty + 1 failed + 2 cancelled + 0
    // skipped = 6. Three items are in state Done, but only the plain one counts as "done".
    EXPECT_EQ(s.value(QStringLiteral("total")).toInt(), 6);
    EXPECT_EQ(s.value(QStringLiteral("done")).toInt(), 1);
    EXPECT_EQ(s.value(QStringLiteral("kept")).toInt(), 1);
    EXPECT_EQ(s.value(QStringLiteral("empty")).toInt(), 1);
    EXPECT_EQ(s.value(QStringLiteral("failed")).toInt(), 1);
    EXPECT_EQ(s.value(QStringLiteral("cancelled")).toInt(), 2);
    EXPECT_EQ(s.value(QStringLiteral("skipped")).toInt(), 0);
}
