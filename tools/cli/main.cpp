#include "CliCommand.h"

#include <QCoreApplication>

#ifdef SONVALE_HAVE_APE_ADAPTER
#include "sonvale/ape/ApeEngine.h"
#endif

#include <cstdio>

namespace {

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "Usage: sonvale-cli COMMAND [OPTIONS]\n\nCommands:\n");
    for (const auto& [name, cmd] : sonvale::cli::Registry())
        std::fprintf(out, "  %-12s %s\n", name.c_str(), cmd.summary.c_str());
    std::fprintf(out, "\n'sonvale-cli COMMAND --help' describes one command.\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonvale-cli"));
#ifdef SONVALE_HAVE_APE_ADAPTER
    sonvale::SetApeEngine(&sonvale::ape::DefaultApeEngine());
#endif
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        PrintUsage(stderr);
        return sonvale::cli::kExitUsage;
    }
    const QString word = args.takeFirst();
    if (word == QLatin1String("--help") || word == QLatin1String("-h") || word == QLatin1String("help")) {
        PrintUsage(stdout);
        return sonvale::cli::kExitOk;
    }
    if (word == QLatin1String("--version")) {
        std::printf("sonvale-cli %s\n", SONVALE_VERSION);
        return sonvale::cli::kExitOk;
    }
    const auto& registry = sonvale::cli::Registry();
    const auto it = registry.find(word.toStdString());
    if (it == registry.end()) {
        std::fprintf(stderr, "sonvale-cli: unknown command '%s'\n\n", qPrintable(word));
        PrintUsage(stderr);
        return sonvale::cli::kExitUsage;
    }
    return it->second.run(args);
}
