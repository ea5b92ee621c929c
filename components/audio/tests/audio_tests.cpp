#include "TestSignal.h"

#include "sonvale/audio/AudioFile.h"

#include <gtest/gtest.h>

using namespace sonvale::audio;
using namespace sonvale::testing;

TEST(AudioReader, ReadsGeneratedWavExactly)
{
    QTemporaryDir dir;
    const auto tone = Tone(22050, 2, 1.0);
    const QString in = dir.filePath(QStringLiteral("in.wav"));
    WriteFile(in, WavBytes(tone, 22050, 2));
    AudioFile r;
    r.OpenRead(in);
    EXPECT_EQ(r.Format().SampleRate, 22050);
    EXPECT_EQ(r.Format().Channels, 2);
    EXPECT_EQ(r.Format().Length, 22050);
    QByteArray all;
    for (QByteArray b = r.ReadBlock(4000); !b.isEmpty(); b = r.ReadBlock(4000))
        all += b;
    EXPECT_EQ(r.Format().Position, r.Format().Length);
    ASSERT_EQ(all.size(), qsizetype(tone.size() * 2));
    EXPECT_EQ(0, std::memcmp(all.constData(), tone.data(), tone.size() * 2));
}
