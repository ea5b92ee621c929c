// sonvale-cli record: the recorder without a window.
#include "CliCommand.h"
#include "CliOptions.h"
#include "sonvale/text/Text.h"

#include "sonvale/common/Paths.h"
#include "sonvale/convert/Loudness.h"
#include "sonvale/record/Devices.h"
#include "sonvale/record/Recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

using namespace sonvale;
using namespace sonvale::record;

// Runs one recording from the command line: the words are read into a RecordOptions, the output
// format is checked, then a Recorder is started and polled until it finishes. The signal handler
// and the polling loop share one flag, so Ctrl+C becomes an ordinary stop that still ends in an
// outcome and a list of files. Progress goes to standard error and the finished file names to
// standard output, which keeps the names fit for a pipe. Listing devices is a separate short path
// that leaves before a recorder exists.
std::atomic<bool> g_stop{false};

// Only stores to the atomic flag, because little else may be done inside a signal handler.
// RunRecord's loop sees the flag on its next pass and makes the actual Stop call.
void OnSignal(int) {
    g_stop = true;
}

// The stream is a parameter, and --help passes stdout so the text can be piped. The text is itself
// a format string: its one %s takes the format options' help, and a literal percent sign added
// here would have to be doubled.
void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: sonvale-cli record --list-devices\n"
                 "       sonvale-cli record [--device NAME] --format FMT [--out DIR] [--seconds N]\n"
                 "                          [--split-silence S] [--stop-silence S] [--start-level DB]\n"
                 "                          [--max-seconds N] [--title TEXT] [--replaygain off|track]\n"
                 "                          [format options]\n\n"
                 "Records from the sound server (PulseAudio, or PipeWire's pulse service) into\n"
                 "FMT, one of wav mp3 ogg wma aac ape acm ac3 amr vox ima flac opus (any case).\n"
                 "--list-devices prints the capture devices, one a line: the name --device\n"
                 "takes, a tab and the description; a \"monitor\" device records what a sound\n"
                 "card plays. Without --device the server's default device records.\n"
                 "The sample rate and channels are those the format options set (44100 Hz\n"
                 "stereo where the format takes any). Files go to DIR (default: the current\n"
                 "folder) as 录音_YYYYMMDD_HHMMSS.EXT, never over an existing file, and appear\n"
                 "only once complete; their title tag is the date and time they started\n"
                 "(--title sets another). An APE file is captured as WAV in its hidden work\n"
                 "folder and compressed when it ends.\n"
                 "--seconds N stops N seconds after the start, waiting included.\n"
                 "--start-level DB writes nothing until the sound's peak reaches DB (dBFS,\n"
                 "e.g. -30); quieter sound counts as silence (else below -50 dBFS).\n"
                 "--stop-silence S stops after S seconds of silence, which is left out.\n"
                 "--split-silence S ends the file after S seconds of silence, left out, and\n"
                 "starts the next one with the next sound (a record side into its tracks).\n"
                 "--max-seconds N stops after N seconds of recorded sound.\n"
                 "--replaygain track writes each file's ReplayGain 2.0 gain and peak (-18 LUFS),\n"
                 "measured while it is recorded, into formats that hold tags (default off).\n"
                 "Ctrl+C stops the recording and keeps what was recorded.\n\n"
                 "Format options:\n%s\n"
                 "Exit status: 0 recorded, 1 the recording failed or ended early (the sound\n"
                 "server went away: what was recorded is kept), 2 usage error.\n",
                 qPrintable(convert::FormatOptionsHelp()));
}

