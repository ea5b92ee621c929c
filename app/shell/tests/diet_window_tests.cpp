// The music diet window driven through its controls with real files: the
// wizard's pages, a run, its result rows, failures, cancel and leaving.
#include "TestApp.h"

#include "TestSignal.h"
#include "WaysOut.h"
#include "sonvale/diet/ui/frmDiet.h"
#include "sonvale/text/InEnglish.h"
#include "sonvale/ui/FileListWidget.h"
#include "sonvale/ui/TextFit.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace sonvale;
using namespace sonvale::convert;
namespace st = sonvale::testing;

namespace {

// Each test gets a fresh window on its own in/ and out/ folders under the test folder. Tests click
// the real controls, wait on dietFinished or projectionsShown, then read labels, result rows,
// recorded boxes and the files on disk. The window has to be shown in SetUp because the navigation
// checks use isVisible(), which is false for the children of a hidden window.
class DietWindow : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        copyProgramFiles();
        QString bin = qEnvironmentVariable("SONVALE_BIN_DIR");
        // The environment variable wins over the path compiled in, so the same test binary can be
        // pointed at another build's library.
        if (bin.isEmpty())
            bin = QStringLiteral(SONVALE_TEST_BIN_DIR);
        // The library has to be in the program folder before a test starts a run, so it is copied
        // ahead of creating the window.
        QFile::copy(bin + QStringLiteral("/WAVStream.dll"), folder + QStringLiteral("WAVStream.dll"));
        in = folder + QStringLiteral("in/");
        out = folder + QStringLiteral("out/");
        // Only the input folder is made here. The output folder does not exist yet, so a run that
        // writes files also has to create it.
        QDir().mkpath(in);
        w = new frmDiet;
        w->labOutPath->setText(out);
        w->show();
    }
    void TearDown() override {
        // The window goes before the base class tears down. Deleting null does nothing, so a test
        // that freed the window or gave it away only has to set w to null.
        delete w;
        ShellTest::TearDown();
    }
    // Writes a 16-bit stereo tone and returns its full path. One second is 44100 * 2 * 2 = 176400
    // bytes of samples, the figure behind the sizes expected below. A name may include a
    // subfolder, but the test must create that folder first.
    QString Tone(const QString& name, double seconds = 1.0) {
        const QString p = in + name;
        st::WriteFile(p, st::WavBytes(st::Tone(44100, 2, seconds), 44100, 2));
        return p;
    }
    // Lists the top level of the output folder by name. Subfolders are not entered and hidden
    // files are left out, so tests that care about either look for themselves.
    QStringList Outputs() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
    // Files listed, "全部转换成MP3" chosen, the method page in front.
    void ToMethodPage(const QStringList& files) {
        // Files go straight into the list and the window jumps to page 2, so the file page's own
        // checks are bypassed. Only the last step uses the Next button. The helper returns void
        // because gtest's ASSERT macros require it.
        w->fraList->AddFiles(files);
        w->ShowStep(2);
        w->optChoice[3]->click();
        w->cmdNext->click();
        ASSERT_EQ(w->GuideStep, 3);
    }
    // This is not the opposite of NavigationHidden(). Each asks for all four buttons and the note
    // to agree, so a half-switched bar makes both false.
    bool NavigationShown() const {
        return w->cmdBack->isVisible() && w->cmdNext->isVisible() && w->cmdHome->isVisible() &&
               w->cmdTitle->isVisible() && !w->lblDietingTip->isVisible();
    }
    bool NavigationHidden() const {
        return !w->cmdBack->isVisible() && !w->cmdNext->isVisible() && !w->cmdHome->isVisible() &&
               !w->cmdTitle->isVisible() && w->lblDietingTip->isVisible();
    }
    // Joined into failure messages, so that a run that never finishes also reports which boxes
    // came up.
    QStringList BoxTexts() const {
        QStringList t;
        for (const auto& b : boxes.boxes)
            t << b.text;
        return t;
    }
    // Both paths end in a slash, so a file name can be appended directly.
    QString in, out;
    // Owned by the fixture and deleted in TearDown. A test that lets something else free the
    // window must reset this to null, or it would be deleted twice.
    frmDiet* w = nullptr;
};

} // namespace

