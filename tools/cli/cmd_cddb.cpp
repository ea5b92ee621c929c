// sonvale-cli cddb-query: looks a disc up on a CDDB server.
#include "CliCommand.h"

#include <sonvale/cdrip/DiscChoice.h>
#include <sonvale/cdrip/FreeDb.h>
#include <sonvale/common/Paths.h>
#include <sonvale/common/SettingsKeys.h>

#include <cstdio>

namespace {

using namespace sonvale;

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: sonvale-cli cddb-query [--server URL] [--user NAME] [--host HOST] [--client NAME]\n"
                 "                              [--client-version V] [--timeout SECONDS] [--match N]\n"
                 "                              (--drive N | --image FILE)\n\n"
                 "Prints the disc's CDDB query command, the matches the server finds and the\n"
                 "titles of the chosen entry (the first, or match N).\n"
                 "The server, user and host (the e-mail address CDDB servers ask for), client\n"
                 "name and version come from section [FreeDB] of General.ini (keys Server, User,\n"
                 "Host, ClientName, ClientVersion); the options override them. A lookup that\n"
                 "gets no answer ends after --timeout seconds (default 20).\n"
                 "Default server: %s\n\n"
                 "Exit status: 0 entry found, 1 lookup failed, 2 usage error.\n",
                 qPrintable(settings::kDefaultFreeDbServer));
}

int RunCddbQuery(const QStringList& args) {
    cFreeDB client;
    client.LoadSettings(ProgramFolder() + settings::kGeneralIni);
    int drive = 0, match = 0;
    QString image;
    auto usage = [](const QString& text) {
        std::fprintf(stderr, "sonvale-cli cddb-query: %s\n(see 'sonvale-cli cddb-query --help')\n",
                     qPrintable(text));
        return cli::kExitUsage;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        auto value = [&](QString& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            return cli::kExitOk;
        } else if (a == QLatin1String("--server")) {
            ok = value(client.Server);
        } else if (a == QLatin1String("--user")) {
            ok = value(client.UserName);
        } else if (a == QLatin1String("--host")) {
            ok = value(client.UserHost);
        } else if (a == QLatin1String("--client")) {
            ok = value(client.AgentName);
        } else if (a == QLatin1String("--client-version")) {
            ok = value(client.AgentVersion);
        } else if (a == QLatin1String("--timeout")) {
            ok = value(v) && v.toDouble() > 0;
            client.TimeoutMs = static_cast<int>(v.toDouble() * 1000);
        } else if (a == QLatin1String("--match")) {
            ok = value(v) && (match = v.toInt()) > 0;
        } else if (a == QLatin1String("--drive")) {
            ok = value(v) && (drive = v.toInt()) > 0;
        } else if (a == QLatin1String("--image")) {
            ok = value(image);
        } else {
            return usage(QStringLiteral("unknown option %1").arg(a));
        }
        if (!ok)
            return usage(QStringLiteral("%1 needs a valid value").arg(a));
    }
    if (drive == 0 && image.isEmpty())
        return usage(QStringLiteral("name a disc with --drive N or --image FILE"));

    const DiscChoice disc = ChooseDisc(drive, image, ProgramFolder());
    if (!disc.source) {
        std::fprintf(stderr, "sonvale-cli cddb-query: %s\n", qPrintable(disc.error));
        return cli::kExitSomeFailed;
    }
    const cdrip::CdToc toc = cdrip::CdToc::Read(disc.source);
    const QString query = toc.CddbQueryCommand();
    std::printf("光盘: %s\n查询命令: %s\n", qPrintable(disc.name), qPrintable(query));
    if (query == QLatin1String(cdrip::kNoDiscQuery)) {
        std::fprintf(stderr, "sonvale-cli cddb-query: %s\n",
                     toc.DiscPresent() ? "光盘上没有音轨，无法查找唱片信息" : "驱动器中没有CD。");
        return cli::kExitSomeFailed;
    }
    std::printf("服务器: %s\n", qPrintable(client.Server));
    const LookupResult r = LookupDisc(client, query, [match](const cFreeDbQueryResponse& q) {
        for (int i = 1; i <= q.MatchCount(); ++i)
            std::printf("  %d. %s: %s %s  (%s)\n", i, qPrintable(q.Category(i)), qPrintable(q.Artist(i)),
                        qPrintable(q.Title(i)), qPrintable(q.DiscID(i)));
        const int chosen = match > 0 ? match : 1;
        std::printf("选择第 %d 个结果%s\n", chosen, match > 0 ? "" : "（--match N 可选择其他结果）");
        return chosen > q.MatchCount() ? 0 : chosen;
    });
    if (r.cancelled) {
        std::fprintf(stderr, "sonvale-cli cddb-query: 没有第 %d 个结果\n", match);
        return cli::kExitUsage;
    }
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return cli::kExitSomeFailed;
    }
    std::printf("艺术家: %s\n专辑: %s\n分类: %s\n", qPrintable(r.artist), qPrintable(r.album),
                qPrintable(r.category));
    for (size_t i = 0; i < r.titles.size(); ++i)
        std::printf("  %02d  %s\n", int(i + 1), qPrintable(r.titles[i]));
    if (!r.message.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return cli::kExitSomeFailed;
    }
    return cli::kExitOk;
}

const cli::Registrar reg{"cddb-query", "look a disc up on a CDDB server", &RunCddbQuery};

} // namespace
