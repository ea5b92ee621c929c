/*
 * Runs one audio reader or one audio writer at a time behind a single object. The format setters
 * store their values in a shared set-up and describe them in format_; CreateWrite later takes the
 * part its format code names, builds an encoder from it and wraps that in a PcmWriter. Set-up,
 * source PCM, leading tags and thread count must therefore be in place before CreateWrite,
 * followed by WriteBlock calls and Close. For reading, OpenRead makes a decoder, ReadBlock pulls
 * PCM from it until an empty array comes, and Format answers from that decoder while it is open.
 */
#include "sonvale/audio/AudioFile.h"

#include "Internal.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace sonvale::audio {

using detail::SetupKind;

Message ChannelsText(int channels) {
    if (channels == 1)
        return {MessageCode::ChannelsMono};
    if (channels == 2)
        return {MessageCode::ChannelsStereo};
    return {MessageCode::ChannelsMany, {channels}};
}

namespace {

// Must stay in ascending order and end with 640: SnapAc3Bitrate takes the first entry that is
// large enough, and the retry loop in CreateWrite stops at 640.
const int kAc3Rates[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                         192, 224, 256, 320, 384, 448, 512, 576, 640};

// Rounds up to a listed rate, so a request never loses bits unless it is above the table: 100
// gives 112, 700 gives 640. Zero or less means no wish and gives 192.
int SnapAc3Bitrate(int kbps) {
    if (kbps <= 0)
        return 192;
    for (int r : kAc3Rates)
        if (r >= kbps)
            return r;
    return 640;
}

// Picks among three rates with cuts between them: 22050 and 36000 give 32000, 36001 to 46000 give
// 44100, and anything higher gives 48000.
int SnapAc3SampleRate(int rate) {
    if (rate <= 36000)
        return 32000;
    return rate <= 46000 ? 44100 : 48000;
}

// The clamp keeps the index inside the chosen table, which has nine entries for wide and eight for
// narrow. Mode 8 thus reads "23.85" when wide, but falls back to mode 7, "12.20", when narrow.
QString AmrModeText(bool wide, int mode) {
    static const char* const kNarrow[] = {"4.75", "5.15", "5.90", "6.70", "7.40", "7.95", "10.20", "12.20"};
    static const char* const kWide[] = {"6.60",  "8.85",  "12.65", "14.25", "15.85",
                                        "18.25", "19.85", "23.05", "23.85"};
    mode = std::clamp(mode, 0, wide ? 8 : 7);
    return QString::fromLatin1(wide ? kWide[mode] : kNarrow[mode]);
}

// Numbers outside 0 to 3 read as LC, which is also the profile CreateWrite falls back to for them.
QString AacTypeName(int type) {
    switch (type) {
    case 0:
        return QStringLiteral("Main");
    case 2:
        return QStringLiteral("SSR");
    case 3:
        return QStringLiteral("LTP");
    default:
        return QStringLiteral("LC");
    }
}

// One channel is tested first because the stereo modes mean nothing for it, whatever ChannelMode
// holds. Mode 2 and unknown numbers both read as joint stereo.
Message Mp3Mode(const MP3Settings& s) {
    if (s.Channels == 1)
        return {MessageCode::ChannelModeMono};
    switch (s.ChannelMode) {
    case 1:
        return {MessageCode::ChannelModeStereo};
    case 3:
        return {MessageCode::ChannelModeForcedJoint};
    case 4:
        return {MessageCode::ChannelModeDual};
    default:
        return {MessageCode::ChannelModeJoint};
    }
}

// In the VBR methods Bitrate is the lower bound, so 128, 320 and quality 4 read "VBR 128-320
// kbit/s, V4". Method -1 and unknown numbers count as CBR, where a rate of zero or less is shown
// as 128.
QString Mp3RateText(const MP3Settings& s) {
    switch (s.VBRMethod) {
    case 4:
        return QStringLiteral("ABR %1 kbit/s").arg(s.ABRBitrate);
    case 0:
    case 1:
    case 2:
    case 3:
        return QStringLiteral("VBR %1-%2 kbit/s, V%3").arg(s.Bitrate).arg(s.VBRMaxBitrate).arg(s.VBRQuality);
    default:
        return s.Bitrate > 0 ? QStringLiteral("CBR %1 kbit/s").arg(s.Bitrate)
                             : QStringLiteral("CBR 128 kbit/s");
    }
}

// Bit rate of a WAV-family format in kbit/s, for its description.
int AcmBitrate(const AcmFormat& f) {
    if (f.codec == QLatin1String("libgsm_ms"))
        return 13;
    if (f.codec == QLatin1String("g726"))
        return 32; // the rate CreateWrite asks for
    // The exact name pcm_s16le has to be tested before the "pcm_" prefix, which would match it too
    // and give 8 bits.
    int bits = 4;  // the ADPCM family
    if (f.codec == QLatin1String("pcm_s16le"))
        bits = 16;
    else if (f.codec.startsWith(QLatin1String("pcm_")))
        bits = 8;
    // Works in double, so a large rate cannot overflow int, and rounds to nearest: 22050 Hz mono
    // at 4 bits is 88.2 and gives 88; 44100 Hz stereo at 16 bits gives 1411.
    return static_cast<int>(std::lround(double(f.sampleRate) * f.channels * bits / 1000.0));
}

} // namespace

