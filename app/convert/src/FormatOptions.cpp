/*
 * Turns command-line format options into an OutputChoice and then puts that choice into a
 * ConvertSession. A static table maps each option name to the output rows it fits and a lambda
 * that checks the value and stores it; ParseFormatOptions walks the arguments against that table
 * and hands back the ones it does not know. ApplyOutputChoice must run on the parsed result
 * afterwards, because settings that depend on each other or on installed profiles and codecs are
 * resolved there. DescribeChoice runs that same step on a temporary session to get a description.
 * Bad option text throws UsageError while parsing, and a choice that cannot be met throws
 * AudioError while applying.
 */
#include "sonvale/convert/FormatOptions.h"

#include "sonvale/audio/Wma.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/text/Text.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <map>

namespace sonvale::convert {

namespace {

// Both limits are inclusive and spaces around the number are ignored. Text that is not a whole
// number, or does not fit an int, fails the same way as one out of range, so callers can store the
// result unchecked: with limits 0 to 9, " 7 " gives 7, while "10" and "7.5" throw.
int ToInt(const QString& option, const QString& value, int lo, int hi) {
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        throw UsageError(
            QStringLiteral("%1: '%2' is not a number from %3 to %4").arg(option, value).arg(lo).arg(hi));
    return v;
}

// Accepts a number only if it is in the allowed set. Despite the name it also checks bit rates,
// APE levels and FLAC bit depths. There are two stages with two messages: "abc" or 0 fails in
// ToInt with the wide range, while 44000 passes that and fails here with the list of permitted
// values.
int ToRate(const QString& option, const QString& value, std::initializer_list<int> allowed) {
    const int v = ToInt(option, value, 1, 384000);
    for (int a : allowed)
        if (a == v)
            return v;
    // Reached only when nothing matched; the message shows the values in the order the caller
    // listed them.
    QStringList list;
    for (int a : allowed)
        list << QString::number(a);
    throw UsageError(
        QStringLiteral("%1: %2 is not one of %3").arg(option).arg(v).arg(list.join(QLatin1Char(' '))));
}

// Shared by MP3, OGG, AAC and VOX; the other rows pass their own list or a plain range, so a
// change here affects those four together.
const std::initializer_list<int> kRates = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
// Used by --bitrate and by both ends of --vbr, and repeated by hand in the help text.
const std::initializer_list<int> kKbps = {8, 16, 24, 32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320};

// One entry of the option table. The parser tests rows before it calls apply, so a lambda may rely
// on c.row being one of them and need not report a wrong format itself.
struct OptionRule {
    // When true and no "=value" was attached, the parser takes the next argument as the value.
    bool takesValue;
    QSet<int> rows; // rows the option fits
    // Throws UsageError on a bad value. The name is passed in so that helpers shared by several
    // options can put the right one in their message.
    std::function<void(OutputChoice&, const QString& name, const QString& value)> apply;
};

// Finds a preset by number first and by name second. A number counts only if PresetName knows it,
// so 50 is not accepted merely for being an integer; it goes on to the name search and ends in the
// error.
int Mp3Preset(const QString& option, const QString& value) {
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok && !audio::MP3Settings::PresetName(n).isEmpty())
        return n;
    // The numbers whose names are searched, with a gap between 11 and 101. A preset missing from
    // this list could still be chosen by number but not by name.
    for (int p : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 101, 102, 103, 104, 105}) {
        QString name = audio::MP3Settings::PresetName(p);
        // The first comparison takes the name as it stands. The second drops spaces from the name
        // and hyphens from the value, so a preset called "Fast Standard" would match
        // "fast-standard" as "faststandard". The order matters, since remove() changes name in
        // place.
        if (name.compare(value, Qt::CaseInsensitive) == 0 ||
            name.remove(QLatin1Char(' '))
                    .compare(QString(value).remove(QLatin1Char('-')), Qt::CaseInsensitive) == 0)
            return p;
    }
    throw UsageError(
        QStringLiteral(
            "%1: unknown preset '%2' (1-11, 101-105 or a name such as phone, cd, standard, insane)")
            .arg(option, value));
}

