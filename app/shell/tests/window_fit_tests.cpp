// Windows on screens of every size: each opens wholly inside the free area of the navigation
// window's screen, whatever the scale (QT_SCALE_FACTOR) and size (SONVALE_TEST_SCREEN, WxH) the
// run gives; the tool windows grow (their lists take the room), shrink (their content scrolls),
// maximise and follow their grip.
#include "TestApp.h"

#include "sonvale/cdrip/ui/frmCDRip.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/diet/ui/frmDiet.h"
#include "sonvale/formats/ui/SettingsWindows.h"
#include "sonvale/ui/FileListWidget.h"
#include "sonvale/ui/Fit.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace sonvale;

namespace {

// Before the application exists: the offscreen platform gets one screen of the asked size.
const bool kScreenSet = [] {
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        return false;
    const QStringList size =
        qEnvironmentVariable("SONVALE_TEST_SCREEN", QStringLiteral("1920x1080")).split(u'x');
    const QString path =
        QDir::tempPath() + QStringLiteral("/sonvale-screen-%1.json").arg(QCoreApplication::applicationPid());
    QFile f(path);
    if (size.size() != 2 || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral(R"({"screens":[{"name":"test","x":0,"y":0,"width":%1,"height":%2,)"
                           R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                .arg(size[0], size[1])
                .toUtf8());
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    return true;
}();

template <class W> W* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w); x && x->isVisible())
            return x;
    return nullptr;
}

QWidget* ShownMain() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<frmTitle*>(w) || qobject_cast<ToolWindow*>(w)))
            return w;
    return nullptr;
}

void Click(QWidget* w, QPoint at = QPoint(-1, -1)) {
    if (at.x() < 0)
        at = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

class WindowFit : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        copyProgramFiles();
        WriteIniValue(settings::kGeneral, settings::kShowASPITips, QStringLiteral("1"), GeneralIni());
        QString bin = qEnvironmentVariable("SONVALE_BIN_DIR");
        if (bin.isEmpty())
            bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
        QFile::copy(bin + QStringLiteral("/WAVStream.dll"), folder + QStringLiteral("WAVStream.dll"));
    }
    QRect Area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void ExpectInside(QWidget* w, const QString& what) {
        ASSERT_NE(w, nullptr) << qPrintable(what);
        const QRect frame = w->frameGeometry();
        const QRect area = w->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(frame))
            << qPrintable(what) << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " on " << area.width() << "x" << area.height();
    }
    // Opens a modal window with open(), notes whether it lay inside the screen, closes it.
    void ExpectModalInside(const std::function<void()>& open, const QString& what) {
        const bool seen = WithModal(open, [&](QWidget* m) {
            ExpectInside(m, what);
            m->close();
        });
        EXPECT_TRUE(seen) << qPrintable(what) << " did not open";
    }
};

// Every window a user can open, opened as the program opens it.
TEST_F(WindowFit, EveryWindowOpensWhollyOnTheNavigationWindowsScreen) {
    auto* title = static_cast<frmTitle*>(LoadMainWindow(MainWindowKind::Title));
    CentreWindow(title);
    title->show();
    ExpectInside(title, QStringLiteral("navigation"));
    QScreen* home = title->screen();
    ExpectModalInside([&] { title->OpenAbout(); }, QStringLiteral("about"));
    ExpectModalInside([&] { title->OpenAspiOptions(); }, QStringLiteral("ASPI options"));

    QWidget* from = title;
    for (MainWindowKind kind :
         {MainWindowKind::Convert, MainWindowKind::Diet, MainWindowKind::Recorder, MainWindowKind::CDRip}) {
        SwitchWindow(from, kind);
        QWidget* w = ShownMain();
        ASSERT_NE(w, from);
        ExpectInside(w, w->windowTitle());
        EXPECT_EQ(w->screen(), home);
        from = w;
    }
    // the settings windows over the CD ripper, and the new-folder dialog
    auto* rip = qobject_cast<frmCDRip*>(from);
    ASSERT_NE(rip, nullptr);
    for (int row : {convert::kRowMP3, convert::kRowOGG, convert::kRowWMA, convert::kRowAAC, convert::kRowAC3,
                    convert::kRowAMR, convert::kRowVOX, convert::kRowIMA})
        ExpectModalInside([&] { formats::OpenFormatSettings(rip, row, *rip); },
                          QStringLiteral("settings of row %1").arg(row));
    rip->labOutPath->setText(folder);
    ExpectModalInside([&] { rip->NewFolder(); }, QStringLiteral("new folder"));
    UnloadWindow(rip);
}