// Walks forward through pages 0 to 3, trying Next on each of the last three before its condition
// is met. Each refusal must add exactly one box and leave GuideStep where it was.
TEST_F(DietWindow, WizardPagesRefuseToGoOnWithoutFilesChoiceOrMethod) {
    EXPECT_EQ(w->windowTitle(), "Sonvale 5.0 - 音乐减肥");
    EXPECT_EQ(w->GuideStep, 0);
    EXPECT_EQ(w->fraStep->currentIndex(), 0);
    EXPECT_TRUE(NavigationShown());
    w->cmdStartDiet->click();
    EXPECT_EQ(w->fraStep->currentIndex(), 1);
    // nothing listed yet
    w->cmdNext->click();
    // The count is asserted before indexing, since reading boxes[0] of an empty list would crash
    // instead of failing the test.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "您还没有添加您要减肥的音乐文件");
    EXPECT_EQ(boxes.boxes[0].title, "提示");
    EXPECT_EQ(w->GuideStep, 1);
    w->fraList->AddFiles({Tone("a.wav")});
    w->cmdNext->click();
    EXPECT_EQ(w->fraStep->currentIndex(), 2);
    // no output choice yet
    w->cmdNext->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "请您选择一种输出格式");
    EXPECT_EQ(w->GuideStep, 2);
    // the folder buttons show their captions whole
    for (const QPushButton* b : {w->cmbOutPath, w->cmbNewFloder}) {
        EXPECT_TRUE(b->isVisible());
        // A button narrower than its size hint would cut its caption, so the hint serves as the
        // lower limit for the width.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_FALSE(b->geometry().intersects(w->labOutPath->geometry()));
    }
    EXPECT_FALSE(w->cmbOutPath->geometry().intersects(w->cmbNewFloder->geometry()));
    w->optChoice[5]->click();
    // OutputChoice counts from 1 while optChoice counts from 0, so button 5 gives choice 6.
    EXPECT_EQ(w->OutputChoice, 6);
    w->cmdNext->click();
    EXPECT_EQ(w->fraStep->currentIndex(), 3);
    // only a method button starts a run
    w->cmdNext->click();
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[2].text, "请您选择一种减肥方式");
    EXPECT_EQ(w->GuideStep, 3);
    EXPECT_FALSE(w->IsDieting());
    // back keeps the list and the choice, back on page 0 stays there
    w->cmdBack->click();
    // Two steps back lead from page 3 to page 1, where the list must still hold its one file.
    w->cmdBack->click();
    EXPECT_EQ(w->fraStep->currentIndex(), 1);
    EXPECT_EQ(w->fraList->model()->rowCount(), 1);
    EXPECT_EQ(w->OutputChoice, 6);
    w->cmdBack->click();
    // The first of these two clicks reaches page 0 and the second has nowhere to go, so GuideStep
    // must stay 0 and not become -1.
    w->cmdBack->click();
    EXPECT_EQ(w->GuideStep, 0);
    // home clears the list
    w->ShowStep(2);
    w->cmdHome->click();
    EXPECT_EQ(w->fraStep->currentIndex(), 0);
    EXPECT_EQ(w->fraList->model()->rowCount(), 0);
    // hovering a navigation button names it
    QEvent enter(QEvent::Enter);
    // The event is sent directly to the button, so the test does not depend on where the real
    // mouse pointer is.
    QApplication::sendEvent(w->cmdHome, &enter);
    EXPECT_EQ(w->lblGuideTips->text(), "返回音乐减肥欢迎界面");
}

// Covers two refusals at the moment a method is clicked: no file checked, and an output folder
// that cannot be made. Either way there is one box, no job, and the method page stays in front.
TEST_F(DietWindow, NothingCheckedOrNoFolderMeansNoRun) {
    ToMethodPage({Tone("a.wav")});
    // The file stays listed but unchecked, which is a different case from the empty list refused
    // on page 1.
    w->fraList->SelectNone();
    w->cmdMethod[1]->click();
    EXPECT_FALSE(w->IsDieting());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "提示");
    EXPECT_EQ(w->GuideStep, 3);

    w->fraList->SelectAll();
    // An ordinary file named "plain" takes the place of a folder, so "plain/sub/" cannot be
    // created by any user, even one with full rights.
    st::WriteFile(folder + QStringLiteral("plain"), "x");
    w->labOutPath->setText(folder + QStringLiteral("plain/sub/"));
    w->cmdMethod[1]->click();
    EXPECT_FALSE(w->IsDieting());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].text.contains(folder + QStringLiteral("plain/sub/")));
    EXPECT_EQ(w->GuideStep, 3);
    EXPECT_TRUE(NavigationShown());
}

