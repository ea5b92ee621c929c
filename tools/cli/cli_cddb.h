#pragma once
// The options cddb-query and rip share: the CDDB server settings, the choice
// among the server's matches, and the disc (--drive N or --image FILE).
#include <sonvale/ripper/DiscChoice.h>
#include <sonvale/ripper/FreeDb.h>

#include <QString>

#include <functional>

namespace sonvale::cli {

// Reads an option's value into out; false when the arguments ran out.
using OptionValue = std::function<bool(QString& out)>;

// The [FreeDB] settings of General.ini, overridden by --server, --user, --host,
// --client, --client-version and --timeout; --match picks a server match.
struct CddbOptions {
    CddbOptions();

    // Takes option a when it is one of the above: false when it is not; ok
    // turns false when its value is missing or not valid.
    bool Take(const QString& a, const OptionValue& value, bool& ok);

    // Lists the server's matches (with their disc ids when asked) and returns
    // the chosen one, 0 when --match lies past the list.
    int Choose(const cFreeDbQueryResponse& q, bool withDiscId) const;

    cFreeDB client;
    int match = 0; // 0: the first match
};

// --drive N (1-based) or --image FILE.
struct DiscOptions {
    bool Take(const QString& a, const OptionValue& value, bool& ok);
    bool Named() const { return drive != 0 || !image.isEmpty(); }
    // The chosen disc; without one, prints "sonvale-cli <command>: <why>".
    DiscChoice Open(const char* command) const;

    int drive = 0; // 0: the first drive
    QString image;
};

} // namespace sonvale::cli
