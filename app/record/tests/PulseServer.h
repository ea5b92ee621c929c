#pragma once
// A PulseAudio server of the test's own, on a private socket with one null
// sink, and tones played into that sink: what its monitor records is known.
#include "sonvale/record/Devices.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace sonvale::record::testing {

using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr char kSink[] = "sonvale_test";

// A PulseAudio server on a private socket with one null sink; killed with the fixture.
class PulseServer {
public:
    // Empty when it runs; else why not.
    QString Start() {
        const QString binary = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (binary.isEmpty())
            return QStringLiteral("no pulseaudio program is installed");
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        QFile conf(dir_.filePath(QStringLiteral("server.pa")));
        if (!conf.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the server's configuration");
        conf.write(QStringLiteral("load-module module-null-sink sink_name=%1 rate=%2 channels=2\n"
                                  "load-module module-native-protocol-unix auth-anonymous=1 socket=%3\n")
                       .arg(QLatin1String(kSink))
                       .arg(kRate)
                       .arg(Socket())
                       .toUtf8());
        conf.close();
        const QByteArray bin = QFile::encodeName(binary);
        const QByteArray confName = QFile::encodeName(conf.fileName());
        const QByteArray home = QFile::encodeName(dir_.path());
        pid_ = ::fork();
        if (pid_ == 0) {
            // Its cookie, runtime and state files stay in the test's folder.
            ::setenv("HOME", home.constData(), 1);
            ::setenv("XDG_CONFIG_HOME", home.constData(), 1);
            ::setenv("XDG_RUNTIME_DIR", home.constData(), 1);
            ::setenv("PULSE_RUNTIME_PATH", home.constData(), 1);
            ::setenv("PULSE_STATE_PATH", home.constData(), 1);
            const QByteArray log = home + "/server.log";
            if (!std::freopen(log.constData(), "w", stderr))
                ::_exit(126);
            ::execl(bin.constData(), "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                    "--system=false", "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "-F",
                    confName.constData(), nullptr);
            ::_exit(127);
        }
        if (pid_ < 0)
            return QStringLiteral("cannot start pulseaudio");
        for (int i = 0; i < 200; ++i) {
            try {
                ListCaptureDevices(Address());
                return {};
            } catch (const std::exception&) {
                std::this_thread::sleep_for(50ms);
            }
        }
        return QStringLiteral("pulseaudio did not answer on its socket");
    }
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // SIGSTOP freezes the server as a hung one would be; SIGCONT wakes it.
    void Signal(int sig) {
        if (pid_ > 0)
            ::kill(pid_, sig);
    }
    ~PulseServer() { Kill(); }
    QString Socket() const { return dir_.filePath(QStringLiteral("native")); }
    QString Address() const { return QStringLiteral("unix:") + Socket(); }

private:
    QTemporaryDir dir_;
    pid_t pid_ = -1;
};

// Stereo 16-bit PCM: pieces of silence (hz 0) and tones, at half of full
// scale unless told.
struct Piece {
    double seconds;
    double hz;
    double level = 0.5;
};
inline QByteArray Sound(const std::vector<Piece>& pieces) {
    QByteArray pcm;
    for (const Piece& p : pieces) {
        const int frames = int(std::lround(p.seconds * kRate));
        for (int i = 0; i < frames; ++i) {
            const auto v = int16_t(
                p.hz > 0 ? std::lround(p.level * 32768.0 * std::sin(2 * M_PI * p.hz * i / kRate)) : 0);
            pcm.append(reinterpret_cast<const char*>(&v), 2);
            pcm.append(reinterpret_cast<const char*>(&v), 2);
        }
    }
    return pcm;
}

// Plays pcm into the null sink and waits until it has been heard.
inline void Play(const QString& server, const QByteArray& pcm) {
    pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kRate, 2};
    int err = 0;
    pa_simple* s = pa_simple_new(server.toUtf8().constData(), "record_tests", PA_STREAM_PLAYBACK, kSink,
                                 "tones", &sampleFormat, nullptr, nullptr, &err);
    ASSERT_NE(s, nullptr) << pa_strerror(err);
    EXPECT_EQ(pa_simple_write(s, pcm.constData(), size_t(pcm.size()), &err), 0) << pa_strerror(err);
    EXPECT_EQ(pa_simple_drain(s, &err), 0) << pa_strerror(err);
    pa_simple_free(s);
}

} // namespace sonvale::record::testing
