// Feeds arbitrary server replies to the "cddb read" parser: indexes stay on the
// disc, every accessor answers for every index.
#include <sonvale/ripper/FreeDb.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using sonvale::cFreeDbReadResponse;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const cFreeDbReadResponse r(reply);
    const int n = r.TrackCount();
    if (n < 0 || n > 1000 || r.ReturnCodeDescription().isEmpty())
        std::abort();
    if (r.ReturnCode() != 210 && n != 0)
        std::abort();
    qsizetype total = 0;
    for (int i = 0; i <= n + 1; ++i) {
        total += r.Title(i).size() + r.ExtendedInfo(i).size();
        if ((i == 0 || i > n) && !(r.Title(i).isEmpty() && r.ExtendedInfo(i).isEmpty()))
            std::abort();
    }
    // Nothing parsed is longer than the reply it came from.
    total += r.ExtendedDiskInfo().size() + r.PlayOrder().size() + r.Comments().size();
    if (total > reply.size() * 2 + 16)
        std::abort();
    return 0;
}
