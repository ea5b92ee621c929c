/*
 * Checks TgaFile by building small TGA files byte by byte, writing them to a temporary folder and
 * loading them back. Parameterised tests run one body over the accepted combinations of type,
 * depth and descriptor, and another over refused ones. Single tests cover files that are too
 * short, sizes that do not fit the data, the origin bit, run lengths and saving. Pixels are
 * compared at map positions that start at 1, with the file's first row expected in the highest map
 * row.
 */
#include "TgaBytes.h"
#include "lucentbutton/TgaFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using lucent::Bgra;
using lucent::PixelMap;
using lucent::TgaFile;

namespace {

class TgaTest : public ::testing::Test {
protected:
    // Files with the same name overwrite each other, so tests that write several pass their own
    // names.
    QString write(const QByteArray& data, const QString& name = QStringLiteral("a.tga")) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteFile(path, data));
        return path;
    }
    QTemporaryDir dir;
};

// descriptor is the last header byte, which decode stores whole in AlphaBits.
struct Kind {
    int type;
    int depth;
    int descriptor;
};

// Googletest accepts only letters, digits and underscores in a parameter name and needs each to be
// unique, so all three numbers are spelled out.
std::string KindName(const Kind& k) {
    return "type" + std::to_string(k.type) + "_depth" + std::to_string(k.depth) + "_desc" +
           std::to_string(k.descriptor);
}

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of Kind;
// without it, failures would print raw bytes.
void PrintTo(const Kind& k, std::ostream* os) {
    *os << KindName(k);
}

std::string KindParamName(const ::testing::TestParamInfo<Kind>& info) {
    return KindName(info.param);
}

class TgaKinds : public TgaTest, public ::testing::WithParamInterface<Kind> {};

// A 3x2 ramp: file row 0 (pixels 0..2) is the bottom line, so it lands in map row 2.
TEST_P(TgaKinds, DecodesPixelsBottomUp) {
    const Kind k = GetParam();
    const bool alpha = k.descriptor == 8;
    QByteArray raw = RampPixels(6, alpha);
    QByteArray body;
    if (k.type == 2) {
        body = raw;
    } else {
        // one raw packet of 4 pixels, then pixel 4 repeated twice (header 129)
        const int bpp = alpha ? 4 : 3;
        // With rows of 3 pixels, this packet of 4 runs on into the second row, so the test also
        // covers packets that cross a row end.
        body.append(char(3));
        body += raw.left(4 * bpp);
        body.append(char(129));
        body += raw.mid(4 * bpp, bpp);
    }
    TgaSpec s{k.type, k.depth, k.descriptor, 3, 2, "hello", body, "TAIL"};
    TgaFile tga;
    ASSERT_TRUE(tga.LoadTga(write(BuildTga(s))));
    EXPECT_EQ(tga.Width, 3);
    EXPECT_EQ(tga.Height, 2);
    EXPECT_EQ(tga.Format, k.depth);
    EXPECT_EQ(tga.Rle, k.type == 10);
    EXPECT_EQ(tga.Comment, QByteArray("hello"));
    EXPECT_EQ(tga.CommentLength, 5);
    EXPECT_EQ(tga.Ending, QByteArray("TAIL"));
    auto expected = [&](int i) {
        return Bgra{std::uint8_t(10 + i), std::uint8_t(20 + i), std::uint8_t(30 + i),
                    std::uint8_t(alpha ? 40 + i : 255)};
    };
    PixelMap m;
    tga.GetBits(m);
    // at() takes the row first, whereas GetPixel below takes x first.
    EXPECT_EQ(m.at(2, 1), expected(0));
    EXPECT_EQ(m.at(2, 3), expected(2));
    EXPECT_EQ(m.at(1, 1), expected(3));
    const int last = k.type == 10 ? 4 : 5; // the run repeats pixel 4
    EXPECT_EQ(m.at(1, 3), expected(last));
    EXPECT_EQ(tga.GetPixel(1, 1), std::uint32_t(expected(3).b) | expected(3).g << 8 | expected(3).r << 16 |
                                      std::uint32_t(expected(3).a) << 24);
    if (k.type == 10) {
        const int bpp = alpha ? 4 : 3;
        // Two header bytes and five stored pixels: 17 bytes at 24 bits against 18 unpacked, or 22
        // against 24 with alpha.
        EXPECT_EQ(tga.RleBytes, 2 + 5 * bpp);
        EXPECT_FLOAT_EQ(tga.RleRatio, 1.0f - float(2 + 5 * bpp) / float(6 * bpp));
    } else {
        EXPECT_FLOAT_EQ(tga.RleRatio, 1.0f);
    }
}