// The set-up exists from the start and is not replaced later, so the setters and CreateWrite use
// it without a null check. Constructor and destructor are defined here because the header only
// forward-declares the types its unique_ptr members own.
AudioFile::AudioFile() : setup_(std::make_unique<detail::WriterSetup>()) {}
AudioFile::~AudioFile() {
    try {
        // Close can throw while it finishes a file, and an exception that leaves a destructor ends
        // the program. Callers who need to know whether the output was completed must call Close
        // themselves.
        Close();
    } catch (...) {
        // A failing close in a destructor has nobody to tell.
    }
}

void AudioFile::SetOption(int) {}

bool AudioFile::IsOpen() const {
    return reader_ || writer_;
}

const FormatInfo& AudioFile::Format() const {
    // While reading, the result refers into the decoder, so a kept reference is dead after Close,
    // OpenRead or CreateWrite. Without a reader it is the writer side's format_.
    if (reader_)
        return reader_->format;
    return format_;
}

void AudioFile::OpenRead(const QString& path, bool keepDepth) {
    // Finishes an open output first. If that throws, the new file is not opened; if opening fails,
    // the object is left closed. The VOX rate is handed over in the next step, so SetVOXSampleRate
    // has to come before this call.
    Close();
    reader_ = detail::OpenDecoder(path, voxRate_, keepDepth);
}

QByteArray AudioFile::ReadBlock(qint64 count) {
    if (!reader_)
        throw AudioError(Message(MessageCode::NoFileOpenForReading));
    // The empty result looks the same as the end of the data, so a read loop must ask for at least
    // one frame.
    if (count <= 0)
        return {};
    // One call asks the decoder for at most 16777216 frames, however large count is. A block
    // shorter than the request is therefore no sign of the end; only an empty one is.
    return reader_->Read(std::min<qint64>(count, qint64(1) << 24));
}

// Call this before CreateWrite: the writer receives the values there, while WriteBlock counts
// frames with the current ones. A bit depth other than 32 counts as 16, and a negative frame count
// becomes 0, meaning unknown.
void AudioFile::SetSourcePCM(int sampleRate, int channels, qint64 frames, int bits) {
    sourceRate_ = sampleRate;
    sourceChannels_ = channels;
    sourceFrames_ = std::max<qint64>(frames, 0);
    sourceBits_ = bits == 32 ? 32 : 16;
}

// Answers from the current set-up, so ask after SetFLACFormat or SetPCMFormat. FLAC says yes for
// 24 and also for 0, since 0 turns into 24 once the source is deeper than 16 bits; WAV says yes
// just for 32.
bool AudioFile::KeepsDepth(int formatCode) const {
    const detail::WriterSetup& s = *setup_;
    return (formatCode == kCodeFLAC && s.flac.Bits != 16) || (formatCode == kCodeWAV && s.pcmBits == 32);
}