// The extra room of a larger window goes to the list and the grid; the commands keep their
// corners; below the design size the content scrolls, and what lies outside can be scrolled to.
TEST_F(WindowFit, ListsTakeTheRoomAndSmallWindowsScroll) {
    const QSize more(240, 120);
    {
        frmConvert w;
        w.show();
        const QSize list = w.fraList->size();
        const QPoint startFromCorner = w.rect().bottomRight() - w.cmdStartConvert->mapTo(&w, QPoint(0, 0));
        w.resize(w.size() + more);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.fraList->size(), list + more);
        EXPECT_EQ(w.rect().bottomRight() - w.cmdStartConvert->mapTo(&w, QPoint(0, 0)), startFromCorner);
        EXPECT_EQ(w.imgTitleClose->x(), w.width() - 22) << "the frame follows";

        w.resize(w.minimumSize());
        QCoreApplication::processEvents();
        auto* scroll = w.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        scroll->ensureWidgetVisible(w.cmdStartConvert);
        const QRect seen = scroll->viewport()->rect();
        const QRect start(w.cmdStartConvert->mapTo(scroll->viewport(), QPoint(0, 0)),
                          w.cmdStartConvert->size());
        EXPECT_TRUE(seen.contains(start)) << "the start command can be scrolled into view";
        w.Unload();
    }
    {
        frmCDRip w;
        w.show();
        const QSize grid = w.grdTracks->size();
        const int boxes = w.txtArtist->width() + w.txtAlbum->width() + w.txtCategory->width();
        w.resize(w.size() + more);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.grdTracks->size(), grid + more);
        EXPECT_EQ(w.txtArtist->width() + w.txtAlbum->width() + w.txtCategory->width(), boxes + more.width());
        EXPECT_LT(w.txtArtist->geometry().right(), w.txtAlbum->x()) << "the name boxes do not overlap";
        EXPECT_LT(w.txtAlbum->geometry().right(), w.txtCategory->x());
        w.Unload();
    }
    {
        frmDiet w;
        w.show();
        w.ShowStep(1);
        const QSize list = w.fraList->size();
        w.resize(w.size() + more);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.fraList->size(), list + more);
        w.Unload();
    }
}

// The maximise picture fills the screen's free area and restores; the grip resizes, never below
// the minimum; the navigation window keeps its fixed size.
TEST_F(WindowFit, MaximiseAndGripResize) {
    auto* w = new frmConvert;
    FitOnScreen(w);
    w->show();
    const QRect normal = w->geometry();
    Click(w->imgTitleMaxRestore);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->isMaximized(); }, 3000));
    EXPECT_EQ(w->geometry(), w->screen()->availableGeometry());
    Click(w->imgTitleMaxRestore);
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isMaximized(); }, 3000));
    EXPECT_EQ(w->geometry(), normal);

    // dragging the grip: 50 left and 40 up, then far below the minimum
    w->resize(w->minimumSize() + QSize(100, 80));
    QWidget* grip = w->imgWindowBottomRight;
    const QPoint at = grip->rect().center();
    const QSize before = w->size();
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at - QPoint(50, 40)),
                     grip->mapToGlobal(QPointF(at - QPoint(50, 40))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    EXPECT_EQ(w->size(), before - QSize(50, 40));
    QMouseEvent far(QEvent::MouseMove, QPointF(at - QPoint(2000, 2000)),
                    grip->mapToGlobal(QPointF(at - QPoint(2000, 2000))), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(grip, &far);
    EXPECT_EQ(w->size(), w->minimumSize());
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, at);
    w->Unload();

    frmTitle t;
    const QSize fixed = t.size();
    Click(t.imgTitleMaxRestore);
    EXPECT_FALSE(t.isMaximized());
    EXPECT_EQ(t.size(), fixed);
}

} // namespace
