// The conversion window driven through its controls with real files: adding,
// output rows, runs, cancels, failures and leaving during a run.
#include "TestApp.h"

#include "TestSignal.h"
#include "WaysOut.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/tags/TagSet.h"
#include "sonvale/ui/AcmChooserDialog.h"
#include "sonvale/ui/FileListWidget.h"
#include "sonvale/ui/OutputFormatPanel.h"
#include "sonvale/ui/TaskBar.h"

#ifdef SONVALE_HAVE_APE_ADAPTER
#include "sonvale/ape/ApeEngine.h"
#endif

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>

using namespace sonvale;
using namespace sonvale::convert;
namespace st = sonvale::testing;

namespace {

// Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the helper emits
// it by hand to make the window react as it does to a real pick. The kRow constants serve directly
// as combo box indexes.
void Choose(frmConvert& w, int row) {
    w.fraOutFormat->cboOutFormat->setCurrentIndex(row);
    emit w.fraOutFormat->cboOutFormat->activated(row);
}

// Gives each test a fresh window and its own input and output folders. Boxes pile up in
// boxes.boxes in the order they come, so the indexes in a test count from its start or from its
// last clear().
class ConvertWindow : public ShellTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: the steps below build their paths on folder.
        ShellTest::SetUp();
        copyProgramFiles();
#ifdef SONVALE_HAVE_APE_ADAPTER
        SetApeEngine(&ape::DefaultApeEngine());
#endif
        QString bin = qEnvironmentVariable("SONVALE_BIN_DIR");
        // An unset variable and one set to nothing both read as empty, and both fall back to the
        // folder compiled in.
        if (bin.isEmpty())
            bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
        QFile::copy(bin + QStringLiteral("/WAVStream.dll"), folder + QStringLiteral("WAVStream.dll"));
        in = folder + QStringLiteral("in/");
        // Both paths end in a slash because file names are simply appended to them. Only in is
        // created here; out stays missing until a run or a test makes it, which the OPENOUT test
        // depends on.
        out = folder + QStringLiteral("out/");
        QDir().mkpath(in);
        w = new frmConvert;
        w->labOutPath->setText(out);
        w->show();
    }
    void TearDown() override {
        // The window goes before the base class clears up. Tests whose window is already gone set
        // w to nullptr, which makes this delete do nothing.
        delete w;
        ShellTest::TearDown();
    }
    // Writes a stereo tone and returns its full path. The bytes are WAV whatever the extension
    // says, so "c.ape" is good for listing tests but is not real APE data. A name may hold a
    // subfolder, which the callers create first.
    QString Tone(const QString& name, double seconds = 0.5, int rate = 44100) {
        const QString p = in + name;
        st::WriteFile(p, st::WavBytes(st::Tone(rate, 2, seconds), rate, 2));
        return p;
    }
    // Looks at the top level of out only, and passes over hidden files. Tests that care about
    // subfolders or hidden part files list the folder themselves. A folder that does not exist
    // gives an empty list.
    QStringList Outputs() const {
        return QDir(out).entryList(QDir::Files, QDir::Name);
    }
    // Starts the batch and waits for the window's own end of it.
    void Run() {
        // The spy is attached before the click so that even a batch that ends at once is counted.
        QSignalSpy finished(w, &frmConvert::convertFinished);
        w->cmdStartConvert->click();
        // A failed ASSERT here returns from Run only, so the calling test goes on with its own
        // checks.
        ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; })) << "the batch never finished";
    }
    QStringList BoxTexts() const {
        QStringList t;
        for (const auto& b : boxes.boxes)
            t << b.text;
        return t;
    }
    QString in, out;
    frmConvert* w = nullptr;
};

} // namespace