void AudioFile::CreateWrite(const QString& path, int formatCode) {
    // If finishing the previous file throws here, the leading tags are still kept. Past this point
    // they are used up, even when making the encoder fails, and must be set again for another try.
    Close();
    const detail::WriterSetup& s = *setup_;
    // Tags belong to one file: the next one starts without them.
    const LeadingTags leading = std::exchange(leading_, LeadingTags{});
    // Stays local until the encoder is complete, so a throw in any case below leaves writer_ empty
    // and IsOpen false.
    std::unique_ptr<detail::Encoder> enc;
    switch (formatCode) {
    case kCodeWAV:
        enc = detail::MakePcmWavEncoder(path, s.pcmRate, s.pcmChannels, s.pcmBits);
        break;
    case kCodeMP3:
        enc = detail::MakeMp3Encoder(path, s.mp3, leading.id3v2Space, threads_);
        break;
    case kCodeOGG:
        enc = detail::MakeVorbisEncoder(path, s.oggRate, s.oggChannels, s.oggBitrate, s.oggMin, s.oggMax,
                                        s.oggQuality, leading.comments, leading.commentRoom);
        break;
    case kCodeVOX:
        enc = detail::MakeVoxEncoder(path, voxRate_);
        break;
    case kCodeAMR:
        enc = detail::MakeAmrEncoder(path, s.amrRate, s.amrMode);
        break;
    case kCodeIMAADPCM: {
        detail::FFEncoderSetup setup;
        setup.codec = QStringLiteral("adpcm_ima_wav");
        setup.muxer = QStringLiteral("wav");
        // CreateWrite does not insist that SetIMAADPCMFormat ran first, so rate and channels are
        // brought into range here as well.
        setup.sampleRate = s.imaRate > 0 ? s.imaRate : 44100;
        setup.channels = std::clamp(s.imaChannels, 1, 2);
        enc = detail::MakeFFmpegEncoder(path, setup);
        break;
    }
    case kCodeACM: {
        // There is no fallback codec for this code: haveAcm is set by SetACMFormat once a format
        // has been chosen.
        if (!s.haveAcm)
            throw AudioError(Message(MessageCode::NoAcmFormatChosen));
        detail::FFEncoderSetup setup;
        setup.codec = s.acm.codec;
        setup.muxer = QStringLiteral("wav");
        setup.sampleRate = s.acm.sampleRate;
        setup.channels = s.acm.channels;
        // Must match the 32 kbit/s that AcmBitrate reports for this codec.
        if (setup.codec == QLatin1String("g726"))
            setup.bitrate = 32000;
        enc = detail::MakeFFmpegEncoder(path, setup);
        break;
    }
    case kCodeWMA: {
        detail::FFEncoderSetup setup;
        setup.codec = QStringLiteral("wmav2");
        setup.muxer = QStringLiteral("asf");
        setup.primeOneFrame = true;
        setup.asfRoom = leading.asfRoom;
        setup.sampleRate = s.wmaRate;
        setup.channels = s.wmaChannels;
        // The set-up holds kbit/s, while the encoder set-up takes bit/s.
        setup.bitrate = s.wmaBitrate * 1000LL;
        enc = detail::MakeFFmpegEncoder(path, setup);
        break;
    }
    case kCodeAC3: {
        detail::FFEncoderSetup setup;
        setup.codec = QStringLiteral("ac3");
        setup.muxer = QStringLiteral("ac3");
        setup.sampleRate = SnapAc3SampleRate(s.ac3Rate);
        setup.channelMask = ChannelCodeLayout(s.ac3Channels);
        // Too few bits for the channels fail later in the bit allocation, and
        // rates the encoder refuses for a layout: step up to a workable one.
        int kbps = SnapAc3Bitrate(std::max(s.ac3Bitrate, 32 * ChannelCodeCount(s.ac3Channels)));
        // Starts at no less than 32 kbit/s per channel: six channels with 96 asked for start at
        // 192. A refusal there leads to 224, then 256 and so on, and the error at 640 goes to the
        // caller. Any AudioError counts as a refusal, since the catch does not tell causes apart.
        for (;;) {
            setup.bitrate = kbps * 1000LL;
            try {
                enc = detail::MakeFFmpegEncoder(path, setup);
                break;
            } catch (const AudioError&) {
                if (kbps >= 640)
                    throw;
                // The added 1 is what moves the search on: 192 snaps to itself, but 193 snaps to
                // 224. As kbps is below 640 here, each round climbs and the loop ends.
                kbps = SnapAc3Bitrate(kbps + 1);
            }
        }
        break;
    }
    case kCodeAAC: {
        detail::FFEncoderSetup setup;
        setup.codec = QStringLiteral("aac");
        setup.muxer = s.aac.Container == AacContainer::M4A ? QStringLiteral("ipod") : QStringLiteral("adts");
        setup.sampleRate = s.aac.SampleRate > 0 ? s.aac.SampleRate : 44100;
        setup.profile = s.aac.ObjectType == 0   ? FF_PROFILE_AAC_MAIN
                        : s.aac.ObjectType == 3 ? FF_PROFILE_AAC_LTP
                                                : FF_PROFILE_AAC_LOW; // no SSR encoder: LC
        // With a bit rate, Quality (0 fast ... 500 careful) picks the coder's effort.
        if (s.aac.Bitrate > 0) {
            // A positive bit rate wins, then a positive Quality, and with neither the rate is 128
            // kbit/s. As a VBR quality, Quality is divided by 250 to scale FF_QP2LAMBDA: 100 gives
            // a factor of 0.4, 500 gives 2.0, and values below 25 are held at 0.1.
            setup.bitrate = s.aac.Bitrate * 1000LL;
            setup.aacCoder = s.aac.Quality >= 250 ? QStringLiteral("twoloop") : QStringLiteral("fast");
        } else if (s.aac.Quality > 0)
            setup.globalQuality = static_cast<int>(FF_QP2LAMBDA * std::max(0.1, s.aac.Quality / 250.0));
        else
            setup.bitrate = 128000;
        // Layouts the encoder does not know fall back to its own for the count, then stereo.
        const unsigned long long masks[] = {ChannelCodeLayout(s.aac.Channels), 0, AV_CH_LAYOUT_STEREO};
        // Ends at the first mask that yields an encoder. A mask of 0 on the second round leaves
        // just the channel count to choose the layout by.
        for (size_t i = 0; i < 3 && !enc; ++i) {
            setup.channelMask = masks[i];
            setup.channels = ChannelCodeCount(s.aac.Channels);
            try {
                enc = detail::MakeFFmpegEncoder(path, setup);
            } catch (const AudioError&) {
                // Errors of the first two layouts are dropped because another one follows; the
                // last is rethrown, so the code after the loop can rely on having an encoder.
                if (i == 2)
                    throw;
            }
        }
        break;
    }
    // Zeros in the FLAC set-up are filled from the source here rather than in SetFLACFormat, so
    // the setter may run before the source is known, but SetSourcePCM must have run by now.
    case kCodeFLAC:
        // Lossless keeps the source's rate and channels unless told otherwise.
        enc = detail::MakeFlacEncoder(path, s.flac.SampleRate > 0 ? s.flac.SampleRate : sourceRate_,
                                      s.flac.Channels > 0 ? s.flac.Channels : sourceChannels_,
                                      s.flac.Bits > 0    ? s.flac.Bits
                                      : sourceBits_ > 16 ? 24
                                                         : 16,
                                      s.flac.Level, s.flac.Verify, leading.comments);
        break;
    case kCodeOPUS:
        enc = detail::MakeOpusEncoder(path, sourceRate_,
                                      s.opus.Channels > 0 ? s.opus.Channels : sourceChannels_, s.opus);
        break;
    default:
        // The code travels both in the message and as the error's number. The previously open file
        // is already closed by then.
        throw AudioError({MessageCode::UnknownOutputFormatCode, {formatCode}}, formatCode);
    }
    // The writer takes over the encoder and is told the source's PCM format, so WriteBlock expects
    // samples in that format and not in the encoder's.
    writer_ = std::make_unique<detail::PcmWriter>(std::move(enc), sourceRate_, sourceChannels_, sourceBits_);
    // An unknown length, stored as 0, is not announced. Unlike the leading tags, the count stays
    // for later files until SetSourcePCM is called again.
    if (sourceFrames_ > 0)
        writer_->ExpectSourceFrames(sourceFrames_);
    // The target can differ from what the setter showed, for example after a layout fallback or
    // when FLAC takes the source's rate, so rate and channels are replaced by the real ones. The
    // description remains the setter's.
    const auto& t = writer_->Target();
    format_.SampleRate = t.sampleRate;
    format_.Channels = t.layout.nb_channels;
    format_.Position = 0;
    format_.Length = 0;
}

