#include "sonvale/convert/ReadableTypes.h"

#include <QFileInfo>

namespace sonvale::convert {

const QList<ReadableType>& ReadableTypes() {
    static const QList<ReadableType> types = [] {
        struct Row {
            const char* name;
            const char* description;
            const char* extensions;
            bool video;
        };
        static const Row kRows[] = {
            {"WAV", "WAV文件", "wav", false},
            {"MP3", "MP3文件", "mp3", false},
            {"MP2", "MP2文件", "mp2", false},
            {"MP1", "MP1文件", "mp1", false},
            {"OGG", "Ogg Vorbis文件", "ogg oga", false},
            {"OPUS", "Opus文件", "opus", false},
            {"FLAC", "FLAC文件", "flac", false},
            {"WMA", "Windows Media Audio文件", "wma", false},
            {"AAC", "AAC文件", "aac", false},
            {"M4A", "MPEG-4音频文件", "m4a", false},
            {"APE", "Monkey's Audio文件", "ape", false},
            {"WV", "WavPack文件", "wv", false},
            {"TTA", "TTA文件", "tta", false},
            {"AC3", "AC3文件", "ac3", false},
            {"AMR", "AMR文件", "amr awb", false},
            {"AVI", "AVI视频", "avi", true},
            {"MOV", "QuickTime视频", "mov", true},
            {"3GP", "3GP视频", "3gp 3g2", true},
            {"MP4", "MPEG-4视频", "mp4 m4v", true},
            {"MKV", "Matroska视频", "mkv", true},
            {"WEBM", "WebM视频", "webm", true},
            {"WMV", "Windows Media视频", "wmv", true},
            {"FLV", "Flash视频", "flv", true},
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
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext.isEmpty())
        return false;
    for (const ReadableType& t : ReadableTypes()) {
        if ((group == ReadableGroup::Audio && t.video) || (group == ReadableGroup::Video && !t.video))
            continue;
        if (t.extensions.contains(ext))
            return true;
    }
    return false;
}

namespace {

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
    QStringList all, filters;
    for (const ReadableType& t : ReadableTypes()) {
        all << t.extensions;
        filters << t.description + QStringLiteral(" (") + Patterns(t.extensions) + QLatin1Char(')');
    }
    filters.prepend(QStringLiteral("所有支持的文件 (") + Patterns(all) + QLatin1Char(')'));
    filters << QStringLiteral("所有文件 (*)");
    return filters;
}

} // namespace sonvale::convert