TEST_F(ConvertWindow, OpensEmptyOnMp3WithItsTaskBar) {
    EXPECT_EQ(w->fraList->model()->rowCount(), 0);
    EXPECT_EQ(w->fraOutFormat->cboOutFormat->currentText(), "MP3");
    EXPECT_TRUE(w->fraOutFormat->labOutInfo->text().startsWith("MP3 (LAME)"));
    EXPECT_TRUE(w->fraRip->isHidden());
    EXPECT_EQ(w->cmdStartConvert->text(), "开始转换");
    EXPECT_EQ(w->expGuide->Keys(),
              (QStringList{"CDRIP", "MP3COMPRESS", "ADDFILES", "ADDFOLDER", "ALL", "NONE", "INV", "DEL",
                           "CLEAR", "CONVERT", "OPENOUT", "MAIN", "EXIT", "HELP", "WEB"}));
    EXPECT_EQ(w->expGuide->Item("DEL")->toolTip(), "从列表中删除您勾选的文件。");
    EXPECT_EQ(w->fraList->cmdAddFiles->toolTip(),
              "向文件列表中添加您要转换的文件，支持多选(选择文件时按住Ctrl键)");
    // hovering a list button shows its hint, and the add-files hint closes the type panel
    w->fraList->ShowChooseType();
    // The events are sent straight to the buttons, so the result does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(w->fraList->cmdAddFiles, &enter);
    EXPECT_EQ(w->fraList->lblAddFilesTip->text(), "选择文件时按住Ctrl键可以多选");
    EXPECT_TRUE(w->fraList->fraChooseType->isHidden());
    QApplication::sendEvent(w->fraList->cmdAddFiles, &leave);
    QApplication::sendEvent(w->fraList->cmbInvSel, &enter);
    EXPECT_EQ(w->fraList->lblAddFilesTip->text(), "反选列表中的文件");
    // nothing to convert yet
    w->cmdStartConvert->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "您还没有添加要转换的文件。");
    EXPECT_EQ(boxes.boxes[0].title, "提示");
    EXPECT_FALSE(w->IsConverting());
    // the help item asks first
    w->expGuide->Click("HELP");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].buttons, brelkit::BoxButtons::YesNo);
    // The count reaches one within the same click, so the question was answered with a yes and the
    // help was then opened.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ConvertWindow, AddsChosenFilesFoldersAndDrops) {
    // The upper-case extension checks that matching ignores case. c.ape is written but not picked,
    // which leaves one new file for the folder step.
    const QString a = Tone("a.wav"), b = Tone("b.WAV");
    Tone("c.ape");
    QStringList filters;
    // Stands in for the file dialog. The filters are copied out so they can be checked after the
    // click.
    w->fraList->SetFilePicker([&](QWidget*, const QString& title, const QStringList& f) {
        EXPECT_EQ(title, "选择文件");
        filters = f;
        return QStringList{a, b};
    });
    w->expGuide->Click("ADDFILES");
    ASSERT_EQ(w->fraList->model()->rowCount(), 2);
    EXPECT_EQ(w->fraList->model()->Row(0).name, "a.wav");
    EXPECT_EQ(filters, ui::OpenFilesFilters());
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters[0].startsWith("所有支持的文件 (")) << filters[0].toStdString();
    EXPECT_TRUE(filters[0].contains("*.WAV")); // both cases: names on Linux keep their case
    EXPECT_TRUE(filters[0].contains("*.flac"));
    EXPECT_EQ(filters.last(), "所有文件 (*)");

    // a folder by type: the panel, then the picker; the files listed already are not added again
    SetFolderPicker([&](QWidget*, const QString&) { return in.chopped(1); });
    w->expGuide->Click("ADDFOLDER");
    EXPECT_TRUE(w->fraList->fraChooseType->isVisible());
    EXPECT_EQ(w->fraList->cboChooseType->currentText(), "所有支持的文件");
    w->fraList->cmdChooseTypeOK->click();
    EXPECT_TRUE(w->fraList->fraChooseType->isHidden());
    // Two rows were listed and the folder holds three files, so only c.ape is new. It lands at row
    // 0: new files go above the old ones.
    ASSERT_EQ(w->fraList->model()->rowCount(), 3);
    EXPECT_EQ(w->fraList->model()->Row(0).name, "c.ape");
    w->fraList->ShowChooseType();
    // With the APE type only c.ape matches, and it is listed already, so the count stays at three.
    w->fraList->cboChooseType->setCurrentIndex(w->fraList->cboChooseType->findText("APE"));
    w->fraList->cmdChooseTypeOK->click();
    EXPECT_EQ(w->fraList->model()->rowCount(), 3);

    // a folder that is gone: a box, nothing added
    SetFolderPicker([&](QWidget*, const QString&) { return folder + QStringLiteral("gone"); });
    w->fraList->ShowChooseType();
    w->fraList->cmdChooseTypeOK->click();
    EXPECT_EQ(w->fraList->model()->rowCount(), 3);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(folder + QStringLiteral("gone")));

    // a drop from a file manager onto the list
    w->expGuide->Click("CLEAR");
    // The list must be empty here, or the three rows after the drop could be left over from the
    // folder step.
    EXPECT_EQ(w->fraList->model()->rowCount(), 0);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(in)});
    // Item views take drag events on their viewport, not on the outer widget. Qt expects enter,
    // move and drop in that order, and data has to outlive all three events.
    QWidget* viewport = w->fraList->lstFiles->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_EQ(w->fraList->model()->rowCount(), 3); // every readable type, .ape included
    EXPECT_EQ(w->fraList->model()->Row(0).name, "a.wav");
    // The drag offers a move as well as a copy; the source file must still be there after the
    // drop.
    EXPECT_TRUE(QFile::exists(a));

    // the public entry point of the desktop integration
    w->AddFiles({b});
    EXPECT_EQ(w->fraList->model()->Row(0).name, "b.WAV");
}