// The table is built on the first call and never changed afterwards, so the references and
// iterators the parser takes from it stay valid. Static initialisation also makes that first call
// happen once, even with several threads.
const std::map<QString, OptionRule>& OptionRules() {
    static const std::map<QString, OptionRule> rules = [] {
        std::map<QString, OptionRule> m;
        // The rows whose rate --rate can set, not every row: WMA, APE, ACM and Opus are left out,
        // so the parser refuses --rate for them.
        const QSet<int> all{kRowWAV, kRowMP3, kRowOGG, kRowAAC, kRowAC3, kRowAMR, kRowVOX, kRowIMA, kRowFLAC};
        m[QStringLiteral("--rate")] = {
            true, all, [](OutputChoice& c, const QString& o, const QString& v) {
                // One option, but a different field and a different set of legal rates for each
                // row. A row added to the set above also needs a case here, or its value would be
                // dropped without a message.
                switch (c.row) {
                case kRowWAV:
                    c.pcmSampleRate = ToInt(o, v, 1000, 192000);
                    break;
                case kRowMP3:
                    c.mp3.SampleRate = ToRate(o, v, kRates);
                    break;
                case kRowOGG:
                    c.params.OGGSampleRate = ToRate(o, v, kRates);
                    break;
                case kRowAAC:
                    c.aac.SampleRate = ToRate(o, v, kRates);
                    break;
                case kRowAC3:
                    c.params.AC3SampleRate = ToRate(o, v, {32000, 44100, 48000});
                    break;
                case kRowAMR:
                    c.params.AmrSampleRate = ToRate(o, v, {8000, 16000});
                    break;
                case kRowVOX:
                    c.params.VOXSampleRate = ToRate(o, v, kRates);
                    break;
                case kRowIMA:
                    c.params.IMAADPCMSampleRate = ToRate(o, v, {8000, 11025, 22050, 44100});
                    break;
                case kRowFLAC:
                    c.flac.SampleRate = ToInt(o, v, 1000, 655350);
                    break;
                // Not reached through ParseFormatOptions, which has already compared c.row with
                // the rule's rows.
                default:
                    break;
                }
            }};
        m[QStringLiteral("--channels")] = {true,
                                           {kRowWAV, kRowMP3, kRowOGG, kRowAAC, kRowAC3, kRowIMA, kRowFLAC},
                                           [](OutputChoice& c, const QString& o, const QString& v) {
                                               switch (c.row) {
                                               case kRowWAV:
                                                   c.pcmChannels = ToInt(o, v, 1, 8);
                                                   break;
                                               case kRowMP3:
                                                   c.mp3.Channels = ToInt(o, v, 1, 2);
                                                   break;
                                               case kRowOGG:
                                                   c.params.OGGChannels = ToInt(o, v, 1, 2);
                                                   break;
                                               case kRowAAC:
                                                   // For AAC and AC3 the number is a channel code, as
                                                   // the help text says, not a plain count; the other
                                                   // rows take a count with their own upper limit.
                                                   c.aac.Channels = ToInt(o, v, 1, 9);
                                                   break;
                                               case kRowAC3:
                                                   c.params.AC3Channels = ToInt(o, v, 1, 9);
                                                   break;
                                               case kRowIMA:
                                                   c.params.IMAADPCMChannels = ToInt(o, v, 1, 2);
                                                   break;
                                               case kRowFLAC:
                                                   c.flac.Channels = ToInt(o, v, 1, 8);
                                                   break;
                                               default:
                                                   break;
                                               }
                                           }};
        m[QStringLiteral("--bitrate")] = {true,
                                          {kRowMP3, kRowOGG, kRowAAC, kRowAC3},
                                          [](OutputChoice& c, const QString& o, const QString& v) {
                                              // Checked once before the switch, because the rows
                                              // here share one list of bit rates.
                                              const int k = ToRate(o, v, kKbps);
                                              switch (c.row) {
                                              case kRowMP3:
                                                  c.mp3.Bitrate = k;
                                                  break;
                                              case kRowOGG:
                                                  c.params.OGGBitrate = k;
                                                  break;
                                              case kRowAAC:
                                                  c.aac.Bitrate = k;
                                                  break;
                                              case kRowAC3:
                                                  c.params.AC3Bitrate = k;
                                                  break;
                                              default:
                                                  break;
                                              }
                                          }};
        m[QStringLiteral("--vbr")] = {
            true, {kRowMP3, kRowOGG}, [](OutputChoice& c, const QString& o, const QString& v) {
                // "96:192" gives 96 and 192. Both parts must be present: "96:" splits into two
                // parts, but the empty second one then fails in ToRate.
                const QStringList p = v.split(QLatin1Char(':'));
                if (p.size() != 2)
                    throw UsageError(QStringLiteral("%1 takes MIN:MAX in kbit/s").arg(o));
                const int lo = ToRate(o, p[0], kKbps);
                const int hi = ToRate(o, p[1], kKbps);
                if (c.row == kRowMP3) {
                    // A negative method means VBR is off, so it is switched on with method 2,
                    // which is "new" in --vbr-method. A method chosen earlier is kept:
                    // "--vbr-method mtrh --vbr 96:192" stays at 3.
                    if (c.mp3.VBRMethod < 0)
                        c.mp3.VBRMethod = 2;
                    // The lower bound goes into the same field that --bitrate sets, so whichever
                    // of the two options comes later decides it.
                    c.mp3.Bitrate = lo;
                    c.mp3.VBRMaxBitrate = hi;
                } else {
                    // OGG keeps its bounds apart from OGGBitrate, and ApplyOutputChoice ignores
                    // them unless this flag is set.
                    c.params.OGGVBREnabled = true;
                    c.params.OGGMinBitrate = lo;
                    c.params.OGGMaxBitrate = hi;
                }
            }};
        m[QStringLiteral("--vbr-method")] = {
            true, {kRowMP3}, [](OutputChoice& c, const QString& o, const QString& v) {
                static const QStringList names{QStringLiteral("none"), QStringLiteral("default"),
                                               QStringLiteral("old"),  QStringLiteral("new"),
                                               QStringLiteral("mtrh"), QStringLiteral("abr")};
                const int i = names.indexOf(v.toLower());
                if (i < 0)
                    throw UsageError(QStringLiteral("%1: one of %2").arg(o, names.join(QLatin1Char(' '))));
                // The list position shifted down by one: "none" is -1, "default" 0, "old" 1, "new"
                // 2, "mtrh" 3 and "abr" 4. The order of the names is therefore part of the
                // meaning, and --vbr and --abr rely on the same numbers.
                c.mp3.VBRMethod = i - 1;
            }};
        m[QStringLiteral("--vbr-quality")] = {
            true, {kRowMP3}, [](OutputChoice& c, const QString& o, const QString& v) {
                c.mp3.VBRQuality = ToInt(o, v, 0, 9);
            }};
        m[QStringLiteral("--abr")] = {
            true, {kRowMP3}, [](OutputChoice& c, const QString& o, const QString& v) {
                c.mp3.ABRBitrate = ToInt(o, v, 8, 320);
                // The number "abr" gets in --vbr-method, so --abr alone is enough to select the
                // average bit rate method.
                c.mp3.VBRMethod = 4;
            }};
        m[QStringLiteral("--quality")] = {
            true, {kRowMP3, kRowOGG, kRowAAC}, [](OutputChoice& c, const QString& o, const QString& v) {
                switch (c.row) {
                case kRowMP3:
                    c.mp3.Quality = ToInt(o, v, 0, 9);
                    break;
                case kRowOGG:
                    c.params.OGGQuality = ToInt(o, v, 0, 1000);
                    // Without this flag ApplyOutputChoice would pass -1 instead of the quality.
                    // Once set, it wins over --bitrate and --vbr wherever they stand on the
                    // command line.
                    c.params.OGGQualityEnabled = true;
                    break;
                case kRowAAC:
                    c.aac.Quality = ToInt(o, v, 0, 500);
                    break;
                default:
                    break;
                }
            }};
        m[QStringLiteral("--mp3-preset")] = {
            true, {kRowMP3}, [](OutputChoice& c, const QString& o, const QString& v) {
                // Applied at its place in the argument order, so MP3 options to its right are
                // applied on top of the preset.
                c.mp3.SetPreset(Mp3Preset(o, v));
            }};
        m[QStringLiteral("--channel-mode")] = {
            true, {kRowMP3}, [](OutputChoice& c, const QString& o, const QString& v) {
                static const QStringList names{QStringLiteral("stereo"), QStringLiteral("joint"),
                                               QStringLiteral("forced-joint"), QStringLiteral("dual")};
                const int i = names.indexOf(v.toLower());
                if (i < 0)
                    throw UsageError(QStringLiteral("%1: one of %2").arg(o, names.join(QLatin1Char(' '))));
                // Counted from one: "stereo" is 1, "joint" 2, "forced-joint" 3 and "dual" 4.
                c.mp3.ChannelMode = i + 1;
            }};
        // Makes the lambda for --lowpass or --highpass, which differ only in the fields they
        // write. The flag high is captured by value because the lambda lives on in the table after
        // this call has returned.
        auto filter = [](bool high) {
            return [high](OutputChoice& c, const QString& o, const QString& v) {
                const QStringList p = v.split(QLatin1Char(':'));
                const int f = ToInt(o, p[0], -1, 48000);
                // The width is optional: "16000:500" sets 500, while "16000" sets 0 and so also
                // clears a width given earlier.
                const int w = p.size() > 1 ? ToInt(o, p[1], 0, 48000) : 0;
                (high ? c.mp3.HighpassFreq : c.mp3.LowpassFreq) = f;
                (high ? c.mp3.HighpassWidth : c.mp3.LowpassWidth) = w;
            };
        };
        m[QStringLiteral("--lowpass")] = {true, {kRowMP3}, filter(false)};
        m[QStringLiteral("--highpass")] = {true, {kRowMP3}, filter(true)};
        m[QStringLiteral("--ath")] = {
            true, {kRowMP3}, [](OutputChoice& c, const QString& o, const QString& v) {
                c.mp3.ATHControl = ToInt(o, v, 0, 3);
            }};
        m[QStringLiteral("--emphasis")] = {
            true, {kRowMP3}, [](OutputChoice& c, const QString& o, const QString& v) {
                c.mp3.Emphasis = ToInt(o, v, 0, 2);
            }};
        // Makes the lambda for an MP3 switch that takes no value. The field is named by a pointer
        // to member, and the value to store is fixed here: false for the --no- options and true
        // for the others.
        auto flag = [](bool audio::MP3Settings::*member, bool value) {
            return
                [member, value](OutputChoice& c, const QString&, const QString&) { c.mp3.*member = value; };
        };
        m[QStringLiteral("--no-vbr-header")] = {
            false, {kRowMP3}, flag(&audio::MP3Settings::WriteVBRHeader, false)};
        m[QStringLiteral("--enforce-min")] = {
            false, {kRowMP3}, flag(&audio::MP3Settings::EnforceMinBitrate, true)};
        m[QStringLiteral("--crc")] = {false, {kRowMP3}, flag(&audio::MP3Settings::ErrorProtection, true)};
        m[QStringLiteral("--diff-blocks")] = {
            false, {kRowMP3}, flag(&audio::MP3Settings::AllowDiffBlockTypes, true)};
        m[QStringLiteral("--no-reservoir")] = {
            false, {kRowMP3}, flag(&audio::MP3Settings::BitReservoir, false)};
        m[QStringLiteral("--no-short-blocks")] = {
            false, {kRowMP3}, flag(&audio::MP3Settings::ShortBlocks, false)};
        m[QStringLiteral("--strict-iso")] = {false, {kRowMP3}, flag(&audio::MP3Settings::StrictISO, true)};
        m[QStringLiteral("--aac-type")] = {
            true, {kRowAAC}, [](OutputChoice& c, const QString& o, const QString& v) {
                static const QStringList names{QStringLiteral("main"), QStringLiteral("lc"),
                                               QStringLiteral("ssr"), QStringLiteral("ltp")};
                const int i = names.indexOf(v.toLower());
                if (i < 0)
                    throw UsageError(QStringLiteral("%1: one of %2").arg(o, names.join(QLatin1Char(' '))));
                // The list position is stored as it is: "main" 0, "lc" 1, "ssr" 2, "ltp" 3.
                // Reordering the names would change the type that gets encoded.
                c.aac.ObjectType = i;
            }};
        m[QStringLiteral("--aac-container")] = {
            true, {kRowAAC}, [](OutputChoice& c, const QString& o, const QString& v) {
                if (v.compare(QLatin1String("m4a"), Qt::CaseInsensitive) == 0)
                    c.aac.Container = audio::AacContainer::M4A;
                else if (v.compare(QLatin1String("adts"), Qt::CaseInsensitive) == 0)
                    c.aac.Container = audio::AacContainer::ADTS;
                else
                    throw UsageError(QStringLiteral("%1: one of m4a adts").arg(o));
            }};
        m[QStringLiteral("--wma-profile")] = {
            true, {kRowWMA}, [](OutputChoice& c, const QString& o, const QString& v) {
                // Only a rough range check, as the profile list is not loaded while parsing.
                // Whether the profile exists is found out in ApplyOutputChoice.
                c.wmaProfile = ToInt(o, v, 1, 1000);
            }};
        m[QStringLiteral("--amr-mode")] = {
            true, {kRowAMR}, [](OutputChoice& c, const QString& o, const QString& v) {
                // Mode 8 is let through here because it depends on the rate, and --rate may still
                // follow. ParseFormatOptions checks the pair after its loop.
                c.params.AmrMode = ToInt(o, v, 0, 8);
            }};
        m[QStringLiteral("--acm")] = {
            true, {kRowACM}, [](OutputChoice& c, const QString& o, const QString& v) {
                const QStringList p = v.split(QLatin1Char(':'));
                if (p.size() != 3)
                    throw UsageError(QStringLiteral("%1 takes CODEC:RATE:CHANNELS").arg(o));
                // Asks for the format at once, so one that is not offered is reported as a usage
                // error naming the option. "adpcm_ms:22050:2" asks for that codec at 22050 Hz with
                // 2 channels.
                audio::AcmFormatChooser chooser;
                if (!chooser.Choose(p[0], ToInt(o, p[1], 1, 384000), ToInt(o, p[2], 1, 8)))
                    throw UsageError(
                        QStringLiteral("%1: %2 is not offered here (see 'sonvale-cli formats')").arg(o, v));
                c.acm = chooser.Chosen();
            }};
        // VOX has no header: the rate of VOX inputs must be told. Fits every row.
        m[QStringLiteral("--vox-rate")] = {true,
                                           {kRowWAV, kRowMP3, kRowOGG, kRowWMA, kRowAAC, kRowAPE, kRowACM,
                                            kRowAC3, kRowAMR, kRowVOX, kRowIMA, kRowFLAC, kRowOPUS},
                                           [](OutputChoice& c, const QString& o, const QString& v) {
                                               // Concerns the reader, not the output format.
                                               // ApplyOutputChoice uses it only when it is above
                                               // zero.
                                               c.voxInputRate = ToInt(o, v, 1000, 192000);
                                           }};
        m[QStringLiteral("--flac-level")] = {
            true, {kRowFLAC}, [](OutputChoice& c, const QString& o, const QString& v) {
                c.flac.Level = ToInt(o, v, 0, 8);
            }};
        m[QStringLiteral("--flac-bits")] = {
            true, {kRowFLAC}, [](OutputChoice& c, const QString& o, const QString& v) {
                // 0 stands for following the source; otherwise the number must be exactly 16 or
                // 24.
                c.flac.Bits = v == QLatin1String("source") ? 0 : ToRate(o, v, {16, 24});
            }};
        m[QStringLiteral("--flac-verify")] = {
            false, {kRowFLAC}, [](OutputChoice& c, const QString&, const QString&) { c.flac.Verify = true; }};
        m[QStringLiteral("--opus-bitrate")] = {
            true, {kRowOPUS}, [](OutputChoice& c, const QString& o, const QString& v) {
                c.opus.Bitrate = ToInt(o, v, 6, 510);
            }};
        m[QStringLiteral("--opus-mode")] = {
            true, {kRowOPUS}, [](OutputChoice& c, const QString& o, const QString& v) {
                static const QStringList names{QStringLiteral("vbr"), QStringLiteral("cvbr"),
                                               QStringLiteral("cbr")};
                const int i = names.indexOf(v.toLower());
                if (i < 0)
                    throw UsageError(QStringLiteral("%1: one of %2").arg(o, names.join(QLatin1Char(' '))));
                // The list position is cast straight to the enum, so the names must stay in the
                // order of the values in audio::OpusMode.
                c.opus.Mode = audio::OpusMode(i);
            }};
        m[QStringLiteral("--opus-application")] = {
            true, {kRowOPUS}, [](OutputChoice& c, const QString& o, const QString& v) {
                if (v.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0)
                    c.opus.Application = audio::OpusApplication::Audio;
                else if (v.compare(QLatin1String("voip"), Qt::CaseInsensitive) == 0)
                    c.opus.Application = audio::OpusApplication::Voip;
                else
                    throw UsageError(QStringLiteral("%1: one of audio voip").arg(o));
            }};
        m[QStringLiteral("--ape-level")] = {
            true, {kRowAPE}, [](OutputChoice& c, const QString& o, const QString& v) {
                c.apeLevel = ToRate(o, v, {1000, 2000, 3000, 4000});
            }};
        return m;
    }();
    return rules;
}

} // namespace