// The last entry passes although its descriptor is 32, because only 32-bit files must have the
// value 8 there.
INSTANTIATE_TEST_SUITE_P(Supported, TgaKinds,
                         ::testing::Values(Kind{2, 24, 0}, Kind{2, 32, 8}, Kind{10, 24, 0}, Kind{10, 32, 8},
                                           Kind{2, 24, 32}),
                         KindParamName);

class TgaRefused : public TgaTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(TgaRefused, FailsAndResets) {
    const Kind k = GetParam();
    TgaSpec s{k.type, k.depth, k.descriptor, 2, 2, {}, RampPixels(4, k.depth == 32), {}};
    TgaFile tga;
    EXPECT_FALSE(tga.LoadTga(write(BuildTga(s))));
    // decode has already stored the width and depth when it refuses the file, so zeros here prove
    // that LoadTga reset the object afterwards.
    EXPECT_EQ(tga.Width, 0);
    EXPECT_EQ(tga.Format, 0);
    EXPECT_TRUE(tga.FileName.isEmpty());
    EXPECT_EQ(tga.Ending, TgaFile::StandardEnding());
}

// The first three fail on the type, the next two on the depth, and the last three because 32-bit
// files need a descriptor of exactly 8.
INSTANTIATE_TEST_SUITE_P(Kinds, TgaRefused,
                         ::testing::Values(Kind{1, 24, 0}, Kind{3, 24, 0}, Kind{9, 24, 0}, Kind{2, 16, 0},
                                           Kind{2, 8, 0}, Kind{2, 32, 40}, Kind{2, 32, 0}, Kind{10, 32, 0}),
                         KindParamName);

TEST_F(TgaTest, RefusesMissingAndTruncatedFiles) {
    TgaFile tga;
    EXPECT_FALSE(tga.LoadTga(dir.filePath(QStringLiteral("none.tga"))));
    // The body has 10 * 3 = 30 bytes where 48 are needed.
    TgaSpec s{2, 24, 0, 4, 4, {}, RampPixels(10, false), {}}; // 16 pixels needed
    EXPECT_FALSE(tga.LoadTga(write(BuildTga(s))));
    // Even one run packet takes 1 + 3 = 4 bytes, so the size check refuses this single byte before
    // any packet is read.
    TgaSpec rle{10, 24, 0, 4, 4, {}, QByteArray(1, char(200)), {}}; // run without its pixel
    EXPECT_FALSE(tga.LoadTga(write(BuildTga(rle), QStringLiteral("b.tga"))));
    // The length is given because the text contains zero bytes. The data ends inside the 18-byte
    // header, which marks the reader as failed.
    EXPECT_FALSE(tga.LoadTga(write(QByteArray("\x00\x00\x02", 3), QStringLiteral("c.tga"))));
}

// A header that promises far more pixels than the file holds is refused before any pixel map is
// made: a 65535 x 65535 map would take 17 GB.
TEST_F(TgaTest, RefusesSizesTheFileCannotHold) {
    TgaFile tga;
    TgaSpec raw{2, 32, 8, 65535, 65535, {}, RampPixels(4, true), {}};
    EXPECT_FALSE(tga.LoadTga(write(BuildTga(raw))));
    EXPECT_EQ(tga.Width, 0);
    QByteArray runs;
    for (int i = 0; i < 8; ++i)
        runs += QByteArray(1, char(255)) + RampPixels(1, true); // 8 runs of 128 pixels
    // These sizes need at least 33553409 packets of 5 bytes, about 168 million bytes, and the body
    // has 40.
    TgaSpec rle{10, 32, 8, 65535, 65535, {}, runs, {}};
    EXPECT_FALSE(tga.LoadTga(write(BuildTga(rle), QStringLiteral("b.tga"))));
    EXPECT_EQ(tga.Height, 0);
    // exactly enough runs for the pixels still loads
    TgaSpec fits{10, 32, 8, 32, 32, {}, runs, {}};
    ASSERT_TRUE(tga.LoadTga(write(BuildTga(fits), QStringLiteral("c.tga"))));
    EXPECT_EQ(tga.Width, 32);
}

