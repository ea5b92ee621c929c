// The rip's log, CUE sheet and playlist. The CUE sheet is read back by our
// own reader over the very files a rip leaves, and must give the disc it came
// from: the same track boundaries and the same CDDB id as the disc burned.
#include "DiscImageFixture.h"
#include <sonvale/ripper/RipReport.h>
#include <sonvale/text/Text.h>

#include <sonvale/cdrip/CdRip.h>
#include <sonvale/cdrip/CueSheet.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using namespace sonvale;
using cdrip::ArStatus;
using cdrip::TroubleSpan;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// QString. These macros open that namespace when Qt was built inside one and otherwise do nothing.
// Without this overload a failed comparison would print the string as a container of characters,
// which nobody can read.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

// An Enhanced CD of four audio tracks and a data track: one track accurate
// with a corrected stretch, one with a skip and differing reads, one not in
// the database, one failed.
RipReport FilledReport() {
    // The date is left unset on purpose: one test expects no Date line in this log and then sets a
    // date to see the line appear.
    RipReport r;
    r.program = QStringLiteral("Sonvale");
    r.version = QStringLiteral("1.4.2");
    r.drive = QStringLiteral("PLEXTOR DVDR PX-716A 1.11");
    r.readOffset = 30;
    r.overread = true;
    r.readMode = QStringLiteral("secure, test and copy");
    r.artist = QStringLiteral("王菲");
    r.album = QStringLiteral("唱游");
    r.genre = QStringLiteral("Pop");
    r.year = QStringLiteral("1998");
    r.catalog = QStringLiteral("0731452345623");
    // Number, start, length and whether it is audio. The starts add up without holes: 0 + 13000 =
    // 13000, + 20000 = 33000, + 9000 = 42000, + 26400 = 68400, and + 5000 = 73400 is the lead-out.
    // Track 4 has 26400 sectors here but 15000 in its report below; the difference of 11400 is the
    // gap between the two sessions of an Enhanced CD.
    r.toc = {{1, 0, 13000, true},
             {2, 13000, 20000, true},
             {3, 33000, 9000, true},
             {4, 42000, 26400, true},
             {5, 68400, 5000, false}};
    r.leadOut = 73400;
    r.cddbId = QStringLiteral("3a0a4605");
    // The first number counts audio tracks only, so it is 4 although the table has five entries.
    // The ids are expected in the log as eight hex digits with their leading zeros.
    r.accurateRip = {4, 0x0001a2b3, 0x000c4d5e, 0x3a0a4605};

    // No artist is set for this track, and its block in the log must then have no Artist line.
    RipTrackReport t1;
    t1.number = 1;
    t1.file = QStringLiteral("01 - 开始游戏.flac");
    t1.title = QStringLiteral("开始游戏");
    t1.isrc = QStringLiteral("HKA019800001");
    t1.start = 0;
    t1.sectors = 13000;
    t1.peak = 0.98765;
    t1.tested = true;
    // Equal CRCs, with crcsMatch left at its default, which the log has to print as "yes".
    t1.testCrc = t1.copyCrc = 0x1A2B3C4D;
    t1.quality.reads = 482;
    t1.quality.verifies = 480;
    t1.quality.jitterFixes = 3;
    t1.quality.rereads = 2;
    t1.quality.scratchRepairs = 1;
    // First sector, number of sectors and kind: 100 and 5 stand for sectors 100 to 104.
    t1.quality.trouble = {{100, 5, TroubleSpan::Kind::Corrected}};
    // Expected in the log as "accurate (confidence 12, v2)", with the two checksums on lines of
    // their own.
    t1.ar = {ArStatus::Accurate, 12, 2, 0x89ABCDEF, 0x01234567, 12};

    RipTrackReport t2;
    t2.number = 2;
    t2.file = QStringLiteral("02 - Nocturne.flac");
    t2.title = QStringLiteral("Nocturne");
    t2.artist = QStringLiteral("Guest Singer");
    t2.start = 13000;
    t2.sectors = 20000;
    t2.peak = 1.0;
    t2.tested = true;
    t2.testCrc = 0x0BADF00D;
    t2.copyCrc = 0xDEADBEEF;
    // Set by hand next to two CRCs that differ. NoAnswerReport turns just this flag back and
    // leaves the CRCs as they are.
    t2.crcsMatch = false;
    t2.extraReads = 3;
    t2.quality.skips = 1;
    t2.quality.readErrors = 4;
    t2.quality.trouble = {{7510, 3, TroubleSpan::Kind::Skipped}};
    // The last number, 7, is the one shown as the best confidence when the track does not match.
    t2.ar = {ArStatus::NotAccurate, 0, 0, 0x00C0FFEE, 0x0FACADE0, 7};

    // Not marked as tested, so the log must leave out the Test CRC line. The small copy CRC shows
    // that values are padded to eight digits: 0xABC prints as 00000ABC.
    RipTrackReport t3;
    t3.number = 3;
    t3.file = QStringLiteral("03 - Moon.flac");
    t3.title = QStringLiteral("Moon");
    t3.start = 33000;
    t3.sectors = 9000;
    t3.peak = 0.5;
    t3.copyCrc = 0x00000ABC;
    t3.ar = {ArStatus::NotInDatabase, 0, 0, 0x0000BEEF, 0x12345678, 0};

    // A failed track gets no CRCs here. Its log block must then have no Copy CRC line at all, not
    // a line of zeros, while its read counters are still printed.
    RipTrackReport t4;
    t4.number = 4;
    t4.file = QStringLiteral("04 - Last.flac");
    t4.title = QStringLiteral("Last");
    t4.start = 42000;
    t4.sectors = 15000;
    t4.failed = true;
    t4.failure = QStringLiteral("the drive stopped answering");
    t4.quality.readErrors = 99;
    r.tracks = {t1, t2, t3, t4};
    return r;
}

