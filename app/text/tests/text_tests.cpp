/*
 * Checks how a Message turns into text and how the interface language is picked and installed. The
 * first tests compare against Chinese texts, and the PickLanguage table passes locale values as
 * arguments instead of setting the environment. The last two tests each build their own
 * QCoreApplication and an InEnglish object, which changes environment variables and the installed
 * language for the whole process. Its destructor puts the variables back and installs Chinese, so
 * the tests that expect Chinese texts don't depend on running first.
 */
#include "sonvale/text/InEnglish.h"
#include "sonvale/text/Language.h"
#include "sonvale/text/Text.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace sonvale {
namespace {

TEST(Text, RendersArgumentsNestedMessagesAndLists) {
    struct Case {
        Message message;
        const char* says;
    };
    // A nested message is rendered to its own text, which then fills one placeholder of the outer:
    // ChannelsMany with 6 gives "6 声道", placed between the rate and the bits. List joins its items
    // with "、". A default Message renders as empty text.
    const Case cases[] = {
        {{MessageCode::FileMissing, {QStringLiteral("/音乐/a.wav")}}, "文件不存在: /音乐/a.wav"},
        // An argument that looks like a placeholder is not filled again.
        {{MessageCode::FileWriteFailed, {QStringLiteral("/x/%2.mp3"), QStringLiteral("No space")}},
         "写入文件失败: /x/%2.mp3 (No space)"},
        {{MessageCode::AtSheetLine,
          {QStringLiteral("album.cue"), 7,
           Message(MessageCode::CueFileNotFound, {QStringLiteral("a.flac")})}},
         "album.cue 第 7 行: 找不到文件 a.flac"},
        {{MessageCode::DescribePcmWav, {44100, Message(MessageCode::ChannelsMany, {6}), 16}},
         "PCM WAV, 44100 Hz, 6 声道, 16 位"},
        {{MessageCode::ImageIsNotCdAudio,
          {Message(MessageCode::List,
                   {Message(MessageCode::FileRateChannels,
                            {QStringLiteral("a.flac"), 48000, Message(MessageCode::ChannelsStereo)}),
                    QStringLiteral("b.wav (22050 Hz)")})}},
         "光盘镜像不是CD音频格式: a.flac (48000 Hz, 立体声)、b.wav (22050 Hz)。抓取时转换为 44100 Hz 16 "
         "位立体声"},
        // Too few arguments leave the placeholder rather than crash.
        {{MessageCode::CueBadValue, {QStringLiteral("TITLE")}}, "无效的 TITLE: %2"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.message).toStdString(), c.says);
}

TEST(Text, AnExceptionSaysItsMessageOrItsOwnWords) {
    const MessageError e({MessageCode::ApeCorrupt, {3}}, 3);
    EXPECT_EQ(Text(e).toStdString(), "APE 文件已损坏，无法解码 (错误 3)");
    // With no Message to render, the what() text comes through unchanged.
    EXPECT_EQ(Text(std::runtime_error("disk on fire")).toStdString(), "disk on fire");
}

TEST(Language, TheSettingTheOptionOrTheLocaleChooses) {
    struct Case {
        const char* choice;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        // A reference, so what a row names must outlive the table.
        const QString& gives;
    };
    // An empty variable counts as unset and the next one is asked, but "C" is a value: with LC_ALL
    // "C" and LC_MESSAGES English, the search stops at "C" and gives Chinese. An empty choice acts
    // like "auto".
    const Case cases[] = {
        {"auto", "", "", "en_US.UTF-8", kEnglish},
        {"", "", "", "en_GB", kEnglish},
        {"auto", "", "", "zh_CN.UTF-8", kChinese},
        {"auto", "", "", "zh_TW.UTF-8", kChinese},
        // Nothing translated for these: the texts as written.
        {"auto", "", "", "fr_FR.UTF-8", kChinese},
        {"auto", "", "", "C.UTF-8", kChinese},
        {"auto", "", "", "", kChinese},
        // POSIX order: LC_ALL over LC_MESSAGES over LANG.
        {"auto", "", "en_US.UTF-8", "zh_CN.UTF-8", kEnglish},
        {"auto", "zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", kChinese},
        {"auto", "C", "en_US.UTF-8", "", kChinese},
        // A choice beats the locale; an unknown one gives Chinese rather than guessing.
        {"zh_CN", "", "", "en_US.UTF-8", kChinese},
        {"en", "", "", "zh_CN.UTF-8", kEnglish},
        {"EN", "", "", "", kEnglish},
        {"de", "", "", "en_US.UTF-8", kChinese},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickLanguage(QString::fromUtf8(c.choice), QString::fromUtf8(c.lcAll),
                               QString::fromUtf8(c.lcMessages), QString::fromUtf8(c.lang)),
                  c.gives)
            << c.choice << " / " << c.lcAll << " / " << c.lcMessages << " / " << c.lang;
}

TEST(Language, EnglishComesFromTheCatalogsAndChineseComesBack) {
    int argc = 1;
    // QCoreApplication keeps references to argc and argv, so these are declared before it and
    // outlive it.
    char name[] = "text_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // A Message holds a code and arguments, not finished text, so this one object can be rendered
    // in both languages below.
    const Message error{MessageCode::TitleError};
    const Message failed{MessageCode::TrackUnreadable, {QStringLiteral("3"), QStringLiteral("EIO")}};
    {
        // The inner block ends this object's life before the Chinese checks that follow.
        testing::InEnglish english;
        ASSERT_TRUE(english.installed()) << "no catalogs in " SONVALE_TEST_BIN_DIR "/translations";
        EXPECT_EQ(InstalledLanguage(), kEnglish);
        EXPECT_EQ(Text(error).toStdString(), "Error");
        // The exact wording is left open: both arguments must appear and the Chinese word for
        // track must not.
        const QString words = Text(failed);
        EXPECT_TRUE(words.contains(QLatin1String("3")) && words.contains(QLatin1String("EIO")))
            << words.toStdString();
        EXPECT_FALSE(words.contains(QStringLiteral("音轨"))) << words.toStdString();
    }
    EXPECT_EQ(InstalledLanguage(), kChinese);
    EXPECT_EQ(Text(error).toStdString(), "错误");
    // A folder without catalogs leaves the texts Chinese and says so.
    EXPECT_FALSE(InstallLanguage(kEnglish, QStringLiteral("/nonexistent/")));
    EXPECT_EQ(Text(error).toStdString(), "错误");
    // Later tests start from Chinese whatever state the failed install left.
    InstallLanguage(kChinese);
}

TEST(Language, EveryMessageReadsInEnglishWholeWhenAssembled) {
    int argc = 1;
    char name[] = "text_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Declared after app, so it is destroyed while the application still exists.
    testing::InEnglish english;
    ASSERT_TRUE(english.installed()) << "no catalogs in " SONVALE_TEST_BIN_DIR "/translations";
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    // RecordFormatNotForRecording is the last code.
    for (int c = 0; c <= int(MessageCode::RecordFormatNotForRecording); ++c) {
        // The arguments are plain numbers, so a Han character can only come from the message's own
        // text. A code added after the loop's bound goes untested until the bound moves.
        const Message m{MessageCode(c), {1, 2, 3, 4, 5}};
        const QString words = Text(m);
        EXPECT_FALSE(words.contains(han)) << "code " << c << ": " << words.toStdString();
    }
    // Pieces put together: the list separator and the nested messages are English too.
    const Message notCdAudio{MessageCode::ImageIsNotCdAudio,
                             {Message(MessageCode::List, {Message(MessageCode::FileRateChannels,
                                                                  {QStringLiteral("a.flac"), 48000,
                                                                   Message(MessageCode::ChannelsStereo)}),
                                                          QStringLiteral("b.wav (22050 Hz)")})}};
    EXPECT_EQ(Text(notCdAudio).toStdString(),
              "The disc image is not in CD audio format: a.flac (48000 Hz, stereo), b.wav (22050 Hz). It "
              "is converted to 44100 Hz 16-bit stereo while ripping");
    const Message flac{MessageCode::DescribeFlac,
                       {Message(MessageCode::SameAsSource), Message(MessageCode::ChannelsMany, {6}),
                        Message(MessageCode::SampleBits, {24}), 5}};
    // ChannelsMany with 6 gives "6 channels", SampleBits with 24 gives "24-bit", and the bare 5
    // fills the compression level.
    EXPECT_EQ(Text(flac).toStdString(),
              "FLAC (lossless), same as source, 6 channels, 24-bit, compression level 5");
}

} // namespace
} // namespace sonvale
