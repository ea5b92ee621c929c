#pragma once
// The rules of the format settings windows, without a window: what the lists offer, how
// stored values show, which controls a state enables and what Apply writes. A form holds
// the controls' values (list indexes, -1 for no selection); the windows only map controls
// to and from it.
#include "sonvale/audio/Settings.h"
#include "sonvale/convert/FormatOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sonvale::formats {

// ---- lists ------------------------------------------------------------------------------
const QList<int>& SampleRates();    // 8000 ... 48000, the eight rates of most windows
const QList<int>& BitRates();       // the fifteen kbit/s rates (no 40, no 80)
const QList<int>& Ac3SampleRates(); // 32000, 44100, 48000
const QList<int>& Ac3BitRates();    // those of the fifteen that AC-3 can carry (32 up)
const QList<int>& ImaSampleRates(); // 8000, 11025, 22050, 44100
QStringList NumberTexts(const QList<int>& values);
// Index of value in list, -1 when it is not there.
int IndexOf(const QList<int>& list, int value);
// list[index], or keep when index selects nothing.
int ValueAt(const QList<int>& list, int index, int keep);
// Index into a list of count entries, or keep when index selects nothing.
int IndexOr(int index, int count, int keep);

// ---- MP3 --------------------------------------------------------------------------------
QStringList Mp3ChannelTexts();
QStringList Mp3VbrMethodTexts();
QStringList Mp3AthTexts();
QStringList Mp3EmphasisTexts();
QStringList Mp3PresetTexts();        // opPreset(1..11)
QStringList Mp3AltPresetTexts();     // opAltPreset(1..5)
QString Mp3BitrateCaption(int kbps); // GroupBoxBitrate
QString Mp3VbrMaxCaption(int kbps);  // LabelVbrBitrate

struct Mp3Form {
    int sampleRate = -1; // ComboSampleRate index
    int quality = 5;     // sliderQuality
    int bitrate = -1;    // ComboBitrate index
    int bitrateKbps = 0; // what GroupBoxBitrate shows
    int vbrMax = -1;     // ComboVbrBitrate index
    int vbrMaxKbps = 0;  // what LabelVbrBitrate shows
    int vbrMethod = 0;   // ComboVBRCodingMethod index (VBRMethod + 1)
    int vbrQuality = 4;
    int abrBitrate = 128;
    int channels = 2; // ComboChannels index
    bool writeVbrHeader = true;
    bool enforceMinBitrate = false;
    // "高频过滤" removes what lies above its frequency: the encoder's low-pass.
    bool highCut = false;
    int highCutFreq = 15160, highCutWidth = 760;
    // "低频过滤" removes what lies below its frequency: the encoder's high-pass.
    bool lowCut = false;
    int lowCutFreq = 30, lowCutWidth = 5;
    int ath = 0;
    int emphasis = 0;
    bool errorProtection = false, diffBlockTypes = false, bitReservoir = true, shortBlocks = true,
         strictIso = false;
    // Window state: an option click marks a preset for the next Apply.
    bool presetChosen = false, altPresetChosen = false;
    int presetIndex = 1, altPresetIndex = 1;
};

// Shows settings in form. A bit rate that is not in the list keeps the form's selection
// (none on a fresh form); the preset state is left alone.
void ShowMp3(const audio::MP3Settings& s, Mp3Form& form);
struct Mp3VbrEnabling {
    bool vbrQuality; // label, text box and up-down of the VBR quality
    bool abr;        // label, text box and up-down of the ABR rate
    bool vbrMax;     // GroupBoxVbrBitrate with its list and label
    bool advanced;   // GroupBoxVbrAdvanced with its two check boxes
};
Mp3VbrEnabling Mp3VbrEnables(int vbrMethodIndex);
// Apply: a chosen preset (the basic one first) replaces everything; otherwise the
// controls are written. Nothing selected in a list leaves that value as it is.
void ApplyMp3(const Mp3Form& form, audio::MP3Settings& s);

// ---- Ogg Vorbis -------------------------------------------------------------------------
QString OggBitrateCaption(int kbps); // LabelBitrate

