/*
 * Looks up a disc's names on a CDDB server over HTTP. cFreeDB sends one command at a time and
 * announces the outcome with CommandReady; the two response classes parse the text of a query or a
 * read reply. cCddbLookup chains them: a query, a choice when several discs match, then a read of
 * the chosen entry, with finished emitted at the end. LookupDisc wraps that chain in a local event
 * loop for callers that want to block.
 */
#include <sonvale/ripper/FreeDb.h>

#include <sonvale/common/Ini.h>
#include <sonvale/common/SettingsKeys.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace sonvale {

namespace {

// A track index beyond this has no place on a CD; such lines are ignored.
constexpr int kMaxTrackIndex = 1000;

// The status code: the text before the first space, when it is a number.
int StatusCode(const QString& reply) {
    // A reply that does not open with a number and a space, such as an HTML page, counts as 500.
    const int space = reply.indexOf(u' ');
    if (space <= 0)
        return 500;
    bool ok = false;
    const int code = reply.left(space).toInt(&ok);
    return ok ? code : 500;
}

// The first line, made printable and short enough for a message box.
QString FirstLine(const QString& reply) {
    QString line = CddbReplyLines(reply).value(0);
    for (QChar& c : line)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    // Trimmed after the control characters became spaces, so a tab or a stray line end at either
    // side goes as well.
    line = line.trimmed();
    if (line.size() > 200)
        line = line.left(200) + QStringLiteral("…");
    return line;
}

// One pass from left to right, so an escaped backslash followed by n stays a backslash and an n
// instead of turning into a line break. Unknown escapes and a lone backslash at the end are kept
// as they are.
QString Unescape(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == u'\\' && i + 1 < v.size()) {
            const QChar n = v[i + 1];
            if (n == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (n == u't') {
                out += u'\t';
                ++i;
                continue;
            }
            if (n == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

// "TTITLE12" with tag "TTITLE" gives 12; -1 when what follows is not a plain number.
int KeyIndex(const QString& key, const QString& tag) {
    const QString rest = key.mid(key.indexOf(tag) + tag.size());
    // Six digits at most keep toInt from overflowing.
    if (rest.isEmpty() || rest.size() > 6)
        return -1;
    // isDigit also accepts digits of other scripts, hence the second test for plain ASCII.
    for (QChar c : rest)
        if (!c.isDigit() || c.unicode() > 127)
            return -1;
    const int n = rest.toInt();
    // The limit also bounds memory: Apply sizes its lists by this index, so a reply cannot make
    // them longer than 1000 entries.
    return n < kMaxTrackIndex ? n : -1;
}

// UTF-8 is tried first. One invalid sequence sends the whole body through Latin-1, which has a
// character for every byte and so cannot fail.
QString DecodeReply(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    if (utf8.hasError())
        return QString::fromLatin1(body);
    return text;
}

} // namespace

QStringList CddbReplyLines(const QString& reply) {
    // The two-character break comes first in the pattern; otherwise CR LF would count as two
    // breaks and leave an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = reply.split(breaks);
    // A closing line break leaves one empty piece, which is dropped; blank lines further up stay.
    // An empty reply thus gives an empty list.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// ---- query reply ----

cFreeDbQueryResponse::cFreeDbQueryResponse(const QString& response) {
    returnCode_ = StatusCode(response);
    statusLine_ = FirstLine(response);
    if (returnCode_ == 500 && response.indexOf(u' ') <= 0)
        return;
    const QStringList lines = CddbReplyLines(response);
    if (returnCode_ == 200) {
        // With code 200 the only match stands on the status line itself: "200 rock 1234abcd Artist
        // / Album" loses its code and is then split like a line of a list.
        const QString first = lines.value(0);
        AddMatchLine(first.mid(first.indexOf(u' ') + 1));
    } else if (returnCode_ == 211 || returnCode_ == 210) {
        // 210 (several exact matches, protocol level 4 and up) lists like 211.
        for (int i = 1; i < lines.size(); ++i) {
            if (lines[i] == QLatin1String("."))
                break;
            AddMatchLine(lines[i]);
        }
    }
}

void cFreeDbQueryResponse::AddMatchLine(const QString& line) {
    const int s1 = line.indexOf(u' ');
    if (s1 < 0)
        return;
    Match m;
    m.category = line.left(s1);
    const int s2 = line.indexOf(u' ', s1 + 1);
    if (s2 < 0) {
        m.discId = line.mid(s1 + 1);
    } else {
        m.discId = line.mid(s1 + 1, s2 - s1 - 1);
        if (line.indexOf(u' ', s2 + 1) >= 0)
            m.title = line.mid(s2 + 1);
    }
    matches_.push_back(m);
}

// Matches are numbered from 1 here and in the getters below; a number out of range gives an empty
// string.
QString cFreeDbQueryResponse::Category(int i) const {
    return i >= 1 && i <= MatchCount() ? matches_[size_t(i - 1)].category : QString();
}

QString cFreeDbQueryResponse::DiscID(int i) const {
    return i >= 1 && i <= MatchCount() ? matches_[size_t(i - 1)].discId : QString();
}

QString cFreeDbQueryResponse::DiscTitle(int i) const {
    return i >= 1 && i <= MatchCount() ? matches_[size_t(i - 1)].title : QString();
}

// Artist and Title both split at the first " / ", spaces included: "X/Y / Live / Two" gives "X/Y"
// and "Live / Two". Without a separator the whole text is the title and the artist is empty.
QString cFreeDbQueryResponse::Artist(int i) const {
    const QString t = DiscTitle(i);
    const int sep = t.indexOf(QLatin1String(" / "));
    return sep < 0 ? QString() : t.left(sep);
}

QString cFreeDbQueryResponse::Title(int i) const {
    const QString t = DiscTitle(i);
    const int sep = t.indexOf(QLatin1String(" / "));
    return sep < 0 ? t : t.mid(sep + 3);
}

QString cFreeDbQueryResponse::ReturnCodeDescription() const {
    switch (returnCode_) {
    case 200:
        return QCoreApplication::translate("FreeDb", "找到符合的结果");
    case 202:
        return QCoreApplication::translate("FreeDb", "没有找到符合的唱片结果");
    case 211:
        return QCoreApplication::translate("FreeDb", "找到多个结果");
    case 403:
        return QCoreApplication::translate("FreeDb", "数据库入口有误");
    case 409:
        return QCoreApplication::translate("FreeDb", "CDDB连接错误，请检查用户名与主机名");
    default:
        return QCoreApplication::translate("FreeDb", "未指明的错误");
    }
}

// ---- read reply ----

cFreeDbReadResponse::cFreeDbReadResponse(const QString& response) {
    returnCode_ = StatusCode(response);
    statusLine_ = FirstLine(response);
    // Only 210 is followed by an entry, so after any other code the titles stay empty.
    if (returnCode_ != 210)
        return;
    QString pendingKey, pendingValue;
    // A value is unescaped once all its lines are joined, so an escape sequence cut in two by a
    // line end is still recognised. Trimming comes first, which keeps escaped line breaks at the
    // ends of the value.
    auto flush = [&] {
        if (!pendingKey.isEmpty())
            Apply(pendingKey, Unescape(pendingValue.trimmed()));
        pendingKey.clear();
        pendingValue.clear();
    };
    QStringList comments;
    for (const QString& line : CddbReplyLines(response)) {
        if (line.startsWith(u'.'))
            break;
        if (line.startsWith(u'#')) {
            flush();
            comments << line.mid(1);
            continue;
        }
        const int eq = line.indexOf(u'=');
        // Lines without a keyword end the value being gathered. A status line without an equals
        // sign is passed over here too.
        if (eq <= 0) {
            flush();
            continue;
        }
        const QString key = line.left(eq);
        // A keyword repeated on consecutive lines continues its value.
        if (key == pendingKey) {
            pendingValue += line.mid(eq + 1);
            continue;
        }
        flush();
        pendingKey = key;
        pendingValue = line.mid(eq + 1);
    }
    flush();
    comments_ = comments.join(QStringLiteral("\r\n"));
}

void cFreeDbReadResponse::Apply(const QString& key, const QString& value) {
    // Both lists grow together whichever one is written, so an index valid in one is valid in the
    // other. TTITLE4 arriving first makes both five long, with empty strings in the gaps. Keys
    // count from 0 and the getters from 1, so TTITLE0 is Title(1).
    auto put = [this](std::vector<QString>& list, int n, const QString& v) {
        if (n < 0)
            return;
        if (size_t(n + 1) > titles_.size()) {
            titles_.resize(size_t(n + 1));
            ext_.resize(size_t(n + 1));
        }
        list[size_t(n)] = v;
    };
    if (key.contains(QLatin1String("TTITLE")))
        put(titles_, KeyIndex(key, QStringLiteral("TTITLE")), value);
    else if (key.contains(QLatin1String("EXTT")))
        put(ext_, KeyIndex(key, QStringLiteral("EXTT")), value);
    else if (key.contains(QLatin1String("EXTD")))
        extd_ = value;
    else if (key.contains(QLatin1String("PLAYORDER")))
        playOrder_ = value;
}

QString cFreeDbReadResponse::Title(int i) const {
    return i >= 1 && i <= TrackCount() ? titles_[size_t(i - 1)] : QString();
}

QString cFreeDbReadResponse::ExtendedInfo(int i) const {
    return i >= 1 && i <= TrackCount() ? ext_[size_t(i - 1)] : QString();
}

QString cFreeDbReadResponse::ReturnCodeDescription() const {
    switch (returnCode_) {
    case 210:
        return QCoreApplication::translate("FreeDb", "找到CDDB数据库入口");
    case 401:
        return QCoreApplication::translate("FreeDb", "没有CDDB入口");
    case 402:
        return QCoreApplication::translate("FreeDb", "服务器错误");
    case 403:
        return QCoreApplication::translate("FreeDb", "数据库入口有误");
    case 409:
        return QCoreApplication::translate("FreeDb", "CDDB登入错误,请检查用户名与主机名");
    default:
        return QCoreApplication::translate("FreeDb", "未指明错误");
    }
}

// ---- client ----

cFreeDB::cFreeDB(QObject* parent) : QObject(parent), net_(new QNetworkAccessManager(this)) {
    // These defaults hold until LoadSettings replaces them. The host name gets a fallback because
    // it is one of the four fields of the hello parameter.
    Server = settings::kDefaultFreeDbServer + u'/';
    UserName = qEnvironmentVariable("USER", QStringLiteral("sonvale"));
    UserHost = QHostInfo::localHostName();
    if (UserHost.isEmpty())
        UserHost = QStringLiteral("localhost");
    AgentName = settings::kDefaultClientName;
    AgentVersion = settings::kDefaultClientVersion;
    deadline_.setSingleShot(true);
    // The timer and the reply's finished signal both lead to Finish; whichever comes first clears
    // reply_, and the other then does nothing.
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (reply_)
            Finish(reply_, QCoreApplication::translate("FreeDb", "服务器在 %1 秒内没有答复")
                               .arg((TimeoutMs + 999) / 1000));
    });
}

// Abort emits nothing, so no CommandReady goes out during destruction.
cFreeDB::~cFreeDB() {
    Abort();
}

void cFreeDB::LoadSettings(const QString& generalIni) {
    // An empty or absent entry leaves the current value alone, so the section may be partly
    // filled.
    auto read = [&](const QString& key, QString& target) {
        const QString v = ReadIniValue(settings::kFreeDB, key, generalIni).trimmed();
        if (!v.isEmpty())
            target = v;
    };
    read(settings::kFreeDbServer, Server);
    read(settings::kFreeDbUser, UserName);
    read(settings::kFreeDbHost, UserHost);
    read(settings::kFreeDbClientName, AgentName);
    read(settings::kFreeDbClientVersion, AgentVersion);
}

// Works on UTF-8 bytes: "cddb read" becomes "cddb+read", and é becomes %C3%A9. A plus sign in a
// value turns into %2B, so it cannot be taken for a space or a field separator.
QString cFreeDB::Encode(const QString& value) {
    static const char* hex = "0123456789ABCDEF";
    QString out;
    for (const char ch : value.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '.')
            out += QChar(b);
        else if (b == ' ')
            out += u'+';
        else if (b >= 123 && b <= 125)
            continue; // braces and the vertical bar are left out
        else
            out += QStringLiteral("%") + QChar(hex[b >> 4]) + QChar(hex[b & 15]);
    }
    return out;
}

QString cFreeDB::RequestAddress() const {
    QString server = Server;
    if (!server.endsWith(u'/'))
        server += u'/';
    // The bare plus signs separate user, host, client name and version, which is why each part is
    // encoded by itself. Protocol level 6 asks for UTF-8 replies, which DecodeReply tries first.
    return server + Url + QStringLiteral("?cmd=") + Encode(Command) + QStringLiteral("&hello=") +
           Encode(UserName) + u'+' + Encode(UserHost) + u'+' + Encode(AgentName) + u'+' +
           Encode(AgentVersion) + QStringLiteral("&proto=6");
}

void cFreeDB::start() {
    // A client carries one request at a time; starting another drops the pending one without a
    // signal.
    Abort();
    response_.clear();
    transportError_.clear();
    // The address is already percent-encoded, so it is parsed as such and not encoded a second
    // time.
    const QUrl url = QUrl::fromEncoded(RequestAddress().toLatin1(), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, AgentName + u'/' + AgentVersion);
    reply_ = net_->get(request);
    submitted_ = true;
    QNetworkReply* r = reply_;
    connect(r, &QNetworkReply::finished, this, [this, r] {
        if (r == reply_)
            Finish(r, r->error() == QNetworkReply::NoError ? QString() : r->errorString());
    });
    deadline_.start(TimeoutMs);
}

// Ends a request for both the timer and the finished signal, and leaves either a response or a
// transport error, never both.
void cFreeDB::Finish(QNetworkReply* reply, const QString& transportError) {
    deadline_.stop();
    // Cleared before abort below, which emits finished at once: the handler then sees a reply that
    // is no longer current and does not enter Finish again.
    reply_ = nullptr;
    submitted_ = false;
    // Still running means the deadline called; a reply that has finished by itself is not running.
    const bool timedOut = reply->isRunning();
    if (timedOut)
        reply->abort();
    // A server that refuses may answer with an HTTP error and its reason in the body.
    response_ = timedOut ? QString() : DecodeReply(reply->readAll());
    // Any text from the server outranks the network error, since it can hold a CDDB status line
    // that says more.
    transportError_ = response_.isEmpty() ? transportError : QString();
    if (response_.isEmpty() && transportError_.isEmpty())
        transportError_ = QCoreApplication::translate("FreeDb", "服务器没有答复");
    // Deleted later because this may run inside the reply's own signal.
    reply->deleteLater();
    // Comes last, with the state already reset, because a listener may start the next command from
    // its slot, as cCddbLookup::Read does.
    emit CommandReady();
}

void cFreeDB::Abort() {
    deadline_.stop();
    if (!reply_)
        return;
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    submitted_ = false;
    // Disconnected first, since abort would otherwise deliver finished to this object.
    r->disconnect(this);
    r->abort();
    r->deleteLater();
}

// ---- the lookup sequence ----

QString LookupFailureMessage(const cFreeDbQueryResponse& query, const QString& transportError) {
    QString message =
        QCoreApplication::translate("FreeDb", "查找唱片信息失败： %1").arg(query.ReturnCodeDescription());
    // The network's reason is preferred to the server's line. For 202 the line is left out, as the
    // description already says that nothing matched.
    if (!transportError.isEmpty())
        message += QCoreApplication::translate("FreeDb", "（%1）").arg(transportError);
    else if (!query.StatusLine().isEmpty() && query.ReturnCode() != 202)
        message += QCoreApplication::translate("FreeDb", "（服务器答复：%1）").arg(query.StatusLine());
    return message;
}

// The client is held by reference and has to outlive the lookup.
cCddbLookup::cCddbLookup(cFreeDB& client, QObject* parent) : QObject(parent), client_(client) {
    connect(&client_, &cFreeDB::CommandReady, this, &cCddbLookup::OnReply);
}

void cCddbLookup::Start(const QString& queryCommand, MatchChooser chooser) {
    // A lookup still under way reports itself as cancelled before its result is cleared for the
    // new one.
    Abort();
    chooser_ = std::move(chooser);
    result_ = LookupResult();
    step_ = Step::Query;
    client_.Command = queryCommand;
    client_.start();
}

void cCddbLookup::Abort() {
    if (step_ == Step::Idle)
        return;
    // The client's own Abort is silent, so this class emits finished itself; someone waiting on
    // it, such as LookupDisc, is always released.
    client_.Abort();
    result_.ok = false;
    result_.cancelled = true;
    Finish();
}

void cCddbLookup::Finish() {
    // Idle is set before the signal, so a listener can call Start from its slot without cancelling
    // the lookup that has just ended.
    step_ = Step::Idle;
    emit finished(result_);
}

void cCddbLookup::OnReply() {
    if (step_ == Step::Query) {
        result_.query = client_.QueryResponse();
        const cFreeDbQueryResponse& q = result_.query;
        if (q.MatchCount() == 0) {
            // Set only for a list code that came with no entries and no transport error. Other
            // replies without a match, 202 among them, get the failure message.
            result_.nothingFound =
                (q.ReturnCode() == 211 || q.ReturnCode() == 210) && client_.TransportError().isEmpty();
            if (result_.nothingFound)
                result_.message = QCoreApplication::translate("FreeDb", "没有找到合适的唱片信息。");
            else
                result_.message = LookupFailureMessage(q, client_.TransportError());
            Finish();
            return;
        }
        if (q.MatchCount() == 1) {
            Read(1);
            return;
        }
        // Set before the chooser runs, because Choose ignores calls in any other step. Without a
        // chooser the lookup rests here until someone answers matchesFound by calling Choose.
        step_ = Step::Choosing;
        if (chooser_)
            Choose(chooser_(q));
        else
            emit matchesFound(q);
        return;
    }
    if (step_ != Step::Read)
        return;
    const cFreeDbReadResponse r = client_.ReadResponse();
    for (int i = 1; i <= r.TrackCount(); ++i)
        result_.titles.push_back(r.Title(i));
    if (r.ReturnCode() != 210) {
        // The names found by the query still stand; the titles stay as they are.
        result_.message =
            QCoreApplication::translate("FreeDb", "读取唱片信息失败： %1").arg(r.ReturnCodeDescription());
        if (!client_.TransportError().isEmpty())
            result_.message += QCoreApplication::translate("FreeDb", "（%1）").arg(client_.TransportError());
        else if (!r.StatusLine().isEmpty())
            result_.message +=
                QCoreApplication::translate("FreeDb", "（服务器答复：%1）").arg(r.StatusLine());
    }
    // Also true when the read failed, so a result can be ok and still carry a message.
    result_.ok = true;
    Finish();
}

void cCddbLookup::Choose(int match) {
    if (step_ != Step::Choosing)
        return;
    // A number outside the list, such as 0, means that the user chose none.
    if (match < 1 || match > result_.query.MatchCount()) {
        result_.cancelled = true;
        Finish();
        return;
    }
    Read(match);
}

void cCddbLookup::Read(int match) {
    const cFreeDbQueryResponse& q = result_.query;
    // The names are stored before the read is sent, so they survive its failure.
    result_.artist = q.Artist(match);
    result_.album = q.Title(match);
    result_.category = q.Category(match);
    result_.discId = q.DiscID(match);
    step_ = Step::Read;
    client_.Command = QStringLiteral("cddb read ") + result_.category + u' ' + result_.discId;
    client_.start();
}

// Blocks in a local event loop until finished arrives. A chooser is always passed on, since
// without one several matches would leave the lookup waiting for a Choose that nobody calls.
LookupResult LookupDisc(cFreeDB& client, const QString& queryCommand, const MatchChooser& choose) {
    cCddbLookup lookup(client);
    LookupResult result;
    QEventLoop loop;
    QObject::connect(&lookup, &cCddbLookup::finished, &loop, [&](const LookupResult& r) {
        result = r;
        loop.quit();
    });
    // Without a chooser the first match is taken, as before.
    lookup.Start(queryCommand, choose ? choose : MatchChooser([](const cFreeDbQueryResponse&) { return 1; }));
    // The loop is entered only while the lookup runs: a quit issued before exec has no effect, and
    // the wait would not end.
    if (lookup.Running())
        loop.exec();
    return result;
}

} // namespace sonvale
