/*
 * Reads and writes the rip and name lookup settings kept in an INI file, turning stored text into
 * typed values and back. The caller names the INI file on each call and nothing is cached here.
 * Loading falls back to a default where a value is missing, and the loader for secure ripping is
 * built from the smaller readers for options, offset and server. The store functions write text in
 * the form the loaders parse, so a change to one side needs the same change on the other.
 */
#include <sonvale/ripper/RipSettingsStore.h>

#include <sonvale/common/Ini.h>
#include <sonvale/common/SettingsKeys.h>

#include <QFileInfo>

namespace sonvale {

namespace {

// A drive identity as a key: nothing the INI form gives a meaning.
QString OffsetKey(QString identity) {
    // The string came in by value, so it can be edited in place. Tabs and other control characters
    // become underscores before simplified() runs, which then trims the ends and collapses runs of
    // spaces: "AB  CD=1" gives "AB CD_1". Reading and storing must build the key the same way, or
    // a stored offset is not found again.
    for (QChar& c : identity)
        if (c == u'=' || c == u'[' || c == u']' || c == u';' || c.unicode() < 0x20)
            c = u'_';
    return identity.simplified();
}

// A missing or blank value gives nullopt, so each caller picks its own default. Any text other
// than "0" counts as on.
std::optional<bool> ReadFlag(const QString& ini, const QString& key) {
    const QString v = ReadIniValue(settings::kRip, key, ini).trimmed();
    if (v.isEmpty())
        return std::nullopt;
    return v != QLatin1String("0");
}

} // namespace

// A result of nullopt means no usable offset is stored, which is different from a stored offset of
// 0. Text that is not a whole number counts as not stored.
std::optional<int> StoredReadOffset(const QString& generalIni, const QString& driveIdentity) {
    if (driveIdentity.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const int v =
        ReadIniValue(settings::kReadOffsets, OffsetKey(driveIdentity), generalIni).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A drive with a blank identity has no key to file the offset under, so nothing is written for it.
void StoreReadOffset(const QString& generalIni, const QString& driveIdentity, int offset) {
    if (!driveIdentity.trimmed().isEmpty())
        WriteIniValue(settings::kReadOffsets, OffsetKey(driveIdentity), QString::number(offset), generalIni);
}

// A stored server wins for drives and images alike. Without one, a drive gets the default server
// and an image gets an empty string.
QString AccurateRipServerFor(const QString& generalIni, const cdrip::DiscSource& source) {
    const QString set =
        ReadIniValue(settings::kAccurateRip, settings::kAccurateRipServer, generalIni).trimmed();
    if (!set.isEmpty())
        return set;
    return source.image ? QString() : kDefaultAccurateRipServer;
}

void LoadSecureRipOptions(const QString& generalIni, RipSettings& settings) {
    settings.testAndCopy = ReadFlag(generalIni, settings::kRipTestAndCopy).value_or(false);
    settings.overread = ReadFlag(generalIni, settings::kRipOverread).value_or(false);
    // The log is the one option here that is on until the user turns it off.
    settings.writeLog = ReadFlag(generalIni, settings::kRipLog).value_or(true);
    settings.writeCue = ReadFlag(generalIni, settings::kRipCue).value_or(false);
    settings.writeM3u = ReadFlag(generalIni, settings::kRipM3u).value_or(false);
}

void LoadSecureRipSettings(const QString& generalIni, const cdrip::CdDrive& drive, RipSettings& settings) {
    LoadSecureRipOptions(generalIni, settings);
    const QString identity = drive.Identity();
    // The caller gets a plain 0 when no offset is known, so after this point a missing offset and
    // a stored 0 look the same.
    settings.readOffset = StoredReadOffset(generalIni, identity).value_or(0);
    // The log is read everywhere: the drive as it names itself, an image by its file.
    if (drive.Source().image)
        settings.driveName = QStringLiteral("image %1").arg(QFileInfo(drive.Source().location).fileName());
    else
        settings.driveName = identity.isEmpty() ? drive.Source().location : identity;
    settings.accurateRipServer = AccurateRipServerFor(generalIni, drive.Source());
}

// Writes every flag, on or off, so after one store the defaults in LoadSecureRipOptions no longer
// decide. The read offset and the server are not written here.
void StoreSecureRipOptions(const QString& generalIni, const RipSettings& settings) {
    auto flag = [&](const QString& key, bool on) {
        WriteIniValue(settings::kRip, key, on ? QStringLiteral("1") : QStringLiteral("0"), generalIni);
    };
    flag(settings::kRipTestAndCopy, settings.testAndCopy);
    flag(settings::kRipOverread, settings.overread);
    flag(settings::kRipLog, settings.writeLog);
    flag(settings::kRipCue, settings.writeCue);
    flag(settings::kRipM3u, settings.writeM3u);
}

// Accepts a comma separated list in any letter case and keeps its order. One unknown word rejects
// the whole list rather than being dropped, and a list with no words is rejected too.
std::optional<QStringList> ParseNameSources(const QString& text) {
    QStringList out;
    for (const QString& w : text.split(u',', Qt::SkipEmptyParts)) {
        const QString word = w.trimmed().toLower();
        if (word != kSourceMusicBrainz && word != kSourceCddb)
            return std::nullopt;
        // A repeated source keeps its first place only.
        if (!out.contains(word))
            out << word;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Starts from the defaults of NameLookupSettings and replaces a field only when the stored text is
// usable; the two cover flags are set in either case.
NameLookupSettings LoadNameLookupSettings(const QString& ini) {
    NameLookupSettings s;
    auto text = [&ini](const QString& key) { return ReadIniValue(settings::kLookup, key, ini).trimmed(); };
    if (const auto sources = ParseNameSources(text(settings::kLookupSources)))
        s.sources = *sources;
    if (!text(settings::kMusicBrainzServer).isEmpty())
        s.musicBrainzServer = text(settings::kMusicBrainzServer);
    if (!text(settings::kCoverArtServer).isEmpty())
        s.coverArtServer = text(settings::kCoverArtServer);
    bool ok = false;
    // Missing text also converts to 0, which is an accepted size, so ok is what tells a stored 0
    // from no value at all.
    const int size = text(settings::kCoverSize).toInt(&ok);
    if (ok && (size == 0 || size == 250 || size == 500 || size == 1200))
        s.coverSize = size;
    // Blank text is not "0", so both cover flags are on when nothing is stored.
    s.embedCover = text(settings::kEmbedCover) != QLatin1String("0");
    s.saveCover = text(settings::kSaveCover) != QLatin1String("0");
    return s;
}

void StoreNameLookupSettings(const QString& ini, const NameLookupSettings& s) {
    // The comma is the separator ParseNameSources splits on.
    WriteIniValue(settings::kLookup, settings::kLookupSources, s.sources.join(u','), ini);
    WriteIniValue(settings::kLookup, settings::kMusicBrainzServer, s.musicBrainzServer, ini);
    WriteIniValue(settings::kLookup, settings::kCoverArtServer, s.coverArtServer, ini);
    WriteIniValue(settings::kLookup, settings::kCoverSize, QString::number(s.coverSize), ini);
    WriteIniValue(settings::kLookup, settings::kEmbedCover,
                  s.embedCover ? QStringLiteral("1") : QStringLiteral("0"), ini);
    WriteIniValue(settings::kLookup, settings::kSaveCover,
                  s.saveCover ? QStringLiteral("1") : QStringLiteral("0"), ini);
}

// Copies only the user's choices. The release id of the cover is left alone, since it belongs to
// the disc and is set by the code that applies a lookup result.
void ApplyCoverSettings(const NameLookupSettings& lookup, RipSettings& settings) {
    settings.cover.server = lookup.coverArtServer;
    settings.cover.size = lookup.coverSize;
    settings.cover.embed = lookup.embedCover;
    settings.cover.saveFile = lookup.saveCover;
}

} // namespace sonvale
