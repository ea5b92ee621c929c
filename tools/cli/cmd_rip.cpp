// sonvale-cli rip: the CD ripper's run without a window.
#include "CliCommand.h"
#include "CliOptions.h"
#include "JsonLines.h"
#include "cli_cddb.h"
#include "cli_names.h"
#include "cli_proof.h"
#include "sonvale/text/Text.h"

#include <sonvale/common/Paths.h>
#include <sonvale/common/SettingsKeys.h>
#include <sonvale/convert/FormatOptions.h>
#include <sonvale/ripper/PluginManager.h>
#include <sonvale/ripper/RipRun.h>
#include <sonvale/ripper/RipSettingsStore.h>
#include <sonvale/ripper/TrackRows.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

using namespace sonvale;

// Rips a disc or image from the command line in fixed steps: parse the options, read the table of
// contents, settle names and settings, set up the WAV writer, run the job, then print each track's
// proof and turn the result into an exit status. RipOptions holds what was asked and RipSettings
// what will be done, built from stored settings first and options last. The listener prints
// messages and progress while the job runs, and the stop flag carries a signal into it. Helpers
// that may end the command early hand back an optional exit status, where an empty one means go
// on.
convert::StopFlag g_stop{false};

// Only sets the flag that RunRip passes to the job; the job does the stopping and cleaning up
// outside the signal handler.
void OnSignal(int) {
    g_stop = true;
}

