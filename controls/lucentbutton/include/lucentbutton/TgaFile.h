#pragma once
// Reader and writer of true-colour TGA images (types 2 and 10, 24 and 32 bits).
#include "lucentbutton/Export.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace lucent {

// One pixel as stored in the map: blue, green, red, alpha.
struct Bgra {
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
    friend bool operator==(const Bgra&, const Bgra&) = default;
};

// A (rows+1) x (cols+1) pixel map; rows and columns are used from 1, row 1 is the top line.
class LUCENT_EXPORT PixelMap {
public:
    PixelMap() { resize(0, 0); }
    void resize(int maxRow, int maxCol);
    int maxRow() const { return maxRow_; }
    int maxCol() const { return maxCol_; }
    Bgra& at(int row, int col) { return cells_[index(row, col)]; }
    const Bgra& at(int row, int col) const { return cells_[index(row, col)]; }
    friend bool operator==(const PixelMap&, const PixelMap&) = default;

private:
    std::size_t index(int row, int col) const;
    int maxRow_ = 0, maxCol_ = 0;
    std::vector<Bgra> cells_;
};

class LUCENT_EXPORT TgaFile {
public:
    TgaFile() { Destroy(); }
    ~TgaFile() { Destroy(); }

    // False on a missing file, an unsupported kind or a short read; never throws.
    bool LoadTga(const QString& name);
    bool SaveTga(const QString& name);

    void GetBits(PixelMap& bits) const { bits = map_; }
    void SetBits(const PixelMap& bits);
    std::uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t pixel);
    void CreateEmptyPixelMap() { map_.resize(Height, Width); }
    std::int32_t Memory(bool nullFix) const;
    static QByteArray StandardEnding();
    void Destroy();

    std::uint16_t Width = 0, Height = 0;
    std::uint8_t Format = 0;
    std::uint8_t AlphaBits = 0;
    bool LockAlpha = false;
    bool Rle = false;
    std::int32_t RleBytes = 0;
    float RleRatio = 1.0f;
    std::uint8_t CommentLength = 0;
    QByteArray Comment; // one character per byte
    QByteArray Ending;  // bytes after the image data
    QString FileName;
    std::int32_t FileSize = 0;

private:
    bool decode(const QByteArray& data);
    PixelMap map_;
};

} // namespace lucent
