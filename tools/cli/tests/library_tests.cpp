// sonvale-cli over a whole library: sources from a list (--from), split among
// runs that never talk to each other (--shard K/N), reported as JSON lines.
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace sonvale::testing;

namespace {

// SONVALE_BIN_DIR in the environment overrides the folder fixed at build time, which lets the same
// tests run against a program elsewhere.
QString Program() {
    QString bin = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    if (bin.isEmpty())
        bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
    return bin + QStringLiteral("/sonvale-cli");
}

// A code of -1 marks a child that crashed.
struct CliRun {
    int code = -1;
    QString out, err;
};

// Returns without waiting, so a test can have several runs going at once. The write channel is
// closed even when input is empty: a child reading its list from standard input would otherwise
// wait for more. QProcess can be neither copied nor moved, hence the pointer.
std::unique_ptr<QProcess> Start(const QStringList& args, const QByteArray& input = {}) {
    auto p = std::make_unique<QProcess>();
    p->start(Program(), args);
    p->write(input);
    p->closeWriteChannel();
    return p;
}

// Waits up to two minutes, then collects both streams in full. The process must have come from
// Start.
CliRun Finish(QProcess& p) {
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

CliRun Cli(const QStringList& args, const QByteArray& input = {}) {
    // The temporary pointer lives until the end of this statement, so the process outlasts Finish,
    // which returns its results by value.
    return Finish(*Start(args, input));
}

// Every line of out as a JSON object; a line that is not one fails the test.
std::vector<QJsonObject> JsonLines(const QString& out) {
    std::vector<QJsonObject> lines;
    // The newline that ends the last line would otherwise yield an empty part and fail the check
    // below.
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_TRUE(error.error == QJsonParseError::NoError && doc.isObject()) << line.toStdString();
        // A bad line still adds an object, an empty one, so the number of lines a test compares is
        // not changed by the failure already reported.
        lines.push_back(doc.object());
    }
    return lines;
}

// An ordinary line has no "summary" key; the lookup then gives an undefined value, and toBool
// makes that false.
bool IsSummary(const QJsonObject& o) {
    return o.value(QStringLiteral("summary")).toBool();
}

// A library of small WAV files with names of their own, and the list naming them.
struct Library {
    // Owns the files on disk: they are deleted together with the Library, so it must outlive every
    // run that reads them.
    QTemporaryDir dir;
    QStringList sources;
    QString list;
    explicit Library(int count) {
        for (int i = 0; i < count; ++i) {
            // Source 4 becomes "src/1 song 04.wav": 4 % 3, then the index padded to two digits.
            // The spaces check that a line of the list is taken whole.
            const QString src =
                dir.filePath(QStringLiteral("src/%1 song %2.wav").arg(i % 3).arg(i, 2, 10, QLatin1Char('0')));
            QDir().mkpath(QFileInfo(src).path());
            // Each source gets its own tone, from 200 for the first to 750 for the twelfth, so two
            // outputs that were swapped would differ in their bytes.
            WriteFile(src, WavBytes(Tone(8000, 1, 0.2, {200.0 + 50.0 * i}), 8000, 1));
            sources << src;
        }
        list = dir.filePath(QStringLiteral("list.txt"));
        // The lines are separated by CRLF, the last one ends in a bare newline and an empty line
        // follows, so a run must cope with both endings and skip the blank.
        WriteFile(list, (sources.join(QStringLiteral("\r\n")) + QStringLiteral("\n\n")).toUtf8());
    }
};

// Hidden files are included, so a temporary file left behind under a dotted name would show up in
// the comparison. Subfolders are not entered.
QMap<QString, QByteArray> FilesIn(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, ReadAll(folder + u'/' + name));
    return files;
}

} // namespace

