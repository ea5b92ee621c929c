// Decodes arbitrary VOX files through the audio file object, in blocks of
// arbitrary sizes. Input: 4 bytes of sample rate, 1 byte of block size, then the
// file. A block never holds more frames than asked for, and the frames delivered
// add up to the length the reader announced.
#include "sonvale/audio/AudioError.h"
#include "sonvale/audio/AudioFile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString vox =
        QDir::tempPath() + QStringLiteral("/sonvale-vox-fuzz-%1.vox").arg(qint64(::getpid()));
    if (size < 5)
        return 0;
    std::int32_t rate = 0;
    std::memcpy(&rate, data, 4);
    const int block = data[4] + 1;
    {
        QFile f(vox);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data + 5), qint64(size - 5));
    }
    sonvale::audio::AudioFile file;
    file.SetVOXSampleRate(rate);
    try {
        file.OpenRead(vox);
    } catch (const sonvale::audio::AudioError&) {
        return 0; // an empty file is refused
    }
    const auto& fmt = file.Format();
    if (fmt.Channels != 1 || fmt.SampleRate <= 0 || fmt.Bitrate < 0 || fmt.Length != qint64(size - 5) * 2)
        std::abort();
    qint64 frames = 0;
    for (int i = 0;; ++i) {
        // Vary the block size so both halves of a byte can end a block.
        const qint64 ask = block + (i & 1);
        const QByteArray pcm = file.ReadBlock(ask);
        if (pcm.isEmpty())
            break;
        if (pcm.size() % 2 != 0 || pcm.size() / 2 > ask)
            std::abort();
        frames += pcm.size() / 2;
        if (file.Format().Position != frames)
            std::abort();
    }
    if (frames != qint64(size - 5) * 2 || file.Format().Length != frames)
        std::abort();
    return 0;
}
