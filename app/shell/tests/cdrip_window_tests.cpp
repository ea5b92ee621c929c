// The CD ripping window driven through its controls: a generated disc image named in the
// program folder's cdrip.ini, a loopback CDDB server and the real WAV writer plug-in.
#include "KeyboardDrive.h"
#include "TestApp.h"

#include "ArTestServer.h"
#include "CddbTestServer.h"
#include "DiscImageFixture.h"
#include "MbFixture.h"
#include "WaysOut.h"
#include "sonvale/cdrip/AccurateRip.h"
#include "sonvale/cdrip/MusicBrainzDiscId.h"
#include "sonvale/cdrip/ui/ReadQualityBar.h"
#include "sonvale/cdrip/ui/frmCDRip.h"
#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/ripper/DiscChoice.h"
#include "sonvale/ripper/RipReport.h"
#include "sonvale/ripper/RipRun.h"
#include "sonvale/ripper/Track.h"
#include "sonvale/ripper/VerifyDisc.h"
#include "sonvale/shell/Windows.h"
#include "sonvale/tags/TagSet.h"
#include "sonvale/ui/OutputFormatPanel.h"
#include "sonvale/ui/TaskBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace sonvale;
using sonvale::testing::CddbTestServer;
using sonvale::testing::DiscImage;
using sonvale::testing::MakeDiscImage;
namespace st = sonvale::testing;

namespace {

// The files but the rip's log, which goes beside the tracks.
QStringList FilesUnder(const QString& folder);
QStringList TracksUnder(const QString& folder) {
    QStringList files = FilesUnder(folder);
    files.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".log")); });
    return files;
}

QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

void Key(QWidget* to, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
}

const QByteArray kOneMatch = "200 misc 1a02d403 邓丽君 / 淡淡幽情\r\n";
const QByteArray kTwoMatches = "210 Found exact matches, list follows (until terminating `.')\r\n"
                               "misc 1a02d403 邓丽君 / 淡淡幽情\r\n"
                               "rock 1a02d403 Band / Live\r\n.\r\n";
const QByteArray kNoMatch = "202 No match found\r\n";
const QByteArray kRead = "210 misc 1a02d403\r\nTTITLE0=独上西楼\r\nTTITLE1=AC/DC: ../..\r\nTTITLE2=\r\n"
                         "TTITLE3=beyond the last row\r\n.\r\n";
const QByteArray kReadRock =
    "210 rock 1a02d403\r\nTTITLE0=Opener\r\nTTITLE1=Second\r\nTTITLE2=Third\r\n.\r\n";

class CdRipWindow : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        copyProgramFiles();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QString bin = qEnvironmentVariable("SONVALE_BIN_DIR");
        if (bin.isEmpty())
            bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
        QFile::copy(bin + QStringLiteral("/WAVStream.dll"), folder + QStringLiteral("WAVStream.dll"));
        QDir().mkpath(folder + QStringLiteral("plugins"));
        for (const QString& f : QDir(bin + QStringLiteral("/plugins")).entryList(QDir::Files))
            QFile::copy(bin + QStringLiteral("/plugins/") + f, folder + QStringLiteral("plugins/") + f);
        out = folder + QStringLiteral("out/");
        // made after the application exists, or its socket never gets events
        server = std::make_unique<CddbTestServer>();
        server->handler = [this](const QByteArray& target) { return Answer(target); };
        WriteIniValue(settings::kFreeDB, settings::kFreeDbServer, server->Base(),
                      folder + settings::kGeneralIni);
        // CDDB alone unless a test serves MusicBrainz itself: no test asks a public server
        WriteIniValue(settings::kLookup, settings::kLookupSources, QStringLiteral("cddb"),
                      folder + settings::kGeneralIni);
    }
    void TearDown() override {
        delete w;
        ShellTest::TearDown();
    }
    // The disc image, named in the program folder's cdrip.ini, then the window.
    void Open(const std::vector<int>& sectors = {75, 113, 90}) {
        img = MakeDiscImage(folder + QStringLiteral("disc"), sectors);
        WriteIniValue(QStringLiteral("Images"), QStringLiteral("Image1"), QStringLiteral("disc/disc.cue"),
                      folder + settings::kCdripIni);
        w = new frmCDRip;
        w->labOutPath->setText(out);
        w->show();
        PickImage();
    }
    void PickImage() {
        const int image = w->cboDrives->findText(QStringLiteral("[镜像] disc.cue"));
        ASSERT_GE(image, 0) << "the image of cdrip.ini is not offered";
        w->cboDrives->setCurrentIndex(image);
        emit w->cboDrives->activated(image);
    }
    QByteArray Answer(const QByteArray& target) {
        const QByteArray t = QByteArray::fromPercentEncoding(target).replace('+', ' ');
        if (t.contains("cddb query"))
            return query;
        if (t.contains("cddb read rock"))
            return kReadRock;
        if (t.contains("cddb read misc"))
            return read;
        return QByteArray();
    }
    QString Name(int row) const { return w->grdTracks->item(row, frmCDRip::kColName)->text(); }
    LookupResult Lookup() {
        QSignalSpy done(w, &frmCDRip::lookupFinished);
        w->cmdQueryCDDB->click();
        EXPECT_TRUE(WaitFor([&] { return done.size() == 1 || w->MatchWindow(); }, 20000));
        if (done.isEmpty())
            return LookupResult();
        return done[0][0].value<LookupResult>();
    }
    convert::JobOutcome Rip() {
        QSignalSpy finished(w, &frmCDRip::ripFinished);
        w->cmbRip->click();
        EXPECT_TRUE(WaitFor([&] { return finished.size() == 1; })) << "the rip never finished";
        return finished.isEmpty() ? convert::JobOutcome() : finished[0][0].value<convert::JobOutcome>();
    }
    QStringList BoxTexts() const {
        QStringList t;
        for (const auto& b : boxes.boxes)
            t << b.text;
        return t;
    }
    void Choose(int row) {
        w->fraOutFormat->cboOutFormat->setCurrentIndex(row);
        emit w->fraOutFormat->cboOutFormat->activated(row);
    }

    std::unique_ptr<CddbTestServer> server;
    QByteArray query = kOneMatch, read = kRead;
    DiscImage img;
    QString out;
    frmCDRip* w = nullptr;
};

} // namespace