void AudioFile::SetLeadingTags(LeadingTags tags) {
    leading_ = std::move(tags);
}

// Limits the count to 1 to 64. CreateWrite reads it for MP3, so a change applies to the next file
// and not to one already open.
void AudioFile::SetEncoderThreads(int threads) {
    threads_ = std::clamp(threads, 1, 64);
}

// The values are not stored here: without an open writer they are dropped, so the call belongs
// between CreateWrite and Close.
void AudioFile::SetReplayGain(double trackGain, double trackPeak) {
    if (writer_)
        writer_->SetReplayGain(trackGain, trackPeak);
}

void AudioFile::WriteBlock(const QByteArray& pcm) {
    WriteBlock(pcm.constData(), pcm.size());
}

void AudioFile::WriteBlock(const char* data, qint64 bytes) {
    if (!writer_)
        throw AudioError(Message(MessageCode::NoFileCreatedForWriting));
    writer_->Write(data, bytes);
    // Counts source frames, not encoded ones: 16-bit stereo has 4 bytes a frame, so 4096 bytes add
    // 1024. This comes after Write, so a block that throws is not counted.
    const qint64 frames = bytes / (sourceChannels_ * sourceBits_ / 8);
    format_.Position += frames;
    format_.Length = format_.Position;
}

// For a writer this is where the output is finished, so its errors surface here. Moving the writer
// out first makes IsOpen false and a second Close harmless even if finishing throws.
void AudioFile::Close() {
    reader_.reset();
    if (writer_) {
        // Drop the writer even when finishing fails, then report.
        std::unique_ptr<detail::PcmWriter> w = std::move(writer_);
        w->Close();
    }
}