// The whole text is a format string, so the name templates' percent signs are doubled and print as
// single ones. The two %s are filled in order, the default AccurateRip server first and the format
// options' help second; moving one passage past the other means swapping the arguments too.
void PrintHelp(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: sonvale-cli rip [--drive N | --image FILE] [--tracks LIST] [--format FMT] [format options]\n"
        "                       [--lookup | --musicbrainz | --cddb] [--sources LIST] [--release N|MBID]\n"
        "                       [--musicbrainz-server URL] [--coverart-server URL]\n"
        "                       [--cover-size 250|500|1200|0] [--no-cover | --no-cover-file]\n"
        "                       [--server URL] [--user NAME] [--host HOST] [--client NAME]\n"
        "                       [--client-version V] [--timeout SECONDS] [--match N]\n"
        "                       [--artist A] [--album B] [--genre C] [--out DIR]\n"
        "                       [--replaygain off|track|album] [--id3v2 3|4] [--name TEMPLATE]\n"
        "                       [--skip-existing] [--json]\n"
        "                       [--offset SAMPLES] [--overread] [--test-and-copy]\n"
        "                       [--accuraterip-server URL | --no-accuraterip]\n"
        "                       [--log | --no-log] [--cue | --no-cue] [--m3u | --no-m3u] [--htoa]\n"
        "                       [--one-file]\n\n"
        "Reads the tracks of an audio CD (drive N of 'sonvale-cli drives', default the\n"
        "first) or of a disc image (CUE/BIN, TOC, NRG) securely, writes them through the\n"
        "WAV writer plug-in and converts them to FMT (wav mp3 ogg wma aac ape acm ac3\n"
        "amr vox ima flac opus, any case; default wav). LIST is like 1,3,5-7 (default: all).\n"
        "A CUE sheet over an audio file (album.cue beside album.flac, .ape, .wav, ...)\n"
        "is split like a disc; its PERFORMER, TITLE, REM GENRE and REM DATE (and a\n"
        "disc's CD-Text) name the files unless a lookup finds the disc.\n"
        "--lookup names the disc and its tracks from the sources of [Lookup] Sources\n"
        "in General.ini (default musicbrainz,cddb), asked in that order until one\n"
        "knows the disc; --sources LIST sets them (e.g. cddb,musicbrainz);\n"
        "--musicbrainz asks MusicBrainz only, --cddb a CDDB server only (see\n"
        "'sonvale-cli cddb-query --help' for its settings). MusicBrainz fills in the\n"
        "album artist, track artists, year, disc n/total, ISRCs and its ids; when\n"
        "several releases match they are listed and the first is taken: --release N\n"
        "or --release MBID picks another. Its front cover (--cover-size pixels, default\n"
        "500) from the Cover Art Archive goes into every track and into cover.jpg\n"
        "beside them; --no-cover-file keeps only the embedded one, --no-cover neither.\n"
        "--artist, --album and --genre override what a lookup finds.\n"
        "Files go to DIR (default: the current folder) as\n"
        "Artist/Album/Title.ext and never replace a file: an underscore goes before the\n"
        "extension until the name is free.\n"
        "--name TEMPLATE names them instead, e.g. \"%%tracknumber%% - %%title%%\" or\n"
        "\"%%albumartist%%/%%album%%/%%tracknumber%% - %%title%%\"; the fields: tracknumber (two\n"
        "digits), title, artist, albumartist, album, year, genre, discnumber, filename.\n"
        "--skip-existing leaves a track alone when DIR already holds its output under\n"
        "the first name it would get (\"skipped TRACK\"), so a stopped rip resumes.\n"
        "--replaygain track writes each converted track's ReplayGain 2.0 gain and peak;\n"
        "album adds the disc's gain. The tracks are measured as they are read or converted.\n"
        "--id3v2 3 writes MP3 and WAV tags as ID3v2.3 (default 4).\n"
        "--json prints one JSON object a line on standard output for each track and a\n"
        "summary object last; the other lines go to standard error. A track's object\n"
        "also holds \"track\", \"accuraterip\" (accurate, not-accurate,\n"
        "not-in-database, not-checked), \"confidence\", \"v1\", \"v2\" and \"exact\".\n"
        "Ctrl-C stops after the current block and deletes the unfinished file.\n\n"
        "Secure reading:\n"
        "--offset SAMPLES corrects the drive's read offset (default: the one\n"
        "'offset-find' stored for the drive; 0 for an image). --overread lets the\n"
        "drive read into the lead-out where the offset reaches past the disc's end\n"
        "(else those samples are silence). --test-and-copy reads every track twice\n"
        "and compares the CRCs; a mismatch reads it again, and a track whose reads\n"
        "keep differing is kept and marked.\n"
        "Every track is checked against AccurateRip (--accuraterip-server URL, default\n"
        "[AccurateRip] Server of General.ini, else %s for a drive;\n"
        "an image only when a server is set) and its verdict printed:\n"
        "  track 3: accurate (confidence 12, v2)\n"
        "--no-accuraterip leaves the database alone. A missing or bad answer is said\n"
        "once and never fails the rip.\n"
        "Beside the tracks, in the folder of the first one, go ALBUM.log (drive,\n"
        "offset, TOC, CRCs, AccurateRip results, read quality; its last line the\n"
        "SHA-256 of the text above it), ALBUM.cue and ALBUM.m3u: --log, --cue and\n"
        "--m3u write them, --no-log, --no-cue and --no-m3u leave them out (default:\n"
        "[Rip] Log, Cue, M3u of General.ini; without them the log only).\n"
        "A disc whose track 1 starts late may hide sound before it (a hidden track);\n"
        "the rip says so, and --htoa rips it as track 0.\n"
        "--one-file rips the tracks (from the first chosen to the last) into one file\n"
        "named after the album, with a CUE sheet that cuts it (unless --no-cue); each\n"
        "track is still checked, and its JSON line lists them under \"tracks\".\n\n"
        "Format options:\n%s\n"
        "Exit status: 0 all tracks ripped and none contradicted, 1 some failed or\n"
        "cancelled, 2 usage error, 3 some track not accurate (AccurateRip), 4 read\n"
        "errors (sectors skipped, or test and copy reads that kept differing).\n",
        qPrintable(kDefaultAccurateRipServer), qPrintable(convert::FormatOptionsHelp()));
}

