// sonvale-cli verify: a disc image checked against AccurateRip, nothing written.
#include "CliCommand.h"
#include "CliOptions.h"
#include "JsonLines.h"
#include "cli_proof.h"
#include "sonvale/text/Text.h"

#include <sonvale/common/Paths.h>
#include <sonvale/common/SettingsKeys.h>
#include <sonvale/ripper/RipSettingsStore.h>
#include <sonvale/ripper/VerifyDisc.h>

#include <QFileInfo>

#include <csignal>
#include <cstdio>

namespace {

using namespace sonvale;

// Set by the signal handler and handed by address to VerifyDisc. It sits at namespace scope
// because a handler receives only the signal number and has no other way to reach it.
convert::StopFlag g_stop{false};

// Does no more than set the flag: printing, allocating or cleaning up is not allowed in a signal
// handler. The work after the interrupt is left to RunVerify, once VerifyDisc has returned.
void OnSignal(int) {
    g_stop = true;
}

// The whole text is one printf format: its single %s takes the default server, and "%%08x" prints
// as "%08x". A literal percent sign added to the text must be doubled.
void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: sonvale-cli verify [--accuraterip-server URL] [--timeout SECONDS] [--json] IMAGE\n\n"
                 "Checks a disc image (a CUE sheet over audio files such as a rip made\n"
                 "elsewhere, or CUE/BIN, TOC, NRG) against the AccurateRip database without\n"
                 "writing audio: every audio track is read, its v1 and v2 checksums computed\n"
                 "and matched with every pressing of the disc. One line a track:\n"
                 "  track 3: accurate (confidence 12, v2)   v1 1a2b3c4d  v2 5e6f7a8b\n"
                 "or \"not accurate\" or \"not in database\".\n"
                 "--accuraterip-server URL asks that server (default: [AccurateRip] Server of\n"
                 "General.ini, else %s); the file asked for is\n"
                 "URL/a/b/c/dBAR-NNN-id1-id2-cddb.bin.\n"
                 "--timeout SECONDS waits that long for the answer (default 15).\n"
                 "--json prints one JSON object a line per track on standard output:\n"
                 "  {\"track\": N, \"status\": \"accurate\" | \"not-accurate\" | \"not-in-database\",\n"
                 "   \"confidence\": C, \"v1\": \"%%08x\", \"v2\": \"%%08x\"}\n"
                 "(\"not-checked\" when the database gave no usable answer, \"unreadable\" with\n"
                 "\"reason\" when a track could not be read); the other lines go to standard error.\n\n"
                 "Exit status: 0 every track accurate, 1 the image could not be read, 2 usage\n"
                 "error, 3 some track not accurate, 5 the disc is not in the database or the\n"
                 "database gave no usable answer.\n",
                 qPrintable(kDefaultAccurateRipServer));
}

// Returns the usage exit code so that the option loop can report and leave in one statement.
int Usage(const QString& text) {
    std::fprintf(stderr, "sonvale-cli verify: %s\n(see 'sonvale-cli verify --help')\n", qPrintable(text));
    return cli::kExitUsage;
}

