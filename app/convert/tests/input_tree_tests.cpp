// Folders as inputs: what a walk takes, in what order, and where each file's
// output goes; and when an output counts as done before.
#include "sonvale/convert/InputTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace sonvale::convert;

namespace {

class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/根");
        // made out of order: the walk's order must not be the disk's
        for (const char* f : {"b.wav", "a.mp3", "说明.txt", "无后缀", ".隐藏.wav", ".cache/x.wav", "a/歌.wav",
                              "a/深/曲.ogg", "Z/子.flac", "a/.secret/y.wav", "a/B.WAV"})
            Make(QString::fromUtf8(f));
        QDir().mkpath(root + QStringLiteral("/空"));
        // a link back up the tree, and a second way into a folder walked already
        EXPECT_EQ(::symlink("..", QFile::encodeName(root + QStringLiteral("/a/loop")).constData()), 0);
        EXPECT_EQ(::symlink("a/深", QFile::encodeName(root + QStringLiteral("/zz")).constData()), 0);
        EXPECT_EQ(
            ::symlink("gone.wav", QFile::encodeName(root + QStringLiteral("/dangling.wav")).constData()), 0);
    }
    void Make(const QString& rel) {
        const QString p = root + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QStringList Listed(const InputWalk& w) const {
        QStringList out;
        for (const TreeInput& t : w.files) {
            EXPECT_EQ(QFileInfo(t.path).absolutePath() + QLatin1Char('/'),
                      root + QLatin1Char('/') + t.subdir) // the subdir is where the file lies
                << t.path.toStdString();
            out << t.subdir + QFileInfo(t.path).fileName();
        }
        return out;
    }
    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(Tree, WalksReadableVisibleFilesInNameOrderOncePerFolder) {
    struct Case {
        const char* what;
        bool recursive;
        NameFilter keep;
        QStringList expected;
    };
    const Case cases[] = {
        {"one level", false, {}, {"a.mp3", "b.wav"}},
        // code point order: "B.WAV" before "歌.wav", "Z" before "a"; hidden, unreadable types,
        // the loop and the second way into a/深 are left out
        {"the whole tree", true, {}, {"a.mp3", "b.wav", "Z/子.flac", "a/B.WAV", "a/歌.wav", "a/深/曲.ogg"}},
        {"a filter of the caller's",
         true,
         [](const QString& n) {
             return n.endsWith(QStringLiteral(".txt")) || n.endsWith(QStringLiteral(".ogg"));
         },
         {"说明.txt", "a/深/曲.ogg"}},
    };
    for (const Case& c : cases) {
        const InputWalk walk = WalkFolder(root, c.recursive, c.keep);
        EXPECT_EQ(Listed(walk), c.expected) << c.what;
        EXPECT_TRUE(walk.unreadable.isEmpty()) << c.what;
        EXPECT_EQ(Listed(WalkFolder(root + QLatin1Char('/'), c.recursive, c.keep)), c.expected)
            << c.what << ": the same with a trailing slash";
    }
}

TEST_F(Tree, ExpandsFoldersAmongFilesAndTellsWhatCannotBeRead) {
    const QString file = root + QStringLiteral("/b.wav");
    const QString missing = root + QStringLiteral("/missing.wav");
    InputWalk walk = ExpandInputs({file, root + QStringLiteral("/a"), missing}, true, true);
    QStringList got;
    for (const TreeInput& t : walk.files)
        got << t.subdir + QLatin1Char('|') + QFileInfo(t.path).fileName();
    // a file given stays as it is, whatever it is; a folder's tree starts below it
    EXPECT_EQ(got, (QStringList{"|b.wav", "|B.WAV", "|歌.wav", "深/|曲.ogg", "|missing.wav"}));

    walk = ExpandInputs({root}, true, false);
    ASSERT_EQ(walk.files.size(), 6);
    for (const TreeInput& t : walk.files)
        EXPECT_EQ(t.subdir, "") << t.path.toStdString();

    if (::geteuid() != 0) { // root reads any folder
        QFile::setPermissions(root + QStringLiteral("/a/深"), QFileDevice::WriteOwner);
        walk = ExpandInputs({root}, true, true);
        QFile::setPermissions(root + QStringLiteral("/a/深"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(walk.unreadable, QStringList{root + QStringLiteral("/a/深")});
        EXPECT_EQ(walk.files.size(), 5);
    }
    EXPECT_EQ(ExpandInputs({root + QStringLiteral("/空")}, true, true).files.size(), 0);
}

TEST_F(Tree, OnlyAFinishedFileUnderTheFirstNameCountsAsDoneBefore) {
    const QString out = dir.path() + QStringLiteral("/out/");
    QDir().mkpath(out + QStringLiteral(".歌.wav.part")); // a run's work folder, not an output
    QDir().mkpath(out + QStringLiteral("folder.wav"));
    QFile(root + QStringLiteral("/b.wav")).copy(out + QStringLiteral("b.wav"));
    const QString in = root + QStringLiteral("/b.wav");
    struct Case {
        QString name, input;
        bool done;
    };
    const Case cases[] = {
        {out + QStringLiteral("b.wav"), in, true},
        {out + QStringLiteral("歌.wav"), in, false},
        {out + QStringLiteral("folder.wav"), in, false},
        {out + QStringLiteral("missing.wav"), in, false},
        {in, in, false}, // the source itself is never its own output
        {root + QStringLiteral("/a/../b.wav"), in, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FinishedOutputExists(c.name, c.input), c.done) << c.name.toStdString();
    EXPECT_EQ(ItemOutFolder(out, QString()), out);
    EXPECT_EQ(ItemOutFolder(out, QStringLiteral("甲/乙/")), out + QStringLiteral("甲/乙/"));
}
