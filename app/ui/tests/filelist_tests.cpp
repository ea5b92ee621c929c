// The file list's rows: adding, folder types, sizes, check commands and drops.
#include "sonvale/ui/FileListModel.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace sonvale::ui;

namespace {

// The assertion makes this a void function, and a failure leaves only this helper, not the calling
// test. The file is closed on return, so its full size is on disk before the model looks at it.
void Touch(const QString& path, qint64 bytes = 10) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

// Names from the top row down, so a comparison checks order as well as content.
QStringList Names(const FileListModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.Row(i).name;
    return out;
}

// Like Names, for the checked rows only, in the order CheckedRows gives them.
QStringList Checked(const FileListModel& m) {
    QStringList out;
    for (int r : m.CheckedRows())
        out << m.Row(r).name;
    return out;
}

// Each test gets a fresh temporary folder and an empty model, so row numbers in a test count only
// what that test added.
class FileList : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Creates missing parent folders too, so "sub/e.wav" works in one call, and returns the full
    // path for the model. Calling it twice with one name rewrites the same file.
    QString Make(const QString& name, qint64 bytes = 10) {
        const QString p = dir.filePath(name);
        QDir().mkpath(QFileInfo(p).path());
        Touch(p, bytes);
        return p;
    }
    QTemporaryDir dir;
    FileListModel model;
};

} // namespace