// Takes the format options out of args and leaves the rest in their order. args is replaced only
// at the very end, so after a UsageError the caller still has the full list. A repeated option
// such as --rate is simply applied again, and the last value stands.
OutputChoice ParseFormatOptions(const QString& format, QStringList& args) {
    OutputChoice c;
    // The row must be known before the loop, because the table's row check and many of the lambdas
    // depend on it.
    c.row = RowFromName(format);
    if (c.row < 0)
        throw UsageError(QStringLiteral("unknown format '%1' (one of %2)")
                             .arg(format, RowTexts().join(QLatin1Char(' ')).toLower()));
    if (c.row == kRowACM) {
        // The first offered format until --acm picks another.
        audio::AcmFormatChooser chooser;
        // The right side of || runs only if the left fails: 22050 Hz stereo adpcm_ms is preferred,
        // and entry 0 is tried where that is not offered.
        chooser.Choose(QStringLiteral("adpcm_ms"), 22050, 2) || chooser.Choose(0);
        c.acm = chooser.Chosen();
    }
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        bool inlineValue = false;
        // Splits at the first "=", so "--rate=44100" becomes "--rate" and "44100", and a further
        // "=" stays in the value. A file called a=b.wav is left whole because it lacks the leading
        // dashes.
        const int eq = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        const auto it = OptionRules().find(name);
        if (it == OptionRules().end()) {
            // Adds the argument as it was given, not the split name, so an unknown "--x=y" reaches
            // the caller with its value.
            rest << args[i];
            continue;
        }
        const OptionRule& rule = it->second;
        if (!rule.rows.contains(c.row))
            throw UsageError(QStringLiteral("%1 does not apply to %2 output").arg(name, RowText(c.row)));
        if (rule.takesValue && !inlineValue) {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("%1 needs a value").arg(name));
            // Moves the index on so that the value is not read as an argument of its own. It is
            // taken whatever it looks like, which lets "--lowpass -1" work.
            value = args[++i];
        }
        rule.apply(c, name, value);
    }
    // Must come after the loop, since rate and mode may be given in either order. Mode 8 passes at
    // 16000 Hz and is refused at 8000 Hz.
    if (c.row == kRowAMR && c.params.AmrSampleRate == 8000 && c.params.AmrMode > 7)
        throw UsageError(QStringLiteral("--amr-mode: narrow band (8000 Hz) modes are 0-7"));
    args = rest;
    return c;
}

