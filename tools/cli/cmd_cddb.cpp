// sonvale-cli cddb-query: looks a disc up on a CDDB server.
#include "CliCommand.h"
#include "CliOptions.h"
#include "cli_cddb.h"
#include "cli_names.h"
#include "sonvale/text/Text.h"

#include <sonvale/common/SettingsKeys.h>

#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace {

using namespace sonvale;

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: sonvale-cli cddb-query [--server URL] [--user NAME] [--host HOST] [--client NAME]\n"
                 "                              [--client-version V] [--timeout SECONDS] [--match N]\n"
                 "                              (--drive N | --image FILE)\n"
                 "       sonvale-cli cddb-query lookup [--musicbrainz-server URL] [--sources LIST]\n"
                 "                              [CDDB options] (--drive N | --image FILE)\n\n"
                 "Prints the disc's CDDB query command, the matches the server finds and the\n"
                 "titles of the chosen entry (the first, or match N).\n"
                 "The server, user and host (the e-mail address CDDB servers ask for), client\n"
                 "name and version come from section [FreeDB] of General.ini (keys Server, User,\n"
                 "Host, ClientName, ClientVersion); the options override them. A lookup that\n"
                 "gets no answer ends after --timeout seconds (default 20).\n\n"
                 "The lookup form asks every source of --sources (default [Lookup] Sources of\n"
                 "General.ini, else musicbrainz,cddb) and prints the matches of each: the\n"
                 "MusicBrainz releases with their ids (what 'rip --release' takes) and the\n"
                 "CDDB matches. It reads no entry and exits 0 when some source knows the disc.\n"
                 "Default server: %s\n\n"
                 "Exit status: 0 entry found, 1 lookup failed, 2 usage error.\n",
                 qPrintable(settings::kDefaultFreeDbServer));
}

// Declared here because RunCddbQuery hands over to it ahead of its definition.
int RunLookupForm(const QStringList& args);

// The options of either form (names only in the lookup form); an exit code
// when the run ends here: help printed or a usage error.
std::optional<int> ReadOptions(const QStringList& args, const char* form, cli::CddbOptions& cddb,
                               cli::DiscOptions& disc, cli::NamesOptions* names) {
    auto usage = [form](const QString& text) {
        std::fprintf(stderr, "sonvale-cli %s: %s\n(see 'sonvale-cli cddb-query --help')\n", form,
                     qPrintable(text));
        return cli::kExitUsage;
    };
    cli::OptionWalker walk(args);
    while (walk.Next()) {
        const QString a = walk.Name();
        const auto value = walk.ValueFn();
        bool ok = true;
        // The takers are tried in turn and the first to return true ends the search, so a word
        // known to two of them goes to the earlier one. With names null, the options only the
        // lookup form has fall through to the unknown-option error.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            return cli::kExitOk;
        } else if (!cddb.Take(a, value, ok) && !disc.Take(a, value, ok) &&
                   !(names && names->Take(a, value, ok))) {
            return usage(QStringLiteral("unknown option %1").arg(a));
        }
        // ok is separate from the takers' return value: the option was recognised, but its value
        // was refused.
        if (!ok)
            return usage(QStringLiteral("%1 needs a valid value").arg(a));
    }
    // Checked after the walk, since the disc option may stand anywhere among the words.
    if (!disc.Named())
        return usage(QStringLiteral("name a disc with --drive N or --image FILE"));
    return std::nullopt;
}

