// sonvale-cli formats: the catalogue rows, ACM formats and WMA profiles.
#include "CliCommand.h"

#include "sonvale/audio/Wma.h"
#include "sonvale/common/Paths.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/convert/FormatOptions.h"
#include "sonvale/text/Text.h"

#include <cstdio>

namespace {

using namespace sonvale;

// Prints three sections in a fixed order. The first argument alone decides between help and a
// usage error, since the command takes none.
int RunFormats(const QStringList& args) {
    if (!args.isEmpty()) {
        if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
            std::printf(
                "Usage: sonvale-cli formats\nLists the output formats, ACM formats and WMA profiles.\n");
            return cli::kExitOk;
        }
        std::fprintf(stderr, "sonvale-cli formats: takes no arguments\n");
        return cli::kExitUsage;
    }
    const QString program = ProgramFolder();
    std::printf("Output formats (default set-up):\n");
    for (int row = 0; row < convert::kRowCount; ++row) {
        QString text;
        // The try block sits inside the loop, so a row that can't be described is listed with its
        // error and the rows after it still appear. The text is built before printf runs, so a
        // failure leaves no partial line.
        try {
            // With no options given, ParseFormatOptions yields the row's defaults, as the heading
            // says.
            QStringList none;
            const convert::OutputChoice c = convert::ParseFormatOptions(convert::RowText(row), none);
            text = convert::DescribeChoice(c, program);
            std::printf("  %-4s .%-8s %s\n", qPrintable(convert::RowText(row).toLower()),
                        qPrintable(c.Extension()), qPrintable(text));
        } catch (const std::exception& e) {
            std::printf("  %-4s (%s)\n", qPrintable(convert::RowText(row).toLower()),
                        qPrintable(sonvale::Text(e)));
        }
    }
    std::printf("\nACM formats (--acm CODEC:RATE:CHANNELS):\n");
    audio::AcmFormatChooser chooser;
    for (const auto& f : chooser.Formats())
        std::printf("  %-28s %s\n",
                    qPrintable(QStringLiteral("%1:%2:%3").arg(f.codec).arg(f.sampleRate).arg(f.channels)),
                    qPrintable(Text(f.Describe())));
    std::printf("\nWMA profiles (--wma-profile N):\n");
    audio::WmaProfileList list;
    // A failed load comes after the other two sections are out, so the user keeps those and gets
    // the error with a failing exit status.
    try {
        list.Load(audio::WmaProfileFile(program));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sonvale-cli formats: %s\n", qPrintable(sonvale::Text(e)));
        return cli::kExitSomeFailed;
    }
    // Numbers are shown from 1, so index 5, the one with the star, appears as "6*".
    for (int i = 0; i < list.Count(); ++i)
        std::printf("  %2d%s %s\n", i + 1, i == 5 ? "*" : " ", qPrintable(list.Profiles()[i].description));
    return cli::kExitOk;
}

const cli::Registrar reg{"formats", "list output formats, ACM formats and WMA profiles", &RunFormats};

} // namespace
