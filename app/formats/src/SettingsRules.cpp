/*
 * Translates between stored format settings and the plain values that the settings windows show.
 * For each format a Show function turns settings into list indexes and clamped numbers, and an
 * Apply function turns them back. An index of -1 means the stored value has no list entry, and
 * Apply then leaves that setting alone. Because indexes carry the meaning, the order of each list
 * is part of the rules: the text lists, the numeric lists and the arithmetic in Show and Apply
 * have to change together.
 */
#include "sonvale/formats/SettingsRules.h"

#include "sonvale/ape/ApeEngine.h"

#include <QCoreApplication>

#include <algorithm>

namespace sonvale::formats {

namespace {
// The lists' and captions' words, translated as they are shown.
struct Shown {
    // Gives Shown a tr() whose translation context is "SettingsRules", so the texts are looked up
    // there when a function runs, not once at startup.
    Q_DECLARE_TR_FUNCTIONS(SettingsRules)
};
} // namespace

// A form stores positions in this list, so 44100 is index 6. The MP3, Ogg, AAC and VOX functions
// share it, and a change here shifts the indexes of all four.
const QList<int>& SampleRates() {
    static const QList<int> rates{8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    return rates;
}

const QList<int>& BitRates() {
    static const QList<int> rates{8, 16, 24, 32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320};
    return rates;
}

const QList<int>& Ac3SampleRates() {
    static const QList<int> rates{32000, 44100, 48000};
    return rates;
}

const QList<int>& Ac3BitRates() {
    // An AC-3 frame carries 32 kbit/s at least; 8, 16 and 24 are refused by the encoder.
    static const QList<int> rates{32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320};
    return rates;
}

const QList<int>& ImaSampleRates() {
    static const QList<int> rates{8000, 11025, 22050, 44100};
    return rates;
}

// Keeps the order and length of values, so an index into the texts is also an index into the
// numbers.
QStringList NumberTexts(const QList<int>& values) {
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts;
}

int IndexOf(const QList<int>& list, int value) {
    return int(list.indexOf(value));
}

// The way back from an index: ValueAt(BitRates(), 9, keep) gives 128, while -1 or 15 gives keep.
// Apply functions pass the current setting as keep, which is how an unlisted value survives.
int ValueAt(const QList<int>& list, int index, int keep) {
    return index >= 0 && index < list.size() ? list[index] : keep;
}

// Checks an index without looking anything up. Passing -1 as keep turns an out-of-range number
// into "no selection".
int IndexOr(int index, int count, int keep) {
    return index >= 0 && index < count ? index : keep;
}

// ---- MP3 --------------------------------------------------------------------------------

QStringList Mp3ChannelTexts() {
    return {Shown::tr("单声道(Mono)"), Shown::tr("立体声(Stereo)"), Shown::tr("联合立体声(Joint Stereo)"),
            Shown::tr("强制联合立体声(Forced Joint Stereo)"), Shown::tr("双通道(Dual Channels)")};
}

QStringList Mp3VbrMethodTexts() {
    return {Shown::tr("不使用VBR"),      Shown::tr("默认"),      Shown::tr("旧VBR方式(Old)"),
            Shown::tr("新VBR方式(New)"), QStringLiteral("MTRH"), QStringLiteral("ABR")};
}

QStringList Mp3AthTexts() {
    return {Shown::tr("默认"), Shown::tr("唯一(Only)"), Shown::tr("不使用(Disable)"),
            Shown::tr("仅对short blocks")};
}

QStringList Mp3EmphasisTexts() {
    return {Shown::tr("默认"), QStringLiteral("0/15 microseconds"), QStringLiteral("citt j.17")};
}

QStringList Mp3PresetTexts() {
    return {QStringLiteral("Phone"), QStringLiteral("SW"),     QStringLiteral("AM"),   QStringLiteral("FM"),
            QStringLiteral("Voice"), QStringLiteral("Radio"),  QStringLiteral("Tape"), QStringLiteral("HiFi"),
            QStringLiteral("CD"),    QStringLiteral("Studio"), QStringLiteral("R3Mix")};
}

QStringList Mp3AltPresetTexts() {
    return {QStringLiteral("Fast Standard"), QStringLiteral("Standard"), QStringLiteral("Fast Extreme"),
            QStringLiteral("Extreme"), QStringLiteral("Insane")};
}

// The source text is the translation key, and this one has a space after the colon that
// Mp3VbrMaxCaption's lacks, so the two need separate translations.
QString Mp3BitrateCaption(int kbps) {
    return Shown::tr("当前比特率： %1 kbit/s").arg(kbps);
}

QString Mp3VbrMaxCaption(int kbps) {
    return Shown::tr("当前比特率：%1 kbit/s").arg(kbps);
}

void ShowMp3(const audio::MP3Settings& s, Mp3Form& f) {
    f.sampleRate = IndexOf(SampleRates(), s.SampleRate);
    f.quality = std::clamp(s.Quality, 0, 9);
    // A stored rate of 40 is not in the list, so the previous selection stays, while bitrateKbps
    // still carries 40 for the caption. The maximum VBR rate below works the same way.
    f.bitrate = IndexOr(IndexOf(BitRates(), s.Bitrate), BitRates().size(), f.bitrate);
    f.bitrateKbps = s.Bitrate;
    f.vbrMax = IndexOr(IndexOf(BitRates(), s.VBRMaxBitrate), BitRates().size(), f.vbrMax);
    f.vbrMaxKbps = s.VBRMaxBitrate;
    f.vbrQuality = std::clamp(s.VBRQuality, 0, 9);
    // Stored methods start at -1 for no VBR, hence the shift: -1 shows entry 0 and 4 shows entry
    // 5, ABR. A method of 5 would be entry 6, past the six texts, and selects nothing.
    f.vbrMethod = IndexOr(s.VBRMethod + 1, Mp3VbrMethodTexts().size(), -1);
    f.abrBitrate = std::clamp(s.ABRBitrate, 0, 320);
    // One channel decides for the mono entry whatever ChannelMode says; the mode counts only for
    // other channel numbers.
    f.channels = s.Channels == 1 ? 0 : IndexOr(s.ChannelMode, Mp3ChannelTexts().size(), -1);
    f.writeVbrHeader = s.WriteVBRHeader;
    f.enforceMinBitrate = s.EnforceMinBitrate;
    // An unset filter shows a useful starting value for the user to switch on.
    f.highCut = s.LowpassFreq >= 0;
    // A negative stored frequency means the filter is off. The form then gets the default
    // frequency, and ApplyMp3 writes -1 again unless the user switches the filter on.
    f.highCutFreq = f.highCut ? s.LowpassFreq : 15160;
    f.highCutWidth = s.LowpassWidth != 0 ? s.LowpassWidth : 760;
    f.lowCut = s.HighpassFreq >= 0;
    f.lowCutFreq = f.lowCut ? s.HighpassFreq : 30;
    f.lowCutWidth = s.HighpassWidth != 0 ? s.HighpassWidth : 5;
    // An unknown value selects nothing, and ApplyMp3 skips negative indexes here and for the
    // emphasis, so the stored value is kept.
    f.ath = IndexOr(s.ATHControl, Mp3AthTexts().size(), -1);
    f.emphasis = IndexOr(s.Emphasis, Mp3EmphasisTexts().size(), -1);
    f.errorProtection = s.ErrorProtection;
    f.diffBlockTypes = s.AllowDiffBlockTypes;
    f.bitReservoir = s.BitReservoir;
    f.shortBlocks = s.ShortBlocks;
    f.strictIso = s.StrictISO;
}

Mp3VbrEnabling Mp3VbrEnables(int vbrMethodIndex) {
    // Covers entry 0, no VBR, and -1, nothing selected: both disable every VBR control.
    if (vbrMethodIndex <= 0)
        return {false, false, false, false};
    // Entry 5 is ABR in Mp3VbrMethodTexts, so this number has to follow that list. ABR swaps the
    // quality controls for the rate controls; the maximum rate and the advanced group stay enabled
    // for every method.
    const bool abr = vbrMethodIndex == 5;
    return {!abr, abr, true, true};
}

void ApplyMp3(const Mp3Form& f, audio::MP3Settings& s) {
    // Written before the preset branches return, so the quality is stored in each case, but
    // anything SetPreset sets comes later and has the last word.
    s.Quality = f.quality;
    // The early return matters: going on would write the form's values over those the preset has
    // just set.
    if (f.presetChosen) {
        s.SetPreset(f.presetIndex);
        return;
    }
    if (f.altPresetChosen) {
        // Alternative presets share SetPreset with the basic ones but are numbered from 101: index
        // 1 is 101 and index 5 is 105.
        s.SetPreset(100 + f.altPresetIndex);
        return;
    }
    s.SampleRate = ValueAt(SampleRates(), f.sampleRate, s.SampleRate);
    // Undoes the shift made in ShowMp3: entry 0 is stored as -1, entry 5 as 4.
    if (f.vbrMethod >= 0)
        s.VBRMethod = f.vbrMethod - 1;
    s.Bitrate = ValueAt(BitRates(), f.bitrate, s.Bitrate);
    s.VBRMaxBitrate = ValueAt(BitRates(), f.vbrMax, s.VBRMaxBitrate);
    if (f.ath >= 0)
        s.ATHControl = f.ath;
    // Mono changes only the channel count and leaves ChannelMode as it was. The other entries use
    // their own index as the mode, so entry 2, joint stereo, stores two channels and mode 2.
    if (f.channels == 0) {
        s.Channels = 1;
    } else if (f.channels > 0) {
        s.Channels = 2;
        s.ChannelMode = f.channels;
    }
    if (f.emphasis >= 0)
        s.Emphasis = f.emphasis;
    s.WriteVBRHeader = f.writeVbrHeader;
    s.EnforceMinBitrate = f.enforceMinBitrate;
    s.ErrorProtection = f.errorProtection;
    s.AllowDiffBlockTypes = f.diffBlockTypes;
    s.BitReservoir = f.bitReservoir;
    s.ShortBlocks = f.shortBlocks;
    s.StrictISO = f.strictIso;
    s.ABRBitrate = f.abrBitrate;
    // Switching the filter off stores -1 as the frequency, the mark ShowMp3 tests for. The width
    // is stored either way, so a width of 0 that was shown as 760 becomes 760 on Apply.
    s.LowpassFreq = f.highCut ? f.highCutFreq : -1;
    s.LowpassWidth = f.highCutWidth;
    s.HighpassFreq = f.lowCut ? f.lowCutFreq : -1;
    s.HighpassWidth = f.lowCutWidth;
    s.VBRQuality = f.vbrQuality;
}

// ---- Ogg Vorbis -------------------------------------------------------------------------

QString OggBitrateCaption(int kbps) {
    return Shown::tr("当前比特率: %1 kbit/s").arg(kbps);
}

OggForm ShowOgg(const convert::FormatParams& p) {
    OggForm f;
    f.sampleRate = IndexOf(SampleRates(), p.OGGSampleRate);
    // One channel is entry 0 and two are entry 1; any other count selects nothing and is kept by
    // ApplyOgg.
    f.channels = IndexOr(p.OGGChannels - 1, 2, -1);
    // The bit rates are copied as plain kbit/s numbers, not as list indexes, so a rate outside any
    // list passes through Show and Apply unchanged.
    f.bitrate = p.OGGBitrate;
    f.minBitrate = p.OGGMinBitrate;
    f.maxBitrate = p.OGGMaxBitrate;
    f.quality = std::clamp(p.OGGQuality, 0, 1000);
    f.vbr = p.OGGVBREnabled;
    f.qualityOn = p.OGGQualityEnabled;
    return f;
}

OggEnabling OggEnables(bool vbr, bool qualityOn) {
    // Quality mode takes precedence: it disables the VBR check box, its group and the bit rate,
    // and enables the slider. The VBR note follows vbr in both modes. The values are in the order
    // of OggEnabling's fields.
    if (qualityOn)
        return {false, false, false, vbr, true, true, false};
    return {true, vbr, vbr, vbr, false, false, true};
}

void ApplyOgg(const OggForm& f, convert::FormatParams& p) {
    p.OGGSampleRate = ValueAt(SampleRates(), f.sampleRate, p.OGGSampleRate);
    if (f.channels >= 0)
        p.OGGChannels = f.channels + 1;
    // Values of disabled controls are written too, so the bit rates are still there when the user
    // leaves quality mode again.
    p.OGGBitrate = f.bitrate;
    p.OGGMinBitrate = f.minBitrate;
    p.OGGMaxBitrate = f.maxBitrate;
    p.OGGQuality = f.quality;
    p.OGGVBREnabled = f.vbr;
    p.OGGQualityEnabled = f.qualityOn;
}

// ---- AAC and AC3 ------------------------------------------------------------------------

QStringList ChannelCodeTexts() {
    return {Shown::tr("单声道 Mono"),
            Shown::tr("立体声 Stereo"),
            Shown::tr("立体声+低音 Stereo+low"),
            Shown::tr("立体声+中心 Stereo+center"),
            Shown::tr("立体声+中心+低音 Stereo+center+low"),
            QStringLiteral("Quadro"),
            QStringLiteral("Quadro+low"),
            QStringLiteral("Quadro+center"),
            Shown::tr("杜比环绕 Dolby")};
}

QStringList AacTypeTexts() {
    return {QStringLiteral("Main"), QStringLiteral("LC"), QStringLiteral("SSR"), QStringLiteral("LTP")};
}

QStringList AacContainerTexts() {
    return {QStringLiteral("ADTS (.aac)"), QStringLiteral("MP4 (.m4a)")};
}

QString AacBitrateCaption(int kbps) {
    return Shown::tr("当前比特率: %1 kbit/s").arg(kbps);
}

QString AacChosenCaption(const QString& entry) {
    //: %1 is the chosen list entry, a number of kbit/s
    return Shown::tr("当前比特率: %1Kbits").arg(entry);
}

QString Ac3BitrateCaption(int kbps) {
    return Shown::tr("当前比特率: %1 kbit/s").arg(kbps);
}

AacForm ShowAac(const audio::AACSettings& s) {
    AacForm f;
    f.sampleRate = IndexOf(SampleRates(), s.SampleRate);
    // Unlike ShowMp3, this starts from a fresh form, so an unlisted rate such as 40 shows as no
    // selection; ApplyAac then keeps the 40.
    f.bitrate = IndexOf(BitRates(), s.Bitrate);
    // The 9 and the 4 are the lengths of ChannelCodeTexts and AacTypeTexts and must grow with
    // them. Channel codes start at 1, object types at 0.
    f.channels = IndexOr(s.Channels - 1, 9, -1);
    f.type = IndexOr(s.ObjectType, 4, -1);
    f.quality = std::clamp(s.Quality, 0, 500);
    f.container = s.Container == audio::AacContainer::M4A ? 1 : 0;
    return f;
}

void ApplyAac(const AacForm& f, audio::AACSettings& s) {
    s.SampleRate = ValueAt(SampleRates(), f.sampleRate, s.SampleRate);
    s.Bitrate = ValueAt(BitRates(), f.bitrate, s.Bitrate);
    if (f.channels >= 0)
        s.Channels = f.channels + 1;
    if (f.type >= 0)
        s.ObjectType = f.type;
    s.Quality = f.quality;
    if (f.container >= 0)
        s.Container = f.container == 1 ? audio::AacContainer::M4A : audio::AacContainer::ADTS;
}

Ac3Form ShowAc3(const convert::FormatParams& p) {
    // The indexes refer to the AC-3 lists, not the shared ones: 32 kbit/s is entry 0 here but
    // entry 3 in BitRates. ApplyAc3 has to read from the same lists.
    return {IndexOf(Ac3SampleRates(), p.AC3SampleRate), IndexOf(Ac3BitRates(), p.AC3Bitrate),
            IndexOr(p.AC3Channels - 1, 9, -1)};
}

void ApplyAc3(const Ac3Form& f, convert::FormatParams& p) {
    p.AC3SampleRate = ValueAt(Ac3SampleRates(), f.sampleRate, p.AC3SampleRate);
    p.AC3Bitrate = ValueAt(Ac3BitRates(), f.bitrate, p.AC3Bitrate);
    if (f.channels >= 0)
        p.AC3Channels = f.channels + 1;
}

// ---- FLAC -------------------------------------------------------------------------------

const QList<int>& FlacSampleRates() {
    static const QList<int> rates{0,     8000,  11025, 16000, 22050,  24000, 32000,
                                  44100, 48000, 88200, 96000, 176400, 192000};
    return rates;
}

QStringList FlacSampleRateTexts() {
    QStringList texts = NumberTexts(FlacSampleRates());
    // Entry 0 holds the rate 0, which would read "0" in the window; the words replace it. This
    // relies on 0 staying first in FlacSampleRates.
    texts[0] = Shown::tr("同源文件");
    return texts;
}

QStringList FlacChannelTexts() {
    return {Shown::tr("同源文件"), Shown::tr("单声道"), Shown::tr("立体声")};
}

QStringList FlacBitsTexts() {
    return {Shown::tr("同源文件"), Shown::tr("16 位"), Shown::tr("24 位")};
}

FlacForm ShowFlac(const audio::FlacSettings& s) {
    FlacForm f;
    // A negative rate counts as 0, the source's own. A positive rate missing from the list, such
    // as 37800, gives -1 and is kept by ApplyFlac.
    f.sampleRate = IndexOf(FlacSampleRates(), std::max(s.SampleRate, 0));
    f.channels = s.Channels >= 0 && s.Channels <= 2 ? s.Channels : -1;
    f.bits = s.Bits == 24 ? 2 : s.Bits == 16 ? 1 : 0;
    f.level = std::clamp(s.Level, 0, kFlacLevelMax);
    f.verify = s.Verify;
    return f;
}

void ApplyFlac(const FlacForm& f, audio::FlacSettings& s) {
    s.SampleRate = ValueAt(FlacSampleRates(), f.sampleRate, s.SampleRate);
    if (f.channels >= 0 && f.channels <= 2)
        s.Channels = f.channels;
    // Entries 1 and 2 stand for 16 and 24 bits, and entry 0 stores 0 for the source's depth.
    if (f.bits >= 0 && f.bits <= 2)
        s.Bits = f.bits == 2 ? 24 : f.bits == 1 ? 16 : 0;
    // The level is clamped here as well as in ShowFlac, so a form changed in between cannot store
    // a level outside 0 to 8.
    s.Level = std::clamp(f.level, 0, kFlacLevelMax);
    s.Verify = f.verify;
}

QString FlacLevelCaption(int level) {
    return Shown::tr("压缩级别: %1").arg(level);
}

// ---- Opus -------------------------------------------------------------------------------

QStringList OpusModeTexts() {
    return {Shown::tr("VBR (动态比特率)"), Shown::tr("受限VBR"), Shown::tr("CBR (固定比特率)")};
}

QStringList OpusApplicationTexts() {
    return {Shown::tr("音乐 (audio)"), Shown::tr("语音 (voip)")};
}

OpusForm ShowOpus(const audio::OpusSettings& s) {
    // The enum values serve directly as list indexes, so the texts must keep the order of the
    // enums. The bit rate is held between 6 and 510 kbit/s here and again in ApplyOpus.
    return {std::clamp(s.Bitrate, 6, 510), int(s.Mode), int(s.Application)};
}

void ApplyOpus(const OpusForm& f, audio::OpusSettings& s) {
    s.Bitrate = std::clamp(f.bitrate, 6, 510);
    // The range check comes before the cast, so an index of -1 keeps the stored mode rather than
    // becoming a meaningless enum value.
    if (f.mode >= 0 && f.mode <= 2)
        s.Mode = audio::OpusMode(f.mode);
    if (f.application >= 0 && f.application <= 1)
        s.Application = audio::OpusApplication(f.application);
}

// ---- AMR, VOX, IMA ADPCM ----------------------------------------------------------------

QStringList AmrModeTexts(int band) {
    // The position in the list is the mode number that is stored: 12.20 kbit/s is mode 7 in the
    // narrow band, while mode 7 in the wide band is 23.05.
    if (band == kAmrNarrow)
        return {QStringLiteral(" 4.75 kbit/s"), QStringLiteral(" 5.15 kbit/s"),
                QStringLiteral(" 5.90 kbit/s"), QStringLiteral(" 6.70 kbit/s"),
                QStringLiteral(" 7.40 kbit/s"), QStringLiteral(" 7.95 kbit/s"),
                QStringLiteral("10.20 kbit/s"), QStringLiteral("12.20 kbit/s")};
    if (band == kAmrWide)
        return {
            QStringLiteral(" 6.60 kbit/s"), QStringLiteral(" 8.85 kbit/s"), QStringLiteral("12.65 kbit/s"),
            QStringLiteral("14.25 kbit/s"), QStringLiteral("15.85 kbit/s"), QStringLiteral("18.25 kbit/s"),
            QStringLiteral("19.85 kbit/s"), QStringLiteral("23.05 kbit/s"), QStringLiteral("23.85 kbit/s")};
    // An unknown band has no modes, which AmrShownMode reports as -1.
    return {};
}

QString AmrBandText(int band) {
    return band == kAmrNarrow ? QStringLiteral("8.000 kHz") : QStringLiteral("16.000 kHz");
}

AmrForm ShowAmr(const convert::FormatParams& p) {
    AmrForm f;
    f.band = p.AmrSampleRate == 8000 ? kAmrNarrow : p.AmrSampleRate == 16000 ? kAmrWide : -1;
    // Copied without clamping, because the valid range depends on the band; AmrShownMode limits it
    // when it is needed.
    f.mode = p.AmrMode;
    return f;
}

int AmrShownMode(const AmrForm& f) {
    const int count = int(AmrModeTexts(f.band).size());
    if (count == 0 || f.mode < 0)
        return -1;
    // Mode 8 chosen in the wide band shows as 7 in the narrow one, which has eight modes.
    // form.mode itself is not changed, so going back to the wide band shows 8 again.
    return std::min(f.mode, count - 1);
}

void ApplyAmr(const AmrForm& f, convert::FormatParams& p) {
    if (f.band < 0)
        return; // no band chosen: the writer keeps what it has
    p.AmrSampleRate = f.band == kAmrNarrow ? 8000 : 16000;
    // Stores the mode as shown rather than the working one, so the mode written always exists in
    // the band written with it.
    const int mode = AmrShownMode(f);
    if (mode >= 0)
        p.AmrMode = mode;
}

QString VoxNote() {
    // Names the same translation context that Shown uses, so this note sits with the other texts
    // in a translation.
    return QCoreApplication::translate(
        "SettingsRules",
        "VOX是使用ADPCM压缩技术进行压缩主要应用于语音通信方面的音频格式，因此仅支持单声道16位音频。"
        "也是一种手机铃声格式。");
}

int ShowVox(const convert::FormatParams& p) {
    return IndexOf(SampleRates(), p.VOXSampleRate);
}

void ApplyVox(int index, convert::FormatParams& p) {
    p.VOXSampleRate = ValueAt(SampleRates(), index, p.VOXSampleRate);
}

QStringList ImaChannelTexts() {
    return {Shown::tr("单声道(Mono)"), Shown::tr("立体声(Stereo)")};
}

ImaForm ShowIma(const convert::FormatParams& p) {
    // As in ShowAc3, the rate index belongs to this format's own list: 22050 is entry 2 here but
    // entry 3 in SampleRates.
    return {IndexOf(ImaSampleRates(), p.IMAADPCMSampleRate), IndexOr(p.IMAADPCMChannels - 1, 2, -1)};
}

void ApplyIma(const ImaForm& f, convert::FormatParams& p) {
    p.IMAADPCMSampleRate = ValueAt(ImaSampleRates(), f.sampleRate, p.IMAADPCMSampleRate);
    if (f.channels >= 0)
        p.IMAADPCMChannels = f.channels + 1;
}

// ---- WMA and APE ------------------------------------------------------------------------

int WmaShownIndex(int profile, int count) {
    if (count <= 0)
        return -1;
    // Profile numbers start at 1 and list entries at 0. With eight entries, profile 12 shows entry
    // 7 and profile 0 shows entry 0.
    return std::clamp(profile, 1, count) - 1;
}

void ApplyWma(int index, int count, convert::OutputChoice& c) {
    // An index outside the list keeps the stored profile, including one that was too large and was
    // merely shown as the last entry if the window passes no selection.
    if (index >= 0 && index < count)
        c.wmaProfile = index + 1;
}

int ApeShownIndex(int level) {
    const auto& entries = ape::CompressionEntries();
    // The stored value is the engine's level, not a position, so the entry has to be searched for;
    // ApplyApe does the reverse by reading the level at the index.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].level == level)
            return int(i);
    // The fallback is a fixed position, so it depends on the normal level staying second in the
    // engine's list.
    return 1;
}

void ApplyApe(int index, convert::OutputChoice& c) {
    const auto& entries = ape::CompressionEntries();
    if (index >= 0 && index < int(entries.size()))
        c.apeLevel = entries[std::size_t(index)].level;
}

} // namespace sonvale::formats
