#pragma once
// Picking a disc for the terminal tools: a drive of the list (with the images
// of "cdrip.ini") or an image file named directly.
#include <sonvale/cdrip/CdRip.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>

namespace sonvale {

struct DiscChoice {
    std::shared_ptr<const cdrip::DiscSource> source;
    QString name;
    sonvale::Message error; // set when no disc could be chosen
};

// What the program's settings say of the CD drives: MMC pass-through when the
// ASPI marker file "wnaspi32.dll" lies in the program folder, and the disc
// images of "cdrip.ini" ([Images] Image1, Image2, ...; relative paths count
// from the INI's folder).
struct CdSettings {
    bool passThrough = false;
    QStringList images;
};
CdSettings ReadCdSettings(const QString& programFolder, const QString& cdripIni);
// The drive list as the settings make it, with extra images after those of the INI.
cdrip::CdDriveList DriveListFromSettings(const QString& programFolder, const QStringList& extraImages = {});

// drive is 1-based (0: the first one); image, when not empty, wins.
DiscChoice ChooseDisc(int drive, const QString& image, const QString& programFolder);

// "1,3,5-7" to track numbers; std::nullopt for text that is not such a list.
std::optional<std::set<int>> ParseTrackList(const QString& list);

} // namespace sonvale