// Runs two good files and one broken one through to the end. The broken file must not stop the
// others, and it has to be counted the same way in the tip, the last box and the result rows.
TEST_F(DietWindow, RunMakesSmallerMp3sAndFillsTheResultRows) {
    const QString a = Tone("a.wav", 2), b = Tone("b.wav", 2);
    const QString torn = in + QStringLiteral("torn.wav");
    // Thirty bytes are fewer than the 44 of a plain PCM WAV header, so the file has the right name
    // but holds no samples.
    st::WriteFile(torn, st::WavBytes(st::Tone(44100, 2, 0.5), 44100, 2).left(30));
    ToMethodPage({a, b, torn});
    // The spy is attached before the click, so the signal cannot be missed however quickly the run
    // ends.
    QSignalSpy finished(w, &frmDiet::dietFinished);
    // Starts true and is only ever ANDed, so a single progress report with the navigation visible
    // turns it false for good. The later check that infos is not empty proves that reports did
    // arrive.
    bool hiddenDuringRun = true;
    w->cmdMethod[1]->click();
    // The job must already exist when click() returns, because the next lines connect to it
    // through RunningJob().
    ASSERT_TRUE(w->IsDieting());
    EXPECT_EQ(w->fraStep->currentIndex(), frmDiet::kProgressPage);
    QStringList infos;
    // Passing w as the context makes the lambda run in the window's thread, where reading widgets
    // is allowed, whichever thread emits the signal.
    QObject::connect(w->RunningJob(), &Job::progress, w, [&] {
        hiddenDuringRun = hiddenDuringRun && NavigationHidden();
        infos << w->lblInfo->text();
    });
    EXPECT_TRUE(NavigationHidden());
    EXPECT_TRUE(w->prgSelected->isVisible());
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; })) << BoxTexts().join('|').toStdString();
    EXPECT_TRUE(hiddenDuringRun);
    EXPECT_TRUE(NavigationShown());
    EXPECT_EQ(w->GuideStep, 4);
    EXPECT_EQ(w->fraStep->currentIndex(), 4);
    // a failure is no "all done", neither on the panel nor on the results page
    EXPECT_FALSE(w->lblInfo->text().contains("全部减肥完成")) << w->lblInfo->text().toStdString();
    EXPECT_EQ(w->fraResult->title(), "减肥结束");
    EXPECT_EQ(w->lblResultTip->text(), "减肥结束：2 个文件完成，1 个文件失败。结果如下：");
    // the bad file was not a box in the middle of the run, but is named in the last one
    EXPECT_EQ(boxes.boxes.size(), 1u) << BoxTexts().join('|').toStdString();
    // There is exactly one box for the whole run, so the failed file's name and the totals have to
    // share it.
    EXPECT_TRUE(boxes.boxes.back().text.contains("torn.wav："));
    // the label's second line names the output
    ASSERT_FALSE(infos.isEmpty());
    EXPECT_TRUE(infos.first().startsWith("正在减肥文件" + a + " (总共 3 当前 1)\n到文件 " + out + "a.mp3"))
        << infos.first().toStdString();

    // The failed file must leave nothing behind, not even an empty torn.mp3.
    EXPECT_EQ(Outputs(), (QStringList{"a.mp3", "b.mp3"}));
    for (const QString& f : Outputs()) {
        const st::Decoded d = st::DecodeWithFfmpeg(out + f);
        EXPECT_TRUE(d.ok) << f.toStdString();
        // MP3 holds whole frames of 1152 samples, about 26 ms each, and encoders pad the ends, so
        // the length can only be compared with some slack.
        EXPECT_NEAR(d.seconds(), 2.0, 0.15) << f.toStdString();
        // At 128 kbit/s, 2 s take about 32000 bytes, well under a quarter of the 352844-byte WAV,
        // which is about 88000.
        EXPECT_LT(QFileInfo(out + f).size(), QFileInfo(a).size() / 4) << f.toStdString();
    }
    ASSERT_EQ(w->lstResult->topLevelItemCount(), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r) {
        const QTreeWidgetItem* row = w->lstResult->topLevelItem(r);
        names << row->text(0);
        EXPECT_EQ(row->text(1), "WAV");
        if (row->text(0) == "torn.wav") {
            // Columns 3 and 4 hold the output size and the ratio. With no output they stay empty
            // rather than showing a zero.
            EXPECT_TRUE(row->text(3).isEmpty());
            EXPECT_TRUE(row->text(4).isEmpty());
            EXPECT_EQ(row->foreground(0).color(), QColor(200, 0, 0));
            EXPECT_FALSE(row->toolTip(0).isEmpty());
            continue;
        }
        const QString mp3 = out + QFileInfo(row->text(0)).completeBaseName() + QStringLiteral(".mp3");
        EXPECT_EQ(row->text(2), "0.34 MB"); // 2 s of 16-bit stereo at 44100 Hz
        // The expected text is computed from the file on disk, so the row has to show the real
        // size and not the projected one.
        EXPECT_EQ(row->text(3), QString::asprintf("%.2f MB", QFileInfo(mp3).size() / 1048576.0));
        // The column shows what is left, not what is saved: 32000 of 352844 bytes would read 9.1
        // %. Both tones have the same length, so the size of a.wav serves for b.wav too.
        const double rate = double(QFileInfo(mp3).size()) / double(QFileInfo(a).size()) * 100.0;
        EXPECT_EQ(row->text(4), QString::asprintf("%.1f %%", rate));
        EXPECT_EQ(row->text(5), mp3);
        EXPECT_NE(row->foreground(0).color(), QColor(200, 0, 0));
    }
    EXPECT_EQ(names, (QStringList{"a.wav", "b.wav", "torn.wav"})); // list order
    // the last word counts the failure
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_TRUE(boxes.boxes.back().text.contains("1 个文件减肥失败"))
        << boxes.boxes.back().text.toStdString();
    EXPECT_TRUE(boxes.boxes.back().text.contains("2 个文件减肥成功"));

    // next on the results page starts over with empty lists
    w->cmdNext->click();
    EXPECT_EQ(w->GuideStep, 0);
    EXPECT_EQ(w->lstResult->topLevelItemCount(), 0);
    EXPECT_EQ(w->fraList->model()->rowCount(), 0);
}

