#pragma once
// The rip run without a window: for each selected track read the disc through
// the CD component, write a WAV through the writer plug-in, convert it to the
// chosen output form and tag it. The window and sonvale-cli are two listeners.
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/cdrip/Messages.h>
#include <sonvale/cdrip/Track.h>
#include <sonvale/interfaces/WaveDataWriter.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace sonvale {

using cdrip::CdToc;
using cdrip::CdTocEntry;
using cdrip::CdTrackReader;

// The eleven output forms in the order of the output list.
const QStringList& RipFormats();

enum class RipConversion { None, Stage, Wma, Ape };
enum class RipTags { None, Id3, Ogg, ApeId3 };

struct RipRoute {
    QString format;    // "WAV", "MP3", ...
    QString ripFile;   // written by the writer plug-in
    QString finalFile; // the output file
    RipConversion conversion = RipConversion::None;
    int formatCode = 0; // audio component format code of a Stage conversion
    RipTags tags = RipTags::None;
};

// out and temp end in "/"; fileName is cTrack::FileName. Throws std::invalid_argument for an unknown format.
RipRoute MakeRipRoute(const QString& format, const QString& out, const QString& temp, const QString& fileName,
                      int amrSampleRate = 16000);

// Turns a rip WAV into the final file of a route.
class RipConverter {
public:
    virtual ~RipConverter() = default;
    // Empty when the route's format can be produced, else why not.
    virtual QString Unavailable(const RipRoute& route) const = 0;
    // Returns false when stop became true (the partial final file is deleted);
    // throws std::exception with a readable description on failure.
    virtual bool Convert(const RipRoute& route, const std::atomic<bool>& stop,
                         const std::function<void(int)>& progress) = 0;
};

// WAV needs no conversion and APE goes through the installed APE engine;
// every other form is refused until a conversion core is plugged in.
class BasicRipConverter : public RipConverter {
public:
    explicit BasicRipConverter(int apeLevel = 2000) : apeLevel_(apeLevel) {}
    QString Unavailable(const RipRoute& route) const override;
    bool Convert(const RipRoute& route, const std::atomic<bool>& stop,
                 const std::function<void(int)>& progress) override;

private:
    int apeLevel_;
};

class RipListener {
public:
    virtual ~RipListener() = default;
    virtual void Message(MessageIcon icon, const QString& text, const QString& title) = 0;
    virtual void Status(const QString&) {} // the rip panel's status line
    virtual void TrackProgress(int) {}
    virtual void ConvertProgress(int) {}
    virtual void BatchProgress(int) {}
    // Called after every block; a window lets its pending events run here.
    virtual void AfterBlock() {}
};

struct TrackRow {
    bool selected = true;
    int trackNumber = 0; // the disc's track number
    QString name;        // the name cell
};

struct RipSettings {
    QString outputFolder; // ends in "/"
    QString format = QStringLiteral("WAV");
    QString artist, album, genre, year;
    int amrSampleRate = 16000;
};

struct RipOutcome {
    int collected = 0;
    int succeeded = 0;
    int failed = 0;
    bool cancelled = false;
    QStringList outputFiles;
};

class cRipRun {
public:
    cRipRun(IWaveDataWriter* writer, CdToc toc, RipListener& listener, RipConverter& converter);

    // The start of a rip: checks the rows, collects the selected ones and runs them.
    RipOutcome Start(const std::vector<TrackRow>& rows, const RipSettings& settings);
    // Runs the collected tracks in order.
    RipOutcome RipSelected(const std::vector<cTrack>& tracks, const RipSettings& settings);
    // May be called from any thread (or a signal handler): the run stops after
    // the current block and deletes the file it was writing.
    void Cancel();
    bool Ripping() const { return ripping_; }

private:
    enum class TrackResult { Done, GivenUp, Stopped };
    TrackResult RipTrack(const cTrack& track, int position, int count, const RipSettings& settings,
                         RipOutcome& out);

    IWaveDataWriter* writer_;
    CdToc toc_;
    RipListener& listener_;
    RipConverter& converter_;
    std::atomic<bool> ripping_{false};
    std::atomic<bool> cancelRequested_{false};
};

} // namespace sonvale
