/*
 * Fetches one URL and blocks the calling thread until the reply has finished, the deadline passes
 * or the stop flag is set. A call first waits for its host's turn, then runs a local event loop
 * around a network manager of its own. The WebReply tells how it ended: stopped, timed out, an
 * HTTP status, or a network error text when no status came.
 */
#include <sonvale/ripper/WebGet.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <map>
#include <mutex>

namespace sonvale {

namespace {

// The services are shared: a host gets one request a second from us, from
// whichever thread asks.
void KeepRateLimit(const QString& host, const std::atomic<bool>* stop) {
    static std::mutex m;
    static std::map<QString, QDeadlineTimer> next;
    QDeadlineTimer wait;
    {
        std::lock_guard lock(m);
        QDeadlineTimer& n = next[host];
        // Takes this caller's turn and books the next one under one lock, then sleeps outside it.
        // Three calls at once for an idle host wait 0, about 1000 and about 2000 ms.
        wait = n;
        const qint64 left = std::max<qint64>(n.remainingTime(), 0);
        n = QDeadlineTimer(left + 1000);
    }
    while (!wait.hasExpired() && wait.remainingTime() > 0 && !(stop && *stop))
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(wait.remainingTime(), 50)));
}

} // namespace

QString UserAgent() {
    return QStringLiteral("Sonvale/" SONVALE_VERSION);
}

bool IsWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

WebReply WebGet(const QUrl& url, int timeoutMs, const std::atomic<bool>* stop, const QByteArray& accept) {
    WebReply r;
    KeepRateLimit(url.host(), stop);
    if (stop && *stop) {
        r.stopped = true;
        return r;
    }
    QNetworkAccessManager net;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    if (!accept.isEmpty())
        request.setRawHeader("Accept", accept);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = net.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The timeout counts from here, so the wait for the host's turn does not use it up.
    deadline.start(timeoutMs);
    QTimer watch; // a cancelled run does not wait for the server
    if (stop) {
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (*stop)
                loop.quit();
        });
        watch.start(50);
    }
    if (reply->isRunning())
        loop.exec();
    // Still running means the deadline or the watch ended the loop; if both apply, it counts as
    // stopped.
    if (reply->isRunning()) {
        r.stopped = stop && *stop;
        r.timedOut = !r.stopped;
        reply->abort();
        delete reply;
        return r;
    }
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.contentType = reply->rawHeader("Content-Type");
    bool number = false;
    // Only a positive whole number counts: "120" gives 120, an HTTP date or "-5" gives 0.
    const int after = reply->rawHeader("Retry-After").trimmed().toInt(&number);
    r.retryAfter = number && after > 0 ? after : 0;
    // An HTTP error status is told by its number; the network's words only when there is none.
    if (reply->error() != QNetworkReply::NoError && r.status == 0)
        r.netError = reply->errorString();
    delete reply;
    return r;
}

} // namespace sonvale
