// The rules of the format settings windows: how stored values show, what a state enables
// and what Apply writes.
#include "sonvale/audio/AudioError.h"
#include "sonvale/formats/SettingsRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace sonvale;
using namespace sonvale::formats;

namespace {

// The expected positions go through IndexOf instead of being typed in, so a change to a list does
// not break the tests. A value that is not in the list gives -1, which the AC3 test relies on for
// 8, 16 and 24 kbit/s.
int Idx(const QList<int>& list, int v) {
    return IndexOf(list, v);
}

} // namespace

// ---- MP3 --------------------------------------------------------------------------------

TEST(Mp3Rules, ShowsStoredValues) {
    // The stored values are chosen so that each rule shows: a listed rate (22050), an unlisted one
    // (40), one filter on and the other off, and a width of 0 that needs a replacement.
    audio::MP3Settings s;
    s.SampleRate = 22050;
    s.Bitrate = 40; // not offered
    s.VBRMaxBitrate = 256;
    s.VBRMethod = 4;
    s.Channels = 2;
    s.ChannelMode = 3;
    s.LowpassFreq = 16000;
    s.LowpassWidth = 0;
    s.HighpassFreq = -1;
    Mp3Form f;
    ShowMp3(s, f);
    // The form holds list positions, not rates: 22050 is entry 3 of the shared list, just as 48000
    // is entry 7 in the AAC test.
    EXPECT_EQ(f.sampleRate, 3);
    EXPECT_EQ(f.bitrate, -1) << "40 kbit/s is not in the list";
    EXPECT_EQ(f.bitrateKbps, 40) << "the caption still shows it";
    EXPECT_EQ(Mp3BitrateCaption(f.bitrateKbps), QStringLiteral("当前比特率： 40 kbit/s"));
    EXPECT_EQ(f.vbrMax, Idx(BitRates(), 256));
    EXPECT_EQ(Mp3VbrMaxCaption(256), QStringLiteral("当前比特率：256 kbit/s"));
    // The list position is the stored method plus one, because position 0 stands for no VBR, which
    // is stored as -1. Method 4 therefore shows at 5.
    EXPECT_EQ(f.vbrMethod, 5);
    // Two stored fields share one list. With two channels the position here equals ChannelMode, so
    // 2 channels in mode 3 show at 3; mono shows at 0 whatever the mode.
    EXPECT_EQ(f.channels, 3);
    // "高频过滤" (cut above) shows the low-pass; "低频过滤" (cut below) the high-pass.
    EXPECT_TRUE(f.highCut);
    EXPECT_EQ(f.highCutFreq, 16000);
    EXPECT_EQ(f.highCutWidth, 760) << "a width of 0 shows 760";
    // A stored frequency of -1 means the filter is off. The box is then unticked and the frequency
    // field shows 30 instead of the -1.
    EXPECT_FALSE(f.lowCut);
    EXPECT_EQ(f.lowCutFreq, 30);
    EXPECT_EQ(f.lowCutWidth, 5);

    // after a preset, a rate outside the list keeps the current selection
    s.Bitrate = 40;
    // ShowMp3 fills an existing form and does not start from an empty one, so what the form held
    // before matters. The same 40 kbit/s gave -1 on the new form above and leaves 4 here.
    f.bitrate = 4;
    ShowMp3(s, f);
    EXPECT_EQ(f.bitrate, 4);
    // ChannelMode is still 3 at this point. Mono has to win over it, or the list would go on
    // showing a two-channel entry.
    s.Channels = 1;
    ShowMp3(s, f);
    EXPECT_EQ(f.channels, 0);
}

// One row of the table below. edit plays the user and changes the form between show and apply;
// check gets the settings from before and after. name becomes part of the test name, so it must be
// unique and made of letters, digits or underscores only.
struct Mp3ApplyCase {
    const char* name;
    std::function<void(Mp3Form&)> edit;
    std::function<void(const audio::MP3Settings& before, const audio::MP3Settings& after)> check;
};

class Mp3Apply : public testing::TestWithParam<Mp3ApplyCase> {};

