#pragma once
// The format settings objects: MP3 (LAME), AAC and the ACM format chooser.
#include "sonvale/interfaces/Message.h"
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sonvale::audio {

// LAME settings. Plain values; SetPreset rewrites the other properties from the
// preset table (Settings.cpp). Flags are bool here (true stands for -1).
class MP3Settings {
public:
    int Preset = 0;          // 0 none, 1-11 basic, 101-105 alternative
    int SampleRate = 44100;  // Hz
    int Bitrate = 128;       // CBR rate, or VBR minimum when VBR is on (kbit/s)
    int VBRMaxBitrate = 320; // kbit/s
    int VBRMethod = -1;      // -1 none, 0 default, 1 old, 2 new, 3 MTRH, 4 ABR
    int VBRQuality = 4;      // 0-9, smaller is better
    int ABRBitrate = 128;    // kbit/s, 0-320
    int Quality = 5;         // 0-9, smaller is better (LAME -q)
    int Channels = 2;        // 1 mono, 2 otherwise
    int ChannelMode = 2;     // 1 stereo, 2 joint, 3 forced joint, 4 dual
    bool WriteVBRHeader = true;
    bool EnforceMinBitrate = false;
    bool ErrorProtection = false;
    bool AllowDiffBlockTypes = false;
    bool BitReservoir = true;
    bool ShortBlocks = true;
    bool StrictISO = false;
    int ATHControl = 0;    // 0 default, 1 only, 2 disable, 3 short blocks only
    int Emphasis = 0;      // 0 none, 1 50/15 us, 2 CCITT J.17
    int HighpassFreq = -1; // Hz, -1 off
    int HighpassWidth = 0;
    int LowpassFreq = -1; // Hz, -1 off
    int LowpassWidth = 0;

    // Writes Preset and adjusts the other properties; unknown values only set Preset.
    void SetPreset(int preset);
    // Name of a preset value ("Phone" ... "Insane"), empty for unknown values.
    static QString PresetName(int preset);
};

// Where AAC frames are stored: a bare ADTS stream (".aac") or an MP4 file
// (".m4a"), which also holds tags, cover art and the encoder delay.
enum class AacContainer { ADTS, M4A };

// AAC settings (FFmpeg's native encoder).
class AACSettings {
public:
    int SampleRate = 44100; // Hz
    int Bitrate = 128;      // kbit/s; 0 lets Quality decide
    int Channels = 2;       // channel code 1-9 (see ChannelCodeLayout)
    int ObjectType = 1;     // 0 Main, 1 LC, 2 SSR, 3 LTP
    int Quality = 100; // 0-500: the VBR quality when Bitrate is 0, else the coder's effort (250 up: careful)
    AacContainer Container = AacContainer::ADTS;
};

// FLAC settings (libFLAC). A rate or channel count of 0 keeps the source's.
struct FlacSettings {
    int SampleRate = 0;
    int Channels = 0;
    int Bits = 0;        // 16, 24, or 0: 24 for a source deeper than 16 bits, else 16
    int Level = 5;       // 0 fastest ... 8 smallest
    bool Verify = false; // decode every frame again while encoding and compare
};

// Opus settings (libopusenc). The encoder works at 48 kHz whatever the source's
// rate; the header keeps the source's rate and channels.
enum class OpusMode { VBR, ConstrainedVBR, CBR };
enum class OpusApplication { Audio, Voip };
struct OpusSettings {
    int Bitrate = 128; // kbit/s, 6-510
    OpusMode Mode = OpusMode::VBR;
    OpusApplication Application = OpusApplication::Audio;
    int Channels = 0; // 0: the source's; fewer are mixed down before the encoder
};

// One WAV-family format this machine can write.
struct AcmFormat {
    QString codec; // FFmpeg encoder name, e.g. "adpcm_ms"
    Message title; // human name, e.g. "Microsoft ADPCM"
    int sampleRate = 0;
    int channels = 0;
    Message Describe() const; // "Microsoft ADPCM, 22050 Hz, mono"
};

// The model behind the ACM format dialog: the list of formats and the choice.
class AcmFormatChooser {
public:
    AcmFormatChooser();
    const QList<AcmFormat>& Formats() const { return formats_; }
    // Picks a format by index into Formats(); false for a bad index.
    bool Choose(int index);
    // Picks by "CODEC:RATE:CHANNELS"; false when no such format is offered.
    bool Choose(const QString& codec, int sampleRate, int channels);
    std::optional<AcmFormat> Chosen() const { return chosen_; }
    // The dialog's entry point: picker gets the formats and the index of the
    // current choice (-1 for none) and returns the picked index, or a negative
    // number for a cancel. True when a format was picked.
    bool ChooseFormat(const std::function<int(const QList<AcmFormat>& formats, int current)>& picker);

private:
    QList<AcmFormat> formats_;
    std::optional<AcmFormat> chosen_;
};

// Channel code 1-9 of the AAC/AC3 settings -> FFmpeg channel mask.
unsigned long long ChannelCodeLayout(int code);
// Number of channels of a channel code (2 for an unknown code).
int ChannelCodeCount(int code);
// The name of a channel code, e.g. stereo.
Message ChannelCodeName(int code);

} // namespace sonvale::audio
