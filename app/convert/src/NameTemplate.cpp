/*
 * Builds output file names from a template such as "%artist%/%title%" and a source's tags.
 * SourceNameFields() gathers the values with their fallbacks, WalkTemplate() splits the template
 * into fields and literal text for both the check and the expansion, and ExpandNameTemplate()
 * cleans the values and joins the parts into a relative path. TemplateOutputName() adds folder and
 * extension, and ClaimNameFrom() makes the folders and claims the name. An empty template falls
 * back to FirstOutputName().
 */
#include "sonvale/convert/NameTemplate.h"

#include "sonvale/common/Ini.h"
#include "sonvale/convert/Routes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace sonvale {

namespace {
// Longest name part in bytes of UTF-8, below the file system's 255 with room
// for an extension and underscores.
constexpr int kMaxNameBytes = 200;

} // namespace

// Makes one path part out of any text, so a slash becomes an underscore like the other reserved
// characters. The result may be empty; CleanName() is for callers that need a name.
QString CleanNamePart(const QString& name) {
    QString out;
    bool lastWasDot = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'/' || u == u':' || u == u'?' || u == u'*' || u == u'<' || u == u'>' ||
            u == u'|' || u < 32 || u == 127) {
            out += u'_';
            lastWasDot = false;
        } else if (u == u'.') {
            // A run of dots shrinks to one: "a...b" gives "a.b".
            if (!lastWasDot)
                out += u'.';
            lastWasDot = true;
        } else {
            out += c;
            lastWasDot = false;
        }
    }
    // One chop is enough, as runs of dots are already single: "Etc..." ends as "Etc". A lone dot
    // stays for the test at the end, which makes it an underscore.
    if (out.size() > 1 && out.endsWith(u'.'))
        out.chop(1);
    out = out.trimmed();
    const QByteArray utf8 = out.toUtf8();
    // The limit counts bytes, not characters: 100 Chinese characters take 300 bytes and are cut.
    // The second trim removes a space the cut may have left at the end.
    if (utf8.size() > kMaxNameBytes)
        out = QString::fromUtf8(CutUtf8(utf8, kMaxNameBytes)).trimmed();
    // A leading dot hides the file or folder; "." and ".." name the folder
    // itself or its parent.
    if (out.startsWith(u'.'))
        out[0] = u'_';
    return out;
}

QString CleanName(const QString& name) {
    const QString out = CleanNamePart(name);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

namespace {

// In lower case, as WalkTemplate() hands names over. A name added here needs its branch in
// FieldValue() too, or it expands to the file name.
const char* const kNameFields[] = {"tracknumber", "discnumber", "title", "artist",  "albumartist",
                                   "album",       "year",       "genre", "filename"};

QString FieldValue(const QString& name, const NameFields& f) {
    // Pads whole numbers so that names sort in track order: "3" gives "03", while "123" and "A1"
    // stay as they are.
    const auto twoDigits = [](const QString& n) {
        bool ok = false;
        const int v = n.trimmed().toInt(&ok);
        return ok && v >= 0 ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : n;
    };
    if (name == QLatin1String("tracknumber"))
        return twoDigits(f.trackNumber);
    if (name == QLatin1String("discnumber"))
        return twoDigits(f.discNumber);
    if (name == QLatin1String("title"))
        return f.title;
    if (name == QLatin1String("artist"))
        return f.artist;
    if (name == QLatin1String("albumartist"))
        return f.albumArtist;
    if (name == QLatin1String("album"))
        return f.album;
    if (name == QLatin1String("year"))
        return f.year;
    if (name == QLatin1String("genre"))
        return f.genre;
    return f.source; // filename
}

// Calls each(fieldName) for every %field% and text(literal) for the rest, in order.
template <class Field, class Text> void WalkTemplate(const QString& tmpl, Field each, Text text) {
    qsizetype at = 0;
    while (at < tmpl.size()) {
        const qsizetype open = tmpl.indexOf(u'%', at);
        const qsizetype close = open < 0 ? -1 : tmpl.indexOf(u'%', open + 1);
        // No % left, or one without a partner: the rest is literal text.
        if (close < 0) {
            text(tmpl.mid(at));
            return;
        }
        const QString name = tmpl.mid(open + 1, close - open - 1);
        // Only a word between two % is a field: "100% %title%" keeps its first %.
        if (name.isEmpty() || std::any_of(name.begin(), name.end(), [](QChar c) { return !c.isLetter(); })) {
            text(tmpl.mid(at, open + 1 - at));
            // Goes on right after the first %, so the second can still open a field. "100%
            // %title%" gives the text "100%", the text " " and then the field title.
            at = open + 1;
            continue;
        }
        text(tmpl.mid(at, open - at));
        each(name.toLower());
        at = close + 1;
    }
}

} // namespace

// Stops judging at the first fault, so why names the first unknown field. why may be null and is
// left alone when the template is valid.
bool ValidNameTemplate(const QString& tmpl, QString* why) {
    bool ok = !tmpl.trimmed().isEmpty();
    if (!ok && why)
        *why = QStringLiteral("the template is empty");
    WalkTemplate(
        tmpl,
        [&](const QString& name) {
            if (!ok)
                return;
            ok = std::any_of(std::begin(kNameFields), std::end(kNameFields),
                             [&](const char* k) { return name == QLatin1String(k); });
            if (!ok && why)
                *why = QStringLiteral("unknown field %%1%").arg(name);
        },
        [](const QString&) {});
    return ok;
}

// For "%artist%/%tracknumber% - %title%" with "AC/DC", "3" and no title, the joined text is
// "AC_DC/03 - " and the result "AC_DC/03". emptyName is used only when nothing is left of the last
// part.
QString ExpandNameTemplate(const QString& tmpl, const NameFields& fields, const QString& emptyName) {
    // Values are cleaned on their own: their slashes are no folders.
    QString joined;
    WalkTemplate(
        tmpl, [&](const QString& name) { joined += CleanNamePart(FieldValue(name, fields)); },
        [&](const QString& literal) { joined += literal; });
    const QStringList parts = joined.split(u'/');
    // What a missing field leaves at a part's ends (" - ", ", ") goes with it.
    const auto tidy = [](QString part) {
        static const QString ends = QStringLiteral(" -,");
        while (!part.isEmpty() && ends.contains(part.front()))
            part.remove(0, 1);
        while (!part.isEmpty() && ends.contains(part.back()))
            part.chop(1);
        return part;
    };
    QStringList path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Cleaned again because the template's own text may hold reserved characters, and values
        // that fit singly may be too long together. A part written as ".." comes out as "_".
        const QString part = tidy(CleanNamePart(parts[i]));
        if (i + 1 < parts.size()) {
            // An empty folder part is dropped, so a missing album or a leading slash adds no
            // folder level.
            if (!part.isEmpty())
                path << part;
        } else {
            path << (part.isEmpty() ? CleanName(emptyName) : part);
        }
    }
    return path.join(u'/');
}