void AudioFile::SetPCMFormat(int sampleRate, int channels, int bits, int) {
    auto& s = *setup_;
    s.last = SetupKind::PCM;
    s.pcmRate = sampleRate > 0 ? sampleRate : 44100;
    s.pcmChannels = std::clamp(channels, 1, 8);
    // Depths other than 8, 16 and 32 become 16, so 24 is written as 16.
    s.pcmBits = (bits == 8 || bits == 32) ? bits : 16;
    format_.SampleRate = s.pcmRate;
    format_.Channels = s.pcmChannels;
    format_.BitsPerSample = s.pcmBits;
    format_.BlockAlign = s.pcmChannels * s.pcmBits / 8;
    // Multiplied in qint64 so that a high rate cannot overflow before the division. 44100 Hz
    // stereo at 16 bits has a BlockAlign of 4 and gives 1411 kbit/s, the fraction cut off.
    format_.Bitrate = static_cast<int>(qint64(s.pcmRate) * format_.BlockAlign * 8 / 1000);
    format_.Description = {MessageCode::DescribePcmWav, {s.pcmRate, ChannelsText(s.pcmChannels), s.pcmBits}};
}

void AudioFile::SetMP3Settings(const MP3Settings& settings) {
    auto& s = *setup_;
    s.last = SetupKind::MP3;
    s.mp3 = settings;
    format_.SampleRate = settings.SampleRate;
    format_.Channels = settings.Channels == 1 ? 1 : 2;
    format_.BitsPerSample = 16;
    // ABR shows its average. For the VBR methods this is the lower bound, since Bitrate has that
    // role there.
    format_.Bitrate = settings.VBRMethod == 4 ? settings.ABRBitrate : settings.Bitrate;
    const QString preset = MP3Settings::PresetName(settings.Preset);
    // A preset without a name leaves the preset out of the description, so custom settings read
    // without an empty name at the end.
    format_.Description =
        preset.isEmpty() ? Message(MessageCode::DescribeMp3,
                                   {settings.SampleRate, Mp3Mode(settings), Mp3RateText(settings)})
                         : Message(MessageCode::DescribeMp3Preset,
                                   {settings.SampleRate, Mp3Mode(settings), Mp3RateText(settings), preset});
}

void AudioFile::SetAACSettings(const AACSettings& settings) {
    auto& s = *setup_;
    s.last = SetupKind::AAC;
    s.aac = settings;
    format_.SampleRate = settings.SampleRate;
    // settings.Channels is a channel code and not a count, so it goes through the lookup here and
    // its name goes into the description.
    format_.Channels = ChannelCodeCount(settings.Channels);
    format_.Bitrate = settings.Bitrate;
    const QString kind = settings.Container == AacContainer::M4A
                             ? QStringLiteral("M4A (MPEG-4 AAC %1)").arg(AacTypeName(settings.ObjectType))
                             : QStringLiteral("AAC (MPEG-4 %1)").arg(AacTypeName(settings.ObjectType));
    // The last argument follows the rule CreateWrite uses: a positive Bitrate is shown as a rate,
    // otherwise the text gives the quality.
    format_.Description = {MessageCode::DescribeAac,
                           {kind, settings.SampleRate, ChannelCodeName(settings.Channels),
                            settings.Bitrate > 0
                                ? MessageArg(QStringLiteral("%1 kbit/s").arg(settings.Bitrate))
                                : Message(MessageCode::AacQuality, {settings.Quality})}};
}

