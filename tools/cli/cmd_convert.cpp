// sonvale-cli convert: the conversion window's batch without a window.
#include "CliCommand.h"
#include "CliNameOption.h"
#include "CliOptions.h"
#include "JsonLines.h"
#include "SourceList.h"
#include "cli_tree.h"
#include "sonvale/text/Text.h"

#include "sonvale/common/Paths.h"
#include "sonvale/convert/Batch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using namespace sonvale::convert;

// Raised by the signal handler and handed to the run as its stop flag. Atomic because the handler
// sets it while the run, with its own threads, may be reading it.
std::atomic<bool> g_stop{false};

// A signal can interrupt code that holds a lock or is halfway through printing, so the handler
// sets the flag and leaves messages and tidying up to the normal flow.
void OnSignal(int) {
    g_stop = true;
}

// The text is a printf format: a literal percent sign is doubled, so %%title%% prints as %title%.
// The two %s take the tree options and the format options, in that order.
void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: sonvale-cli convert --format FMT [--out DIR] [--jobs N] [--id3v2 3|4]\n"
                 "                           [--replaygain off|track|album] [-r] [--no-keep-tree]\n"
                 "                           [--skip-existing] [--name TEMPLATE] [--from LIST]\n"
                 "                           [--shard K/N] [--json] [format options] FILE|FOLDER...\n\n"
                 "FMT is one of wav mp3 ogg wma aac ape acm ac3 amr vox ima flac opus (any case).\n"
                 "Output files go to DIR (default: the current folder) and never replace an\n"
                 "existing file: an underscore goes before the extension until the name is free.\n"
                 "--jobs N converts N files at once (default: the number of cores) with the same\n"
                 "names and bytes as one at a time; a single file uses the N cores itself (APE\n"
                 "frames; a long MP3 in chunks encoded at once and joined into one gapless\n"
                 "stream, the same length as one thread's but not the same bytes).\n"
                 "--name TEMPLATE names each output from its source's tags instead, e.g.\n"
                 "\"%%albumartist%%/%%album%%/%%tracknumber%% - %%title%%\" (the template's \"/\" make\n"
                 "folders in DIR); the fields: tracknumber and discnumber (two digits), title\n"
                 "(else the source's name), artist, albumartist (else the artist), album, year,\n"
                 "genre, filename (the source's name without extension). A missing field leaves\n"
                 "no empty folder; the extension is added and the underscore rule applies.\n"
                 "Tags and pictures of the sources go into outputs that can hold them;\n"
                 "--id3v2 3 writes MP3 and WAV tags as ID3v2.3 (default 4).\n"
                 "--replaygain track writes each file's ReplayGain 2.0 gain and peak (-18 LUFS),\n"
                 "measured while it is encoded; album adds the gain of each input folder's files\n"
                 "as one album (default off).\n%s"
                 "--from LIST adds the sources LIST names, one path a line (- for standard input).\n"
                 "--shard K/N converts only slice K of N of the sources, chosen by a hash of each\n"
                 "path, so N runs on N machines share a library without overlap.\n"
                 "--json prints one JSON object a line on standard output for each file and a\n"
                 "summary object last; the other lines go to standard error.\n\nFormat options:\n%s\n"
                 "Exit status: 0 all converted (or skipped), 1 some failed, 2 usage error.\n",
                 sonvale::cli::TreeOptionsHelp(), qPrintable(FormatOptionsHelp()));
}

// Progress: a redrawn bar on a terminal, plain lines otherwise.
class CliListener : public JobListener {
public:
    // total is the number of files left after expansion and slicing; the batch bar divides by it.
    CliListener(int total, bool tty) : total_(total), tty_(tty) {}

