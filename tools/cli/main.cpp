/*
 * Settles the language of the messages, then finds the command named by the first remaining word
 * in the registry and runs it with the words after it. The language option is taken out
 * beforehand, so it may precede the command and no command has to parse it. The translation is
 * installed before the command runs, so the command's messages can already use it. The process
 * exits with whatever the command returns, or with the usage status when the words name no
 * command.
 */
#include "CliCommand.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/Paths.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/text/Language.h"

#include <QCoreApplication>

#ifdef SONVALE_HAVE_APE_ADAPTER
#include "sonvale/ape/ApeEngine.h"
#endif

#include <algorithm>
#include <cstdio>

namespace {

// The caller picks the stream: standard output when help was asked for, standard error when it
// accompanies a usage error.
void PrintUsage(std::FILE* out) {
    std::fprintf(out, "Usage: sonvale-cli COMMAND [OPTIONS]\n\nCommands:\n");
    for (const auto& [name, cmd] : sonvale::cli::Registry())
        std::fprintf(out, "  %-12s %s\n", name.c_str(), cmd.summary.c_str());
    std::fprintf(out, "\n'sonvale-cli COMMAND --help' describes one command.\n"
                      "--lang auto|zh_CN|en, anywhere, sets the language of the messages.\n");
}

// Takes "--lang X" or "--lang=X" out of args wherever it stands before "--": every command
// accepts it. Empty when absent; "?" when it lacks its value.
QString TakeLanguage(QStringList& args) {
    // Overwritten by each occurrence, so the last one wins: "--lang en --lang=zh_CN" gives zh_CN.
    QString choice;
    for (int i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--"))
            break;
        if (args[i] == QLatin1String("--lang")) {
            choice = i + 1 < args.size() ? args[i + 1] : QStringLiteral("?");
            // Removes the option and its value, or the option alone when it is the last word: for
            // "convert --lang", i is 1 and the size 2, so min(2, 1) removes one.
            args.remove(i, std::min<qsizetype>(2, args.size() - i));
        } else if (args[i].startsWith(QLatin1String("--lang="))) {
            // Skips the 7 characters of "--lang=". With nothing after them the choice is empty,
            // the same as no option.
            choice = args[i].mid(7);
            args.remove(i);
        } else {
            // Moves on only when nothing was removed, since a removal already brings the next word
            // to position i.
            ++i;
        }
    }
    return choice;
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before QCoreApplication::arguments() is asked below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonvale-cli"));
#ifdef SONVALE_HAVE_APE_ADAPTER
    sonvale::SetApeEngine(&sonvale::ape::DefaultApeEngine());
#endif
    QStringList args = QCoreApplication::arguments().mid(1);
    // The messages' language: --lang, else the [General] Language setting, else the locale.
    QString choice = TakeLanguage(args);
    if (choice == QLatin1String("?")) {
        std::fprintf(stderr, "sonvale-cli: --lang needs a value: auto, zh_CN or en\n");
        return sonvale::cli::kExitUsage;
    }
    if (choice.isEmpty())
        choice = sonvale::ReadIniValue(sonvale::settings::kGeneral, sonvale::settings::kLanguage,
                                       sonvale::SettingsFolder() + sonvale::settings::kGeneralIni);
    // Chinese is the texts as written; only a translation needs loading.
    if (const QString language = sonvale::PickLanguage(choice); language != sonvale::kChinese)
        sonvale::InstallLanguage(language);
    // takeFirst needs a list that is not empty, so this test has to come before it. A line holding
    // only --lang and its value ends here too.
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