// Three runs over one list, each taking its slice and started together, leave
// exactly what one run leaves: the same names with the same bytes, each
// source converted once by one of them.
TEST(Library, ThreeShardsMakeWhatOneRunMakes) {
    Library lib(12);
    const QString one = lib.dir.filePath(QStringLiteral("one"));
    const QString three = lib.dir.filePath(QStringLiteral("three"));
    const CliRun whole = Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"),
                              QStringLiteral("--out"), one, QStringLiteral("--from"), lib.list});
    // The single run is the yardstick for the rest, so there is no point in going on without it.
    ASSERT_EQ(whole.code, 0) << whole.err.toStdString();

    // All three are started before the first is waited for, so they overlap while writing into the
    // same folder.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int k = 1; k <= 3; ++k)
        runs.push_back(Start({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"),
                              QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--out"), three,
                              QStringLiteral("--from"), lib.list, QStringLiteral("--shard"),
                              QStringLiteral("%1/3").arg(k), QStringLiteral("--json")}));
    QMap<QString, int> converted; // source: how many runs reported it
    for (auto& p : runs) {
        const CliRun r = Finish(*p);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        for (const QJsonObject& o : JsonLines(r.out)) {
            // The summary names no source and would be counted as an extra, empty one.
            if (IsSummary(o))
                continue;
            EXPECT_EQ(o.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
            const QString output = o.value(QStringLiteral("output")).toString();
            EXPECT_EQ(QFileInfo(output).absolutePath(), QFileInfo(three).absoluteFilePath());
            // The size reported must be that of the file on disk once the run is over; the next
            // line rules out both being zero.
            EXPECT_EQ(o.value(QStringLiteral("bytes")).toInteger(), QFileInfo(output).size());
            EXPECT_GT(o.value(QStringLiteral("bytes")).toInteger(), 0);
            // A source seen for the first time starts from 0, so the value is the number of
            // reports across all three runs.
            ++converted[o.value(QStringLiteral("source")).toString()];
        }
    }
    // QMap returns its keys in sorted order, so the sources are sorted the same way before the two
    // are compared.
    QStringList all = lib.sources;
    all.sort();
    // Shows that each source was reported at least once and nothing else was; the loop below adds
    // that none was reported twice.
    EXPECT_EQ(converted.keys().join(u'\n').toStdString(), all.join(u'\n').toStdString())
        << "the union of the reports";
    for (auto it = converted.cbegin(); it != converted.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString() << " converted more than once";
    const QMap<QString, QByteArray> expected = FilesIn(one);
    // Without this count, two equally incomplete folders would compare equal.
    EXPECT_EQ(expected.size(), 12);
    // Compares names and contents at once, as both maps go from file name to bytes.
    EXPECT_EQ(FilesIn(three), expected);
}

// The lines of --json are the whole of standard output, the sources come from
// standard input, and the counts agree with the run's own summary and exit status.
TEST(Library, JsonLinesAgreeWithTheRun) {
    Library lib(3);
    QStringList listed = lib.sources;
    // Placed second, so that good sources still follow the failure and the run has to carry on
    // past it.
    listed.insert(1, lib.dir.filePath(QStringLiteral("missing.wav")));
    const QString out = lib.dir.filePath(QStringLiteral("out"));
    const CliRun r =
        Cli({QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("-f"), QStringLiteral("wav"),
             QStringLiteral("--out"), out, QStringLiteral("--from"), QStringLiteral("-")},
            listed.join(u'\n').toUtf8());
    // One failed source is enough for exit status 1, even though the other three were converted.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("转换结束：3 个文件成功，1 个文件失败。")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("ok "))) << "the lines for people go to standard error";
    const std::vector<QJsonObject> lines = JsonLines(r.out);
    // Four sources listed, the missing one included, plus the summary.
    ASSERT_EQ(lines.size(), 5u) << r.out.toStdString();
    QMap<QString, int> counted;
    QStringList sources;
    // Stops short of the last line, which must be the summary. Writing i + 1 on the left also
    // avoids subtracting from an unsigned size that could be 0.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_FALSE(IsSummary(lines[i]));
        ++counted[lines[i].value(QStringLiteral("status")).toString()];
        sources << lines[i].value(QStringLiteral("source")).toString();
        // The keys must be present on the failed line as well, so a reader can rely on the same
        // fields for every source.
        for (const char* key : {"output", "reason", "seconds", "bytes"})
            EXPECT_TRUE(lines[i].contains(QLatin1String(key))) << key;
    }
    // Sorted on both sides because the test does not require the lines to follow the order of the
    // list.
    sources.sort();
    listed.sort();
    EXPECT_EQ(sources, listed);
    EXPECT_EQ(counted.value(QStringLiteral("done")), 3);
    EXPECT_EQ(counted.value(QStringLiteral("failed")), 1);
    const QJsonObject summary = lines.back();
    ASSERT_TRUE(IsSummary(summary));
    EXPECT_EQ(summary.value(QStringLiteral("total")).toInt(), 4);
    EXPECT_EQ(summary.value(QStringLiteral("done")).toInt(), 3);
    EXPECT_EQ(summary.value(QStringLiteral("failed")).toInt(), 1);

    // The diet reports the same way.
    const CliRun diet = Cli({QStringLiteral("diet"), QStringLiteral("--to"), QStringLiteral("mp3"),
                             QStringLiteral("--method"), QStringLiteral("4"), QStringLiteral("--json"),
                             QStringLiteral("--out"), lib.dir.filePath(QStringLiteral("diet")),
                             QStringLiteral("--from"), lib.list});
    EXPECT_EQ(diet.code, 0) << diet.err.toStdString();
    const std::vector<QJsonObject> dietLines = JsonLines(diet.out);
    // The list file holds only the three real sources, so three lines and the summary are
    // expected.
    ASSERT_EQ(dietLines.size(), 4u) << diet.out.toStdString();
    // "done" and "kept" both count as success; which of them a source gets is left open, only that
    // together they make three.
    EXPECT_EQ(dietLines.back().value(QStringLiteral("done")).toInt() +
                  dietLines.back().value(QStringLiteral("kept")).toInt(),
              3);
}