// Progress on a terminal as one redrawn line, plain lines otherwise.
class CliRipListener : public convert::JobListener {
public:
    // tty turns the redrawn progress line on. converts says whether the run's last stage is a
    // conversion, which it is for any format but WAV; Progress needs it to tell a second read from
    // a conversion.
    CliRipListener(bool tty, bool converts) : tty_(tty), converts_(converts) {}
    // Clears an open progress line first, or the text would be written onto its end. Anything but
    // plain information goes to standard error. The temporaries behind qPrintable live until the
    // whole call is done, so the pointer chosen by the conditional is still valid when it is
    // printed.
    void Message(const convert::JobMessage& m) override {
        EndLine();
        const bool bad = m.kind != convert::MessageKind::Information;
        std::FILE* out = bad ? stderr : stdout;
        std::fprintf(out, "%s%s\n",
                     m.title.empty() ? "" : qPrintable(sonvale::Text(m.title) + QStringLiteral(": ")),
                     qPrintable(sonvale::Text(m.text)));
        std::fflush(out);
    }
    // The summary is optional; when there is one it takes the same way out as other messages,
    // which also picks its stream by its kind.
    void Finished(const convert::JobOutcome& outcome) override {
        if (const auto summary = RipSummary(outcome))
            Message(*summary);
    }
    // Line breaks inside the text become spaces, so one status stays one output line. The flush
    // makes it appear at once even when standard output is a pipe.
    void Status(const sonvale::Message& s) override {
        EndLine();

        std::printf("%s\n", qPrintable(sonvale::Text(s).replace(u'\n', u' ')));

        std::fflush(stdout);
    }
    void Progress(const convert::JobProgress& p) override {
        // Reading (a test read first, with test and copy), then converting.
        int& slot = converts_ && p.stage == p.stageCount && p.stage > 1 ? convert_ : track_;
        // Set before Draw so that a redraw shows the new figure. A change in the batch figure
        // alone draws nothing, because Draw compares only the slot it is given. For the slot: with
        // test and copy into MP3, stages 1 and 2 of 3 are reads and stage 3 the conversion; into
        // WAV, stage 2 of 2 is still a read.
        batch_ = p.RunPercent();
        Draw(slot, p.percent);
    }

private:
    // slot refers to track_ or convert_ itself, so storing p there updates the figure the line
    // prints below. An unchanged percentage returns early, which spares the terminal a flood of
    // identical redraws; since the slots start at 0, a first report of 0% draws nothing. The
    // figures are padded to three places to keep the line from jittering.
    void Draw(int& slot, int p) {
        if (!tty_ || slot == p)
            return;
        slot = p;
        std::printf("\r\033[K%s",
                    qPrintable(QCoreApplication::translate("sonvale-cli", "抓取 %1%  转换 %2%  批次 %3%")
                                   .arg(QString::asprintf("%3d", track_), QString::asprintf("%3d", convert_),
                                        QString::asprintf("%3d", batch_))));
        std::fflush(stdout);
        open_ = true;
    }
    // open_ is true only while an unfinished progress line stands on the terminal. Without that
    // test, the erase codes would end up in redirected output, where no line is ever drawn.
    void EndLine() {
        if (open_) {
            std::printf("\r\033[K");
            open_ = false;
        }
    }
    bool tty_;
    bool converts_;
    bool open_ = false;
    int track_ = 0, convert_ = 0, batch_ = 0;
};

// What the command line asks of a rip.
struct RipOptions {
    // At most one of these may be given on the command line; ParseRipOptions refuses two. Lookup
    // can also be switched on afterwards by naming a release or sources.
    bool cddb = false, musicBrainz = false, lookup = false;
    cli::NamesOptions names;
    // Optional, so that an option not given leaves the name found on the disc or by a lookup,
    // while a given one replaces it.
    std::optional<QString> artist, album, genre;
    convert::ReplayGainMode replayGain = convert::ReplayGainMode::Off;
    int id3v2 = 4;
    cli::CddbOptions server;
    cli::DiscOptions disc;
    convert::OutputChoice choice;
    QString outDir = QDir::currentPath();
    std::optional<std::set<int>> wanted; // the tracks asked for; all when empty
    QString nameTemplate;                // empty: the usual names
    bool skipExisting = false;
    bool json = false; // JSON lines on standard output
    // Secure reading; unset ones come from the settings.
    std::optional<int> offset;
    // Plain switches, which can only turn a thing on: SettingsOf joins overread and testAndCopy
    // with the stored settings by "or", so there is no way here to turn off a stored yes.
    bool overread = false, testAndCopy = false, noAccurateRip = false, htoa = false;
    std::optional<QString> accurateRipServer;
    // Three states each: unset follows the stored setting, true and false come from the --x and
    // --no-x forms and override it.
    std::optional<bool> log, cue, m3u;
    bool oneFile = false;
};

// Returns the usage status as well as printing, so callers can report and leave in one statement.
int RipUsage(const QString& text) {
    std::fprintf(stderr, "sonvale-cli rip: %s\n(see 'sonvale-cli rip --help')\n", qPrintable(text));
    return cli::kExitUsage;
}