struct OggForm {
    int sampleRate = -1; // ComboSampleRate index
    int channels = 1;    // ComboChannels index
    // working copies
    int bitrate = 128, minBitrate = 128, maxBitrate = 128, quality = 300;
    bool vbr = false, qualityOn = false;
};
OggForm ShowOgg(const convert::FormatParams& p);
struct OggEnabling {
    bool checkVbr;     // CheckVbr
    bool vbrGroup;     // GroupBoxVbr
    bool minMax;       // cboMinBitrate, cboMaxBitrate and their labels
    bool vbrNote;      // labelOggVBR
    bool qualityGroup; // GroupBoxQuality
    bool slider;       // sliderQuality and the labelOggQualityLow labels
    bool bitrate;      // cboBitrate and LabelBitrate
};
OggEnabling OggEnables(bool vbr, bool qualityOn);
void ApplyOgg(const OggForm& form, convert::FormatParams& p);

// ---- AAC and AC3 ------------------------------------------------------------------------
QStringList ChannelCodeTexts(); // the nine channel codes, code = index + 1
QStringList AacTypeTexts();
QString AacBitrateCaption(int kbps);            // as shown from the settings
QString AacChosenCaption(const QString& entry); // after choosing an entry
QString Ac3BitrateCaption(int kbps);

struct AacForm {
    int sampleRate = -1, bitrate = -1, channels = -1, type = -1;
    int quality = 0;
    int container = -1; // index into AacContainerTexts()
};
// "ADTS (.aac)" and "MP4 (.m4a)", in the order of audio::AacContainer.
QStringList AacContainerTexts();
AacForm ShowAac(const audio::AACSettings& s);
void ApplyAac(const AacForm& form, audio::AACSettings& s);

struct Ac3Form {
    int sampleRate = -1, bitrate = -1, channels = -1;
};
Ac3Form ShowAc3(const convert::FormatParams& p);
void ApplyAc3(const Ac3Form& form, convert::FormatParams& p);

// ---- AMR, VOX, IMA ADPCM ----------------------------------------------------------------
inline constexpr int kAmrNarrow = 0; // opSampleRate(0), 8000 Hz
inline constexpr int kAmrWide = 1;   // opSampleRate(1), 16000 Hz
QStringList AmrModeTexts(int band);
QString AmrBandText(int band);

struct AmrForm {
    int band = -1; // working band, -1 when the stored rate is neither
    int mode = 4;  // working mode as last chosen
};
AmrForm ShowAmr(const convert::FormatParams& p);
// The cmbMode entry shown for the working mode: a mode beyond the band's list shows its last entry.
int AmrShownMode(const AmrForm& form);
void ApplyAmr(const AmrForm& form, convert::FormatParams& p);

QString VoxNote();
int ShowVox(const convert::FormatParams& p); // ComboSampleRate index
void ApplyVox(int sampleRateIndex, convert::FormatParams& p);

QStringList ImaChannelTexts();
struct ImaForm {
    int sampleRate = -1, channels = -1;
};
ImaForm ShowIma(const convert::FormatParams& p);
void ApplyIma(const ImaForm& form, convert::FormatParams& p);

// ---- FLAC -------------------------------------------------------------------------------
// The lists' first entries keep the source's rate and channels.
const QList<int>& FlacSampleRates(); // 0 for the source's, then Hz
QStringList FlacSampleRateTexts();
QStringList FlacChannelTexts(); // the source's, mono, stereo
QStringList FlacBitsTexts();    // same as the source, 16, 24
inline constexpr int kFlacLevelMax = 8;

struct FlacForm {
    int sampleRate = -1, channels = -1, bits = -1; // -1: a value the lists lack, kept
    int level = 5;
    bool verify = false;
};
FlacForm ShowFlac(const audio::FlacSettings& s);
void ApplyFlac(const FlacForm& form, audio::FlacSettings& s);
// The level slider's caption, e.g. "压缩级别: 5".
QString FlacLevelCaption(int level);

// ---- Opus -------------------------------------------------------------------------------
QStringList OpusModeTexts();        // in the order of audio::OpusMode
QStringList OpusApplicationTexts(); // in the order of audio::OpusApplication
struct OpusForm {
    int bitrate = 128; // kbit/s
    int mode = 0, application = 0;
};
OpusForm ShowOpus(const audio::OpusSettings& s);
void ApplyOpus(const OpusForm& form, audio::OpusSettings& s);

// ---- WMA and APE ------------------------------------------------------------------------
// The list entry of a profile number; a number beyond a short list shows the last profile.
int WmaShownIndex(int profile, int count);
void ApplyWma(int index, int count, convert::OutputChoice& c);

int ApeShownIndex(int level); // an unknown level shows "普通压缩(Normal)"
void ApplyApe(int index, convert::OutputChoice& c);

} // namespace sonvale::formats