// The database gave no answer; every track read clean.
RipReport NoAnswerReport() {
    // Starts from the filled report and changes what the other cases need: a negative offset, no
    // overread, no catalog number and no answer from the database.
    RipReport r = FilledReport();
    r.accurateRipNote = QStringLiteral("HTTP 503");
    r.catalog.clear();
    r.readOffset = -12;
    r.overread = false;
    // Drops the failed track 4, which would otherwise stop the summary from calling all tracks
    // exact. Three tracks are left, hence "3 not checked" in the expected summary.
    r.tracks.pop_back();
    for (RipTrackReport& t : r.tracks) {
        t.ar.status = ArStatus::NotChecked;
        // The two CRC values of track 2 still differ after this, and its four read errors stay.
        // The log is nevertheless expected to say that all tracks are exact, so that verdict
        // follows the flag and the skips, not the CRC values or the error count.
        t.crcsMatch = true;
        t.extraReads = 0;
        t.quality.skips = 0;
        t.quality.trouble.clear();
    }
    return r;
}

// The lines from the one starting with head up to the next empty line, each
// with its newline.
QString Block(const QString& log, const QString& head) {
    const QStringList lines = log.split(u'\n');
    QStringList out;
    bool in = false;
    for (const QString& l : lines) {
        // The heading line itself belongs to the block. Once inside, only an empty line ends it,
        // so a later line that happens to start with head is simply kept.
        if (!in && l.startsWith(head))
            in = true;
        else if (in && l.isEmpty())
            break;
        // Each line keeps its newline, so a test can search for "\n    sectors ...\n" and be sure
        // it has matched a whole line.
        if (in)
            out << l + u'\n';
    }
    // An empty result means that no line starts with head; the field test asserts against that.
    return out.join(QString());
}

// The value of "Label:   value" in text (first such line), or a null string.
QString Value(const QString& text, const QString& label) {
    for (const QString& l : text.split(u'\n')) {
        const QString t = l.trimmed();
        // The colon is part of the match, so "AccurateRip" does not pick up the "AccurateRip v1"
        // or "AccurateRip ids" lines. Colons further on stay in the value, as in "no database
        // answer: HTTP 503".
        if (t.startsWith(label + u':'))
            return t.mid(label.size() + 1).trimmed();
    }
    return {};
}

// The cells of the TOC row whose first cell is first.
QStringList TocRow(const QString& log, const QString& first) {
    for (const QString& l : Block(log, QStringLiteral("Table of contents")).split(u'\n')) {
        QStringList cells = l.split(u'|');
        for (QString& c : cells)
            c = c.trimmed();
        // Empty cells are kept by split, so the lead-out row, which has no length and no type,
        // still counts five. Lines with another number of cells are passed over.
        if (cells.size() == 5 && cells[0] == first)
            return cells;
    }
    return {};
}

// One expected value in one log. The test looks for a label inside a block, so the same label can
// be checked for several tracks.
struct FieldCase {
    const char* name;
    // A function pointer, so the report is built when the test runs and not while the parameters
    // are being registered.
    RipReport (*report)();
    const char* block; // "" for the log's head
    const char* label;
    // An empty QString means that the field must be missing: Value returns a null string then, and
    // the two compare equal.
    QString value;
};

// Makes GoogleTest show the case by its name; without it the parameter would be dumped as raw
// bytes.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class RipReportLogFields : public ::testing::TestWithParam<FieldCase> {};

} // namespace

TEST_P(RipReportLogFields, EachFieldHasItsValue) {
    const FieldCase& c = GetParam();
    const QString log = RipLogText(c.report());
    // With no block name the whole log is searched and the first matching line wins. For "Artist"
    // that has to be the album's 王菲 in the head, not the Guest Singer of track 2 further down.
    const QString block = *c.block ? Block(log, QString::fromUtf8(c.block)) : log;
    // Stops here if the heading is missing. Otherwise the cases that expect an absent field would
    // pass on an empty block.
    ASSERT_FALSE(block.isEmpty()) << log.toStdString();
    EXPECT_EQ(Value(block, QString::fromUtf8(c.label)), c.value) << block.toStdString();
}

