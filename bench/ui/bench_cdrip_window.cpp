// The CD ripping window stays responsive: a CDDB lookup against a server that
// answers each request after 3 seconds, then a rip of a 3-track image to MP3
// read twice (test and copy) and checked against an AccurateRip database on the
// same slow server, while a 10 ms timer on the window's thread records the
// longest gap between its ticks.
#include "DiscImageFixture.h"
#include "brelkit/MessageService.h"
#include "sonvale/cdrip/AccurateRip.h"
#include "sonvale/cdrip/ui/frmCDRip.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/ripper/VerifyDisc.h"
#include "sonvale/ui/Shell.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A CDDB server that takes its time: every answer comes 3 s after the request.
class SlowCddbServer : public QObject {
public:
    QByteArray database; // the answer to an AccurateRip request
    SlowCddbServer() {
        // Port 0 lets the system pick a free port; Base() reads the chosen one back for the
        // settings.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { OnData(s); });
        });
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

private:
    void OnData(QTcpSocket* s) {
        // A request can arrive in pieces, so bytes gather until the blank line that ends the HTTP
        // headers. The one buffer is shared by all connections, so requests must not overlap.
        buf_ += s->readAll();
        if (!buf_.contains("\r\n\r\n"))
            return;
        // The second word of the request line is the target. The plus signs are turned into
        // spaces, so "cmd=cddb+query" matches "cddb query" below.
        const QByteArray target = QByteArray::fromPercentEncoding(buf_.split(' ').value(1)).replace('+', ' ');
        buf_.clear();
        // The target alone picks the answer: the database bytes, one match for a query, or, for
        // anything else, the entry with three titles.
        const QByteArray body =
            target.contains("dBAR-") ? database
            : target.contains("cddb query")
                ? QByteArray("200 misc 12345678 歌手 / 专辑\r\n")
                : QByteArray("210 misc 12345678\r\nTTITLE0=一\r\nTTITLE1=二\r\nTTITLE2=三\r\n.\r\n");
        // The server lives on the window's thread, so the delay is a timer and not a sleep, which
        // would itself show up as a gap. With the socket as context, the timer is dropped if the
        // socket goes first.
        QTimer::singleShot(3000, s, [s, body] {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // The connection closes only after the pending bytes have been written.
            s->disconnectFromHost();
        });
    }
    QTcpServer server_;
    QByteArray buf_;
};

struct Gaps {
    std::vector<qint64> ns;
    double MaxMs() const { return ns.empty() ? 0 : *std::max_element(ns.begin(), ns.end()) / 1e6; }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // A private program folder with the plug-in, the profile list, the image and the server.
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/");
    const QString bin = QStringLiteral(SONVALE_BENCH_BIN_DIR "/");
    QFile::copy(bin + QStringLiteral("WAVStream.dll"), root + QStringLiteral("WAVStream.dll"));
    QDir().mkpath(root + QStringLiteral("plugins"));
    for (const QString& f : QDir(bin + QStringLiteral("plugins")).entryList(QDir::Files))
        QFile::copy(bin + QStringLiteral("plugins/") + f, root + QStringLiteral("plugins/") + f);
    // At 75 sectors a second each track lasts 30 seconds.
    const sonvale::testing::DiscImage img =
        sonvale::testing::MakeDiscImage(root + QStringLiteral("disc"), {75 * 30, 75 * 30, 75 * 30});
    sonvale::WriteIniValue(QStringLiteral("Images"), QStringLiteral("Image1"),
                           QStringLiteral("disc/disc.cue"), root + sonvale::settings::kCdripIni);
    SlowCddbServer server;
    sonvale::WriteIniValue(sonvale::settings::kFreeDB, sonvale::settings::kFreeDbServer, server.Base(),
                           root + sonvale::settings::kGeneralIni);
    // The disc's database file: every track's checksums as they are.
    const sonvale::cdrip::AccurateRipDisc ids = sonvale::AccurateRipIdsOf(sonvale::cdrip::CdToc::Read(
        std::make_shared<sonvale::cdrip::DiscSource>(sonvale::cdrip::DiscSource{img.cueFile, true})));
    // Appends the value with its lowest byte first: 0x01020304 is stored as 04 03 02 01.
    auto u32 = [&server](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            server.database.append(char((v >> (8 * i)) & 0xFF));
    };
    // The header is the track count in one byte and three 4-byte ids, 13 bytes. Each track then
    // adds one byte and two 4-byte checksums, so three tracks make 13 + 3 * 9 = 40 bytes. The ids
    // come from the same cue file that the window rips, so both sides describe one disc.
    server.database.append(char(img.trackPcm.size()));
    u32(ids.id1);
    u32(ids.id2);
    u32(ids.cddb);
    for (size_t t = 0; t < img.trackPcm.size(); ++t) {
        // Four bytes hold one 16-bit stereo sample, hence the division. The two flags mark the
        // first and the last track of the disc.
        sonvale::cdrip::AccurateRipChecksum sum(img.trackPcm[t].size() / 4, t == 0,
                                                t + 1 == img.trackPcm.size());
        sum.Add(reinterpret_cast<const unsigned char*>(img.trackPcm[t].constData()),
                size_t(img.trackPcm[t].size()));
        server.database.append(char(9));
        u32(sum.V2());
        u32(sum.Frame450());
    }
    sonvale::WriteIniValue(sonvale::settings::kAccurateRip, sonvale::settings::kAccurateRipServer,
                           server.Base() + QStringLiteral("accuraterip/"),
                           root + sonvale::settings::kGeneralIni);
    sonvale::WriteIniValue(sonvale::settings::kRip, sonvale::settings::kRipTestAndCopy, QStringLiteral("1"),
                           root + sonvale::settings::kGeneralIni);
    sonvale::SetShellProgramFolder(root);
    brelkit::RecordingMessageService boxes; // boxes must not wait for a click
    brelkit::SetMessageService(&boxes);