// Runs the same path as the window: show the stored settings, let the case change the form, apply
// the form. Bitrate 40 and ChannelMode 3 are set first so that a check can tell a value that was
// kept from one that was newly written.
TEST_P(Mp3Apply, WritesWhatTheControlsSay) {
    audio::MP3Settings before;
    before.Bitrate = 40;
    before.ChannelMode = 3;
    Mp3Form f;
    ShowMp3(before, f);
    GetParam().edit(f);
    // Apply works on a copy of the stored settings, so a field it does not write still holds the
    // old value and can be compared with before.
    audio::MP3Settings after = before;
    ApplyMp3(f, after);
    GetParam().check(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3Apply,
    testing::Values(Mp3ApplyCase{"UnchangedKeepsAnUnlistedBitrate", [](Mp3Form&) {},
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     // 40 has no list entry, so the form carries -1 for the bit
                                     // rate, and ApplyMp3 must take -1 as leave alone. Using it as
                                     // a position would lose the user's rate on a plain OK.
                                     EXPECT_EQ(a.Bitrate, 40);
                                     EXPECT_EQ(a.HighpassFreq, -1);
                                     EXPECT_EQ(a.LowpassFreq, -1);
                                     EXPECT_EQ(a.LowpassWidth, 760) << "the shown width is written";
                                 }},
                    Mp3ApplyCase{"HighCutIsTheLowPass",
                                 [](Mp3Form& f) {
                                     // In the form highCut names what is removed, while the
                                     // settings name what passes. This case and
                                     // LowCutIsTheHighPass pin the crossing of the two in both
                                     // directions.
                                     f.highCut = true;
                                     f.highCutFreq = 16000;
                                     f.highCutWidth = 1000;
                                 },
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     EXPECT_EQ(a.LowpassFreq, 16000);
                                     EXPECT_EQ(a.LowpassWidth, 1000);
                                     EXPECT_EQ(a.HighpassFreq, -1)
                                         << "cutting highs must not become a high-pass";
                                 }},
                    Mp3ApplyCase{"LowCutIsTheHighPass",
                                 [](Mp3Form& f) {
                                     f.lowCut = true;
                                     f.lowCutFreq = 120;
                                 },
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     EXPECT_EQ(a.HighpassFreq, 120);
                                     EXPECT_EQ(a.LowpassFreq, -1);
                                 }},
                    Mp3ApplyCase{"NothingSelectedKeepsValues",
                                 [](Mp3Form& f) {
                                     // Each list in the form may have nothing selected, and -1
                                     // must then keep the stored value. ChannelMode is checked as
                                     // well because the channel list writes two fields.
                                     f.sampleRate = f.bitrate = f.vbrMax = f.vbrMethod = f.channels = f.ath =
                                         f.emphasis = -1;
                                 },
                                 [](const audio::MP3Settings& b, const audio::MP3Settings& a) {
                                     EXPECT_EQ(a.SampleRate, b.SampleRate);
                                     EXPECT_EQ(a.Bitrate, b.Bitrate);
                                     EXPECT_EQ(a.VBRMaxBitrate, b.VBRMaxBitrate);
                                     EXPECT_EQ(a.VBRMethod, b.VBRMethod);
                                     EXPECT_EQ(a.Channels, b.Channels);
                                     EXPECT_EQ(a.ChannelMode, b.ChannelMode);
                                     EXPECT_EQ(a.ATHControl, b.ATHControl);
                                     EXPECT_EQ(a.Emphasis, b.Emphasis);
                                 }},
                    Mp3ApplyCase{"ListsAndFlags",
                                 [](Mp3Form& f) {
                                     f.sampleRate = Idx(SampleRates(), 32000);
                                     f.bitrate = Idx(BitRates(), 96);
                                     f.vbrMax = Idx(BitRates(), 224);
                                     // Position 3 is stored as method 2, the reverse of the plus
                                     // one used when showing.
                                     f.vbrMethod = 3;
                                     f.vbrQuality = 2;
                                     // Position 4 is written as two fields: Channels 2 and
                                     // ChannelMode 4.
                                     f.channels = 4;
                                     f.ath = 2;
                                     f.emphasis = 1;
                                     // Quality is a plain number like vbrQuality, not a list
                                     // position, so 7 is written as 7.
                                     f.quality = 7;
                                     f.writeVbrHeader = false;
                                     f.strictIso = true;
                                     f.bitReservoir = false;
                                 },
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     EXPECT_EQ(a.SampleRate, 32000);
                                     EXPECT_EQ(a.Bitrate, 96);
                                     EXPECT_EQ(a.VBRMaxBitrate, 224);
                                     EXPECT_EQ(a.VBRMethod, 2);
                                     EXPECT_EQ(a.VBRQuality, 2);
                                     EXPECT_EQ(a.Channels, 2);
                                     EXPECT_EQ(a.ChannelMode, 4);
                                     EXPECT_EQ(a.ATHControl, 2);
                                     EXPECT_EQ(a.Emphasis, 1);
                                     EXPECT_EQ(a.Quality, 7);
                                     EXPECT_FALSE(a.WriteVBRHeader);
                                     EXPECT_TRUE(a.StrictISO);
                                     EXPECT_FALSE(a.BitReservoir);
                                 }},
                    Mp3ApplyCase{"NoVbrAndAbr", [](Mp3Form& f) { f.vbrMethod = 0; },
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     // The lower end of the shift by one: position 0 minus 1 gives
                                     // -1, the stored value for no VBR.
                                     EXPECT_EQ(a.VBRMethod, -1);
                                 }},
                    Mp3ApplyCase{"Abr", [](Mp3Form& f) { f.vbrMethod = 5; },
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     EXPECT_EQ(a.VBRMethod, 4);
                                 }},
                    Mp3ApplyCase{"MonoLeavesChannelMode", [](Mp3Form& f) { f.channels = 0; },
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     EXPECT_EQ(a.Channels, 1);
                                     // The mode 3 set in the test body survives, since mono writes
                                     // Channels alone.
                                     EXPECT_EQ(a.ChannelMode, 3);
                                 }},
                    Mp3ApplyCase{"AltPresetWritesNothingElse",
                                 [](Mp3Form& f) {
                                     f.altPresetChosen = true;
                                     // Index 5 of the alternative presets becomes preset number
                                     // 105. The window test reaches the same number through the
                                     // button opAltPreset[4].
                                     f.altPresetIndex = 5;
                                     f.sampleRate = 0; // a manual edit that must not be written
                                 },
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     // The expected rate comes from applying preset 105 to new
                                     // settings, so the test does not repeat the preset's own
                                     // numbers. A written manual edit would put the first listed
                                     // rate there instead.
                                     audio::MP3Settings insane;
                                     insane.SetPreset(105);
                                     EXPECT_EQ(a.Preset, 105);
                                     EXPECT_EQ(a.SampleRate, insane.SampleRate);
                                 }},
                    Mp3ApplyCase{"BasicPresetWins",
                                 [](Mp3Form& f) {
                                     f.altPresetChosen = true;
                                     // With both kinds chosen only the basic preset is applied.
                                     // Its index is stored as it is, so 9 stays 9 and gets no
                                     // offset like that of the alternative presets.
                                     f.presetChosen = true;
                                     f.presetIndex = 9;
                                 },
                                 [](const audio::MP3Settings&, const audio::MP3Settings& a) {
                                     EXPECT_EQ(a.Preset, 9);
                                 }}),
    [](const testing::TestParamInfo<Mp3ApplyCase>& i) { return i.param.name; });

