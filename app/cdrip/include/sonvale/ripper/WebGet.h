#pragma once
// One HTTP GET as the ripper's web services want it: the program's
// User-Agent, a time limit, redirects followed, and at most one request a
// second to a host from this process (the shared services ask for that).
// Blocking, for worker threads and the CLI.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>

namespace sonvale {

// "Sonvale/<version>": what every request of ours says it comes from.
QString UserAgent();

struct WebReply {
    bool timedOut = false;
    bool stopped = false;
    int status = 0;     // HTTP status; 0 when no answer came
    QString netError;   // the network's own words, when it failed
    int retryAfter = 0; // seconds, from a Retry-After header
    QByteArray body;
    QByteArray contentType;
    bool Ok() const { return !timedOut && !stopped && status == 200 && netError.isEmpty(); }
};

// accept: the Accept header, when not empty. A stop flag, when given, ends
// the wait early.
WebReply WebGet(const QUrl& url, int timeoutMs, const std::atomic<bool>* stop = nullptr,
                const QByteArray& accept = {});

// True for an http or https address with a host.
bool IsWebAddress(const QUrl& url);

} // namespace sonvale