// Reads the options into o; an exit status when the command ends here (help, a usage error).
std::optional<int> ParseRipOptions(const QStringList& argsIn, RipOptions& o) {
    QStringList args = argsIn;
    QStringList rest;
    // WAV as the start value makes --format optional here. trackList starts as a null string,
    // which later tells "not given" from a given list.
    QString trackList, format = QStringLiteral("WAV");
    const auto usage = [](const QString& text) { return std::optional<int>(RipUsage(text)); };
    cli::OptionWalker walk(args);
    while (walk.Next()) {
        const QString a = walk.Name();
        auto value = [&](QString& out) { return walk.Value(out); };
        auto optional = [&](std::optional<QString>& out) {
            QString v;
            if (!value(v))
                return false;
            out = v;
            return true;
        };
        // Each branch that takes a value reports through ok, and the one test after the chain
        // turns a failure into a message naming the option. Switches without a value leave it
        // true.
        bool ok = true;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            // A success status still ends the command: the optional holds a value, and only
            // nullopt lets RunRip go on.
            return cli::kExitOk;
        } else if (a == QLatin1String("--tracks")) {
            ok = value(trackList);
        } else if (a == QLatin1String("--format") || a == QLatin1String("-f")) {
            ok = value(format);
        } else if (a == QLatin1String("--cddb")) {
            o.cddb = true;
        } else if (a == QLatin1String("--musicbrainz")) {
            o.musicBrainz = true;
        } else if (a == QLatin1String("--lookup")) {
            o.lookup = true;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--artist")) {
            ok = optional(o.artist);
        } else if (a == QLatin1String("--album")) {
            ok = optional(o.album);
        } else if (a == QLatin1String("--genre")) {
            ok = optional(o.genre);
        } else if (a == QLatin1String("--replaygain")) {
            QString word;
            ok = value(word) && convert::ReplayGainModeFromWord(word, o.replayGain);
        } else if (a == QLatin1String("--id3v2")) {
            QString word;
            ok = value(word) && (word == QLatin1String("3") || word == QLatin1String("4"));
            // Stored before ok is tested; a refused word may put 0 here, but the usage error after
            // the chain ends the command before the value is used.
            o.id3v2 = word.toInt();
        } else if (a == QLatin1String("--out") || a == QLatin1String("-o")) {
            ok = value(o.outDir);
        } else if (a == QLatin1String("--skip-existing")) {
            o.skipExisting = true;
        } else if (a == QLatin1String("--offset")) {
            QString v;
            const int n = value(v) ? v.toInt(&ok) : 0;
            ok = ok && n > -100000 && n < 100000;
            o.offset = n;
        } else if (a == QLatin1String("--one-file")) {
            o.oneFile = true;
        } else if (a == QLatin1String("--htoa")) {
            o.htoa = true;
        } else if (a == QLatin1String("--overread")) {
            o.overread = true;
        } else if (a == QLatin1String("--test-and-copy")) {
            o.testAndCopy = true;
        } else if (a == QLatin1String("--accuraterip-server")) {
            // An empty address is refused because an empty server is how the settings say "do not
            // check"; that choice belongs to --no-accuraterip.
            ok = optional(o.accurateRipServer) && !o.accurateRipServer->isEmpty();
        } else if (a == QLatin1String("--no-accuraterip")) {
            o.noAccurateRip = true;
        } else if (a == QLatin1String("--log") || a == QLatin1String("--no-log")) {
            // Both spellings write the same field, so when both are given the later one counts.
            // The cue and m3u pairs below work alike.
            o.log = a == QLatin1String("--log");
        } else if (a == QLatin1String("--cue") || a == QLatin1String("--no-cue")) {
            o.cue = a == QLatin1String("--cue");
        } else if (a == QLatin1String("--m3u") || a == QLatin1String("--no-m3u")) {
            o.m3u = a == QLatin1String("--m3u");
        } else if (a == QLatin1String("--name")) {
            QString why;
            // This option reports for itself, since ValidNameTemplate can say what is wrong with
            // the template. why stays empty when the value itself is missing, and then the general
            // wording is used.
            if (!value(o.nameTemplate) || !ValidNameTemplate(o.nameTemplate, &why))
                return usage(QStringLiteral("--name: %1")
                                 .arg(why.isEmpty() ? QStringLiteral("needs a template") : why));
        } else if (!o.disc.Take(a, walk.ValueFn(), ok) && !o.server.Take(a, walk.ValueFn(), ok) &&
                   !o.names.Take(a, walk.ValueFn(), ok)) {
            // Reached only when the disc, server and naming groups have each declined the word,
            // asked in that order. It is kept for the format, which may be named later on the
            // line.
            rest << walk.Word();
        }
        if (!ok)
            return usage(QStringLiteral("%1 needs a valid value").arg(a));
    }
    try {
        // Picks the format's own options out of rest; a word still there afterwards is known to
        // nobody and is reported as unknown.
        o.choice = convert::ParseFormatOptions(format, rest);
    } catch (const convert::UsageError& e) {
        return usage(e.text());
    }
    if (!rest.isEmpty())
        return usage(QStringLiteral("unknown option %1").arg(rest.front()));
    // Adding the switches as 0 or 1 catches any two of them in one test. It runs before the
    // implied lookup below, so that one cannot cause a clash the user did not type.
    if (int(o.cddb) + int(o.musicBrainz) + int(o.lookup) > 1)
        return usage(QStringLiteral("--lookup, --musicbrainz and --cddb exclude each other"));
    // Naming a release or the sources asks for a lookup.
    if (!o.cddb && !o.musicBrainz && (o.names.release || o.names.sourcesGiven))
        o.lookup = true;

    // Tests for null, not for empty: a list that was given but does not parse is an error, while
    // no list at all leaves wanted unset and means all tracks.
    if (!trackList.isNull()) {
        o.wanted = ParseTrackList(trackList);
        if (!o.wanted)
            return usage(QStringLiteral("--tracks takes a list like 1,3,5-7"));
    }
    return std::nullopt;
}