// One case of the parameterised test: the output row and what follows "song." in the file name.
// ACM and IMA also write .wav files, so their suffix carries the row's name too: "song.ACM.wav".
struct RowRun {
    int row;
    const char* suffix;
};

class ConvertRows : public ConvertWindow, public ::testing::WithParamInterface<RowRun> {};

// Each output row converts the checked row and leaves the unchecked one alone.
TEST_P(ConvertRows, RunWritesTheRowsFormat) {
    const int row = GetParam().row;
    // The picker must be in place before Choose, because choosing the ACM row asks for a format at
    // once. It returns an index into the offered list, or -1 when the wanted ADPCM format is not
    // there.
    if (row == kRowACM)
        w->fraOutFormat->SetAcmPicker([](QWidget*, const QList<audio::AcmFormat>& f, int) {
            for (int i = 0; i < f.size(); ++i)
                if (f[i].codec == "adpcm_ms" && f[i].sampleRate == 22050 && f[i].channels == 2)
                    return i;
            return -1;
        });
    Choose(*w, row);
    // A row that was refused would leave another format chosen, so the test stops here and prints
    // the boxes shown so far.
    ASSERT_EQ(w->Choice().row, row) << BoxTexts().join('|').toStdString();
    w->AddFiles({Tone("skip.wav"), Tone("song.wav")});
    w->fraList->model()->SetChecked(0, false); // skip.wav, on top
    Run();
    EXPECT_EQ(Outputs(), QStringList{QStringLiteral("song.") + QString::fromUtf8(GetParam().suffix)});
    ASSERT_EQ(boxes.boxes.size(), 1u) << BoxTexts().join('|').toStdString();
    EXPECT_EQ(boxes.boxes[0].text, "全部转换成功完成, 1 个文件已转换。");
    EXPECT_EQ(boxes.boxes[0].title, "成功完成");
    EXPECT_EQ(w->lblInfo->text(), "所有转换成功完成.");
    // A converted row leaves the list, so the unchecked file is the only one left.
    ASSERT_EQ(w->fraList->model()->rowCount(), 1);
    EXPECT_EQ(w->fraList->model()->Row(0).name, "skip.wav");
    EXPECT_TRUE(w->fraRip->isHidden());
    EXPECT_TRUE(w->cmdStartConvert->isEnabled());
    if (row != kRowVOX) { // VOX has no header to probe
        const st::Decoded d = st::DecodeWithFfmpeg(out + Outputs().value(0));
        EXPECT_TRUE(d.ok);
        // Lossy codecs work in whole frames and may pad the ends, so any length from 0.35 to 0.65
        // seconds passes for the half-second tone.
        EXPECT_NEAR(d.seconds(), 0.5, 0.15);
    }
}