// The last argument turns the case names into test name suffixes, so they have to be unique and
// made of letters, digits and underscores only. Some values show rounding and counting: a peak of
// 0.98765 becomes 98.8 %, and the filled report's summary adds up to its four tracks. Track 3,
// which is not in the database, is not listed under "Not exact"; being unknown there is no fault
// of the rip.
INSTANTIATE_TEST_SUITE_P(
    Log, RipReportLogFields,
    ::testing::Values(
        FieldCase{"Drive", FilledReport, "", "Drive", QStringLiteral("PLEXTOR DVDR PX-716A 1.11")},
        FieldCase{"OffsetPositive", FilledReport, "", "Read offset", QStringLiteral("+30")},
        FieldCase{"OffsetNegative", NoAnswerReport, "", "Read offset", QStringLiteral("-12")},
        FieldCase{"Overread", FilledReport, "", "Overread", QStringLiteral("yes")},
        FieldCase{"NoOverread", NoAnswerReport, "", "Overread", QStringLiteral("no")},
        FieldCase{"ReadMode", FilledReport, "", "Read mode", QStringLiteral("secure, test and copy")},
        FieldCase{"Artist", FilledReport, "", "Artist", QStringLiteral("王菲")},
        FieldCase{"Album", FilledReport, "", "Album", QStringLiteral("唱游")},
        FieldCase{"Genre", FilledReport, "", "Genre", QStringLiteral("Pop")},
        FieldCase{"Year", FilledReport, "", "Year", QStringLiteral("1998")},
        FieldCase{"Catalog", FilledReport, "", "Catalog", QStringLiteral("0731452345623")},
        FieldCase{"NoCatalog", NoAnswerReport, "", "Catalog", QString()},
        FieldCase{"CddbId", FilledReport, "", "CDDB disc id", QStringLiteral("3a0a4605")},
        FieldCase{"ArIds", FilledReport, "", "AccurateRip ids",
                  QStringLiteral("0001a2b3-000c4d5e-3a0a4605 (4 audio tracks)")},
        FieldCase{"ArNote", NoAnswerReport, "", "AccurateRip",
                  QStringLiteral("no database answer: HTTP 503")},
        FieldCase{"File", FilledReport, "Track 01", "File", QStringLiteral("01 - 开始游戏.flac")},
        FieldCase{"Title", FilledReport, "Track 01", "Title", QStringLiteral("开始游戏")},
        FieldCase{"GuestArtist", FilledReport, "Track 02", "Artist", QStringLiteral("Guest Singer")},
        FieldCase{"Peak", FilledReport, "Track 01", "Peak", QStringLiteral("98.8 %")},
        FieldCase{"FullPeak", FilledReport, "Track 02", "Peak", QStringLiteral("100.0 %")},
        FieldCase{"Isrc", FilledReport, "Track 01", "ISRC", QStringLiteral("HKA019800001")},
        FieldCase{"TestCrc", FilledReport, "Track 01", "Test CRC", QStringLiteral("1A2B3C4D")},
        FieldCase{"CopyCrc", FilledReport, "Track 01", "Copy CRC", QStringLiteral("1A2B3C4D")},
        FieldCase{"CrcsMatch", FilledReport, "Track 01", "CRCs match", QStringLiteral("yes")},
        FieldCase{"MismatchTest", FilledReport, "Track 02", "Test CRC", QStringLiteral("0BADF00D")},
        FieldCase{"MismatchCopy", FilledReport, "Track 02", "Copy CRC", QStringLiteral("DEADBEEF")},
        FieldCase{"Mismatch", FilledReport, "Track 02", "CRCs match",
                  QStringLiteral("NO, the reads kept differing (after 3 extra reads)")},
        FieldCase{"CopyOnly", FilledReport, "Track 03", "Test CRC", QString()},
        FieldCase{"CopyOnlyCrc", FilledReport, "Track 03", "Copy CRC", QStringLiteral("00000ABC")},
        FieldCase{"ArV1", FilledReport, "Track 01", "AccurateRip v1", QStringLiteral("89ABCDEF")},
        FieldCase{"ArV2", FilledReport, "Track 01", "AccurateRip v2", QStringLiteral("01234567")},
        FieldCase{"Accurate", FilledReport, "Track 01", "AccurateRip",
                  QStringLiteral("accurate (confidence 12, v2)")},
        FieldCase{"NotAccurate", FilledReport, "Track 02", "AccurateRip",
                  QStringLiteral("not accurate (best confidence 7)")},
        FieldCase{"NotInDb", FilledReport, "Track 03", "AccurateRip", QStringLiteral("not in database")},
        FieldCase{"NotChecked", NoAnswerReport, "Track 03", "AccurateRip", QStringLiteral("not checked")},
        FieldCase{
            "Counters", FilledReport, "Track 01", "Read quality",
            QStringLiteral("reads 482, verifies 480, jitter fixes 3, re-reads 2, scratch repairs 1, skips 0, "
                           "read errors 0")},
        FieldCase{"Failed", FilledReport, "Track 04", "Result",
                  QStringLiteral("failed: the drive stopped answering")},
        FieldCase{"FailedHasNoCrc", FilledReport, "Track 04", "Copy CRC", QString()},
        FieldCase{"SummaryAr", FilledReport, "Summary", "AccurateRip",
                  QStringLiteral("1 accurate, 1 not accurate, 1 not in database, 1 failed")},
        FieldCase{"SummaryNotExact", FilledReport, "Summary", "Not exact",
                  QStringLiteral("track 2 (skipped sectors, CRC mismatch), track 4 (failed)")},
        FieldCase{"SummaryNotChecked", NoAnswerReport, "Summary", "AccurateRip",
                  QStringLiteral("0 accurate, 0 not accurate, 0 not in database, 3 not checked")}),
    [](const ::testing::TestParamInfo<FieldCase>& i) { return std::string(i.param.name); });

