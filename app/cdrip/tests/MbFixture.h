#pragma once
// Answers of the MusicBrainz fixture server and the smallest cover it serves.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace sonvale::testing {

// A recorded answer with the disc id the test's image has.
inline QByteArray MbFixture(const char* name, const QString& discId) {
    QFile f(QStringLiteral(SONVALE_MB_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().replace("@DISCID@", discId.toLatin1());
}

// The smallest JPEG the cover check takes whole: markers, a scan, its end.
inline const QByteArray kTinyJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000"
                                                        "ffda0008010100003f00"
                                                        "0102030405ffd9");

} // namespace sonvale::testing