// A slice with nothing in it is a run with nothing to do; a list that cannot
// be read and a slice that does not exist are usage errors.
TEST(Library, EmptySlicesAndBadOptions) {
    Library lib(1);
    const QString out = lib.dir.filePath(QStringLiteral("out"));
    // Counts the slices that reported a converted file; with a single source exactly one may do
    // so.
    int made = 0;
    // One source spread over three slices leaves two of them empty, and those must still exit with
    // 0. This also covers the "--shard=K/N" spelling.
    for (int k = 1; k <= 3; ++k) {
        const CliRun r =
            Cli({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"),
                 QStringLiteral("--out"), out, QStringLiteral("--shard=%1/3").arg(k), lib.sources[0]});
        EXPECT_EQ(r.code, 0) << k << r.err.toStdString();
        made += r.out.contains(QStringLiteral("ok ")) ? 1 : 0;
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);

    const QString src = lib.sources[0];
    // Slices numbered below 1 or above their total, words that are no slice, a missing value, a
    // list that does not exist, a list of blank lines only, and --dry-run combined with --json.
    const QStringList cases[] = {
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--shard"),
         QStringLiteral("0/3"), src},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--shard"),
         QStringLiteral("4/3"), src},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--shard"),
         QStringLiteral("two"), src},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--shard")},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--from"),
         lib.dir.filePath(QStringLiteral("no-such-list"))},
        {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--from"),
         lib.dir.filePath(QStringLiteral("empty"))},
        {QStringLiteral("diet"), QStringLiteral("--to"), QStringLiteral("mp3"), QStringLiteral("-m"),
         QStringLiteral("1"), QStringLiteral("--shard"), QStringLiteral("1/0"), src},
        {QStringLiteral("diet"), QStringLiteral("--to"), QStringLiteral("mp3"), QStringLiteral("-m"),
         QStringLiteral("1"), QStringLiteral("--dry-run"), QStringLiteral("--json"), src},
    };
    // The case above needed only the path; the file has to exist before the loop runs so that the
    // refusal is due to its having no sources, not to its being absent.
    WriteFile(lib.dir.filePath(QStringLiteral("empty")), "\n\n");
    for (const QStringList& args : cases) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.code, 2) << args.join(u' ').toStdString();
        // Nothing may reach standard output on a usage error, so a program reading it never
        // mistakes help or error text for results.
        EXPECT_TRUE(r.out.isEmpty()) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(u' ').toStdString();
    }
}