    void ItemStarted(int index, const QString& input, const QString& output) override {
        // One mutex covers both the counters and the printing of a callback, so that lines and
        // bars of files converted at once do not mix.
        std::lock_guard lock(mutex_);
        // The bar has room for one name, so with several jobs it shows the file started last.
        current_ = QFileInfo(input).fileName();
        percent_ = 0;
        if (tty_) {
            Draw();
        } else {
            // index counts from 0 and the printed position from 1: the first of 12 files reads
            // [1/12].
            std::printf("[%d/%d] %s -> %s\n", index + 1, total_, qPrintable(input), qPrintable(output));
            std::fflush(stdout);
        }
    }
    void Progress(const JobProgress& p) override {
        std::lock_guard lock(mutex_);
        const int percent = p.ItemPercent();
        // Redraws only when the whole percent changes, which spares the terminal repeated
        // identical bars. Off a terminal nothing is printed here.
        if (tty_ && percent != percent_) {
            percent_ = percent;
            Draw();
        }
    }
    void ItemFinished(int, const ItemResult& r) override {
        std::lock_guard lock(mutex_);
        // Counts skipped, failed and cancelled files too, so that the batch bar moves for whatever
        // has ended.
        ++done_;
        // Returns to the first column and erases the bar, so that the result line takes its place;
        // the bar is drawn again below it at the end.
        if (tty_)
            std::fprintf(stdout, "\r\033[K");
        if (r.state == ItemState::Skipped) {
            std::printf("skipped %s\n", qPrintable(r.input));
        } else if (r.state == ItemState::Done) {
            // Done does not imply a written file: a source without audio data has no output to
            // name, so it gets a sentence of its own.
            if (r.empty)
                std::printf("%s: no audio data, nothing written\n", qPrintable(r.input));
            else if (!tty_)
                std::printf("ok %s\n", qPrintable(r.output));
            else
                std::printf("%s -> %s\n", qPrintable(QFileInfo(r.input).fileName()), qPrintable(r.output));
        } else {
            ++failed_;
            const QString why = r.state == ItemState::Cancelled ? QStringLiteral("cancelled") : r.reason;
            // Standard output is buffered apart from standard error; flushing first keeps the
            // earlier lines ahead of this one when both go to the same terminal.
            std::fflush(stdout);
            std::fprintf(stderr, "sonvale-cli: %s: %s\n", qPrintable(r.input), qPrintable(why));
        }
        if (tty_)
            Draw();
        std::fflush(stdout);
    }
    int failed() const { return failed_; }

private:
    // Callers already hold mutex_. It is not recursive, so locking it again in here would hang the
    // program.
    void Draw() {
        auto bar = [](int pct, int width) {
            QString s(width, QLatin1Char('-'));
            // Integer division rounds down: 37 percent of width 20 is 740 / 100, so 7 marks, and
            // the twentieth appears only at 100 percent.
            const int fill = pct * width / 100;
            for (int i = 0; i < fill; ++i)
                s[i] = QLatin1Char('#');
            return s;
        };
        // Three of eight files give 300 / 8 = 37. An empty batch counts as complete, which also
        // avoids a division by zero.
        const int batchPct = total_ ? done_ * 100 / total_ : 100;
        // There is no newline, so the next drawing goes back to the first column and overwrites
        // this one. The name is cut to 30 characters to help the bar fit on one line; the erase
        // sequence clears a single line and would leave the rest of a wrapped bar behind.
        std::printf("\r\033[K%s [%s] %3d%%  batch [%s] %d/%d", qPrintable(current_.left(30)),
                    qPrintable(bar(percent_, 20)), percent_, qPrintable(bar(batchPct, 20)), done_, total_);
        std::fflush(stdout);
    }
    std::mutex mutex_;
    int total_;
    bool tty_;
    int done_ = 0;
    int failed_ = 0;
    int percent_ = 0;
    QString current_;
};

