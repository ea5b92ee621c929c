// Records a tone into MP3 from the recorder window, on a sound server of its
// own, while a 10 ms timer on the window's thread records the longest gap
// between its ticks and the level meter draws.
#include "GapClock.h"
#include "PulseServer.h"
#include "brelkit/MessageService.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/record/ui/LevelMeter.h"
#include "sonvale/record/ui/frmRecorder.h"
#include "sonvale/ui/OutputFormatPanel.h"
#include "sonvale/ui/Shell.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace sonvale::record::testing;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // At least two seconds are played, whatever the argument says; 20 without one.
    const double seconds = argc > 1 ? std::max(2.0, atof(argv[1])) : 20.0;

    PulseServer server;
    const QString why = server.Start();
    // An empty string means the server started, otherwise it holds the reason. Exit code 2 marks a
    // failed set-up, apart from 1 for a failed measurement.
    if (!why.isEmpty()) {
        std::printf("no sound server: %s\n", qPrintable(why));
        return 2;
    }
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/");
    sonvale::SetShellProgramFolder(root);
    brelkit::RecordingMessageService boxes;
    brelkit::SetMessageService(&boxes);

    auto* w = new sonvale::frmRecorder;
    w->show();
    w->SetServer(server.Address());
    // PulseAudio names the source that captures a sink's output after the sink, with ".monitor"
    // added. No events are processed between SetServer and this search, so the list must be filled
    // by the time SetServer returns.
    const int monitor = w->cboDevice->findData(QStringLiteral("%1.monitor").arg(QLatin1String(kSink)));
    if (monitor < 0) {
        std::printf("the null sink's monitor is not listed\n");
        return 2;
    }
    w->cboDevice->setCurrentIndex(monitor);
    w->fraOutFormat->SelectRow(sonvale::convert::kRowMP3);
    w->labOutPath->setText(root + QStringLiteral("out/"));

    sonvale::bench::GapClock gaps;
    // Written by the player thread and read by the window's loop, hence atomic.
    std::atomic<bool> played{false};
    gaps.Start();
    w->cmdRecord->click();
    // Frames drawn up to here are subtracted later, so the rate covers just the playing time.
    const int framesBefore = w->picLevel->Frames();
    QElapsedTimer run;
    run.start();
    // Play runs on its own thread, which leaves the window's thread free to draw and tick.
    std::thread player([&] {
        Play(server.Address(), Sound({{seconds, 880}}));
        played = true;
    });
    // The player thread posts no event when it finishes, so the loop polls the flag rather than
    // waiting for one.
    while (!played)
        app.processEvents(QEventLoop::AllEvents, 5);
    player.join();
    // Taken before the stop, so finishing the file does not lower the frame rate. The gap clock
    // runs on and covers that part too.
    const double runSeconds = run.elapsed() / 1000.0;
    const int frames = w->picLevel->Frames() - framesBefore;
    w->cmdStop->click();
    while (w->Recording()) // the file is finished and named off this thread
        app.processEvents(QEventLoop::AllEvents, 5);
    gaps.Stop();
    const QStringList written = QDir(root + QStringLiteral("out/")).entryList(QDir::Files);
    delete w;
    brelkit::SetMessageService(nullptr);

    const double maxGap = gaps.Longest();
    std::printf(
        "recording %.1f s to MP3: meter %.1f frames/s, ticks %zu, longest gap %.1f ms, 99th percentile "
        "%.1f ms, files %s\n",
        runSeconds, frames / runSeconds, gaps.Ticks(), maxGap, gaps.Percentile99(),
        qPrintable(written.join(u' ')));
    // A smooth run that left no file also fails.
    return maxGap < 50.0 && !written.isEmpty() ? 0 : 1;
}
