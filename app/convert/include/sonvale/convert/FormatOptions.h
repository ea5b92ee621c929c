#pragma once
// Output choice from command-line words: shared by `convert` and `rip`.
#include "sonvale/audio/Settings.h"
#include "sonvale/convert/Catalogue.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace sonvale::convert {

struct ConvertSession;

class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The WMA profile a tool starts with: the sixth, or the last of a shorter list.
inline constexpr int kDefaultWmaProfile = 6;

// A row with its full writer set-up.
struct OutputChoice {
    int row = kRowMP3;
    FormatParams params;
    audio::MP3Settings mp3;
    audio::AACSettings aac;
    audio::FlacSettings flac;
    audio::OpusSettings opus;
    std::optional<audio::AcmFormat> acm;
    int wmaProfile = kDefaultWmaProfile;
    int apeLevel = 2000;
    // Threads one output may use (APE frames, MP3 chunks at once): set when
    // there are fewer inputs than cores, which would otherwise idle.
    int fileThreads = 1;
    int pcmSampleRate = 44100;
    int pcmChannels = 2;
    // Sample rate of headerless VOX inputs; 0 reads them at the row's VOX rate (8000 at start).
    int voxInputRate = 0;

    QString Extension() const {
        if (row == kRowAAC && aac.Container == audio::AacContainer::M4A)
            return QStringLiteral("m4a");
        return OutputExtension(row, params.AmrSampleRate);
    }
    // The suffix of a ripped track's file after its name (".mp3", ".m4a", ...).
    QString RipSuffix() const {
        if (row == kRowAAC && aac.Container == audio::AacContainer::M4A)
            return QStringLiteral(".m4a");
        return convert::RipSuffix(row, params.AmrSampleRate);
    }
};

// Builds the choice for format (a row name, any case) from the options in args.
// Recognised options and their values are removed from args; the rest stays.
// Throws UsageError for an unknown format, a bad value or an option that does
// not fit the format.
OutputChoice ParseFormatOptions(const QString& format, QStringList& args);

// Help text of the format options (one option a line).
QString FormatOptionsHelp();

// Sets up session.FileW (and FileR for VOX), the WMA profile and APE level for
// the choice. programFolder locates "WAVStream.dll". Throws AudioError.
void ApplyOutputChoice(const OutputChoice& choice, ConvertSession& session, const QString& programFolder);

// The writer's one-line description for the choice (for a summary line).
QString DescribeChoice(const OutputChoice& choice, const QString& programFolder);

} // namespace sonvale::convert