TEST_F(CdRipWindow, ListsTheImageTracksAndKeepsThemOnRefresh) {
    Open();
    ASSERT_EQ(w->grdTracks->rowCount(), 3);
    EXPECT_EQ(w->windowTitle(), "Sonvale 5.0 - CD抓轨");
    EXPECT_EQ(w->grdTracks->horizontalHeaderItem(5)->text(), "音轨大小 (MB)");
    EXPECT_EQ(Name(0), "Track 01");
    EXPECT_EQ(Name(2), "Track 03");
    EXPECT_EQ(w->grdTracks->item(1, frmCDRip::kColTrack)->text(), "2");
    EXPECT_EQ(w->grdTracks->item(0, frmCDRip::kColLength)->text(), "00:01.00");
    // 113 sectors of 2352 bytes
    EXPECT_EQ(w->grdTracks->item(1, frmCDRip::kColSize)->text(), "0.25 MB");
    EXPECT_EQ(w->grdTracks->item(1, frmCDRip::kColSize)->foreground().color(), QColor(128, 128, 128));
    EXPECT_TRUE(w->RowSelected(0) && w->RowSelected(1) && w->RowSelected(2));
    EXPECT_TRUE(w->CddbQuery().startsWith("cddb query ")) << w->CddbQuery().toStdString();
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());
    EXPECT_TRUE(w->fraRip->isHidden());
    EXPECT_EQ(w->fraOutFormat->cboOutFormat->currentText(), "MP3");

    // a selected row has the light highlight blend in every cell; invert clears it everywhere
    const QPalette pal = QApplication::palette();
    const QColor h = pal.color(QPalette::Highlight), b = pal.color(QPalette::Base);
    const QColor blend(qRound(32 * h.red() / 255.0 + 223 * b.red() / 255.0),
                       qRound(32 * h.green() / 255.0 + 223 * b.green() / 255.0),
                       qRound(32 * h.blue() / 255.0 + 223 * b.blue() / 255.0));
    EXPECT_EQ(w->grdTracks->item(0, frmCDRip::kColLength)->background().color(), blend);
    w->cmbInvSel->click();
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(w->RowSelected(r));
        EXPECT_EQ(w->grdTracks->item(r, frmCDRip::kColName)->background().style(), Qt::NoBrush);
    }
    w->EditCell(1, frmCDRip::kColSelected); // a click on the mark turns it over, no edit
    EXPECT_TRUE(w->RowSelected(1));
    EXPECT_FALSE(w->txtEdit->isEnabled());
    EXPECT_FALSE(w->EditCell(1, frmCDRip::kColLength));
    w->cmbSelAll->click();
    EXPECT_TRUE(w->RowSelected(0) && w->RowSelected(2));
    w->expGuide->Click("NONE");
    EXPECT_FALSE(w->RowSelected(0) || w->RowSelected(1) || w->RowSelected(2));

    // a refresh makes the drive list again, images included, and drops the names
    w->txtArtist->setText("someone");
    w->grdTracks->item(0, frmCDRip::kColName)->setText("renamed");
    w->cmdRefresh->click();
    ASSERT_EQ(w->grdTracks->rowCount(), 3);
    EXPECT_EQ(Name(0), "Track 01");
    EXPECT_TRUE(w->txtArtist->text().isEmpty());
    EXPECT_TRUE(w->RowSelected(0));
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty()) << BoxTexts().join('|').toStdString();

    // an image that is gone: the drive holds no CD
    QFile::remove(img.binFile);
    QFile::remove(img.cueFile);
    w->cmdRefresh->click();
    EXPECT_EQ(w->grdTracks->rowCount(), 0);
    EXPECT_FALSE(w->cmdQueryCDDB->isEnabled());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "驱动器中没有CD。");
    EXPECT_EQ(boxes.boxes[0].title, "提示");
    // with nothing to rip the rip button says so
    w->cmbRip->click();
    EXPECT_EQ(boxes.boxes.back().text, "没有可供您抓取的音轨");
}

// "Open with Sonvale" on a CUE sheet over an audio file: the ripping window opens on it as a
// drive, named from the sheet, and rips it; a broken sheet says which line.
// With the keyboard alone: Tab comes round through every control and leaves the grid (the
// arrows move inside it), Alt+D/T/A/C reach their boxes, each box has its own name, and every
// button answers Return and Space.
TEST_F(CdRipWindow, KeyboardReachesPressesAndNamesEveryControl) {
    Open();
    keyboard::Activate(w);
    ASSERT_EQ(w->grdTracks->rowCount(), 3);
    w->grdTracks->setFocus(Qt::TabFocusReason);
    w->grdTracks->setCurrentCell(0, frmCDRip::kColName);
    QTest::keyClick(w->grdTracks, Qt::Key_Down);
    EXPECT_EQ(w->grdTracks->currentRow(), 1) << "the arrows move inside the grid";
    QTest::keyClick(w->grdTracks, Qt::Key_Tab);
    EXPECT_FALSE(w->grdTracks->hasFocus()) << "Tab leaves the grid";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(w->grdTracks->hasFocus()) << "Shift+Tab comes back to it";

    keyboard::ExpectTabReachesAll(w, "CD rip");
    keyboard::ExpectMnemonicsWork(w, "CD rip");
    keyboard::ExpectInputsNamed(w, "CD rip");
    EXPECT_EQ(w->txtArtist->accessibleName(), QStringLiteral("艺术家"));
    EXPECT_EQ(w->txtAlbum->accessibleName(), QStringLiteral("专辑"));
    EXPECT_EQ(w->txtCategory->accessibleName(), QStringLiteral("分类"));
    for (QWidget* c : keyboard::Operable(w))
        if (qobject_cast<QAbstractButton*>(c))
            keyboard::ExpectKeysPress(c, "CD rip");
}

