/*
 * Asks the sound server for its sources over a short-lived connection, driven by an event loop on
 * the calling thread. The context must become ready before the list request goes out; the replies
 * then reach a callback that fills the result while the loop turns. A failure to connect or to
 * send the request ends in a RecordNoServer message carrying the library's reason.
 */
#include "sonvale/record/Devices.h"

#include "sonvale/interfaces/Message.h"

#include <pulse/pulseaudio.h>

#include <memory>

namespace sonvale::record {

namespace {

struct MainloopFree {
    void operator()(pa_mainloop* m) const { pa_mainloop_free(m); }
};
struct ContextFree {
    void operator()(pa_context* c) const {
        pa_context_disconnect(c);
        pa_context_unref(c);
    }
};

[[noreturn]] void ThrowNoServer(const char* why) {
    throw MessageError(Message(MessageCode::RecordNoServer, {QString::fromUtf8(why)}));
}

} // namespace

std::vector<CaptureDevice> ListCaptureDevices(const QString& server) {
    std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
    if (!loop)
        ThrowNoServer(pa_strerror(PA_ERR_INTERNAL));
    // Declared after the loop, so it is destroyed first, on a throw too: the context works through
    // the loop's API and must not outlive it.
    std::unique_ptr<pa_context, ContextFree> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Sonvale"));
    if (!context)
        ThrowNoServer(pa_strerror(PA_ERR_INTERNAL));
    const QByteArray address = server.toUtf8();
    if (pa_context_connect(context.get(), server.isEmpty() ? nullptr : address.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        ThrowNoServer(pa_strerror(pa_context_errno(context.get())));
    // The blocking loop runs here until the server answers or refuses.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            ThrowNoServer(pa_strerror(pa_context_errno(context.get())));
        if (pa_mainloop_iterate(loop.get(), 1, nullptr) < 0)
            ThrowNoServer(pa_strerror(pa_context_errno(context.get())));
    }
    std::vector<CaptureDevice> devices;
    // Runs inside pa_mainloop_iterate, once per source and then with a nonzero eol and no source.
    // The info is valid only during the call, so its strings are copied.
    auto onSource = [](pa_context*, const pa_source_info* info, int eol, void* data) {
        if (eol != 0 || !info)
            return;
        CaptureDevice d;
        d.name = QString::fromUtf8(info->name);
        d.description = QString::fromUtf8(info->description ? info->description : info->name);
        d.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
        static_cast<std::vector<CaptureDevice>*>(data)->push_back(std::move(d));
    };
    pa_operation* op = pa_context_get_source_info_list(context.get(), onSource, &devices);
    if (!op)
        ThrowNoServer(pa_strerror(pa_context_errno(context.get())));
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        // Blocks until something happens; the callback has filled the list by the time the
        // operation leaves the running state.
        if (pa_mainloop_iterate(loop.get(), 1, nullptr) < 0) {
            // No smart pointer holds the operation, so its reference is dropped before the throw.
            pa_operation_unref(op);
            ThrowNoServer(pa_strerror(pa_context_errno(context.get())));
        }
    }
    pa_operation_unref(op);
    return devices;
}

} // namespace sonvale::record
