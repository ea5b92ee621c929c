// Feeds arbitrary files to the TGA reader. A file it accepts must give a map of
// the size its header states and survive a save and a second load unchanged.
#include "lucentbutton/TgaFile.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {
QString Scratch(const char* ext) {
    return QDir::tempPath() +
           QStringLiteral("/sonvale-tga-fuzz-%1.%2").arg(qint64(::getpid())).arg(QLatin1String(ext));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString in = Scratch("tga");
    static const QString out = Scratch("out.tga");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    lucent::TgaFile tga;
    if (!tga.LoadTga(in)) {
        if (tga.Width != 0 || tga.Height != 0 || !tga.FileName.isEmpty())
            std::abort(); // a failed load leaves nothing behind
        return 0;
    }
    lucent::PixelMap map;
    tga.GetBits(map);
    if (map.maxRow() != tga.Height || map.maxCol() != tga.Width || tga.FileSize != qint64(size))
        std::abort();
    if (tga.Memory(false) < 0 || tga.Comment.size() != tga.CommentLength)
        std::abort();

    if (!tga.SaveTga(out))
        std::abort();
    lucent::TgaFile again;
    if (!again.LoadTga(out))
        std::abort();
    lucent::PixelMap map2;
    again.GetBits(map2);
    if (!(map2 == map) || again.Comment != tga.Comment || again.Ending != tga.Ending ||
        again.Width != tga.Width || again.Height != tga.Height)
        std::abort();
    return 0;
}
