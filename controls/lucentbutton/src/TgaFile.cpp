/*
 * Decodes uncompressed (type 2) and run-length (type 10) true-colour TGA data into a pixel map and
 * writes that map back uncompressed. LoadTga resets the object, reads the whole file and hands the
 * bytes to decode, which fills the header fields first, then the map, then the trailing bytes.
 * SaveTga builds its output from those same fields, so they must agree with the map. Decoded
 * pixels sit in rows 1 to Height and columns 1 to Width; decode puts no pixel in row 0 or column
 * 0.
 */
#include "lucentbutton/TgaFile.h"

#include <QFile>
#include <QFileInfo>

namespace lucent {

// The arguments are the highest valid indices, not counts: resize(2, 3) makes 3 x 4 = 12 cells.
// Earlier contents are discarded.
void PixelMap::resize(int maxRow, int maxCol) {
    maxRow_ = maxRow;
    maxCol_ = maxCol;
    cells_.assign(static_cast<std::size_t>(maxRow + 1) * static_cast<std::size_t>(maxCol + 1), Bgra{});
}

// Row-major offset; with maxCol_ 3, cell (2, 1) is 2 * 4 + 1 = 9. Row and column must already be
// in range here.
std::size_t PixelMap::index(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(maxCol_ + 1) +
           static_cast<std::size_t>(col);
}

// The 26-byte TGA 2.0 footer: two zero 4-byte offsets, the 17-character signature and a closing
// zero byte.
QByteArray TgaFile::StandardEnding() {
    QByteArray e(8, '\0');
    e += "TRUEVISION-XFILE.";
    e += '\0';
    return e;
}

void TgaFile::Destroy() {
    // Leaves one default cell rather than an empty map, so (0, 0) remains a valid index.
    map_.resize(0, 0);
    LockAlpha = false;
    Rle = false;
    Width = Height = 0;
    Format = AlphaBits = 0;
    RleBytes = 0;
    FileSize = 0;
    CommentLength = 0;
    RleRatio = 1.0f;
    FileName.clear();
    Comment.clear();
    Ending = StandardEnding();
}

// With nullFix the count includes row 0 and column 0: 3 x 2 with alpha takes 4 * 3 * 4 = 48 bytes
// instead of 24.
std::int32_t TgaFile::Memory(bool nullFix) const {
    // computed wide: 65535 x 65535 overflows a 32-bit product
    const std::int64_t px = nullFix ? std::int64_t(Width + 1) * (Height + 1) : std::int64_t(Width) * Height;
    return static_cast<std::int32_t>(px * (AlphaBits == 8 ? 4 : 3));
}

void TgaFile::SetBits(const PixelMap& bits) {
    // The map takes its size from this object's Height and Width, so set those first. Larger input
    // is cropped, and cells that smaller input lacks stay at their default.
    map_.resize(Height, Width);
    for (int r = 0; r <= Height && r <= bits.maxRow(); ++r)
        for (int c = 0; c <= Width && c <= bits.maxCol(); ++c)
            map_.at(r, c) = bits.at(r, c);
}

std::uint32_t TgaFile::GetPixel(int x, int y) const {
    if (y < 0 || y > map_.maxRow() || x < 0 || x > map_.maxCol())
        return 0;
    const Bgra& p = map_.at(y, x);
    // Blue goes in the lowest byte: b 1, g 2, r 3 gives 0x030201 below the alpha byte.
    return std::uint32_t(p.b) | std::uint32_t(p.g) << 8 | std::uint32_t(p.r) << 16 | std::uint32_t(p.a) << 24;
}

void TgaFile::SetPixel(int x, int y, std::uint32_t pixel) {
    if (y < 0 || y > map_.maxRow() || x < 0 || x > map_.maxCol())
        return;
    map_.at(y, x) = Bgra{std::uint8_t(pixel), std::uint8_t(pixel >> 8), std::uint8_t(pixel >> 16),
                         std::uint8_t(pixel >> 24)};
}

namespace {

// Reads little-endian fields; any read past the end marks the whole decode as failed.
struct Reader {
    const QByteArray& d;
    qsizetype pos = 0;
    bool ok = true;
    std::uint8_t u8() {
        // A failed read returns 0 and leaves pos alone, so decode can read the whole header and
        // test ok once afterwards.
        if (pos >= d.size()) {
            ok = false;
            return 0;
        }
        return static_cast<std::uint8_t>(d[pos++]);
    }
    std::uint16_t u16() {
        // The low byte needs its own statement, because C++ does not fix the order in which the
        // two operands of | are evaluated.
        const std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | u8() << 8);
    }
};

} // namespace

