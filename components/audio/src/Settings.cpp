// MP3 preset table, the ACM chooser's model and channel codes.
#include "sonvale/audio/Settings.h"
#include "sonvale/audio/AudioFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace sonvale::audio {

namespace {

// Presets: what each writes into the other properties.
//   rate, channels (1/2), channel mode, VBR method, bit rate (CBR or VBR min),
//   VBR max, VBR quality, LAME quality, low-pass Hz (-1 off)
struct PresetRow {
    int preset;
    const char* name;
    int rate, channels, mode, vbrMethod, bitrate, vbrMax, vbrQuality, quality, lowpass;
};
// Rows are filled by position, so values must follow the field order of PresetRow. A VBR method of
// -1 means constant bit rate: row 7 is plain 128, while row 11 uses method 3 and varies between 96
// and 224. Numbers 12 to 100 are not in use.
constexpr PresetRow kPresets[] = {
    {1, "Phone", 8000, 1, 2, -1, 16, 320, 4, 5, 3200},
    {2, "SW", 11025, 1, 2, -1, 24, 320, 4, 5, 4800},
    {3, "AM", 16000, 1, 2, -1, 32, 320, 4, 5, 7200},
    {4, "FM", 22050, 2, 2, -1, 64, 320, 4, 5, 9950},
    {5, "Voice", 32000, 1, 2, -1, 56, 320, 4, 5, 12000},
    {6, "Radio", 44100, 2, 2, -1, 112, 320, 4, 5, 15000},
    {7, "Tape", 44100, 2, 2, -1, 128, 320, 4, 5, 16000},
    {8, "HiFi", 44100, 2, 2, -1, 160, 320, 4, 2, 17500},
    {9, "CD", 44100, 2, 1, -1, 192, 320, 4, 2, -1},
    {10, "Studio", 44100, 2, 1, -1, 256, 320, 4, 2, -1},
    {11, "R3Mix", 44100, 2, 2, 3, 96, 224, 1, 2, 19500},
    {101, "Fast Standard", 44100, 2, 2, 2, 32, 320, 2, 7, -1},
    {102, "Standard", 44100, 2, 2, 2, 32, 320, 2, 3, -1},
    {103, "Fast Extreme", 44100, 2, 2, 2, 32, 320, 0, 7, -1},
    {104, "Extreme", 44100, 2, 2, 2, 32, 320, 0, 3, -1},
    {105, "Insane", 44100, 2, 2, -1, 320, 320, 0, 3, -1},
};

// Returns a pointer into the static table, which stays valid for the whole run, or null for a
// number without a row.
const PresetRow* FindPreset(int preset) {
    for (const auto& row : kPresets)
        if (row.preset == preset)
            return &row;
    return nullptr;
}

} // namespace

// Overwrites the encoding properties with those of the preset, so values set by hand must be
// assigned after this call or they are lost. Preset 1, for example, gives 8000 Hz mono at bit rate
// 16 with a low-pass at 3200 Hz.
void MP3Settings::SetPreset(int preset) {
    // Stored before the lookup: an unknown number is still remembered, but the other properties
    // keep their present values.
    Preset = preset;
    const PresetRow* row = FindPreset(preset);
    if (!row)
        return;
    SampleRate = row->rate;
    Channels = row->channels;
    ChannelMode = row->mode;
    VBRMethod = row->vbrMethod;
    Bitrate = row->bitrate;
    VBRMaxBitrate = row->vbrMax;
    VBRQuality = row->vbrQuality;
    Quality = row->quality;
    LowpassFreq = row->lowpass;
    // From here on the values have no column in the table and are the same for every preset. They
    // are still written, so that nothing from earlier settings survives a preset change.
    LowpassWidth = 0;
    HighpassFreq = -1;
    HighpassWidth = 0;
    WriteVBRHeader = true;
    EnforceMinBitrate = false;
    BitReservoir = true;
    ShortBlocks = true;
    ATHControl = 0;
}

// Gives a null string for an unknown preset.
QString MP3Settings::PresetName(int preset) {
    const PresetRow* row = FindPreset(preset);
    return row ? QString::fromLatin1(row->name) : QString();
}

Message AcmFormat::Describe() const {
    return {MessageCode::DescribeAcmFormat, {title, sampleRate, ChannelsText(channels)}};
}

namespace {
// The two PCM codecs get message codes of their own and their title argument is ignored; any other
// codec passes its title through unchanged.
Message FamilyTitle(const char* codec, const char* title) {
    if (qstrcmp(codec, "pcm_s16le") == 0)
        return {MessageCode::Pcm16Bit};
    if (qstrcmp(codec, "pcm_u8") == 0)
        return {MessageCode::Pcm8Bit};
    return {MessageCode::Verbatim, {QString::fromLatin1(title)}};
}
} // namespace

