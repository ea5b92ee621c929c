#pragma once
// Sub-commands of sonvale-cli register themselves with a static Registrar:
//   static const sonvale::cli::Registrar reg{"convert", "convert audio files", &RunConvert};
#include <QStringList>

#include <functional>
#include <map>
#include <string>

namespace sonvale::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

// args excludes the program name and the command word.
using CommandFn = int (*)(const QStringList& args);

struct Command {
    std::string summary;
    CommandFn run;
};

inline std::map<std::string, Command>& Registry() {
    static std::map<std::string, Command> commands;
    return commands;
}

struct Registrar {
    Registrar(const char* name, const char* summary, CommandFn run) {
        Registry()[name] = Command{summary, run};
    }
};

} // namespace sonvale::cli