// Cancelling is a request and the job ends later. This checks the window in between, then that the
// title, tip, rows and files all agree on how many were finished.
TEST_F(DietWindow, CancelKeepsNavigationHiddenUntilTheJobReturns) {
    QStringList files;
    // Four long files at 20 s each leave work to cancel once the first progress shows.
    for (int i = 0; i < 4; ++i)
        files << Tone(QStringLiteral("long%1.wav").arg(i), 20);
    ToMethodPage(files);
    QSignalSpy finished(w, &frmDiet::dietFinished);
    w->cmdMethod[3]->click();
    // Waiting for progress above zero makes the cancel land in a running conversion instead of
    // before it starts.
    ASSERT_TRUE(WaitFor([&] { return w->prgConvert->value() > 0; }));
    w->cmdCancel->click();
    // These three checks follow the click without waiting for the job, so they see the window
    // while it is still stopping.
    EXPECT_TRUE(w->Cancelled);
    EXPECT_TRUE(NavigationHidden());
    EXPECT_FALSE(w->cmdCancel->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; }));
    EXPECT_TRUE(NavigationShown());
    EXPECT_EQ(w->GuideStep, 4);
    // The signal's argument carries the outcome. The number finished depends on timing, so the
    // expectations below use Done() instead of a fixed count.
    const JobOutcome outcome = finished[0][0].value<JobOutcome>();
    EXPECT_TRUE(outcome.WasCancelled());
    EXPECT_LT(outcome.Done(), 4);
    EXPECT_EQ(w->fraResult->title(), "减肥已取消");
    EXPECT_EQ(w->lblResultTip->text(),
              QStringLiteral("减肥已取消，取消前完成了 %1 个文件。结果如下：").arg(outcome.Done()));
    EXPECT_FALSE(w->lblInfo->text().contains("全部减肥完成"));
    // what is in the folder is whole
    EXPECT_EQ(Outputs().size(), outcome.Done());
    // Each file left in the folder must last its full 20 s, which a file cut off by the cancel
    // would not.
    for (const QString& f : Outputs())
        EXPECT_NEAR(st::DecodeWithFfmpeg(out + f).seconds(), 20.0, 0.2) << f.toStdString();
    // the stopped file still has its row, without sizes
    ASSERT_EQ(w->lstResult->topLevelItemCount(), outcome.Done() + 1);
    // Rows are counted from 0, so the stopped file sits at index Done(). With one file finished
    // there are two rows, and row 1 is the stopped one.
    EXPECT_TRUE(w->lstResult->topLevelItem(outcome.Done())->text(3).isEmpty());
    // A cancelled file is not a failed one, so no box may speak of failure.
    for (const QString& t : BoxTexts())
        EXPECT_FALSE(t.contains("减肥失败")) << t.toStdString();
}

// Unload() during a run has to stop the job and wait for it before returning, so that nothing
// still writes into the folder or refers to the window afterwards.
TEST_F(DietWindow, LeavingDuringARunCancelsWaitsAndLeavesNoPartFile) {
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << Tone(QStringLiteral("part%1.wav").arg(i), 30);
    ToMethodPage(files);
    w->cmdMethod[0]->click();
    ASSERT_TRUE(WaitFor([&] { return w->prgConvert->value() > 0; }));
    // QPointer turns null when its object is destroyed, which lets the test see the job's end
    // after the window has let go of it. It has to be taken before Unload().
    QPointer<Job> job = w->RunningJob();
    ASSERT_TRUE(job);
    w->Unload();
    EXPECT_TRUE(job.isNull()); // waited for and gone before Unload returned
    for (const QString& f : Outputs())
        EXPECT_NEAR(st::DecodeWithFfmpeg(out + f).seconds(), 30.0, 0.2) << f.toStdString();
    // Objects passed to deleteLater() wait for a deferred-delete event. Sending those events here
    // frees the window now, inside the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = nullptr; // Unload freed it
}