// The last argument names each case after its row text. GoogleTest needs these names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConvertRows,
    ::testing::Values(RowRun{kRowWAV, "wav"}, RowRun{kRowMP3, "mp3"}, RowRun{kRowOGG, "ogg"},
                      RowRun{kRowWMA, "wma"}, RowRun{kRowAAC, "aac"}, RowRun{kRowAPE, "ape"},
                      RowRun{kRowACM, "ACM.wav"}, RowRun{kRowAC3, "ac3"}, RowRun{kRowAMR, "awb"},
                      RowRun{kRowVOX, "vox"}, RowRun{kRowIMA, "IMA.wav"}),
    [](const ::testing::TestParamInfo<RowRun>& i) { return RowText(i.param.row).toStdString(); });

TEST_F(ConvertWindow, Mp3InputsAndTwoStageRoutesShowTheirProgress) {
    // an MP3 made by an independent encoder
    const QString mp3 = in + QStringLiteral("tune.mp3");
    QProcess ff;
    ff.start("ffmpeg",
             {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ac", "2", mp3});
    // The encoder is an outside program that must be on the PATH; it gets 30 seconds to finish.
    ASSERT_TRUE(ff.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(mp3));
    if (!GetApeEngine())
        GTEST_SKIP() << "no APE engine in this build";
    Choose(*w, kRowAPE);
    w->AddFiles({mp3, Tone("tone.wav", 3)});
    int twoStageSeen = 0;
    bool controlsOff = true, batchBarShown = false;
    QSignalSpy finished(w, &frmConvert::convertFinished);
    w->cmdStartConvert->click();
    ASSERT_TRUE(w->IsConverting());
    EXPECT_TRUE(w->fraRip->isVisible());
    // The job exists only once the click has started the run, so its signal cannot be connected
    // earlier. The click returns while the batch is still going, and the reports are counted
    // during the wait below.
    QObject::connect(w->RunningJob(), &Job::progress, w, [&](const JobProgress& p) {
        // One report with an enabled control turns this false for good, so the check covers the
        // whole run. batchBarShown keeps only the state at the last report.
        controlsOff = controlsOff && !w->cmdStartConvert->isEnabled() && !w->expGuide->isEnabled() &&
                      !w->fraOutFormat->cboOutFormat->isEnabled() && !w->cmbOutPath->isEnabled();
        batchBarShown = w->prgSelected->isVisible();
        // Counts reports in which the route has two stages, the second bar is visible and the
        // first bar is narrower than it.
        if (p.stageCount == 2 && w->prgConvert2->isVisible() &&
            w->prgConvert->width() < w->prgConvert2->width())
            ++twoStageSeen;
    });
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; }));
    EXPECT_GT(twoStageSeen, 0) << "an MP3 to APE route runs through a temporary WAV";
    EXPECT_TRUE(controlsOff);
    EXPECT_TRUE(batchBarShown);
    EXPECT_EQ(Outputs(), (QStringList{"tone.ape", "tune.ape"}));
    EXPECT_EQ(w->fraList->model()->rowCount(), 0);
}