// Written by hand rather than built from OptionRules, so a new option, range or name there has to
// be repeated here.
QString FormatOptionsHelp() {
    return QStringLiteral(
        "  --rate HZ              sample rate (wav mp3 ogg aac ac3 amr vox ima flac; flac keeps the\n"
        "                         source's by default)\n"
        "  --channels N           channels; aac/ac3 take the channel code 1-9 (wav mp3 ogg aac ac3 ima\n"
        "                         flac; flac keeps the source's by default)\n"
        "  --bitrate KBPS         8 16 24 32 48 56 64 96 112 128 160 192 224 256 320 (mp3 ogg aac ac3)\n"
        "  --vbr MIN:MAX          variable bit rate between MIN and MAX kbit/s (mp3 ogg)\n"
        "  --quality N            mp3 0-9 (LAME -q), ogg 0-1000 (quality mode), aac 0-500\n"
        "  --vbr-method M         none default old new mtrh abr (mp3)\n"
        "  --vbr-quality N        0-9, smaller is better (mp3)\n"
        "  --abr KBPS             average bit rate (mp3)\n"
        "  --mp3-preset P         1-11, 101-105 or phone sw am fm voice radio tape hifi cd studio r3mix\n"
        "                         fast-standard standard fast-extreme extreme insane (mp3)\n"
        "  --channel-mode M       stereo joint forced-joint dual (mp3)\n"
        "  --lowpass HZ[:WIDTH], --highpass HZ[:WIDTH], --ath 0-3, --emphasis 0-2,\n"
        "  --no-vbr-header, --enforce-min, --crc, --diff-blocks, --no-reservoir,\n"
        "  --no-short-blocks, --strict-iso      LAME details (mp3)\n"
        "  --aac-type T           main lc ssr ltp (aac)\n"
        "  --aac-container C      adts (.aac, the default) or m4a (.m4a: tags, cover, exact length) (aac)\n"
        "  --wma-profile N        profile number, see 'sonvale-cli formats' (wma; default 6)\n"
        "  --amr-mode N           0-7 at 8000 Hz (.amr), 0-8 at 16000 Hz (.awb) (amr; default 4)\n"
        "  --acm CODEC:RATE:CH    a WAV-family format, see 'sonvale-cli formats' (acm)\n"
        "  --ape-level L          1000 2000 3000 4000 (ape; default 2000)\n"
        "  --flac-level N         0 (fastest) to 8 (smallest) (flac; default 5)\n"
        "  --flac-bits B          16, 24 or source: 24 for a source deeper than 16 bits (flac;\n"
        "                         default source)\n"
        "  --flac-verify          decode each frame again while encoding and compare (flac)\n"
        "  --opus-bitrate KBPS    6 to 510 (opus; default 128)\n"
        "  --opus-mode M          vbr cvbr cbr (opus; default vbr)\n"
        "  --opus-application A   audio voip (opus; default audio)\n"
        "  --vox-rate HZ          sample rate of VOX inputs, which have no header (default 8000,\n"
        "                         or the --rate of VOX output)\n");
}

