// sonvale-cli drives: the CD drives and the disc images of "cdrip.ini", with their tracks.
#include "CliCommand.h"
#include "JsonLines.h"
#include "sonvale/text/Text.h"

#include <sonvale/cdrip/CdRip.h>
#include <sonvale/common/Paths.h>
#include <sonvale/common/SettingsKeys.h>
#include <sonvale/ripper/DiscChoice.h>
#include <sonvale/ripper/RipSettingsStore.h>

#include <QCoreApplication>
#include <QJsonArray>

#include <cstdio>

namespace {

using namespace sonvale;

// Serves --help alone, on standard output with exit status 0. The drive numbers it promises are
// the loop index of RunDrives, so the order of the drive list is part of what users rely on when
// they pass --drive N.
void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: sonvale-cli drives [--json]\n\n"
                 "Lists the machine's CD drives and the disc images named in cdrip.ini (in the\n"
                 "program folder, or in ~/.config/Sonvale/ for an installed copy; section [Images], keys "
                 "Image1, Image2, ...;\n"
                 "CUE/BIN, TOC, NRG, or a CUE sheet over audio files such as album.flac), each with the\n"
                 "audio tracks of its disc and the disc's CDDB query command. The numbers are\n"
                 "the ones 'rip --drive N' and 'cddb-query --drive N' take. A drive's line is\n"
                 "followed by its read offset as 'offset-find' stored it ([ReadOffsets] of\n"
                 "General.ini), or that none is set.\n"
                 "--json prints one JSON object a line to standard output per drive or image;\n"
                 "the other lines go to standard error.\n\n"
                 "Exit status: 0 listed, 1 no drive and no image.\n");
}

// One drive's line of --json: what the listing prints, as fields.
QJsonObject DriveObject(int number, const cdrip::CdDrive& d) {
    QJsonObject o{{QStringLiteral("drive"), number},
                  {QStringLiteral("name"), Text(d.DriveName())},
                  {QStringLiteral("location"), d.Source().location},
                  {QStringLiteral("image"), d.Source().image},
                  {QStringLiteral("ready"), d.IsReady()}};
    // An image gets neither "identity" nor "readOffset", so a reader of the JSON has to test for
    // the keys. For a drive, the identity is also the key under which its offset is looked up.
    if (!d.Source().image) {
        const QString identity = d.Identity();
        o.insert(QStringLiteral("identity"), identity);
        // The key is left out when no offset is stored, which keeps "not set" apart from a stored
        // offset of 0.
        if (const auto offset = StoredReadOffset(SettingsFolder() + settings::kGeneralIni, identity))
            o.insert(QStringLiteral("readOffset"), *offset);
    }
    // The object ends here for a drive that isn't ready: its TOC is not asked for, and "disc" and
    // all later keys are missing.
    if (!d.IsReady())
        return o;
    // One local TOC serves the disc test, the track loop and the counts, so they all describe the
    // same reading of the disc.
    const cdrip::CdToc toc = d.Toc();
    o.insert(QStringLiteral("disc"), toc.DiscPresent());
    // A ready drive without a disc gives "disc": false and the reason in "error", with no "tracks"
    // key. An empty "tracks" array therefore means a disc without audio tracks.
    if (!toc.DiscPresent()) {
        o.insert(QStringLiteral("error"), Text(toc.ReadError()));
        return o;
    }
    QJsonArray tracks;
    // Entries are numbered from 1, and EntryCount leaves out the data tracks, which are counted
    // further down.
    for (int t = 1; t <= toc.EntryCount(); ++t) {
        const cdrip::CdTocEntry& e = toc.Entry(t);
        QJsonObject track{{QStringLiteral("number"), e.Number()},
                          {QStringLiteral("start"), e.StartText()},
                          {QStringLiteral("length"), e.LengthText()}};
        // ByteSize throws when a track is too long for its size to be given. Such a track keeps
        // its number and times and gets "tooLong" instead of "bytes", and the loop goes on with
        // the next one.
        try {
            track.insert(QStringLiteral("bytes"), static_cast<qint64>(e.ByteSize()));
        } catch (const std::overflow_error&) {
            track.insert(QStringLiteral("tooLong"), true);
        }
        tracks.append(track);
    }
    o.insert(QStringLiteral("tracks"), tracks);
    // The data tracks are what the audio entries leave of the total: 12 tracks with 11 entries
    // give 1.
    o.insert(QStringLiteral("dataTracks"), toc.TotalTrackCount() - toc.EntryCount());
    o.insert(QStringLiteral("cddbQuery"), toc.CddbQueryCommand());
    return o;
}