TEST(Mp3Rules, VbrMethodEnabling) {
    struct Row {
        int index;
        Mp3VbrEnabling want;
    };
    // The rows take both ends of the list and the edges between. 0 is no VBR, 1 and 4 are VBR
    // methods that use a quality, 5 is ABR, which uses a rate instead, and -1 is an empty
    // selection that must enable nothing, just like 0.
    for (const Row& r : {Row{0, {false, false, false, false}}, Row{1, {true, false, true, true}},
                         Row{4, {true, false, true, true}}, Row{5, {false, true, true, true}},
                         Row{-1, {false, false, false, false}}}) {
        const Mp3VbrEnabling e = Mp3VbrEnables(r.index);
        EXPECT_EQ(e.vbrQuality, r.want.vbrQuality) << r.index;
        EXPECT_EQ(e.abr, r.want.abr) << r.index;
        EXPECT_EQ(e.vbrMax, r.want.vbrMax) << r.index;
        EXPECT_EQ(e.advanced, r.want.advanced) << r.index;
    }
}

// ---- Ogg --------------------------------------------------------------------------------

TEST(OggRules, ShowAndApplyKeepWorkingValues) {
    convert::FormatParams p;
    p.OGGBitrate = 40;
    // The bit rate in this form is the rate itself and not a position, which is why the caption
    // below can show 40 although the list does not offer it.
    OggForm f = ShowOgg(p);
    EXPECT_EQ(f.sampleRate, Idx(SampleRates(), 44100));
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(OggBitrateCaption(f.bitrate), QStringLiteral("当前比特率: 40 kbit/s"));

    // quality mode with VBR also ticked: both booleans stored, bit rates keep the working values
    f.qualityOn = true;
    f.vbr = true;
    // The quality is stored without scaling, so 450 on the form must come back as 450.
    f.quality = 450;
    f.minBitrate = 64;
    f.maxBitrate = 192;
    f.sampleRate = -1; // nothing selected
    f.channels = 0;
    ApplyOgg(f, p);
    // The -1 for the sample rate keeps 44100, while channel position 0 is a real choice and writes
    // 1, since a position here is the channel count minus one.
    EXPECT_EQ(p.OGGSampleRate, 44100);
    EXPECT_EQ(p.OGGChannels, 1);
    EXPECT_EQ(p.OGGBitrate, 40);
    EXPECT_EQ(p.OGGMinBitrate, 64);
    EXPECT_EQ(p.OGGMaxBitrate, 192);
    EXPECT_EQ(p.OGGQuality, 450);
    EXPECT_TRUE(p.OGGQualityEnabled);
    EXPECT_TRUE(p.OGGVBREnabled);
}

