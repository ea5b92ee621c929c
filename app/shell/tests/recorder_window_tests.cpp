// The recorder window driven through its controls against a sound server of
// the test's own: the device list, the form, record, pause, stop, the meter,
// and a server that goes away mid-recording.
#include "TestApp.h"

#include "PulseServer.h"
#include "brelkit/MessageService.h"
#include "sonvale/audio/AudioFile.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/record/ui/LevelMeter.h"
#include "sonvale/record/ui/frmRecorder.h"
#include "sonvale/tags/TagSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

using namespace sonvale;
using namespace sonvale::record::testing;

namespace {

class RecorderWindow : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        copyProgramFiles();
        if (const QString why = server.Start(); !why.isEmpty()) {
            if (why.startsWith(QLatin1String("no pulseaudio")))
                GTEST_SKIP() << qPrintable(why);
            FAIL() << qPrintable(why);
        }
        ASSERT_TRUE(out.isValid());
    }

    // A window on the null sink's monitor, writing row into out.
    void Prepare(frmRecorder& w, int row) {
        w.show();
        w.SetServer(server.Address());
        const int monitor = w.cboDevice->findData(QStringLiteral("%1.monitor").arg(QLatin1String(kSink)));
        ASSERT_GE(monitor, 0);
        EXPECT_TRUE(w.cboDevice->itemText(monitor).endsWith(QStringLiteral("(监听)")));
        w.cboDevice->setCurrentIndex(monitor);
        w.fraOutFormat->SelectRow(row);
        w.labOutPath->setText(out.path() + QStringLiteral("/"));
    }

    // Plays pieces while the window's events run; the highest peak the meter drew.
    float PlayWatchingMeter(frmRecorder& w, const std::vector<Piece>& pieces) {
        std::atomic<bool> done{false};
        std::thread player([&] {
            Play(server.Address(), Sound(pieces));
            done = true;
        });
        float peak = 0;
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            for (const record::ChannelLevel& l : w.picLevel->Levels())
                peak = std::max(peak, l.peak);
        }
        player.join();
        return peak;
    }

    PulseServer server;
    QTemporaryDir out;
};