int RunCddbQuery(const QStringList& args) {
    // Only the first word selects the form: "lookup --drive 1" passes on "--drive 1", while lookup
    // behind another option does not switch forms.
    if (!args.isEmpty() && args.front() == QLatin1String("lookup"))
        return RunLookupForm(args.mid(1));
    cli::CddbOptions cddb;
    cli::DiscOptions disc;
    // A value here ends the run, be it success after --help or the usage code; nullopt means carry
    // on. The null pointer keeps the lookup-only options out of this form.
    if (const auto end = ReadOptions(args, "cddb-query", cddb, disc, nullptr))
        return *end;

    const DiscChoice chosen = disc.Open("cddb-query");
    if (!chosen.source)
        return cli::kExitSomeFailed;
    const cdrip::CdToc toc = cdrip::CdToc::Read(chosen.source);
    const QString query = toc.CddbQueryCommand();
    std::printf("%s\n%s\n",
                qPrintable(QCoreApplication::translate("sonvale-cli", "光盘: %1").arg(chosen.name)),
                qPrintable(QCoreApplication::translate("sonvale-cli", "查询命令: %1").arg(query)));
    // kNoDiscQuery takes the place of a command when there is nothing to ask about. DiscPresent
    // then separates a disc without audio tracks from an empty drive, where the read error is
    // added to the text.
    if (query == QLatin1String(cdrip::kNoDiscQuery)) {
        std::fprintf(
            stderr, "sonvale-cli cddb-query: %s\n",
            qPrintable(toc.DiscPresent()
                           ? QCoreApplication::translate("sonvale-cli", "光盘上没有音轨，无法查找唱片信息")
                           : QCoreApplication::translate("sonvale-cli", "驱动器中没有CD。%1")
                                 .arg(Text(toc.ReadError()))));
        return cli::kExitSomeFailed;
    }
    std::printf("%s\n",
                qPrintable(QCoreApplication::translate("sonvale-cli", "服务器: %1").arg(cddb.client.Server)));
    // LookupDisc calls back with the server's matches and Choose settles which one is read, so the
    // choice falls in the middle of the lookup.
    const LookupResult r = LookupDisc(
        cddb.client, query, [&cddb](const cFreeDbQueryResponse& q) { return cddb.Choose(q, true); });
    // Cancelled here means that Choose turned the matches down because --match named a number
    // outside them. That is a wrong option value, so it ends as a usage error and not as a failed
    // lookup.
    if (r.cancelled) {
        std::fprintf(
            stderr, "sonvale-cli cddb-query: %s\n",
            qPrintable(QCoreApplication::translate("sonvale-cli", "没有第 %1 个结果").arg(cddb.match)));
        return cli::kExitUsage;
    }
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return cli::kExitSomeFailed;
    }
    std::printf("%s\n%s\n%s\n",
                qPrintable(QCoreApplication::translate("sonvale-cli", "艺术家: %1").arg(r.artist)),
                qPrintable(QCoreApplication::translate("sonvale-cli", "专辑: %1").arg(r.album)),
                qPrintable(QCoreApplication::translate("sonvale-cli", "分类: %1").arg(r.category)));
    // Titles are stored from 0 but numbered from 1: titles[0] prints as 01.
    for (size_t i = 0; i < r.titles.size(); ++i)
        std::printf("  %02d  %s\n", int(i + 1), qPrintable(r.titles[i]));
    // A lookup can succeed and still carry a message. What was read is printed first, then the
    // message goes to standard error and the run counts as failed.
    if (!r.message.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return cli::kExitSomeFailed;
    }
    return cli::kExitOk;
}

// Every source's matches, side by side.
int RunLookupForm(const QStringList& args) {
    cli::CddbOptions cddb;
    cli::NamesOptions names;
    cli::DiscOptions disc;
    if (const auto end = ReadOptions(args, "cddb-query lookup", cddb, disc, &names))
        return *end;
    const DiscChoice chosen = disc.Open("cddb-query");
    if (!chosen.source)
        return cli::kExitSomeFailed;
    const cdrip::CdToc toc = cdrip::CdToc::Read(chosen.source);
    std::printf("%s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "光盘: %1").arg(chosen.name)));
    // Stops before a source is asked, because the query command built from the disc is what the
    // CDDB branch sends.
    if (toc.CddbQueryCommand() == QLatin1String(cdrip::kNoDiscQuery)) {
        std::fprintf(stderr, "sonvale-cli cddb-query: %s\n",
                     qPrintable(QCoreApplication::translate("sonvale-cli", "光盘上没有可以查找的音轨")));
        return cli::kExitSomeFailed;
    }
    // Set by a hit in any source and not cleared again, so one source that knows the disc is
    // enough for success.
    bool found = false;
    // Sources are asked one after another in the order of the settings. Whatever is not the
    // MusicBrainz name is handled as CDDB.
    for (const QString& source : names.settings.sources) {
        if (source == kSourceMusicBrainz) {
            // The timeout kept in the CDDB client serves MusicBrainz too.
            const cli::MbOutcome mb = cli::LookupMusicBrainz(toc, names, cddb.client.TimeoutMs);
            found = found || mb.answer.kind == MbAnswer::Kind::Found;
            continue;
        }
        std::printf("CDDB: %s\n", qPrintable(cddb.client.Server));
        // Pushes the heading out before the wait on the server, and ahead of anything written to
        // standard error.
        std::fflush(stdout);
        // The matches only: cancelling at the choice reads no entry.
        const LookupResult r =
            LookupDisc(cddb.client, toc.CddbQueryCommand(), [&](const cFreeDbQueryResponse& q) {
                // Match numbers run from 1 up to and including MatchCount().
                for (int i = 1; i <= q.MatchCount(); ++i)
                    std::printf("  %d. %s: %s %s  (%s)\n", i, qPrintable(q.Category(i)),
                                qPrintable(q.Artist(i)), qPrintable(q.Title(i)), qPrintable(q.DiscID(i)));
                // Recorded inside the callback because the 0 returned next cancels the lookup, and
                // a cancelled result does not reach the r.ok branch below.
                found = found || q.MatchCount() > 0;
                return 0;
            });
        if (r.ok) { // one exact match is read at once
            std::printf("  1. %s: %s / %s  (%s)\n", qPrintable(r.category), qPrintable(r.artist),
                        qPrintable(r.album), qPrintable(r.discId));
            found = true;
        } else if (!r.cancelled && !r.message.isEmpty()) {
            // A cancelled result is the normal end of the callback above and stays silent. The
            // message of another failure is shown, and the loop goes on to the next source.
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
        }
    }
    return found ? cli::kExitOk : cli::kExitSomeFailed;
}

// Constructed during static initialisation, which hands the name, the help line and the entry
// function to Registrar; no call in this file leads to RunCddbQuery.
const cli::Registrar reg{"cddb-query", "look a disc up on a CDDB server", &RunCddbQuery};

} // namespace
