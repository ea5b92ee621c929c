#pragma once
// A loopback HTTP server for CDDB tests: records each request target and
// answers with the body its handler gives (an empty body: no answer ever).
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>

namespace sonvale::testing {

// Answers each GET with the body the handler gives for its target; an empty
// body means the reply never comes.
class CddbTestServer : public QObject {
public:
    std::function<QByteArray(const QByteArray& target)> handler;
    QList<QByteArray> targets;

    CddbTestServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { OnData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

private:
    void OnData(QTcpSocket* s) {
        QByteArray& buf = pending_[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        const QByteArray requestLine = buf.left(buf.indexOf("\r\n"));
        const QList<QByteArray> parts = requestLine.split(' ');
        const QByteArray target = parts.value(1);
        targets << target;
        pending_.erase(s);
        const QByteArray body = handler ? handler(target) : QByteArray();
        if (body.isEmpty())
            return; // never answers
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

} // namespace sonvale::testing
