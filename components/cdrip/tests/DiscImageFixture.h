#pragma once
// A small CUE/BIN disc image made by a test: audio tracks of known PCM (and
// optionally a data track), plus a "cdrip.ini" naming it.
#include <QByteArray>
#include <QString>

#include <vector>

namespace sonvale::testing {

struct DiscImage {
    QString cueFile;
    QString tocFile; // the same disc in cdrdao's form (audio-only discs)
    QString binFile;
    QString iniFile;
    std::vector<QByteArray> trackPcm; // audio bytes of each track, in disc order
    std::vector<int> trackStart;      // first sector of each track
};

// sectorsPerTrack: one entry per audio track (75 sectors = one second).
// dataTrackSectors > 0 puts a MODE1 data track first (a data-only disc when
// sectorsPerTrack is empty).
DiscImage MakeDiscImage(const QString& folder, const std::vector<int>& sectorsPerTrack,
                        int dataTrackSectors = 0, const QString& baseName = QStringLiteral("disc"));

} // namespace sonvale::testing
