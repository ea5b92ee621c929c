// The file list's own dialogs and pop-up, driven as a user would: the open
// dialog's filters and typed names, and the folder type pop-up.
#include "sonvale/ui/FileListWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace sonvale::ui;

namespace {

// Qt allows one application object per process, so an instance that already exists is reused. The
// arguments are static because QApplication keeps references to them for as long as it lives.
QApplication& App() {
    static int argc = 1;
    static char arg0[] = "convert_ui_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

} // namespace

// The click on cmdAddFiles does not return until the dialog closes, so the dialog is driven by a
// timer that fires inside its event loop. The file picked this way must then show up as the single
// row.
TEST(FileListDialog, OffersEveryReadableTypeAndTakesATypedName) {
    App();
    QTemporaryDir dir;
    for (const char* n : {"song.flac", "talk.opus", "clip.m4a"}) {
        QFile f(dir.filePath(QLatin1String(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    FileListWidget list;
    list.resize(600, 300);
    list.show();
    QStringList filters;
    bool typed = false;
    QTimer poll;
    // the real dialog: the name typed into its box, as a user does, with the first filter on
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer keeps firing every 20 ms while the dialog is up; typed limits the work to the
        // first tick that finds it.
        if (!d || typed)
            return;
        typed = true;
        filters = d->nameFilters();
        d->setDirectory(dir.path());
        // This is the object name of the name box in Qt's own widget dialog, and the Return key
        // accepts what is typed there.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("song.flac"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start(20);
    list.cmdAddFiles->click();
    poll.stop();
    ASSERT_TRUE(typed) << "no dialog came up";
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters.first().startsWith("所有支持的文件 (")) << filters.first().toStdString();
    EXPECT_EQ(filters.last(), "所有文件 (*)");
    // Patterns come in both cases, hence "*.FLAC" beside "*.flac".
    for (const char* p : {"*.flac", "*.m4a", "*.mp4", "*.opus", "*.wv", "*.tta", "*.ape", "*.FLAC"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(p))) << p;
    EXPECT_TRUE(filters.contains("FLAC文件 (*.flac *.FLAC)")) << filters.join('|').toStdString();
    ASSERT_EQ(list.model()->rowCount(), 1);
    EXPECT_EQ(list.model()->Row(0).name, "song.flac");

    // a window may offer its own filters
    list.SetFilters({QStringLiteral("FLAC文件 (*.flac)")});
    QStringList seen;
    // An installed picker takes the place of the dialog, so this click returns without any timer.
    // It receives the filters set above, and the path it returns becomes row 0, where song.flac
    // was.
    list.SetFilePicker([&](QWidget*, const QString&, const QStringList& f) {
        seen = f;
        return QStringList{dir.filePath("talk.opus")};
    });
    list.cmdAddFiles->click();
    EXPECT_EQ(seen, QStringList{"FLAC文件 (*.flac)"});
    EXPECT_EQ(list.model()->Row(0).name, "talk.opus");
}

TEST(FileListDialog, FolderTypePopUpClosesWithEscapeOrAClickElsewhere) {
    App();
    FileListWidget list;
    list.resize(600, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.cmdOpenFolder->click();
    ASSERT_TRUE(list.fraChooseType->isVisible());
    QTest::keyClick(list.cboChooseType, Qt::Key_Escape);
    EXPECT_FALSE(list.fraChooseType->isVisible());

    list.cmdOpenFolder->click();
    ASSERT_TRUE(list.fraChooseType->isVisible());
    // a press outside the pop-up reaches the pop-up first, which closes
    const QPoint outside = list.fraChooseType->mapFromGlobal(list.lstFiles->mapToGlobal(QPoint(5, 5)));
    QTest::mouseClick(list.fraChooseType, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(list.fraChooseType->isVisible());
}
