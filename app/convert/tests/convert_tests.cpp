#include "TestSignal.h"

#include "sonvale/convert/Routes.h"

#include <gtest/gtest.h>

using namespace sonvale::convert;
using namespace sonvale::testing;

TEST(OutputName, UnderscoresUntilFree)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString in = folder + QStringLiteral("a.wav");
    WriteFile(in, "x");
    EXPECT_EQ(BuildOutputName(folder, in, QStringLiteral("wav")), folder + QStringLiteral("a_.wav"));
    WriteFile(folder + QStringLiteral("a_.wav"), "x");
    EXPECT_EQ(BuildOutputName(folder, in, QStringLiteral("wav")), folder + QStringLiteral("a__.wav"));
}
