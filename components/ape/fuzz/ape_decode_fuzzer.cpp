// Feeds arbitrary bytes to the APE decoder: it must answer with a result code,
// never crash, read out of bounds or allocate without limit.
#include "sonvale/apelib/ApeLib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> wav;
    // Real files may claim far more audio than a fuzz run should spend time on.
    // Frames first without the MD5 (which would turn away nearly every mutation),
    // then the whole verification path.
    const int rc = sonvale::apelib::DecodeMemory(data, size, &wav, false, 1u << 20);
    if (rc == sonvale::apelib::kSuccess)
        sonvale::apelib::DecodeMemory(data, size, nullptr, true, 1u << 20);
    return 0;
}