TEST_F(CdRipWindow, CueOpenedWithTheProgramIsAChosenDriveNamedFromItsSheet) {
    sonvale::testing::AudioCueLayout layout;
    layout.tracks = {{75, 0, 0, QStringLiteral("甜蜜蜜")},
                     {90, 15, 0, QStringLiteral("月亮代表我的心"), QStringLiteral("邓丽君 & 张学友")}};
    layout.performer = QStringLiteral("邓丽君");
    layout.album = QStringLiteral("甜蜜蜜");
    layout.genre = QStringLiteral("Pop");
    layout.text = sonvale::testing::CueText::Gbk;
    const auto cue = sonvale::testing::MakeAudioCueImage(folder + QStringLiteral("images"), layout);

    ASSERT_EQ(WindowForFiles({cue.cueFile}), MainWindowKind::CDRip);
    EXPECT_EQ(WindowForFiles({cue.cueFile, folder + QStringLiteral("a.wav")}), MainWindowKind::Convert);
    auto* splash = new frmSplash(0, WindowForFiles({cue.cueFile}));
    splash->show();
    OpenFilesInConverter({cue.cueFile});
    auto shown = [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<frmCDRip*>(t); r && r->isVisible())
                return r;
        return static_cast<frmCDRip*>(nullptr);
    };
    ASSERT_TRUE(WaitFor([&] { return shown() && shown()->grdTracks->rowCount() == 2; }, 10000));
    w = shown();
    EXPECT_EQ(w->cboDrives->currentText(), "[镜像] album.cue");
    EXPECT_TRUE(frmCDRip::SessionImages().contains(cue.cueFile));
    EXPECT_EQ(Name(0), "甜蜜蜜");
    EXPECT_EQ(Name(1), "月亮代表我的心");
    EXPECT_EQ(w->txtArtist->text(), "邓丽君");
    EXPECT_EQ(w->txtAlbum->text(), "甜蜜蜜");
    EXPECT_EQ(w->txtCategory->text(), "Pop");
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());

    w->labOutPath->setText(out);
    Choose(convert::kRowWAV);
    const convert::JobOutcome o = Rip();
    EXPECT_EQ(o.Done(), 2) << BoxTexts().join('|').toStdString();
    EXPECT_EQ(TracksUnder(out), (QStringList{"邓丽君/甜蜜蜜/甜蜜蜜.wav",
                                             "邓丽君/甜蜜蜜/邓丽君 & 张学友 - 月亮代表我的心.wav"}));
    EXPECT_TRUE(FilesUnder(out).contains("邓丽君/甜蜜蜜/甜蜜蜜.log")) << "the rip's log beside its tracks";

    // the sheet now names a file that is not there
    QFile::remove(cue.audioFiles.front());
    boxes.boxes.clear();
    w->cmdRefresh->click();
    EXPECT_EQ(w->grdTracks->rowCount(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith("驱动器中没有CD。\nalbum.cue 第 5 行: 找不到文件 album.wav"))
        << boxes.boxes[0].text.toStdString();
    w->Unload();
    w = nullptr;
}

TEST_F(CdRipWindow, RenamesTracksInTheEditBox) {
    Open();
    // a printable key on a name cell starts the edit with that character alone
    w->grdTracks->setCurrentCell(0, frmCDRip::kColName);
    Key(w->grdTracks, Qt::Key_A, "A");
    ASSERT_TRUE(w->txtEdit->isEnabled());
    EXPECT_EQ(w->txtEdit->text(), "A");
    w->txtEdit->insert("bc");
    Key(w->txtEdit, Qt::Key_Return);
    EXPECT_EQ(Name(0), "Abc");
    EXPECT_FALSE(w->txtEdit->isEnabled());
    EXPECT_EQ(w->grdTracks->currentRow(), 1); // Enter goes on to the next name

    // F2 starts with the whole name; Escape keeps the old one
    Key(w->grdTracks, Qt::Key_F2);
    EXPECT_EQ(w->txtEdit->text(), "Track 02");
    EXPECT_EQ(w->txtEdit->selectedText(), "Track 02");
    w->txtEdit->setText("thrown away");
    Key(w->txtEdit, Qt::Key_Escape);
    EXPECT_EQ(Name(1), "Track 02");
    EXPECT_FALSE(w->txtEdit->isEnabled());

    // Enter on the last track keeps the name and the selection where they are
    ASSERT_TRUE(w->EditCell(2, frmCDRip::kColName));
    w->txtEdit->setText("最后一首");
    Key(w->txtEdit, Qt::Key_Enter);
    EXPECT_EQ(Name(2), "最后一首");
    EXPECT_EQ(w->grdTracks->currentRow(), 2);

    // double-click a title, type, click elsewhere: kept as with Enter
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const QRect cell = w->grdTracks->visualItemRect(w->grdTracks->item(0, frmCDRip::kColName));
    // QTest's double click is the second click of a pair
    QTest::mouseClick(w->grdTracks->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->grdTracks->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(w->txtEdit->isEnabled());
    ASSERT_TRUE(w->txtEdit->hasFocus());
    w->txtEdit->selectAll();
    QTest::keyClicks(w->txtEdit, "Morning");
    QTest::mouseClick(w->txtArtist, Qt::LeftButton);
    EXPECT_TRUE(w->txtArtist->hasFocus());
    EXPECT_EQ(Name(0), "Morning");
    EXPECT_FALSE(w->txtEdit->isEnabled());
}

TEST_F(CdRipWindow, WithoutADriveStartSaysWhyAndAnImageCanBeOpened) {
    img = MakeDiscImage(folder + QStringLiteral("disc"), {75, 113});
    w = new frmCDRip; // no drive here and no image in cdrip.ini
    w->labOutPath->setText(out);
    w->show();
    if (w->cboDrives->count() > 0)
        GTEST_SKIP() << "a drive is known here (a real one, or an image opened earlier in this process)";
    boxes.boxes.clear();
    w->cmbRip->click();
    EXPECT_FALSE(w->IsRipping());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith("没有找到光驱。")) << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.contains("打开映像"));

    // "打开映像" takes a CUE sheet as a drive and lists its tracks
    QString asked;
    frmCDRip::SetImagePicker([&](QWidget*) {
        asked = QStringLiteral("yes");
        return img.cueFile;
    });
    w->cmdOpenImage->click();
    frmCDRip::SetImagePicker(nullptr);
    EXPECT_EQ(asked, "yes");
    EXPECT_EQ(w->cboDrives->currentText(), "[镜像] disc.cue");
    EXPECT_EQ(w->grdTracks->rowCount(), 2);
    const convert::JobOutcome o = Rip();
    EXPECT_EQ(o.Done(), 2);
}