// All four combinations are needed because both ticks can be stored at once, as the test above
// does. Quality then takes precedence: the VBR box goes grey while the quality slider stays
// usable.
TEST(OggRules, Enabling) {
    struct Row {
        bool vbr, quality;
        OggEnabling want;
    };
    for (const Row& r : {Row{false, false, {true, false, false, false, false, false, true}},
                         Row{true, false, {true, true, true, true, false, false, true}},
                         Row{false, true, {false, false, false, false, true, true, false}},
                         Row{true, true, {false, false, false, true, true, true, false}}}) {
        const OggEnabling e = OggEnables(r.vbr, r.quality);
        // Labels a failure with the row's two flags, for example 1/0 for VBR on and quality off.
        const std::string at = std::to_string(r.vbr) + "/" + std::to_string(r.quality);
        EXPECT_EQ(e.checkVbr, r.want.checkVbr) << at;
        EXPECT_EQ(e.vbrGroup, r.want.vbrGroup) << at;
        EXPECT_EQ(e.minMax, r.want.minMax) << at;
        EXPECT_EQ(e.qualityGroup, r.want.qualityGroup) << at;
        EXPECT_EQ(e.slider, r.want.slider) << at;
        EXPECT_EQ(e.bitrate, r.want.bitrate) << at;
    }
}

// ---- AAC, AC3 ---------------------------------------------------------------------------

TEST(AacRules, ShowsTheSettingsObject) {
    audio::AACSettings s;
    s.SampleRate = 22050;
    s.Bitrate = 64;
    s.Channels = 1;
    s.ObjectType = 3;
    s.Quality = 500;
    const AacForm f = ShowAac(s);
    EXPECT_EQ(f.sampleRate, 3);
    EXPECT_EQ(f.bitrate, Idx(BitRates(), 64)) << "the window shows what was applied, not 128";
    // Channel positions start at 0 for one channel, so the stored value is the position plus one.
    EXPECT_EQ(f.channels, 0);
    EXPECT_EQ(f.type, 3);
    EXPECT_EQ(f.quality, 500);
    audio::AACSettings out = s;
    // The braces fill sample rate, bit rate, channels, type and quality in that order. The four
    // lists are at -1 and must keep their values; the quality is a number, so 200 is written.
    ApplyAac({-1, -1, -1, -1, 200}, out);
    EXPECT_EQ(out.SampleRate, 22050);
    EXPECT_EQ(out.Bitrate, 64);
    EXPECT_EQ(out.Channels, 1);
    EXPECT_EQ(out.ObjectType, 3);
    EXPECT_EQ(out.Quality, 200);
    // Now each list has a selection: position 7 is 48000, channel position 8 becomes code 9, and
    // type position 1 is stored unchanged as 1. No field may keep its earlier value.
    ApplyAac({7, Idx(BitRates(), 320), 8, 1, 0}, out);
    EXPECT_EQ(out.SampleRate, 48000);
    EXPECT_EQ(out.Bitrate, 320);
    EXPECT_EQ(out.Channels, 9);
    EXPECT_EQ(out.ObjectType, 1);
    EXPECT_EQ(AacChosenCaption(QStringLiteral("320")), QStringLiteral("当前比特率: 320Kbits"));
}

