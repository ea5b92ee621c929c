#pragma once
// The rip run without a window: for each selected track read the disc through
// the CD component, write a WAV through the writer plug-in, convert it to the
// chosen output form and tag it. A job of the job model: the window and
// sonvale-cli are two listeners.
#include <sonvale/cdrip/CdRip.h>
#include <sonvale/convert/FormatOptions.h>
#include <sonvale/convert/Job.h>
#include <sonvale/convert/Routes.h>
#include <sonvale/interfaces/WaveDataWriter.h>
#include <sonvale/ripper/AccurateRipClient.h>
#include <sonvale/ripper/MusicBrainz.h>
#include <sonvale/ripper/RipReport.h>
#include <sonvale/ripper/Track.h>
#include <sonvale/tags/TagSet.h>

#include <QString>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sonvale {

using cdrip::CdToc;
using cdrip::CdTocEntry;
using cdrip::CdTrackReader;

// Where one track goes: the writer plug-in's WAV and the final file.
struct RipRoute {
    int row = convert::kRowWAV;
    QString ripFile;   // written by the writer plug-in
    QString finalFile; // the output file (the rip file itself for WAV)
};

// out and temp end in "/"; fileName is cTrack::FileName.
RipRoute MakeRipRoute(const convert::OutputChoice& choice, const QString& out, const QString& temp,
                      const QString& fileName);

struct TrackRow {
    bool selected = true;
    int trackNumber = 0; // the disc's track number
    QString name;        // the name cell
    QString artist;      // this track's own artist (a disc image's track PERFORMER); empty: the disc's
    tags::TagSet tags;   // this track's own further fields (release ids, ISRC)
};

// The front cover a rip asks for: fetched as the run begins, embedded in
// every track and saved beside them.
struct CoverRequest {
    QString server = kDefaultCoverArtServer;
    QString releaseId; // empty: no cover
    int size = 500;    // pixels wide; 0 the original
    bool embed = true;
    bool saveFile = true; // cover.jpg in the folder of the first track
    int timeoutMs = 15000;
};

struct RipSettings {
    QString outputFolder; // ends in "/"
    convert::OutputChoice choice{convert::kRowWAV};
    QString programFolder; // where "WAVStream.dll" lies
    QString artist, album, genre, year;
    // Further fields every track carries (album artist, disc n/total, release
    // ids, original date, ...); they win over the names above in the tags.
    tags::TagSet discTags;
    QString namesSource; // where the names came from, for the log
    CoverRequest cover;
    // Gain of each track (a WAV track measured as it is read, another as it is
    // converted), and with Album of the disc as one album.
    convert::ReplayGainMode replayGain = convert::ReplayGainMode::Off;
    int id3v2Version = 4; // of MP3 and WAV tracks' tags: 3 or 4
    // How tracks are named ("%tracknumber% - %title%", see ExpandNameTemplate);
    // empty: [album artist/][album/][artist - ]title.
    QString nameTemplate;
    // A track whose output is there already under the first name it would get
    // is skipped: a rip stopped or killed half-way resumes where it ended.
    bool skipExisting = false;

    // Secure reading and what proves it.
    int readOffset = 0;       // the drive's read offset in samples
    bool overread = false;    // the drive may read into the lead-out
    bool testAndCopy = false; // every track read twice, the reads compared
    // The AccurateRip server the tracks are checked against; empty: none.
    QString accurateRipServer;
    int accurateRipTimeoutMs = 15000;
    // Beside the tracks, in the folder of the first: the log, a CUE sheet and
    // a playlist (the window and the CLI turn them on from the settings).
    bool writeLog = false;
    bool writeCue = false;
    bool writeM3u = false;
    QString driveName; // for the log: vendor, model, revision or the image's file
    // The selected tracks (from the first to the last) into one file named
    // after the album, with a CUE sheet that cuts it; each track still checked.
    bool asOneFile = false;
};

// The reports an item carries: its track's, or every track's of a rip into one file.
std::vector<RipTrackReport> TrackReportsOf(const convert::ItemResult& item);

// Whether the region before track 1 holds sound (a hidden track, ripped as
// track 0 when the rows hold a row numbered 0); false when it is silent or
// there is none. Reads that region.
bool HasHiddenTrack(const CdToc& toc, int readOffset = 0);

// The exit status of a rip for the terminal: 0 when every track was written
// and none is contradicted (not accurate, reads differing, sectors skipped).
enum class RipProof { Proven, NotAccurate, ReadErrors };
RipProof ProofOf(const convert::JobOutcome& outcome);

class cRipRun {
public:
    cRipRun(IWaveDataWriter* writer, CdToc toc);

