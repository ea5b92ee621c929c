#pragma once
// What a rip leaves beside its tracks: the log that proves it, a CUE sheet for
// the ripped files and an M3U playlist. Texts from plain values; the run
// fills them in as it goes and writes them at its end.
#include <sonvale/cdrip/AccurateRip.h>
#include <sonvale/cdrip/ReadQuality.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sonvale {

// One track of the disc's table of contents (every track, data ones too).
struct RipTocLine {
    int number = 0;
    int32_t start = 0;   // LBA, sectors from the start of the program area
    int32_t sectors = 0; // up to the next track's start (or the lead-out)
    bool audio = true;
};

// One ripped track.
struct RipTrackReport {
    int number = 0;
    QString file; // the output file's name, relative to the album folder
    QString title, artist;
    QString isrc;        // empty when the drive gave none
    int32_t start = 0;   // LBA of INDEX 01
    int32_t sectors = 0; // what was read: INDEX 01 up to the next track's INDEX 01 (its gap appended)
    // The next track's INDEX 00 inside this file, in sectors from the file's
    // start; -1 when the next track has no gap (or this is the last track).
    int32_t nextIndex0 = -1;
    double peak = 0;     // 0..1 of full scale
    bool tested = false; // test and copy: read twice
    uint32_t testCrc = 0, copyCrc = 0;
    bool crcsMatch = true; // false: the reads kept differing (file kept)
    int extraReads = 0;    // reads after a mismatch
    cdrip::ReadQuality quality;
    cdrip::ArVerdict ar;
    bool failed = false; // not written (its reason below)
    QString failure;

    // Every sample is the disc's and nothing contradicts it.
    bool Exact() const { return !failed && quality.Exact() && crcsMatch; }
};

struct RipReport {
    QString program, version;
    QString date;  // when the rip ran, as the caller words it; empty leaves it out (the texts stay pure)
    QString drive; // vendor model revision, or the image's file
    int readOffset = 0;
    bool overread = false;
    QString readMode; // "secure", "secure, test and copy"
    QString artist, album, genre, year;
    QString catalog; // the disc's media catalogue number, when it has one
    std::vector<RipTocLine> toc;
    int32_t leadOut = 0;     // LBA
    int32_t firstPregap = 0; // sectors before track 1's INDEX 01 (hidden track region)
    QString cddbId;          // eight hex digits
    QString musicBrainzId;   // the disc id of MusicBrainz
    QString namesSource;     // where the names came from ("MusicBrainz release ...", "CDDB", "CD-Text")
    cdrip::AccurateRipDisc accurateRip;
    // Why there is no database answer (no answer, HTTP error, garbled file,
    // a file for another disc); empty when one came.
    QString accurateRipNote;
    std::vector<RipTrackReport> tracks;
    // A single-file rip ("as one file"): the one file holding every track.
    QString imageFile;
};

// The log: UTF-8 text of every field above, a summary, and as its last line
// "SHA-256: " followed by 64 hex digits of the UTF-8 bytes above that line.
QString RipLogText(const RipReport& report);
// True when the log's last line is the SHA-256 of the text above it.
bool RipLogIntact(const QByteArray& log);

// A CUE sheet for the ripped files (one FILE per track, gaps at the end of the
// previous track's file; failed tracks left out), or for report.imageFile when
// it is set. CRLF line ends.
QString RipCueText(const RipReport& report);
// An M3U playlist (extended: #EXTINF lines) of the ripped files in order:
// the written tracks, or the one entry of report.imageFile.
QString RipM3uText(const RipReport& report);

} // namespace sonvale