// The disc's tracks the options ask for; an exit status when there are none
// to rip.
std::optional<int> ReadTracks(const cdrip::CdToc& toc, const RipOptions& o, std::vector<TrackRow>& rows) {
    // An absent disc is told apart from one without audio tracks, as the first message can add the
    // drive's own read error.
    if (!toc.DiscPresent()) {
        std::fprintf(
            stderr, "sonvale-cli rip: %s\n",
            qPrintable(
                QCoreApplication::translate("sonvale-cli", "驱动器中没有CD。%1").arg(Text(toc.ReadError()))));
        return cli::kExitSomeFailed;
    }
    if (toc.EntryCount() == 0) {
        std::fprintf(stderr, "sonvale-cli rip: %s\n",
                     qPrintable(QCoreApplication::translate(
                         "sonvale-cli", "光盘上没有音轨 (只有数据轨)，没有可供您抓取的音轨")));
        return cli::kExitSomeFailed;
    }
    rows = TrackRowsOf(toc, o.wanted);
    // A number the disc lacks stops the command before anything is ripped, so the user does not
    // get a silently shortened set: asking for 2,9 on a disc of eight tracks names 9 and returns
    // the usage status.
    if (o.wanted)
        for (int n : *o.wanted)
            if (std::none_of(rows.begin(), rows.end(), [n](const TrackRow& r) { return r.trackNumber == n; }))
                return RipUsage(QStringLiteral("the disc has no audio track %1").arg(n));
    return std::nullopt;
}

