#pragma once
// The rip run's conversion step on the conversion core: every output form
// through ConvertFile of a session that ApplyOutputChoice has set up.
#include <sonvale/cdrip/RipRun.h>
#include <sonvale/convert/Routes.h>

namespace sonvale {

class SessionRipConverter : public RipConverter {
public:
    explicit SessionRipConverter(convert::ConvertSession& session) : session_(session) {}
    QString Unavailable(const RipRoute& route) const override;
    bool Convert(const RipRoute& route, const std::atomic<bool>& stop,
                 const std::function<void(int)>& progress) override;

private:
    convert::ConvertSession& session_;
};

} // namespace sonvale
