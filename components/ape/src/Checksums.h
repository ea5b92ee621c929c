#pragma once
// CRC-32 (zlib's) and MD5, as the APE format uses them.
#include <array>
#include <cstddef>
#include <cstdint>

namespace sonvale::apelib::detail {

// Running zlib CRC-32: start with Crc32Update(0xFFFFFFFF, ...), finish with ^ 0xFFFFFFFF.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

class Md5 {
public:
    Md5();
    void Update(const std::uint8_t* data, std::size_t size);
    std::array<std::uint8_t, 16> Final();

private:
    void Block(const std::uint8_t* p);
    std::uint32_t state_[4];
    std::uint64_t length_ = 0;
    std::uint8_t buffer_[64];
    std::size_t used_ = 0;
};

} // namespace sonvale::apelib::detail
