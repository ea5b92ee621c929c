#pragma once
// One file through the right chain of stages, and the output-name rule.
#include "sonvale/common/Paths.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/convert/ConvertCore.h"
#include "sonvale/outfile/PartFolder.h"
#include "sonvale/tags/TagSet.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sonvale::convert {

// A conversion tool's whole state for one job (a window's run holds one; a
// batch one per worker thread).
struct ConvertSession : ConvertContext {
    int OutputRow = kRowMP3;
    FormatParams Params;
    int ApeLevel = 2000;
    int FileThreads = 1; // threads one output may use: APE frames, MP3 chunks at once
    // Format of the WAV row's output.
    int PcmSampleRate = 44100;
    int PcmChannels = 2;
    // The job's private folder for the temporary WAV of two-stage routes
    // (ends in '/'); empty: a folder of its own is made on first use.
    QString TempFolder;
    std::shared_ptr<JobTempFolder> OwnTemp;
    // The source's tags and pictures go into each finished output.
    bool CopyTags = true;
    // Without CopyTags: the tags every output gets instead (a rip's names).
    tags::TagSet Tags;
    int Id3v2Version = 4; // 3 or 4, for MP3 and the WAV ID3 chunk
    // Track (and, with the run's help, album) gain written into outputs that hold tags.
    ReplayGainMode ReplayGain = ReplayGainMode::Off;
    // Set once a tagged source went into a form that holds no tags; the run
    // says so once at its end.
    bool TagsDropped = false;
    // What went into the output with its audio: the space left for the MP3's
    // ID3v2 tag, or the Ogg comment header's fields (see FinishTags).
    qint64 ReservedId3v2 = 0;
    bool CommentsInHeader = false;
    bool AsfRoom = false; // the WMA header holds room for the tags
    // The source's tags, read once per file by whichever step needs them first.
    std::optional<tags::TagSet> SourceTags;

    // Throws std::runtime_error when no temporary folder can be made.
    QString TempWavPath();
};

// One finished file of an album: files with the same album key are measured
// as one programme.
struct AlbumTrack {
    QString album; // the input folder (converter, diet) or the disc (rip)
    QString output;
    std::shared_ptr<LoudnessMeter> loudness;
};

// Writes REPLAYGAIN_ALBUM_GAIN and _PEAK into every output of each album, in
// place; files without a measurement are left out.
void WriteAlbumGains(const std::vector<AlbumTrack>& tracks, int id3v2Version);

// A claimed output name. The file is written at Work(), in a hidden work
// folder beside its name, and appears under Name() whole and synced on
// Commit(); a claim given up (Release, or the claim's end) leaves nothing.
class OutputClaim {
public:
    bool Held() const { return part_.Held(); }
    QString Name() const;
    QString Work() const;
    // The hidden work folder, for other temporary files of the output: they
    // go with the claim.
    QString Folder() const;
    // Throws MessageError when the file cannot be put under its name; the
    // claim is kept then, for the caller to release.
    void Commit();
    void Release() { part_.Release(); }

private:
    friend OutputClaim ClaimFreeName(const QString& first, const QString& avoid);
    friend int TryClaim(OutputClaim& claim, const QString& name);
    outfile::PartFolder part_;
};

// Claims exactly name: 0, EEXIST when it or its claim is another's, or the
// error number.
int TryClaim(OutputClaim& claim, const QString& name);

// Converts one file by the route table of the output row into the work file of
// a claim the caller holds and commits. The writer (FileW) must be set up for
// the row already (ApplyOutputChoice does it). Never throws; errors go to the
// listener as a message and into the result (Done, possibly empty, Failed or
// Cancelled; with the loudness when it was measured), whose output is the
// claimed name. A failed, cancelled or empty route leaves no work or
// temporary file.
ItemResult ConvertFile(ConvertSession& session, const QString& input, const OutputClaim& claim);

// The same into output, claimed here and committed when written; a name
// holding another file fails untouched.
ItemResult ConvertFile(ConvertSession& session, const QString& input, const QString& output);

// Commits a written result's claim; a file that cannot be put under its name
// turns the result Failed, told to the listener, and the claim is released.
void CommitOutput(ConvertSession& session, OutputClaim& claim, ItemResult& result);
void CommitOutput(JobListener& listener, OutputClaim& claim, ItemResult& result);

// True when the output row's files can hold tags (an AAC output only in an
// M4A container, told by the output's extension).
bool RowHoldsTags(int row, const QString& output);

// Writes into the finished output what goes with its audio: input's tags and
// pictures (when session.CopyTags) and the track gain (when measured), where
// the output's form holds them; else notes in session.TagsDropped that a
// tagged source lost them.
void FinishTags(ConvertSession& session, const QString& input, const QString& output);

// Puts the track gain of a file measured by meter into set, as the output's
// form takes it: R128_TRACK_GAIN for Opus, else REPLAYGAIN_TRACK_GAIN and _PEAK.
void SetTrackGain(tags::TagSet& set, const LoudnessMeter& meter, const QString& output);

// Input kind of the route table: "WAV", "WMA", "APE" or "" for any other.
QString InputKind(const QString& path);

// True for an APE input the installed engine decodes; an APE file of another
// version goes through the general decoder like any other input.
bool ApeByOwnDecoder(const QString& input);

// How many stages the route of row takes for input (1 or 2).
int RouteStageCount(int row, const QString& input);

// True for a RIFF WAVE file holding plain 16-bit PCM, the one form the APE
// compressor takes as it is.
bool IsPlainPcm16Wav(const QString& path);

// True for any directory entry at path: file, folder, hidden, dangling link.
bool EntryExists(const QString& path);

// Output-name rule: folder + file name cut at its last dot + extension, then an
// underscore before the last four characters while the name equals the input
// or any entry of that name exists.
QString BuildOutputName(const QString& outFolder, const QString& inputPath, const QString& extension);

// The same rule made atomic: the first name of the sequence that this call
// claims, so no other run can take it. Throws MessageError when a name cannot
// be claimed for a reason other than being taken.
OutputClaim ClaimOutputName(const QString& outFolder, const QString& inputPath, const QString& extension);

// Claims first, or the first free name after it by inserting underscores
// before the last four characters; avoid is never taken (the input itself).
OutputClaim ClaimFreeName(const QString& first, const QString& avoid = {});

// The rule's next candidate: one more underscore before the last four characters,
// or before the dot of a longer extension (".flac").
QString InsertUnderscore(const QString& name);

// Names that can collide through the underscore rule share this key.
QString OutputNameKey(const QString& outputName);

// The rule's first candidate: folder + file name cut at its last dot + extension.
QString FirstOutputName(const QString& outFolder, const QString& inputPath, const QString& extension);

// Files 0..count-1 whose output names can meet through the underscore rule,
// grouped in list order; a batch runs each group in order on one worker so
// that names follow the list.
std::vector<std::vector<int>> GroupsByOutputName(int count, const std::function<QString(int)>& firstName);

} // namespace sonvale::convert