TEST(Ac3Rules, OffersOnlyRatesTheEncoderTakes) {
    for (int k : {8, 16, 24})
        EXPECT_EQ(Idx(Ac3BitRates(), k), -1) << k;
    // The AC3 rates must be a subset of the shared list; an added rate that the other windows do
    // not know fails here.
    for (int k : Ac3BitRates())
        EXPECT_NE(Idx(BitRates(), k), -1) << k;
    convert::FormatParams p; // 44100, 192, stereo
    Ac3Form f = ShowAc3(p);
    EXPECT_EQ(f.sampleRate, 1);
    // Looks the rate up through the AC3 list, as its positions differ from those of the shared
    // list.
    EXPECT_EQ(Ac3BitRates()[f.bitrate], 192);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(Ac3BitrateCaption(192), QStringLiteral("当前比特率: 192 kbit/s"));
    // Position 8 is stored as 9, which is a channel code and not a number of channels.
    f.channels = 8; // "杜比环绕 Dolby"
    f.sampleRate = 2;
    ApplyAc3(f, p);
    EXPECT_EQ(p.AC3Channels, 9);
    EXPECT_EQ(p.AC3SampleRate, 48000);
    EXPECT_EQ(p.AC3Bitrate, 192);
    p.AC3Bitrate = 16; // stored by an older choice
    f = ShowAc3(p);
    EXPECT_EQ(f.bitrate, -1);
    ApplyAc3(f, p);
    EXPECT_EQ(p.AC3Bitrate, 16) << "no selection leaves the value";
}

// ---- AMR, VOX, IMA ----------------------------------------------------------------------

TEST(AmrRules, BandAndModeShowAndApply) {
    convert::FormatParams p; // 16000, mode 4
    AmrForm f = ShowAmr(p);
    EXPECT_EQ(f.band, kAmrWide);
    // The same mode number means a different rate in each band: mode 4 reads 15.85 in the wide
    // band and 7.40 in the narrow one, so the text must be looked up again when the band changes.
    EXPECT_EQ(AmrModeTexts(f.band)[AmrShownMode(f)], QStringLiteral("15.85 kbit/s"));
    f.band = kAmrNarrow;
    EXPECT_EQ(AmrModeTexts(f.band)[AmrShownMode(f)], QStringLiteral(" 7.40 kbit/s"));
    EXPECT_EQ(p.AmrSampleRate, 16000) << "choosing a band stores nothing";

    // The wide band has modes 0 to 8, the narrow band 0 to 7. Mode 8 is therefore the one that
    // does not carry over.
    f = {kAmrWide, 8};
    EXPECT_EQ(AmrShownMode(f), 8);
    f.band = kAmrNarrow;
    EXPECT_EQ(AmrShownMode(f), 7) << "mode 8 shows as the narrow band's last mode";
    // Apply writes the mode as shown, so the 8 still held by the form is stored as 7 together with
    // the rate 8000.
    ApplyAmr(f, p);
    EXPECT_EQ(p.AmrSampleRate, 8000);
    EXPECT_EQ(p.AmrMode, 7);
    // The file extension follows the stored sample rate, so a band change also renames the output.
    EXPECT_EQ(convert::OutputExtension(convert::kRowAMR, p.AmrSampleRate), QStringLiteral("amr"));

    p.AmrSampleRate = 12000; // neither band
    f = ShowAmr(p);
    EXPECT_EQ(f.band, -1);
    EXPECT_EQ(AmrShownMode(f), -1);
    // Without a band there is no mode list to read from, so Apply must write nothing and the odd
    // rate stays.
    ApplyAmr(f, p);
    EXPECT_EQ(p.AmrSampleRate, 12000);
}