// Each row of the table names one way of leaving, how to take it, and whether a user could reach
// it at that moment. Every row gets a window with a run in progress.
TEST_F(DietWindow, EveryWayOutDuringARunIsOffOrAsksFirst) {
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << Tone(QStringLiteral("way%1.wav").arg(i), 30);
    // The table opens its own windows, so the fixture's one is removed first and w is cleared for
    // TearDown.
    delete w;
    w = nullptr;
    // A hidden or disabled button counts as closed, since click() on a disabled button does
    // nothing and would prove little.
    auto reachable = [](QWidget* c) { return c->isVisible() && c->isEnabled(); };
    std::vector<st::WayOut> ways = {
        {"返回主界面", [](ToolWindow* t) { static_cast<frmDiet*>(t)->cmdTitle->click(); },
         [reachable](ToolWindow* t) { return reachable(static_cast<frmDiet*>(t)->cmdTitle); }},
        {"side 返回主界面", [](ToolWindow* t) { t->cmdBackToTitle->click(); },
         [reachable](ToolWindow* t) { return reachable(t->cmdBackToTitle); }},
        {"side 退出", [](ToolWindow* t) { t->cmbExit->click(); },
         [reachable](ToolWindow* t) { return reachable(t->cmbExit); }},
    };
    // The ways shared by the tool windows are appended, so this table only spells out the ones
    // that need the diet's buttons or the side bar.
    for (const st::WayOut& common : st::CommonWaysOut(files[0]))
        ways.push_back(common);
    st::CheckWaysOut(
        boxes, ends, QStringLiteral("减肥"), ways,
        [&]() -> ToolWindow* {
            // Files from the previous round are removed, so the final check judges only what this
            // round wrote.
            QDir(out).removeRecursively();
            w = new frmDiet;
            w->labOutPath->setText(out);
            w->show();
            // The helper works on w, so w has to point to the new window until the method page is
            // reached. After that it is cleared and ownership passes to the table.
            ToMethodPage(files);
            frmDiet* d = w;
            w = nullptr; // the table owns it
            d->cmdMethod[0]->click();
            // The window is handed over only once a file is really being converted. Null tells the
            // caller that no run got going.
            if (!WaitFor([&] { return d->prgConvert->value() > 0; }))
                return nullptr;
            return d;
        },
        [&] {
            // Hidden files are included so that a leftover with a dot name is found as well. A
            // file cut off at 12 s differs from 30 by 18 and is returned by name; an empty string
            // means that nothing partial remains.
            for (const QString& f : QDir(out).entryList(QDir::Files | QDir::Hidden))
                if (std::abs(st::DecodeWithFfmpeg(out + f).seconds() - 30.0) > 0.2)
                    return f;
            return QString();
        });
}

namespace {

// A file made by the ffmpeg command line from a generated tone.
QString Encoded(const QString& path, const QStringList& outputArgs) {
    // Needs ffmpeg on the PATH. The sound is generated by ffmpeg itself, four seconds at 440 Hz,
    // so no sample files are needed.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                                  "sine=frequency=440:sample_rate=44100:duration=4"} +
                                          outputArgs + QStringList{path});
    p.waitForFinished(60000);
    // An empty string means failure: a non-zero exit code, or an output that is missing or has no
    // bytes. The caller asserts on it before going further.
    return p.exitCode() == 0 && QFileInfo(path).size() > 0 ? path : QString();
}

} // namespace

