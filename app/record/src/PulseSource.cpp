/*
 * Captures signed 16-bit little-endian sound from a server source by turning a libpulse event loop
 * by hand, with no thread of its own. Open connects the context, then the recording stream, and
 * must have returned true before Read is used; Read turns the loop once and drains what has
 * arrived. Both work on one State, which owns the handles and keeps the error that Why puts into
 * words.
 */
#include "PulseSource.h"

#include "sonvale/interfaces/Message.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace sonvale::record {

namespace {

// Connecting and opening get this long before the server counts as gone.
constexpr auto kOpenTimeout = std::chrono::seconds(10);

} // namespace

struct PulseSource::State {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    int error = 0;

    // Frees in reverse order of creation, since the stream needs the context and the context needs
    // the loop. The null checks cover an Open that stopped part way.
    ~State() {
        // Neither call waits for the server: a frozen one is simply left.
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_mainloop_free(loop);
    }

    // Runs the loop's events for up to timeoutMs; false when the loop itself broke.
    bool Iterate(int timeoutMs) {
        // The timeout is passed in microseconds, so 50 ms becomes 50000. It is an upper limit: an
        // event ends the poll sooner.
        if (pa_mainloop_prepare(loop, timeoutMs * 1000) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0) {
            error = PA_ERR_INTERNAL;
            return false;
        }
        return true;
    }

    int ContextError() const { return context ? pa_context_errno(context) : PA_ERR_INTERNAL; }
};

PulseSource::PulseSource() : s_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it.
PulseSource::~PulseSource() = default;

namespace {

// Sorts the error into three messages: a source the server does not know, a server that is
// unreachable or refuses, and everything else.
[[noreturn]] void ThrowOpen(int err, const QString& device) {
    const QString why = QString::fromUtf8(pa_strerror(err));
    if (err == PA_ERR_NOENTITY)
        throw MessageError(Message(MessageCode::RecordNoSuchDevice, {device}), err);
    if (err == PA_ERR_CONNECTIONREFUSED || err == PA_ERR_INVALIDSERVER || err == PA_ERR_TIMEOUT ||
        err == PA_ERR_ACCESS || err == PA_ERR_CONNECTIONTERMINATED)
        throw MessageError(Message(MessageCode::RecordNoServer, {why}), err);
    throw MessageError(Message(MessageCode::RecordOpenFailed, {device, why}), err);
}

} // namespace

// Returns true once the stream is ready and false when giveUp asked to stop; failures throw.
// Handles made before a throw or a false stay in State and are freed with the object. Call it once
// per object, as it stores new handles over the old.
bool PulseSource::Open(const QString& server, const QString& device, int rate, int channels,
                       const std::function<bool()>& giveUp) {
    const QString deviceName = device.isEmpty() ? QStringLiteral("default") : device;
    State& s = *s_;
    s.loop = pa_mainloop_new();
    if (!s.loop)
        ThrowOpen(PA_ERR_INTERNAL, deviceName);
    s.context = pa_context_new(pa_mainloop_get_api(s.loop), "Sonvale");
    if (!s.context)
        ThrowOpen(PA_ERR_INTERNAL, deviceName);
    const QByteArray address = server.toUtf8();
    if (pa_context_connect(s.context, server.isEmpty() ? nullptr : address.constData(), PA_CONTEXT_NOFLAGS,
                           nullptr) < 0)
        ThrowOpen(s.ContextError(), deviceName);

    // Waits, bounded, until ready() or failed(); the error number then, or
    // kGivenUp.
    constexpr int kGivenUp = -1;
    const auto wait = [&](auto ready, auto failed) {
        // Each call sets its own deadline, so connecting and opening the stream get ten seconds
        // apiece. The loop turns for at most 50 ms at a time, which bounds how late giveUp is
        // noticed. Success is 0 and library errors are positive, so -1 cannot be mistaken for
        // either.
        const auto deadline = std::chrono::steady_clock::now() + kOpenTimeout;
        while (!ready()) {
            if (failed())
                return s.ContextError();
            if (giveUp())
                return kGivenUp;
            if (std::chrono::steady_clock::now() > deadline)
                return int(PA_ERR_TIMEOUT);
            if (!s.Iterate(50))
                return s.error;
        }
        return 0;
    };
    int err = wait([&] { return pa_context_get_state(s.context) == PA_CONTEXT_READY; },
                   [&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(s.context)); });
    if (err == kGivenUp)
        return false;
    if (err != 0)
        ThrowOpen(err, deviceName);

    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16LE;
    format.rate = static_cast<uint32_t>(rate);
    format.channels = static_cast<uint8_t>(channels);
    s.stream = pa_stream_new(s.context, "Recording", &format, nullptr);
    if (!s.stream)
        ThrowOpen(s.ContextError(), deviceName);
    // Small fragments keep the meter close to the sound.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    // 20 ms of sound: at 44100 Hz stereo that is 882 frames of 4 bytes, or 3528 bytes. The fields
    // set to -1 leave the choice to the server.
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(20000, &format));
    const QByteArray source = device.toUtf8();
    if (pa_stream_connect_record(s.stream, device.isEmpty() ? nullptr : source.constData(), &attr,
                                 PA_STREAM_ADJUST_LATENCY) < 0)
        ThrowOpen(s.ContextError(), deviceName);
    // The context is checked as well, since a lost connection ends the wait just as a failed
    // stream does.
    err = wait([&] { return pa_stream_get_state(s.stream) == PA_STREAM_READY; },
               [&] {
                   return !PA_STREAM_IS_GOOD(pa_stream_get_state(s.stream)) ||
                          !PA_CONTEXT_IS_GOOD(pa_context_get_state(s.context));
               });
    if (err == kGivenUp)
        return false;
    if (err != 0)
        ThrowOpen(err, deviceName);
    return true;
}

// Appends to pcm without clearing it. True with nothing added means that no sound came within the
// timeout; false means that the loop, connection or stream failed, with the reason kept for Why.
bool PulseSource::Read(QByteArray& pcm, int timeoutMs) {
    State& s = *s_;
    if (!s.Iterate(timeoutMs))
        return false;
    // Checked after the loop has turned, because dispatching events is what updates these states.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(s.context)) ||
        !PA_STREAM_IS_GOOD(pa_stream_get_state(s.stream))) {
        s.error = s.ContextError();
        return false;
    }
    while (pa_stream_readable_size(s.stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s.stream, &data, &bytes) < 0) {
            s.error = s.ContextError();
            return false;
        }
        // An empty buffer has nothing to drop, so the loop ends here.
        if (bytes == 0)
            break;
        if (data)
            pcm.append(static_cast<const char*>(data), static_cast<qsizetype>(bytes));
        else
            pcm.append(static_cast<qsizetype>(bytes), '\0'); // a gap the server reports
        // Moves on to the next fragment; without it, peek would return the same one again. Gaps
        // are dropped too, after zeros of equal length have kept the timing.
        pa_stream_drop(s.stream);
    }
    return true;
}

QString PulseSource::Why() const {
    return QString::fromUtf8(pa_strerror(s_->error));
}

} // namespace sonvale::record