TEST_F(CdRipWindow, LookupFillsTheBoxesFromOneOrTheChosenMatch) {
    Open();
    // one match: no question, artist, album, category and titles filled; extra titles skipped
    LookupResult r = Lookup();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(w->MatchWindow(), nullptr);
    EXPECT_EQ(w->txtArtist->text(), "邓丽君");
    EXPECT_EQ(w->txtAlbum->text(), "淡淡幽情");
    EXPECT_EQ(w->txtCategory->text(), "misc");
    EXPECT_EQ(Name(0), "独上西楼");
    EXPECT_EQ(Name(1), "AC/DC: ../..");
    EXPECT_EQ(Name(2), "");
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());
    ASSERT_EQ(server->targets.size(), 2);
    EXPECT_TRUE(QByteArray::fromPercentEncoding(server->targets[0])
                    .replace('+', ' ')
                    .contains(w->CddbQuery().toUtf8()));

    // several: the match window asks, the second is read
    query = kTwoMatches;
    w->cmdRefresh->click();
    QSignalSpy done(w, &frmCDRip::lookupFinished);
    w->cmdQueryCDDB->click();
    ASSERT_TRUE(WaitFor([&] { return w->MatchWindow() != nullptr; }));
    frmSelectMatch* dlg = w->MatchWindow();
    EXPECT_EQ(dlg->windowTitle(), "找到多个与该CD相符的结果：");
    ASSERT_EQ(dlg->lstMatches->count(), 2);
    EXPECT_EQ(dlg->lstMatches->item(0)->text(), "misc: 邓丽君 淡淡幽情");
    EXPECT_EQ(dlg->lstMatches->currentRow(), 0);
    EXPECT_FALSE(w->cmdQueryCDDB->isEnabled()); // while the question is open
    dlg->lstMatches->setCurrentRow(1);
    dlg->cmdOK->click();
    ASSERT_TRUE(WaitFor([&] { return done.size() == 1; }));
    EXPECT_EQ(w->txtArtist->text(), "Band");
    EXPECT_EQ(w->txtAlbum->text(), "Live");
    EXPECT_EQ(w->txtCategory->text(), "rock");
    EXPECT_EQ(Name(2), "Third");
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());

    // several, cancelled: nothing filled, no box, the button back
    w->cmdRefresh->click();
    w->cmdQueryCDDB->click();
    ASSERT_TRUE(WaitFor([&] { return w->MatchWindow() != nullptr; }));
    w->MatchWindow()->cmdCancel->click();
    ASSERT_TRUE(WaitFor([&] { return done.size() == 2; }));
    EXPECT_TRUE(done[1][0].value<LookupResult>().cancelled);
    EXPECT_TRUE(w->txtArtist->text().isEmpty());
    EXPECT_EQ(Name(0), "Track 01");
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty()) << BoxTexts().join('|').toStdString();
}

TEST_F(CdRipWindow, LookupWithoutAMatchSaysWhy) {
    Open();
    const std::pair<QByteArray, QString> cases[] = {
        {"211 close matches found\r\n.\r\n", QStringLiteral("没有找到合适的唱片信息。")},
        {kNoMatch, QStringLiteral("查找唱片信息失败： ")},
    };
    QList<int> icons;
    for (const auto& [reply, text] : cases) {
        boxes.boxes.clear();
        query = reply;
        const LookupResult r = Lookup();
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(boxes.boxes.size(), 1u) << reply.toStdString();
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(text)) << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(boxes.boxes[0].title, "信息");
        icons << boxes.boxes[0].xpIcon;
        EXPECT_EQ(Name(0), "Track 01");
        EXPECT_TRUE(w->txtArtist->text().isEmpty());
        EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());
    }
    // nothing found is news, a failure is a warning
    EXPECT_NE(icons[0], icons[1]);
}

TEST_F(CdRipWindow, RefreshAbortsALookupInFlight) {
    Open();
    query.clear(); // the server never answers
    QSignalSpy done(w, &frmCDRip::lookupFinished);
    w->cmdQueryCDDB->click();
    ASSERT_TRUE(WaitFor([&] { return server->targets.size() == 1; }, 20000));
    EXPECT_TRUE(w->LookupRunning());
    EXPECT_FALSE(w->cmdQueryCDDB->isEnabled());
    w->expGuide->Click("FREEDB"); // refused while one runs
    EXPECT_EQ(server->targets.size(), 1);
    w->cmdRefresh->click();
    EXPECT_FALSE(w->LookupRunning());
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done[0][0].value<LookupResult>().cancelled);
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty());

    // a drive change aborts as well
    w->cmdQueryCDDB->click();
    ASSERT_TRUE(WaitFor([&] { return server->targets.size() == 2; }, 20000));
    PickImage();
    EXPECT_FALSE(w->LookupRunning());
    EXPECT_EQ(done.size(), 2);
}

class CdRipWindowRoutes : public CdRipWindow, public ::testing::WithParamInterface<int> {};

TEST_P(CdRipWindowRoutes, RipsTheSelectedTracksUnderTheirNames) {
    const int row = GetParam();
    const QString ext = row == convert::kRowWAV ? QStringLiteral(".wav") : QStringLiteral(".mp3");
    Open();
    Choose(row);
    ASSERT_EQ(w->fraOutFormat->Choice().row, row);
    Lookup();
    w->EditCell(1, frmCDRip::kColName);
    w->txtEdit->setText("改名");
    Key(w->txtEdit, Qt::Key_Return);
    w->SetRowSelected(2, false);

    bool sawPanel = false, sawBatch = false, refreshOff = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (w->IsRipping()) {
            sawPanel |= w->fraRip->isVisible();
            sawBatch |= w->prgSelected->isVisible();
            refreshOff |= !w->cmdRefresh->isEnabled() && !w->cmbRip->isEnabled();
        }
    });
    probe.start(1);
    const convert::JobOutcome o = Rip();
    probe.stop();
    EXPECT_EQ(o.Done(), 2);
    EXPECT_TRUE(sawPanel);
    EXPECT_TRUE(sawBatch); // two tracks
    EXPECT_TRUE(refreshOff);
    EXPECT_EQ(TracksUnder(out),
              (QStringList{"邓丽君/淡淡幽情/改名" + ext, "邓丽君/淡淡幽情/独上西楼" + ext}));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "全部抓取成功完成");
    EXPECT_EQ(boxes.boxes.back().title, "成功完成");
    EXPECT_TRUE(w->fraRip->isHidden());
    EXPECT_TRUE(w->cmbRip->isEnabled());
    EXPECT_TRUE(w->cmdRefresh->isEnabled());
    EXPECT_EQ(w->prgTrack->value(), 0);

    QFile f(out + "邓丽君/淡淡幽情/独上西楼" + ext);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (row == convert::kRowWAV) {
        EXPECT_TRUE(bytes.startsWith("RIFF"));
        EXPECT_TRUE(bytes.contains(img.trackPcm[0])); // the disc's audio unchanged
    } else {
        EXPECT_TRUE(bytes.startsWith("ID3"));
        // the title tag, in UTF-8 or UTF-16LE
        EXPECT_TRUE(bytes.contains(QStringLiteral("独上西楼").toUtf8()) || bytes.contains("\xEC\x72\x0A\x4E"))
            << "no title tag";
        EXPECT_GT(bytes.size(), 2000);
    }

    // a second rip of the same names: every form, WAV too, gets an underscore
    boxes.boxes.clear();
    Rip();
    const QStringList again = TracksUnder(out);
    EXPECT_EQ(again.size(), 4);
    EXPECT_TRUE(again.contains("邓丽君/淡淡幽情/独上西楼_" + ext)) << again.join('|').toStdString();
}