bool TgaFile::decode(const QByteArray& data) {
    Reader in{data};
    CommentLength = in.u8();
    in.u8(); // colour-map type
    const std::uint8_t type = in.u8();
    in.u16(); // colour-map first index
    in.u16(); // colour-map length
    in.u8();  // colour-map entry size
    in.u16(); // x origin
    in.u16(); // y origin
    Width = in.u16();
    Height = in.u16();
    Format = in.u8();
    AlphaBits = in.u8();
    if (!in.ok || (type != 2 && type != 10) || (Format != 24 && Format != 32) ||
        (Format == 32 && AlphaBits != 8))
        return false;
    // Refuse sizes the file cannot hold before making the map: even run-length data needs one
    // header and one pixel per 128 pixels. Keeps a forged header from asking for gigabytes.
    {
        const qint64 pixels = qint64(Width) * Height;
        const qint64 bpp = AlphaBits == 8 ? 4 : 3;
        // A run packet is the cheapest way to store 128 pixels, so the rounded-up packet count
        // gives a lower bound: 32 x 32 with alpha needs 8 * 5 = 40 bytes.
        const qint64 least = type == 2 ? pixels * bpp : (pixels + 127) / 128 * (1 + bpp);
        if (least > data.size() - in.pos - CommentLength)
            return false;
    }
    CreateEmptyPixelMap();
    Comment = data.mid(in.pos, CommentLength);
    if (Comment.size() != CommentLength)
        return false;
    in.pos += CommentLength;

    const bool hasAlpha = AlphaBits == 8;
    auto readPixel = [&] {
        Bgra p;
        p.b = in.u8();
        p.g = in.u8();
        p.r = in.u8();
        p.a = hasAlpha ? in.u8() : 255;
        return p;
    };
    const int bytesPerPixel = hasAlpha ? 4 : 3;
    // The file's first row is the bottom line (map row Height).
    const long total = long(Width) * long(Height);
    auto place = [&](long n, const Bgra& p) {
        // For a 3 x 2 image, n = 0 lands in (2, 1) and n = 3 in (1, 1). Width cannot be 0 here,
        // since total would then be 0 and neither loop would run.
        const int row = Height - int(n / Width);
        const int col = int(n % Width) + 1;
        map_.at(row, col) = p;
    };
    if (type == 2) {
        for (long n = 0; n < total && in.ok; ++n)
            place(n, readPixel());
    } else {
        Rle = true;
        long n = 0;
        while (n < total && in.ok) {
            const std::uint8_t header = in.u8();
            RleBytes += 1;
            if (header < 128) {
                // A header of 3 means 4 literal pixels. Packets may cross row ends, and the test
                // on n drops whatever would pass the last pixel.
                for (int i = 0; i <= header && n < total && in.ok; ++i) {
                    place(n++, readPixel());
                    RleBytes += bytesPerPixel;
                }
            } else {
                const Bgra p = readPixel();
                RleBytes += bytesPerPixel;
                // A header of 129 means 129 - 127 = 2 copies of the one stored pixel.
                for (int i = 0; i < header - 127 && n < total; ++i)
                    place(n++, p);
            }
        }
        if (Memory(false) > 0)
            RleRatio = 1.0f - float(RleBytes) / float(Memory(false));
    }
    if (!in.ok)
        return false;
    // Whatever follows the last pixel is kept byte for byte, so SaveTga can append it again.
    Ending = data.mid(in.pos);
    return true;
}

bool TgaFile::LoadTga(const QString& name) {
    Destroy();
    QFile f(name);
    if (!QFileInfo(name).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    FileSize = static_cast<std::int32_t>(data.size());
    if (!decode(data)) {
        // decode may have set sizes and part of the map before it failed; this drops them.
        Destroy();
        return false;
    }
    FileName = name;
    return true;
}

bool TgaFile::SaveTga(const QString& name) {
    QFile::remove(name);
    QByteArray out;
    auto u8 = [&](int v) { out.append(char(v & 0xff)); };
    auto u16 = [&](int v) {
        u8(v);
        u8(v >> 8);
    };
    u8(int(Comment.size()));
    u8(0);
    u8(2);
    u16(0);
    u16(0);
    u8(0);
    u16(0);
    u16(0);
    u16(Width);
    u16(Height);
    u8(Format);
    u8(AlphaBits);
    out += Comment;
    const bool hasAlpha = AlphaBits == 8;
    // Bottom line first, the reverse of the row mapping in decode, so a saved file loads back the
    // same way up.
    for (int row = Height; row >= 1; --row)
        for (int col = 1; col <= Width; ++col) {
            const Bgra& p = map_.at(row, col);
            u8(p.b);
            u8(p.g);
            u8(p.r);
            if (hasAlpha)
                u8(p.a);
        }
    out += Ending;
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        return false;
    f.close();
    FileSize = static_cast<std::int32_t>(out.size());
    FileName = name;
    return true;
}

} // namespace lucent
