/*
 * Builds test discs from generated tones: raw BIN images with CUE, TOC and INI files, audio files
 * with a CUE sheet, and CD-TEXT packs in memory. Both image makers take their sound from TrackPcm,
 * whose output depends only on its arguments, and return the expected PCM with the paths, so a
 * test can compare byte for byte. MakeAudioCueImage also writes a BIN twin that lays out the same
 * disc. Track and gap lengths are in sectors of 2352 bytes, which is 588 stereo frames.
 */
#include "DiscImageFixture.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include <cmath>
#include <cstdint>

namespace sonvale::testing {

namespace {

// Minutes don't wrap into hours. Sector 10000 is 133 seconds and 25 sectors, so it gives 02:13:25.
QString Msf(int sector) {
    return QStringLiteral("%1:%2:%3")
        .arg(sector / (75 * 60), 2, 10, QLatin1Char('0'))
        .arg((sector / 75) % 60, 2, 10, QLatin1Char('0'))
        .arg(sector % 75, 2, 10, QLatin1Char('0'));
}

// A different tone per track, with a track-dependent offset so no two tracks match.
QByteArray TrackPcm(int track, int sectors) {
    const int frames = sectors * 588;
    QByteArray pcm(frames * 4, Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(pcm.data());
    const double freq = 220.0 * (track + 1);
    for (int i = 0; i < frames; ++i) {
        // The highest level, for track 99, is 9000 + 1683, so the sum stays within 16 bits. The
        // right channel has another pitch and a small ramp, so swapped channels show up in a
        // comparison.
        const auto l = static_cast<int16_t>(9000 * std::sin(2 * M_PI * freq * i / 44100.0) + track * 17);
        const auto r = static_cast<int16_t>(-7000 * std::sin(2 * M_PI * freq * 1.5 * i / 44100.0) + (i & 7));
        // Little-endian with the left channel first, as WavFile's header implies. The cast to
        // uint16_t comes before the shift so that a negative sample gives its plain high byte.
        p[4 * i] = uint16_t(l) & 0xff;
        p[4 * i + 1] = uint16_t(l) >> 8;
        p[4 * i + 2] = uint16_t(r) & 0xff;
        p[4 * i + 3] = uint16_t(r) >> 8;
    }
    return pcm;
}

} // namespace

DiscImage MakeDiscImage(const QString& folder, const std::vector<int>& sectorsPerTrack, int dataTrackSectors,
                        const QString& baseName) {
    QDir().mkpath(folder);
    DiscImage img;
    img.cueFile = folder + u'/' + baseName + QStringLiteral(".cue");
    img.binFile = folder + u'/' + baseName + QStringLiteral(".bin");
    img.iniFile = folder + QStringLiteral("/cdrip.ini");

    QByteArray bin;
    QString cue = QStringLiteral("FILE \"%1.bin\" BINARY\n").arg(baseName);
    int sector = 0;
    int number = 1;
    // The data track comes first and takes number 01. With 100 data sectors and audio tracks of
    // 300 and 200, the audio becomes tracks 02 and 03, and trackStart holds 100 and 400.
    if (dataTrackSectors > 0) {
        QByteArray data(dataTrackSectors * 2352, '\0');
        for (int s = 0; s < dataTrackSectors; ++s) {
            // Sync pattern and mode byte of a MODE1 raw sector.
            char* p = data.data() + s * 2352;
            p[0] = 0;
            for (int k = 1; k < 11; ++k)
                p[k] = char(0xff);
            // Byte 11 stays zero from the fill and closes the 12-byte sync pattern; the address in
            // bytes 12 to 14 stays zero too.
            p[15] = 1;
        }
        bin += data;
        cue += QStringLiteral("  TRACK %1 MODE1/2352\n    INDEX 01 %2\n")
                   .arg(number++, 2, 10, QLatin1Char('0'))
                   .arg(Msf(sector));
        sector += dataTrackSectors;
    }
    for (size_t t = 0; t < sectorsPerTrack.size(); ++t) {
        const QByteArray pcm = TrackPcm(int(t), sectorsPerTrack[t]);
        img.trackPcm.push_back(pcm);
        img.trackStart.push_back(sector);
        cue += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2\n")
                   .arg(number++, 2, 10, QLatin1Char('0'))
                   .arg(Msf(sector));
        bin += pcm;
        sector += sectorsPerTrack[t];
    }
    QFile b(img.binFile);
    if (b.open(QIODevice::WriteOnly))
        b.write(bin);
    QFile c(img.cueFile);
    if (c.open(QIODevice::WriteOnly))
        c.write(cue.toUtf8());
    // The TOC is written for all-audio discs alone; otherwise tocFile keeps its default. Its
    // entries give a start in the BIN and a length, where the CUE gives just the start.
    if (dataTrackSectors == 0) {
        img.tocFile = folder + u'/' + baseName + QStringLiteral(".toc");
        QString toc = QStringLiteral("CD_DA\n");
        for (size_t t = 0; t < sectorsPerTrack.size(); ++t)
            toc += QStringLiteral("TRACK AUDIO\nFILE \"%1.bin\" %2 %3\n")
                       .arg(baseName, t == 0 ? QStringLiteral("0") : Msf(img.trackStart[t]),
                            Msf(sectorsPerTrack[t]));
        QFile tf(img.tocFile);
        if (tf.open(QIODevice::WriteOnly))
            tf.write(toc.toUtf8());
    }
    QFile ini(img.iniFile);
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[Images]\nImage1=%1.cue\n").arg(baseName).toUtf8());
    return img;
}

namespace {

// Puts a 44-byte header before the samples. The RIFF size leaves out its own first 8 bytes, hence
// 36 plus the data. The format fields say PCM, stereo, 44100 Hz and 16 bits, and must agree with
// TrackPcm.
QByteArray WavFile(const QByteArray& pcm) {
    QByteArray b;
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    auto le16 = [&](uint16_t v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    b.append("RIFF");
    le32(uint32_t(36 + pcm.size()));
    b.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(2);
    le32(44100);
    le32(44100 * 4);
    le16(4);
    le16(16);
    b.append("data");
    le32(uint32_t(pcm.size()));
    return b + pcm;
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

QByteArray EncodeCueText(const QString& text, CueText encoding) {
    switch (encoding) {
    case CueText::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case CueText::Gbk: {
        // GB18030 includes the GBK characters and is the encoding DecodeCueText falls back to
        // after UTF-8.
        QStringEncoder gbk("GB18030");
        return gbk.encode(text);
    }
    case CueText::Utf8:
        break;
    }
    return text.toUtf8();
}

bool EncodeFlacWithFfmpeg(const QString& wav, const QString& flac) {
    QProcess p;
    // The -y option overwrites an old file without a question that nobody would answer. The result
    // is false if ffmpeg is missing, takes over 60 seconds, crashes or ends with an error.
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", wav, "-c:a", "flac", flac});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

AudioCueImage MakeAudioCueImage(const QString& folder, const AudioCueLayout& layout,
                                const QString& baseName) {
    QDir().mkpath(folder);
    AudioCueImage img;
    const size_t n = layout.tracks.size();
    std::vector<QByteArray> pre(n), main(n);
    for (size_t t = 0; t < n; ++t) {
        // Adding 50 gives the pregaps tones of their own for up to 50 tracks, so a track read from
        // the wrong start is noticed.
        pre[t] = TrackPcm(int(t) + 50, layout.tracks[t].pregap);
        main[t] = TrackPcm(int(t), layout.tracks[t].sectors);
    }
    const QByteArray extra = TrackPcm(99, 1).left(layout.extraFrames * 4);

    // The whole disc as a drive would read it, and each track's share.
    QByteArray disc;
    std::vector<qsizetype> starts;
    for (size_t t = 0; t < n; ++t) {
        // disc includes the silence that a PREGAP line stands for, while discPcm has only what the
        // audio files hold. starts marks the byte of each INDEX 01.
        disc += QByteArray(layout.tracks[t].generatedPregap * 2352, '\0') + pre[t];
        starts.push_back(disc.size());
        disc += main[t];
        img.discPcm += pre[t] + main[t];
    }
    disc += extra;
    img.discPcm += extra;
    // Fills up the last sector: 100 extra frames are 400 bytes, so 1952 zero bytes follow. The
    // outer remainder gives 0, not 2352, when the sector is already full.
    disc += QByteArray((2352 - disc.size() % 2352) % 2352, '\0');
    // A track runs from its INDEX 01 to the next one, so a gap counts to the track before it. If
    // track 1 has 300 sectors and track 2 has 150 generated and 50 stored gap sectors, track 1's
    // share is 500. The gap before track 1 is in no share, and the last track takes the extra
    // frames and padding.
    for (size_t t = 0; t < n; ++t)
        img.trackPcm.push_back(disc.mid(starts[t], (t + 1 < n ? starts[t + 1] : disc.size()) - starts[t]));

    auto quoted = [](const QString& s) { return QStringLiteral("\"%1\"").arg(s); };
    QString head;
    if (!layout.genre.isEmpty())
        head += QStringLiteral("REM GENRE %1\n").arg(quoted(layout.genre));
    if (!layout.date.isEmpty())
        head += QStringLiteral("REM DATE %1\n").arg(layout.date);
    head += QStringLiteral("REM COMMENT \"made by a test\"\n");
    if (!layout.performer.isEmpty())
        head += QStringLiteral("PERFORMER %1\n").arg(quoted(layout.performer));
    if (!layout.album.isEmpty())
        head += QStringLiteral("TITLE %1\n").arg(quoted(layout.album));
    auto trackHead = [&](size_t t) {
        QString s = QStringLiteral("  TRACK %1 AUDIO\n").arg(int(t) + 1, 2, 10, QLatin1Char('0'));
        if (!layout.tracks[t].title.isEmpty())
            s += QStringLiteral("    TITLE %1\n").arg(quoted(layout.tracks[t].title));
        if (!layout.tracks[t].performer.isEmpty())
            s += QStringLiteral("    PERFORMER %1\n").arg(quoted(layout.tracks[t].performer));
        if (layout.tracks[t].generatedPregap > 0)
            s += QStringLiteral("    PREGAP %1\n").arg(Msf(layout.tracks[t].generatedPregap));
        return s;
    };
    auto index = [](int number, int sector) {
        return QStringLiteral("    INDEX %1 %2\n").arg(number, 2, 10, QLatin1Char('0')).arg(Msf(sector));
    };
    // One file: the layout the CUE/BIN twin shares.
    QString oneFileTracks;
    // Counts sectors in the single audio file, which lacks the generated gaps. After a 300-sector
    // track, a stored pregap of 50 gives INDEX 00 at 00:04:00 and INDEX 01 at 00:04:50, whatever
    // the PREGAP line says.
    int at = 0;
    for (size_t t = 0; t < n; ++t) {
        oneFileTracks += trackHead(t);
        if (layout.tracks[t].pregap > 0)
            oneFileTracks += index(0, at);
        at += layout.tracks[t].pregap;
        oneFileTracks += index(1, at);
        at += layout.tracks[t].sectors;
    }

    auto writeAudio = [&](const QString& name, const QByteArray& pcm) {
        const QString out = folder + u'/' + name;
        // The encoder reads a file, so the samples pass through a temporary WAV. Without an
        // encoder, WAV bytes are written whatever the extension is.
        if (layout.encode) {
            const QString wav = folder + QStringLiteral("/.source-") + name + QStringLiteral(".wav");
            WriteAll(wav, WavFile(pcm));
            layout.encode(wav, out);
            QFile::remove(wav);
        } else {
            WriteAll(out, WavFile(pcm));
        }
        img.audioFiles << out;
    };
    QString cue = head;
    if (!layout.filePerTrack) {
        const QString name = baseName + u'.' + layout.extension;
        writeAudio(name, img.discPcm);
        cue += QStringLiteral("FILE %1 %2\n").arg(quoted(name), layout.fileType) + oneFileTracks;
    } else {
        for (size_t t = 0; t < n; ++t) {
            const QString name = QStringLiteral("%1-%2.%3")
                                     .arg(baseName)
                                     .arg(int(t) + 1, 2, 10, QLatin1Char('0'))
                                     .arg(layout.extension);
            // Only the first file starts with its own pregap, as no file comes before it. Each
            // later pregap is added to the end of the previous file below.
            QByteArray pcm = (t == 0 ? pre[0] : QByteArray()) + main[t];
            // If track 1 has a pregap of 30 and 300 sectors, INDEX 00 of track 2 is at 330, or
            // 00:04:30, in the first file, and its INDEX 01 is at 0 in the second.
            if (t > 0 && layout.tracks[t].pregap > 0) {
                // The pregap ends the previous file: INDEX 00 before the FILE line.
                cue += trackHead(t) +
                       index(0, layout.tracks[t - 1].sectors + (t == 1 ? layout.tracks[0].pregap : 0));
                cue += QStringLiteral("FILE %1 %2\n").arg(quoted(name), layout.fileType) + index(1, 0);
            } else {
                cue += QStringLiteral("FILE %1 %2\n").arg(quoted(name), layout.fileType) + trackHead(t);
                if (t == 0 && layout.tracks[0].pregap > 0)
                    cue += index(0, 0);
                cue += index(1, t == 0 ? layout.tracks[0].pregap : 0);
            }
            pcm += t + 1 < n ? pre[t + 1] : extra;
            writeAudio(name, pcm);
        }
    }
    img.cueFile = folder + u'/' + baseName + QStringLiteral(".cue");
    WriteAll(img.cueFile, EncodeCueText(cue, layout.text));

    const QString binFolder = folder + QStringLiteral("/bin");
    QDir().mkpath(binFolder);
    img.binCueFile = binFolder + QStringLiteral("/twin.cue");
    // The twin is the disc as burned: generated gaps are silence in its BIN.
    QString twinTracks;
    int sector = 0;
    for (size_t t = 0; t < n; ++t) {
        twinTracks += QStringLiteral("  TRACK %1 AUDIO\n").arg(int(t) + 1, 2, 10, QLatin1Char('0'));
        // Both kinds of gap are real sectors here. After a 300-sector track, 150 generated and 50
        // stored sectors put INDEX 00 at 300 and INDEX 01 at 500, matching starts.
        const int gap = layout.tracks[t].generatedPregap + layout.tracks[t].pregap;
        if (gap > 0)
            twinTracks += index(0, sector);
        sector += gap;
        twinTracks += index(1, sector);
        sector += layout.tracks[t].sectors;
    }
    WriteAll(binFolder + QStringLiteral("/twin.bin"), disc);
    WriteAll(img.binCueFile, (QStringLiteral("FILE \"twin.bin\" BINARY\n") + twinTracks).toUtf8());
    return img;
}

namespace {

// CRC-16 with polynomial 0x1021, high bit first, starting from 0 and inverted at the end, as
// CD-TEXT packs carry it.
uint16_t CdTextCrc(const unsigned char* p, int n) {
    uint16_t crc = 0;
    for (int i = 0; i < n; ++i) {
        crc ^= uint16_t(p[i]) << 8;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return uint16_t(~crc);
}

} // namespace

QByteArray CdTextPacks(const CdTextNames& disc, const std::vector<CdTextNames>& tracks) {
    QByteArray out;
    int seq = 0;
    int counts[16] = {};
    // A pack has 4 header bytes, 12 bytes of payload and a big-endian CRC over those 16. seq runs
    // on across the types, so packs must be made in their final order.
    auto pack = [&](int type, int track, int charPos, const QByteArray& text12) {
        unsigned char p[18] = {};
        p[0] = uchar(type);
        p[1] = uchar(track);
        p[2] = uchar(seq++);
        p[3] = uchar(std::min(charPos, 15)); // block 0, single-byte characters
        std::memcpy(p + 4, text12.constData(), size_t(std::min<qsizetype>(text12.size(), 12)));
        const uint16_t crc = CdTextCrc(p, 16);
        p[16] = uchar(crc >> 8);
        p[17] = uchar(crc & 0xFF);
        out.append(reinterpret_cast<const char*>(p), 18);
        ++counts[type - 0x80];
    };
    // One type's strings, disc first, each ended by a NUL, cut into 12-byte packs.
    auto field = [&](int type, QString CdTextNames::*member) {
        QByteArray all;
        std::vector<std::pair<int, int>> owner; // per byte: track, position in its string
        std::vector<const CdTextNames*> names{&disc};
        for (const CdTextNames& t : tracks)
            names.push_back(&t);
        // The disc is entry 0, so t is also the track number. An empty name still adds its NUL,
        // which keeps the later names in step.
        for (size_t t = 0; t < names.size(); ++t) {
            const QByteArray text = (names[t]->*member).toLatin1() + '\0';
            for (int i = 0; i < text.size(); ++i)
                owner.emplace_back(int(t), i);
            all += text;
        }
        // The header describes the first byte of the pack. With the disc title Night and the track
        // title Morning Rain, the strings take 6 and 13 bytes, so the second pack starts at byte
        // 12, which is track 1, position 6.
        for (qsizetype at = 0; at < all.size(); at += 12)
            pack(type, owner[size_t(at)].first, owner[size_t(at)].second,
                 all.mid(at, 12).leftJustified(12, '\0'));
    };
    field(0x80, &CdTextNames::title);
    field(0x81, &CdTextNames::performer);
    // Size information: three packs that count the block's packs, itself included.
    counts[0x0F] = 3;
    // The counts are copied before the size packs exist, so their own number had to be set by
    // hand; the increments made in pack come after the copy.
    QByteArray info(36, '\0');
    info[0] = 0x00; // ISO-8859-1
    info[1] = 1;
    info[2] = char(tracks.size());
    for (int i = 0; i < 16; ++i)
        info[4 + i] = char(counts[i]);
    // The size packs take seq, seq + 1 and seq + 2. After 4 text packs they are 4, 5 and 6, so
    // this byte is 6.
    info[20] = char(seq + 2); // the block's last sequence number
    info[28] = 0x09;          // English
    for (int i = 0; i < 3; ++i)
        pack(0x8F, i, 0, info.mid(i * 12, 12));
    return out;
}

} // namespace sonvale::testing
