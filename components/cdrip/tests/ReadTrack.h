#pragma once
// A track read through CdTrackReader as the ripper reads it: whole sectors,
// up to 100 percent.
#include <sonvale/cdrip/CdRip.h>

#include <gtest/gtest.h>

#include <QByteArray>

namespace sonvale::testing {

// The track's bytes; lastPercent, when given, gets the percent the reader
// showed after its last block.
inline QByteArray ReadTrack(const cdrip::CdTocEntry& entry, int* lastPercent = nullptr) {
    cdrip::CdTrackReader reader;
    reader.SetEntry(entry);
    if (!reader.Start())
        return {};
    QByteArray all;
    while (reader.ReadNext()) {
        EXPECT_EQ(reader.BlockBytes() % cdrip::kBytesPerSector, 0);
        all.append(static_cast<const char*>(reader.BlockAddress()), reader.BlockBytes());
        if (lastPercent)
            *lastPercent = reader.PercentDone();
    }
    EXPECT_EQ(reader.PercentDone(), 100);
    reader.Stop();
    return all;
}

} // namespace sonvale::testing
