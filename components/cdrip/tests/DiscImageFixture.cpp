#include "DiscImageFixture.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdint>

namespace sonvale::testing {

namespace {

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
        const auto l = static_cast<int16_t>(9000 * std::sin(2 * M_PI * freq * i / 44100.0) + track * 17);
        const auto r = static_cast<int16_t>(-7000 * std::sin(2 * M_PI * freq * 1.5 * i / 44100.0) + (i & 7));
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
    if (dataTrackSectors > 0) {
        QByteArray data(dataTrackSectors * 2352, '\0');
        for (int s = 0; s < dataTrackSectors; ++s) {
            // Sync pattern and mode byte of a MODE1 raw sector.
            char* p = data.data() + s * 2352;
            p[0] = 0;
            for (int k = 1; k < 11; ++k)
                p[k] = char(0xff);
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

} // namespace sonvale::testing