TEST(RipReportLog, HeadTableTroubleAndSummaryLines) {
    const QString log = RipLogText(FilledReport());
    const QStringList lines = log.split(u'\n');
    EXPECT_EQ(lines.first(), QStringLiteral("Sonvale 1.4.2 rip log"));
    EXPECT_FALSE(log.contains(QStringLiteral("Date")));

    // Times are minutes, seconds and frames, with 75 sectors to the second. Track 2 starts at
    // 13000 = 173 * 75 + 25, which is 02:53.25, and the lead-out at 73400 = 978 * 75 + 50, which
    // is 16:18.50.
    EXPECT_EQ(TocRow(log, QStringLiteral("1")), QStringList({"1", "0", "13000", "00:00.00", "audio"}));
    EXPECT_EQ(TocRow(log, QStringLiteral("2")), QStringList({"2", "13000", "20000", "02:53.25", "audio"}));
    EXPECT_EQ(TocRow(log, QStringLiteral("5")), QStringList({"5", "68400", "5000", "15:12.00", "data"}));
    EXPECT_EQ(TocRow(log, QStringLiteral("Lead-out")),
              QStringList({"Lead-out", "73400", "", "16:18.50", ""}));

    // The range includes its last sector: 100 + 5 - 1 = 104. Sector 100 is one second and 25
    // frames, 00:01.25.
    EXPECT_TRUE(Block(log, QStringLiteral("Track 01"))
                    .contains(QStringLiteral("\n    sectors 100-104 (00:01.25-00:01.29) corrected\n")));
    // Positions are printed as the report holds them, without the track's start of 13000 added:
    // 7510 = 100 * 75 + 10 gives 01:40.10.
    EXPECT_TRUE(Block(log, QStringLiteral("Track 02"))
                    .contains(QStringLiteral("\n    sectors 7510-7512 (01:40.10-01:40.12) skipped\n")));
    EXPECT_TRUE(Block(log, QStringLiteral("Track 04")).contains(QStringLiteral("read errors 99")));
    EXPECT_FALSE(log.contains(QStringLiteral("All tracks are exact")));

    const QString clean = RipLogText(NoAnswerReport());
    // The newlines on both sides make sure that this is a line of its own within the summary.
    EXPECT_TRUE(
        Block(clean, QStringLiteral("Summary")).contains(QStringLiteral("\n  All tracks are exact\n")));
    EXPECT_FALSE(clean.contains(QStringLiteral("Not exact")));
    // Only a track whose artist is not the album's names one.
    EXPECT_TRUE(Value(Block(log, QStringLiteral("Track 01")), QStringLiteral("Artist")).isNull());

    RipReport dated = FilledReport();
    dated.date = QStringLiteral("2024-05-01 20:15");
    EXPECT_EQ(Value(RipLogText(dated), QStringLiteral("Date")), dated.date);
}