// The naming list: a template that is not valid stops the rip with a box and
// writes nothing; a chosen template names the files and is kept for the next time.
TEST_F(CdRipWindow, NamesTheFilesByTheChosenTemplate) {
    Open();
    Lookup();
    w->SetRowSelected(2, false);
    EXPECT_EQ(w->cboNaming->currentIndex(), 0) << "the usual names first";
    w->cboNaming->setCurrentText("%tracknumber% %song%");
    w->cmbRip->click();
    EXPECT_FALSE(w->IsRipping());
    EXPECT_EQ(BoxTexts().value(BoxTexts().size() - 1), "文件命名模板无效：unknown field %song%");
    EXPECT_TRUE(FilesUnder(out).isEmpty());

    w->cboNaming->setFocus();
    Key(w->cboNaming, Qt::Key_Down); // to the first template
    ASSERT_EQ(w->cboNaming->currentText(), "%tracknumber% - %title%");
    const convert::JobOutcome o = Rip();
    EXPECT_EQ(o.Done(), 2);
    // the second title is the server's hostile one: cleaned as any name part
    const QString ext = "." + w->fraOutFormat->Choice().Extension();
    EXPECT_EQ(TracksUnder(out), (QStringList{"01 - " + Name(0) + ext, "02 - " + CleanName(Name(1)) + ext}));
    EXPECT_EQ(ReadIniValue(settings::kGeneral, QStringLiteral("RipNaming"), folder + settings::kGeneralIni),
              "%tracknumber% - %title%");
    delete w;
    w = new frmCDRip;
    EXPECT_EQ(w->cboNaming->currentText(), "%tracknumber% - %title%");
}

// A rip run again with "跳过已存在的文件" leaves the tracks that are there
// alone and rips only the missing one; without it, every track comes again
// under a new name.
TEST_F(CdRipWindow, SkipsTracksWhoseFilesAreThere) {
    Open();
    Lookup();
    w->SetRowSelected(2, false);
    ASSERT_EQ(Rip().Done(), 2);
    const QStringList first = TracksUnder(out);
    ASSERT_EQ(first.size(), 2);
    QFile::remove(out + first[1]);

    // on its box: the check box answers only over its box and caption
    QTest::mouseClick(w->chkSkipExisting, Qt::LeftButton, {}, QPoint(6, w->chkSkipExisting->height() / 2));
    ASSERT_TRUE(w->chkSkipExisting->isChecked());
    const convert::JobOutcome o = Rip();
    EXPECT_EQ(o.Skipped(), 1);
    EXPECT_EQ(o.Done(), 1);
    EXPECT_TRUE(o.Success());
    EXPECT_EQ(TracksUnder(out), first) << "no underscore names: the first track was not ripped again";
    EXPECT_TRUE(BoxTexts().contains("全部抓取成功完成"));
}

INSTANTIATE_TEST_SUITE_P(, CdRipWindowRoutes, ::testing::Values(convert::kRowWAV, convert::kRowMP3),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == convert::kRowWAV ? std::string("Wav") : std::string("Mp3");
                         });

TEST_F(CdRipWindow, CancelStopsTheRipAndGivesTheControlsBackWhenItReturns) {
    Open({75 * 40, 75 * 40});
    QSignalSpy finished(w, &frmCDRip::ripFinished);
    bool cancelled = false, enabledTooEarly = false;
    QObject::connect(w->prgTrack, &QProgressBar::valueChanged, w, [&](int v) {
        if (!cancelled && v > 0 && w->IsRipping()) {
            cancelled = true;
            w->cmdCancel->click();
            enabledTooEarly |= w->cmbRip->isEnabled() || w->cmdRefresh->isEnabled();
        }
    });
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (cancelled && w->IsRipping())
            enabledTooEarly |= w->cmbRip->isEnabled() || w->cmdRefresh->isEnabled();
    });
    probe.start(1);
    w->cmbRip->click();
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; }));
    probe.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(enabledTooEarly);
    const auto o = finished[0][0].value<convert::JobOutcome>();
    EXPECT_TRUE(o.WasCancelled());
    EXPECT_FALSE(BoxTexts().contains("全部抓取成功完成"));
    EXPECT_TRUE(FilesUnder(out).isEmpty()) << FilesUnder(out).join('|').toStdString();
    EXPECT_TRUE(w->cmbRip->isEnabled());
    EXPECT_TRUE(w->fraRip->isHidden());
}

