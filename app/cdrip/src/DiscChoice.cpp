/*
 * Works out which disc to use and which of its tracks. The configured images and the pass-through
 * flag become a drive list, from which ChooseDisc picks by number, unless an image path is given
 * directly. Either way the caller receives a name and a shared source, or an error message.
 * ParseTrackList stands apart and only reads text.
 */
#include <sonvale/ripper/DiscChoice.h>
#include <sonvale/text/Text.h>

#include <sonvale/common/Paths.h>
#include <sonvale/common/SettingsKeys.h>

#include <sonvale/common/Ini.h>

#include <QDir>
#include <QFileInfo>

namespace sonvale {

CdSettings ReadCdSettings(const QString& programFolder, const QString& cdripIni) {
    CdSettings s;
    s.passThrough = FileExists(WithTrailingSlash(programFolder) + QStringLiteral("wnaspi32.dll"));
    const QDir base = QFileInfo(cdripIni).absoluteDir();
    // The keys run Image1, Image2 and so on, and the first empty one ends the list: with Image1
    // and Image3 set, only Image1 is read.
    for (int i = 1;; ++i) {
        const QString value =
            ReadIniValue(QStringLiteral("Images"), QStringLiteral("Image%1").arg(i), cdripIni);
        if (value.isEmpty())
            break;
        // A relative path counts from the folder of the ini file, not from the working directory.
        s.images << QDir::cleanPath(base.absoluteFilePath(value));
    }
    return s;
}

cdrip::CdDriveList DriveListFromSettings(const QString& programFolder, const QStringList& extraImages) {
    CdSettings s = ReadCdSettings(programFolder, SettingsFolder(programFolder) + settings::kCdripIni);
    for (const QString& image : extraImages)
        if (!s.images.contains(image))
            s.images << image;
    return cdrip::CdDriveList(s.passThrough, s.images);
}

DiscChoice ChooseDisc(int drive, const QString& image, const QString& programFolder) {
    DiscChoice c;
    // A given image wins over the drive number, and the settings are then not read.
    if (!image.isEmpty()) {
        auto src = std::make_shared<cdrip::DiscSource>();
        src->location = QFileInfo(image).absoluteFilePath();
        src->image = true;
        if (!QFileInfo(src->location).isFile()) {
            c.error = {MessageCode::ImageMissing, {image}};
            return c;
        }
        c.name = Text(cdrip::CdDrive(src).DriveName());
        c.source = std::move(src);
        return c;
    }
    const cdrip::CdDriveList list = DriveListFromSettings(programFolder);
    if (list.DriveCount() == 0) {
        c.error = Message(MessageCode::NoDrivesOrImages);
        return c;
    }
    const int index = drive <= 0 ? 1 : drive;
    if (index > list.DriveCount()) {
        c.error = {MessageCode::NoSuchDrive, {index, list.DriveCount()}};

        return c;
    }
    const cdrip::CdDrive& d = list.Drive(index);
    c.name = Text(d.DriveName());
    // The list is local to this call, so the choice gets a source object of its own.
    c.source = std::make_shared<cdrip::DiscSource>(d.Source());
    return c;
}

std::optional<std::set<int>> ParseTrackList(const QString& list) {
    std::set<int> tracks;
    for (const QString& rawPart : list.split(u',', Qt::SkipEmptyParts)) {
        const QString part = rawPart.trimmed();
        const int dash = part.indexOf(u'-');
        bool ok1 = false, ok2 = false;
        int from = 0, to = 0;
        if (dash < 0) {
            from = to = part.toInt(&ok1);
            ok2 = true;
        } else {
            from = part.left(dash).trimmed().toInt(&ok1);
            to = part.mid(dash + 1).trimmed().toInt(&ok2);
        }
        // "1,3-5" gives 1, 3, 4, 5. "5-3", "-3", "x" and "100" each refuse the whole list, while
        // an empty text gives an empty set rather than nullopt.
        if (!ok1 || !ok2 || from < 0 || to < from || to > 99)
            return std::nullopt;
        for (int t = from; t <= to; ++t)
            tracks.insert(t);
    }
    return tracks;
}

} // namespace sonvale
