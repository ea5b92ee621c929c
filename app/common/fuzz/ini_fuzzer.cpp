// Feeds arbitrary file contents to the INI reader and writer. Reads must stay
// within the length limit; a write must be read back as written and must leave
// every other probed value as it was.
#include "sonvale/common/Ini.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

// Section and key names to probe: real ones and one-letter ones the fuzzer finds quickly.
const char* const kSections[] = {"General", "s", "FreeDB"};
const char* const kKeys[] = {"OutPutPath", "k", "Server"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString ini =
        QDir::tempPath() + QStringLiteral("/sonvale-ini-fuzz-%1.ini").arg(qint64(::getpid()));
    {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString before[3][3];
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k) {
            before[s][k] =
                sonvale::ReadIniValue(QString::fromLatin1(kSections[s]), QString::fromLatin1(kKeys[k]), ini);
            if (before[s][k].toUtf8().size() > sonvale::kIniReadLimit)
                std::abort();
        }

    // The last byte picks the value to write and where.
    const int pick = size ? data[size - 1] : 0;
    const int ws = pick % 3, wk = (pick / 3) % 3;
    const QString value = QStringLiteral("新值 %1").arg(pick);
    sonvale::WriteIniValue(QString::fromLatin1(kSections[ws]), QString::fromLatin1(kKeys[wk]), value, ini);
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k) {
            const QString now =
                sonvale::ReadIniValue(QString::fromLatin1(kSections[s]), QString::fromLatin1(kKeys[k]), ini);
            if (s == ws && k == wk ? now != value : now != before[s][k])
                std::abort();
        }
    return 0;
}