TEST_F(CdRipWindow, EveryWayOutDuringARipAsksFirst) {
    img = MakeDiscImage(folder + QStringLiteral("disc"), {75 * 40, 75 * 40});
    WriteIniValue(QStringLiteral("Images"), QStringLiteral("Image1"), QStringLiteral("disc/disc.cue"),
                  folder + settings::kCdripIni);
    const QString song = folder + QStringLiteral("song.wav");
    QFile::copy(img.binFile, song); // only its name matters: it goes to the converter
    auto link = [](const char* key) {
        return
            [key](ToolWindow* t) { static_cast<frmCDRip*>(t)->expGuide->Item(QLatin1String(key))->click(); };
    };
    std::vector<st::WayOut> ways = {
        {"task bar 全能音频转换", link("CONVERT"), nullptr},
        {"task bar 音乐减肥", link("MP3COMPRESS"), nullptr},
        {"task bar 主界面", link("MAIN"), nullptr},
        {"task bar 退出", link("EXIT"), nullptr},
    };
    for (const st::WayOut& common : st::CommonWaysOut(song))
        ways.push_back(common);
    st::CheckWaysOut(
        boxes, ends, QStringLiteral("抓取"), ways,
        [&]() -> ToolWindow* {
            QDir(out).removeRecursively();
            w = new frmCDRip;
            w->labOutPath->setText(out);
            w->show();
            PickImage();
            frmCDRip* r = w;
            w = nullptr; // the table owns it
            // tracks go into folders of their own, which a stop must not leave behind empty
            r->txtArtist->setText(QStringLiteral("歌手"));
            r->txtAlbum->setText(QStringLiteral("专辑"));
            r->cmbRip->click();
            if (!WaitFor([&] { return r->prgTrack->value() > 0; }))
                return nullptr;
            return r;
        },
        [&] {
            // finished tracks are whole; the stopped one and its empty folders are gone
            QDirIterator dirs(out, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (dirs.hasNext())
                if (const QString d = dirs.next(); QDir(d).isEmpty())
                    return d + QStringLiteral(" is empty");
            for (const QString& f : FilesUnder(out))
                if (QFileInfo(out + f).size() < 75 * 40 * 2352)
                    return f;
            return QString();
        });
}

TEST_F(CdRipWindow, ExitDuringARipCancelsWaitsAndSavesTheFolder) {
    Open({75 * 40, 75 * 40});
    w->cmbRip->click();
    ASSERT_TRUE(w->IsRipping());
    ASSERT_TRUE(WaitFor([&] { return w->prgTrack->value() > 0; }));
    convert::Job* job = w->RunningJob();
    QSignalSpy jobDone(job, &QObject::destroyed);
    w->cmbExit->click();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(w->IsRipping());
    EXPECT_EQ(jobDone.size(), 1); // waited for and gone
    EXPECT_EQ(ReadIniValue(settings::kGeneral, settings::kOutPutPath, folder + settings::kGeneralIni), out);
    EXPECT_TRUE(FilesUnder(out).isEmpty()) << FilesUnder(out).join('|').toStdString();
    EXPECT_FALSE(BoxTexts().contains("全部抓取成功完成"));
}

namespace {

using sonvale::testing::ArTestServer;
using sonvale::testing::DbarFile;

// The image read as a drive that reads late and fails on some sectors, and a fixture
// AccurateRip server named in General.ini.
class CdRipProof : public CdRipWindow {
protected:
    void TearDown() override {
        if (!location.isEmpty())
            cdrip::SimulateDrive(location, {});
        CdRipWindow::TearDown();
        ar.reset();
    }
    // Opens the image and learns where the window reads it from.
    void OpenDisc(const std::vector<int>& sectors) {
        Open(sectors);
        const cdrip::CdDriveList list = DriveListFromSettings(folder);
        for (int i = 1; i <= list.DriveCount(); ++i)
            if (list.Drive(i).Source().image)
                location = list.Drive(i).Source().location;
        ASSERT_FALSE(location.isEmpty());
        toc = cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{location, true}));
        disc = AccurateRipIdsOf(toc);
    }
    // Serves reply for the disc's database file; the server goes into General.ini.
    void Serve(const std::function<ArTestServer::Reply()>& reply) {
        ar = std::make_unique<ArTestServer>([this, reply](const QByteArray& target) {
            return target.endsWith(disc.FileName().toLatin1()) ? reply() : ArTestServer::Reply{404, "no"};
        });
        WriteIniValue(settings::kAccurateRip, settings::kAccurateRipServer, ar->Base(),
                      folder + settings::kGeneralIni);
    }
    // One pressing holding each track's true v2 checksum and sector-450 checksum.
    QByteArray TruePressing(int confidence) const {
        std::vector<std::tuple<int, uint32_t, uint32_t>> tracks;
        for (size_t i = 0; i < img.trackPcm.size(); ++i) {
            const QByteArray& pcm = img.trackPcm[i];
            cdrip::AccurateRipChecksum sum(pcm.size() / 4, i == 0, i + 1 == img.trackPcm.size());
            sum.Add(reinterpret_cast<const unsigned char*>(pcm.constData()), size_t(pcm.size()));
            tracks.emplace_back(confidence, sum.V2(), sum.Frame450());
        }
        return DbarFile({{disc.id1, disc.id2, disc.cddb, tracks}});
    }
    RipTrackReport Report(int row) const {
        return w->grdTracks->item(row, frmCDRip::kColQuality)
            ->data(frmCDRip::kTrackReportRole)
            .value<RipTrackReport>();
    }
    std::string Verdict(int row) const {
        return w->grdTracks->item(row, frmCDRip::kColAccurateRip)->text().toStdString();
    }

    QString location;
    cdrip::CdToc toc;
    cdrip::AccurateRipDisc disc;
    std::unique_ptr<ArTestServer> ar;
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A scratched disc (two sectors of track 2 never read) against a database that knows every
// track: after the rip the grid says which tracks are proven and paints where track 2 was
// given up; the log that was asked for lies beside the tracks and proves itself.
TEST_F(CdRipProof, GridShowsEachTracksVerdictAndWhereItsReadFailed) {
    OpenDisc({80, 100, 90});
    const int32_t track2 = toc.Entry(2).FirstSector();
    cdrip::SimulateDrive(location, cdrip::DriveSimulation{0, {track2 + 20, track2 + 21}});
    Serve([this] { return ArTestServer::Reply{200, TruePressing(5)}; });
    Choose(convert::kRowWAV);
    w->txtArtist->setText(QStringLiteral("歌手"));
    w->txtAlbum->setText(QStringLiteral("专辑"));
    w->chkWriteCue->click();
    w->chkTestAndCopy->click();

    const convert::JobOutcome o = Rip();
    ASSERT_EQ(o.Done(), 3) << BoxTexts().join('|').toStdString();
    EXPECT_EQ(Verdict(0), "准确 (可信度 5, v2)");
    EXPECT_EQ(Verdict(1), "不准确，不精确");
    EXPECT_EQ(Verdict(2), "准确 (可信度 5, v2)");
    // the reader's trouble, in sectors from each track's start
    EXPECT_TRUE(Report(0).quality.trouble.empty());
    EXPECT_TRUE(Report(2).quality.trouble.empty());
    const cdrip::ReadQuality scratched = Report(1).quality;
    EXPECT_EQ(scratched.sectors, 100);
    std::vector<cdrip::TroubleSpan> skipped;
    for (const cdrip::TroubleSpan& span : scratched.trouble)
        if (span.kind == cdrip::TroubleSpan::Kind::Skipped)
            skipped.push_back(span);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].first, 20);
    EXPECT_EQ(skipped[0].count, 2);
    const QString tip = w->grdTracks->item(1, frmCDRip::kColQuality)->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("跳过 1 处"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("跳过的扇区（从音轨开头数）：20-21"))) << tip.toStdString();
    // read twice, as the option asked, and the two reads agree
    const RipTrackReport first = Report(0);
    EXPECT_TRUE(first.tested && first.crcsMatch);
    EXPECT_TRUE(
        w->grdTracks->item(0, frmCDRip::kColAccurateRip)
            ->toolTip()
            .contains(
                QStringLiteral("复制 CRC %1（一致）").arg(first.copyCrc, 8, 16, QLatin1Char('0')).toUpper()));

    // the bars as painted: red where track 2 was given up, green elsewhere
    w->grdTracks->scrollToItem(w->grdTracks->item(0, frmCDRip::kColQuality));
    const QImage shot = w->grdTracks->viewport()->grab().toImage();
    const auto bar = [&](int row) {
        return ui::QualityBarRect(
            w->grdTracks->visualItemRect(w->grdTracks->item(row, frmCDRip::kColQuality)));
    };
    const QRect red = ui::QualitySpanRect(bar(1), 100, skipped[0]);
    EXPECT_EQ(shot.pixelColor(red.center()), ui::kQualitySkipped);
    EXPECT_EQ(shot.pixelColor(bar(1).left() + 1, bar(1).center().y()), ui::kQualityClean);
    EXPECT_EQ(shot.pixelColor(bar(0).center()), ui::kQualityClean);
    EXPECT_EQ(shot.pixelColor(bar(2).right() - 1, bar(2).center().y()), ui::kQualityClean);

    const QString album = out + QStringLiteral("歌手/专辑/");
    EXPECT_TRUE(RipLogIntact(ReadAll(album + QStringLiteral("专辑.log"))));
    EXPECT_TRUE(QFileInfo::exists(album + QStringLiteral("专辑.cue")));
    EXPECT_FALSE(QFileInfo::exists(album + QStringLiteral("专辑.m3u")));
}