// Builds the list in a fixed order: family, then rate, then mono before stereo. A full family adds
// 7 x 2 = 14 entries, and one marked monoOnly8k adds just 8000 Hz mono. Families without an
// encoder are left out, so an index can mean another format under another FFmpeg build; codec,
// rate and channels are the stable key to store.
AcmFormatChooser::AcmFormatChooser() {
    struct Family {
        const char* codec;
        const char* title; // empty: worded by the front end
        bool monoOnly8k;
    };
    static const Family kFamilies[] = {
        {"pcm_s16le", "", false},
        {"pcm_u8", "", false},
        {"pcm_alaw", "CCITT A-Law", false},
        {"pcm_mulaw", "CCITT u-Law", false},
        {"adpcm_ms", "Microsoft ADPCM", false},
        {"adpcm_ima_wav", "IMA ADPCM", false},
        {"libgsm_ms", "GSM 6.10", true},
        {"g726", "G.726 ADPCM", true},
    };
    static const int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    for (const auto& fam : kFamilies) {
        if (!avcodec_find_encoder_by_name(fam.codec))
            continue; // only what this machine can write
        for (int rate : kRates) {
            for (int ch = 1; ch <= 2; ++ch) {
                if (fam.monoOnly8k && (rate != 8000 || ch != 1))
                    continue;
                formats_.append(
                    AcmFormat{QString::fromLatin1(fam.codec), FamilyTitle(fam.codec, fam.title), rate, ch});
            }
        }
    }
}

// An index out of range returns false and leaves the earlier choice as it was.
bool AcmFormatChooser::Choose(int index) {
    if (index < 0 || index >= formats_.size())
        return false;
    chosen_ = formats_[index];
    return true;
}

// Hands the picker the list and the index of the present choice, or -1 if there is none. A
// negative answer counts as cancelled, as does an empty picker, and the earlier choice then stays.
// Any other answer still goes through the range check in Choose.
bool AcmFormatChooser::ChooseFormat(const std::function<int(const QList<AcmFormat>&, int)>& picker) {
    int current = -1;
    if (chosen_)
        for (int i = 0; i < formats_.size(); ++i)
            if (formats_[i].codec == chosen_->codec && formats_[i].sampleRate == chosen_->sampleRate &&
                formats_[i].channels == chosen_->channels)
                current = i;
    const int picked = picker ? picker(formats_, current) : -1;
    return picked >= 0 && Choose(picked);
}

// Finds the entry by its key, ignoring case in the codec name only; rate and channel count must
// match exactly. Returns false without touching the choice when this FFmpeg build has no such
// entry.
bool AcmFormatChooser::Choose(const QString& codec, int sampleRate, int channels) {
    for (int i = 0; i < formats_.size(); ++i)
        if (formats_[i].codec.compare(codec, Qt::CaseInsensitive) == 0 &&
            formats_[i].sampleRate == sampleRate && formats_[i].channels == channels)
            return Choose(i);
    return false;
}

// Maps codes 1 to 9 to FFmpeg channel masks; any other code falls back to stereo. ChannelCodeCount
// derives its result from these masks, and the name table in ChannelCodeName must keep the same
// order.
unsigned long long ChannelCodeLayout(int code) {
    switch (code) {
    case 1:
        return AV_CH_LAYOUT_MONO;
    case 2:
        return AV_CH_LAYOUT_STEREO;
    case 3:
        return AV_CH_LAYOUT_2POINT1;
    case 4:
        return AV_CH_LAYOUT_SURROUND;
    case 5:
        return AV_CH_LAYOUT_3POINT1;
    case 6:
        return AV_CH_LAYOUT_QUAD;
    case 7:
        // Composed by hand because FFmpeg's own 4.1 layout has a front and a back centre instead
        // of the two back speakers.
        return AV_CH_LAYOUT_QUAD | AV_CH_LOW_FREQUENCY;
    case 8:
        // The _BACK variants keep the rear pair on the same back speakers as the quad layouts
        // above.
        return AV_CH_LAYOUT_5POINT0_BACK;
    case 9:
        return AV_CH_LAYOUT_5POINT1_BACK;
    default:
        return AV_CH_LAYOUT_STEREO;
    }
}

// Each speaker is one bit in the mask, so counting the set bits gives the channels: code 4 (left,
// right, centre) gives 3, code 9 gives 6, and an unknown code gives 2 through the stereo fallback.
int ChannelCodeCount(int code) {
    return __builtin_popcountll(ChannelCodeLayout(code));
}

Message ChannelCodeName(int code) {
    static const MessageCode kNames[] = {MessageCode::ChannelCodeMono,
                                         MessageCode::ChannelCodeStereo,
                                         MessageCode::ChannelCodeStereoLow,
                                         MessageCode::ChannelCodeStereoCentre,
                                         MessageCode::ChannelCodeStereoCentreLow,
                                         MessageCode::ChannelCodeQuad,
                                         MessageCode::ChannelCodeQuadLow,
                                         MessageCode::ChannelCodeQuadCentre,
                                         MessageCode::ChannelCodeDolby};
    // The same fallback as in ChannelCodeLayout, so name and layout agree for unknown codes; it
    // also keeps the index below inside the table.
    if (code < 1 || code > 9)
        code = 2;
    return {kNames[code - 1]};
}

// The codes are listed one by one, so a new format constant counts as unknown until it is added
// here.
bool IsKnownFormatCode(int code) {
    switch (code) {
    case kCodeACM:
    case kCodeMP3:
    case kCodeOGG:
    case kCodeVOX:
    case kCodeAC3:
    case kCodeIMAADPCM:
    case kCodeWMA:
    case kCodeWAV:
    case kCodeAAC:
    case kCodeAMR:
    case kCodeFLAC:
    case kCodeOPUS:
        return true;
    default:
        return false;
    }
}

} // namespace sonvale::audio
