/*
 * Looks up a CD on MusicBrainz by disc id, turns the JSON answer into release records, and fetches
 * a release's front cover. FetchMusicBrainz builds the address with MusicBrainzLookupUrl,
 * downloads it and hands the body to ParseMusicBrainzReleases, where ReleaseOf picks the medium
 * that matches the disc. ReleaseIndex maps a typed choice to one of those releases, whose id
 * FetchFrontCover takes. No state is kept between calls. Failures come back as a note in the
 * result, while a stopped call returns without one.
 */
#include <sonvale/ripper/MusicBrainz.h>

#include <sonvale/ripper/WebGet.h>

#include "Crc32.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace sonvale {

namespace {

const QString kService = QStringLiteral("MusicBrainz");

// A missing key or a value that is not a string gives an empty string, so callers test isEmpty()
// and need no separate check for presence.
QString Str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString().trimmed();
}

// An artist credit as printed ("A feat. B") and its artists' ids.
QString Credit(const QJsonArray& credit, QStringList* ids) {
    // Names and join phrases are put together untrimmed, because the spaces around "feat." are
    // part of the join phrase: "A" + " feat. " + "B". Only the finished text is trimmed.
    QString text;
    for (const QJsonValue& v : credit) {
        const QJsonObject c = v.toObject();
        const QJsonObject artist = c.value(QLatin1String("artist")).toObject();
        QString name = c.value(QLatin1String("name")).toString();
        // The credited name wins over the artist's own name, which is only the fallback.
        if (name.isEmpty())
            name = artist.value(QLatin1String("name")).toString();
        text += name + c.value(QLatin1String("joinphrase")).toString();
        if (ids && !Str(artist, "id").isEmpty())
            *ids << Str(artist, "id");
    }
    return text.trimmed();
}

// Picks the genre with the highest count. Starting at -1 lets a genre with a count of 0, or with
// none, still win, and the strict comparison keeps the first of equals. An empty list gives an
// empty string.
QString TopGenre(const QJsonArray& genres) {
    QString best;
    int count = -1;
    for (const QJsonValue& v : genres) {
        const QJsonObject g = v.toObject();
        const int c = g.value(QLatin1String("count")).toInt();
        if (c > count && !Str(g, "name").isEmpty()) {
            count = c;
            best = Str(g, "name");
        }
    }
    return best;
}

bool HoldsDisc(const QJsonObject& medium, const QString& discId) {
    for (const QJsonValue& d : medium.value(QLatin1String("discs")).toArray())
        if (d.toObject().value(QLatin1String("id")).toString() == discId)
            return true;
    return false;
}

// A medium with no format is accepted, since the track count has already matched where this is
// asked. "Enhanced CD" passes, "12\" Vinyl" does not.
bool IsCdFormat(const QString& format) {
    return format.isEmpty() || format.contains(QLatin1String("CD"), Qt::CaseInsensitive);
}