// "检测偏移" on an image read as a drive 667 samples late: the search runs off the window's
// thread (the click returns at once, the window answers meanwhile), the box says what came of
// it, and the offset found is the next rip's, which AccurateRip then proves.
TEST_F(CdRipProof, DetectsTheReadOffsetOffTheWindowsThread) {
    OpenDisc({470, 480, 475});
    cdrip::SimulateDrive(location, cdrip::DriveSimulation{667, {}});
    EXPECT_FALSE(w->spnReadOffset->isEnabled()) << "an image has no drive to keep an offset for";
    EXPECT_EQ(w->spnReadOffset->value(), 0);
    ArTestServer::Reply reply;
    Serve([&reply] { return reply; });
    struct Case {
        const char* name;
        ArTestServer::Reply reply;
        int offset;
        QString box;
    };
    const Case cases[] = {
        {"not in the database", {404, "Not Found"}, 0, QStringLiteral("AccurateRip数据库中没有这张CD")},
        {"server error", {500, "oops"}, 0, QStringLiteral("没有得到AccurateRip数据库的回答")},
        {"found", {200, TruePressing(5)}, 667, QStringLiteral("读取偏移：+667 采样（3 条音轨吻合）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply = c.reply;
        boxes.boxes.clear();
        QSignalSpy done(w, &frmCDRip::offsetSearchFinished);
        w->cmdFindOffset->click();
        // the click has returned and the search goes on; nothing else reads the disc meanwhile
        EXPECT_TRUE(w->DetectingOffset());
        EXPECT_EQ(w->spnReadOffset->value(), 0);
        EXPECT_FALSE(w->cmbRip->isEnabled());
        EXPECT_FALSE(w->cboDrives->isEnabled());
        EXPECT_EQ(w->lblDiscNote->text(), QStringLiteral("正在检测读取偏移……"));
        ASSERT_TRUE(WaitFor([&] { return done.size() == 1; }));
        EXPECT_FALSE(w->DetectingOffset());
        EXPECT_EQ(w->spnReadOffset->value(), c.offset);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(c.box)) << boxes.boxes[0].text.toStdString();
        EXPECT_TRUE(w->cmbRip->isEnabled());
        EXPECT_TRUE(w->lblDiscNote->text().isEmpty());
    }

    Choose(convert::kRowWAV);
    ASSERT_EQ(Rip().Done(), 3) << BoxTexts().join('|').toStdString();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Verdict(row), "准确 (可信度 5, v2)") << row;
}

// The options are General.ini's Rip section: a click keeps them, a new window shows them.
// Without any, the log only, as on the command line.
TEST_F(CdRipWindow, SecureRipOptionsComeBackFromGeneralIni) {
    const QString ini = folder + settings::kGeneralIni;
    const struct {
        QCheckBox* frmCDRip::*box;
        QString key;
    } options[] = {{&frmCDRip::chkTestAndCopy, settings::kRipTestAndCopy},
                   {&frmCDRip::chkOverread, settings::kRipOverread},
                   {&frmCDRip::chkWriteLog, settings::kRipLog},
                   {&frmCDRip::chkWriteCue, settings::kRipCue},
                   {&frmCDRip::chkWriteM3u, settings::kRipM3u}};
    const auto shown = [&options] {
        frmCDRip window;
        QString flags;
        for (const auto& o : options)
            flags += (window.*o.box)->isChecked() ? u'1' : u'0';
        return flags;
    };
    EXPECT_EQ(shown(), "00100");
    {
        frmCDRip first;
        (first.*options[0].box)->click();
        (first.*options[3].box)->click();
    }
    QString stored;
    for (const auto& o : options)
        stored += ReadIniValue(settings::kRip, o.key, ini);
    EXPECT_EQ(stored, "10110");
    EXPECT_EQ(shown(), "10110");
    // set by hand (or by the command line's user)
    WriteIniValue(settings::kRip, settings::kRipTestAndCopy, QStringLiteral("0"), ini);
    WriteIniValue(settings::kRip, settings::kRipOverread, QStringLiteral("1"), ini);
    WriteIniValue(settings::kRip, settings::kRipLog, QStringLiteral("1"), ini);
    WriteIniValue(settings::kRip, settings::kRipM3u, QStringLiteral("1"), ini);
    EXPECT_EQ(shown(), "01111");
}

// A disc whose track 1 starts late with sound before it: the note line says so and an
// unchosen row numbered 0 rips that sound when it is chosen.
TEST_F(CdRipWindow, HiddenTrackBeforeTrackOneIsOfferedAndRipped) {
    sonvale::testing::AudioCueLayout layout;
    layout.tracks = {{75, 60, 0, QStringLiteral("一")}, {90, 0, 0, QStringLiteral("二")}};
    layout.performer = QStringLiteral("歌手");
    layout.album = QStringLiteral("专辑");
    const auto cue = sonvale::testing::MakeAudioCueImage(folder + QStringLiteral("hidden"), layout);
    w = new frmCDRip;
    w->labOutPath->setText(out);
    w->show();
    QSignalSpy checked(w, &frmCDRip::hiddenTrackChecked);
    w->OpenImage(cue.cueFile);
    ASSERT_TRUE(WaitFor([&] { return checked.size() == 1; }));
    EXPECT_TRUE(checked[0][0].toBool());
    ASSERT_EQ(w->grdTracks->rowCount(), 3);
    EXPECT_EQ(Name(0), QStringLiteral("隐藏音轨"));
    EXPECT_EQ(w->grdTracks->item(0, frmCDRip::kColTrack)->text(), "0");
    EXPECT_EQ(w->grdTracks->item(0, frmCDRip::kColLength)->text(), "00:00.60");
    EXPECT_FALSE(w->RowSelected(0));
    EXPECT_TRUE(w->RowSelected(1) && w->RowSelected(2));
    EXPECT_TRUE(w->lblDiscNote->text().contains(QStringLiteral("0.8 秒的声音（隐藏音轨）")))
        << w->lblDiscNote->text().toStdString();

    Choose(convert::kRowWAV);
    w->SetRowSelected(0, true);
    w->SetRowSelected(2, false);
    ASSERT_EQ(Rip().Done(), 2) << BoxTexts().join('|').toStdString();
    const QByteArray hidden = ReadAll(out + QStringLiteral("歌手/专辑/隐藏音轨.wav"));
    EXPECT_TRUE(hidden.contains(cue.discPcm.left(60 * 2352))) << "the sound before track 1";
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("歌手/专辑/一.wav")));
}

