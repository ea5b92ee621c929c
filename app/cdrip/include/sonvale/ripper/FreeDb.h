#pragma once
// The CDDB client: one command at a time as an HTTP GET, the reply announced
// by CommandReady; and the parsers of the "cddb query" and "cddb read" replies.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace sonvale {

// Splits a reply into lines at CR LF, LF or CR.
QStringList CddbReplyLines(const QString& reply);

class cFreeDbQueryResponse {
public:
    explicit cFreeDbQueryResponse(const QString& response = QString());
    int ReturnCode() const { return returnCode_; }
    int MatchCount() const { return static_cast<int>(matches_.size()); }
    // 1-based match index; out of range gives an empty text.
    QString Category(int matchIndex) const;
    QString DiscID(int matchIndex) const;
    QString DiscTitle(int matchIndex) const;
    QString Artist(int matchIndex) const;
    QString Title(int matchIndex) const;
    QString ReturnCodeDescription() const;
    // The reply's first line as the server sent it (shown when a lookup fails).
    QString StatusLine() const { return statusLine_; }

private:
    struct Match {
        QString category, discId, title;
    };
    void AddMatchLine(const QString& line);
    int returnCode_ = 500;
    QString statusLine_;
    std::vector<Match> matches_;
};

class cFreeDbReadResponse {
public:
    explicit cFreeDbReadResponse(const QString& response = QString());
    int ReturnCode() const { return returnCode_; }
    int TrackCount() const { return static_cast<int>(titles_.size()); }
    QString Title(int trackIndex) const;        // 1-based
    QString ExtendedInfo(int trackIndex) const; // 1-based
    QString ExtendedDiskInfo() const { return extd_; }
    QString PlayOrder() const { return playOrder_; }
    QString Comments() const { return comments_; }
    QString ReturnCodeDescription() const;
    QString StatusLine() const { return statusLine_; }

private:
    void Apply(const QString& key, const QString& value);
    int returnCode_ = 500;
    QString statusLine_;
    std::vector<QString> titles_, ext_;
    QString extd_, playOrder_, comments_;
};

class cFreeDB : public QObject {
    Q_OBJECT
public:
    explicit cFreeDB(QObject* parent = nullptr);
    ~cFreeDB() override;

    // Connection settings; the defaults come from section FreeDB of General.ini
    // when LoadSettings is called, else from the built-in defaults.
    QString Server; // scheme and host, ending in "/"
    QString Url = QStringLiteral("~cddb/cddb.cgi");
    QString UserName;
    QString UserHost;
    QString AgentName;
    QString AgentVersion = QStringLiteral("1.0");
    QString Command;
    // How long a lookup waits for its reply before it ends as failed.
    int TimeoutMs = 20000;

    // Reads the FreeDB section of the given General.ini (missing keys keep the defaults).
    void LoadSettings(const QString& generalIni);

    QString Response() const { return response_; }
    bool CommandSubmitted() const { return submitted_; }
    // Why the last request brought no reply (network error, time limit); empty otherwise.
    QString TransportError() const { return transportError_; }
    cFreeDbQueryResponse QueryResponse() const { return cFreeDbQueryResponse(response_); }
    cFreeDbReadResponse ReadResponse() const { return cFreeDbReadResponse(response_); }

    // The complete request address for Command.
    QString RequestAddress() const;
    // Encodes a value for the address, byte by byte of its UTF-8 form.
    static QString Encode(const QString& value);

    void start();
    void Abort();

signals:
    void CommandReady();

private:
    void Finish(QNetworkReply* reply, const QString& transportError);
    QNetworkAccessManager* net_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    QString response_;
    QString transportError_;
    bool submitted_ = false;
};

// The query-then-read sequence of a lookup, window-free: the chooser picks a
// match when there are several (1-based; 0 cancels).
struct LookupResult {
    bool ok = false; // a match was chosen and read
    bool cancelled = false;
    bool nothingFound = false; // the server answered and knows no such disc (not a failure)
    QString message;           // the failure message, empty on success
    QString artist, album, category, discId;
    std::vector<QString> titles; // by track index, 1-based in the reply (titles[0] is track 1)
    cFreeDbQueryResponse query;
};
using MatchChooser = std::function<int(const cFreeDbQueryResponse&)>;

// The query-then-read sequence as steps driven by the client's replies: it runs
// no event loop of its own, so a window stays responsive and can abort it at
// any point. Lives on the thread of the client.
class cCddbLookup : public QObject {
    Q_OBJECT
public:
    explicit cCddbLookup(cFreeDB& client, QObject* parent = nullptr);

    // Sends the query. When several matches come back, chooser (if given)
    // answers at once; without one, matchesFound is emitted and the caller
    // answers later with Choose.
    void Start(const QString& queryCommand, MatchChooser chooser = {});
    // 1-based match; anything else cancels the lookup.
    void Choose(int match);
    // Stops at any step; finished follows with cancelled set.
    void Abort();
    bool Running() const { return step_ != Step::Idle; }

signals:
    void matchesFound(const sonvale::cFreeDbQueryResponse& query);
    // The last signal of a lookup.
    void finished(const sonvale::LookupResult& result);

private:
    enum class Step { Idle, Query, Choosing, Read };
    void OnReply();
    void Read(int match);
    void Finish();
    cFreeDB& client_;
    MatchChooser chooser_;
    Step step_ = Step::Idle;
    LookupResult result_;
};

// For the terminal tools, which have no event loop running: runs the lookup
// and waits for it.
LookupResult LookupDisc(cFreeDB& client, const QString& queryCommand, const MatchChooser& choose);

// "查找唱片信息失败： " + description, with the server's own words when it refused.
QString LookupFailureMessage(const cFreeDbQueryResponse& query, const QString& transportError);

} // namespace sonvale

Q_DECLARE_METATYPE(sonvale::cFreeDbQueryResponse)
Q_DECLARE_METATYPE(sonvale::LookupResult)
