/*
 * Provides the timing, fading and hand-over pieces used when the program starts. SplashFade is a
 * plain state machine without timer or window: its caller feeds it ticks and close requests and
 * carries out the returned action. The copy that holds the lock opens a mailbox beside it; a later
 * copy sends its file list there and waits for a one-byte confirmation, and the mailbox passes the
 * list on as a signal. Both ends must use the same stream version and confirmation byte.
 */
#include "sonvale/shell/Startup.h"

#include "brelkit/MessageService.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace sonvale {

void SetFormAlpha(QWidget* form, int alpha) {
    // The cast wraps outside 0-255: 256 would become 0 and hide the window.
    if (form)
        form->setWindowOpacity(static_cast<std::uint8_t>(alpha) / 255.0);
}

double SecondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

// Started at 86399.5 and read at 0.7, the result is 0.7 + 86400 - 86399.5 = 1.2 seconds.
double ElapsedSeconds(double start, double now) {
    return now < start ? now + 86400.0 - start : now - start;
}

void Delay(double seconds, const std::function<double()>& clock) {
    const double start = clock();
    if (ElapsedSeconds(start, clock()) > seconds)
        return;
    // A timer-driven wait: the clock is read every few milliseconds while events run.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ElapsedSeconds(start, clock()) > seconds)
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// From 0 the 31st tick gives 248; the 32nd reaches 256, is capped at 255 and asks for the hold.
// Going down, 255 passes 247 and reaches 7 after 31 ticks, and the 32nd falls to -1, which is
// stored as 0 and ends the fade.
SplashFade::Step SplashFade::tick() {
    if (fadingIn_) {
        alpha_ += 8;
        if (alpha_ > 254) {
            alpha_ = 255; // stored, not applied
            return {Action::HoldThenClose, alpha_};
        }
        return {Action::Apply, alpha_};
    }
    alpha_ -= 8;
    if (alpha_ > 0)
        return {Action::Apply, alpha_};
    alpha_ = 0;
    finished_ = true;
    return {Action::FinishAndClose, alpha_};
}

bool SplashFade::closeRequest() {
    if (finished_)
        return true;
    // The level is kept, so a close at 80 during the fade-in goes on with 72.
    fadingIn_ = false;
    return false;
}

// The old window stays loaded until the new one is shown, and an unset step is skipped. When
// beforeLoad returns false the remaining steps, both unloads included, do not run.
void RunWindowSwitch(const SwitchSteps& s) {
    if (s.showWait)
        s.showWait();
    if (s.hideOld)
        s.hideOld();
    if (s.beforeLoad && !s.beforeLoad())
        return;
    if (s.loadShowNew)
        s.loadShowNew();
    if (s.unloadOld)
        s.unloadOld();
    if (s.unloadWait)
        s.unloadWait();
}

namespace {

QString RuntimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

constexpr char kMailboxAck = 1;

} // namespace

QString SingleInstanceGuard::DefaultLockPath() {
    return RuntimeFolder() + QStringLiteral("/sonvale5-main.lock");
}

SingleInstanceGuard::SingleInstanceGuard(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath)) {
    lock_->setStaleLockTime(0); // a lock left by a crashed copy is taken over (its process is gone)
    // A wait of 0 makes this fail at once when another live copy holds the lock.
    acquired_ = lock_->tryLock(0);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString InstanceMailbox::DefaultSocketPath() {
    return RuntimeFolder() + QStringLiteral("/sonvale5-main.socket");
}

InstanceMailbox::InstanceMailbox(const QString& socketPath, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    // Only the lock's holder makes a mailbox, so a socket file left by a crashed copy can go.
    QLocalServer::removeServer(socketPath);
    // Has to come before listen, since the option is applied when the socket is created.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(socketPath))
        connect(server_, &QLocalServer::newConnection, this, &InstanceMailbox::onConnection);
}

InstanceMailbox::~InstanceMailbox() = default;

bool InstanceMailbox::listening() const {
    return server_->isListening();
}

void InstanceMailbox::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.setVersion(QDataStream::Qt_6_0);
            // The list may arrive in pieces. A failed commit rewinds the socket, and the next
            // readyRead reads again from the start of the list.
            in.startTransaction();
            QStringList files;
            in >> files;
            if (!in.commitTransaction())
                return; // the rest is still on its way
            // Confirm first: the sender may end while the files are being shown here.
            socket->write(&kMailboxAck, 1);
            socket->flush();
            emit filesReceived(files);
        });
    }
}

bool InstanceMailbox::Send(const QStringList& files, const QString& socketPath, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // All waits share one budget: with 5000 ms and 1200 used, the next gets 3800. The floor of 1
    // keeps an overrun from reaching -1, which Qt takes as no limit.
    auto left = [&] { return std::max(1, timeoutMs - int(clock.elapsed())); };
    QLocalSocket socket;
    // The running copy opens its mailbox right after taking the lock: one that is just starting
    // may not listen yet.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(left()))
            break;
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << files;
    socket.write(message);
    if (!socket.waitForBytesWritten(left()))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(left()))
            return false;
    char ack = 0;
    return socket.getChar(&ack) && ack == kMailboxAck;
}

QStringList FilesFromArguments(const QStringList& arguments) {
    QStringList files;
    // Index 0 is the program's own name. Relative paths are resolved against the current folder,
    // so this has to happen in the process that was given them, before Send.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.isEmpty())
            continue;
        const QString local = a.startsWith(QLatin1String("file:")) ? QUrl(a).toLocalFile() : a;
        files << QFileInfo(local).absoluteFilePath();
    }
    return files;
}

void ShowAlreadyRunningBox() {
    brelkit::ShowBox(nullptr, QCoreApplication::translate("Startup", "提醒您: Sonvale 5.0已经在运行了."),
                     QCoreApplication::translate("Startup", "软件已经在运行"), brelkit::BoxIcon::Information);
}

} // namespace sonvale
