// Feeds arbitrary server replies to the "cddb query" parser: every accessor must
// answer for every index, and the status line must stay printable and short.
#include <sonvale/ripper/FreeDb.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using sonvale::cFreeDbQueryResponse;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const cFreeDbQueryResponse q(reply);
    const int n = q.MatchCount();
    if (n < 0 || q.ReturnCodeDescription().isEmpty())
        std::abort();
    if (q.StatusLine().size() > 201)
        std::abort();
    for (const QChar c : q.StatusLine())
        if (c.unicode() < 32 || c.unicode() == 127)
            std::abort();
    for (int i = 0; i <= n + 1; ++i) {
        const QString title = q.DiscTitle(i);
        const QString artist = q.Artist(i);
        const QString album = q.Title(i);
        // Artist and album are the two halves of the disc title around " / ".
        if (!artist.isEmpty() || title.contains(QLatin1String(" / "))) {
            if (artist + QLatin1String(" / ") + album != title)
                std::abort();
        } else if (album != title) {
            std::abort();
        }
        if ((i == 0 || i > n) && !(q.Category(i).isEmpty() && q.DiscID(i).isEmpty() && title.isEmpty()))
            std::abort();
        // The category and disc id go into the read command: they never hold a space.
        if (q.Category(i).contains(u' ') || q.DiscID(i).contains(u' '))
            std::abort();
    }
    return 0;
}
