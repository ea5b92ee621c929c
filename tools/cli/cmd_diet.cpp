// sonvale-cli diet: the music diet without a window.
#include "CliCommand.h"
#include "CliNameOption.h"
#include "CliOptions.h"
#include "JsonLines.h"
#include "SourceList.h"
#include "cli_tree.h"
#include "sonvale/text/Text.h"

#include "sonvale/common/Paths.h"
#include "sonvale/convert/InputTree.h"
#include "sonvale/convert/NameTemplate.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/diet/DietProjection.h"
#include "sonvale/diet/DietRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using namespace sonvale::convert;
using namespace sonvale::diet;

// The stop flag given to RunReported. It is atomic because a signal can set it at any moment of
// the run.
std::atomic<bool> g_stop{false};

// Printing and locking are off limits in a signal handler, so it stores the flag and does nothing
// else.
void OnSignal(int) {
    g_stop = true;
}

// A printf format, so the template example doubles its percent signs; the single %s near the end
// receives the shared tree options.
void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: sonvale-cli diet --to CHOICE --method 1-4 [--out DIR] [--jobs N] [--id3v2 3|4]\n"
                 "                       [--replaygain off|track|album] [--name TEMPLATE] [--dry-run]\n"
                 "                       [-r] [--no-keep-tree] [--skip-existing] [--from LIST]\n"
                 "                       [--shard K/N] [--json] FILE|FOLDER...\n\n"
                 "Re-encodes music files so that they take less space; the encoder is set for\n"
                 "every file from its own sample rate, channels and bit rate.\n\n"
                 "CHOICE (the target per source type):\n"
                 "  keep        keep the source format (other types become WMA)\n"
                 "  mp3wma-mp3  MP3 and WMA stay, the rest becomes MP3\n"
                 "  mp3wma-wma  MP3 and WMA stay, the rest becomes WMA\n"
                 "  mp3 | wma | ogg | aac | opus   everything to that format (Opus: 128, 96, 64\n"
                 "              or 32 kbit/s by method, half for mono, never above the source)\n"
                 "--method 1 quality first, 2 balance, quality first (recommended),\n"
                 "         3 balance, size first, 4 size first (speech)\n"
                 "--out DIR  output folder (default: the current folder); no file is replaced:\n"
                 "           an underscore goes before the extension until the name is free\n"
                 "--jobs N   diet N files at once (default: the number of cores)\n"
                 "--id3v2 V  MP3 tags as ID3v2.V, 3 or 4 (default 4); tags and pictures are kept\n"
                 "--replaygain M  off (default), track or album (the files of one folder)\n"
                 "--name TEMPLATE  names each output from its source's tags, e.g.\n"
                 "           \"%%albumartist%%/%%album%%/%%tracknumber%% - %%title%%\" (its \"/\" make\n"
                 "           folders in DIR); fields as for 'sonvale-cli convert --help'; a kept\n"
                 "           source is copied under the same name with its own extension\n"
                 "--dry-run  print each file's measures and the chosen settings and the\n"
                 "           projected total size, change nothing\n"
                 "--from LIST  add the sources LIST names, one path a line (- for standard input)\n"
                 "--shard K/N  diet only slice K of N of the sources, chosen by a hash of each\n"
                 "           path, so N runs on N machines share a library without overlap\n"
                 "--json     one JSON object a line on standard output for each file and a\n"
                 "           summary object last; the other lines go to standard error\n"
                 "%s\n"
                 "Exit status: 0 all done (or skipped), 1 some failed, 2 usage error.\n",
                 sonvale::cli::TreeOptionsHelp());
}

