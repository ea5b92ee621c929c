// sonvale-cli info: what the reader sees in a file.
#include "CliCommand.h"
#include "JsonLines.h"

#include "sonvale/audio/AudioFile.h"
#include "sonvale/tags/TagSet.h"
#include "sonvale/text/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// The text form of what TagsJson and PicturesJson give. A heading is printed only if something
// follows it, so a file without tags or pictures adds no lines.
void PrintTags(const sonvale::tags::TagSet& set) {
    if (!set.Fields().empty()) {
        std::printf("  Tags\n");
        // A key with several values gets a line for each. Line feeds are shown as a backslash and
        // an n, so a value of two lines, "a" and "b", stays on one line as a\nb.
        for (const auto& f : set.Fields())
            for (const QString& v : f.values)
                std::printf("    %-26s %s\n", qPrintable(f.key),
                            qPrintable(QString(v).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
    }
    if (!set.pictures.empty()) {
        std::printf("  Pictures\n");
        // A missing MIME type is shown as "?" to keep the columns filled, and the description
        // appears in quotes only when there is one.
        for (const auto& p : set.pictures)
            std::printf("    %-18s %-12s %lld bytes%s\n", qPrintable(sonvale::tags::PictureTypeName(p.type)),
                        qPrintable(p.mime.isEmpty() ? QStringLiteral("?") : p.mime),
                        static_cast<long long>(p.data.size()),
                        p.description.isEmpty() ? ""
                                                : qPrintable(QStringLiteral("  \"%1\"").arg(p.description)));
    }
}

// Each key maps to an array even when it has a single value, so a reader of the JSON needs no
// special case. QJsonObject keeps its keys sorted, so the order of the fields in the set is not
// preserved.
QJsonObject TagsJson(const sonvale::tags::TagSet& set) {
    QJsonObject tags;
    for (const auto& f : set.Fields())
        tags.insert(f.key, QJsonArray::fromStringList(f.values));
    return tags;
}

// Gives the size of the picture data but not the data itself. An empty MIME type stays an empty
// string here, where the text form shows "?".
QJsonArray PicturesJson(const sonvale::tags::TagSet& set) {
    QJsonArray pictures;
    for (const auto& p : set.pictures)
        pictures.append(QJsonObject{{QStringLiteral("type"), p.type},
                                    {QStringLiteral("typeName"), sonvale::tags::PictureTypeName(p.type)},
                                    {QStringLiteral("mime"), p.mime},
                                    {QStringLiteral("description"), p.description},
                                    {QStringLiteral("size"), static_cast<qint64>(p.data.size())}});
    return pictures;
}

// Reads all arguments before opening a file, so an option counts for every file wherever it
// stands: "a.vox --vox-rate 6000" works like the reverse order. A file that fails to open doesn't
// stop the ones after it.
int RunInfo(const QStringList& argsIn) {
    QStringList args = argsIn;
    int voxRate = 8000;
    bool json = false;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            std::printf("Usage: sonvale-cli info [--vox-rate HZ] [--json] FILE...\n"
                        "Prints the reader's format fields and description of each file, its tags\n"
                        "and its pictures (type, MIME type, size). --json prints one JSON object a line.\n");
            return sonvale::cli::kExitOk;
        }
        if (args[i] == QLatin1String("--vox-rate")) {
            bool ok = false;
            // ok starts as false, so a missing value and one that is not a number both end in the
            // usage error below. The ++i also steps over the value, which would otherwise be taken
            // for a file name.
            voxRate = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || voxRate <= 0) {
                std::fprintf(stderr, "sonvale-cli info: --vox-rate takes a sample rate\n");
                return sonvale::cli::kExitUsage;
            }
        } else if (args[i] == QLatin1String("--json")) {
            json = true;
        } else if (args[i].startsWith(QLatin1Char('-')) && args[i].size() > 1) {
            std::fprintf(stderr, "sonvale-cli info: unknown option %s\n", qPrintable(args[i]));
            return sonvale::cli::kExitUsage;
        } else {
            // A lone "-" also lands here as a file name, because the option test above asks for
            // more than one character.
            files << args[i];
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "sonvale-cli info: no input files\n");
        return sonvale::cli::kExitUsage;
    }
    int failed = 0;
    for (const QString& file : files) {
        // A new reader for each file, so nothing carries over from the one before. VOX files have
        // no header to tell their sample rate, so it is set before OpenRead, whatever kind of file
        // follows.
        sonvale::audio::AudioFile r;
        r.SetVOXSampleRate(voxRate);
        // Starts with the name, then collects either the format, tags and pictures or the error,
        // so each JSON line can be matched to its file.
        QJsonObject entry{{QStringLiteral("file"), file}};
        // Becomes true once OpenRead has returned; tags are looked for only then.
        bool readable = false;
        try {
            r.OpenRead(file);
            readable = true;
            const auto& f = r.Format();
            if (json) {
                entry.insert(QStringLiteral("format"),
                             QJsonObject{{QStringLiteral("sampleRate"), f.SampleRate},
                                         {QStringLiteral("channels"), f.Channels},
                                         {QStringLiteral("bitsPerSample"), f.BitsPerSample},
                                         {QStringLiteral("blockAlign"), f.BlockAlign},
                                         {QStringLiteral("bitrate"), f.Bitrate},
                                         {QStringLiteral("length"), static_cast<qint64>(f.Length)},
                                         {QStringLiteral("description"), Text(f.Description)}});
            } else {
                // The seconds are frames divided by the sample rate: 441000 frames at 44100 Hz
                // give 10.00 s. A rate of 0 prints 0.00 instead of dividing by it.
                std::printf(
                    "%s\n  SampleRate    %d\n  Channels      %d\n  BitsPerSample %d\n  BlockAlign    %d\n"
                    "  Bitrate       %d kbit/s\n  Length        %lld frames (%.2f s)\n  Position      %lld\n"
                    "  Description   %s\n",
                    qPrintable(file), f.SampleRate, f.Channels, f.BitsPerSample, f.BlockAlign, f.Bitrate,
                    static_cast<long long>(f.Length), f.SampleRate ? double(f.Length) / f.SampleRate : 0.0,
                    static_cast<long long>(f.Position), qPrintable(Text(f.Description)));
            }
        } catch (const std::exception& e) {
            // The error goes to standard error in both modes and into the JSON entry as well, so a
            // script reading standard output sees it too.
            ++failed;
            entry.insert(QStringLiteral("error"), sonvale::Text(e));
            std::fprintf(stderr, "sonvale-cli: %s: %s\n", qPrintable(file), qPrintable(sonvale::Text(e)));
        }
        if (readable) {
            // Works from the path and not from the open reader r.
            const sonvale::tags::TagSet set = sonvale::tags::ReadTags(file);
            if (json) {
                entry.insert(QStringLiteral("tags"), TagsJson(set));
                entry.insert(QStringLiteral("pictures"), PicturesJson(set));
            } else {
                PrintTags(set);
            }
        }
        // Reached after a failure too, so there is one JSON line per file, in the order given.
        if (json)
            sonvale::cli::PrintJsonLine(stdout, entry);
    }
    // One failed file is enough for the failing status, even if the others were listed.
    return failed ? sonvale::cli::kExitSomeFailed : sonvale::cli::kExitOk;
}

// Static initialisation passes the word "info" and its handler to the Registrar constructor; reg
// itself is not used again.
const sonvale::cli::Registrar reg{"info", "show the format of audio files", &RunInfo};

} // namespace
