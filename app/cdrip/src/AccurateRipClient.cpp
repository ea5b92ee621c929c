/*
 * Asks an AccurateRip server about one disc and turns the answer into a verdict for a track.
 * FetchAccurateRip blocks on a single GET and then works by elimination: each failed outcome
 * returns early with its own note and detail, so pressings are filled only from a reply that
 * parses. VerdictOf later combines that stored answer with a track's two computed checksums and
 * needs no network.
 */
#include <sonvale/ripper/AccurateRipClient.h>

#include <sonvale/ripper/WebGet.h>

#include <QUrl>

namespace sonvale {

AccurateRipAnswer FetchAccurateRip(const cdrip::AccurateRipDisc& disc, const QString& server, int timeoutMs,
                                   const std::atomic<bool>* stop) {
    AccurateRipAnswer a;
    const QString address = disc.Url(server);
    const QUrl url(address);
    if (!IsWebAddress(url)) {
        a.note = {MessageCode::AccurateRipNetError, {address, QStringLiteral("invalid address")}};
        a.detail = QStringLiteral("invalid server address %1").arg(address);
        return a;
    }
    const WebReply reply = WebGet(url, timeoutMs, stop);
    const bool timedOut = reply.timedOut || reply.stopped;
    const int status = reply.status;
    const QByteArray& body = reply.body;
    const QString netError = reply.netError;
    if (timedOut) {
        // Milliseconds are rounded up to whole seconds: 1500 gives (1500 + 999) / 1000 = 2, and 1
        // ms still reads as 1 s. A stop by the caller ends here too.
        a.note = {MessageCode::AccurateRipNoAnswer, {address, (timeoutMs + 999) / 1000}};
        a.detail = QStringLiteral("no answer from %1 within %2 s").arg(address).arg((timeoutMs + 999) / 1000);
        return a;
    }
    // A 404 is a real answer, so it is tested before the general status check, which would report
    // it as an HTTP error.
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
    if (!netError.isEmpty()) {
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
    // Set after the switch, because a match assigns v as a whole. The sums are thus kept for
    // unchecked tracks as well.
    v.v1 = v1;
    v.v2 = v2;
    return v;
}

} // namespace sonvale