    auto* w = new sonvale::frmCDRip;
    w->labOutPath->setText(root + QStringLiteral("out/"));
    w->show();
    const int image = w->cboDrives->findText(QStringLiteral("[镜像] disc.cue"));
    if (image < 0) {
        std::fprintf(stderr, "the image of cdrip.ini is not listed\n");
        return 2;
    }
    w->cboDrives->setCurrentIndex(image);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it is
    // emitted here by hand.
    emit w->cboDrives->activated(image);

    QElapsedTimer clock, run;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    qint64 last = -1;
    // Points at the list that receives the gaps; while it is null, ticks only move the time of the
    // last tick forward.
    Gaps* phase = nullptr;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The very first tick has no predecessor and just sets the starting point.
        if (last >= 0 && phase)
            phase->ns.push_back(now - last);
        last = now;
    });
    clock.start();
    tick.start();
    // Sleeps until an event comes and then looks at the flag again. The running 10 ms timer keeps
    // waking it, so the timer may stop only after the last wait.
    auto waitFor = [&](bool& flag) {
        while (!flag)
            app.processEvents(QEventLoop::WaitForMoreEvents);
    };

    Gaps lookupGaps, ripGaps;
    bool looked = false, ripped = false;
    // Connected before the clicks, so a signal sent during a click is not missed.
    QObject::connect(w, &sonvale::frmCDRip::lookupFinished, [&] { looked = true; });
    QObject::connect(w, &sonvale::frmCDRip::ripFinished, [&] { ripped = true; });

    phase = &lookupGaps;
    run.start();
    w->cmdQueryCDDB->click();
    waitFor(looked);
    const double lookupSeconds = run.elapsed() / 1000.0;

    // The last tick of the lookup stays the reference, so time that the click on the rip button
    // holds the thread counts as a rip gap.
    phase = &ripGaps;
    run.restart();
    w->cmbRip->click();
    waitFor(ripped);
    const double ripSeconds = run.elapsed() / 1000.0;
    tick.stop();
    // entryList does not descend into subfolders, so the output folder and the artist and album
    // folder are counted separately. The folder names are those in the server's query answer. All
    // files count, the log included.
    const int files = QDir(root + QStringLiteral("out")).entryList(QDir::Files).size() +
                      QDir(root + QStringLiteral("out/歌手/专辑")).entryList(QDir::Files).size();
    // What the log says of the database's verdicts.
    QFile log(root + QStringLiteral("out/歌手/专辑/专辑.log"));
    const QByteArray logText = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    // Stays at -1 when the log could not be opened or has no summary, and "(none)" is printed
    // then.
    const qsizetype at = logText.indexOf("Summary");
    // The window goes while the recording message service is still installed, and the service is
    // uninstalled before the local object behind it ends.
    delete w;
    brelkit::SetMessageService(nullptr);

    std::printf("lookup (server answers after 3 s, twice): %.2f s, longest gap %.1f ms\n", lookupSeconds,
                lookupGaps.MaxMs());
    std::printf("rip of 3 x 30 s to MP3, test and copy, AccurateRip: %.2f s, %d files, longest gap %.1f ms\n",
                ripSeconds, files, ripGaps.MaxMs());
    std::printf("log: %s\n", at < 0
                                 ? "(none)"
                                 : logText.mid(at, logText.indexOf("SHA-256") - at).simplified().constData());
    std::printf("last box: %s\n", boxes.boxes.empty() ? "(none)" : qPrintable(boxes.boxes.back().text));
    // Both phases must stay under the limit: a longest gap of 49.9 ms gives 0, one of 50.0 ms
    // gives 1. Exit code 2 is kept for an image that is not listed.
    return std::max(lookupGaps.MaxMs(), ripGaps.MaxMs()) < 50.0 ? 0 : 1;
}