TEST_F(RecorderWindow, RecordsPausesAndStopsWithALiveMeter) {
    frmRecorder w;
    Prepare(w, convert::kRowWAV);
    // the format's description has room beside the ReplayGain box
    EXPECT_TRUE(w.fraOutFormat->chkReplayGain->isVisible());
    w.fraOutFormat->SelectRow(convert::kRowMP3);
    const QLineEdit* info = w.fraOutFormat->labOutInfo;
    EXPECT_LE(info->fontMetrics().horizontalAdvance(info->text()) + 8, info->width())
        << qPrintable(info->text());
    w.fraOutFormat->SelectRow(convert::kRowWAV);
    EXPECT_TRUE(w.cmdRecord->isEnabled());
    EXPECT_FALSE(w.cmdPause->isEnabled());
    EXPECT_FALSE(w.cmdStop->isEnabled());
    w.fraOutFormat->chkReplayGain->setChecked(true);

    w.cmdRecord->click();
    EXPECT_TRUE(w.Recording());
    EXPECT_FALSE(w.cmdRecord->isEnabled());
    EXPECT_FALSE(w.cboDevice->isEnabled());
    EXPECT_FALSE(w.fraOutFormat->cboOutFormat->isEnabled());
    const float peak = PlayWatchingMeter(w, {{0.2, 0}, {1.5, 880}, {0.3, 0}});
    EXPECT_NEAR(peak, 0.5, 0.05);
    EXPECT_TRUE(WaitFor([&] { return w.lblElapsed->text() >= QStringLiteral("00:00:02"); }, 5000))
        << qPrintable(w.lblElapsed->text());
    EXPECT_NE(w.lblSize->text(), QStringLiteral("0 KB"));

    w.cmdPause->click();
    EXPECT_EQ(w.cmdPause->text(), QStringLiteral("继续"));
    EXPECT_TRUE(WaitFor([&] { return w.lblState->text() == QStringLiteral("已暂停"); }, 5000));
    w.cmdPause->click();
    EXPECT_EQ(w.cmdPause->text(), QStringLiteral("暂停"));

    w.cmdStop->click();
    ASSERT_TRUE(WaitFor([&] { return !w.Recording(); }, 10000));
    EXPECT_TRUE(w.cmdRecord->isEnabled());
    EXPECT_FALSE(w.cmdStop->isEnabled());
    EXPECT_TRUE(w.picLevel->Levels().empty());
    ASSERT_EQ(w.LastFiles().size(), 1u);
    const QString file = w.LastFiles()[0];
    EXPECT_TRUE(w.lblState->text().contains(QFileInfo(file).fileName()));
    audio::AudioFile r;
    r.OpenRead(file);
    EXPECT_EQ(r.Format().SampleRate, 44100);
    EXPECT_GE(double(r.Format().Length) / r.Format().SampleRate, 2.0);
    r.Close();
    // the ticked box asked for the file's track gain
    EXPECT_TRUE(
        tags::ReadTags(file).Value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")).endsWith(QStringLiteral(" dB")));
    EXPECT_TRUE(boxes.boxes.empty());
}

// Every way out of the window while it records asks first: no stays and
// records on, yes stops and keeps the file under its name.
TEST_F(RecorderWindow, LeavingWhileRecordingAsksFirst) {
    SetWindowFactory([](MainWindowKind) { return new QWidget; });
    auto* w = new frmRecorder;
    Prepare(*w, convert::kRowWAV);
    w->cmdRecord->click();
    ASSERT_TRUE(w->Recording());
    const QString question = QStringLiteral("正在录音，是否停止录音并保存文件？");
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"back to the navigation window", [&] { w->cmdBackToTitle->click(); }},
        {"exit", [&] { w->cmbExit->click(); }},
        {"the window's close", [&] { w->close(); }},
    };
    for (const auto& [way, leave] : ways) {
        boxes.answers = {brelkit::BoxAnswer::No};
        const size_t asked = boxes.boxes.size();
        leave();
        ASSERT_EQ(boxes.boxes.size(), asked + 1) << way;
        EXPECT_EQ(boxes.boxes.back().text, question) << way;
        EXPECT_TRUE(w->isVisible()) << way;
        EXPECT_TRUE(w->Recording()) << way;
        EXPECT_EQ(ends, 0) << way;
    }
    // still recording after the noes
    ASSERT_TRUE(WaitFor([&] { return w->lblElapsed->text() >= QStringLiteral("00:00:01"); }, 5000));
    ASSERT_TRUE(w->Recording());

    boxes.answers = {brelkit::BoxAnswer::Yes};
    QPointer<frmRecorder> gone(w);
    w->cmdBackToTitle->click();
    EXPECT_EQ(boxes.boxes.back().text, question);
    EXPECT_TRUE(!gone || !gone->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // the file is whole under its name, its work folder gone
    const QDir folder(out.path());
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << qPrintable(files.join(u' '));
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    audio::AudioFile r;
    r.OpenRead(folder.filePath(files[0]));
    EXPECT_GE(double(r.Format().Length) / r.Format().SampleRate, 1.0);
}

// The server killed mid-recording: the file is kept, a box says why, and the
// device list then says there is no server.
TEST_F(RecorderWindow, ServerGoneEndsTheRecordingWithABox) {
    frmRecorder w;
    Prepare(w, convert::kRowMP3);
    w.cmdRecord->click();
    ASSERT_TRUE(w.Recording());
    ASSERT_TRUE(WaitFor([&] { return w.lblElapsed->text() >= QStringLiteral("00:00:01"); }, 5000));
    server.Kill();
    ASSERT_TRUE(WaitFor([&] { return !w.Recording(); }, 10000));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("已断开"))) << qPrintable(boxes.boxes[0].text);
    ASSERT_EQ(w.LastFiles().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(w.LastFiles()[0]));

    w.cmdRefresh->click();
    EXPECT_EQ(w.cboDevice->count(), 0);
    EXPECT_TRUE(w.lblState->text().contains(QStringLiteral("声音服务器"))) << qPrintable(w.lblState->text());
    EXPECT_FALSE(w.cmdRecord->isEnabled());
}

} // namespace
