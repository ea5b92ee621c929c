/*
 * Holds the table of file types offered for reading and answers from it which names fit and which
 * filters an open dialog shows. ReadableTypes() builds the list on first use; IsReadableName() and
 * OpenDialogFilters() both go through it, so a new row reaches both. Types are told by extension
 * alone, and no file is opened.
 */
#include "sonvale/convert/ReadableTypes.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace sonvale::convert {

// Built once and shared by reference for the life of the program. The descriptions stay
// untranslated here, so that OpenDialogFilters() can translate them on each call into the language
// then in use.
const QList<ReadableType>& ReadableTypes() {
    static const QList<ReadableType> types = [] {
        struct Row {
            const char* name;
            const char* description;
            const char* extensions;
            bool video;
        };
        // The order of rows is the order of the dialog's filters. Extensions must be in lower case
        // with exactly one space between them, since they are split at each space and compared
        // with a lowered suffix.
        static const Row kRows[] = {
            {"WAV", QT_TRANSLATE_NOOP("ReadableTypes", "WAV文件"), "wav", false},
            {"MP3", QT_TRANSLATE_NOOP("ReadableTypes", "MP3文件"), "mp3", false},
            {"MP2", QT_TRANSLATE_NOOP("ReadableTypes", "MP2文件"), "mp2", false},
            {"MP1", QT_TRANSLATE_NOOP("ReadableTypes", "MP1文件"), "mp1", false},
            {"OGG", QT_TRANSLATE_NOOP("ReadableTypes", "Ogg Vorbis文件"), "ogg oga", false},
            {"OPUS", QT_TRANSLATE_NOOP("ReadableTypes", "Opus文件"), "opus", false},
            {"FLAC", QT_TRANSLATE_NOOP("ReadableTypes", "FLAC文件"), "flac", false},
            {"WMA", QT_TRANSLATE_NOOP("ReadableTypes", "Windows Media Audio文件"), "wma", false},
            {"AAC", QT_TRANSLATE_NOOP("ReadableTypes", "AAC文件"), "aac", false},
            {"M4A", QT_TRANSLATE_NOOP("ReadableTypes", "MPEG-4音频文件"), "m4a", false},
            {"APE", QT_TRANSLATE_NOOP("ReadableTypes", "Monkey's Audio文件"), "ape", false},
            {"WV", QT_TRANSLATE_NOOP("ReadableTypes", "WavPack文件"), "wv", false},
            {"TTA", QT_TRANSLATE_NOOP("ReadableTypes", "TTA文件"), "tta", false},
            {"AC3", QT_TRANSLATE_NOOP("ReadableTypes", "AC3文件"), "ac3", false},
            {"AMR", QT_TRANSLATE_NOOP("ReadableTypes", "AMR文件"), "amr awb", false},
            {"AVI", QT_TRANSLATE_NOOP("ReadableTypes", "AVI视频"), "avi", true},
            {"MOV", QT_TRANSLATE_NOOP("ReadableTypes", "QuickTime视频"), "mov", true},
            {"3GP", QT_TRANSLATE_NOOP("ReadableTypes", "3GP视频"), "3gp 3g2", true},
            {"MP4", QT_TRANSLATE_NOOP("ReadableTypes", "MPEG-4视频"), "mp4 m4v", true},
            {"MKV", QT_TRANSLATE_NOOP("ReadableTypes", "Matroska视频"), "mkv", true},
            {"WEBM", QT_TRANSLATE_NOOP("ReadableTypes", "WebM视频"), "webm", true},
            {"WMV", QT_TRANSLATE_NOOP("ReadableTypes", "Windows Media视频"), "wmv", true},
            {"FLV", QT_TRANSLATE_NOOP("ReadableTypes", "Flash视频"), "flv", true},
        };
        QList<ReadableType> out;
        for (const Row& r : kRows)
            out << ReadableType{QString::fromUtf8(r.name), QString::fromUtf8(r.description),
                                QString::fromLatin1(r.extensions).split(QLatin1Char(' ')), r.video};
        return out;
    }();
    return types;
}

bool IsReadableName(const QString& fileName, ReadableGroup group) {
    // The part after the last dot counts, in any case: "Live.2003.MP3" is looked up as "mp3". A
    // name without an extension is not readable in any group.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext.isEmpty())
        return false;
    for (const ReadableType& t : ReadableTypes()) {
        // Audio passes over the video rows and Video the others; any other group value searches
        // the whole table.
        if ((group == ReadableGroup::Audio && t.video) || (group == ReadableGroup::Video && !t.video))
            continue;
        if (t.extensions.contains(ext))
            return true;
    }
    return false;
}

namespace {

// Each extension appears in lower and in upper case, for dialogs that match by case: "ogg" and
// "oga" give "*.ogg *.oga *.OGG *.OGA".
QString Patterns(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e.toUpper();
    return patterns.join(QLatin1Char(' '));
}

} // namespace

QStringList OpenDialogFilters() {
    // all collects every extension during the same pass, which is why the filter for all supported
    // files can be put in front only after the loop.
    QStringList all, filters;
    for (const ReadableType& t : ReadableTypes()) {
        all << t.extensions;
        // The lookup key is the description's UTF-8 text together with the context
        // "ReadableTypes"; both must match the marked texts in the table, or the description
        // appears untranslated.
        filters << QCoreApplication::translate("ReadableTypes", t.description.toUtf8().constData()) +
                       QStringLiteral(" (") + Patterns(t.extensions) + QLatin1Char(')');
    }
    // the dialog reads the patterns in brackets, so only the words before them are translated
    filters.prepend(QCoreApplication::translate("ReadableTypes", "所有支持的文件 (%1)").arg(Patterns(all)));
    // Comes last and lets the user pick a file whose extension the table does not have.
    filters << QCoreApplication::translate("ReadableTypes", "所有文件 (*)");
    return filters;
}

} // namespace sonvale::convert
