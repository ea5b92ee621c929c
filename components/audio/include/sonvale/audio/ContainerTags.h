#pragma once
// What FFmpeg sees around the sound of a file: the container's metadata and
// its attached pictures (cover art stored as a one-frame video stream, as in
// MP4 and Matroska files). For the tag layer's sources that TagLib cannot read.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace sonvale::audio {

struct AttachedPicture {
    QString mime; // from the stream's codec; empty when not an image codec we name
    QString title;
    bool front = true; // false when the stream names itself as another picture
    QByteArray data;
};

struct ContainerTags {
    // Container and audio stream metadata, keys as FFmpeg gives them ("title", "album_artist").
    std::vector<std::pair<QString, QString>> tags;
    std::vector<AttachedPicture> pictures;
};

// Never throws; a file FFmpeg cannot open gives an empty result.
ContainerTags ReadContainerTags(const QString& path);

} // namespace sonvale::audio