TEST_F(TgaTest, TopLeftOriginIsIgnoredAndImageIsOpaque) {
    TgaSpec s{2, 24, 32, 1, 2, {}, RampPixels(2, false), {}};
    TgaFile tga;
    ASSERT_TRUE(tga.LoadTga(write(BuildTga(s))));
    // The whole descriptor byte is kept: 32 is the top-left origin bit, not a number of alpha
    // bits.
    EXPECT_EQ(tga.AlphaBits, 32);
    PixelMap m;
    tga.GetBits(m);
    EXPECT_EQ(m.at(2, 1).b, 10); // first file pixel still at the bottom
    EXPECT_EQ(m.at(1, 1).a, 255);
}

TEST_F(TgaTest, RunHeader128GivesOneCopy) {
    QByteArray body;
    body.append(char(128));
    body += QByteArray("\x01\x02\x03", 3);
    body.append(char(128));
    body += QByteArray("\x04\x05\x06", 3);
    TgaSpec s{10, 24, 0, 2, 1, {}, body, {}};
    TgaFile tga;
    ASSERT_TRUE(tga.LoadTga(write(BuildTga(s))));
    // The mask removes the alpha of 255 that 24-bit pixels receive on loading.
    EXPECT_EQ(tga.GetPixel(1, 1) & 0xffffff, 0x030201u);
    EXPECT_EQ(tga.GetPixel(2, 1) & 0xffffff, 0x060504u);
    EXPECT_TRUE(tga.Ending.isEmpty());
}

TEST_F(TgaTest, SaveAfterRleLoadWritesUncompressedCopy) {
    QByteArray body;
    body.append(char(130)); // 3 copies
    body += QByteArray("\x11\x22\x33\x44", 4);
    // A header of 0 is a literal packet of one pixel, which completes the 4 pixels of the 2 x 2
    // image.
    body.append(char(0));
    body += QByteArray("\x55\x66\x77\x88", 4);
    TgaSpec s{10, 32, 8, 2, 2, "id", body, TgaFile::StandardEnding()};
    TgaFile in;
    ASSERT_TRUE(in.LoadTga(write(BuildTga(s))));
    const QString out = dir.filePath(QStringLiteral("out.tga"));
    ASSERT_TRUE(in.SaveTga(out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_EQ(saved[2], char(2));
    // Header, comment, four 4-byte pixels and the footer add up to 62 bytes.
    EXPECT_EQ(saved.size(), 18 + 2 + 4 * 4 + 26);
    EXPECT_EQ(in.FileSize, saved.size());
    TgaFile back;
    ASSERT_TRUE(back.LoadTga(out));
    EXPECT_FALSE(back.Rle);
    // Comparing whole maps also compares row 0 and column 0, so those cells must match after the
    // round trip too.
    PixelMap a, b;
    in.GetBits(a);
    back.GetBits(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(back.Comment, QByteArray("id"));
    EXPECT_EQ(back.Ending, TgaFile::StandardEnding());
}

TEST(TgaFile, MemoryAndEnding) {
    TgaFile t;
    t.Width = 3;
    t.Height = 2;
    t.AlphaBits = 8;
    EXPECT_EQ(t.Memory(false), 24);
    // Counts the extra row and column: 4 * 3 * 4 = 48.
    EXPECT_EQ(t.Memory(true), 48);
    t.AlphaBits = 0;
    EXPECT_EQ(t.Memory(false), 18);
    const QByteArray e = TgaFile::StandardEnding();
    EXPECT_EQ(e.size(), 26);
    EXPECT_EQ(e.mid(8, 17), QByteArray("TRUEVISION-XFILE."));
    EXPECT_EQ(e.back(), '\0');
}

} // namespace