// Writes whole lines and no progress bar, so the output reads the same on a terminal and in a log.
// Started files, results and skips go to standard output, messages and failures to standard error.
class CliListener : public JobListener {
public:
    void ItemStarted(int index, const QString& input, const QString& output) override {
        // Held through the print and the flush, so that lines of files worked on at once do not
        // interleave.
        std::lock_guard lock(mutex_);
        (void)index;
        std::printf("%s -> %s\n", qPrintable(input), qPrintable(output));
        std::fflush(stdout);
    }
    void Message(const JobMessage& m) override {
        std::lock_guard lock(mutex_);
        QString text = Text(m.text);

        // A carriage return would send the terminal back to the start of the line and let later
        // text overwrite it; a line feed keeps the parts apart.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void ItemFinished(int, const ItemResult& r) override {
        std::lock_guard lock(mutex_);
        if (r.state == ItemState::Skipped) {
            std::printf("skipped %s\n", qPrintable(r.input));
        } else if (r.state == ItemState::Done) {
            // A byte count of 0 or less is passed on as -1, so that ResultRow is not given a size
            // of zero bytes.
            const DietRow row = ResultRow(r.input, r.output, r.bytes > 0 ? r.bytes : -1);
            // The suffix appears only for a source that was kept. The byte arrays behind
            // qPrintable are temporaries that last until the end of this statement, which is long
            // enough for printf.
            std::printf("ok %s  %s  %s -> %s  %s%s\n", qPrintable(row.name), qPrintable(row.type),
                        qPrintable(row.sourceSize), qPrintable(row.newSize), qPrintable(row.rate),
                        r.kept ? qPrintable(QStringLiteral("  ") + sonvale::Text(KeptText())) : "");
        } else {
            const QString why = r.state == ItemState::Cancelled ? QStringLiteral("cancelled") : r.reason;
            // Empties the standard output buffer first, so that on a shared terminal the failure
            // appears after the lines printed before it.
            std::fflush(stdout);
            std::fprintf(stderr, "sonvale-cli: %s: %s\n", qPrintable(r.input), qPrintable(why));
        }
        std::fflush(stdout);
    }

private:
    std::mutex mutex_;
};