// The run's settings from the options and the disc: names an image's CUE
// sheet carries, then the lookup's (a failed lookup leaves what there was),
// then the options' own.
RipSettings SettingsOf(RipOptions& o, const cdrip::CdToc& toc, std::vector<TrackRow>& rows,
                       const std::shared_ptr<const cdrip::DiscSource>& source, std::optional<int>& exit) {
    RipSettings settings;
    // Loads the stored values first, because the lines below lay the command line over them. The
    // source is passed as a drive, as the read offset can be stored for a particular one.
    LoadSecureRipSettings(SettingsFolder() + settings::kGeneralIni, cdrip::CdDrive(source), settings);
    if (o.offset)
        settings.readOffset = *o.offset;
    settings.overread = settings.overread || o.overread;
    settings.testAndCopy = settings.testAndCopy || o.testAndCopy;
    if (o.accurateRipServer)
        settings.accurateRipServer = *o.accurateRipServer;
    // Comes after the server is set, so it wins over both the stored address and
    // --accuraterip-server. The empty string is also what RunRip tests before it prints verdicts.
    if (o.noAccurateRip)
        settings.accurateRipServer.clear();
    settings.writeLog = o.log.value_or(settings.writeLog);
    settings.writeCue = o.cue.value_or(settings.writeCue);
    settings.writeM3u = o.m3u.value_or(settings.writeM3u);
    settings.asOneFile = o.oneFile;
    // A file of the whole disc is cut by its CUE sheet: it gets one unless told not to.
    if (o.oneFile)
        settings.writeCue = o.cue.value_or(true);
    settings.outputFolder = WithTrailingSlash(QDir(o.outDir).absolutePath());
    settings.choice = o.choice;
    settings.programFolder = ProgramFolder();
    // The disc's own names go in first, as the base that a successful lookup and then the options
    // write over.
    ApplyDiscText(toc, settings, rows);
    if (!toc.Text().performer.isEmpty() || !toc.Text().title.isEmpty() || !toc.Text().tracks.empty())
        settings.namesSource = QStringLiteral("CD-Text");
    ApplyCoverSettings(o.names.settings, settings);
    // Stays empty when no lookup was asked for, and then the loop below does nothing and no names
    // line is printed.
    QStringList sources;
    if (o.cddb)
        sources = {kSourceCddb};
    else if (o.musicBrainz)
        sources = {kSourceMusicBrainz};
    else if (o.lookup)
        sources = o.names.settings.sources;
    // Sources are tried in order and the first that yields names ends the loop; one without an
    // answer passes on to the next. The loop variable hides the parameter of the same name, so the
    // disc source cannot be reached inside the loop.
    for (const QString& source : sources) {
        if (source == kSourceMusicBrainz) {
            const cli::MbOutcome mb = cli::LookupMusicBrainz(toc, o.names, o.server.client.TimeoutMs);
            // A release the user named but that was not found ends the command; falling through to
            // the next source would name the files after something else. The settings returned
            // here are half filled, and RunRip drops them once it sees exit.
            if (mb.noSuchRelease) {
                exit = cli::kExitUsage;
                return settings;
            }
            // A negative index means no release was picked, so the names stay as they were and the
            // next source gets its turn.
            if (mb.chosen >= 0) {
                ApplyRelease(mb.answer.releases[size_t(mb.chosen)], settings, rows);
                break;
            }
        } else {
            // Taken for any source other than MusicBrainz. The callback picks the entry when the
            // server offers several, using the server options from the command line.
            const LookupResult r =
                LookupDisc(o.server.client, toc.CddbQueryCommand(),
                           [&o](const cFreeDbQueryResponse& q) { return o.server.Choose(q, false); });
            // Shown whether or not the lookup succeeded, and on standard error, so it stays out of
            // the normal output.
            if (!r.message.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(r.message));
            if (r.ok) {
                ApplyLookup(r, settings, rows);
                break;
            }
        }
    }
    // Also printed after a lookup that found nothing, if the disc brought its own names; the line
    // then says CD-Text, which tells the user where the names really come from.
    if (!sources.isEmpty() && !settings.namesSource.isEmpty())
        std::printf("%s\n",
                    qPrintable(Text(sonvale::Message(MessageCode::NamesFrom, {settings.namesSource}))));
    // Has to stay behind the lookup, which would otherwise overwrite what the user typed.
    if (o.artist)
        settings.artist = *o.artist;
    if (o.album)
        settings.album = *o.album;
    if (o.genre)
        settings.genre = *o.genre;
    settings.replayGain = o.replayGain;
    settings.id3v2Version = o.id3v2;
    settings.nameTemplate = o.nameTemplate;
    settings.skipExisting = o.skipExisting;
    return settings;
}