int RunConvert(const QStringList& argsIn) {
    const QStringList& args = argsIn;
    QString format;
    QString outDir = QDir::currentPath();
    // hardware_concurrency may return 0 when the number of cores is unknown, and at least one job
    // is needed.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int id3v2 = 4;
    ReplayGainMode replayGain = ReplayGainMode::Off;
    QString nameTemplate;
    sonvale::cli::TreeOptions tree;
    QStringList files;
    // Holds the words the walk below does not know, format options and input names alike, until
    // the format is known and they can be told apart.
    QStringList rest;
    sonvale::cli::SourceOptions many; // --from, --shard, --json
    auto usage = [](const QString& text) {
        std::fprintf(stderr, "sonvale-cli convert: %s\n(see 'sonvale-cli convert --help')\n",
                     qPrintable(text));
        return sonvale::cli::kExitUsage;
    };
    // Our own options first; format options stay in rest.
    sonvale::cli::OptionWalker walk(args);
    while (walk.Next()) {
        const QString a = walk.Name();
        QString value;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            return sonvale::cli::kExitOk;
        } else if (a == QLatin1String("--format") || a == QLatin1String("-f")) {
            if (!walk.Value(value))
                return usage(QStringLiteral("--format needs a value"));
            format = value;
        } else if (a == QLatin1String("--out") || a == QLatin1String("-o")) {
            if (!walk.Value(value))
                return usage(QStringLiteral("--out needs a folder"));
            outDir = value;
        } else if (a == QLatin1String("--jobs") || a == QLatin1String("-j")) {
            bool ok = false;
            // The comma stores the parsed number and then tests ok, so "abc" fails at !ok, while 0
            // and 65 parse but miss the range.
            if (!walk.Value(value) || (jobs = value.toInt(&ok), !ok) || jobs < 1 || jobs > 64)
                return usage(QStringLiteral("--jobs takes a number from 1 to 64"));
        } else if (a == QLatin1String("--replaygain")) {
            if (!walk.Value(value) || !ReplayGainModeFromWord(value, replayGain))
                return usage(QStringLiteral("--replaygain takes off, track or album"));
        } else if (a == QLatin1String("--id3v2")) {
            // Compared as text, so "03" is refused although toInt would read it as 3.
            if (!walk.Value(value) || (value != QLatin1String("3") && value != QLatin1String("4")))
                return usage(QStringLiteral("--id3v2 takes 3 or 4"));
            id3v2 = value.toInt();
        } else if (QString bad; many.Take(walk, bad)) {
            // Take has recognised the option by now; a text in bad says that its value was
            // refused.
            if (!bad.isEmpty())
                return usage(bad);
        } else if (a == QLatin1String("--name")) {
            // The reply is the complaint as text; an empty one means that the template was
            // accepted.
            if (const QString why = sonvale::cli::NameOptionError(walk, nameTemplate); !why.isEmpty())
                return usage(why);
        } else if (sonvale::cli::TakeTreeOption(a, tree)) {
            // -r, --keep-tree, --no-keep-tree, --skip-existing
        } else if (a == QLatin1String("--")) {
            // Words after -- go straight to files, past the check for a leading dash further down,
            // so a file called -x.wav can be named.
            files += walk.Rest();
            break;
        } else {
            rest << walk.Word();
        }
    }
    if (format.isEmpty())
        return usage(QStringLiteral("--format is required"));
    OutputChoice choice;
    try {
        // Parsed after the whole walk because format options may stand ahead of --format. The loop
        // below sorts out what rest holds afterwards.
        choice = ParseFormatOptions(format, rest);
    } catch (const UsageError& e) {
        return usage(e.text());
    }
    for (const QString& a : rest) {
        // A lone dash has size 1 and passes as an input name; a longer word with a leading dash is
        // an option that was not taken.
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1)
            return usage(QStringLiteral("unknown option %1").arg(a));
        files << a;
    }
    // Comes before the test for an empty list, so --from alone is enough to name the sources.
    if (QString error; !many.AddListed(files, error))
        return usage(error);
    if (files.isEmpty())
        return usage(QStringLiteral("no input files"));
    // The sentence is only marked for translation here; PrepareSources translates it at the moment
    // it prints it.
    const sonvale::cli::RunSources sources = sonvale::cli::PrepareSources(
        files, tree, many, "convert", QT_TRANSLATE_NOOP("sonvale-cli", "没有要转换的文件。"));
    // Set when there is nothing to convert; the code already accounts for folders that could not
    // be read.
    if (sources.exit)
        return *sources.exit;
    const sonvale::cli::TreeInputs& inputs = sources.inputs;
    std::FILE* const json = sources.json;
    // From here on files is the expanded and sliced list. It runs parallel to inputs.subdirs, so
    // neither may be sorted or filtered alone.
    files = inputs.files;

    BatchRequest req;
    req.inputs = files;
    req.outSubdirs = inputs.subdirs;
    req.skipExisting = tree.skipExisting;
    req.choice = choice;
    // Made absolute here, so the request does not depend on the current folder.
    req.outFolder = sonvale::WithTrailingSlash(QDir(outDir).absolutePath());
    req.programFolder = sonvale::ProgramFolder();
    req.jobs = jobs;
    req.id3v2Version = id3v2;
    req.replayGain = replayGain;
    req.nameTemplate = nameTemplate;
    // A single file cannot share the jobs with others: APE spreads its frames
    // over them, MP3 its chunks.
    if (files.size() == 1)
        req.choice.fileThreads = jobs;
    // Check the set-up once, so a bad one is one message, not one per file.
    try {
        // Called for the exceptions it can throw; the text it returns is not used.
        DescribeChoice(choice, req.programFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sonvale-cli convert: %s\n", qPrintable(sonvale::Text(e)));
        return sonvale::cli::kExitSomeFailed;
    }

    // The handlers are installed only for the run. Until here Ctrl-C ends the process at once;
    // from here it asks the run to stop, and the closing summary is still printed.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    CliListener listener(static_cast<int>(files.size()), isatty(STDOUT_FILENO) != 0);
    const JobOutcome outcome = sonvale::cli::RunReported(json, BatchWork(req), listener, g_stop);
    // Back to the default, so that a signal during the closing lines ends the process and does not
    // merely set a flag that is no longer read.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The last bar was left without a newline; this keeps the summary off its line.
    if (isatty(STDOUT_FILENO))
        std::printf("\n");
    if (!outcome.formsWithoutTags.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(sonvale::Text(TagsNotKeptText(outcome.formsWithoutTags))));
    // A ready clause or nothing, placed in the last gap of the sentences below: with two files
    // skipped, "5 个文件已转换%2。" becomes "5 个文件已转换，2 个文件已跳过。".
    const QString skipped =
        outcome.Skipped() > 0
            ? QCoreApplication::translate("sonvale-cli", "，%1 个文件已跳过").arg(outcome.Skipped())
            : QString();
    // Asked first, so that a stopped run is reported as cancelled and not as one that finished
    // with failures.
    if (outcome.WasCancelled())
        std::fprintf(stderr, "%s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "转换被取消。")));
    else if (outcome.Success())
        std::printf("%s\n", qPrintable(QCoreApplication::translate("sonvale-cli",
                                                                   "全部转换成功完成, %1 个文件已转换%2。")
                                           .arg(QString::number(outcome.Done()), skipped)));
    else
        std::fprintf(
            stderr, "%s\n",
            qPrintable(
                QCoreApplication::translate("sonvale-cli", "转换结束：%1 个文件成功，%2 个文件失败%3。")
                    .arg(QString::number(outcome.Done()), QString::number(outcome.Failed()), skipped)));
    // An unreadable folder fails the run even when the files that were found all converted,
    // because sources may have been missed.
    return outcome.Success() && inputs.allRead ? sonvale::cli::kExitOk : sonvale::cli::kExitSomeFailed;
}

// Registers the command while static objects are constructed, before main begins.
const sonvale::cli::Registrar reg{"convert", "convert audio files into one output format", &RunConvert};

} // namespace
