#pragma once
// A loopback HTTP server for the web service tests (AccurateRip, MusicBrainz,
// cover art), on a thread of its own so a test may block (in a rip, in a
// child process) while it answers. Each GET gets what the handler gives for
// its target: a status, headers and a body, or no answer at all. It keeps
// every request's target, User-Agent and arrival time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace sonvale::testing {

class ArTestServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool silent = false; // never answers
        QByteArray contentType = "application/octet-stream";
        QByteArray headers; // further header lines, each ending in CR LF
    };
    using Handler = std::function<Reply(const QByteArray& target)>;

    explicit ArTestServer(Handler handler) : handler_(std::move(handler)) {
        clock_.start();
        thread_ = std::thread([this] { Serve(); });
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return port_ != 0; });
    }
    ~ArTestServer() {
        QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
        thread_.join();
    }
    // Ends in "/accuraterip/", as the public server's address does.
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/accuraterip/").arg(port_); }
    QList<QByteArray> Targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    QList<QByteArray> Agents() const {
        std::lock_guard lock(mutex_);
        return agents_;
    }
    // Milliseconds from the server's start to each request.
    QList<qint64> Times() const {
        std::lock_guard lock(mutex_);
        return times_;
    }
    QString Root() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

private:
    void Serve() {
        QEventLoop loop;
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        std::map<QTcpSocket*, QByteArray> pending;
        QObject::connect(&server, &QTcpServer::newConnection, &loop, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, &loop, [&, s] { OnData(s, pending); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        {
            std::lock_guard lock(mutex_);
            loop_ = &loop;
            port_ = server.serverPort();
        }
        ready_.notify_all();
        loop.exec();
    }
    void OnData(QTcpSocket* s, std::map<QTcpSocket*, QByteArray>& pending) {
        QByteArray& buf = pending[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        const QByteArray head = buf.left(buf.indexOf("\r\n\r\n"));
        pending.erase(s);
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray target = lines.value(0).split(' ').value(1);
        QByteArray agent;
        for (const QByteArray& l : lines)
            if (l.toLower().startsWith("user-agent:"))
                agent = l.mid(11).trimmed();
        {
            std::lock_guard lock(mutex_);
            targets_ << target;
            agents_ << agent;
            times_ << clock_.elapsed();
        }
        const Reply r = handler_(target);
        if (r.silent)
            return;
        s->write("HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") +
                 "\r\nContent-Type: " + r.contentType + "\r\n" + r.headers +
                 "Connection: close\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n" +
                 r.body);
        s->disconnectFromHost();
    }

    Handler handler_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    QEventLoop* loop_ = nullptr;
    quint16 port_ = 0;
    QList<QByteArray> targets_, agents_;
    QList<qint64> times_;
    QElapsedTimer clock_;
};

// A database file: each pressing's header, then per track its confidence,
// checksum and sector-450 checksum, all little-endian.
inline QByteArray
DbarFile(const std::vector<std::tuple<uint32_t, uint32_t, uint32_t,
                                      std::vector<std::tuple<int, uint32_t, uint32_t>>>>& pressings) {
    QByteArray b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    for (const auto& [id1, id2, cddb, tracks] : pressings) {
        b.append(char(tracks.size()));
        u32(id1);
        u32(id2);
        u32(cddb);
        for (const auto& [confidence, crc, f450] : tracks) {
            b.append(char(confidence));
            u32(crc);
            u32(f450);
        }
    }
    return b;
}

} // namespace sonvale::testing