// Three sources are already smaller than the chosen method would make them, and one WAV is not. At
// 112 kbit/s, 4 s take about 56000 bytes, while the 64 kbit/s MP3 needs about 32000. Such files
// are copied as they are and still count as done.
TEST_F(DietWindow, SourcesThatWouldGrowAreKeptAndCounted) {
    // a low-rate Ogg, a 64 kbit/s MP3 and a 22 kHz mono MP3, kept in their own form
    const QString ogg =
        Encoded(in + "low.ogg", {"-c:a", "libvorbis", "-ac", "1", "-ar", "22050", "-q:a", "-1"});
    const QString mp3 = Encoded(in + "low.mp3", {"-c:a", "libmp3lame", "-ac", "2", "-b:a", "64k"});
    const QString mono =
        Encoded(in + "mono.mp3", {"-c:a", "libmp3lame", "-ac", "1", "-ar", "22050", "-b:a", "32k"});
    const QString big = Tone("big.wav", 4);
    ASSERT_FALSE(ogg.isEmpty() || mp3.isEmpty() || mono.isEmpty()) << "ffmpeg could not make the sources";
    w->fraList->AddFiles({ogg, mp3, mono, big});
    w->ShowStep(2);
    w->optChoice[6]->click(); // all to AAC: 112 kbit/s under the recommended method
    w->cmdNext->click();
    ASSERT_EQ(w->GuideStep, 3);
    // Both conditions are needed, as the label shows a waiting text first and only later the
    // figure that begins with this word.
    ASSERT_TRUE(WaitFor([&] { return !w->IsMeasuring() && w->lblMethodSize[0]->text().startsWith("预计"); }));
    // the projection never promises growth: kept files count at their own size
    for (QLabel* l : w->lblMethodSize)
        EXPECT_FALSE(l->text().contains("增大")) << l->text().toStdString();
    QSignalSpy finished(w, &frmDiet::dietFinished);
    w->cmdMethod[1]->click();
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; }));
    const JobOutcome o = finished[0][0].value<JobOutcome>();
    EXPECT_EQ(o.Done(), 4);
    EXPECT_EQ(o.Kept(), 3); // the WAV did shrink
    // nothing came out bigger than its source; the kept ones are copies of it
    for (const ItemResult& r : o.items) {
        ASSERT_TRUE(QFileInfo::exists(r.output)) << r.output.toStdString();
        // Adding 1 turns "less than" into "not larger than", since a kept copy has exactly its
        // source's size.
        EXPECT_LT(QFileInfo(r.output).size(), QFileInfo(r.input).size() + 1) << r.input.toStdString();
        if (r.kept) {
            // A kept file keeps its own extension, so low.ogg stays .ogg although AAC was chosen
            // for everything.
            EXPECT_EQ(QFileInfo(r.output).suffix(), QFileInfo(r.input).suffix());
            QFile a(r.input), b(r.output);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), b.readAll()) << r.output.toStdString();
        }
    }
    for (const QString& kept : {ogg, mp3, mono}) {
        // Results are looked up by input path, so the check does not depend on the order of the
        // items.
        const auto it = std::find_if(o.items.begin(), o.items.end(),
                                     [&](const ItemResult& r) { return r.input == kept; });
        ASSERT_NE(it, o.items.end());
        EXPECT_TRUE(it->kept) << kept.toStdString();
    }
    // each kept row says so; the page counts them
    int keptRows = 0;
    // Column 5 normally holds the output path. For a kept file it begins with a note, and the
    // number of such rows must match the outcome's count.
    for (int r = 0; r < w->lstResult->topLevelItemCount(); ++r)
        keptRows += w->lstResult->topLevelItem(r)->text(5).startsWith("未减肥") ? 1 : 0;
    EXPECT_EQ(keptRows, o.Kept());
    EXPECT_EQ(w->fraResult->title(), "减肥成功！");
    EXPECT_EQ(w->lblResultTip->text(), "恭喜！减肥成功完成。其中 3 个保留原样（减肥后不会变小）。结果如下：");
    EXPECT_EQ(w->lblInfo->text(), "全部减肥完成。");
    EXPECT_FALSE(w->lblRealSize->text().contains("增大")) << w->lblRealSize->text().toStdString();
}

// The last choice writes Opus: the projection shows, and the files come out
// as .opus at the method's rate, under the source's size.
TEST_F(DietWindow, OpusChoiceWritesOpusFiles) {
    const QString a = Tone("a.wav", 3);
    w->fraList->AddFiles({a});
    w->ShowStep(2);
    // Taking the last button through kChoiceCount also checks that the array and the constant
    // agree, and the caption confirms that it is the right one.
    QRadioButton* opus = w->optChoice[diet::kChoiceCount - 1];
    EXPECT_EQ(opus->text(), "全部转换成Opus");
    opus->click();
    EXPECT_EQ(w->OutputChoice, diet::kChoiceCount);
    w->cmdNext->click();
    ASSERT_EQ(w->GuideStep, 3);
    ASSERT_TRUE(WaitFor([&] { return !w->IsMeasuring() && w->lblMethodSize[3]->text().startsWith("预计"); }));
    QSignalSpy finished(w, &frmDiet::dietFinished);
    w->cmdMethod[3]->click();
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; }));
    const JobOutcome o = finished[0][0].value<JobOutcome>();
    ASSERT_EQ(o.Done(), 1);
    EXPECT_EQ(Outputs(), QStringList{"a.opus"});
    QFile f(out + "a.opus");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An Ogg stream opens with the page mark "OggS", and the Opus identification header comes
    // right after the first page header, so 64 bytes are enough to see both.
    const QByteArray head = f.read(64);
    EXPECT_TRUE(head.startsWith("OggS"));
    EXPECT_TRUE(head.contains("OpusHead"));
    // a few dozen kbit/s against the WAV's 1411 (Opus spends above its 32 kbit/s on a bare tone)
    EXPECT_LT(f.size(), QFileInfo(a).size() / 15);
}

