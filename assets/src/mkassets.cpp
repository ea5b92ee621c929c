// Writes the program folder's picture files: the button images as TGA files named *.dll in lib/,
// and the shipped copy of the ASPI layer file. With --icon SIZE FILE it writes the desktop's
// PNG icon instead.
#include "lucentbutton/TgaFile.h"
#include "sonvale/assets/Pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool WriteTga(const QImage& picture, const QString& path) {
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32); // straight alpha
    lucent::TgaFile tga;
    tga.Width = static_cast<std::uint16_t>(img.width());
    tga.Height = static_cast<std::uint16_t>(img.height());
    tga.Format = 32;
    tga.AlphaBits = 8;
    tga.Comment = "Sonvale";
    tga.CreateEmptyPixelMap();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            tga.SetPixel(x + 1, y + 1,
                         img.pixel(x, y)); // QRgb is A,R,G,B from the top byte: B,G,R,A in memory order
    return tga.SaveTga(path);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    sonvale::assets::InstallFontSubstitutions();
    if (argc == 4 && QByteArray(argv[1]) == "--icon") {
        const int size = QByteArray(argv[2]).toInt();
        const QString path = QString::fromLocal8Bit(argv[3]);
        if (size <= 0 || !QDir().mkpath(QFileInfo(path).path()) ||
            !sonvale::assets::AppIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: sonvale_mkassets <program folder> | --icon SIZE FILE\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("lib")) || !out.mkpath(QStringLiteral("ASPI")))
        return 1;
    for (const QString& name : sonvale::assets::ButtonImageNames()) {
        const QString path = out.filePath(QStringLiteral("lib/%1.dll").arg(name));
        if (!WriteTga(sonvale::assets::ButtonImage(name), path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QFile aspi(out.filePath(QStringLiteral("ASPI/wnaspi32.dll")));
    if (!aspi.open(QIODevice::WriteOnly) ||
        aspi.write("Sonvale enhanced drive access: present in the program folder, the CD component "
                   "uses SCSI pass-through.\n") < 0)
        return 1;
    return 0;
}
