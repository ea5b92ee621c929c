#pragma once
// What a component has to tell the user, as a code and its arguments. The
// components hold no words: the front ends turn a Message into text
// (sonvale/text/Text.h), so a language is chosen in one place.
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sonvale {

enum class MessageCode {
    None,
    Verbatim, // text: words that came from outside (a file, a library)
    // Titles of the boxes a run shows
    TitleError,
    TitleNote,
    TitleDone,
    TitleReminder,
    // Runs
    ConversionFailedDetail,     // number, description, output
    DietConversionFailedDetail, // number, description, output
    OutputFolderCreateFailed,   // folder
    RipNoTracks,
    RipNoWriter,
    RipNothingSelected,
    RipSetupFailed, // why
    ApeUnavailable,
    TrackNotOnDisc,        // track
    TrackUnreadable,       // track, why
    RipReadFailed,         // why
    RipConvertFailed,      // why
    FolderCreateFailed,    // folder
    OutputOutsideFolder,   // file
    FileCreateFailedPlain, // file
    AboutFile,             // what, file
    RipReading,            // track, position, count, file
    RipTesting,            // track, position, count, file
    RipRereading,          // track, read number
    RipCopyDiffers,        // track
    RipNotExact,           // list of tracks
    RipNotAccurate,        // list of tracks
    RipReportWriteFailed,  // file
    RipTrackDone,          // track
    Cancelled,
    DietWorking, // source, count, position, output
    DietAllDone,
    TagsNotKept, // list of forms
    DietKept,
    DietKeptCount, // kept
    DietSkipped,
    DietSkippedCount,     // skipped
    DietKeptSkippedCount, // kept, skipped
    DietCancelledTitle,
    DietCancelledHeading, // done, kept note
    DietEndedTitle,
    DietEndedHeading, // done, failed, kept note
    DietDoneTitle,
    DietDoneHeading, // kept note
    DietCaption,
    CopyFailed,   // destination
    ImageMissing, // image
    NoDrivesOrImages,
    NoSuchDrive,      // index, count
    PluginNotCreated, // prog id
    PluginNotAWriter,
    ApeInputMissing,
    ApeOutputExists,
    ApeBadLevel,
    TypeMismatch,
    Overflow,
    ApeCodecUnavailable,
    ApeCompressFailed,   // why
    ApeDecompressFailed, // why
    RipAllDone,

    RipEnded, // tracks done, tracks failed

    List, // items...: joined as the language joins a list
    // Files
    FileMissing,      // path
    FileEmpty,        // path
    FileOpenFailed,   // path, reason
    FileCreateFailed, // path, reason
    FileWriteFailed,  // path, reason
    FileWriteClosed,  // path
    FileWriteClosedNoName,
    FileHeaderWriteFailed, // path, reason
    NoFileOpenForReading,
    NoFileCreatedForWriting,
    OutOfMemory,
    // Decoding
    AudioUnrecognised,         // path, reason
    AudioFormatInfoUnreadable, // path, reason
    NoAudioStream,             // path
    AudioFormatUnknown,        // path
    DecoderOpenFailed,         // path, reason
    AudioTruncated,            // frames got, frames declared
    SampleConverterFailed,
    NoDecodableAudio,        // path
    NoDecodableAudioBecause, // path, reason
    NoDecodableAudioCorrupt, // path
    ResamplerInitFailed,     // reason
    ResampleFailed,          // reason
    ApeCorrupt,              // error number
    // Encoding
    NoAcmFormatChosen,
    UnknownOutputFormatCode, // code
    UnknownOutputFormat,     // row
    WmaProfileMissing,       // index, count
    Mp3EncoderInitFailed,
    Mp3EncoderRefused,  // rate, kbit/s
    Mp3EncodeFailed,    // number
    OggEncoderRefused,  // rate, kbit/s
    FlacEncoderRefused, // rate, channels, bits
    FlacEncodeFailed,   // the library's state
    OpusEncoderRefused, // rate, channels, why
    OpusEncodeFailed,   // why
    AmrEncoderInitFailed,
    AmrEncodeFailed,
    EncoderMissing,           // codec
    MuxerCreateFailed,        // muxer, reason
    EncoderRefused,           // codec, rate, channels, kbit/s, reason
    EncodeFailed,             // reason
    WmaProfileFileUnreadable, // path, reason
    WmaProfileFileEmpty,      // path
    WmaProfileListEmpty,
    NoWmaFileCreated,
    // Format descriptions (one line each)
    ChannelsMono,
    ChannelsStereo,
    ChannelsMany, // count
    ChannelModeMono,
    ChannelModeStereo,
    ChannelModeForcedJoint,
    ChannelModeDual,
    ChannelModeJoint,
    ChannelCodeMono,
    ChannelCodeStereo,
    ChannelCodeStereoLow,
    ChannelCodeStereoCentre,
    ChannelCodeStereoCentreLow,
    ChannelCodeQuad,
    ChannelCodeQuadLow,
    ChannelCodeQuadCentre,
    ChannelCodeDolby,
    DescribeDecoded,   // codec, rate, channels, kbit/s
    DescribePcmWav,    // rate, channels, bits
    DescribeMp3,       // rate, channels, mode
    DescribeMp3Preset, // rate, channels, mode, preset
    AacQuality,        // quality
    DescribeAac,       // name, rate, channels, mode
    OggQuality,        // quality
    DescribeOgg,       // rate, channels, mode
    DescribeAc3,       // rate, channels, kbit/s
    DescribeAmr,       // name, rate, kbit/s, mode
    DescribeVox,       // rate
    DescribeIma,       // rate, channels
    DescribeWma,       // profile
    WmaDefaultProfile,
    DescribeAcm,       // format, kbit/s
    DescribeAcmFormat, // title, rate, channels
    DescribeApe,       // level
    DescribeFlac,      // rate, channels, bits, level
    DescribeOpus,      // kbit/s, mode, application
    OpusVbr,
    OpusConstrainedVbr,
    OpusCbr,
    OpusAudio,
    OpusVoip,
    SameAsSource,
    SampleBits,

    Pcm16Bit,
    Pcm8Bit,
    // Discs and disc images
    AtSheetLine, // sheet, line, why
    AtSheet,     // sheet, why
    ImageOpenFailed,
    CueUnreadable,
    CueFileWithoutName,
    CueFileIsData,   // file
    CueFileNotFound, // file
    CueTrackBeforeFile,
    CueBadTrackNumber,     // value
    CueTrackNotIncreasing, // number, previous
    CueTrackNotAudio,      // number, type
    CueIndexBeforeTrack,
    CueBadIndex,           // value
    CueIndexNotIncreasing, // index
    CueIndexBeforeIndex01, // index
    CueKeyBeforeTrack,     // key
    CueBadValue,           // key, value
    CueNoTracks,
    CueTrackWithoutIndex01, // track
    CueIndexPastAudio,      // index, time, length, file
    CueIndexOverlaps,       // index, time, previous
    CueTrackOverlaps,       // track
    ImageDecodeFailed,      // file, why
    ImageIsLossy,           // list of "file (kind)"
    ImageIsNotCdAudio,      // list of FileRateChannels
    FileRateChannels,       // file, rate, channels

    ImageOpenFailedAt, // location
    DriveOpenFailed,   // location
    NoDiscInDrive,
    TocUnreadable,
    ImageDriveName, // file name
    NoTracksToRead,
    ReadOpenFailed,    // location
    ReadAsAudioFailed, // location
    SecureReadInitFailed,
    SectorUnreadable, // track, sector

    AccurateRipNoAnswer,  // address, seconds
    AccurateRipHttpError, // address, status
    AccurateRipNetError,  // address, the network's own words
    AccurateRipGarbled,   // address
    AccurateRipOtherDisc, // address
    AccurateRipNotFound,  // disc file name

    // The disc's names from a web service (service: "MusicBrainz", "CDDB", ...).
    NamesNoAnswer,      // service, address, seconds
    NamesHttpError,     // service, address, status
    NamesNetError,      // service, address, the network's own words
    NamesGarbled,       // service, address
    NamesBusy,          // service, address (503 after waiting as asked)
    NamesNotFound,      // service, disc id
    NamesFrom,          // service
    CoverArtNotFound,   // release id
    CoverArtBroken,     // address
    CoverArtFailed,     // message: why the cover could not be fetched
    CoverArtSaveFailed, // path
    CoverArtSaved,      // path

    // Recording from the sound server
    RecordNoServer,              // the library's own words
    RecordNoSuchDevice,          // device
    RecordOpenFailed,            // device, the library's own words
    RecordDeviceLost,            // device, the library's own words
    RecordFormatNotForRecording, // format
    RecordServerStalled,         // device
};

struct Message;

// One argument: a text (a path, a number, a library's own words) or another
// message, rendered in place (a channel word, the reason behind a failure).
struct MessageArg {
    QString text;
    std::shared_ptr<const Message> message;

    MessageArg(QString t) : text(std::move(t)) {}
    MessageArg(int n) : text(QString::number(n)) {}
    MessageArg(qint64 n) : text(QString::number(n)) {}
    MessageArg(Message m);
};

struct Message {
    MessageCode code = MessageCode::None;
    std::vector<MessageArg> args;

    Message() = default;
    Message(MessageCode c, std::vector<MessageArg> a = {}) : code(c), args(std::move(a)) {}

    bool empty() const { return code == MessageCode::None; }
};

inline MessageArg::MessageArg(Message m) : message(std::make_shared<const Message>(std::move(m))) {}

// A failure that carries a message; what() holds the code and arguments for
// logs only.
class MessageError : public std::runtime_error {
public:
    explicit MessageError(Message message, int number = 0)
        : std::runtime_error(LogText(message)), message_(std::move(message)), number_(number) {}
    const Message& message() const { return message_; }
    int number() const { return number_; }

    static std::string LogText(const Message& m) {
        std::string s = "message " + std::to_string(static_cast<int>(m.code));
        for (const MessageArg& a : m.args)
            s += " [" + (a.message ? LogText(*a.message) : a.text.toStdString()) + "]";
        return s;
    }

private:
    Message message_;
    int number_;
};

// What an exception says: a MessageError's message, any other one's own words.
inline Message MessageOf(const std::exception& error) {
    if (const auto* m = dynamic_cast<const MessageError*>(&error))
        return m->message();
    return {MessageCode::Verbatim, {QString::fromUtf8(error.what())}};
}

// Words that were put together outside the message codes.
inline Message Verbatim(const QString& text) {
    return {MessageCode::Verbatim, {text}};
}

} // namespace sonvale