TEST(RipReportLog, HashLineIsTheLastLineAndVerifies) {
    // The checksum covers the UTF-8 bytes that go into the file, so the tests work on those and
    // not on the QString.
    const QByteArray log = RipLogText(FilledReport()).toUtf8();
    const QList<QByteArray> lines = log.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.back().isEmpty()); // the file ends with its newline
    // Splitting text that ends in a newline leaves an empty last element, so the hash line is the
    // one before it.
    const QByteArray last = lines[lines.size() - 2];
    ASSERT_TRUE(last.startsWith("SHA-256: "));
    // Skips the nine characters of "SHA-256: ", which leaves 64 hex digits for the 32 bytes of the
    // digest.
    const QByteArray hex = last.mid(9);
    EXPECT_EQ(hex.size(), 64);
    EXPECT_EQ(hex, hex.toLower());
    // The hash covers all that stands above its line, including the newline just before it. Taking
    // off the last line and one more byte, the final newline, leaves exactly that part.
    EXPECT_EQ(
        hex,
        QCryptographicHash::hash(log.left(log.size() - last.size() - 1), QCryptographicHash::Sha256).toHex());

    // From here on come the endings that RipLogIntact has to accept, then those it has to reject.
    // The log may lose its final newline or have it as CRLF, but nothing more may follow.
    EXPECT_TRUE(RipLogIntact(log));
    EXPECT_TRUE(RipLogIntact(log.chopped(1)));          // without the final newline
    EXPECT_TRUE(RipLogIntact(log.chopped(1) + "\r\n")); // a CRLF after it
    EXPECT_TRUE(RipLogIntact(RipLogText(NoAnswerReport()).toUtf8()));
    EXPECT_FALSE(RipLogIntact(log.left(log.size() - last.size() - 1))); // hash line removed
    EXPECT_FALSE(RipLogIntact(log + "\n"));                             // two newlines after it
    EXPECT_FALSE(RipLogIntact(log + "more\n"));                         // a line after it
    // Cuts off the 64 digits and the newline, then puts the same digits back in capitals. The
    // value is unchanged, yet the spelling must be refused.
    EXPECT_FALSE(RipLogIntact(log.left(log.size() - 65) + hex.toUpper() + "\n"));
    EXPECT_FALSE(RipLogIntact(last)); // nothing above
    EXPECT_FALSE(RipLogIntact({}));
}

TEST(RipReportLog, OneEditedCharacterBreaksTheHash) {
    const QByteArray log = RipLogText(FilledReport()).toUtf8();
    ASSERT_TRUE(RipLogIntact(log));
    // Each edit replaces the first place where from occurs. Between them they touch the head, a
    // track, the summary, text outside ASCII and plain white space.
    struct Edit {
        const char* where;
        QByteArray from, to;
    } const edits[] = {
        {"first line", "Sonvale 1.4.2", "Sonvale 1.4.3"},
        {"a CRC", "DEADBEEF", "DEADBEEE"},
        {"the summary", "1 accurate,", "2 accurate,"},
        {"a UTF-8 title", QStringLiteral("游戏").toUtf8(), QStringLiteral("游玩").toUtf8()},
        {"the summary's last line", "(skipped sectors, CRC mismatch), track 4",
         "(skipped sectors, CRC mismatch), track 5"},
        {"a blank line made a space", "\n\nTrack 01", "\n \nTrack 01"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.where);
        const qsizetype at = log.indexOf(e.from);
        // If the log's wording changes and from is no longer found, the test must fail here and
        // not go on to edit at position -1.
        ASSERT_GE(at, 0);
        QByteArray edited = log;
        // The new text may be longer than the old, as with the blank line that gains a space.
        edited.replace(at, e.from.size(), e.to);
        ASSERT_NE(edited, log);
        EXPECT_FALSE(RipLogIntact(edited));
    }
    // The hash itself, one digit changed.
    QByteArray edited = log;
    // The last byte is the newline, so the last hash digit is one before it.
    const qsizetype digit = edited.size() - 2;
    // Always gives another digit: a 0 becomes 1, anything else becomes 0.
    edited[digit] = edited[digit] == '0' ? '1' : '0';
    EXPECT_FALSE(RipLogIntact(edited));
}

// ---- CUE sheet ----

namespace {

// A disc layout, used twice: MakeFiles builds the image from it and ReportOf works out the report
// that a rip of that image would give. The two vectors run in parallel, one entry for each track.
struct CueCase {
    const char* name;
    std::vector<int> mains; // each track's sectors from INDEX 01 to the next track's INDEX 00
    std::vector<int> gaps;  // each track's INDEX 00 gap (the first entry unused)
    int firstPregap;        // not ripped: PREGAP
    // Chooses between one file for the whole disc and one file per track, both in the fixture and
    // in the report.
    bool oneFile;
};

void PrintTo(const CueCase& c, std::ostream* os) {
    *os << c.name;
}

// Opens a CUE sheet as a disc. The fixture's own sheet and the one written from the report both go
// through here, so they are read in the same way.
std::shared_ptr<cdrip::DiscSource> Image(const QString& path) {
    return std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{path, true, false});
}

// The first title has quotes, which a CUE string cannot hold, and the second is not ASCII. The
// read-back test checks both.
const QString kTitles[] = {QStringLiteral("Say \"Hi\""), QStringLiteral("当时的月亮"),
                           QStringLiteral("Three"), QStringLiteral("Four")};

