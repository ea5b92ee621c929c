#pragma once
// CRC-32 with the zlib polynomial: the copy and test reads' sums and PNG chunks.
#include <array>
#include <cstddef>
#include <cstdint>

namespace sonvale {

// Continues crc (0 to start) over n bytes.
inline uint32_t Crc32(uint32_t crc, const unsigned char* p, size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace sonvale