namespace convert {

namespace {

// "3/12" gives "3": the part before the total.
QString NumberOf(const QString& value) {
    return value.section(u'/', 0, 0).trimmed();
}

// The file name without its last extension, as FirstOutputName cuts it.
QString OwnName(const QString& input) {
    const QString file = QFileInfo(input).fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    // A dot in first place starts no extension: ".hidden" stays whole.
    return dot > 0 ? file.left(dot) : file;
}

} // namespace

NameFields SourceNameFields(const QString& input, const tags::TagSet& tags) {
    NameFields f;
    f.source = OwnName(input);
    f.trackNumber = NumberOf(tags.Value(QStringLiteral("TRACKNUMBER")));
    f.discNumber = NumberOf(tags.Value(QStringLiteral("DISCNUMBER")));
    f.title = tags.Value(QStringLiteral("TITLE"));
    // A source without a title is named by its file, so %title% does not leave several untitled
    // files with one name.
    if (f.title.trimmed().isEmpty())
        f.title = f.source;
    f.artist = tags.Value(QStringLiteral("ARTIST"));
    f.albumArtist = tags.Value(QStringLiteral("ALBUMARTIST"));
    // Lets %albumartist% serve for files that name only the artist.
    if (f.albumArtist.trimmed().isEmpty())
        f.albumArtist = f.artist;
    f.album = tags.Value(QStringLiteral("ALBUM"));
    // "2003-07-31" names its year; a date in another form stays whole.
    QString date = tags.Value(QStringLiteral("DATE"));
    if (date.trimmed().isEmpty())
        date = tags.Value(QStringLiteral("YEAR"));
    // The four digits must end there: "2003-07-31" gives "2003", but "20030731" and "31.07.2003"
    // do not match and stay whole.
    static const QRegularExpression leadingYear(QStringLiteral("^\\s*(\\d{4})(\\D|$)"));
    const QRegularExpressionMatch year = leadingYear.match(date);
    f.year = year.hasMatch() ? year.captured(1) : date;
    f.genre = tags.Value(QStringLiteral("GENRE"));
    return f;
}

QString TemplateOutputName(const QString& outFolder, const QString& inputPath, const QString& extension,
                           const QString& tmpl, const tags::TagSet& tags) {
    if (tmpl.isEmpty())
        return FirstOutputName(outFolder, inputPath, extension);
    const NameFields fields = SourceNameFields(inputPath, tags);
    // outFolder is put in front as it is, so it must end with a slash.
    return outFolder + ExpandNameTemplate(tmpl, fields, fields.source) + u'.' + extension;
}

QString TemplateOutputName(const QString& outFolder, const QString& inputPath, const QString& extension,
                           const QString& tmpl) {
    // Tested here as well so that the file's tags are read only when a template needs them.
    if (tmpl.isEmpty())
        return FirstOutputName(outFolder, inputPath, extension);
    return TemplateOutputName(outFolder, inputPath, extension, tmpl, tags::ReadTags(inputPath));
}

OutputClaim ClaimNameFrom(const QString& first, const QString& inputPath) {
    // A template's folders are made as their first file is claimed; one that
    // cannot be made fails the claim with the system's reason.
    QDir().mkpath(QFileInfo(first).absolutePath());
    // The input's own path is passed as the name to avoid, so the output is never claimed over its
    // source.
    return ClaimFreeName(first, inputPath);
}

} // namespace convert

} // namespace sonvale