// Finds the one medium of the release that is our disc and fills the record from it. Returns
// nullopt when no medium fits, which drops the release from the list.
std::optional<MbRelease> ReleaseOf(const QJsonObject& r, const QString& discId, int trackCount) {
    const QJsonArray media = r.value(QLatin1String("media")).toArray();
    QJsonObject medium;
    bool found = false;
    // An exact disc id beats everything, so all media are searched for it before the looser match
    // below gets a chance. Otherwise disc 1 of a set could win merely by having as many tracks as
    // disc 2.
    for (const QJsonValue& m : media)
        if (!discId.isEmpty() && HoldsDisc(m.toObject(), discId)) {
            medium = m.toObject();
            found = true;
            break;
        }
    // Without an id match, the first CD medium with the same number of tracks is taken.
    for (const QJsonValue& m : media) {
        if (found)
            break;
        const QJsonObject o = m.toObject();
        // The stated count is preferred; the length of the track list stands in when it is absent.
        const int tracks = o.contains(QLatin1String("track-count"))
                               ? o.value(QLatin1String("track-count")).toInt()
                               : int(o.value(QLatin1String("tracks")).toArray().size());
        if (tracks == trackCount && IsCdFormat(Str(o, "format"))) {
            medium = o;
            found = true;
        }
    }
    if (!found)
        return std::nullopt;

    MbRelease rel;
    rel.id = Str(r, "id");
    rel.title = Str(r, "title");
    rel.artist = Credit(r.value(QLatin1String("artist-credit")).toArray(), &rel.artistIds);
    rel.date = Str(r, "date");
    rel.country = Str(r, "country");
    rel.status = Str(r, "status");
    rel.barcode = Str(r, "barcode");
    // Both fields are overwritten on each pass, so label and catalogue number come from the same
    // entry: the first that has either of them.
    for (const QJsonValue& v : r.value(QLatin1String("label-info")).toArray()) {
        const QJsonObject li = v.toObject();
        rel.label = Str(li.value(QLatin1String("label")).toObject(), "name");
        rel.catalogNumber = Str(li, "catalog-number");
        if (!rel.label.isEmpty() || !rel.catalogNumber.isEmpty())
            break;
    }
    const QJsonObject group = r.value(QLatin1String("release-group")).toObject();
    rel.releaseGroupId = Str(group, "id");
    rel.originalDate = Str(group, "first-release-date");
    // The release group's genres come first, and the release's own are used only if the group
    // yields none.
    rel.genre = TopGenre(group.value(QLatin1String("genres")).toArray());
    if (rel.genre.isEmpty())
        rel.genre = TopGenre(r.value(QLatin1String("genres")).toArray());
    rel.format = Str(medium, "format");
    // A missing position counts as disc 1. The total is raised to at least the disc number, so a
    // release listing one medium at position 2 gives "2 of 2" and not "2 of 1".
    rel.discNumber = std::max(1, medium.value(QLatin1String("position")).toInt(1));
    rel.discTotal = std::max(rel.discNumber, int(media.size()));
    rel.discTitle = Str(medium, "title");
    for (const QJsonValue& v : medium.value(QLatin1String("tracks")).toArray()) {
        const QJsonObject t = v.toObject();
        const QJsonObject recording = t.value(QLatin1String("recording")).toObject();
        MbTrack track;
        track.number = t.value(QLatin1String("position")).toInt();
        // The title printed on this release goes before the recording's general title. The artist
        // credit below follows the same order.
        track.title = Str(t, "title");
        if (track.title.isEmpty())
            track.title = Str(recording, "title");
        QJsonArray credit = t.value(QLatin1String("artist-credit")).toArray();
        if (credit.isEmpty())
            credit = recording.value(QLatin1String("artist-credit")).toArray();
        track.artist = Credit(credit, &track.artistIds);
        // A track without a credit takes over the release's artist. IsCompilation compares the
        // two, so leaving it empty would make an ordinary album look like a compilation.
        if (track.artist.isEmpty()) {
            track.artist = rel.artist;
            track.artistIds = rel.artistIds;
        }
        track.trackId = Str(t, "id");
        track.recordingId = Str(recording, "id");
        for (const QJsonValue& i : recording.value(QLatin1String("isrcs")).toArray())
            if (!i.toString().trimmed().isEmpty())
                track.isrcs << i.toString().trimmed();
        track.lengthMs = t.value(QLatin1String("length")).toInt();
        // A missing position reads as 0, and such a track is dropped because nothing could match
        // it to a track on the disc.
        if (track.number > 0)
            rel.tracks.push_back(track);
    }
    return rel;
}

// The bytes are read as unsigned, since a plain char of 0x80 or more could be negative and spoil
// the upper bits. 00 00 01 02 gives 258. The caller must make sure that four bytes are there.
uint32_t BigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
}

} // namespace

// One track whose artist text differs from the release's is enough, so "A feat. B" on an album by
// "A" counts too. A release without tracks is not a compilation.
bool MbRelease::IsCompilation() const {
    return std::any_of(tracks.begin(), tracks.end(), [this](const MbTrack& t) { return t.artist != artist; });
}

// Keeps two outcomes apart: nullopt means the body was not the expected JSON, an empty vector
// means it was but no release fits the disc. FetchMusicBrainz reports the first as garbled and the
// second as not found.
std::optional<std::vector<MbRelease>> ParseMusicBrainzReleases(const QByteArray& json, const QString& discId,
                                                               int trackCount) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject top = doc.object();
    if (!top.value(QLatin1String("releases")).isArray())
        return std::nullopt;
    std::vector<MbRelease> releases;
    // A release without an id is left out, as ReleaseIndex and the cover lookup both work by id.
    for (const QJsonValue& v : top.value(QLatin1String("releases")).toArray())
        if (auto r = ReleaseOf(v.toObject(), discId, trackCount); r && !r->id.isEmpty())
            releases.push_back(std::move(*r));
    return releases;
}

