#pragma once
// Asks an AccurateRip server for a disc's database file, over Qt Network:
// one request per disc, a time limit, the program's User-Agent, at most one
// request a second to a host. Blocking, for worker threads and the CLI.
#include <sonvale/cdrip/AccurateRip.h>
#include <sonvale/interfaces/Message.h>

#include <QString>

#include <atomic>
#include <vector>

namespace sonvale {

inline const QString kDefaultAccurateRipServer = QStringLiteral("http://www.accuraterip.com/accuraterip/");

struct AccurateRipAnswer {
    // Found: pressings holds the disc's; NotInDatabase: the server knows no
    // such disc; Failed: no usable answer (note says why, the rip is not affected).
    enum class Kind { Found, NotInDatabase, Failed };
    Kind kind = Kind::Failed;
    std::vector<cdrip::DbarPressing> pressings;
    sonvale::Message note; // for the window and the terminal
    QString detail;        // the same in a few plain words, for the rip log
};

// A stop flag, when given, ends the wait early (a cancelled rip).
AccurateRipAnswer FetchAccurateRip(const cdrip::AccurateRipDisc& disc, const QString& server,
                                   int timeoutMs = 15000, const std::atomic<bool>* stop = nullptr);

// The verdict of a disc's audio track (0-based among its audio tracks) under
// an answer: not checked when there was no usable answer.
cdrip::ArVerdict VerdictOf(const AccurateRipAnswer& answer, const cdrip::AccurateRipDisc& disc,
                           int audioIndex, uint32_t v1, uint32_t v2);

} // namespace sonvale
