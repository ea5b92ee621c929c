#pragma once
// One capture stream from the sound server, driven by the capture thread's
// own loop. Every wait is bounded, so a server that stops answering (frozen,
// stopped in a debugger) never holds the thread: the caller asks again or
// gives up.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace sonvale::record {

class PulseSource {
public:
    PulseSource();
    ~PulseSource();
    PulseSource(const PulseSource&) = delete;
    PulseSource& operator=(const PulseSource&) = delete;

    // Connects to server (empty: the environment's or the user's own) and
    // opens device (empty: the default source) as 16-bit PCM. Gives up when
    // giveUp() turns true: false then. Throws MessageError: RecordNoServer,
    // RecordNoSuchDevice or RecordOpenFailed.
    bool Open(const QString& server, const QString& device, int rate, int channels,
              const std::function<bool()>& giveUp);

    // Waits up to timeoutMs for sound and appends what the server has sent
    // to pcm (a gap in the stream as silence). False when the connection or
    // the stream has failed; Why() then says why.
    bool Read(QByteArray& pcm, int timeoutMs);
    QString Why() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace sonvale::record