// Goes through four stages: the options, the image's table of contents, the check of the tracks,
// and the choice of an exit status. Every option is parsed before the image is touched, so a usage
// error costs no disc reading.
int RunVerify(const QStringList& args) {
    QString server, image;
    // In milliseconds; the 15 seconds named in the help text.
    int timeoutMs = 15000;
    bool json = false;
    cli::OptionWalker walk(args);
    while (walk.Next()) {
        const QString a = walk.Name();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            return cli::kExitOk;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--accuraterip-server")) {
            // An empty URL is refused here because an empty server means "option not given"
            // further down and would quietly select the one from the settings.
            if (!walk.Value(server) || server.isEmpty())
                return Usage(QStringLiteral("--accuraterip-server needs a URL"));
        } else if (a == QLatin1String("--timeout")) {
            QString v;
            bool ok = false;
            // When the value is missing, ok stays false, so one test below covers both a missing
            // and a malformed number.
            const double s = walk.Value(v) ? v.toDouble(&ok) : 0;
            if (!ok || s <= 0 || s > 600)
                return Usage(QStringLiteral("--timeout takes seconds (up to 600)"));
            // Fractions count: "--timeout 2.5" gives 2500 ms.
            timeoutMs = int(s * 1000);
        } else if (a.startsWith(u'-') && a.size() > 1) {
            // A lone "-" is only one character long, so it does not get here and is taken as an
            // image name.
            return Usage(QStringLiteral("unknown option %1").arg(a));
        } else if (!image.isEmpty()) {
            return Usage(QStringLiteral("one image at a time"));
        } else {
            image = walk.Word();
        }
    }
    if (image.isEmpty())
        return Usage(QStringLiteral("name the image to verify"));
    // Null without --json; the track callback chooses between JSON and plain text by this pointer
    // alone.
    std::FILE* const out = json ? cli::TakeStdoutForJson() : nullptr;

    auto source = std::make_shared<cdrip::DiscSource>();
    // Made absolute so that the error below names the full path, whatever folder the command was
    // started in.
    source->location = QFileInfo(image).absoluteFilePath();
    source->image = true;
    // A missing file or a folder is reported with its path here, before any attempt to read it as
    // an image.
    if (!QFileInfo(source->location).isFile()) {
        std::fprintf(stderr, "sonvale-cli verify: %s\n",
                     qPrintable(Text(sonvale::Message(MessageCode::ImageOpenFailedAt, {source->location}))));
        return cli::kExitSomeFailed;
    }
    // Two failures share the exit below: no disc could be read, which has its own error text, and
    // a disc that was read but lists no entries.
    const cdrip::CdToc toc = cdrip::CdToc::Read(source);
    if (!toc.DiscPresent() || toc.EntryCount() == 0) {
        std::fprintf(stderr, "sonvale-cli verify: %s\n",
                     toc.DiscPresent() ? "no audio tracks" : qPrintable(Text(toc.ReadError())));
        return cli::kExitSomeFailed;
    }
    // The command line wins; the settings are consulted only when no server was given.
    if (server.isEmpty()) {
        server = AccurateRipServerFor(SettingsFolder() + settings::kGeneralIni, cdrip::DiscSource{});
    }
    // Caught only around the verification: before this point an interrupt ends the process at
    // once, from here on it sets the flag and VerifyDisc reports it through v.stopped.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::fprintf(stderr, "%s: %d tracks, AccurateRip %s\n", qPrintable(QFileInfo(image).fileName()),
                 toc.EntryCount(), qPrintable(AccurateRipIdsOf(toc).FileName()));
    int accurate = 0, notAccurate = 0, unreadable = 0;
    // The callback prints each track and keeps the counts, which it holds by reference; the exit
    // status is worked out from them after the call.
    const DiscVerification v = VerifyDisc(
        toc, server, timeoutMs, 0,
        [&](const VerifiedTrack& t) {
            // A track with an error has no verdict worth printing, so it is counted as unreadable
            // and leaves before the other two counters.
            if (!t.error.empty()) {
                ++unreadable;
                if (out)
                    cli::PrintJsonLine(out,
                                       QJsonObject{{QStringLiteral("track"), t.number},
                                                   {QStringLiteral("status"), QStringLiteral("unreadable")},
                                                   {QStringLiteral("reason"), Text(t.error)}});
                else
                    std::printf("track %d: unreadable: %s\n", t.number, qPrintable(Text(t.error)));
                return;
            }
            // Each comparison adds 0 or 1. Other statuses, such as a track that is not in the
            // database, move neither counter, which is how the end of RunVerify tells "unproven"
            // from "wrong".
            accurate += t.verdict.status == cdrip::ArStatus::Accurate;
            notAccurate += t.verdict.status == cdrip::ArStatus::NotAccurate;
            if (out)
                cli::PrintJsonLine(out,
                                   QJsonObject{{QStringLiteral("track"), t.number},
                                               {QStringLiteral("status"), cli::VerdictKey(t.verdict.status)},
                                               {QStringLiteral("confidence"), t.verdict.confidence},
                                               {QStringLiteral("v1"), cli::Hex8(t.verdict.v1)},
                                               {QStringLiteral("v2"), cli::Hex8(t.verdict.v2)}});
            else
                std::printf("track %d: %s   v1 %s  v2 %s\n", t.number,
                            qPrintable(cli::VerdictWords(t.verdict)), qPrintable(cli::Hex8(t.verdict.v1)),
                            qPrintable(cli::Hex8(t.verdict.v2)));
        },
        &g_stop);
    // Standard output may be buffered while standard error is not; without the flush the summary
    // could appear ahead of the track lines when both go to the same place.
    std::fflush(stdout);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // An interrupted run leaves without a summary, as its counts need not cover the whole disc,
    // and shares the exit status of a failed read.
    if (v.stopped)
        return cli::kExitSomeFailed;
    // The track lines say only how each track fared; the note tells why the database gave nothing
    // to compare with.
    if (v.answer.kind != AccurateRipAnswer::Kind::Found)
        std::fprintf(stderr, "%s\n", qPrintable(Text(v.answer.note)));
    const int total = int(v.tracks.size());
    std::fprintf(stderr, "%d of %d tracks accurate\n", accurate, total);
    // The order of these tests ranks the outcomes: unreadable, then not accurate, then unproven.
    // With 12 tracks, 10 accurate, 1 not accurate and 1 not in the database, the result is
    // kExitNotAccurate; had both remaining tracks been missing from the database, 10 != 12 would
    // give kExitUnproven.
    if (unreadable > 0)
        return cli::kExitSomeFailed;
    if (notAccurate > 0)
        return cli::kExitNotAccurate;
    return accurate == total ? cli::kExitOk : cli::kExitUnproven;
}

// This object enters the command in the registry: main prints the summary in its command list and
// reaches RunVerify by looking up "verify".
const cli::Registrar reg{"verify", "check a disc image against the AccurateRip database", &RunVerify};

} // namespace