TEST_F(FileList, NewRowsGoOnTopInTheOrderGivenAndStartChecked) {
    model.AddFiles({Make("a.wav"), Make("b.mp3")});
    // The second batch goes above the first as a block and keeps its own order: c, d, a, then the
    // earlier a, b.
    model.AddFiles({Make("c.ogg"), Make("d.wma"), Make("a.wav")});
    EXPECT_EQ(Names(model), (QStringList{"c.ogg", "d.wma", "a.wav", "a.wav", "b.mp3"}));
    EXPECT_EQ(model.CheckedRows().size(), 5); // duplicates are rows of their own
    const QModelIndex first = model.index(0, kColName);
    EXPECT_EQ(model.data(first, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsUserCheckable);
    // a row's id survives rows added above it
    const quint64 id = model.Row(4).id;
    model.AddFiles({Make("e.aac")});
    // b.mp3 was in row 4; one row added on top moves it to 5 while its id stays the same.
    EXPECT_EQ(model.RowOfId(id), 5);
}

TEST_F(FileList, CellsFollowTheColumns) {
    // 1536000 / 1048576 is 1.4648, hence the "1.46 MB" below. The mixed-case extension shows that
    // the type is put in capitals while the name is left alone.
    const QString p = Make("Song.Mp3", 1536000);
    model.AddFiles({p, dir.filePath("missing.wav")}); // a vanished file is skipped
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 5);
    auto cell = [&](int c) { return model.data(model.index(0, c), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cell(kColName), "Song.Mp3");
    EXPECT_EQ(cell(kColType), "MP3");
    EXPECT_EQ(cell(kColSize), "1.46 MB");
    // Only its presence is checked: the file is written during the test, so a time has no fixed
    // text to compare with.
    EXPECT_FALSE(cell(kColData).isEmpty());
    EXPECT_EQ(cell(kColPath), QFileInfo(p).absoluteFilePath());
    const QStringList titles{"文件名", "格式", "文件大小", "修改时间", "完整路径"};
    const int widths[] = {100, 40, 62, 137, 227};
    // Ties the headings and widths to column numbers 0 to 4, so reordering the columns fails here.
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
        EXPECT_EQ(FileColumnWidth(c), widths[c]);
    }
    // Masked, because the role may also carry a vertical alignment, which is not tested.
    EXPECT_EQ(model.data(model.index(0, kColSize), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_EQ(model.data(model.index(0, kColPath), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft,
              Qt::AlignLeft);
}

// A size in bytes and the exact text expected for it.
struct SizeCase {
    qint64 bytes;
    const char* text;
};
class SizeTexts : public ::testing::TestWithParam<SizeCase> {};
TEST_P(SizeTexts, TwoDecimalMebibytes) {
    EXPECT_EQ(SizeText(GetParam().bytes), QString::fromUtf8(GetParam().text));
}
// The edges of rounding: 10485 bytes are 0.009999 and show as 0.01, 5000 are 0.0048 and show as
// 0.00. The last size is 3 x 1024 MB; it does not fit a signed 32-bit number and is still given in
// MB, not in a larger unit.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeTexts,
                         ::testing::Values(SizeCase{0, "0.00 MB"}, SizeCase{1048576, "1.00 MB"},
                                           SizeCase{1572864, "1.50 MB"}, SizeCase{10485, "0.01 MB"},
                                           SizeCase{5000, "0.00 MB"}, SizeCase{3221225472LL, "3072.00 MB"}));

// A file name, a row of the folder type list, and whether that row should take the file.
struct TypeCase {
    const char* name;
    const char* row; // the folder type list's text
    bool taken;
};
class ChooseTypes : public ::testing::TestWithParam<TypeCase> {};
TEST_P(ChooseTypes, MatchIgnoringCase) {
    // The row is looked up by its text, so the cases still hold when types are added or moved.
    const int row = ChooseTypeTexts().indexOf(QString::fromUtf8(GetParam().row));
    // An unknown text gives row -1, which matches no file, so without this check the cases
    // expecting false would pass for the wrong reason.
    ASSERT_GE(row, 0) << GetParam().row;
    EXPECT_EQ(MatchesChooseType(QString::fromUtf8(GetParam().name), row), GetParam().taken)
        << GetParam().name << " type " << GetParam().row;
}
// Besides upper and lower case, these cover a name that is only "wav" without a dot, and
// "a.wav.txt", where the last extension alone counts.
INSTANTIATE_TEST_SUITE_P(
    Types, ChooseTypes,
    ::testing::Values(TypeCase{"a.wav", "WAV", true}, TypeCase{"A.WAV", "WAV", true},
                      TypeCase{"a.Wav", "WAV", true}, TypeCase{"a.mp3", "WAV", false},
                      TypeCase{"wav", "WAV", false}, TypeCase{"a.wav.txt", "WAV", false},
                      TypeCase{"x.3Gp", "3GP", true}, TypeCase{"a.ape", "APE", true},
                      TypeCase{"a.FLAC", "FLAC", true}, TypeCase{"a.opus", "OPUS", true},
                      TypeCase{"a.m4a", "M4A", true}, TypeCase{"a.mp4", "MP4", true},
                      // the audio group: every audio type the converter reads
                      TypeCase{"a.ape", "所有支持音频", true}, TypeCase{"a.mp1", "所有支持音频", true},
                      TypeCase{"a.flac", "所有支持音频", true}, TypeCase{"a.wv", "所有支持音频", true},
                      TypeCase{"a.tta", "所有支持音频", true}, TypeCase{"a.avi", "所有支持音频", false},
                      // the video group
                      TypeCase{"a.MOV", "所有支持视频", true}, TypeCase{"a.mp4", "所有支持视频", true},
                      TypeCase{"a.wav", "所有支持视频", false},
                      // both, and anything
                      TypeCase{"a.Flac", "所有支持的文件", true}, TypeCase{"a.mkv", "所有支持的文件", true},
                      TypeCase{"a.txt", "所有支持的文件", false}, TypeCase{"a.txt", "所有文件", true}));

TEST(ChooseTypeList, AllSupportedFirstEveryTypeThenAnything) {
    const QStringList rows = ChooseTypeTexts();
    EXPECT_EQ(rows.first(), "所有支持的文件");
    // The named constants index into the list of texts, so each is checked against the text it
    // must point to.
    EXPECT_EQ(rows[kChooseTypeDefault], "所有支持的文件");
    EXPECT_EQ(rows[kChooseTypeAudio], "所有支持音频");
    EXPECT_EQ(rows[kChooseTypeVideo], "所有支持视频");
    EXPECT_EQ(rows.last(), "所有文件");
    EXPECT_EQ(ChooseTypeAnything(), rows.size() - 1);
    for (const char* t :
         {"WAV", "MP3", "OGG", "OPUS", "FLAC", "WMA", "AAC", "M4A", "APE", "WV", "TTA", "MP4", "AVI"})
        EXPECT_TRUE(rows.contains(QLatin1String(t))) << t;
    // Rows just outside the list, on either side, match nothing.
    EXPECT_FALSE(MatchesChooseType("a.wav", -1));
    EXPECT_FALSE(MatchesChooseType("a.wav", int(rows.size())));
}

TEST_F(FileList, FolderTypeTakesItsFilesSortedWithoutSubfolders) {
    // Created out of order so that sorting shows. d.txt has the wrong type and sub/e.wav lies a
    // level too deep; neither may appear.
    Make("c.ape");
    Make("b.wav");
    Make("a.MP3");
    Make("d.txt");
    Make("f.flac");
    Make("sub/e.wav");
    ASSERT_TRUE(model.AddFolder(dir.path(), kChooseTypeAudio));
    EXPECT_EQ(Names(model), (QStringList{"a.MP3", "b.wav", "c.ape", "f.flac"}));
    EXPECT_EQ(model.Row(0).type, "MP3");                        // a group row: the file's own extension
    // True tells that the folder could be read, not that a file was added.
    ASSERT_TRUE(model.AddFolder(dir.path(), kChooseTypeVideo)); // nothing matches: nothing added
    EXPECT_EQ(model.rowCount(), 4);
}

// Files chosen one by one may repeat, but a folder skips those already in the list. So b.wav stays
// a single row, and only mono.mp3 is added above it.
TEST_F(FileList, AFolderAddsOnlyFilesNotListedYet) {
    const QString b = Make("b.wav");
    Make("mono.mp3");
    model.AddFiles({b});
    ASSERT_TRUE(model.AddFolder(dir.path(), kChooseTypeAll));
    EXPECT_EQ(Names(model), (QStringList{"mono.mp3", "b.wav"}));
    // again, by a single type and by a drop: nothing new
    ASSERT_TRUE(model.AddFolder(dir.path(), int(ChooseTypeTexts().indexOf("MP3"))));
    // True once more, although every file is already listed.
    EXPECT_TRUE(model.AddPaths({dir.path()}));
    EXPECT_EQ(Names(model), (QStringList{"mono.mp3", "b.wav"}));
    // a new file in it is taken, under its type's name
    Make("z.flac");
    ASSERT_TRUE(model.AddFolder(dir.path(), int(ChooseTypeTexts().indexOf("FLAC"))));
    EXPECT_EQ(Names(model), (QStringList{"z.flac", "mono.mp3", "b.wav"}));
    EXPECT_EQ(model.Row(0).type, "FLAC");
}

TEST_F(FileList, AFolderThatCannotBeListedAddsNothing) {
    EXPECT_FALSE(model.AddFolder(dir.filePath("gone"), kChooseTypeAudio));
    EXPECT_FALSE(model.AddFolder(Make("file.wav"), kChooseTypeAudio)); // a file is no folder
    EXPECT_EQ(model.rowCount(), 0);
    // Root is not held back by permission bits, so the locked folder would be readable. The checks
    // above have already run by then.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    Make("locked/x.wav");
    // Write permission alone does not allow listing the folder.
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::WriteOwner);
    EXPECT_FALSE(model.AddFolder(dir.filePath("locked"), kChooseTypeAudio));
    EXPECT_EQ(model.rowCount(), 0);
    // Access is given back so that the temporary folder can be deleted with its contents.
    QFile::setPermissions(dir.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileList, CheckCommands) {
    model.AddFiles({Make("1.wav"), Make("2.wav"), Make("3.wav"), Make("4.wav")});
    // Row 1 is unchecked through the role a view uses and row 3 through the model's own call; both
    // must lead to the same state.
    model.setData(model.index(1, kColName), Qt::Unchecked, Qt::CheckStateRole);
    model.SetChecked(3, false);
    EXPECT_EQ(Checked(model), (QStringList{"1.wav", "3.wav"}));
    model.InvertSelection();
    EXPECT_EQ(Checked(model), (QStringList{"2.wav", "4.wav"}));
    model.RemoveChecked(); // the others keep their order
    EXPECT_EQ(Names(model), (QStringList{"1.wav", "3.wav"}));
    model.SelectNone();
    // With nothing checked nothing goes, and both rows remain.
    model.RemoveChecked();
    EXPECT_EQ(model.rowCount(), 2);
    model.SelectAll();
    EXPECT_EQ(Checked(model), Names(model));
    model.RemoveChecked();
    EXPECT_EQ(model.rowCount(), 0);
    model.AddFiles({Make("5.wav")});
    // The row is still checked here; Clear empties the list without regard to check marks.
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FileList, FailedRowsAreMarkedAndRemovingByIdKeepsThem) {
    model.AddFiles({Make("good.wav"), Make("bad.wav")});
    // Ids are taken before any row moves: once good.wav is gone, bad.wav sits in row 0.
    const quint64 good = model.Row(0).id, bad = model.Row(1).id;
    model.MarkFailed(bad, "坏文件");
    model.RemoveIds({good});
    ASSERT_EQ(Names(model), QStringList{"bad.wav"});
    // The mark shows as a text colour, tested on the path column, and as the reason in the tool
    // tip of the name column.
    EXPECT_TRUE(model.data(model.index(0, kColPath), Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.data(model.index(0, kColName), Qt::ToolTipRole).toString().contains("坏文件"));
}

TEST_F(FileList, DroppedFilesAndFoldersAreAddedAsIfChosen) {
    const QString single = Make("single.ogg");
    Make("drop/x.wav");
    Make("drop/y.ape");
    Make("drop/w.mp1");
    Make("drop/z.txt");
    Make("drop/v.avi");
    QMimeData data;
    // A file, a folder and a web address in one drop: the web address is passed over and does not
    // spoil the rest.
    data.setUrls({QUrl::fromLocalFile(single), QUrl::fromLocalFile(dir.filePath("drop")),
                  QUrl(QStringLiteral("https://example.org/a.mp3"))});
    ASSERT_TRUE(model.canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    model.dropMimeData(&data, Qt::MoveAction, 0, 0, {});
    // The order of the dropped items is kept, and the folder's files stand sorted in its place.
    // Audio and video are both taken, z.txt is not.
    EXPECT_EQ(Names(model), (QStringList{"single.ogg", "v.avi", "w.mp1", "x.wav", "y.ape"}));
    EXPECT_TRUE(QFile::exists(single)); // a move drop never takes the file away

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.mp3"))});
    // Refused when no address is a local file; a path sent as plain text does not count as a file
    // either.
    EXPECT_FALSE(model.canDropMimeData(&web, Qt::CopyAction, -1, -1, {}));
    QMimeData text;
    text.setText(single);
    EXPECT_FALSE(model.canDropMimeData(&text, Qt::CopyAction, -1, -1, {}));

    // Watches from here on, so the signal count covers only the drop below.
    QSignalSpy unreadable(&model, &FileListModel::folderUnreadable);
    if (geteuid() != 0) {
        Make("shut/q.wav");
        QFile::setPermissions(dir.filePath("shut"), QFileDevice::WriteOwner);
        QMimeData shut;
        shut.setUrls({QUrl::fromLocalFile(dir.filePath("shut")), QUrl::fromLocalFile(single)});
        model.dropMimeData(&shut, Qt::CopyAction, 0, 0, {});
        ASSERT_EQ(unreadable.size(), 1);
        EXPECT_EQ(unreadable[0][0].toString(), dir.filePath("shut"));
        // Five rows from the first drop, plus single.ogg again as a row of its own, since single
        // files may repeat.
        EXPECT_EQ(model.rowCount(), 6); // the file of the same drop still came in
        QFile::setPermissions(dir.filePath("shut"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}