// Copies the general values for any row, then sets up the writer for the chosen row only. If it
// throws, the session has already been partly changed.
void ApplyOutputChoice(const OutputChoice& c, ConvertSession& s, const QString& programFolder) {
    s.OutputRow = c.row;
    s.Params = c.params;
    s.ApeLevel = c.apeLevel;
    s.FileThreads = c.fileThreads;
    s.FileW.SetEncoderThreads(c.fileThreads);
    s.PcmSampleRate = c.pcmSampleRate;
    s.PcmChannels = c.pcmChannels;
    const FormatParams& p = c.params;
    switch (c.row) {
    case kRowWAV:
        s.FileW.SetPCMFormat(c.pcmSampleRate, c.pcmChannels, 16, 0);
        break;
    case kRowMP3:
        s.FileW.SetMP3Settings(c.mp3);
        break;
    case kRowOGG:
        // Quality comes first, then VBR, then a plain bit rate. With "--vbr 96:192 --quality 500"
        // the bounds are passed as 0 and the quality as 500; the other two branches pass -1 for
        // the quality.
        if (p.OGGQualityEnabled)
            s.FileW.SetOGGFormat(p.OGGSampleRate, p.OGGChannels, 128, 0, 0, p.OGGQuality);
        else if (p.OGGVBREnabled)
            s.FileW.SetOGGFormat(p.OGGSampleRate, p.OGGChannels, p.OGGBitrate, p.OGGMinBitrate,
                                 p.OGGMaxBitrate, -1);
        else
            s.FileW.SetOGGFormat(p.OGGSampleRate, p.OGGChannels, p.OGGBitrate, 0, 0, -1);
        break;
    case kRowWMA: {
        audio::WmaProfileList profiles;
        profiles.Load(audio::WmaProfileFile(programFolder));
        // The start value must work with any list; a profile the user named must exist.
        const int index =
            c.wmaProfile == kDefaultWmaProfile ? std::min(c.wmaProfile, profiles.Count()) : c.wmaProfile;
        // With a start value of 6 and a list of 4, index becomes 4 and passes; asking for 9
        // throws. An empty list turns the start value into 0, which the lower limit catches before
        // Select is called.
        if (index < 1 || index > profiles.Count())
            throw audio::AudioError({MessageCode::WmaProfileMissing, {index, profiles.Count()}});
        profiles.Select(index);
        // Inside this block p is the WMA profile and hides the FormatParams reference of the same
        // name.
        const audio::WmaProfile& p = profiles.Current();
        s.FileW.SetWMAFormat(p.sampleRate, p.channels, p.bitrate, p.description);
        break;
    }
    case kRowAAC:
        s.FileW.SetAACSettings(c.aac);
        break;
    // The writer needs no format here, as the level was already stored in s.ApeLevel above.
    case kRowAPE:
        break;
    case kRowACM: {
        // The choice carries only codec, rate and channels, so the format is looked up again on a
        // new chooser. This throws if nothing was chosen or the format can no longer be found.
        audio::AcmFormatChooser chooser;
        if (!c.acm || !chooser.Choose(c.acm->codec, c.acm->sampleRate, c.acm->channels))
            throw audio::AudioError(Message(MessageCode::NoAcmFormatChosen));
        s.FileW.SetACMFormat(chooser);
        break;
    }
    case kRowAC3:
        s.FileW.SetAC3Format(p.AC3SampleRate, p.AC3Bitrate, p.AC3Channels);
        break;
    // The band follows AmrSampleRate, so the content matches the .amr/.awb name.
    case kRowAMR:
        s.FileW.SetAMRFormat(p.AmrSampleRate, p.AmrMode);
        break;
    case kRowVOX:
        // The reader gets the output rate as well, so VOX inputs are read at that rate unless
        // --vox-rate says otherwise.
        s.FileR.SetVOXSampleRate(p.VOXSampleRate);
        s.FileW.SetVOXSampleRate(p.VOXSampleRate);
        break;
    case kRowIMA:
        s.FileW.SetIMAADPCMFormat(p.IMAADPCMSampleRate, p.IMAADPCMChannels, 2);
        break;
    case kRowFLAC:
        s.FileW.SetFLACFormat(c.flac);
        break;
    case kRowOPUS:
        s.FileW.SetOPUSFormat(c.opus);
        break;
    default:
        throw audio::AudioError(Message(MessageCode::UnknownOutputFormat, {c.row}));
    }
    // Must stay after the switch to override the reader rate set for VOX output. With "--rate
    // 16000 --vox-rate 8000" the writer uses 16000 and the reader 8000.
    if (c.voxInputRate > 0)
        s.FileR.SetVOXSampleRate(c.voxInputRate);
}

// Applies the choice to a session that is thrown away, so the text comes from the settings a real
// run would use. It throws whatever ApplyOutputChoice throws, for example for a missing WMA
// profile.
QString DescribeChoice(const OutputChoice& c, const QString& programFolder) {
    ConvertSession s;
    ApplyOutputChoice(c, s, programFolder);
    // APE never sets a format on the writer, so its text is made from the level instead.
    if (c.row == kRowAPE)
        return Text(Message(MessageCode::DescribeApe, {c.apeLevel}));
    return Text(s.FileW.Format().Description);
}

} // namespace sonvale::convert