// Loads the writer plug-in, its messages going to the listener, and checks
// the output form can be made; the writer, or null when the rip cannot go on.
IWaveDataWriter* SetUpWriter(const RipOptions& o, const RipSettings& settings, CliRipListener& listener) {
    cPluginManager& plugins = cPluginManager::Instance();
    // Set before the plug-in is added, so that messages from loading it are heard. The handler
    // keeps a reference to listener and the manager is a shared instance, so listener must still
    // exist whenever a plug-in sends a message; RunRip keeps it for the whole run.
    plugins.SetMessageHandler(
        [&listener](MessageIcon icon, const sonvale::Message& text, const sonvale::Message& title) {
            const auto kind = icon == MessageIcon::Information ? convert::MessageKind::Information
                                                               : convert::MessageKind::Warning;
            listener.Message(convert::JobMessage{kind, text, title, 0, QString()});
        });

    plugins.AddPlugin(kWavWriterProgId);
    plugins.SetSelectedPluginIndex(1);
    // Without a writer nothing can be ripped, whatever the output format, as each track passes
    // through it as WAV before any conversion.
    if (!plugins.WaveWriter())
        return nullptr;
    // WAV needs no converter, so there is nothing more to check. For other formats DescribeChoice
    // is called only for its exception: a form that cannot be made is found now and not after the
    // first track has been read.
    if (o.choice.row != convert::kRowWAV) {
        try {
            convert::DescribeChoice(o.choice, settings.programFolder);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sonvale-cli rip: %s\n", qPrintable(sonvale::Text(e)));
            return nullptr;
        }
    }
    return plugins.WaveWriter();
}

// A track's proof on its JSON line; for one file of several tracks, each
// track's under "tracks".
void AddProofFields(const convert::ItemResult& r, QJsonObject& line) {
    // An item without reports adds no fields. One report puts its fields straight on the item's
    // line; several go into an array, so that the tracks' equal keys do not overwrite each other.
    const std::vector<RipTrackReport> reports = TrackReportsOf(r);
    auto fields = [](const RipTrackReport& t, QJsonObject& o) {
        o.insert(QStringLiteral("track"), t.number);
        o.insert(QStringLiteral("accuraterip"), cli::VerdictKey(t.ar.status));
        o.insert(QStringLiteral("confidence"), t.ar.confidence);
        o.insert(QStringLiteral("v1"), cli::Hex8(t.ar.v1));
        o.insert(QStringLiteral("v2"), cli::Hex8(t.ar.v2));
        o.insert(QStringLiteral("exact"), t.Exact());
    };
    if (reports.size() == 1) {
        fields(reports.front(), line);
    } else if (reports.size() > 1) {
        QJsonArray tracks;
        for (const RipTrackReport& t : reports) {
            QJsonObject o;
            fields(t, o);
            tracks.append(o);
        }
        line.insert(QStringLiteral("tracks"), tracks);
    }
}