TEST_F(ConvertWindow, ABatchWithBadFilesCountsWhatHappenedAndKeepsTheFailures) {
    const QString good = Tone("good.wav");
    const QString noise = in + QStringLiteral("noise.mp3");
    // A run of 0x5a bytes never holds the 0xff that starts an MPEG audio frame, so no decoder can
    // find sound in it.
    st::WriteFile(noise, QByteArray(20000, '\x5a'));
    // A plain WAV header takes 44 bytes, so a cut after 30 ends inside the format chunk, before
    // any samples.
    QByteArray cut = st::WavBytes(st::Tone(44100, 2, 0.5), 44100, 2).left(30); // a header torn off
    const QString torn = in + QStringLiteral("torn.wav");
    st::WriteFile(torn, cut);
    w->AddFiles({good, noise, torn});
    Run();
    // no box stopped the batch at each bad file: the last one names them
    ASSERT_EQ(boxes.boxes.size(), 1u) << BoxTexts().join('|').toStdString();
    const QString last = boxes.boxes.back().text;
    EXPECT_TRUE(last.startsWith(
        "转换结束, 1 个文件已转换, 2 个文件转换失败。\n转换失败的文件仍留在列表中(以红色标出)。\n\n"))
        << last.toStdString();
    EXPECT_TRUE(last.contains("\nnoise.mp3：") && last.contains("\ntorn.wav：")) << last.toStdString();
    ui::FileListModel* m = w->fraList->model();
    ASSERT_EQ(m->rowCount(), 2);
    // The failures keep their order after the good row is taken out from above them.
    EXPECT_EQ(m->Paths(), (QStringList{noise, torn}));
    for (int r = 0; r < 2; ++r) {
        EXPECT_FALSE(m->Row(r).failure.isEmpty());
        EXPECT_TRUE(m->data(m->index(r, 0), Qt::ForegroundRole).isValid());
    }
    EXPECT_EQ(Outputs(), QStringList{"good.mp3"});
    EXPECT_TRUE(w->cmdStartConvert->isEnabled());

    // "出错时暂停": a box for each bad file as it fails, before the last word
    boxes.boxes.clear();
    w->chkPauseOnError->setChecked(true);
    // The failed rows are still checked, so this run takes both again: two boxes as they fail and
    // one at the end make three.
    Run();
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[2].startsWith("转换结束, 0 个文件已转换, 2 个文件转换失败。"));
}

TEST_F(ConvertWindow, CancelKeepsControlsOffUntilTheJobReturns) {
    QStringList files;
    // Six files of 20 seconds give the batch enough work for the cancel to land while it is still
    // running.
    for (int i = 0; i < 6; ++i)
        files << Tone(QStringLiteral("long%1.wav").arg(i), 20);
    w->AddFiles(files);
    QSignalSpy finished(w, &frmConvert::convertFinished);
    w->cmdStartConvert->click();
    ASSERT_TRUE(WaitFor([&] { return !w->lblInfo->text().isEmpty(); }));
    w->cmdCancel->click();
    // The click only asks the job to stop and returns before it has. The controls must still be
    // off here, or a second batch could be started beside the first.
    EXPECT_TRUE(w->Cancelled);
    EXPECT_FALSE(w->cmdStartConvert->isEnabled());
    EXPECT_FALSE(w->expGuide->isEnabled());
    EXPECT_FALSE(w->fraList->isEnabled());
    EXPECT_FALSE(w->fraOutFormat->cmbConfig->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; }));
    EXPECT_TRUE(w->cmdStartConvert->isEnabled());
    EXPECT_TRUE(w->expGuide->isEnabled());
    EXPECT_TRUE(w->fraRip->isHidden());
    EXPECT_EQ(boxes.boxes.back().text, "转换被取消。");
    EXPECT_EQ(boxes.boxes.back().title, "任务取消");
    // The first index picks the emission, the second its argument, which the spy keeps as a
    // QVariant.
    const JobOutcome outcome = finished[0][0].value<JobOutcome>();
    EXPECT_TRUE(outcome.WasCancelled());
    // the rows not converted stay; whatever is in the folder is whole
    EXPECT_EQ(w->fraList->model()->rowCount(), 6 - outcome.Done());
    EXPECT_EQ(Outputs().size(), outcome.Done());
    for (const QString& f : Outputs())
        EXPECT_NEAR(st::DecodeWithFfmpeg(out + f).seconds(), 20.0, 0.2) << f.toStdString();
}