using sonvale::testing::kTinyJpeg;
using sonvale::testing::MbFixture;

// MusicBrainz first: the window says it is asking, the user picks one of two
// releases, its names fill the boxes and its ids and cover go into the rip;
// a disc it does not know goes on to CDDB; refresh abandons a lookup.
TEST_F(CdRipWindow, MusicBrainzReleasesAreChosenAndCarriedIntoTheRip) {
    enum class Mb { Several, NotFound, Silent } mode = Mb::Several;
    QString discId;
    ArTestServer mb([&](const QByteArray& target) {
        if (target.startsWith("/ws/2/discid/")) {
            if (mode == Mb::Silent)
                return ArTestServer::Reply{200, "", true};
            if (mode == Mb::NotFound)
                return ArTestServer::Reply{404, "{}"};
            return ArTestServer::Reply{200, MbFixture("several-releases.json", discId), false,
                                       "application/json"};
        }
        if (target.endsWith("/front-500"))
            return ArTestServer::Reply{200, kTinyJpeg, false, "image/jpeg"};
        return ArTestServer::Reply{404, "no"};
    });
    const QString ini = folder + settings::kGeneralIni;
    WriteIniValue(settings::kLookup, settings::kLookupSources, QStringLiteral("musicbrainz,cddb"), ini);
    WriteIniValue(settings::kLookup, settings::kMusicBrainzServer, mb.Root(), ini);
    WriteIniValue(settings::kLookup, settings::kCoverArtServer, mb.Root(), ini);
    Open();
    discId = cdrip::MusicBrainzDiscId(
        cdrip::CdToc::Read(std::make_shared<cdrip::DiscSource>(cdrip::DiscSource{img.cueFile, true})));

    QSignalSpy done(w, &frmCDRip::lookupFinished);
    w->cmdQueryCDDB->click();
    EXPECT_EQ(w->lblNamesSource->text(), "正在查询…");
    EXPECT_FALSE(w->cmdQueryCDDB->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return w->MatchWindow() != nullptr; }));
    frmSelectMatch* dlg = w->MatchWindow();
    EXPECT_EQ(dlg->windowTitle(), "找到多个与该CD相符的发行版：");
    ASSERT_NE(dlg->trvReleases, nullptr);
    ASSERT_EQ(dlg->trvReleases->topLevelItemCount(), 2);
    EXPECT_EQ(dlg->trvReleases->headerItem()->text(4), "厂牌");
    const QTreeWidgetItem* second = dlg->trvReleases->topLevelItem(1);
    EXPECT_EQ(second->text(2), "2008");
    EXPECT_EQ(second->text(3), "TW");
    EXPECT_EQ(second->text(4), "Universal");
    EXPECT_EQ(second->text(6), "0602517876543");
    EXPECT_EQ(second->text(7), "SHM-CD");
    EXPECT_EQ(second->text(8), "3");
    dlg->trvReleases->setCurrentItem(dlg->trvReleases->topLevelItem(1));
    dlg->cmdOK->click();
    ASSERT_TRUE(WaitFor([&] { return done.size() == 1; }));
    EXPECT_TRUE(done[0][0].value<LookupResult>().ok);
    EXPECT_EQ(w->txtArtist->text(), "邓丽君");
    EXPECT_EQ(w->txtCategory->text(), "mandopop");
    EXPECT_EQ(Name(0), "独上西楼 (2008 Remaster)");
    EXPECT_EQ(w->lblNamesSource->text(), "来源：MusicBrainz");
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());
    ASSERT_TRUE(w->Release().has_value());

    Choose(convert::kRowMP3);
    // the cover goes into the tags only: no cover.jpg, and the choice is kept
    ASSERT_TRUE(w->chkSaveCover->isChecked());
    w->chkSaveCover->click();
    EXPECT_EQ(ReadIniValue(settings::kLookup, settings::kSaveCover, ini), "0");
    const convert::JobOutcome o = Rip();
    ASSERT_EQ(o.Done(), 3);
    const tags::TagSet t = tags::ReadTags(o.items[2].output);
    EXPECT_EQ(t.Value("TITLE"), "思君 (2008 Remaster)");
    EXPECT_EQ(t.Value("MUSICBRAINZ_ALBUMID"), "6c2f5a8d-3b9f-4e1c-8b62-1d7a2a4daf02");
    EXPECT_EQ(t.Value("MUSICBRAINZ_TRACKID"), "r0000001-aaaa-4bbb-8ccc-000000000003");
    ASSERT_EQ(t.pictures.size(), 1u);
    EXPECT_EQ(t.pictures[0].data, kTinyJpeg);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(o.items[0].output).absolutePath() + "/cover.jpg"));
    boxes.boxes.clear(); // the rip's own last word

    // not in MusicBrainz: CDDB names the disc, and nothing of the release is left
    mode = Mb::NotFound;
    w->cmdRefresh->click();
    EXPECT_TRUE(w->lblNamesSource->text().isEmpty());
    w->cmdQueryCDDB->click();
    ASSERT_TRUE(WaitFor([&] { return done.size() == 2; }, 20000));
    EXPECT_EQ(w->txtAlbum->text(), "淡淡幽情");
    EXPECT_EQ(Name(0), "独上西楼");
    EXPECT_EQ(w->lblNamesSource->text(), "来源：CDDB");
    EXPECT_FALSE(w->Release().has_value());

    // a server that never answers: refresh abandons the lookup at once, without a box
    mode = Mb::Silent;
    w->cmdQueryCDDB->click();
    QTest::qWait(300);
    EXPECT_TRUE(w->LookupRunning());
    QElapsedTimer clock;
    clock.start();
    w->cmdRefresh->click();
    EXPECT_LT(clock.elapsed(), 2000);
    ASSERT_TRUE(WaitFor([&] { return done.size() == 3; }));
    EXPECT_TRUE(done[2][0].value<LookupResult>().cancelled);
    EXPECT_FALSE(w->LookupRunning());
    EXPECT_TRUE(w->cmdQueryCDDB->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty()) << BoxTexts().join('|').toStdString();
}