int RunRip(const QStringList& args) {
    RipOptions o;
    if (const std::optional<int> exit = ParseRipOptions(args, o))
        return *exit;
    // Has to come before the first ordinary output, such as the names line in SettingsOf, or that
    // would mix with the JSON lines. It comes after parsing, so --help and usage errors behave the
    // same with --json. A null pointer means no JSON was asked for.
    std::FILE* const json = o.json ? cli::TakeStdoutForJson() : nullptr;

    // The disc and its tracks.
    const DiscChoice chosen = o.disc.Open("rip");
    if (!chosen.source)
        return cli::kExitSomeFailed;
    const cdrip::CdToc toc = cdrip::CdToc::Read(chosen.source);
    std::vector<TrackRow> rows;
    if (const std::optional<int> exit = ReadTracks(toc, o, rows))
        return *exit;
    // Filled only by SettingsOf, which returns settings and so needs a second way to say that the
    // command ends.
    std::optional<int> exit;
    RipSettings settings = SettingsOf(o, toc, rows, chosen.source, exit);
    if (exit)
        return *exit;

    // Sound before track 1: said, and ripped as track 0 when asked.
    if (const auto hidden = toc.HiddenTrack(); hidden && HasHiddenTrack(toc, settings.readOffset)) {
        // Dividing by a double keeps the fraction: at a CD's 75 sectors a second, 1125 sectors
        // print as 15.0 and 1160 as 15.5.
        const double seconds = hidden->SectorCount() / double(cdrip::kSectorsPerSecond);
        if (o.htoa) {
            // Put in front so that track 0 is ripped first. It is added only after ReadTracks and
            // SettingsOf are done, so the names from CD-Text or a lookup were applied to the
            // numbered tracks alone, and it joins whatever --tracks has chosen.
            rows.insert(rows.begin(), TrackRow{true, 0, QStringLiteral("隐藏音轨"), QString()});
        } else {
            std::printf("%s\n",
                        qPrintable(QCoreApplication::translate(
                                       "sonvale-cli",
                                       "音轨 1 之前藏有 %1 秒的声音（隐藏音轨）：加上 --htoa 把它抓成音轨 0")
                                       .arg(QString::number(seconds, 'f', 1))));
        }
    }

    // Progress is drawn on standard output, so that is the stream tested here.
    CliRipListener listener(isatty(STDOUT_FILENO) != 0, o.choice.row != convert::kRowWAV);
    IWaveDataWriter* const writer = SetUpWriter(o, settings, listener);
    if (!writer)
        return cli::kExitSomeFailed;

    std::printf("%s\n%s\n",
                qPrintable(QCoreApplication::translate("sonvale-cli", "光盘: %1").arg(chosen.name)),
                qPrintable(QCoreApplication::translate("sonvale-cli", "输出: %1 (%2)")
                               .arg(settings.outputFolder, convert::RowText(o.choice.row))));
    // Caught only around the job. Before this point Ctrl+C ends the process in the default way, as
    // nothing earlier reads the flag.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Blocks until the job ends or the flag stops it. RunReported gets the JSON stream, which may
    // be null, the listener for messages and progress, and AddProofFields to extend each item's
    // line.
    const convert::JobOutcome outcome =
        cli::RunReported(json, RipWork(writer, toc, rows, settings), listener, g_stop, AddProofFields);
    // The default handling returns before the report is printed, so a Ctrl+C from here on ends the
    // process.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Lists finished and skipped outputs only; items in other states are passed over, and the exit
    // status below accounts for the failure.
    for (const convert::ItemResult& r : outcome.items)
        if (r.state == convert::ItemState::Done)
            std::printf("  %s\n", qPrintable(r.output));
        else if (r.state == convert::ItemState::Skipped)
            std::printf("skipped %s\n", qPrintable(r.output));
    // Each track's proof: the database's verdict when one was asked, and
    // whatever makes a track not exact.
    for (const convert::ItemResult& r : outcome.items)
        for (const RipTrackReport& t : TrackReportsOf(r)) {
            // A failed track gets no proof line.
            if (t.failed)
                continue;
            QStringList words;
            // Without a server no check was asked for, so a verdict would only be noise; the read
            // quality and CRC parts below are still reported.
            if (!settings.accurateRipServer.isEmpty())
                words << cli::VerdictWords(t.ar);
            if (t.quality.skips > 0)
                words << QStringLiteral("not exact: %1 stretch(es) skipped").arg(t.quality.skips);
            // Agreeing reads show one CRC, since both are the same; differing ones show both, so
            // the user can compare them with another rip. CRCs are printed in capitals here.
            if (t.tested)
                words << (t.crcsMatch
                              ? QStringLiteral("test and copy CRC %1").arg(cli::Hex8(t.copyCrc).toUpper())
                              : QStringLiteral("not exact: test %1, copy %2 differ")
                                    .arg(cli::Hex8(t.testCrc).toUpper(), cli::Hex8(t.copyCrc).toUpper()));
            // A track with nothing to tell, for instance with no server, no skips and no test
            // read, prints no line at all.
            if (!words.isEmpty())
                std::printf("track %d: %s\n", t.number, qPrintable(words.join(QStringLiteral("; "))));
        }
    // Failure or cancelling is tested first and hides the finer statuses: a rip with one failed
    // track and one inaccurate one returns the failure status.
    if (!outcome.Success())
        return cli::kExitSomeFailed;
    switch (ProofOf(outcome)) {
    case RipProof::ReadErrors:
        return cli::kExitReadErrors;
    case RipProof::NotAccurate:
        return cli::kExitNotAccurate;
    // Leaves the switch for the success status at the end of the function. With no default label,
    // a compiler can warn when a new RipProof value is not handled here.
    case RipProof::Proven:
        break;
    }
    return cli::kExitOk;
}

// Its constructor runs during static initialization and takes the command's name, description and
// RunRip, which is not called directly anywhere above.
const cli::Registrar reg{"rip", "rip the tracks of an audio CD or disc image", &RunRip};

} // namespace
