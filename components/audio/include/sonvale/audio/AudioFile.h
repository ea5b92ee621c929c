#pragma once
// The audio file object: one reader or one writer of one file at a time.
// The unit of Length, Position and ReadBlock's count is the sample frame.
#include "sonvale/audio/AudioError.h"
#include "sonvale/audio/FormatCodes.h"
#include "sonvale/audio/Settings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace sonvale::audio {

struct FormatInfo {
    int SampleRate = 0;
    int Channels = 0;
    int BitsPerSample = 16;
    int BlockAlign = 0;
    int Bitrate = 0;     // kbit/s
    qint64 Length = 0;   // sample frames
    qint64 Position = 0; // sample frames delivered so far
    QString Kind;        // a read file's coding, e.g. "FLAC", "WAV PCM", "MP3"
    Message Description; // one line
};

// A WMA profile's description as a format description's argument.
inline MessageArg WmaProfileDescription(const QString& description) {
    if (description.isEmpty())
        return Message(MessageCode::WmaDefaultProfile);
    return description;
}

// Tags that go into a file with its audio, so that writing them later never
// moves the audio.
struct LeadingTags {
    // MP3: bytes left free in front of the first frame for the ID3v2 tag,
    // which is written there once the audio is done.
    qint64 id3v2Space = 0;
    // Ogg Vorbis: the comment header's fields, "KEY=value" in UTF-8, and room
    // (spaces after the vendor text) for fields added in place later.
    // FLAC: the same fields; METADATA_BLOCK_PICTURE ones become PICTURE blocks.
    std::vector<QByteArray> comments;
    int commentRoom = 0;
    // WMA: bytes of room in the ASF header, held by attributes whose names
    // start with kAsfRoomKey, which the tags take over once the audio is done.
    qint64 asfRoom = 0;
};

inline constexpr char kAsfRoomKey[] = "SonvaleHeaderRoom";

// MP3 frames in each chunk of a threaded MP3 encoding (SetEncoderThreads);
// streams shorter than three chunks go through one encoder.
inline constexpr int kMp3ChunkFrames = 1024;

namespace detail {
class Decoder;
class PcmWriter;
struct WriterSetup;
} // namespace detail

class AudioFile {
public:
    AudioFile();
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Kept for the callers' sake; there is only one behaviour.
    void SetOption(int option);

    // Reading: decodes any supported input to 16-bit interleaved PCM; with
    // keepDepth, a source of integer samples wider than 16 bits gives 32-bit
    // ones instead (its bits at the top), and Format().BitsPerSample says 32.
    void OpenRead(const QString& path, bool keepDepth = false);
    // Up to count frames; an empty array at the end of the data.
    QByteArray ReadBlock(qint64 count);

    // Writing with the set-up made before.
    void CreateWrite(const QString& path, int formatCode);
    // PCM of the blocks WriteBlock will get (interleaved, 16 or 32 bits); 44100/2/16
    // until set. frames, when known (> 0), is how many sample frames will come in
    // all: an M4A writer needs it up front to decode back to exactly that length.
    void SetSourcePCM(int sampleRate, int channels, qint64 frames = 0, int bits = 16);
    // Whether the writer set up for formatCode stores more than 16 bits, so a
    // deeper source is worth reading with keepDepth.
    bool KeepsDepth(int formatCode) const;
    void WriteBlock(const QByteArray& pcm);
    void WriteBlock(const char* data, qint64 bytes);
    // For the next CreateWrite only.
    void SetLeadingTags(LeadingTags tags);
    // Threads one output may use (1 at start). MP3: a long stream is cut into
    // chunks that are encoded at once and joined into one gapless stream.
    void SetEncoderThreads(int threads);
    // The stream's ReplayGain (dB against the reference, sample peak 1.0 = full
    // scale), told before Close: an MP3 keeps it in its LAME frame.
    void SetReplayGain(double trackGain, double trackPeak);

    // Closes the open reader or writer; harmless when nothing is open.
    void Close();
    bool IsOpen() const;

    const FormatInfo& Format() const;

    // Writer set-up. Each call also sets Format().Description.
    void SetPCMFormat(int sampleRate, int channels, int bits, int reserved);
    void SetMP3Settings(const MP3Settings& settings);
    void SetAACSettings(const AACSettings& settings);
    void SetOGGFormat(int sampleRate, int channels, int bitrate, int minBitrate, int maxBitrate, int quality);
    void SetAC3Format(int sampleRate, int bitrate, int channelCode);
    void SetAMRFormat(int sampleRate, int mode);
    // Reader and writer: VOX has no header, so the rate comes from here (8000 at start).
    void SetVOXSampleRate(int sampleRate);
    void SetIMAADPCMFormat(int sampleRate, int channels, int reserved);
    // WMA (kCodeWMA) at a profile's rate, channels and kbit/s; description is the profile's.
    void SetWMAFormat(int sampleRate, int channels, int bitrate, const QString& description);
    void SetFLACFormat(const FlacSettings& settings);
    void SetOPUSFormat(const OpusSettings& settings);
    // Throws when the chooser has no chosen format.
    void SetACMFormat(const AcmFormatChooser& chooser);

private:
    FormatInfo format_;
    std::unique_ptr<detail::WriterSetup> setup_;
    std::unique_ptr<detail::Decoder> reader_;
    std::unique_ptr<detail::PcmWriter> writer_;
    int voxRate_ = 8000;
    int sourceRate_ = 44100;
    int sourceChannels_ = 2;
    int sourceBits_ = 16;
    qint64 sourceFrames_ = 0;
    int threads_ = 1;
    LeadingTags leading_;
};

// The channel word for a count: mono, stereo or "N channels".
Message ChannelsText(int channels);

// The codec libraries load on their first use; a program that will surely
// need them can load them early, off its UI thread.
void LoadCodecLibraries();

} // namespace sonvale::audio
