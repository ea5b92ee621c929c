// sonvale-cli offset-find: a drive's read offset from a disc AccurateRip knows.
#include "CliCommand.h"
#include "CliOptions.h"
#include "cli_cddb.h"
#include "sonvale/text/Text.h"

#include <sonvale/common/Paths.h>
#include <sonvale/common/SettingsKeys.h>
#include <sonvale/ripper/OffsetFind.h>
#include <sonvale/ripper/RipSettingsStore.h>
#include <sonvale/ripper/VerifyDisc.h>

#include <cstdio>

namespace {

using namespace sonvale;

// In samples to either side of zero. The help text and the parser both take it from here, so they
// can't drift apart.
constexpr int kDefaultRange = 3000;

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: sonvale-cli offset-find [--drive N | --image FILE] [--range SAMPLES]\n"
                 "                               [--accuraterip-server URL] [--timeout SECONDS]\n\n"
                 "Finds the read offset of drive N (of 'sonvale-cli drives', default the first)\n"
                 "with the disc in it, which must be one the AccurateRip database knows. The\n"
                 "drive's reads around sector 450 of each track are matched with the database:\n"
                 "the common offsets first, then every offset within --range samples (default\n"
                 "%d). An offset found on three tracks (or every track of a shorter disc) is\n"
                 "stored for the drive's vendor, model and revision in [ReadOffsets] of\n"
                 "General.ini; rip and the ripping window use it from then on.\n"
                 "--accuraterip-server and --timeout as for 'sonvale-cli verify'.\n\n"
                 "Exit status: 0 found (and stored for a drive), 1 not found or no usable\n"
                 "database answer, 2 usage error.\n",
                 kDefaultRange);
}

// Returns the status as well as printing, so that the option loop can leave with a single return
// statement.
int Usage(const QString& text) {
    std::fprintf(stderr, "sonvale-cli offset-find: %s\n(see 'sonvale-cli offset-find --help')\n",
                 qPrintable(text));
    return cli::kExitUsage;
}

// Goes from the options to the disc, its TOC, its AccurateRip ids, the database answer and the
// search. Each step needs the one before and returns on failure, so an offset is stored only after
// a match.
int RunOffsetFind(const QStringList& args) {
    cli::DiscOptions disc;
    QString server;
    int range = kDefaultRange;
    // Milliseconds, while --timeout takes seconds: the default is 15 s, and "2.5" becomes 2500.
    int timeoutMs = 15000;
    cli::OptionWalker walk(args);
    while (walk.Next()) {
        const QString a = walk.Name();
        bool ok = true;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            return cli::kExitOk;
        } else if (a == QLatin1String("--accuraterip-server")) {
            // An empty URL is refused, because an empty server means "not given" further down.
            ok = walk.Value(server) && !server.isEmpty();
        } else if (a == QLatin1String("--range")) {
            QString v;
            // A missing value becomes 0 and fails the range check below, though ok is still true
            // at that point. Accepted are 1 to 20000.
            range = walk.Value(v) ? v.toInt(&ok) : 0;
            ok = ok && range > 0 && range <= 20000;
        } else if (a == QLatin1String("--timeout")) {
            QString v;
            const double s = walk.Value(v) ? v.toDouble(&ok) : 0;
            ok = ok && s > 0 && s <= 600;
            timeoutMs = int(s * 1000);
        } else if (!disc.Take(a, walk.ValueFn(), ok)) {
            // The disc options are tried last. A false return means the word is not one of them
            // either, while a bad value for a known one is reported through ok and caught below.
            return Usage(QStringLiteral("unknown option %1").arg(walk.Word()));
        }
        if (!ok)
            return Usage(QStringLiteral("%1 needs a valid value").arg(a));
    }
    // Open is given the command's name, and nothing more is printed here when it yields no source.
    const DiscChoice chosen = disc.Open("offset-find");
    if (!chosen.source)
        return cli::kExitSomeFailed;
    const cdrip::CdToc toc = cdrip::CdToc::Read(chosen.source);
    // Both cases end here but with different messages: a disc with data tracks alone has no read
    // error to show.
    if (!toc.DiscPresent() || toc.EntryCount() == 0) {
        std::fprintf(stderr, "sonvale-cli offset-find: %s\n",
                     toc.DiscPresent() ? "no audio tracks" : qPrintable(Text(toc.ReadError())));
        return cli::kExitSomeFailed;
    }
    const QString ini = SettingsFolder() + settings::kGeneralIni;
    // An address from the command line wins; otherwise the settings decide.
    if (server.isEmpty())
        server = AccurateRipServerFor(ini, cdrip::DiscSource{});
    const cdrip::AccurateRipDisc ids = AccurateRipIdsOf(toc);
    const AccurateRipAnswer answer = FetchAccurateRip(ids, server, timeoutMs);
    // The search compares the drive's reads with the pressings in this answer, so without them it
    // is not started. The note says why there are none.
    if (answer.kind != AccurateRipAnswer::Kind::Found) {
        std::fprintf(stderr, "sonvale-cli offset-find: %s\n", qPrintable(Text(answer.note)));
        std::fprintf(stderr, "The offset can be found only with a disc the database knows.\n");
        return cli::kExitSomeFailed;
    }
    std::printf("%s: searching the read offset (common offsets, then +-%d samples)...\n",
                qPrintable(chosen.name), range);
    // Standard output may be buffered when it is not a terminal; flushing shows the message before
    // the search starts rather than after it.
    std::fflush(stdout);
    const OffsetSearch found = FindReadOffset(toc, ids, answer.pressings, range);
    // Tests whether there is an offset, not its value, so a found offset of 0 is a valid result.
    // The track counts are reported in both outcomes.
    if (!found.offset) {
        std::fprintf(stderr,
                     "sonvale-cli offset-find: no offset within +-%d samples matches the database "
                     "(%d tracks tried, best agreement %d)\n",
                     range, found.tracksTried, found.tracksMatched);
        return cli::kExitSomeFailed;
    }
    std::printf("read offset: %+d samples (matched on %d of %d tracks)\n", *found.offset, found.tracksMatched,
                found.tracksTried);
    // An empty identity marks a source with no drive behind it, such as an image. The offset is
    // then printed but not stored, and the command still succeeds.
    const QString identity = cdrip::CdDrive(chosen.source).Identity();
    if (identity.isEmpty()) {
        std::printf("(an image has no drive to store it for)\n");
    } else {
        // The file and the identity are the same pair that the drives command reads, so its
        // listing shows the new offset from the next run on.
        StoreReadOffset(ini, identity, *found.offset);
        std::printf("stored for %s in %s\n", qPrintable(identity), qPrintable(ini));
    }
    return cli::kExitOk;
}

// Hands the command word, summary and handler to Registrar at start-up, which is why RunOffsetFind
// has no caller here.
const cli::Registrar reg{"offset-find", "find a drive's read offset with a disc AccurateRip knows",
                         &RunOffsetFind};

} // namespace