void AudioFile::SetFLACFormat(const FlacSettings& settings) {
    auto& s = *setup_;
    s.last = SetupKind::FLAC;
    s.flac = settings;
    // Depths other than 16 and 24 become 0, which leaves the choice to the source: 20 ends up as
    // 16 for a 16-bit source and as 24 for a 32-bit one.
    s.flac.Bits = settings.Bits == 24 || settings.Bits == 16 ? settings.Bits : 0;
    s.flac.Level = std::clamp(settings.Level, 0, 8);
    // A 0 in rate or channels means "as the source" and stays visible in Format until CreateWrite
    // puts in the real numbers.
    format_.SampleRate = settings.SampleRate;
    format_.Channels = settings.Channels;
    format_.BitsPerSample = s.flac.Bits > 0 ? s.flac.Bits : 16;
    format_.Bitrate = 0;
    const MessageArg rate = settings.SampleRate > 0
                                ? MessageArg(QStringLiteral("%1 Hz").arg(settings.SampleRate))
                                : Message(MessageCode::SameAsSource);
    const MessageArg channels = settings.Channels > 0 ? MessageArg(ChannelsText(settings.Channels))
                                                      : Message(MessageCode::SameAsSource);
    const MessageArg bits = s.flac.Bits > 0 ? Message(MessageCode::SampleBits, {s.flac.Bits})
                                            : Message(MessageCode::SameAsSource);
    format_.Description = {MessageCode::DescribeFlac, {rate, channels, bits, s.flac.Level}};
}

void AudioFile::SetOPUSFormat(const OpusSettings& settings) {
    auto& s = *setup_;
    s.last = SetupKind::OPUS;
    s.opus = settings;
    // Clamped in the stored copy, which both the description and the encoder use, so they agree:
    // 600 becomes 510 and 3 becomes 6.
    s.opus.Bitrate = std::clamp(settings.Bitrate, 6, 510);
    format_.SampleRate = 48000;
    // The count is not known yet, as it may come from the source; CreateWrite fills it in.
    format_.Channels = 0;
    format_.BitsPerSample = 16;
    format_.Bitrate = s.opus.Bitrate;
    const MessageCode mode = settings.Mode == OpusMode::CBR              ? MessageCode::OpusCbr
                             : settings.Mode == OpusMode::ConstrainedVBR ? MessageCode::OpusConstrainedVbr
                                                                         : MessageCode::OpusVbr;
    format_.Description = {MessageCode::DescribeOpus,
                           {s.opus.Bitrate, Message(mode),
                            Message(settings.Application == OpusApplication::Voip ? MessageCode::OpusVoip
                                                                                  : MessageCode::OpusAudio)}};
}

void AudioFile::SetOGGFormat(int sampleRate, int channels, int bitrate, int minBitrate, int maxBitrate,
                             int quality) {
    auto& s = *setup_;
    s.last = SetupKind::OGG;
    s.oggRate = sampleRate;
    s.oggChannels = channels;
    s.oggBitrate = bitrate;
    s.oggMin = minBitrate;
    s.oggMax = maxBitrate;
    s.oggQuality = quality;
    format_.SampleRate = sampleRate;
    format_.Channels = std::clamp(channels, 1, 2);
    format_.Bitrate = bitrate;
    // Quality wins over the rates, and 0 is a valid quality, so it takes a negative one to select
    // by bit rate. With quality -1, rates of 128, 96 and 160 read "VBR 128 kbit/s (96-160)"; with
    // both limits at 0 the plain rate remains.
    MessageArg mode = QStringLiteral("%1 kbit/s").arg(bitrate);
    if (quality >= 0)
        mode = Message(MessageCode::OggQuality, {quality});
    else if (minBitrate > 0 || maxBitrate > 0)
        mode = QStringLiteral("VBR %1 kbit/s (%2-%3)").arg(bitrate).arg(minBitrate).arg(maxBitrate);
    format_.Description = {MessageCode::DescribeOgg, {sampleRate, ChannelsText(format_.Channels), mode}};
}