// The report of a rip of the layout's disc: its files are the ones
// MakeAudioCueImage wrote (file per track: each track's main part with the
// next track's gap appended; one file: the disc from track 1's INDEX 01).
RipReport ReportOf(const CueCase& c, const QString& cddbId) {
    RipReport r;
    r.program = QStringLiteral("Sonvale");
    r.version = QStringLiteral("1.4.2");
    r.artist = QStringLiteral("The \"Band\"");
    r.album = QStringLiteral("唱游");
    r.genre = QStringLiteral("Art Pop");
    r.year = QStringLiteral("1998");
    r.catalog = QStringLiteral("0731452345623");
    r.cddbId = cddbId;
    r.firstPregap = c.firstPregap;
    // The hidden region before track 1 takes up space on the disc but is not ripped, so the first
    // track starts after it.
    int32_t at = c.firstPregap;
    const size_t n = c.mains.size();
    for (size_t i = 0; i < n; ++i) {
        // The gap before a track is ripped at the end of the track before it. The last track has
        // none to take in.
        const int next = i + 1 < n ? c.gaps[i + 1] : 0;
        RipTrackReport t;
        t.number = int(i) + 1;
        // Gives album-01.wav, album-02.wav and so on. These have to be the names that the fixture
        // writes, or the sheet would point at files that are not there.
        t.file = QStringLiteral("album-%1.wav").arg(t.number, 2, 10, QLatin1Char('0'));
        t.title = kTitles[i % 4];
        t.artist = r.artist;
        t.start = at;
        t.sectors = c.mains[i] + next;
        // Where the next track's INDEX 00 falls, counted from the start of this track, or -1
        // without a gap. For mains 75, 113, 90, 60 and gaps 0, 37, 0, 150, track 1 has 75 + 37 =
        // 112 sectors and the value 75; track 2 starts at 112 with 113 sectors and -1; track 3
        // starts at 225 with 240 sectors and 90; track 4 starts at 465, and the lead-out is 525.
        t.nextIndex0 = next > 0 ? c.mains[i] : -1;
        if (i == 1)
            t.isrc = QStringLiteral("HKA019800002");
        r.tracks.push_back(t);
        r.toc.push_back({t.number, t.start, t.sectors, true});
        at += t.sectors;
    }
    r.leadOut = at;
    // A name here makes this the report of a rip into a single file; left empty, the tracks' own
    // files count.
    if (c.oneFile)
        r.imageFile = QStringLiteral("album.wav");
    return r;
}

class RipReportCueReadBack : public ::testing::TestWithParam<CueCase> {
protected:
    // Holds the audio files and the written sheet side by side, since the sheet names its files
    // without a folder.
    QTemporaryDir dir;

    sonvale::testing::AudioCueImage MakeFiles(const CueCase& c) {
        sonvale::testing::AudioCueLayout layout;
        // Main part, gap and pregap of each track. Only track 1 can have a pregap, and its unused
        // gap entry is replaced by 0.
        for (size_t i = 0; i < c.mains.size(); ++i)
            layout.tracks.push_back({c.mains[i], i == 0 ? 0 : c.gaps[i], i == 0 ? c.firstPregap : 0});
        layout.filePerTrack = !c.oneFile;
        return sonvale::testing::MakeAudioCueImage(dir.path(), layout);
    }

    QString WriteCue(const RipReport& r) {
        const QString path = dir.filePath(QStringLiteral("rip.cue"));
        // Opened without text mode, so the CRLF line ends reach the file unchanged. The file is
        // closed as the function returns, which is before the caller reads it.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(RipCueText(r).toUtf8());
        return path;
    }
};

} // namespace

