// Converts 8 files of 30 s to MP3 from the conversion window while a 10 ms
// timer on the window's thread records the longest gap between its ticks.
#include "GapClock.h"
#include "TestSignal.h"
#include "brelkit/MessageService.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/ui/FileListWidget.h"
#include "sonvale/ui/Shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Zero, a negative number or text that is not a number ends up as one file; the length below
    // has a floor of one second in the same way.
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const double seconds = argc > 2 ? std::max(1.0, atof(argv[2])) : 30.0;

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/");
    sonvale::SetShellProgramFolder(root);
    brelkit::RecordingMessageService boxes; // the final box must not wait for a click
    brelkit::SetMessageService(&boxes);
    QDir().mkpath(root + QStringLiteral("in"));
    QStringList inputs;
    // The tone is built once and the same bytes are written to each input, so all conversions have
    // equal work.
    const QByteArray wav = sonvale::testing::WavBytes(sonvale::testing::Tone(44100, 2, seconds), 44100, 2);
    for (int i = 0; i < files; ++i) {
        inputs << root + QStringLiteral("in/track%1.wav").arg(i);
        sonvale::testing::WriteFile(inputs.back(), wav);
    }

    auto* w = new sonvale::frmConvert;
    w->labOutPath->setText(root + QStringLiteral("out/"));
    w->show();
    w->AddFiles(inputs);

    sonvale::bench::GapClock gaps;
    QElapsedTimer run;
    bool done = false;
    // Connected ahead of the click, so that the loop below cannot miss the end of the run.
    QObject::connect(w, &sonvale::frmConvert::convertFinished, [&] { done = true; });
    gaps.Start();
    run.start();
    w->cmdStartConvert->click();
    // Waiting for events sleeps instead of spinning; the gap clock's own ticks also wake it.
    while (!done)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    const double runSeconds = run.elapsed() / 1000.0;
    // Stop sorts the gaps, and the longest and the percentile are read by position, so it has to
    // come before both.
    gaps.Stop();
    // The window is deleted while its message service still exists. The recorded boxes stay
    // readable for the report.
    delete w;
    brelkit::SetMessageService(nullptr);

    const double maxGap = gaps.Longest();
    std::printf(
        "files %d x %.0f s to MP3: run %.2f s, ticks %zu, longest gap %.1f ms, 99th percentile %.1f ms\n",
        files, seconds, runSeconds, gaps.Ticks(), maxGap, gaps.Percentile99());
    std::printf("final box: %s\n", boxes.boxes.empty() ? "(none)" : qPrintable(boxes.boxes.back().text));
    return maxGap < 50.0 ? 0 : 1;
}