TEST_F(ConvertWindow, LeavingDuringARunCancelsWaitsAndLeavesNoPartFile) {
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << Tone(QStringLiteral("part%1.wav").arg(i), 30);
    w->AddFiles(files);
    w->cmdStartConvert->click();
    // Progress above zero means the job is in the middle of its work, the moment when leaving
    // could strand a half-written file.
    ASSERT_TRUE(WaitFor([&] { return w->prgConvert->value() > 0; }));
    // A QPointer turns null when its object is destroyed, so it shows whether the job outlived
    // Unload.
    QPointer<Job> job = w->RunningJob();
    ASSERT_TRUE(job);
    w->Unload();
    EXPECT_TRUE(job.isNull()); // waited for and gone before Unload returned
    for (const QString& f : Outputs())
        EXPECT_NEAR(st::DecodeWithFfmpeg(out + f).seconds(), 30.0, 0.2) << f.toStdString();
    // no final box from a window that is going
    for (const QString& t : BoxTexts())
        EXPECT_NE(t, "转换被取消。");
    // Deferred deletes normally wait for the event loop, so they are sent by hand. After that w
    // points to freed memory and must be cleared, or TearDown would delete it twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = nullptr; // Unload freed it
}

TEST_F(ConvertWindow, EveryWayOutDuringARunIsOffOrAsksFirst) {
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << Tone(QStringLiteral("way%1.wav").arg(i), 30);
    // a disc image opened with the program switches to the ripper, without its notice
    WriteIniValue(settings::kGeneral, settings::kShowASPITips, QStringLiteral("1"),
                  folder + settings::kGeneralIni);
    const QString cue = in + QStringLiteral("disc.cue");
    // The sheet names its audio file without a path, so it has to lie beside way0.wav in the input
    // folder.
    st::WriteFile(cue, "FILE \"way0.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    // The helper below gets its windows from a factory, so the fixture's own window is removed
    // first.
    delete w;
    w = nullptr;
    // Each entry holds a name for messages, the action that tries to leave, and a test for whether
    // that control is enabled. The casts hold because the factory below makes only frmConvert
    // windows.
    std::vector<st::WayOut> ways = {
        {"task bar 音乐减肥",
         [](ToolWindow* t) { static_cast<frmConvert*>(t)->expGuide->Item("MP3COMPRESS")->click(); },
         [](ToolWindow* t) {
             return static_cast<frmConvert*>(t)->expGuide->Item("MP3COMPRESS")->isEnabled();
         }},
        {"task bar 主界面",
         [](ToolWindow* t) { static_cast<frmConvert*>(t)->expGuide->Item("MAIN")->click(); },
         [](ToolWindow* t) { return static_cast<frmConvert*>(t)->expGuide->Item("MAIN")->isEnabled(); }},
        {"task bar 退出", [](ToolWindow* t) { static_cast<frmConvert*>(t)->expGuide->Item("EXIT")->click(); },
         [](ToolWindow* t) { return static_cast<frmConvert*>(t)->expGuide->Item("EXIT")->isEnabled(); }},
    };
    for (const st::WayOut& common : st::CommonWaysOut(cue))
        ways.push_back(common);
    st::CheckWaysOut(
        boxes, ends, QStringLiteral("转换"), ways,
        [&]() -> ToolWindow* {
            // Outputs from the window before are removed, so the check that follows sees only what
            // this run wrote.
            QDir(out).removeRecursively();
            auto* c = new frmConvert;
            c->labOutPath->setText(out);
            c->show();
            c->AddFiles(files);
            c->cmdStartConvert->click();
            if (!WaitFor([&] { return c->prgConvert->value() > 0; }))
                return nullptr;
            return c;
        },
        [&] {
            // what is there is whole: a stopped file leaves nothing, not even a hidden part
            for (const QString& f : QDir(out).entryList(QDir::Files | QDir::Hidden))
                if (std::abs(st::DecodeWithFfmpeg(out + f).seconds() - 30.0) > 0.2)
                    return f;
            return QString();
        });
}

TEST_F(ConvertWindow, OpenOutputFolderOpensItOrSaysWhyNot) {
    QStringList asked;
    bool opens = true;
    // The opener is a static setting that outlives the window, and this lambda refers to local
    // variables.
    ToolWindow::SetFolderOpener([&](const QString& f) {
        asked << f;
        return opens;
    });
    w->expGuide->Click("OPENOUT"); // not made yet
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(out));
    QDir().mkpath(out);
    w->expGuide->Click("OPENOUT");
    EXPECT_EQ(asked, QStringList{out});
    // Still the one box from the first click: a folder that opens brings up no message.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    opens = false; // no file manager
    w->expGuide->Click("OPENOUT");
    // Reset before the next ASSERT, which could leave the test early and keep an opener that
    // refers to dead variables.
    ToolWindow::SetFolderOpener(nullptr);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].text.startsWith("无法打开文件夹"));
}

