// The tag-copy path on damaged sources: the first byte picks the source's
// form, the rest is the file. Its tags are read, written into a small valid
// WAV and read back, and written into the damaged file itself.
#include "sonvale/tags/TagSet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kExtensions[] = {"mp3", "flac", "ogg", "opus", "ape", "wv", "m4a", "wma", "wav", "mka"};

QByteArray SmallWav() {
    QByteArray b("RIFF\x00\x00\x00\x00WAVEfmt "
                 "\x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00"
                 "data\x00\x01\x00\x00",
                 44);
    b.append(QByteArray(256, '\0'));
    const quint32 riff = quint32(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + i] = char((riff >> (8 * i)) & 0xff);
    return b;
}

bool Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const QString dir = QDir::tempPath() + QStringLiteral("/sonvale-tagfuzz-%1/").arg(::getpid());
    static const bool made = QDir().mkpath(dir);
    if (!made)
        return 0;
    const QString ext = QLatin1String(kExtensions[data[0] % (sizeof kExtensions / sizeof kExtensions[0])]);
    const QString source = dir + QStringLiteral("src.") + ext;
    const QString target = dir + QStringLiteral("out.wav");
    if (!Put(source, QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))) ||
        !Put(target, SmallWav()))
        return 0;
    const sonvale::tags::TagSet set = sonvale::tags::ReadTags(source);
    for (int version : {3, 4}) {
        if (sonvale::tags::WriteTags(target, set, sonvale::tags::WriteOptions{version}))
            (void)sonvale::tags::ReadTags(target);
    }
    (void)sonvale::tags::WriteTags(source, set);
    return 0;
}