// Follows the figures from projection to result. They must cover only checked files, follow a
// changed selection without measuring again, and be quoted beside the real total after the run.
TEST_F(DietWindow, MethodPageProjectsCheckedFilesAndResultsShowTheRealTotal) {
    const QString a = Tone("a.wav", 6), b = Tone("b.wav", 3), c = Tone("c.wav", 4);
    w->fraList->AddFiles({a, b, c});
    ui::FileListModel* model = w->fraList->model();
    for (int r = 0; r < model->rowCount(); ++r)
        model->SetChecked(r, model->Row(r).path != c);
    // Attached before the method page opens, because opening it is what starts the measuring.
    QSignalSpy shown(w, &frmDiet::projectionsShown);
    w->ShowStep(2);
    w->optChoice[3]->click(); // all to MP3
    w->cmdNext->click();
    ASSERT_EQ(w->GuideStep, 3);
    // the files are measured off the window's thread: the page is there before the figures
    EXPECT_TRUE(w->IsMeasuring());
    EXPECT_EQ(w->lblMethodSize[0]->text(), "正在计算预计大小……");
    ASSERT_TRUE(WaitFor([&] { return shown.size() == 1; }));
    EXPECT_FALSE(w->IsMeasuring());
    // 9 s of CD audio at 320, 128 (top of 112-128), 96 and 64 (top of 32-64) kbit/s; c is not checked
    const QStringList expected = {"预计 0.34 MB，节省 77.3 %", "预计 0.14 MB，节省 90.9 %",
                                  "预计 0.10 MB，节省 93.2 %", "预计 0.07 MB，节省 95.5 %"};
    // For example, 9 s at 128 kbit/s are 144000 bytes, or 0.14 MB. Against 1587688 bytes of WAV
    // that saves 90.9 %.
    for (int m = 0; m < 4; ++m) {
        const QLabel* l = w->lblMethodSize[m];
        EXPECT_EQ(l->text(), expected[m]);
        // whole on the page and clear of its button, its tip and the next row; the tip not cut either
        EXPECT_TRUE(l->isVisible());
        EXPECT_LE(l->sizeHint().width(), l->width()) << m;
        EXPECT_LE(l->sizeHint().height(), l->height()) << m;
        EXPECT_LE(l->geometry().right(), l->parentWidget()->width()) << m;
        EXPECT_FALSE(l->geometry().intersects(w->cmdMethod[m]->geometry())) << m;
        // The tip labels are numbered from 1, so method 0 belongs with lblM1Tip.
        const auto* tip = w->findChild<QLabel*>(QStringLiteral("lblM%1Tip").arg(m + 1));
        ASSERT_TRUE(tip);
        EXPECT_LT(l->geometry().bottom(), tip->geometry().top()) << m;
        // The tip wraps, so its needed height depends on its width and has to be asked for at the
        // width it really has.
        EXPECT_LE(tip->heightForWidth(tip->width()), tip->height()) << m;
        if (m < 3) {
            EXPECT_LT(tip->geometry().bottom(), w->cmdMethod[m + 1]->geometry().top()) << m;
        }
        // the caption is whole on its narrowed button
        EXPECT_LE(w->cmdMethod[m]->fontMetrics().horizontalAdvance(w->cmdMethod[m]->text()) + 8,
                  w->cmdMethod[m]->width())
            << m;
    }

    // unchecking b on the file page: the figures follow, from the measures already taken
    w->cmdBack->click();
    w->cmdBack->click();
    for (int r = 0; r < model->rowCount(); ++r)
        model->SetChecked(r, model->Row(r).path == a);
    w->cmdNext->click();
    w->cmdNext->click();
    ASSERT_EQ(w->GuideStep, 3);
    // No new measuring may start, so the new figures must be there as soon as the page is.
    EXPECT_FALSE(w->IsMeasuring());
    // Only the 6 s file is left: 96000 bytes against 1058444, which is 0.09 MB and 90.9 % saved.
    EXPECT_EQ(w->lblMethodSize[1]->text(), "预计 0.09 MB，节省 90.9 %");

    // Both files are checked again while the method page is already in front. The result must
    // therefore quote 0.14 MB as its estimate, not the 0.09 MB shown last.
    for (int r = 0; r < model->rowCount(); ++r)
        model->SetChecked(r, model->Row(r).path != c);
    QSignalSpy finished(w, &frmDiet::dietFinished);
    w->cmdMethod[1]->click();
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; })) << BoxTexts().join('|').toStdString();
    EXPECT_EQ(Outputs(), (QStringList{"a.mp3", "b.mp3"}));
    const qint64 before = QFileInfo(a).size() + QFileInfo(b).size();
    const qint64 after = QFileInfo(out + "a.mp3").size() + QFileInfo(out + "b.mp3").size();
    // The saving is worked out from the summed sizes of both files, not as an average of their
    // percentages.
    EXPECT_EQ(w->lblRealSize->text(),
              QString::asprintf("实际 %.2f MB，节省 %.1f %%（预计 0.14 MB）", after / 1048576.0,
                                (1.0 - double(after) / double(before)) * 100.0));
    EXPECT_TRUE(w->lblRealSize->isVisible());
    EXPECT_LE(w->lblRealSize->sizeHint().width(), w->lblRealSize->width());
    // next starts over: no figures left from this run
    w->cmdNext->click();
    EXPECT_TRUE(w->lblRealSize->text().isEmpty());
}