TEST_F(ConvertWindow, AnOutputFolderThatCannotBeMadeStopsTheRunBeforeItStarts) {
    // A plain file takes the place of a parent folder, so creating "plain/sub/" fails whatever
    // rights the user has.
    st::WriteFile(folder + QStringLiteral("plain"), "x");
    w->labOutPath->setText(folder + QStringLiteral("plain/sub/"));
    w->AddFiles({Tone("a.wav")});
    w->cmdStartConvert->click();
    EXPECT_FALSE(w->IsConverting());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(folder + QStringLiteral("plain/sub/")));
    EXPECT_EQ(w->fraList->model()->rowCount(), 1);
    EXPECT_TRUE(w->fraRip->isHidden());
}

TEST_F(ConvertWindow, CancellingTheAcmDialogReturnsToTheRowBefore) {
    // A row other than the default is chosen first, so a return to it cannot be mistaken for a
    // reset to MP3.
    Choose(*w, kRowOGG);
    bool seen = false;
    // The ACM dialog is modal and blocks inside the second Choose. The timer still fires in the
    // dialog's own event loop, which lets it press Cancel from there.
    auto* poll = new QTimer(w);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        if (auto* d = qobject_cast<ui::AcmChooserDialog*>(QApplication::activeModalWidget())) {
            // Stopped before the click so that no later tick can press Cancel again.
            poll->stop();
            seen = true;
            d->cmdCancel->click();
        }
    });
    poll->start(5);
    Choose(*w, kRowACM);
    EXPECT_TRUE(seen);
    EXPECT_EQ(w->fraOutFormat->cboOutFormat->currentText(), "OGG");
    // The combo text and the stored choice are checked apart, since restoring one would not prove
    // the other.
    EXPECT_EQ(w->Choice().row, kRowOGG);
    EXPECT_TRUE(w->fraOutFormat->labOutInfo->text().startsWith("Ogg Vorbis"));
}

// The "回放增益" check box writes the gains; a tagged source into a form
// without tags ends the batch with the notice in its one final box.
TEST_F(ConvertWindow, ReplayGainBoxAndTagNotice) {
    const QString song = Tone("song.wav", 1.0);
    tags::TagSet set;
    set.Set(QStringLiteral("TITLE"), {QStringLiteral("晴天")});
    ASSERT_TRUE(tags::WriteTags(song, set));
    w->fraOutFormat->chkReplayGain->click();
    Choose(*w, kRowOGG);
    w->AddFiles({song});
    Run();
    const tags::TagSet got = tags::ReadTags(out + QStringLiteral("song.ogg"));
    EXPECT_EQ(got.Value(QStringLiteral("TITLE")), QStringLiteral("晴天"));
    EXPECT_FALSE(got.Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")).isEmpty());
    EXPECT_FALSE(got.Value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")).isEmpty());

    boxes.boxes.clear();
    Choose(*w, kRowAC3);
    // The song left the list when it was converted to OGG, so it has to be added again. The tags
    // are still in the source file.
    w->AddFiles({song});
    Run();
    ASSERT_EQ(boxes.boxes.size(), 1u) << BoxTexts().join('|').toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("全部转换成功完成, 1 个文件已转换。")));
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("AC3 格式不能保存标签和封面")));
}