TEST(VoxImaRules, ShowAndApply) {
    convert::FormatParams p;
    EXPECT_EQ(ShowVox(p), 0);
    // VOX has a single list, so a bare position stands in for a form. Position 1 is 11025, and the
    // -1 below must leave it.
    ApplyVox(1, p);
    EXPECT_EQ(p.VOXSampleRate, 11025);
    ApplyVox(-1, p);
    EXPECT_EQ(p.VOXSampleRate, 11025);

    ImaForm f = ShowIma(p);
    EXPECT_EQ(f.sampleRate, 3);
    EXPECT_EQ(f.channels, 1);
    // Rate position first, then channel position: 2 is 22050, one below the 44100 shown at 3, and
    // 0 is one channel.
    ApplyIma({2, 0}, p);
    EXPECT_EQ(p.IMAADPCMSampleRate, 22050);
    EXPECT_EQ(p.IMAADPCMChannels, 1);
    ApplyIma({-1, -1}, p);
    EXPECT_EQ(p.IMAADPCMSampleRate, 22050);
    EXPECT_EQ(p.IMAADPCMChannels, 1);
    p.IMAADPCMSampleRate = 16000; // not an IMA rate
    EXPECT_EQ(ShowIma(p).sampleRate, -1);
}

// ---- WMA, APE ---------------------------------------------------------------------------

TEST(WmaRules, ShortProfileListsAndNoSelection) {
    // Profiles are numbered from 1 and list positions from 0. The second argument is the number of
    // profiles: 6 of 10 shows at 5, 6 of 3 falls back to 2, 0 is raised to 0, and an empty list
    // gives -1.
    EXPECT_EQ(WmaShownIndex(6, 10), 5);
    EXPECT_EQ(WmaShownIndex(6, 3), 2) << "a short list shows its last profile";
    EXPECT_EQ(WmaShownIndex(0, 3), 0);
    EXPECT_EQ(WmaShownIndex(6, 0), -1);
    convert::OutputChoice c;
    // A new choice starts at profile 6. Position -1 leaves that, although the list has only three
    // entries.
    ApplyWma(-1, 3, c);
    EXPECT_EQ(c.wmaProfile, 6);
    ApplyWma(1, 3, c);
    EXPECT_EQ(c.wmaProfile, 2);
    // With three profiles the last position is 2, so 3 is out of range and the earlier choice of 2
    // stays.
    ApplyWma(3, 3, c);
    EXPECT_EQ(c.wmaProfile, 2);
}

TEST(WmaRules, FewerThanSixProfilesLoad) {
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(QStringLiteral("WAVStream.dll")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The profile file is plain text despite its extension, with one profile a line and semicolons
    // between the fields. Its three lines are profiles 1 to 3, fewer than the start choice of 6.
    f.write("22050;1;32;short one\n44100;2;64;short two\n44100;2;96;short three\n");
    // Closing flushes the text to disk; DescribeChoice opens the file by its path and would
    // otherwise find it incomplete.
    f.close();
    // the start choice takes the last of a short list; a profile the user named must exist
    convert::OutputChoice c;
    c.row = convert::kRowWMA;
    // Declared outside the macro, because ASSERT_NO_THROW runs its statement in an inner block and
    // the text is needed afterwards.
    QString line;
    ASSERT_NO_THROW(line = convert::DescribeChoice(c, dir.path() + QLatin1Char('/')));
    EXPECT_TRUE(line.contains(QStringLiteral("short three"))) << line.toStdString();
    // 5 is as far beyond the three profiles as 6 is, but it is not the start value, so it counts
    // as the user's own choice and must fail loudly.
    c.wmaProfile = 5;
    EXPECT_THROW(convert::DescribeChoice(c, dir.path() + QLatin1Char('/')), audio::AudioError);
}

TEST(ApeRules, LevelsShowAndApply) {
    EXPECT_EQ(ApeShownIndex(1000), 0);
    EXPECT_EQ(ApeShownIndex(4000), 3);
    // A level that is not in the list shows position 1 instead of an empty selection.
    EXPECT_EQ(ApeShownIndex(1234), 1);
    convert::OutputChoice c;
    // Position 2 is level 3000: the levels go up by 1000 from 1000 at position 0.
    ApplyApe(2, c);
    EXPECT_EQ(c.apeLevel, 3000);
    ApplyApe(-1, c);
    EXPECT_EQ(c.apeLevel, 3000);
}