// Reads the options first, so a bad one ends the command before a drive is touched. Then it walks
// the list once and prints for each entry either one JSON object from DriveObject or a block of
// text lines.
int RunDrives(const QStringList& args) {
    bool json = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            PrintHelp(stdout);
            return cli::kExitOk;
        }
        if (a == QLatin1String("--json")) {
            json = true;
            continue;
        }
        std::fprintf(stderr, "sonvale-cli drives: unknown option %s\n", qPrintable(a));
        return cli::kExitUsage;
    }
    // Doubles as the mode switch: null means text. It has to be set before the first printf below,
    // because the messages for an empty list and for pass-through are printed in both modes and
    // the help promises them on standard error under --json.
    std::FILE* const out = json ? cli::TakeStdoutForJson() : nullptr;
    const QString folder = ProgramFolder();
    const cdrip::CdDriveList list = DriveListFromSettings(folder);
    // Needed just for the message below; DriveListFromSettings is given the folder, not this path.
    const QString ini = SettingsFolder(folder) + settings::kCdripIni;
    // Finding nothing counts as a failure, and with --json no object is printed at all.
    if (list.DriveCount() == 0) {
        std::printf("%s\n", qPrintable(QCoreApplication::translate(
                                           "sonvale-cli", "没有找到光驱，也没有在 %1 中登记光盘镜像。")
                                           .arg(ini)));
        return cli::kExitSomeFailed;
    }
    if (list.PassThrough())
        std::printf("%s\n", qPrintable(QCoreApplication::translate(
                                "sonvale-cli", "(增强ASPI已开启：光驱以 MMC 直通方式访问)")));
    // Counts from 1, because i is the number shown to the user and the one to pass as --drive N.
    for (int i = 1; i <= list.DriveCount(); ++i) {
        const cdrip::CdDrive& d = list.Drive(i);
        if (out) {
            cli::PrintJsonLine(out, DriveObject(i, d));
            continue;
        }
        std::printf("%d: %s  %s\n", i, qPrintable(Text(d.DriveName())), qPrintable(d.Source().location));
        if (!d.Source().image) {
            // Looked up by the same identity that offset-find stores under, so a result found
            // there shows up here. "%+d" keeps the sign visible: 6 is shown as +6.
            const auto offset = StoredReadOffset(SettingsFolder() + settings::kGeneralIni, d.Identity());
            if (offset)
                std::printf("   %s\n",
                            qPrintable(QCoreApplication::translate("sonvale-cli", "读取偏移 %1 采样")
                                           .arg(QString::asprintf("%+d", *offset))));
            else
                std::printf("   %s\n", qPrintable(QCoreApplication::translate(
                                                      "sonvale-cli",
                                                      "读取偏移 未设定 (sonvale-cli offset-find --drive %1)")
                                                      .arg(i)));
        }
        // A drive that can't be used, or one without a disc, ends its own block and not the
        // listing; the exit status stays 0.
        if (!d.IsReady()) {
            std::printf("   %s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "(不可用)")));
            continue;
        }
        const cdrip::CdToc toc = d.Toc();
        if (!toc.DiscPresent()) {
            std::printf("   %s\n", qPrintable(QCoreApplication::translate("sonvale-cli", "驱动器中没有CD。%1")
                                                  .arg(Text(toc.ReadError()))));
            continue;
        }
        // With no audio entries all tracks are data tracks, so the total is the right number here.
        // The track loop then does nothing and the note after it is held back.
        if (toc.EntryCount() == 0)
            std::printf("   %s\n",
                        qPrintable(QCoreApplication::translate("sonvale-cli", "光盘上没有音轨 (%1 个数据轨)")
                                       .arg(toc.TotalTrackCount())));
        for (int t = 1; t <= toc.EntryCount(); ++t) {
            const cdrip::CdTocEntry& e = toc.Entry(t);
            double mb = 0;
            // The size is worked out before the line is printed, so a track that is too long
            // leaves no half-written line. A track of 52920000 bytes is shown as 50.47MB.
            try {
                mb = e.ByteSize() / 1048576.0;
            } catch (const std::overflow_error&) {
                // Unlike the JSON form, the text form stops at the first track that is too long.
                // The data track note and the CDDB line are still printed.
                std::printf("   %s\n", qPrintable(QCoreApplication::translate(
                                           "sonvale-cli", "检测到超长轨道，不支持超长轨道的抓取")));
                break;
            }
            std::printf("   %02d  %s\n", e.Number(),
                        qPrintable(QCoreApplication::translate("sonvale-cli", "起始 %1  长度 %2  %3MB")
                                       .arg(e.StartText(), e.LengthText(), QString::asprintf("%6.2f", mb))));
        }
        // The second condition avoids a repeat: a disc with data tracks alone was reported above.
        if (toc.TotalTrackCount() > toc.EntryCount() && toc.EntryCount() > 0)
            std::printf("   %s\n",
                        qPrintable(QCoreApplication::translate("sonvale-cli", "(%1 个数据轨未列出)")
                                       .arg(toc.TotalTrackCount() - toc.EntryCount())));
        std::printf("   %s\n", qPrintable(toc.CddbQueryCommand()));
    }
    return cli::kExitOk;
}

// The constructor gets the command word, the summary and the handler during static initialisation,
// so nothing in this file has to call RunDrives or name reg.
const cli::Registrar reg{"drives", "list CD drives and disc images with their tracks", &RunDrives};

} // namespace