// "添加文件夹" with its subfolders and their tree: each file lands in the same
// folder below the output folder; one whose output is there already is left
// alone when asked, and leaves the list with the converted ones.
TEST_F(ConvertWindow, AFolderTreeIsAddedWithItsSubfoldersAndMirroredInTheOutput) {
    QDir().mkpath(in + QStringLiteral("专辑/碟2"));
    // A folder whose name begins with a dot is hidden on Linux. Its tone file, like the text file
    // below, must not turn up in the list.
    QDir().mkpath(in + QStringLiteral(".隐藏"));
    Tone("顶层.wav", 0.1);
    Tone("专辑/歌一.wav", 0.1);
    Tone("专辑/碟2/歌二.wav", 0.1);
    Tone(".隐藏/不要.wav", 0.1);
    st::WriteFile(in + QStringLiteral("专辑/说明.txt"), "text");
    // done before: its output is there
    QDir().mkpath(out + QStringLiteral("专辑"));
    // Seven bytes of text rather than audio, so any new conversion over this file would show when
    // it is read back.
    st::WriteFile(out + QStringLiteral("专辑/歌一.wav"), "earlier");

    SetFolderPicker([&](QWidget*, const QString&) { return in.chopped(1); });
    w->expGuide->Click("ADDFOLDER");
    ASSERT_TRUE(w->fraList->fraChooseType->isVisible());
    EXPECT_FALSE(w->fraList->chkSubfolders->isChecked());
    EXPECT_FALSE(w->fraList->chkKeepTree->isEnabled()); // a tree comes only with the subfolders
    w->fraList->chkSubfolders->click();
    EXPECT_TRUE(w->fraList->chkKeepTree->isEnabled());
    EXPECT_TRUE(w->fraList->chkKeepTree->isChecked());
    w->fraList->cmdChooseTypeOK->click();
    ui::FileListModel* model = w->fraList->model();
    ASSERT_EQ(model->rowCount(), 3);
    QStringList listed;
    for (int r = 0; r < model->rowCount(); ++r)
        listed << model->Row(r).subdir + model->Row(r).name;
    EXPECT_EQ(listed, (QStringList{"顶层.wav", "专辑/歌一.wav", "专辑/碟2/歌二.wav"}));

    Choose(*w, kRowWAV);
    EXPECT_FALSE(w->chkSkipExisting->isChecked());
    w->chkSkipExisting->click();
    Run();
    QStringList written;
    // Hidden files are included so that a leftover part file would show up as an extra entry.
    QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(out).relativeFilePath(it.next());
    // QDirIterator promises no order. The sort is by character code, which puts 专 before 顶 and,
    // within the folder, 歌 before 碟.
    written.sort();
    EXPECT_EQ(written, (QStringList{"专辑/歌一.wav", "专辑/碟2/歌二.wav", "顶层.wav"}));
    QFile earlier(out + QStringLiteral("专辑/歌一.wav"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_TRUE(st::DecodeWithFfmpeg(out + QStringLiteral("专辑/碟2/歌二.wav")).ok);
    // Two converted and one skipped account for all three rows, so nothing may remain.
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u) << BoxTexts().join('|').toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.startsWith("全部转换成功完成, 2 个文件已转换。"))
        << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.contains("1 个文件已跳过")) << boxes.boxes[0].text.toStdString();

    // without the tree: the same folder's files all go into the output folder itself
    QDir(out).removeRecursively();
    // A second click turns skipping off again.
    w->chkSkipExisting->click();
    w->fraList->ShowChooseType();
    w->fraList->chkKeepTree->click();
    w->fraList->cmdChooseTypeOK->click();
    // All three files come back, so the subfolders box kept its tick from the first time; only the
    // tree was switched off.
    ASSERT_EQ(model->rowCount(), 3);
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_EQ(model->Row(r).subdir, "");
    Run();
    QStringList flat = Outputs();
    // Sorted again by character code so that the order matches the expected list, whatever rule
    // QDir used.
    flat.sort();
    EXPECT_EQ(flat, (QStringList{"歌一.wav", "歌二.wav", "顶层.wav"}));
}
