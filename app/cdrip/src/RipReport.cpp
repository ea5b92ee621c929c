/*
 * Turns a finished rip into text: a readable log that ends in its own SHA-256, a CUE sheet and an
 * M3U playlist. RipLogText collects its sections in a LogWriter and hashes the result, and
 * RipLogIntact later repeats that hash over a saved log. RipCueText uses a CueWriter and has one
 * layout for a single image and another for a file per track. All of them only read the report,
 * and positions are counted in sectors, 75 to the second.
 */
#include "sonvale/ripper/RipReport.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace sonvale {

namespace {

using cdrip::ArStatus;
using cdrip::TroubleSpan;

constexpr int kSectorsPerSecond = 75;
constexpr char kHashLabel[] = "SHA-256: ";

// Lower case with leading zeros: 0x1A2B becomes "00001a2b". The AccurateRip ids are printed this
// way, while checksums go through Crc for upper case.
QString Hex8(uint32_t v) {
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

QString Crc(uint32_t v) {
    return Hex8(v).toUpper();
}

// Minutes, seconds and frames (75 a second); sep is "." in the log, ":" in a CUE sheet.
QString Msf(int64_t sectors, QChar sep) {
    // Negative positions are shown as zero. Minutes are not carried into hours: 10000 sectors are
    // 133 seconds and 25 frames, written "02:13.25".
    const int64_t s = std::max<int64_t>(sectors, 0);
    return QStringLiteral("%1:%2%3%4")
        .arg(s / (kSectorsPerSecond * 60), 2, 10, QLatin1Char('0'))
        .arg((s / kSectorsPerSecond) % 60, 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(s % kSectorsPerSecond, 2, 10, QLatin1Char('0'));
}

QString LogTime(int64_t sectors) {
    return Msf(sectors, u'.');
}

// ---- the log ----

class LogWriter {
public:
    // Trailing spaces are cut, so a field with an empty value ends at its colon and the last empty
    // cell of the contents table leaves none behind.
    void Line(QString s = {}) {
        while (s.endsWith(u' '))
            s.chop(1);
        text_ += s + u'\n';
    }
    // "  Label:        value", values lined up.
    void Field(int indent, const QString& label, const QString& value) {
        // Label and colon are padded to 18 characters past the indent: "Date:" gets 13 spaces
        // after it.
        QString head = QString(indent, u' ') + label + u':';
        Line(head.leftJustified(indent + 18) + value);
    }
    const QString& Text() const { return text_; }

private:
    QString text_;
};

QString Verdict(const cdrip::ArVerdict& ar) {
    // There is no default case, so the compiler can warn when a new status is not handled here.
    switch (ar.status) {
    case ArStatus::Accurate:
        return QStringLiteral("accurate (confidence %1, v%2)").arg(ar.confidence).arg(ar.version);
    case ArStatus::NotAccurate:
        return QStringLiteral("not accurate (best confidence %1)").arg(ar.bestConfidence);
    case ArStatus::NotInDatabase:
        return QStringLiteral("not in database");
    case ArStatus::NotChecked:
        break;
    }
    return QStringLiteral("not checked");
}

QString YesNo(bool b) {
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

void WriteToc(LogWriter& w, const RipReport& r) {
    // The widths must agree with the dashed rule below: a cell of 8 and the space on each side
    // make its 10 dashes.
    auto row = [&](const QString& track, const QString& start, const QString& length, const QString& time,
                   const QString& type) {
        w.Line(QStringLiteral("  %1 | %2 | %3 | %4 | %5")
                   .arg(track, 8)
                   .arg(start, 8)
                   .arg(length, 8)
                   .arg(time, 10)
                   .arg(type));
    };
    w.Line(QStringLiteral("Table of contents (sectors; times mm:ss.ff)"));
    row(QStringLiteral("Track"), QStringLiteral("Start"), QStringLiteral("Length"),
        QStringLiteral("Start time"), QStringLiteral("Type"));
    w.Line(QStringLiteral("  ---------+----------+----------+------------+------"));
    for (const RipTocLine& t : r.toc)
        row(QString::number(t.number), QString::number(t.start), QString::number(t.sectors), LogTime(t.start),
            t.audio ? QStringLiteral("audio") : QStringLiteral("data"));
    row(QStringLiteral("Lead-out"), QString::number(r.leadOut), QString(), LogTime(r.leadOut), QString());
}

void WriteQuality(LogWriter& w, const cdrip::ReadQuality& q) {
    w.Field(
        2, QStringLiteral("Read quality"),
        QStringLiteral("reads %1, verifies %2, jitter fixes %3, re-reads %4, scratch repairs %5, skips %6, "
                       "read errors %7")
            .arg(q.reads)
            .arg(q.verifies)
            .arg(q.jitterFixes)
            .arg(q.rereads)
            .arg(q.scratchRepairs)
            .arg(q.skips)
            .arg(q.readErrors));
    if (q.trouble.empty())
        return;
    w.Line(QStringLiteral("  Trouble (sectors and times from the track's start):"));
    for (const TroubleSpan& s : q.trouble) {
        // The last sector is inclusive: 5 sectors from 100 are shown as 100-104. A count of 0 is
        // treated as 1, so the end does not fall before the start.
        const int32_t last = s.first + std::max(s.count, 1) - 1;
        w.Line(QStringLiteral("    sectors %1-%2 (%3-%4) %5")
                   .arg(s.first)
                   .arg(last)
                   .arg(LogTime(s.first), LogTime(last),
                        s.kind == TroubleSpan::Kind::Skipped ? QStringLiteral("skipped")
                                                             : QStringLiteral("corrected")));
    }
}

void WriteTrack(LogWriter& w, const RipReport& r, const RipTrackReport& t) {
    w.Line(QStringLiteral("Track %1").arg(t.number, 2, 10, QLatin1Char('0')));
    w.Field(2, QStringLiteral("File"), t.file);
    w.Field(2, QStringLiteral("Title"), t.title);
    // The artist is named only where it differs from the album's, which keeps the log of an
    // ordinary album short.
    if (!t.artist.isEmpty() && t.artist != r.artist)
        w.Field(2, QStringLiteral("Artist"), t.artist);
    // A failed track has no checksums or peak worth printing, so only the reason and the read
    // quality follow.
    if (t.failed) {
        w.Field(2, QStringLiteral("Result"),
                t.failure.isEmpty() ? QStringLiteral("failed") : QStringLiteral("failed: ") + t.failure);
        WriteQuality(w, t.quality);
        return;
    }
    w.Field(2, QStringLiteral("Peak"), QString::number(t.peak * 100.0, 'f', 1) + QStringLiteral(" %"));
    if (!t.isrc.isEmpty())
        w.Field(2, QStringLiteral("ISRC"), t.isrc);
    if (t.tested)
        w.Field(2, QStringLiteral("Test CRC"), Crc(t.testCrc));
    w.Field(2, QStringLiteral("Copy CRC"), Crc(t.copyCrc));
    // Without a test pass or extra reads there was just one read, and nothing to compare it with.
    if (t.tested || t.extraReads > 0) {
        QString match = t.crcsMatch ? QStringLiteral("yes") : QStringLiteral("NO, the reads kept differing");
        if (t.extraReads > 0)
            match += QStringLiteral(" (after %1 extra reads)").arg(t.extraReads);
        w.Field(2, QStringLiteral("CRCs match"), match);
    }
    w.Field(2, QStringLiteral("AccurateRip v1"), Crc(t.ar.v1));
    w.Field(2, QStringLiteral("AccurateRip v2"), Crc(t.ar.v2));
    w.Field(2, QStringLiteral("AccurateRip"), Verdict(t.ar));
    WriteQuality(w, t.quality);
}

// Counts the tracks by AccurateRip verdict and separately lists those that are not exact. The two
// are independent: the reasons given concern reading and checksums, so a track missing from the
// database can still be exact.
void WriteSummary(LogWriter& w, const RipReport& r) {
    int accurate = 0, notAccurate = 0, notInDb = 0, notChecked = 0, failed = 0;
    QStringList inexact;
    for (const RipTrackReport& t : r.tracks) {
        // A failed track is counted only as failed, whatever its verdict says, so the five counts
        // add up to the number of tracks.
        if (t.failed) {
            ++failed;
        } else {
            switch (t.ar.status) {
            case ArStatus::Accurate:
                ++accurate;
                break;
            case ArStatus::NotAccurate:
                ++notAccurate;
                break;
            case ArStatus::NotInDatabase:
                ++notInDb;
                break;
            case ArStatus::NotChecked:
                ++notChecked;
                break;
            }
        }
        if (t.Exact())
            continue;
        QStringList why;
        if (t.failed)
            why << QStringLiteral("failed");
        else {
            if (!t.quality.Exact())
                why << QStringLiteral("skipped sectors");
            if (!t.crcsMatch)
                why << QStringLiteral("CRC mismatch");
        }
        inexact << QStringLiteral("track %1 (%2)").arg(t.number).arg(why.join(QStringLiteral(", ")));
    }
    w.Line(QStringLiteral("Summary"));
    QString ar = QStringLiteral("%1 accurate, %2 not accurate, %3 not in database")
                     .arg(accurate)
                     .arg(notAccurate)
                     .arg(notInDb);
    if (notChecked > 0)
        ar += QStringLiteral(", %1 not checked").arg(notChecked);
    if (failed > 0)
        ar += QStringLiteral(", %1 failed").arg(failed);
    w.Field(2, QStringLiteral("AccurateRip"), ar);
    if (inexact.isEmpty())
        w.Line(QStringLiteral("  All tracks are exact"));
    else
        w.Field(2, QStringLiteral("Not exact"), inexact.join(QStringLiteral(", ")));
}

// Used for both writing and checking, so the label and the hash format stay the same on both
// sides. The input must include the newline that ends the last line above.
QByteArray HashLine(const QByteArray& above) {
    return QByteArray(kHashLabel) + QCryptographicHash::hash(above, QCryptographicHash::Sha256).toHex();
}

// ---- the CUE sheet ----

// A value in double quotes: a quote inside becomes ' and a line break a space,
// so no value can end its line early.
QString Quoted(QString s) {
    // A title of 12" Mix is written as 12' Mix. CR and LF are replaced one by one, so a CRLF
    // becomes two spaces.
    s.replace(u'"', u'\'').replace(u'\r', u' ').replace(u'\n', u' ');
    return u'"' + s + u'"';
}

QString CueTime(int64_t sectors) {
    return Msf(sectors, u':');
}

// Collects CUE commands, ended by CRLF. A command applies to the latest FILE and TRACK before it,
// so the order of calls decides what an index belongs to.
class CueWriter {
public:
    void Line(const QString& s) { text_ += s + QStringLiteral("\r\n"); }
    void File(const QString& name) { Line(QStringLiteral("FILE %1 WAVE").arg(Quoted(name))); }
    void Track(const RipTrackReport& t) {
        Line(QStringLiteral("  TRACK %1 AUDIO").arg(t.number, 2, 10, QLatin1Char('0')));
        if (!t.title.isEmpty())
            Line(QStringLiteral("    TITLE ") + Quoted(t.title));
        if (!t.artist.isEmpty())
            Line(QStringLiteral("    PERFORMER ") + Quoted(t.artist));
        if (!t.isrc.isEmpty())
            Line(QStringLiteral("    ISRC ") + t.isrc);
    }
    // PREGAP stands for silence that is in no file, and it has to come after TRACK and before the
    // track's first INDEX. Zero or less writes nothing.
    void Pregap(int32_t sectors) {
        if (sectors > 0)
            Line(QStringLiteral("    PREGAP ") + CueTime(sectors));
    }
    void Index(int number, int64_t sectors) {
        Line(QStringLiteral("    INDEX %1 %2").arg(number, 2, 10, QLatin1Char('0')).arg(CueTime(sectors)));
    }
    const QString& Text() const { return text_; }

private:
    QString text_;
};

} // namespace

QString RipLogText(const RipReport& r) {
    LogWriter w;
    w.Line(QStringLiteral("%1 %2 rip log").arg(r.program, r.version));
    if (!r.date.isEmpty())
        w.Field(0, QStringLiteral("Date"), r.date);
    w.Line();
    w.Field(0, QStringLiteral("Drive"), r.drive);
    // A positive offset gets its sign spelled out: "+6", "0", "-12".
    w.Field(0, QStringLiteral("Read offset"),
            r.readOffset > 0 ? QStringLiteral("+%1").arg(r.readOffset) : QString::number(r.readOffset));
    w.Field(0, QStringLiteral("Overread"), YesNo(r.overread));
    w.Field(0, QStringLiteral("Read mode"), r.readMode);
    w.Line();
    w.Field(0, QStringLiteral("Artist"), r.artist);
    w.Field(0, QStringLiteral("Album"), r.album);
    w.Field(0, QStringLiteral("Genre"), r.genre);
    w.Field(0, QStringLiteral("Year"), r.year);
    if (!r.namesSource.isEmpty())
        w.Field(0, QStringLiteral("Names from"), r.namesSource);
    if (!r.catalog.isEmpty())
        w.Field(0, QStringLiteral("Catalog"), r.catalog);
    if (!r.imageFile.isEmpty())
        w.Field(0, QStringLiteral("Image file"), r.imageFile);
    w.Line();
    WriteToc(w, r);
    w.Line();
    w.Field(0, QStringLiteral("CDDB disc id"), r.cddbId);
    if (!r.musicBrainzId.isEmpty())
        w.Field(0, QStringLiteral("MusicBrainz disc id"), r.musicBrainzId);
    const cdrip::AccurateRipDisc& ar = r.accurateRip;
    w.Field(0, QStringLiteral("AccurateRip ids"),
            QStringLiteral("%1-%2-%3 (%4 audio tracks)")
                .arg(Hex8(ar.id1), Hex8(ar.id2), Hex8(ar.cddb))
                .arg(ar.audioTracks));
    if (!r.accurateRipNote.isEmpty())
        w.Field(0, QStringLiteral("AccurateRip"), QStringLiteral("no database answer: ") + r.accurateRipNote);
    for (const RipTrackReport& t : r.tracks) {
        w.Line();
        WriteTrack(w, r, t);
    }
    w.Line();
    WriteSummary(w, r);
    w.Line();
    // The hash covers the UTF-8 bytes, so the log has to be saved as UTF-8 with its line endings
    // unchanged or RipLogIntact will reject it. Nothing may be added to the text after this point.
    const QByteArray above = w.Text().toUtf8();
    return w.Text() + QString::fromLatin1(HashLine(above)) + u'\n';
}

// True if the last line holds the hash of everything above it. Changing even one byte, such as a
// line ending further up, makes it false.
bool RipLogIntact(const QByteArray& log) {
    QByteArray text = log;
    // A single line ending, LF or CRLF, is taken off the end, and it may be missing altogether. A
    // further blank line would become the last line and fail the comparison.
    if (text.endsWith("\r\n"))
        text.chop(2);
    else if (text.endsWith('\n'))
        text.chop(1);
    const qsizetype cut = text.lastIndexOf('\n');
    if (cut < 0)
        return false; // nothing above the hash line
    // Keeps the newline at the cut, because RipLogText hashed it too.
    const QByteArray above = text.left(cut + 1);
    return text.mid(cut + 1) == HashLine(above);
}

// One FILE per written track, each holding its track from INDEX 01 with the
// next track's gap appended: that gap's INDEX 00 is written at the end of the
// previous FILE, before the next FILE line. Failed tracks have no file and are
// left out, and so is the gap a failed track would have opened.
QString RipCueText(const RipReport& r) {
    CueWriter w;
    if (!r.genre.isEmpty())
        w.Line(QStringLiteral("REM GENRE ") + Quoted(r.genre));
    if (!r.year.isEmpty())
        w.Line(QStringLiteral("REM DATE ") + r.year);
    if (!r.cddbId.isEmpty())
        w.Line(QStringLiteral("REM DISCID ") + r.cddbId.toUpper());
    w.Line(QStringLiteral("REM COMMENT ") + Quoted(r.program + u' ' + r.version));
    if (!r.catalog.isEmpty())
        w.Line(QStringLiteral("CATALOG ") + r.catalog);
    if (!r.artist.isEmpty())
        w.Line(QStringLiteral("PERFORMER ") + Quoted(r.artist));
    if (!r.album.isEmpty())
        w.Line(QStringLiteral("TITLE ") + Quoted(r.album));
    if (r.tracks.empty())
        return w.Text();

    if (!r.imageFile.isEmpty()) {
        // The image holds the disc from track 1's INDEX 01 to the end of the
        // last track, so every position is an LBA less track 1's start.
        w.File(r.imageFile);
        // Example: track 1 starts at 150, track 2 at 15150, and the gap begins 14850 sectors into
        // track 1. INDEX 00 is then 150 - 150 + 14850 = 14850, or 03:18:00, and INDEX 01 is 15150
        // - 150 = 15000, or 03:20:00.
        const int32_t origin = r.tracks.front().start;
        for (size_t i = 0; i < r.tracks.size(); ++i) {
            const RipTrackReport& t = r.tracks[i];
            w.Track(t);
            // The gap before track 1 is not in the image, so it can only be given as PREGAP. Later
            // gaps are in the image and get an INDEX 00; a negative nextIndex0 means that there is
            // none.
            if (i == 0)
                w.Pregap(r.firstPregap);
            else if (const RipTrackReport& prev = r.tracks[i - 1]; prev.nextIndex0 >= 0)
                w.Index(0, int64_t(prev.start) - origin + prev.nextIndex0);
            w.Index(1, int64_t(t.start) - origin);
        }
        return w.Text();
    }

    const RipTrackReport* prev = nullptr; // the last track written
    // A hidden track ripped as track 0 is track 1's gap, held in a file of its own.
    size_t from = 0;
    // A copy, because nextIndex0 has to be changed and the report is const. It is declared out
    // here since prev may point to it during the loop below.
    RipTrackReport hidden;
    if (r.tracks.front().number == 0) {
        from = 1;
        if (!r.tracks.front().failed) {
            hidden = r.tracks.front();
            // Makes the whole hidden file track 1's gap: its INDEX 00 is at 00:00:00 there, and
            // INDEX 01 opens track 1's own file.
            hidden.nextIndex0 = 0;
            w.File(hidden.file);
            prev = &hidden;
        }
    }
    for (size_t i = from; i < r.tracks.size(); ++i) {
        const RipTrackReport& t = r.tracks[i];
        if (t.failed) {
            // The gap was at the end of a file that does not exist, so the next track must start
            // with its own FILE and no INDEX 00.
            prev = nullptr;
            continue;
        }
        // TRACK comes before FILE here because INDEX 00 belongs to the new track but lies in the
        // previous file. Swapping them would place the gap in the wrong file.
        if (prev && prev->nextIndex0 >= 0) {
            w.Track(t);
            w.Index(0, prev->nextIndex0);
            w.File(t.file);
        } else {
            w.File(t.file);
            w.Track(t);
            // Reached only when no hidden file was written. If track 0 was there but failed, track
            // 1 still gets its gap as PREGAP.
            if (i == from)
                w.Pregap(r.firstPregap);
        }
        w.Index(1, 0);
        prev = &t;
    }
    return w.Text();
}

QString RipM3uText(const RipReport& r) {
    QString m3u = QStringLiteral("#EXTM3U\n");
    auto entry = [&](int32_t sectors, const QString& artist, const QString& title, const QString& file) {
        // Rounded to the nearest second: 15037 sectors give 200, 15038 give 201.
        const long seconds = std::lround(double(sectors) / kSectorsPerSecond);
        const QString name = artist.isEmpty() ? title : artist + QStringLiteral(" - ") + title;
        // Name and file are filled in by one arg call, so a title containing "%3" is kept as it is
        // and does not swallow the file name.
        m3u += QStringLiteral("#EXTINF:%1,%2\n%3\n").arg(seconds).arg(name, file);
    };
    if (!r.imageFile.isEmpty()) {
        // The image is a single entry as long as all the tracks together, and failed ones are
        // counted as well.
        int32_t sectors = 0;
        for (const RipTrackReport& t : r.tracks)
            sectors += t.sectors;
        entry(sectors, r.artist, r.album, r.imageFile);
        return m3u;
    }
    // Failed tracks have no file to play and are left out. A track without an artist is listed
    // under the album's.
    for (const RipTrackReport& t : r.tracks)
        if (!t.failed)
            entry(t.sectors, t.artist.isEmpty() ? r.artist : t.artist, t.title, t.file);
    return m3u;
}

} // namespace sonvale