    // Checks the rows, then rips the selected tracks in order. Each track is
    // one item: reading is stage 1, converting stage 2. A failed track is given
    // up (its files removed) and the run goes on; only stop ends it, before the
    // next track or after the current block.
    convert::JobOutcome Run(const std::vector<TrackRow>& rows, const RipSettings& settings,
                            convert::JobListener& listener, const convert::StopFlag& stop);

private:
    // What reading a track (into its rip file, or only to check it) came to.
    struct TrackRead {
        sonvale::Message error;       // a failure while reading or closing
        bool readerFailed = false;    // the track could not be started
        sonvale::Message readerError; // the reader's words, then
        bool stopped = false;         // cancelled while reading
        const CdTocEntry* entry = nullptr;
        int entryIndex = 0; // 1-based among the disc's audio tracks
        uint32_t crc = 0;   // CRC-32 of the samples
        uint32_t v1 = 0, v2 = 0;
        // Each disc track the read covered (one, or several for one file).
        struct Part {
            int entryIndex = 0;
            int32_t first = 0; // sectors from the read's start
            int32_t sectors = 0;
            uint32_t v1 = 0, v2 = 0;
        };
        std::vector<Part> parts;
        double peak = 0;
        cdrip::ReadQuality quality;
    };
    // Reads the track, through the writer plug-in when write is set (its file
    // already open; closed at the end), measuring it when loudness is given.
    TrackRead ReadTrack(const cTrack& track, int index, int count, const QString& finalFile,
                        convert::JobProgress& where, convert::LoudnessMeter* loudness,
                        convert::JobListener& listener, const convert::StopFlag& stop, bool write = true);
    // The rip's settings of this run (for reading).
    const RipSettings* settings_ = nullptr;
    // The disc's AccurateRip ids and the server's answer, asked for as the run begins.
    cdrip::AccurateRipDisc arDisc_;
    std::future<AccurateRipAnswer> arFetch_;
    std::optional<AccurateRipAnswer> arAnswer_;
    const AccurateRipAnswer* Answer(convert::JobListener& listener);
    // The log, CUE sheet and playlist, filled in as tracks end.
    RipReport report_;
    RipTrackReport track_; // the track on its way
    // Asks the database at once; the stop flag ends the wait for it.
    void StartReport(const RipSettings& settings, const convert::StopFlag& stop);
    void WriteReports(const RipSettings& settings, convert::JobListener& listener);
    // One track on its way, what its steps share (defined with them).
    struct TrackRip;
    // Makes the track's folders, claims its final name and opens the writer's
    // file. Returns why it could not; empty when all is ready.
    sonvale::Message OpenTrackFiles(TrackRip& t, const QString& temp);

    // Converts the rip file into the track's final form (the rip file goes).
    // A failure says why in the conversion's own words.
    convert::ItemResult ConvertTrack(TrackRip& t, convert::ConvertSession& session, int readStages);
    // The form's own tags after the audio, and a WAV track's measured gain.
    void TagTrack(const TrackRip& t, const std::shared_ptr<convert::LoudnessMeter>& loudness);
    // Opens, reads, converts and tags one track; a failed step gives it up
    // and removes what it wrote.
    convert::ItemResult RipTrack(const cTrack& track, int index, int count, const RipSettings& settings,
                                 convert::ConvertSession& session, const QString& temp,
                                 convert::JobListener& listener, const convert::StopFlag& stop);

    IWaveDataWriter* writer_;
    CdToc toc_;
    std::optional<cdrip::CdTocEntry> hidden_; // track 0, before track 1
    // A rip into one file: the tracks' span, read as one track numbered -1.
    std::optional<cdrip::CdTocEntry> span_;
    int spanFirst_ = 0, spanLast_ = 0;
    std::vector<RipTrackReport> spanTracks_; // each track's part of it
    std::vector<convert::AlbumTrack> disc_;  // the measured tracks of this run
    // Each track's own further tags, by its number.
    std::map<int, tags::TagSet> rowTags_;
    tags::TagSet ExtraTags(const cTrack& track, convert::JobListener& listener);
    // The cover, asked for as the run begins.
    std::future<CoverImage> coverFetch_;
    std::optional<CoverImage> cover_;
    bool coverSaved_ = false;
    const CoverImage& Cover(convert::JobListener& listener);
    void SaveCover(const QString& trackFile, convert::JobListener& listener);
};

// The line a rip ends with, which each front end shows when the run has
// finished: all tracks done, or how many failed. None for a cancelled run or
// one that could not begin (that one said why).
std::optional<convert::JobMessage> RipSummary(const convert::JobOutcome& outcome);

// The rip as the work of a Job. The writer must outlive the job.
convert::JobWork RipWork(IWaveDataWriter* writer, CdToc toc, std::vector<TrackRow> rows,
                         RipSettings settings);

} // namespace sonvale

Q_DECLARE_METATYPE(sonvale::RipTrackReport)
