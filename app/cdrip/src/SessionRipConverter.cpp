/*
 * Turns a ripped file into its final format by running the shared conversion session on it.
 * Convert first asks Unavailable whether the route can run, then hooks a Bridge into the session
 * for the length of one conversion, so that progress flows out and the stop flag flows in. The
 * outcome has three forms: true for done, false for stopped, and an exception for a failure.
 */
#include <sonvale/cdrip/SessionRipConverter.h>

#include <sonvale/convert/Catalogue.h>
#include <sonvale/interfaces/ApeEngine.h>

#include <QFile>

#include <stdexcept>

namespace sonvale {

namespace {

// Carries the core's progress to the rip run and the run's stop flag into
// the session; runs on the thread of the conversion.
class Bridge : public convert::JobListener {
public:
    // Holds references only, so the session, the flag and the callback must outlive the bridge.
    Bridge(convert::ConvertSession& s, const std::atomic<bool>& stop,
           const std::function<void(int)>& progress)
        : session_(s), stop_(stop), progress_(progress) {}
    void Progress(convert::Bar, int percent) override {
        if (progress_)
            progress_(percent);
        // The flag is looked at only when progress is reported, so a stop takes effect at the next
        // report.
        if (stop_)
            session_.Cancel();
    }
    // Keeps just the latest text, which Convert uses when a failed outcome has no error text of
    // its own.
    void Message(convert::MessageKind, const QString&, const QString& text) override { lastMessage = text; }
    QString lastMessage;

private:
    convert::ConvertSession& session_;
    const std::atomic<bool>& stop_;
    const std::function<void(int)>& progress_;
};

} // namespace

// An empty string means the route can run. A route without conversion passes both tests, and an
// APE route needs the engine as well as a known format row.
QString SessionRipConverter::Unavailable(const RipRoute& route) const {
    if (route.conversion == RipConversion::Ape && !GetApeEngine())
        return QStringLiteral("APE 格式不可用 (APE not available)");
    if (route.conversion != RipConversion::None && convert::RowFromName(route.format) < 0)
        return QStringLiteral("%1 格式暂不可用 (format not available yet)").arg(route.format);
    return {};
}

bool SessionRipConverter::Convert(const RipRoute& route, const std::atomic<bool>& stop,
                                  const std::function<void(int)>& progress) {
    if (route.conversion == RipConversion::None)
        return true;
    const QString why = Unavailable(route);
    if (!why.isEmpty())
        throw std::runtime_error(why.toStdString());
    if (stop)
        return false;
    // Clears a cancel mark the session may still carry from an earlier run.
    session_.Cancelled = false;
    session_.OutputRow = convert::RowFromName(route.format);
    Bridge bridge(session_, stop, progress);
    convert::JobListener* previous = session_.Listener;
    session_.Listener = &bridge;
    const convert::FileOutcome o = convert::ConvertFile(session_, route.ripFile, route.finalFile);
    // The bridge lives on this stack frame, so the session must not keep pointing to it after the
    // return.
    session_.Listener = previous;
    // A stop that arrives as the conversion finishes still counts as stopped, and the finished
    // output is removed below.
    if (o.ok && !stop)
        return true;
    QFile::remove(route.finalFile);
    if (o.cancelled || stop)
        return false;
    throw std::runtime_error((o.error.isEmpty() ? bridge.lastMessage : o.error).toStdString());
}

} // namespace sonvale