TEST_P(RipReportCueReadBack, GivesTheDiscItWasRippedFrom) {
    const CueCase& c = GetParam();
    const sonvale::testing::AudioCueImage img = MakeFiles(c);

    // The disc as burned (a CUE/BIN read through libcdio): its id and starts.
    const cdrip::CdToc disc = cdrip::CdToc::Read(Image(img.binCueFile));
    // Stops with the reader's own error; nothing below makes sense without a disc.
    ASSERT_NE(disc.DiscPresent(), 0) << Text(disc.ReadError()).toStdString();
    const RipReport r = ReportOf(c, disc.DiscId());
    ASSERT_EQ(disc.EntryCount(), int(r.tracks.size()));
    // Checks that ReportOf and the fixture agree on the layout before the sheet is judged, so a
    // mistake in the test's own arithmetic shows up here. Entries count from 1, the report's
    // tracks from 0.
    for (int i = 1; i <= disc.EntryCount(); ++i)
        ASSERT_EQ(disc.Entry(i).FirstSector(), r.tracks[size_t(i - 1)].start)
            << "the fixture's disc, track " << i;

    const QString cue = RipCueText(r);
    EXPECT_TRUE(cue.endsWith(QStringLiteral("\r\n")));
    // Equal counts mean that no line ends in a bare newline.
    EXPECT_EQ(cue.count(u'\n'), cue.count(QStringLiteral("\r\n")));
    const cdrip::CdToc toc = cdrip::CdToc::Read(Image(WriteCue(r)));
    ASSERT_NE(toc.DiscPresent(), 0) << Text(toc.ReadError()).toStdString() << '\n' << cue.toStdString();
    EXPECT_EQ(toc.DiscId(), disc.DiscId());
    // Stricter than the id, which different discs can share: a CDDB query also carries the track
    // offsets and the playing time.
    EXPECT_EQ(toc.CddbQueryCommand(), disc.CddbQueryCommand());
    ASSERT_EQ(toc.EntryCount(), int(r.tracks.size())) << cue.toStdString();
    for (int i = 1; i <= toc.EntryCount(); ++i) {
        SCOPED_TRACE(i);
        const RipTrackReport& t = r.tracks[size_t(i - 1)];
        EXPECT_EQ(toc.Entry(i).Number(), t.number);
        EXPECT_EQ(toc.Entry(i).FirstSector(), t.start);
        // The length includes the gap of the next track, just as the report counts it.
        EXPECT_EQ(toc.Entry(i).SectorCount(), t.sectors);
    }

    // Each gap's INDEX 00 where the disc has it: in the file before the
    // track's own (file per track), its position on the disc the file's start
    // plus the index; track 1's hidden region as a PREGAP.
    const cdrip::CueSheet sheet = cdrip::ReadCueSheet(dir.filePath(QStringLiteral("rip.cue")));
    ASSERT_EQ(sheet.tracks.size(), r.tracks.size());
    EXPECT_EQ(sheet.tracks[0].pregap, c.firstPregap);
    for (size_t i = 0; i < sheet.tracks.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const cdrip::CueTrack& t = sheet.tracks[i];
        const bool gap = i > 0 && c.gaps[i] > 0;
        // A track with a gap has INDEX 00 and INDEX 01, any other just INDEX 01.
        ASSERT_EQ(t.indexes.size(), gap ? 2u : 1u);
        const cdrip::CueIndex& first = t.indexes.front();
        EXPECT_EQ(first.number, gap ? 0 : 1);
        // With one file the index is always 0. With a file per track, the INDEX 00 of a track with
        // a gap lies in the file of the track before, hence i - 1.
        EXPECT_EQ(first.file, c.oneFile ? 0 : int(gap ? i - 1 : i));
        const int32_t fileStart = r.tracks[size_t(first.file)].start;
        // In the "Gaps" layout track 2 starts at 112 with a gap of 37; its INDEX 00 is at sector
        // 75 of the first file, which starts at 0, and 112 - 37 = 75. In one file the base is the
        // start of track 1, so with a pregap of 33 sector 80 lies at 113, which is 133 - 20.
        EXPECT_EQ(fileStart + first.sector, r.tracks[i].start - (gap ? c.gaps[i] : 0));
        if (i > 0) {
            EXPECT_EQ(t.pregap, 0);
        }
    }

    // The names, a quote inside one turned into an apostrophe.
    const cdrip::CdDiscText& text = toc.Text();
    EXPECT_EQ(text.performer, QStringLiteral("The 'Band'"));
    EXPECT_EQ(text.title, QStringLiteral("唱游"));
    EXPECT_EQ(text.genre, QStringLiteral("Art Pop"));
    EXPECT_EQ(text.date, QStringLiteral("1998"));
    // Track gives a pointer, so it is checked before it is used.
    ASSERT_NE(text.Track(1), nullptr);
    EXPECT_EQ(text.Track(1)->title, QStringLiteral("Say 'Hi'"));
    EXPECT_EQ(text.Track(1)->performer, QStringLiteral("The 'Band'"));
    ASSERT_NE(text.Track(2), nullptr);
    EXPECT_EQ(text.Track(2)->title, QStringLiteral("当时的月亮"));
}

// Covers both file layouts with and without gaps and with and without a region before track 1. The
// third track in "Gaps" has no gap between neighbours that do, so a gap must not carry over to the
// next track.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RipReportCueReadBack,
    ::testing::Values(CueCase{"NoGaps", {75, 113, 90}, {0, 0, 0}, 0, false},
                      CueCase{"Gaps", {75, 113, 90, 60}, {0, 37, 0, 150}, 0, false},
                      CueCase{"FirstPregap", {80, 60}, {0, 0}, 33, false},
                      CueCase{"FirstPregapAndGaps", {80, 60, 70}, {0, 20, 5}, 150, false},
                      CueCase{"OneFile", {75, 113, 90}, {0, 0, 0}, 0, true},
                      CueCase{"OneFileGapsPregap", {80, 60, 70}, {0, 20, 5}, 33, true}),
    [](const ::testing::TestParamInfo<CueCase>& i) { return std::string(i.param.name); });

