// The plug-in manager loading the real WAV writer from a plug-in folder.
#include "sonvale/text/Text.h"
#include <sonvale/ripper/PluginManager.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace sonvale;

namespace {
QString PluginFolder() {
    return QStringLiteral(SONVALE_TEST_BIN_DIR "/plugins/");
}

// Stands in for the message box of the host: texts and icons are appended together, so the same
// index in both lists belongs to one message.
struct Recorder {
    QStringList texts;
    std::vector<MessageIcon> icons;
    MessageFn fn() {
        // The function keeps a pointer to this Recorder, so the Recorder has to outlive the
        // manager. Each test declares it first for that reason.
        return [this](MessageIcon icon, const Message& text, const Message&) {
            icons.push_back(icon);
            texts << Text(text);
        };
    }
};
} // namespace

TEST(PluginManager, RegistersTheWavWriterOncePerProgId) {
    Recorder rec;
    cPluginManager m(PluginFolder(), rec.fn());
    EXPECT_EQ(m.WaveWriter(), nullptr);
    ASSERT_TRUE(m.AddPlugin(kWavWriterProgId)) << rec.texts.join(u'\n').toStdString();
    ASSERT_TRUE(m.AddPlugin(kWavWriterProgId));
    // Adding the same ProgId again succeeds and is counted as a ProgId, but the plug-in itself is
    // not taken twice: one plug-in, two ProgIds.
    EXPECT_EQ(m.PluginCount(), 1);
    EXPECT_EQ(m.ProgIdCount(), 2);
    EXPECT_EQ(m.PluginProgId(2), kWavWriterProgId);
    EXPECT_TRUE(rec.texts.isEmpty());

    // Indexes count from 1. With one plug-in, 0 and 2 are both out of range and give null below.
    m.SetSelectedPluginIndex(1);
    ASSERT_NE(m.WaveWriter(), nullptr);
    EXPECT_EQ(m.WaveWriter()->FileExtension(), "wav");
    ASSERT_NE(m.PluginInformation(), nullptr);
    EXPECT_EQ(m.PluginInformation()->PluginName("en-us"), "Wave File Output Plugin");
    EXPECT_EQ(m.PluginInformationByIndex(0), nullptr);
    EXPECT_EQ(m.PluginInformationByIndex(2), nullptr);
    EXPECT_TRUE(rec.texts.isEmpty()) << "no message for an index out of range";

    // Errors raised inside the plug-in reach the host by type.
    try {
        // No output file has been opened, so the write has to fail.
        m.WaveWriter()->WriteWavData("abcd", 4);
        FAIL() << "no error";
    } catch (const PluginError& e) {
        EXPECT_EQ(e.number(), 29605);
    }
}

TEST(PluginManager, RefusesWhatIsNotAPluginInItsFolder) {
    Recorder rec;
    cPluginManager m(PluginFolder(), rec.fn());
    const QString notRegistered = QStringLiteral("无法创建对象的实例 '%1'\n\n对象可能未被注册");
    // In turn: a missing library, a missing class in a real library, a path that leads back into
    // the folder, an absolute path, and an id without a dot. Each gets the same message.
    const QStringList bad{QStringLiteral("NoSuchLibrary.cClass"),
                          QStringLiteral("TarvoWaveDataWriter.cNoSuchClass"),
                          QStringLiteral("../plugins/TarvoWaveDataWriter.cWavFileDataWriter"),
                          QStringLiteral("/usr/lib/libc.cWavFileDataWriter"), QStringLiteral("NoDot")};
    for (const QString& id : bad) {
        EXPECT_FALSE(m.AddPlugin(id)) << id.toStdString();
        ASSERT_FALSE(rec.texts.isEmpty());
        EXPECT_EQ(rec.texts.back(), notRegistered.arg(id));
        EXPECT_EQ(rec.icons.back(), MessageIcon::Information);
    }
    EXPECT_EQ(m.PluginCount(), 0);
    EXPECT_EQ(m.ProgIdCount(), 0);

    // A library of the same name outside the plug-in folder is never found.
    QTemporaryDir other;
    // The folder is empty, so a ProgId that loads elsewhere must fail here.
    cPluginManager elsewhere(other.path(), rec.fn());
    EXPECT_FALSE(elsewhere.AddPlugin(kWavWriterProgId));
}
