#include "sonvale/text/Text.h"

#include <gtest/gtest.h>

namespace sonvale {
namespace {

TEST(Text, RendersArgumentsNestedMessagesAndLists) {
    struct Case {
        Message message;
        const char* says;
    };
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
    EXPECT_EQ(Text(std::runtime_error("disk on fire")).toStdString(), "disk on fire");
}

} // namespace
} // namespace sonvale