int RunDietCommand(const QStringList& args) {
    // 0 stands for "not given" in both choice and method, which the checks after the walk rely on;
    // neither has a default.
    int choice = 0;
    int method = 0;
    QString outDir = QDir::currentPath();
    // Falls back to 1 where the number of cores is reported as 0, meaning unknown.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool dryRun = false;
    int id3v2 = 4;
    sonvale::convert::ReplayGainMode replayGain = sonvale::convert::ReplayGainMode::Off;
    QString nameTemplate;
    sonvale::cli::TreeOptions tree;
    QStringList files;
    sonvale::cli::SourceOptions many; // --from, --shard, --json
    auto usage = [](const QString& text) {
        std::fprintf(stderr, "sonvale-cli diet: %s\n(see 'sonvale-cli diet --help')\n", qPrintable(text));
        return sonvale::cli::kExitUsage;
    };
    sonvale::cli::OptionWalker walk(args);
    while (walk.Next()) {
        const QString a = walk.Name();
        QString value;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            return sonvale::cli::kExitOk;
        } else if (a == QLatin1String("--to")) {
            // ChoiceFromWord answers 0 for a word it does not know, the same value as "not given";
            // anything else is stored by the assignment inside the test.
            if (!walk.Value(value) || (choice = ChoiceFromWord(value)) == 0)
                return usage(
                    QStringLiteral("--to takes one of %1").arg(ChoiceWords().join(QLatin1Char(' '))));
        } else if (a == QLatin1String("--method") || a == QLatin1String("-m")) {
            bool ok = false;
            // The comma runs toInt before ok is read, so a word that is no number stops at !ok.
            // The range is tested for real numbers only, where 0 and kMethodCount + 1 are both
            // refused.
            if (!walk.Value(value) || (method = value.toInt(&ok), !ok) || method < 1 || method > kMethodCount)
                return usage(QStringLiteral("--method takes a number from 1 to 4"));
        } else if (a == QLatin1String("--out") || a == QLatin1String("-o")) {
            if (!walk.Value(value))
                return usage(QStringLiteral("--out needs a folder"));
            outDir = value;
        } else if (a == QLatin1String("--jobs") || a == QLatin1String("-j")) {
            bool ok = false;
            // Evaluated in the same order as --method; 1 and 64 are the outermost values accepted.
            if (!walk.Value(value) || (jobs = value.toInt(&ok), !ok) || jobs < 1 || jobs > 64)
                return usage(QStringLiteral("--jobs takes a number from 1 to 64"));
        } else if (a == QLatin1String("--replaygain")) {
            if (!walk.Value(value) || !ReplayGainModeFromWord(value, replayGain))
                return usage(QStringLiteral("--replaygain takes off, track or album"));
        } else if (a == QLatin1String("--id3v2")) {
            // Only these two exact words pass, so the toInt below cannot fail.
            if (!walk.Value(value) || (value != QLatin1String("3") && value != QLatin1String("4")))
                return usage(QStringLiteral("--id3v2 takes 3 or 4"));
            id3v2 = value.toInt();
        } else if (a == QLatin1String("--name")) {
            // A non-empty text is the reason the template was refused and goes out as a usage
            // error.
            if (const QString why = sonvale::cli::NameOptionError(walk, nameTemplate); !why.isEmpty())
                return usage(why);
        } else if (a == QLatin1String("--dry-run") || a == QLatin1String("-n")) {
            dryRun = true;
        } else if (QString bad; many.Take(walk, bad)) {
            // An empty bad means that the option was taken together with its value; otherwise it
            // is the message to show.
            if (!bad.isEmpty())
                return usage(bad);
        } else if (sonvale::cli::TakeTreeOption(a, tree)) {
            // -r, --keep-tree, --no-keep-tree, --skip-existing
        } else if (a == QLatin1String("--")) {
            // What follows -- is taken as input names, even with a leading dash. The walk ends
            // here, so no option is read from those words.
            files += walk.Rest();
            break;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // Reached only when no branch above took the word. There are no format options to
            // collect here as in convert, so an unknown dash word is refused at once; a lone dash
            // is too short for this test and counts as an input.
            return usage(QStringLiteral("unknown option %1").arg(walk.Word()));
        } else {
            files << walk.Word();
        }
    }
    // These two are tested ahead of the inputs, so a missing option is reported before a list file
    // is read or a folder walked.
    if (choice == 0)
        return usage(QStringLiteral("--to is required"));
    if (method == 0)
        return usage(QStringLiteral("--method is required"));
    // Refused before PrepareSources runs, since that would hand standard output to the JSON report
    // while the dry run prints its listing there.
    if (dryRun && many.json)
        return usage(QStringLiteral("--dry-run prints for people only, not with --json"));
    // Adds the names from --from before the list is tested for being empty, so a list file can be
    // the only source.
    if (QString error; !many.AddListed(files, error))
        return usage(error);
    if (files.isEmpty())
        return usage(QStringLiteral("no input files"));
    const QString outFolder = sonvale::WithTrailingSlash(QDir(outDir).absolutePath());
    const sonvale::cli::RunSources sources = sonvale::cli::PrepareSources(
        files, tree, many, "diet", QT_TRANSLATE_NOOP("sonvale-cli", "没有要减肥的文件。"));
    // A code is set only if no file is left to work on, and PrepareSources has by then dealt with
    // the message.
    if (sources.exit)
        return *sources.exit;
    const sonvale::cli::TreeInputs& inputs = sources.inputs;
    std::FILE* const json = sources.json;
    // Replaces the given words with the files found. Index i matches inputs.subdirs[i] from here
    // on, in the dry run and in the request alike.
    files = inputs.files;

    if (dryRun) {
        // Names as the run would give them: earlier files of the list take theirs first.
        QSet<QString> taken;
        // Files that would be skipped are left out, so they count in neither side of the projected
        // totals.
        QList<MeasuredFile> measured;
        for (int i = 0; i < files.size(); ++i) {
            const QString& f = files[i];
            const QString folder = ItemOutFolder(outFolder, inputs.subdirs[i]);
            // A non-empty answer names an output that already exists. The template is passed along
            // because it decides which name to look for.
            if (tree.skipExisting && !FinishedDietOutput(choice, folder, f, nameTemplate).isEmpty()) {
                std::printf("skipped %s\n", qPrintable(f));
                continue;
            }
            const FileMeasures m = Measure(f);
            measured << MeasuredFile{f, QFileInfo(f).size(), m};
            // Made for one file at a time, because the settings follow from that file's own
            // measures as well as from choice and method.
            const DietPlan plan = PlanFile(choice, method, SourceType(f), m);
            QString name = TemplateOutputName(folder, f, TargetExtension(plan.target), nameTemplate);
            // The output can land on the source itself, as when song.mp3 stays an MP3 and already
            // lies in the output folder. The name then becomes song_.mp3, so the source is not its
            // own output.
            if (name == f)
                name = InsertUnderscore(name);
            // A dry run writes nothing, so the disk alone cannot show the names promised to
            // earlier files; taken remembers them. With --no-keep-tree, a/x.flac and b/x.flac
            // turned into MP3 give x.mp3 and then x_.mp3. The loop repeats until a name is free in
            // both places.
            while (taken.contains(name) || EntryExists(name))
                name = InsertUnderscore(name);
            taken.insert(name);
            std::printf("%s: %d Hz, %d ch, %d kbit/s (step %d, lower %d)\n  -> %s: %s\n", qPrintable(f),
                        m.sampleRate, m.channels, m.bitrate, plan.step, plan.lower, qPrintable(name),
                        qPrintable(DescribePlan(plan)));
        }
        if (measured.isEmpty())
            return sonvale::cli::kExitOk; // every file skipped: nothing to weigh
        // what the files would weigh afterwards: each plan's rate over each file's length
        const DietTotals t =
            ProjectedTotals(choice, measured, LoadWmaRates(sonvale::ProgramFolder()))[method - 1];
        // t is the entry of the chosen method alone: methods count from 1 and the totals from 0,
        // so method 2 reads index 1. The casts give %lld the exact type it expects.
        std::printf("projected total: %lld bytes (%s), today %lld bytes (%s), saving %.1f %%\n",
                    static_cast<long long>(t.after), qPrintable(DietSizeText(t.after)),
                    static_cast<long long>(t.before), qPrintable(DietSizeText(t.before)), t.SavingPercent());
        // Ends the dry run before a request is built or a handler installed.
        return sonvale::cli::kExitOk;
    }

    DietRequest req;
    // PrepareSources keeps one subfolder per file through expansion and slicing, so a single index
    // serves both lists.
    for (int i = 0; i < files.size(); ++i)
        req.entries << DietEntry{files[i], true, inputs.subdirs[i]};
    req.skipExisting = tree.skipExisting;
    req.choice = choice;
    req.method = method;
    // The same folder the dry run builds its names from, already absolute and with a trailing
    // slash.
    req.outFolder = outFolder;
    req.programFolder = sonvale::ProgramFolder();
    req.jobs = jobs;
    req.id3v2Version = id3v2;
    req.replayGain = replayGain;
    req.nameTemplate = nameTemplate;

    // Installed late, so Ctrl-C while folders are being walked still ends the program at once.
    // During the run it raises the flag, and the summary below still appears.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    CliListener listener;
    // json is null without --json. The outcome returned here supplies the counts for the closing
    // sentence and the exit code.
    const JobOutcome outcome = sonvale::cli::RunReported(json, DietWork(req), listener, g_stop);
    // Default handling returns before the summary, as the flag has no reader once the run is over.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (!outcome.formsWithoutTags.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(sonvale::Text(TagsNotKeptText(outcome.formsWithoutTags))));
    // Turned into strings first, because the arg overload with several arguments takes strings and
    // fills all the gaps in one pass.
    const QString done = QString::number(outcome.Done()), failed = QString::number(outcome.Failed()),
                  skipped = QString::number(outcome.Skipped());
    // The order of the tests matters: cancelled comes first, then success, and a sentence with a
    // skip count is used only if something was skipped. The last branch is left with runs that had
    // failures and no skips.
    if (outcome.WasCancelled())
        std::fprintf(stderr, "%s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "减肥被取消。")));
    else if (outcome.Success() && outcome.Skipped() > 0)
        std::printf(
            "%s\n",
            qPrintable(
                QCoreApplication::translate("sonvale-cli", "全部减肥完成，%1 个文件已跳过。").arg(skipped)));
    else if (outcome.Success())
        std::printf("%s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "全部减肥完成。")));
    else if (outcome.Skipped() > 0)
        std::fprintf(
            stderr, "%s\n",
            qPrintable(QCoreApplication::translate(
                           "sonvale-cli", "减肥结束：%1 个文件成功，%2 个文件失败，%3 个文件已跳过。")
                           .arg(done, failed, skipped)));
    else
        std::fprintf(
            stderr, "%s\n",
            qPrintable(QCoreApplication::translate("sonvale-cli", "减肥结束：%1 个文件成功，%2 个文件失败。")
                           .arg(done, failed)));
    // Success needs both a run without failures and a complete walk of the folders; an unreadable
    // folder alone is enough for a failing exit code.
    return outcome.Success() && inputs.allRead ? sonvale::cli::kExitOk : sonvale::cli::kExitSomeFailed;
}

// Makes the command known by its construction at program start; RunDietCommand is reached through
// the pointer stored here.
const sonvale::cli::Registrar reg{"diet", "re-encode music files to take less space", &RunDietCommand};

} // namespace