QString MusicBrainzLookupUrl(const QString& server, const QString& discId, const QString& toc) {
    // The slash matters: resolving a relative path replaces whatever follows the last slash, so a
    // server path of "/mb" would lose "mb" while "/mb/" keeps it.
    QUrl url(server.endsWith(u'/') ? server : server + u'/');
    url = url.resolved(
        QUrl(QStringLiteral("ws/2/discid/") + QString::fromLatin1(QUrl::toPercentEncoding(discId))));
    QUrlQuery q;
    // A plus sign in a query stands for a space, and QUrlQuery passes it on unchanged. "1 12
    // 198592" is sent as "1+12+198592".
    if (!toc.isEmpty())
        q.addQueryItem(QStringLiteral("toc"), QString(toc).replace(u' ', u'+'));
    q.addQueryItem(QStringLiteral("cdstubs"), QStringLiteral("no"));
    // Each part asked for here is read in ReleaseOf. Dropping one leaves the matching fields empty
    // without any error.
    q.addQueryItem(QStringLiteral("inc"),
                   QStringLiteral("recordings+artist-credits+labels+release-groups+isrcs+genres"));
    q.addQueryItem(QStringLiteral("fmt"), QStringLiteral("json"));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

// Sets the answer's kind only for Found and NotFound; for all other outcomes it keeps its default
// and the note tells what happened. The checks run from the most specific outcome to the general
// one, so their order matters.
MbAnswer FetchMusicBrainz(const MbQuery& query, const std::atomic<bool>* stop) {
    MbAnswer a;
    const QString address = MusicBrainzLookupUrl(query.server, query.discId, query.toc);
    const QUrl url(address, QUrl::StrictMode);
    if (!IsWebAddress(url) || query.discId.isEmpty()) {
        a.note = {MessageCode::NamesNetError, {kService, query.server, QStringLiteral("invalid address")}};
        return a;
    }
    WebReply reply;
    // At most two requests are made: the second pass has attempt 1 and leaves the loop whatever
    // the status is.
    for (int attempt = 0;; ++attempt) {
        reply = WebGet(url, query.timeoutMs, stop, "application/json");
        if (reply.stopped || (stop && *stop))
            return a;
        // The service says when to come back; once, when it is soon.
        if (reply.status != 503 || attempt > 0 || reply.retryAfter > query.longestRetryWaitS)
            break;
        // Twenty naps of 50 ms make one second, so a wait of 3 seconds is 60 naps, and a value of
        // 0 still waits one second. The short naps let a stop take effect quickly.
        for (int waited = 0; waited < std::max(reply.retryAfter, 1) * 20 && !(stop && *stop); ++waited)
            QThread::msleep(50);
    }
    const QString host = url.host();
    if (reply.timedOut) {
        // Milliseconds are rounded up to whole seconds: 1500 is shown as 2, and 500 as 1 instead
        // of 0.
        a.note = {MessageCode::NamesNoAnswer, {kService, host, (query.timeoutMs + 999) / 1000}};
        return a;
    }
    if (reply.status == 404) {
        a.kind = MbAnswer::Kind::NotFound;
        a.note = {MessageCode::NamesNotFound, {kService, query.discId}};
        return a;
    }
    if (reply.status == 503) {
        a.note = {MessageCode::NamesBusy, {kService, host}};
        return a;
    }
    // Status 0 is left for the next check, where it means that no HTTP answer came at all.
    if (reply.status != 200 && reply.status != 0) {
        a.note = {MessageCode::NamesHttpError, {kService, host, reply.status}};
        return a;
    }
    // A network error can come along with status 200, for instance when the transfer breaks off,
    // so the body is parsed only after this test.
    if (!reply.netError.isEmpty() || reply.status == 0) {
        a.note = {MessageCode::NamesNetError, {kService, host, reply.netError}};
        return a;
    }
    auto releases = ParseMusicBrainzReleases(reply.body, query.discId, query.trackCount);
    if (!releases) {
        a.note = {MessageCode::NamesGarbled, {kService, host}};
        return a;
    }
    if (releases->empty()) {
        a.kind = MbAnswer::Kind::NotFound;
        a.note = {MessageCode::NamesNotFound, {kService, query.discId}};
        return a;
    }
    a.kind = MbAnswer::Kind::Found;
    a.releases = std::move(*releases);
    return a;
}

// Takes a 1-based number or a release id and returns a 0-based index, or -1. "2" gives 1. Text
// that parses as a number is judged as a number only, so "9" among three releases gives -1 without
// being compared to the ids.
int ReleaseIndex(const std::vector<MbRelease>& releases, const QString& choice) {
    bool number = false;
    const int n = choice.toInt(&number);
    if (number)
        return n >= 1 && n <= int(releases.size()) ? n - 1 : -1;
    for (size_t i = 0; i < releases.size(); ++i)
        if (releases[i].id.compare(choice.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Tells whether a PNG or JPEG arrived complete, by walking its structure without decoding pixels.
// Other formats are refused. The mime is written only when the result is true, and may be null.
bool IsWholeImage(const QByteArray& data, QString* mime) {
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        // Chunks, each with its CRC, up to IEND.
        qsizetype at = 8;
        // Twelve bytes are the least a chunk can take: 4 for length, 4 for type, 4 for the CRC.
        // The length is compared with what remains after those, so a huge value cannot push the
        // position past the end.
        while (at + 12 <= data.size()) {
            const uint32_t length = BigEndian32(data.constData() + at);
            if (length > uint32_t(data.size() - at - 12))
                return false;
            // The CRC covers type and data but not the length field, hence the start at +4 and the
            // 4 extra bytes.
            const uint32_t crc = Crc32(0, reinterpret_cast<const unsigned char*>(data.constData()) + at + 4,
                                       size_t(length) + 4);
            if (crc != BigEndian32(data.constData() + at + 8 + length))
                return false;
            if (QByteArray::fromRawData(data.constData() + at + 4, 4) == "IEND") {
                if (mime)
                    *mime = QStringLiteral("image/png");
                return true;
            }
            at += 12 + qsizetype(length);
        }
        return false;
    }
    if (data.startsWith("\xFF\xD8\xFF")) {
        // Segments up to the scan, then the image's end marker.
        qsizetype at = 2;
        while (at + 4 <= data.size()) {
            if (uchar(data[at]) != 0xFF)
                return false;
            const uchar marker = uchar(data[at + 1]);
            // Extra 0xFF bytes may pad the space before a marker, so step one byte and look again.
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            // The length counts its own two bytes, so less than 2 is invalid and the next segment
            // starts at 2 + length. FF E0 00 10 has length 16 and moves on by 18.
            const int length = uchar(data[at + 2]) << 8 | uchar(data[at + 3]);
            if (length < 2 || at + 2 + length > data.size())
                return false;
            at += 2 + length;
            if (marker == 0xDA) {
                // An embedded thumbnail has an end marker of its own, but it lies before the scan.
                // Only a marker at or after the scan data's start proves that the picture itself
                // is complete. Bytes after the marker are tolerated.
                const qsizetype end = data.lastIndexOf("\xFF\xD9");
                if (end < at)
                    return false;
                if (mime)
                    *mime = QStringLiteral("image/jpeg");
                return true;
            }
        }
        return false;
    }
    return false;
}

// Errors are wrapped: the outer note says the cover failed and carries the network message as its
// argument. A 404 has a note of its own, since having no cover is a normal result.
CoverImage FetchFrontCover(const QString& server, const QString& releaseId, int size, int timeoutMs,
                           const std::atomic<bool>* stop) {
    CoverImage c;
    QUrl url(server.endsWith(u'/') ? server : server + u'/');
    // A size of 500 asks for "front-500"; 0 or less asks for the full picture.
    const QString name = size > 0 ? QStringLiteral("front-%1").arg(size) : QStringLiteral("front");
    // Both values go in through a single arg call, so a percent sequence in the encoded id is not
    // mistaken for a placeholder.
    url = url.resolved(QUrl(
        QStringLiteral("release/%1/%2").arg(QString::fromLatin1(QUrl::toPercentEncoding(releaseId)), name)));
    const QString address = url.toString();
    if (!IsWebAddress(url) || releaseId.isEmpty()) {
        c.note = {MessageCode::CoverArtFailed,
                  {sonvale::Message(MessageCode::NamesNetError, {QStringLiteral("Cover Art Archive"), server,
                                                                 QStringLiteral("invalid address")})}};
        return c;
    }
    const WebReply reply = WebGet(url, timeoutMs, stop, "image/*");
    if (reply.stopped)
        return c;
    const QString service = QStringLiteral("Cover Art Archive");
    if (reply.timedOut) {
        c.note = {
            MessageCode::CoverArtFailed,
            {sonvale::Message(MessageCode::NamesNoAnswer, {service, url.host(), (timeoutMs + 999) / 1000})}};
        return c;
    }
    if (reply.status == 404) {
        c.note = {MessageCode::CoverArtNotFound, {releaseId}};
        return c;
    }
    if (reply.status != 200) {
        c.note = {
            MessageCode::CoverArtFailed,
            {reply.status != 0
                 ? sonvale::Message(MessageCode::NamesHttpError, {service, url.host(), reply.status})
                 : sonvale::Message(MessageCode::NamesNetError, {service, url.host(), reply.netError})}};
        return c;
    }
    if (!IsWholeImage(reply.body, &c.mime)) {
        c.mime.clear();
        c.note = {MessageCode::CoverArtBroken, {address}};
        return c;
    }
    c.data = reply.body;
    return c;
}

} // namespace sonvale