// Prints one device a line, name and description parted by a tab, so a script can cut out the name
// that --device takes. An exception from the listing becomes a message and a failure status
// instead of leaving the command.
int ListDevices() {
    try {
        for (const CaptureDevice& d : ListCaptureDevices())
            std::printf("%s\t%s%s\n", qPrintable(d.name), qPrintable(d.description),
                        d.monitor ? " (monitor)" : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sonvale-cli record: %s\n", qPrintable(Text(e)));
        return cli::kExitSomeFailed;
    }
    return cli::kExitOk;
}

// A number of seconds or decibels; false when word is not one.
bool ReadNumber(cli::OptionWalker& walk, double& out, double low, double high) {
    QString value;
    bool ok = false;
    if (!walk.Value(value))
        return false;
    // out is written even when the word is no number or lies outside the range, so a caller may
    // use it only after true. Both bounds are allowed values, and a NaN fails the comparisons
    // below and is refused.
    out = value.toDouble(&ok);
    return ok && out >= low && out <= high;
}

// Turns a frame count into HH:MM:SS, dropping the part of a second. At 44100 Hz, 164272500 frames
// are 3725 seconds and give 01:02:05. A rate of 0, when none is known, gives 00:00:00 instead of a
// division by zero. Hours are padded to two digits but not cut, so long runs simply grow wider.
QString Clock(qint64 frames, int rate) {
    const qint64 s = rate > 0 ? frames / rate : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

int RunRecord(const QStringList& args) {
    RecordOptions o;
    QString format;
    QString outDir = QDir::currentPath();
    QString title;
    QStringList rest;
    auto usage = [](const QString& text) {
        std::fprintf(stderr, "sonvale-cli record: %s\n(see 'sonvale-cli record --help')\n", qPrintable(text));
        return cli::kExitUsage;
    };
    cli::OptionWalker walk(args);
    // Options are handled in the order given. --help and --list-devices return at once, so words
    // after them are not looked at, while a bad option before them still ends in a usage error.
    while (walk.Next()) {
        const QString a = walk.Name();
        QString value;
        double number = 0;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            return cli::kExitOk;
        } else if (a == QLatin1String("--list-devices")) {
            return ListDevices();
        } else if (a == QLatin1String("--device") || a == QLatin1String("-d")) {
            if (!walk.Value(o.device) || o.device.isEmpty())
                return usage(QStringLiteral("--device needs a name (see --list-devices)"));
        } else if (a == QLatin1String("--format") || a == QLatin1String("-f")) {
            if (!walk.Value(format))
                return usage(QStringLiteral("--format needs a value"));
        } else if (a == QLatin1String("--out") || a == QLatin1String("-o")) {
            if (!walk.Value(outDir))
                return usage(QStringLiteral("--out needs a folder"));
        } else if (a == QLatin1String("--title")) {
            if (!walk.Value(title))
                return usage(QStringLiteral("--title needs a text"));
        } else if (a == QLatin1String("--seconds")) {
            if (!ReadNumber(walk, o.seconds, 0.01, 1e7))
                return usage(QStringLiteral("--seconds takes a number of seconds above 0"));
        } else if (a == QLatin1String("--max-seconds")) {
            if (!ReadNumber(walk, o.maxSeconds, 0.01, 1e7))
                return usage(QStringLiteral("--max-seconds takes a number of seconds above 0"));
        } else if (a == QLatin1String("--stop-silence")) {
            if (!ReadNumber(walk, o.stopSilenceSeconds, 0.01, 1e7))
                return usage(QStringLiteral("--stop-silence takes a number of seconds above 0"));
        } else if (a == QLatin1String("--split-silence")) {
            if (!ReadNumber(walk, o.splitSilenceSeconds, 0.01, 1e7))
                return usage(QStringLiteral("--split-silence takes a number of seconds above 0"));
        } else if (a == QLatin1String("--replaygain")) {
            // Each file is its own track: a recording has no album to measure.
            convert::ReplayGainMode mode = convert::ReplayGainMode::Off;
            if (!walk.Value(value) || !convert::ReplayGainModeFromWord(value, mode) ||
                mode == convert::ReplayGainMode::Album)
                return usage(QStringLiteral("--replaygain takes off or track"));
            o.replayGain = mode == convert::ReplayGainMode::Track;
        } else if (a == QLatin1String("--start-level")) {
            // Read into a local first, so o.startLevelDb is touched only once the value has passed
            // the range check; without the option it keeps what RecordOptions starts with.
            if (!ReadNumber(walk, number, -120, 0))
                return usage(QStringLiteral("--start-level takes decibels from -120 to 0"));
            o.startLevelDb = number;
        } else {
            // Not an error yet: the word may be a format option, which can only be judged once the
            // format is known, and --format may come later on the line.
            rest << walk.Word();
        }
    }
    if (format.isEmpty())
        return usage(QStringLiteral("--format is required"));
    try {
        // Takes the words it knows out of rest. What stays behind belongs neither to this command
        // nor to the format, and the test below reports the first such word.
        o.choice = convert::ParseFormatOptions(format, rest);
    } catch (const convert::UsageError& e) {
        return usage(e.text());
    }
    if (!rest.isEmpty())
        return usage(QStringLiteral("unknown option %1").arg(rest.first()));
    // Made absolute so that a relative --out is resolved against the current folder here, once.
    o.outFolder = QDir(outDir).absolutePath();
    o.programFolder = ProgramFolder();
    if (!title.isEmpty())
        o.tags.Set(QStringLiteral("TITLE"), {title});
    // Both calls are made for the exceptions they throw; their results are dropped. A choice that
    // cannot be captured or produced ends the command here, before the recorder starts, and counts
    // as a failure and not as a usage error.
    try {
        CaptureFormatOf(o.choice);
        convert::DescribeChoice(o.choice, o.programFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sonvale-cli record: %s\n", qPrintable(Text(e)));
        return cli::kExitSomeFailed;
    }

    // Installed before Start, so a Ctrl+C from the first moment of the recording ends it through
    // Stop and does not kill the process.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    Recorder recorder(o);
    recorder.Start();
    // Standard error is the stream tested, since that is where the progress line goes; it still
    // shows when standard output is redirected to a file.
    const bool tty = isatty(STDERR_FILENO) != 0;
    while (!recorder.Finished()) {
        // The flag is not cleared, so Stop is called again on each pass until the recorder reports
        // that it has finished. It has to bear repeated calls.
        if (g_stop)
            recorder.Stop();
        if (tty) {
            const RecordStatus s = recorder.Status();
            // Carriage return and erase-to-end redraw the same terminal line, so a shorter text
            // leaves no remains of a longer one. No newline is written, hence the wipe after the
            // loop.
            std::fprintf(stderr, "\r\033[K%s %s  %.1f KB",
                         qPrintable(s.state == RecordState::Waiting
                                        ? QCoreApplication::translate("sonvale-cli", "等待声音")
                                    : s.state == RecordState::Compressing
                                        ? QCoreApplication::translate("sonvale-cli", "正在压缩")
                                        : QCoreApplication::translate("sonvale-cli", "正在录音")),
                         qPrintable(Clock(s.recordedFrames, s.sampleRate)), double(s.bytes) / 1024.0);
        }
        // Sets both the redraw rate and the delay before a signal is noticed: about a tenth of a
        // second.
        QThread::msleep(100);
    }
    const RecordOutcome outcome = recorder.Wait();
    // From here a second Ctrl+C ends the process in the default way, as no loop is left to read
    // the flag.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (tty)
        std::fprintf(stderr, "\r\033[K");
    // Printed before the error is looked at: a recording that broke off can still have left files,
    // and the caller needs their names.
    for (const QString& file : outcome.files)
        std::printf("%s\n", qPrintable(file));
    // Standard output may be buffered while the error below is not; flushing keeps the names ahead
    // of it when both go to the same place.
    std::fflush(stdout);
    if (!outcome.error.empty()) {
        std::fprintf(stderr, "sonvale-cli record: %s\n", qPrintable(Text(outcome.error)));
        return cli::kExitSomeFailed;
    }
    return cli::kExitOk;
}

// Built during static initialization, this object passes on the command's name, its one-line
// description and RunRecord, which nothing else here calls.
const cli::Registrar reg{"record", "record from the sound server into one output format", &RunRecord};

} // namespace
