/*
 * Reads the text tags and attached pictures of a media file through libavformat, without decoding
 * audio. The container's tags are listed first and those of the first audio stream are appended
 * after them, so a key present in both places appears twice, in that order. Pictures are gathered
 * from the streams flagged as attached pictures, each with its type, bytes, title and a front
 * mark. A file that cannot be opened gives an empty result instead of an error.
 */
#include "sonvale/audio/ContainerTags.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <QFile>

namespace sonvale::audio {

namespace {

// Handing the previous entry back to av_dict_get continues the walk after it. Entries are
// appended, so what out already holds stays in front, and duplicate keys are kept.
void CopyDictionary(const AVDictionary* dict, std::vector<std::pair<QString, QString>>& out) {
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)) != nullptr)
        out.emplace_back(QString::fromUtf8(e->key), QString::fromUtf8(e->value));
}

QString MimeOf(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_MJPEG:
        return QStringLiteral("image/jpeg");
    case AV_CODEC_ID_PNG:
        return QStringLiteral("image/png");
    case AV_CODEC_ID_BMP:
        return QStringLiteral("image/bmp");
    case AV_CODEC_ID_GIF:
        return QStringLiteral("image/gif");
    case AV_CODEC_ID_WEBP:
        return QStringLiteral("image/webp");
    default:
        return {};
    }
}

} // namespace

ContainerTags ReadContainerTags(const QString& path) {
    ContainerTags result;
    AVFormatContext* fmt = nullptr;
    av_log_set_level(AV_LOG_QUIET); // as the decoder: our own messages only
    // The header alone: attached pictures are read with it.
    if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return result;
    CopyDictionary(fmt->metadata, result.tags);
    bool audioSeen = false;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !audioSeen) {
            // Ogg and some others keep the tags on the stream, not the container.
            audioSeen = true;
            CopyDictionary(st->metadata, result.tags);
        }
        if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) && st->attached_pic.size > 0) {
            AttachedPicture p;
            p.mime = MimeOf(st->codecpar->codec_id);
            // QByteArray copies the bytes here, which it must: closing the container below frees
            // the stream's own packet.
            p.data = QByteArray(reinterpret_cast<const char*>(st->attached_pic.data), st->attached_pic.size);
            if (const AVDictionaryEntry* t = av_dict_get(st->metadata, "title", nullptr, 0))
                p.title = QString::fromUtf8(t->value);
            // A picture without a comment entry keeps the default of front. "Cover (front)" sets
            // it, and so does an empty comment.
            if (const AVDictionaryEntry* c = av_dict_get(st->metadata, "comment", nullptr, 0)) {
                const QString kind = QString::fromUtf8(c->value);
                p.front = kind.isEmpty() || kind.contains(QLatin1String("front"), Qt::CaseInsensitive);
            }
            result.pictures.push_back(std::move(p));
        }
    }
    avformat_close_input(&fmt);
    return result;
}

} // namespace sonvale::audio
