#include <sonvale/ripper/AccurateRipClient.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <map>
#include <mutex>

namespace sonvale {

namespace {

// The database is a shared service: a host gets one request a second from us.
void KeepRateLimit(const QString& host) {
    static std::mutex m;
    static std::map<QString, QDeadlineTimer> next;
    QDeadlineTimer wait;
    {
        std::lock_guard lock(m);
        QDeadlineTimer& n = next[host];
        wait = n;
        const qint64 left = std::max<qint64>(n.remainingTime(), 0);
        n = QDeadlineTimer(left + 1000);
    }
    if (!wait.hasExpired() && wait.remainingTime() > 0)
        QThread::msleep(static_cast<unsigned long>(wait.remainingTime()));
}

} // namespace

AccurateRipAnswer FetchAccurateRip(const cdrip::AccurateRipDisc& disc, const QString& server, int timeoutMs,
                                   const std::atomic<bool>* stop) {
    AccurateRipAnswer a;
    const QString address = disc.Url(server);
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        a.note = {MessageCode::AccurateRipNetError, {address, QStringLiteral("invalid address")}};
        a.detail = QStringLiteral("invalid server address %1").arg(address);
        return a;
    }
    KeepRateLimit(url.host());

    QNetworkAccessManager net;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Sonvale/" SONVALE_VERSION));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = net.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    QTimer watch; // a cancelled rip does not wait for the server
    if (stop) {
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (*stop)
                loop.quit();
        });
        watch.start(50);
    }
    loop.exec();
    const bool timedOut = reply->isRunning();
    if (timedOut)
        reply->abort();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = timedOut ? QByteArray() : reply->readAll();
    const QString netError = reply->errorString();
    const auto error = reply->error();
    delete reply;

    if (timedOut) {
        a.note = {MessageCode::AccurateRipNoAnswer, {address, (timeoutMs + 999) / 1000}};
        a.detail = QStringLiteral("no answer from %1 within %2 s").arg(address).arg((timeoutMs + 999) / 1000);
        return a;
    }
    if (status == 404) {
        a.kind = AccurateRipAnswer::Kind::NotInDatabase;
        a.note = {MessageCode::AccurateRipNotFound, {disc.FileName()}};
        a.detail = QStringLiteral("disc not in the database (%1)").arg(disc.FileName());
        return a;
    }
    if (status != 0 && status != 200) {
        a.note = {MessageCode::AccurateRipHttpError, {address, status}};
        a.detail = QStringLiteral("%1 answered HTTP %2").arg(address).arg(status);
        return a;
    }
    if (error != QNetworkReply::NoError) {
        a.note = {MessageCode::AccurateRipNetError, {address, netError}};
        a.detail = QStringLiteral("cannot reach %1: %2").arg(address, netError);
        return a;
    }
    const auto all = cdrip::ParseDbar(body);
    if (!all) {
        a.note = {MessageCode::AccurateRipGarbled, {address}};
        a.detail = QStringLiteral("the answer of %1 is truncated or garbled").arg(address);
        return a;
    }
    a.pressings = cdrip::PressingsOf(*all, disc);
    if (a.pressings.empty()) {
        a.note = {MessageCode::AccurateRipOtherDisc, {address}};
        a.detail = QStringLiteral("%1 answered with another disc's file").arg(address);
        return a;
    }
    a.kind = AccurateRipAnswer::Kind::Found;
    return a;
}

cdrip::ArVerdict VerdictOf(const AccurateRipAnswer& answer, const cdrip::AccurateRipDisc& disc,
                           int audioIndex, uint32_t v1, uint32_t v2) {
    cdrip::ArVerdict v;
    switch (answer.kind) {
    case AccurateRipAnswer::Kind::Found:
        v = cdrip::MatchTrack(answer.pressings, disc.Entry(audioIndex), v1, v2);
        break;
    case AccurateRipAnswer::Kind::NotInDatabase:
        v.status = cdrip::ArStatus::NotInDatabase;
        break;
    case AccurateRipAnswer::Kind::Failed:
        v.status = cdrip::ArStatus::NotChecked;
        break;
    }
    v.v1 = v1;
    v.v2 = v2;
    return v;
}

} // namespace sonvale
