// Output names from a template filled with each source's own tags.
#include "TestSignal.h"
#include "sonvale/convert/Batch.h"
#include "sonvale/convert/NameTemplate.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/tags/TagSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <utility>

using namespace sonvale;
using namespace sonvale::convert;
using namespace sonvale::testing;

namespace {

tags::TagSet Tags(std::initializer_list<std::pair<const char*, const char*>> fields) {
    tags::TagSet set;
    for (const auto& [key, value] : fields)
        set.Set(QString::fromUtf8(key), {QString::fromUtf8(value)});
    return set;
}

// Files under folder, relative and sorted.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// The fields come from the tags as taggers write them ("3/12", a full date, no
// album artist); the source's own name stands in for a missing title; values
// are cleaned as name parts and missing ones leave no folder behind.
TEST(SourceNameTemplate, FillsTheTemplateFromTheSourcesTags) {
    const tags::TagSet full = Tags({{"TITLE", "晴天"},
                                    {"ARTIST", "周杰伦"},
                                    {"ALBUMARTIST", "Jay Chou"},
                                    {"ALBUM", "叶惠美"},
                                    {"TRACKNUMBER", "3/12"},
                                    {"DISCNUMBER", "1/2"},
                                    {"DATE", "2003-07-31"},
                                    {"GENRE", "Pop"}});
    const tags::TagSet refused =
        Tags({{"TITLE", "AC/DC: Back?*"}, {"ARTIST", ".hidden"}, {"ALBUM", "../up"}, {"TRACKNUMBER", "A1"}});
    const tags::TagSet blankTitle = Tags({{"TITLE", "  "}, {"ARTIST", "Band"}, {"TRACKNUMBER", "7"}});
    const tags::TagSet none;
    const QString tree = QStringLiteral("%albumartist%/%album%/%tracknumber% - %title%");
    struct Case {
        QString tmpl;
        const tags::TagSet& tags;
        const char* input;
        const char* expected; // below the output folder
    };
    const Case cases[] = {
        {tree, full, "/src/track03.flac", "Jay Chou/叶惠美/03 - 晴天.mp3"},
        {QStringLiteral("%discnumber%-%tracknumber% %artist% (%year%, %genre%)/%filename%"), full,
         "/src/track03.flac", "01-03 周杰伦 (2003, Pop)/track03.mp3"},
        // a title's slash and refused characters stay in the file name; no part hides or climbs
        {QStringLiteral("%artist%/%album%/%tracknumber% %title%"), refused, "/src/x.wav",
         "_hidden/__up/A1 AC_DC_ Back__.mp3"},
        // the artist stands in for the album artist, the source's name for a blank title
        {tree, blankTitle, "/src/take five.wav", "Band/07 - take five.mp3"},
        // no tags at all: the source's own name, with no folder and no dangling " - "
        {tree, none, "/src/My Song.v2.flac", "My Song.v2.mp3"},
        {QStringLiteral("%album%"), none, "/src/noext", "noext.mp3"},
        // no template: the source's name as without one
        {QString(), full, "/src/track03.flac", "track03.mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemplateOutputName(QStringLiteral("/out/"), QString::fromUtf8(c.input),
                                     QStringLiteral("mp3"), c.tmpl, c.tags),
                  QStringLiteral("/out/") + QString::fromUtf8(c.expected))
            << c.tmpl.toStdString() << " over " << c.input;

    const NameFields year = SourceNameFields(QStringLiteral("a.ogg"), Tags({{"YEAR", "1999"}}));
    EXPECT_EQ(year.year, QStringLiteral("1999")) << "YEAR where there is no DATE";
    EXPECT_EQ(SourceNameFields(QStringLiteral("a.ogg"), Tags({{"DATE", "Summer 99"}})).year,
              QStringLiteral("Summer 99"));
}

// The name is read from the file's own tags, and claiming it makes the
// template's folders; a taken name gets the underscore rule.
TEST(SourceNameTemplate, ReadsTheFilesTagsAndClaimsInNewFolders) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("source.wav"));
    WriteFile(wav, WavBytes(Tone(8000, 1, 0.1), 8000, 1));
    ASSERT_TRUE(tags::WriteTags(wav, Tags({{"TITLE", "Song"}, {"ALBUM", "Album"}, {"TRACKNUMBER", "2/9"}})));
    const QString out = dir.filePath(QStringLiteral("out/"));
    const QString first = TemplateOutputName(out, wav, QStringLiteral("ogg"),
                                             QStringLiteral("%album%/%tracknumber% - %title%"));
    EXPECT_EQ(first, out + QStringLiteral("Album/02 - Song.ogg"));
    const OutputClaim claim = ClaimNameFrom(first, wav);
    EXPECT_EQ(claim.Name(), first);
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("Album")).isDir());
    EXPECT_EQ(ClaimNameFrom(first, wav).Name(), out + QStringLiteral("Album/02 - Song_.ogg"));
}

namespace {

// The order in which items start and finish.
struct OrderListener : JobListener {
    std::mutex m;
    QStringList events;
    void ItemStarted(int index, const QString&, const QString&) override {
        std::lock_guard lock(m);
        events << QStringLiteral("start %1").arg(index);
    }
    void ItemFinished(int index, const ItemResult&) override {
        std::lock_guard lock(m);
        events << QStringLiteral("end %1").arg(index);
    }
};

} // namespace

// Files whose template names meet run one after another in list order even
// with several jobs, so they get the names of a serial run; a source without
// tags keeps its own name.
TEST(SourceNameTemplate, BatchRunsFilesWhoseTemplateNamesMeetInListOrder) {
    QTemporaryDir src;
    QStringList inputs;
    for (const char* name : {"z.wav", "y.wav", "x.wav", "w.wav", "plain.wav"}) {
        const QString path = src.filePath(QString::fromLatin1(name));
        // The first one long: a file that starts beside it would show.
        WriteFile(path, WavBytes(Tone(8000, 1, inputs.isEmpty() ? 30.0 : 0.2), 8000, 1));
        inputs << path;
    }
    // Four sources of one name under the template, whatever their own names.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(tags::WriteTags(inputs[i], Tags({{"TITLE", "Same"}, {"ALBUMARTIST", "Band"}})));
    for (int jobs : {1, 3}) {
        QTemporaryDir out;
        BatchRequest req;
        req.inputs = inputs;
        QStringList none;
        req.choice = ParseFormatOptions(QStringLiteral("wav"), none);
        req.outFolder = out.path() + QLatin1Char('/');
        req.programFolder = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        req.jobs = jobs;
        req.nameTemplate = QStringLiteral("%albumartist%/%title%");
        OrderListener listener;
        std::atomic<bool> stop{false};
        const JobOutcome outcome = RunBatch(req, listener, stop);
        ASSERT_EQ(outcome.Done(), 5) << jobs;
        const char* expected[] = {"Band/Same.wav", "Band/Same_.wav", "Band/Same__.wav", "Band/Same___.wav",
                                  "plain.wav"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(outcome.items[i].output, req.outFolder + QString::fromUtf8(expected[i]))
                << "jobs " << jobs << " item " << i;
        for (int i = 1; i < 4; ++i)
            EXPECT_GT(listener.events.indexOf(QStringLiteral("start %1").arg(i)),
                      listener.events.indexOf(QStringLiteral("end %1").arg(i - 1)))
                << "jobs " << jobs << ": " << listener.events.join(u',').toStdString();
        EXPECT_EQ(FilesUnder(out.path()).size(), 5);
    }
}