void AudioFile::SetAC3Format(int sampleRate, int bitrate, int channelCode) {
    auto& s = *setup_;
    s.last = SetupKind::AC3;
    // Stored as given, because CreateWrite snaps the numbers itself and may raise the bit rate for
    // the channel count. The snapped values below are for display.
    s.ac3Rate = sampleRate;
    s.ac3Bitrate = bitrate;
    s.ac3Channels = channelCode;
    format_.SampleRate = SnapAc3SampleRate(sampleRate);
    format_.Channels = ChannelCodeCount(channelCode);
    format_.Bitrate = SnapAc3Bitrate(bitrate);
    format_.Description = {MessageCode::DescribeAc3,
                           {format_.SampleRate, ChannelCodeName(channelCode), format_.Bitrate}};
}

void AudioFile::SetAMRFormat(int sampleRate, int mode) {
    auto& s = *setup_;
    s.last = SetupKind::AMR;
    // Decided before the mode is clamped, because the two variants have different mode ranges.
    // Rates below 16000, such as 12000, become narrowband at 8000 Hz.
    const bool wide = sampleRate >= 16000;
    s.amrRate = wide ? 16000 : 8000;
    s.amrMode = std::clamp(mode, 0, wide ? 8 : 7);
    format_.SampleRate = s.amrRate;
    format_.Channels = 1;
    format_.Description = {MessageCode::DescribeAmr,
                           {wide ? QStringLiteral("AMR-WB") : QStringLiteral("AMR-NB"), s.amrRate,
                            AmrModeText(wide, s.amrMode), s.amrMode}};
}

void AudioFile::SetVOXSampleRate(int sampleRate) {
    voxRate_ = sampleRate > 0 ? sampleRate : 8000;
    auto& s = *setup_;
    s.last = SetupKind::VOX;
    s.voxRate = voxRate_;
    // With a reader open, format_ is left alone and the new rate waits for the next OpenRead or
    // CreateWrite, since the decoder got its rate when it was opened.
    if (!reader_) {
        format_.SampleRate = voxRate_;
        format_.Channels = 1;
        // VOX packs two samples into a byte, so 4 bits each: 8000 Hz gives 32 kbit/s.
        format_.Bitrate = static_cast<int>(qint64(voxRate_) * 4 / 1000);
        format_.Description = {MessageCode::DescribeVox, {voxRate_}};
    }
}

void AudioFile::SetIMAADPCMFormat(int sampleRate, int channels, int) {
    auto& s = *setup_;
    s.last = SetupKind::IMA;
    s.imaRate = sampleRate > 0 ? sampleRate : 44100;
    s.imaChannels = std::clamp(channels, 1, 2);
    format_.SampleRate = s.imaRate;
    format_.Channels = s.imaChannels;
    // Counts the 4 bits of each sample and cuts off the fraction: 44100 Hz stereo is 352.8 and
    // gives 352.
    format_.Bitrate = static_cast<int>(qint64(s.imaRate) * s.imaChannels * 4 / 1000);
    format_.Description = {MessageCode::DescribeIma, {s.imaRate, ChannelsText(s.imaChannels)}};
}

void AudioFile::SetWMAFormat(int sampleRate, int channels, int bitrate, const QString& description) {
    auto& s = *setup_;
    s.last = SetupKind::WMA;
    // Rate, channels and bit rate are stored unchecked, so they should come from a profile the
    // encoder accepts.
    s.wmaRate = sampleRate;
    s.wmaChannels = channels;
    s.wmaBitrate = bitrate;
    format_.SampleRate = sampleRate;
    format_.Channels = channels;
    format_.Bitrate = bitrate;
    format_.BitsPerSample = 16;
    format_.Description = {MessageCode::DescribeWma, {WmaProfileDescription(description)}};
}

void AudioFile::SetACMFormat(const AcmFormatChooser& chooser) {
    const auto chosen = chooser.Chosen();
    // Throws before anything is changed, so a format set earlier stays in force.
    if (!chosen)
        throw AudioError(Message(MessageCode::NoAcmFormatChosen));
    auto& s = *setup_;
    s.last = SetupKind::ACM;
    s.haveAcm = true;
    // A copy, so the chooser may change or go away before CreateWrite.
    s.acm = *chosen;
    format_.SampleRate = chosen->sampleRate;
    format_.Channels = chosen->channels;
    format_.Bitrate = AcmBitrate(*chosen);
    format_.Description = {MessageCode::DescribeAcm, {chosen->Describe(), format_.Bitrate}};
}

} // namespace sonvale::audio