TEST(RipReportCue, HeaderLines) {
    // The name is empty because the case is not registered as a parameter and so never becomes
    // part of a test name.
    const CueCase c{"", {75, 90}, {0, 0}, 0, false};
    const QString cue = RipCueText(ReportOf(c, QStringLiteral("0a01b202")));
    const QStringList lines = cue.split(QStringLiteral("\r\n"));
    // The first seven lines are compared in order. The id is passed in lower case and must come
    // out in capitals. It is a made-up value that the layout has no part in.
    EXPECT_EQ(lines.mid(0, 7), QStringList({"REM GENRE \"Art Pop\"", "REM DATE 1998", "REM DISCID 0A01B202",
                                            "REM COMMENT \"Sonvale 1.4.2\"", "CATALOG 0731452345623",
                                            "PERFORMER \"The 'Band'\"", "TITLE \"唱游\""}));
    EXPECT_TRUE(lines.contains(QStringLiteral("    ISRC HKA019800002")));
}

// A failed track has no file: the sheet and the playlist name only the others.
TEST(RipReportCue, FailedTrackIsLeftOut) {
    QTemporaryDir dir;
    // The gap of 10 before track 3 was ripped at the end of track 2, so it disappears together
    // with the failed track's file.
    const CueCase c{"", {75, 113, 90}, {0, 37, 10}, 0, false};
    sonvale::testing::AudioCueLayout layout;
    for (size_t i = 0; i < c.mains.size(); ++i)
        layout.tracks.push_back({c.mains[i], c.gaps[i], 0});
    layout.filePerTrack = true;
    sonvale::testing::MakeAudioCueImage(dir.path(), layout);
    RipReport r = ReportOf(c, QStringLiteral("0a01b202"));
    r.tracks[1].failed = true;
    // With the file really gone, a sheet that still named it could not pass for a readable disc.
    QFile::remove(dir.filePath(r.tracks[1].file));

    const QString path = dir.filePath(QStringLiteral("rip.cue"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RipCueText(r).toUtf8());
    // Closed by hand because the sheet is read back while f is still in scope, and buffered data
    // has to be on disk by then.
    f.close();
    const cdrip::CdToc toc = cdrip::CdToc::Read(Image(path));
    ASSERT_NE(toc.DiscPresent(), 0) << Text(toc.ReadError()).toStdString();
    ASSERT_EQ(toc.EntryCount(), 2);
    EXPECT_EQ(toc.Entry(1).Number(), 1);
    // Still 75 + 37 = 112: the gap before the failed track was ripped into track 1's file and
    // stays there.
    EXPECT_EQ(toc.Entry(1).SectorCount(), r.tracks[0].sectors);
    // The second entry keeps its number 3; the tracks are not renumbered to close the hole.
    EXPECT_EQ(toc.Entry(2).Number(), 3);
    EXPECT_EQ(toc.Entry(2).SectorCount(), r.tracks[2].sectors);
}

// ---- M3U ----

TEST(RipReportM3u, WrittenTracksInOrder) {
    RipReport r;
    r.artist = QStringLiteral("王菲");
    r.album = QStringLiteral("唱游");
    // Fills in just the fields that the playlist test needs and leaves the rest at their defaults.
    auto track = [](int n, const char* file, const char* title, const char* artist, int32_t sectors) {
        RipTrackReport t;
        t.number = n;
        t.file = QString::fromUtf8(file);
        t.title = QString::fromUtf8(title);
        t.artist = QString::fromUtf8(artist);
        t.sectors = sectors;
        return t;
    };
    r.tracks = {
        track(1, "01 - 开始游戏.flac", "开始游戏", "王菲", 13000), // 173.3 s
        track(2, "02 - Duet.flac", "Duet", "Guest", 20000),        // 266.7 s
        track(3, "03 - Lost.flac", "Lost", "", 9000),
        track(4, "04 - Untagged.flac", "Untagged", "", 4537)}; // 60.49 s, falls back on the album artist
    r.tracks[2].failed = true;
    // Lengths are whole seconds, rounded to the nearest: 20000 / 75 = 266.7 becomes 267, and 4537
    // / 75 = 60.49 becomes 60. The failed third track has no entry.
    EXPECT_EQ(RipM3uText(r), QStringLiteral("#EXTM3U\n"
                                            "#EXTINF:173,王菲 - 开始游戏\n01 - 开始游戏.flac\n"
                                            "#EXTINF:267,Guest - Duet\n02 - Duet.flac\n"
                                            "#EXTINF:60,王菲 - Untagged\n04 - Untagged.flac\n"));

    r.imageFile = QStringLiteral("唱游.flac");
    // One entry for the whole image. Its length includes the failed track as well: 13000 + 20000 +
    // 9000 + 4537 = 46537 sectors, and 46537 / 75 = 620.49 gives 620. Without track 3 it would be
    // about 500.
    EXPECT_EQ(RipM3uText(r), QStringLiteral("#EXTM3U\n#EXTINF:620,王菲 - 唱游\n唱游.flac\n"));
}
