#pragma once
// The sound server's capture devices. A "monitor" source records what a sink
// plays: what the user hears.
#include <QString>

#include <vector>

namespace sonvale::record {

struct CaptureDevice {
    QString name;        // the server's name, what --device takes
    QString description; // the server's words for people
    bool monitor = false;
};

// The sources of server (a PulseAudio server address; empty: the one the
// environment names, else the user's own). Never starts a server. Throws
// MessageError (RecordNoServer) when no server answers.
std::vector<CaptureDevice> ListCaptureDevices(const QString& server = {});

} // namespace sonvale::record