// In English the figures are worded whole in English (numbers as in Chinese) and, like every
// caption of the method and results pages, fit their places.
TEST_F(DietWindow, InEnglishProjectionsAndResultsAreWordedAndFit) {
    // The fixture built its window in Chinese, so it is replaced by one built after the English
    // texts are installed.
    delete w;
    sonvale::testing::InEnglish english;
    ASSERT_TRUE(english.installed());
    w = new frmDiet;
    w->labOutPath->setText(out);
    w->show();
    const QString a = Tone("a.wav", 6), b = Tone("b.wav", 3);
    QSignalSpy shown(w, &frmDiet::projectionsShown);
    ToMethodPage({a, b});
    EXPECT_EQ(w->lblMethodSize[0]->text(), "Estimating sizes\u2026");
    ASSERT_TRUE(WaitFor([&] { return shown.size() == 1; }));
    const QStringList expected = {"About 0.34 MB, 77.3 % smaller", "About 0.14 MB, 90.9 % smaller",
                                  "About 0.10 MB, 93.2 % smaller", "About 0.07 MB, 95.5 % smaller"};
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(w->lblMethodSize[m]->text(), expected[m]);
    // ClippedTexts() lists the texts that do not fit their controls, so comparing with an empty
    // list prints the offenders on failure.
    EXPECT_EQ(ClippedTexts(w), QStringList());

    QSignalSpy finished(w, &frmDiet::dietFinished);
    w->cmdMethod[1]->click();
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; })) << BoxTexts().join('|').toStdString();
    ASSERT_EQ(w->GuideStep, 4);
    const qint64 before = QFileInfo(a).size() + QFileInfo(b).size();
    const qint64 after = QFileInfo(out + "a.mp3").size() + QFileInfo(out + "b.mp3").size();
    EXPECT_EQ(w->lblRealSize->text(),
              QString::asprintf("Actual %.2f MB, %.1f %% smaller (estimated 0.14 MB)", after / 1048576.0,
                                (1.0 - double(after) / double(before)) * 100.0));
    EXPECT_EQ(ClippedTexts(w), QStringList());
    delete w; // before Chinese comes back
    w = nullptr;
}

// A folder added with its subfolders and their tree is dieted into the same
// tree; a file whose output is there already is skipped and its row says so.
TEST_F(DietWindow, AFolderTreeKeepsItsShapeAndADoneFileIsSkipped) {
    QDir().mkpath(in + QStringLiteral("甲/乙"));
    Tone("c.wav");
    Tone("甲/a.wav");
    Tone("甲/乙/b.wav");
    QDir().mkpath(out + QStringLiteral("甲"));
    // The seven bytes are no MP3, so any rewrite of this file would show in its contents.
    st::WriteFile(out + QStringLiteral("甲/a.mp3"), "earlier");

    // Stands in for the folder dialog, which would otherwise wait for a user. The trailing slash
    // is removed from the path it returns.
    SetFolderPicker([&](QWidget*, const QString&) { return in.chopped(1); });
    w->ShowStep(1);
    w->fraList->cmdOpenFolder->click();
    ASSERT_TRUE(w->fraList->fraChooseType->isVisible());
    w->fraList->chkSubfolders->click();
    ASSERT_TRUE(w->fraList->chkKeepTree->isChecked());
    w->fraList->cmdChooseTypeOK->click();
    // All three levels have to be found: the top folder, its subfolder and the one inside that.
    ASSERT_EQ(w->fraList->model()->rowCount(), 3);
    w->cmdNext->click();
    ASSERT_EQ(w->GuideStep, 2);
    w->optChoice[3]->click(); // everything to MP3
    ASSERT_TRUE(w->chkSkipExisting->isVisible());
    w->chkSkipExisting->click();
    w->cmdNext->click();
    ASSERT_EQ(w->GuideStep, 3);
    QSignalSpy finished(w, &frmDiet::dietFinished);
    w->cmdMethod[1]->click();
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 1; })) << BoxTexts().join('|').toStdString();

    for (const char* made : {"c.mp3", "甲/乙/b.mp3"})
        EXPECT_TRUE(st::DecodeWithFfmpeg(out + QString::fromUtf8(made)).ok) << made;
    QFile earlier(out + QStringLiteral("甲/a.mp3"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_EQ(w->fraResult->title(), "减肥成功！");
    EXPECT_EQ(w->lblResultTip->text(), "恭喜！减肥成功完成。1 个文件已跳过（输出文件已存在）。结果如下：");
    // A skipped file is no failure, so the run ends without any box.
    EXPECT_TRUE(boxes.boxes.empty()) << BoxTexts().join('|').toStdString();
    ASSERT_EQ(w->lstResult->topLevelItemCount(), 3);
    QStringList rows;
    for (int r = 0; r < 3; ++r)
        rows << w->lstResult->topLevelItem(r)->text(0) + QLatin1Char('|') +
                    w->lstResult->topLevelItem(r)->text(5);
    // The rows also fix the order: a folder's own file comes before those in its subfolders. The
    // skipped row carries the note, two spaces and the path of the file that was already there.
    EXPECT_EQ(rows,
              (QStringList{"c.wav|" + out + "c.mp3", "a.wav|已跳过：输出文件已存在  " + out + "甲/a.mp3",
                           "b.wav|" + out + "甲/乙/b.mp3"}));
}
