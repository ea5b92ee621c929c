/*
 * Turns a message code and its arguments into a sentence in the interface language. Words maps the
 * code to a Chinese pattern, Text has Qt translate that pattern and then fills in its numbered
 * places, and ArgText supplies each argument, calling Text again when the argument is itself a
 * message. Translation happens at the moment of the call, so a message made before a change of
 * language is worded in the new one. The exception overload feeds a MessageError into the same
 * path.
 */
#include "sonvale/text/Text.h"

#include <QCoreApplication>

namespace sonvale {

namespace {

// The words of one code, with %1, %2... for its arguments.
const char* Words(MessageCode code) {
    // QT_TRANSLATE_NOOP returns its literal unchanged and only marks it for Qt's lupdate tool. The
    // literal is the key into the catalogs under the context "Text", so editing a Chinese text
    // here makes its old translation miss, and the user sees Chinese until the catalogs follow. A
    // translation may reorder the numbered places but must keep their numbers, since callers pass
    // arguments by position.
    switch (code) {
    case MessageCode::None:
        return "";
    // Carries words that are already complete. It needs its argument: without one, the user would
    // see the bare "%1".
    case MessageCode::Verbatim:
    case MessageCode::List:
        return "%1";
    case MessageCode::TitleError:
        return QT_TRANSLATE_NOOP("Text", "错误");
    case MessageCode::TitleNote:
        return QT_TRANSLATE_NOOP("Text", "提示");
    case MessageCode::TitleDone:
        return QT_TRANSLATE_NOOP("Text", "成功完成");
    case MessageCode::TitleReminder:
        return QT_TRANSLATE_NOOP("Text", "提醒");
    // The order is error number, description, output file. The last line is fixed advice and takes
    // nothing from the caller.
    case MessageCode::ConversionFailedDetail:
        return QT_TRANSLATE_NOOP("Text",
                                 "转换过程发证错误。\n错误编码：%1\n错误描述：%2\n\n发生错误的输出文件：%3\n"
                                 "您的输入文件可能编码错误或不完整。");
    // Same words and argument order as ConversionFailedDetail, but with carriage returns for line
    // breaks. As the literal is the key, the two need separate catalog entries, and a change to
    // one wording does not reach the other.
    case MessageCode::DietConversionFailedDetail:
        return QT_TRANSLATE_NOOP("Text",
                                 "转换过程发证错误。\r错误编码：%1\r错误描述：%2\r\r发生错误的输出文件：%3\r"
                                 "您的输入文件可能编码错误或不完整。");
    case MessageCode::OutputFolderCreateFailed:
        return QT_TRANSLATE_NOOP("Text", "无法创建输出文件夹: %1");
    case MessageCode::RipNoTracks:
        return QT_TRANSLATE_NOOP("Text", "没有可供您抓取的音轨");
    case MessageCode::RipNoWriter:
        return QT_TRANSLATE_NOOP("Text", "没有可用的写入插件，无法抓取");
    case MessageCode::RipNothingSelected:
        return QT_TRANSLATE_NOOP("Text", "您还没有选择要抓取的音轨");
    case MessageCode::RipSetupFailed:
        return QT_TRANSLATE_NOOP("Text", "在抓取音轨的过程中出现错误: %1");
    case MessageCode::ApeUnavailable:
        return QT_TRANSLATE_NOOP("Text", "APE 格式不可用 (APE not available)");
    case MessageCode::TrackNotOnDisc:
        return QT_TRANSLATE_NOOP("Text", "光盘上没有音轨 %1");
    // The reason in %2 can be a nested message, which ArgText words in the same language before it
    // is put in.
    case MessageCode::TrackUnreadable:
        return QT_TRANSLATE_NOOP("Text", "无法读取音轨 %1：%2");
    case MessageCode::RipReadFailed:
        return QT_TRANSLATE_NOOP("Text", "抓取音轨时发生错误： %1");
    case MessageCode::RipConvertFailed:
        return QT_TRANSLATE_NOOP("Text", "转换音轨时发生错误： %1");
    case MessageCode::FolderCreateFailed:
        return QT_TRANSLATE_NOOP("Text", "无法创建文件夹 %1");
    case MessageCode::OutputOutsideFolder:
        return QT_TRANSLATE_NOOP("Text", "输出文件不在输出目录中: %1");
    // For callers with no reason to give; FileCreateFailed has a second place for one.
    case MessageCode::FileCreateFailedPlain:
        return QT_TRANSLATE_NOOP("Text", "无法创建文件 %1");
    // Nothing but punctuation, yet marked for translation, so that a language can choose other
    // brackets or another order.
    case MessageCode::AboutFile:
        return QT_TRANSLATE_NOOP("Text", "%1 (%2)");
    // Track, position in the run, total, target path. Arguments 7, 2 and 5 read as track 7, the
    // second of 5, so the track number and the position must not be mixed up.
    case MessageCode::RipReading:
        return QT_TRANSLATE_NOOP("Text", "正在抓取 音轨%1 (当前 %2 总共 %3) 到\n%4...");
    // Takes the same four arguments in the same order as RipReading, so only the code differs
    // between a test pass and the real one.
    case MessageCode::RipTesting:
        return QT_TRANSLATE_NOOP("Text", "正在测试读取 音轨%1 (当前 %2 总共 %3)，之后抓取到\n%4...");
    // %2 is the number of the read now going on, not a count of mismatches: 3 reads as "the third
    // read".
    case MessageCode::RipRereading:
        return QT_TRANSLATE_NOOP("Text", "音轨%1 两次读取不一致，正在第 %2 次读取...");
    // The text promises that the file was kept and that the log mentions the problem, so it fits
    // only where both are true.
    case MessageCode::RipCopyDiffers:
        return QT_TRANSLATE_NOOP("Text", "音轨%1 多次读取的结果始终不一致：文件已保留，日志中已注明");
    // %1 stands for one or more tracks. A nested List message suits it: tracks 3 and 5 come out as
    // "3、5" in Chinese.
    case MessageCode::RipNotExact:
        return QT_TRANSLATE_NOOP("Text", "以下音轨不是精确的复制（有跳过的扇区或多次读取不一致）：%1");
    case MessageCode::RipNotAccurate:
        return QT_TRANSLATE_NOOP("Text", "以下音轨与 AccurateRip 数据库不符：%1");
    case MessageCode::RipReportWriteFailed:
        return QT_TRANSLATE_NOOP("Text", "无法写入 %1");
    case MessageCode::RipTrackDone:
        return QT_TRANSLATE_NOOP("Text", "已经完成 %1");
    case MessageCode::Cancelled:
        return QT_TRANSLATE_NOOP("Text", "已取消");
    // The total comes before the current number here, the reverse of RipReading. With 10 in %2 and
    // 3 in %3 it reads "total 10, current 3"; swapped arguments would still look plausible.
    case MessageCode::DietWorking:
        return QT_TRANSLATE_NOOP("Text", "正在减肥文件%1 (总共 %2 当前 %3)\r到文件 %4");
    case MessageCode::DietAllDone:
        return QT_TRANSLATE_NOOP("Text", "全部减肥完成。");
    case MessageCode::TagsNotKept:
        return QT_TRANSLATE_NOOP("Text", "%1 格式不能保存标签和封面，源文件的标签和封面未写入这些输出文件。");
    case MessageCode::DietKept:
        return QT_TRANSLATE_NOOP("Text", "未减肥：减肥后不会变小，保留原文件");
    // This text and the two other count texts below end in a full stop, so they can be set into a
    // heading as whole sentences.
    case MessageCode::DietKeptCount:
        return QT_TRANSLATE_NOOP("Text", "其中 %1 个保留原样（减肥后不会变小）。");
    case MessageCode::DietSkipped:
        return QT_TRANSLATE_NOOP("Text", "已跳过：输出文件已存在");
    case MessageCode::DietSkippedCount:
        return QT_TRANSLATE_NOOP("Text", "%1 个文件已跳过（输出文件已存在）。");
    // For a run with both kinds, kept files first: 2 and 1 mean two kept and one skipped.
    case MessageCode::DietKeptSkippedCount:
        return QT_TRANSLATE_NOOP("Text",
                                 "其中 %1 个保留原样（减肥后不会变小）；%2 个文件已跳过（输出文件已存在）。");
    case MessageCode::DietCancelledTitle:
        return QT_TRANSLATE_NOOP("Text", "减肥已取消");
    // %2 is a place for a whole sentence, not a number. No punctuation follows it, so what goes in
    // must bring its own full stop, as DietKeptCount does, or be empty.
    case MessageCode::DietCancelledHeading:
        return QT_TRANSLATE_NOOP("Text", "减肥已取消，取消前完成了 %1 个文件。%2结果如下：");
    case MessageCode::DietEndedTitle:
        return QT_TRANSLATE_NOOP("Text", "减肥结束");
    // Finished files, failed files, then the optional sentence, which moves to %3 here. With 8, 2
    // and an empty third argument, the words for the result list follow straight after the failure
    // count.
    case MessageCode::DietEndedHeading:
        return QT_TRANSLATE_NOOP("Text", "减肥结束：%1 个文件完成，%2 个文件失败。%3结果如下：");
    case MessageCode::DietDoneTitle:
        return QT_TRANSLATE_NOOP("Text", "减肥成功！");
    // No counts are shown, so the optional sentence is %1. Reusing the argument list of
    // DietEndedHeading would put a number in its place.
    case MessageCode::DietDoneHeading:
        return QT_TRANSLATE_NOOP("Text", "恭喜！减肥成功完成。%1结果如下：");
    case MessageCode::DietCaption:
        return QT_TRANSLATE_NOOP("Text", "Sonvale 5.0 - 音乐减肥");
    case MessageCode::CopyFailed:
        return QT_TRANSLATE_NOOP("Text", "无法复制文件到 %1");
    case MessageCode::ImageMissing:
        return QT_TRANSLATE_NOOP("Text", "找不到光盘镜像 %1");
    case MessageCode::NoDrivesOrImages:
        return QT_TRANSLATE_NOOP("Text", "没有找到光驱，也没有在 cdrip.ini 中登记光盘镜像");
    // The number asked for comes first, then how many drives there are: 3 and 2 read as "no drive
    // number 3 (2 in all)".
    case MessageCode::NoSuchDrive:
        return QT_TRANSLATE_NOOP("Text", "没有第 %1 个光驱（共 %2 个）");
    // The quotes belong to the pattern, so the object's name is passed without them.
    case MessageCode::PluginNotCreated:
        return QT_TRANSLATE_NOOP("Text", "无法创建对象的实例 '%1'\n\n对象可能未被注册");
    case MessageCode::PluginNotAWriter:
        return QT_TRANSLATE_NOOP("Text", "指定的对象并不是一个正确插件");
    case MessageCode::ApeInputMissing:
        return QT_TRANSLATE_NOOP("Text", "输入文件没找到.");
    case MessageCode::ApeOutputExists:
        return QT_TRANSLATE_NOOP("Text", "输出文件已经存在.");
    case MessageCode::ApeBadLevel:
        return QT_TRANSLATE_NOOP("Text", "不正确的压缩等级");
    case MessageCode::TypeMismatch:
        return QT_TRANSLATE_NOOP("Text", "类型不匹配");
    case MessageCode::Overflow:
        return QT_TRANSLATE_NOOP("Text", "溢出");
    case MessageCode::ApeCodecUnavailable:
        return QT_TRANSLATE_NOOP("Text", "APE 编解码器不可用 (APE not available)");
    case MessageCode::ApeCompressFailed:
        return QT_TRANSLATE_NOOP("Text", "APE压缩过程错误: %1");
    case MessageCode::ApeDecompressFailed:
        return QT_TRANSLATE_NOOP("Text", "APE解压过程错误: %1");
    case MessageCode::RipAllDone:

        return QT_TRANSLATE_NOOP("Text", "全部抓取成功完成");
    // Successes first, then failures: 9 and 1 read as nine tracks ripped and one failed.
    case MessageCode::RipEnded:
        return QT_TRANSLATE_NOOP("Text", "抓取结束：%1 个音轨成功，%2 个音轨失败");
    case MessageCode::FileMissing:

        return QT_TRANSLATE_NOOP("Text", "文件不存在: %1");
    case MessageCode::FileEmpty:
        return QT_TRANSLATE_NOOP("Text", "文件为空 (0 字节): %1");
    // This and the other file errors with two places take the file first and the reason second, in
    // brackets.
    case MessageCode::FileOpenFailed:
        return QT_TRANSLATE_NOOP("Text", "无法打开文件: %1 (%2)");
    case MessageCode::FileCreateFailed:
        return QT_TRANSLATE_NOOP("Text", "无法创建输出文件: %1 (%2)");
    case MessageCode::FileWriteFailed:
        return QT_TRANSLATE_NOOP("Text", "写入文件失败: %1 (%2)");
    case MessageCode::FileWriteClosed:
        return QT_TRANSLATE_NOOP("Text", "写入已关闭的文件: %1");
    // A pattern of its own for a file whose name is not known; FileWriteClosed with an empty name
    // would end in a bare colon.
    case MessageCode::FileWriteClosedNoName:
        return QT_TRANSLATE_NOOP("Text", "写入已关闭的文件");
    case MessageCode::FileHeaderWriteFailed:
        return QT_TRANSLATE_NOOP("Text", "写入文件头失败: %1 (%2)");
    case MessageCode::NoFileOpenForReading:
        return QT_TRANSLATE_NOOP("Text", "没有打开要读取的文件");
    case MessageCode::NoFileCreatedForWriting:
        return QT_TRANSLATE_NOOP("Text", "没有创建要写入的文件");
    case MessageCode::OutOfMemory:
        return QT_TRANSLATE_NOOP("Text", "内存不足");
    case MessageCode::AudioUnrecognised:
        return QT_TRANSLATE_NOOP("Text", "无法识别的音频文件: %1 (%2)");
    case MessageCode::AudioFormatInfoUnreadable:
        return QT_TRANSLATE_NOOP("Text", "无法读取文件的格式信息: %1 (%2)");
    case MessageCode::NoAudioStream:
        return QT_TRANSLATE_NOOP("Text", "文件中没有可解码的音频: %1");
    case MessageCode::AudioFormatUnknown:
        return QT_TRANSLATE_NOOP("Text", "无法识别的音频格式: %1");
    case MessageCode::DecoderOpenFailed:
        return QT_TRANSLATE_NOOP("Text", "无法打开解码器: %1 (%2)");
    case MessageCode::AudioTruncated:
        return QT_TRANSLATE_NOOP("Text", "文件不完整: 音频数据比文件头声明的短 (%1 / %2 帧)");
    case MessageCode::SampleConverterFailed:
        return QT_TRANSLATE_NOOP("Text", "无法初始化音频格式转换");
    case MessageCode::NoDecodableAudio:
        return QT_TRANSLATE_NOOP("Text", "文件中没有可解码的音频数据: %1");
    case MessageCode::NoDecodableAudioBecause:
        return QT_TRANSLATE_NOOP("Text", "文件中没有可解码的音频数据: %1 (%2)");
    // The reason is written into the pattern, so it is translated with the rest.
    // NoDecodableAudioBecause takes a reason from the caller instead.
    case MessageCode::NoDecodableAudioCorrupt:
        return QT_TRANSLATE_NOOP("Text", "文件中没有可解码的音频数据: %1 (数据损坏)");
    case MessageCode::ResamplerInitFailed:
        return QT_TRANSLATE_NOOP("Text", "无法初始化重采样: %1");
    case MessageCode::ResampleFailed:
        return QT_TRANSLATE_NOOP("Text", "重采样失败: %1");
    case MessageCode::ApeCorrupt:
        return QT_TRANSLATE_NOOP("Text", "APE 文件已损坏，无法解码 (错误 %1)");
    case MessageCode::NoAcmFormatChosen:
        return QT_TRANSLATE_NOOP("Text", "没有选择 ACM 格式");
    case MessageCode::UnknownOutputFormatCode:
        return QT_TRANSLATE_NOOP("Text", "未知的输出格式代码 %1");
    case MessageCode::UnknownOutputFormat:
        return QT_TRANSLATE_NOOP("Text", "未知的输出格式 %1");
    case MessageCode::WmaProfileMissing:
        return QT_TRANSLATE_NOOP("Text", "没有第 %1 号 WMA 配置 (共 %2 个)");
    case MessageCode::DescribeApe:
        return QT_TRANSLATE_NOOP("Text", "Monkey's Audio (APE), 压缩级别 %1");
    // The pattern gives the first three places no units, so they must arrive as finished words.
    // SampleBits with 16, for example, gives "16 位".
    case MessageCode::DescribeFlac:
        return QT_TRANSLATE_NOOP("Text", "FLAC (无损), %1, %2, %3, 压缩级别 %4");
    // The rate is fixed in the text and is not an argument. %1 is a bare number, while %2 and %3
    // can take words such as those of OpusVbr and OpusAudio.
    case MessageCode::DescribeOpus:
        return QT_TRANSLATE_NOOP("Text", "Opus, 48000 Hz, %1 kbit/s, %2, %3");
    case MessageCode::OpusVbr:
        return QT_TRANSLATE_NOOP("Text", "VBR");
    case MessageCode::OpusConstrainedVbr:
        return QT_TRANSLATE_NOOP("Text", "受限VBR");
    case MessageCode::OpusCbr:
        return QT_TRANSLATE_NOOP("Text", "CBR");
    case MessageCode::OpusAudio:
        return QT_TRANSLATE_NOOP("Text", "音乐");
    case MessageCode::OpusVoip:
        return QT_TRANSLATE_NOOP("Text", "语音");
    case MessageCode::OpusEncoderRefused:
        return QT_TRANSLATE_NOOP("Text", "Opus 编码器不接受 %1 Hz, %2 声道 (%3)");
    case MessageCode::OpusEncodeFailed:
        return QT_TRANSLATE_NOOP("Text", "Opus 编码失败 (%1)");
    case MessageCode::SameAsSource:
        return QT_TRANSLATE_NOOP("Text", "同源文件");
    case MessageCode::SampleBits:
        return QT_TRANSLATE_NOOP("Text", "%1 位");
    // The units are in the pattern, so the arguments are bare numbers, such as 44100, 2 and 16.
    case MessageCode::FlacEncoderRefused:
        return QT_TRANSLATE_NOOP("Text", "FLAC 编码器不接受 %1 Hz, %2 声道, %3 位");
    case MessageCode::FlacEncodeFailed:
        return QT_TRANSLATE_NOOP("Text", "FLAC 编码失败 (%1)");
    case MessageCode::Mp3EncoderInitFailed:

        return QT_TRANSLATE_NOOP("Text", "无法初始化 MP3 编码器");
    case MessageCode::Mp3EncoderRefused:
        return QT_TRANSLATE_NOOP("Text", "MP3 编码器不接受这组参数 (%1 Hz, %2 kbit/s)");
    case MessageCode::Mp3EncodeFailed:
        return QT_TRANSLATE_NOOP("Text", "MP3 编码失败 (%1)");
    case MessageCode::OggEncoderRefused:
        return QT_TRANSLATE_NOOP("Text", "Ogg Vorbis 编码器不接受这组参数 (%1 Hz, %2 kbit/s)");
    case MessageCode::AmrEncoderInitFailed:
        return QT_TRANSLATE_NOOP("Text", "无法初始化 AMR 编码器");
    case MessageCode::AmrEncodeFailed:
        return QT_TRANSLATE_NOOP("Text", "AMR 编码失败");
    case MessageCode::EncoderMissing:
        return QT_TRANSLATE_NOOP("Text", "本机没有编码器 %1");
    case MessageCode::MuxerCreateFailed:
        return QT_TRANSLATE_NOOP("Text", "无法创建输出容器 %1 (%2)");
    // Encoder, rate, channels, bit rate, reason. No pattern here goes beyond %5, well inside the
    // single digit that Text can read.
    case MessageCode::EncoderRefused:
        return QT_TRANSLATE_NOOP("Text", "编码器 %1 不接受这组参数 (%2 Hz, %3 声道, %4 kbit/s): %5");
    case MessageCode::EncodeFailed:
        return QT_TRANSLATE_NOOP("Text", "编码失败: %1");
    case MessageCode::WmaProfileFileUnreadable:
        return QT_TRANSLATE_NOOP("Text", "无法读取 WMA 配置文件: %1 (%2)");
    case MessageCode::WmaProfileFileEmpty:
        return QT_TRANSLATE_NOOP("Text", "WMA 配置文件中没有可用的配置: %1");
    case MessageCode::WmaProfileListEmpty:
        return QT_TRANSLATE_NOOP("Text", "WMA 配置列表是空的");
    case MessageCode::NoWmaFileCreated:
        return QT_TRANSLATE_NOOP("Text", "没有创建要写入的 WMA 文件");
    // Two codes share one literal and therefore one catalog entry. A language that needs different
    // words for them would need the cases split and the source texts made distinct.
    case MessageCode::ChannelsMono:
    case MessageCode::ChannelModeMono:
        return QT_TRANSLATE_NOOP("Text", "单声道");
    case MessageCode::ChannelsStereo:
    case MessageCode::ChannelModeStereo:
        return QT_TRANSLATE_NOOP("Text", "立体声");
    // For counts that have no name of their own here: 6 gives "6 声道".
    case MessageCode::ChannelsMany:
        return QT_TRANSLATE_NOOP("Text", "%1 声道");
    case MessageCode::ChannelModeForcedJoint:
        return QT_TRANSLATE_NOOP("Text", "强制联合立体声");
    case MessageCode::ChannelModeDual:
        return QT_TRANSLATE_NOOP("Text", "双通道");
    case MessageCode::ChannelModeJoint:
        return QT_TRANSLATE_NOOP("Text", "联合立体声");
    case MessageCode::ChannelCodeMono:
        return QT_TRANSLATE_NOOP("Text", "单声道 Mono");
    case MessageCode::ChannelCodeStereo:
        return QT_TRANSLATE_NOOP("Text", "立体声 Stereo");
    case MessageCode::ChannelCodeStereoLow:
        return QT_TRANSLATE_NOOP("Text", "立体声+低音 Stereo+low");
    case MessageCode::ChannelCodeStereoCentre:
        return QT_TRANSLATE_NOOP("Text", "立体声+中心 Stereo+center");
    case MessageCode::ChannelCodeStereoCentreLow:
        return QT_TRANSLATE_NOOP("Text", "立体声+中心+低音 Stereo+center+low");
    case MessageCode::ChannelCodeQuad:
        return QT_TRANSLATE_NOOP("Text", "Quadro");
    case MessageCode::ChannelCodeQuadLow:
        return QT_TRANSLATE_NOOP("Text", "Quadro+low");
    case MessageCode::ChannelCodeQuadCentre:
        return QT_TRANSLATE_NOOP("Text", "Quadro+center");
    case MessageCode::ChannelCodeDolby:
        return QT_TRANSLATE_NOOP("Text", "杜比环绕 Dolby");
    // Hz and kbit/s are supplied here, the channel words are not. "MP3", 44100, a nested
    // ChannelsStereo and 128 give "MP3, 44100 Hz, 立体声, 128 kbit/s".
    case MessageCode::DescribeDecoded:
        return QT_TRANSLATE_NOOP("Text", "%1, %2 Hz, %3, %4 kbit/s");
    case MessageCode::DescribePcmWav:
        return QT_TRANSLATE_NOOP("Text", "PCM WAV, %1 Hz, %2, %3 位");
    case MessageCode::DescribeMp3:
        return QT_TRANSLATE_NOOP("Text", "MP3 (LAME), %1 Hz, %2, %3");
    // The first three arguments match DescribeMp3; the preset is added as a fourth.
    case MessageCode::DescribeMp3Preset:
        return QT_TRANSLATE_NOOP("Text", "MP3 (LAME), %1 Hz, %2, %3, 预置 %4");
    // %4 has no unit in the pattern, so it must come complete, either with its own unit or as a
    // nested AacQuality.
    case MessageCode::DescribeAac:
        return QT_TRANSLATE_NOOP("Text", "%1, %2 Hz, %3, %4");
    case MessageCode::AacQuality:
        return QT_TRANSLATE_NOOP("Text", "质量 %1");
    case MessageCode::OggQuality:
        return QT_TRANSLATE_NOOP("Text", "质量等级 %1");
    case MessageCode::DescribeOgg:
        return QT_TRANSLATE_NOOP("Text", "Ogg Vorbis, %1 Hz, %2, %3");
    case MessageCode::DescribeAc3:
        return QT_TRANSLATE_NOOP("Text", "AC3 (Dolby Digital), %1 Hz, %2, %3 kbit/s");
    case MessageCode::DescribeAmr:
        return QT_TRANSLATE_NOOP("Text", "%1, %2 Hz, 单声道, %3 kbit/s (模式 %4)");
    // Mono and 4 bits are part of the text, so only the rate is passed. DescribeIma also fixes the
    // 4 bits but takes the channels as an argument.
    case MessageCode::DescribeVox:
        return QT_TRANSLATE_NOOP("Text", "VOX (Dialogic ADPCM), %1 Hz, 单声道, 4 位");
    case MessageCode::DescribeIma:
        return QT_TRANSLATE_NOOP("Text", "IMA ADPCM, %1 Hz, %2, 4 位");
    case MessageCode::DescribeWma:
        return QT_TRANSLATE_NOOP("Text", "Windows Media Audio 9, %1");
    // A finished description that fits the single place of DescribeWma.
    case MessageCode::WmaDefaultProfile:
        return QT_TRANSLATE_NOOP("Text", "128 kbit/s, 44 kHz, 立体声 CD 音质");
    case MessageCode::DescribeAcm:
        return QT_TRANSLATE_NOOP("Text", "ACM: %1, %2 kbit/s");
    case MessageCode::DescribeAcmFormat:
        return QT_TRANSLATE_NOOP("Text", "%1, %2 Hz, %3");
    case MessageCode::Pcm16Bit:
        return QT_TRANSLATE_NOOP("Text", "PCM 16 位");
    case MessageCode::Pcm8Bit:
        return QT_TRANSLATE_NOOP("Text", "PCM 8 位");
    // Puts a position in front of another message. With "disc.cue", 12 and a nested
    // CueIndexBeforeTrack it reads "disc.cue 第 12 行: INDEX 之前没有 TRACK". AtSheet does the same
    // where no line number applies.
    case MessageCode::AtSheetLine:
        return QT_TRANSLATE_NOOP("Text", "%1 第 %2 行: %3");
    case MessageCode::AtSheet:
        return QT_TRANSLATE_NOOP("Text", "%1: %2");
    case MessageCode::ImageOpenFailed:
        return QT_TRANSLATE_NOOP("Text", "无法打开光盘镜像");
    case MessageCode::CueUnreadable:
        return QT_TRANSLATE_NOOP("Text", "无法读取 CUE 表");
    case MessageCode::CueFileWithoutName:
        return QT_TRANSLATE_NOOP("Text", "FILE 没有文件名");
    case MessageCode::CueFileIsData:
        return QT_TRANSLATE_NOOP("Text", "%1 是 CD 数据文件，不是音频文件");
    case MessageCode::CueFileNotFound:
        return QT_TRANSLATE_NOOP("Text", "找不到文件 %1");
    case MessageCode::CueTrackBeforeFile:
        return QT_TRANSLATE_NOOP("Text", "TRACK 之前没有 FILE");
    case MessageCode::CueBadTrackNumber:
        return QT_TRANSLATE_NOOP("Text", "音轨编号无效: %1");
    // The text says "not greater", so it covers a repeated number as well as a lower one: track 5
    // after track 5 fits.
    case MessageCode::CueTrackNotIncreasing:
        return QT_TRANSLATE_NOOP("Text", "音轨编号 %1 不大于前一个音轨的编号 %2");
    case MessageCode::CueTrackNotAudio:
        return QT_TRANSLATE_NOOP("Text", "音轨 %1 不是音频轨 (%2)");
    case MessageCode::CueIndexBeforeTrack:
        return QT_TRANSLATE_NOOP("Text", "INDEX 之前没有 TRACK");
    case MessageCode::CueBadIndex:
        return QT_TRANSLATE_NOOP("Text", "无效的 INDEX: %1");
    case MessageCode::CueIndexNotIncreasing:
        return QT_TRANSLATE_NOOP("Text", "INDEX %1 的编号不大于前一个索引");
    case MessageCode::CueIndexBeforeIndex01:
        return QT_TRANSLATE_NOOP("Text", "INDEX %1 之前没有 INDEX 01");
    case MessageCode::CueKeyBeforeTrack:
        return QT_TRANSLATE_NOOP("Text", "%1 之前没有 TRACK");
    case MessageCode::CueBadValue:
        return QT_TRANSLATE_NOOP("Text", "无效的 %1: %2");
    case MessageCode::CueNoTracks:
        return QT_TRANSLATE_NOOP("Text", "CUE 表中没有音轨");
    case MessageCode::CueTrackWithoutIndex01:
        return QT_TRANSLATE_NOOP("Text", "音轨 %1 没有 INDEX 01");
    // %1 and %2 give the index and its position, %3 the audio length that the position exceeds.
    case MessageCode::CueIndexPastAudio:
        return QT_TRANSLATE_NOOP("Text", "INDEX %1 %2 超出了音频的长度 %3 (%4)");
    // An equal position counts as an overlap too, because the text says "earlier than or equal to"
    // the previous index.
    case MessageCode::CueIndexOverlaps:
        return QT_TRANSLATE_NOOP("Text", "INDEX %1 %2 早于或等于前一个索引 %3，音轨重叠");
    case MessageCode::CueTrackOverlaps:
        return QT_TRANSLATE_NOOP("Text", "音轨 %1 与前一个音轨重叠");
    case MessageCode::ImageDecodeFailed:
        return QT_TRANSLATE_NOOP("Text", "无法解码 %1: %2");
    case MessageCode::ImageIsLossy:
        return QT_TRANSLATE_NOOP(
            "Text", "光盘镜像是有损格式: %1。音轨先解码，再编码为所选的格式，音质不会比镜像更好");
    // The target of 44100 Hz, 16 bits and stereo is spelled out in the text, so a change to the
    // conversion must be made here and in the catalogs as well.
    case MessageCode::ImageIsNotCdAudio:
        return QT_TRANSLATE_NOOP("Text", "光盘镜像不是CD音频格式: %1。抓取时转换为 44100 Hz 16 位立体声");
    // Fits as the argument of ImageIsNotCdAudio: "a.flac", 48000 and a nested ChannelsStereo give
    // "a.flac (48000 Hz, 立体声)".
    case MessageCode::FileRateChannels:
        return QT_TRANSLATE_NOOP("Text", "%1 (%2 Hz, %3)");
    case MessageCode::ImageOpenFailedAt:
        return QT_TRANSLATE_NOOP("Text", "无法打开光盘镜像 %1");
    case MessageCode::DriveOpenFailed:
        return QT_TRANSLATE_NOOP("Text", "无法打开光驱 %1");
    case MessageCode::NoDiscInDrive:
        return QT_TRANSLATE_NOOP("Text", "驱动器中没有CD。");
    case MessageCode::TocUnreadable:
        return QT_TRANSLATE_NOOP("Text", "无法读取光盘的目录");
    // The tag in front tells an image apart from a real drive wherever the name is shown.
    case MessageCode::ImageDriveName:
        return QT_TRANSLATE_NOOP("Text", "[镜像] %1");
    case MessageCode::NoTracksToRead:
        return QT_TRANSLATE_NOOP("Text", "没有要读取的音轨");
    case MessageCode::ReadOpenFailed:
        return QT_TRANSLATE_NOOP("Text", "无法打开 %1");
    case MessageCode::ReadAsAudioFailed:
        return QT_TRANSLATE_NOOP("Text", "无法以音频方式读取 %1");
    case MessageCode::SecureReadInitFailed:
        return QT_TRANSLATE_NOOP("Text", "无法初始化安全读取");
    case MessageCode::SectorUnreadable:
        return QT_TRANSLATE_NOOP("Text", "无法读取音轨 %1 的第 %2 扇区");
    // The texts for an unfinished check assure the user that the rip is unaffected, so they suit
    // only a check that leaves the ripped files alone. %1 is who was asked and %2 the wait in
    // seconds.
    case MessageCode::AccurateRipNoAnswer:
        return QT_TRANSLATE_NOOP("Text", "AccurateRip 校验未完成：%1 在 %2 秒内没有答复（抓轨结果不受影响）");
    case MessageCode::AccurateRipHttpError:
        return QT_TRANSLATE_NOOP("Text", "AccurateRip 校验未完成：%1 答复 HTTP %2（抓轨结果不受影响）");
    case MessageCode::AccurateRipNetError:
        return QT_TRANSLATE_NOOP("Text", "AccurateRip 校验未完成：无法连接 %1：%2（抓轨结果不受影响）");
    case MessageCode::AccurateRipGarbled:
        return QT_TRANSLATE_NOOP("Text",
                                 "AccurateRip 校验未完成：%1 的答复不完整或已损坏（抓轨结果不受影响）");
    case MessageCode::AccurateRipOtherDisc:
        return QT_TRANSLATE_NOOP("Text",
                                 "AccurateRip 校验未完成：%1 答复的是另一张光盘的数据（抓轨结果不受影响）");
    // The database did answer here, so the text neither calls the check unfinished nor adds the
    // assurance about the rip.
    case MessageCode::AccurateRipNotFound:
        return QT_TRANSLATE_NOOP("Text", "AccurateRip 数据库中没有这张光盘（%1）");
    // The service name is an argument here, so the rest moves up by one against the AccurateRip
    // texts: %2 is who was asked and %3 the seconds. The failure texts also promise that the
    // disc's details stay unchanged.
    case MessageCode::NamesNoAnswer:
        return QT_TRANSLATE_NOOP("Text", "%1 查询失败：%2 在 %3 秒内没有答复（唱片信息保持不变）");
    case MessageCode::NamesHttpError:
        return QT_TRANSLATE_NOOP("Text", "%1 查询失败：%2 答复 HTTP %3（唱片信息保持不变）");
    case MessageCode::NamesNetError:
        return QT_TRANSLATE_NOOP("Text", "%1 查询失败：无法连接 %2：%3（唱片信息保持不变）");
    case MessageCode::NamesGarbled:
        return QT_TRANSLATE_NOOP("Text", "%1 查询失败：%2 的答复无法解析（唱片信息保持不变）");
    case MessageCode::NamesBusy:
        return QT_TRANSLATE_NOOP("Text", "%1 查询失败：%2 正忙，请稍后再试（唱片信息保持不变）");
    case MessageCode::NamesNotFound:
        return QT_TRANSLATE_NOOP("Text", "%1 数据库中没有这张光盘（%2）");
    case MessageCode::NamesFrom:
        return QT_TRANSLATE_NOOP("Text", "唱片信息来自 %1");
    case MessageCode::CoverArtNotFound:
        return QT_TRANSLATE_NOOP("Text", "这个发行版没有封面（%1），音轨不带封面");
    case MessageCode::CoverArtBroken:
        return QT_TRANSLATE_NOOP("Text", "%1 的封面图像已损坏，音轨不带封面");
    case MessageCode::CoverArtFailed:
        return QT_TRANSLATE_NOOP("Text", "无法获取封面：%1");
    case MessageCode::CoverArtSaveFailed:
        return QT_TRANSLATE_NOOP("Text", "无法保存封面 %1");
    case MessageCode::CoverArtSaved:
        return QT_TRANSLATE_NOOP("Text", "封面已保存为 %1");
    // The newline parts the cause from the advice. Only the cause comes from the caller.
    case MessageCode::RecordNoServer:
        return QT_TRANSLATE_NOOP(
            "Text", "无法连接到声音服务器，不能录音：%1\n请确认声音服务 (PulseAudio 或 PipeWire) 已经启动。");
    case MessageCode::RecordNoSuchDevice:
        return QT_TRANSLATE_NOOP("Text", "找不到录音设备 %1");
    case MessageCode::RecordOpenFailed:
        return QT_TRANSLATE_NOOP("Text", "无法打开录音设备 %1：%2");
    // Says that recording has stopped and the recorded part is saved, so it is true only once the
    // output has been closed.
    case MessageCode::RecordDeviceLost:
        return QT_TRANSLATE_NOOP("Text", "录音设备 %1 已断开 (%2)，录音已停止。\n已经录下的部分已保存。");
    case MessageCode::RecordFormatNotForRecording:
        return QT_TRANSLATE_NOOP("Text", "%1 格式不能用于录音，请选择其他输出格式。");
    // Makes the same promise about the saved part as RecordDeviceLost, but has no place for a
    // reason, only for the device.
    case MessageCode::RecordServerStalled:
        return QT_TRANSLATE_NOOP(
            "Text", "声音服务器没有响应，录音设备 %1 已停止送来声音，录音已停止。\n已经录下的部分已保存。");
    }
    // Reached by a code without a case, which then shows as empty text. With no default label
    // above, compilers that warn about unhandled enumerators can point out a new code that was
    // forgotten.
    return "";
}

// A nested message wins over the plain text, which is then ignored. Text and ArgText call each
// other, so messages may be nested to some depth, and the recursion ends at arguments that hold
// plain text.
QString ArgText(const MessageArg& a) {
    return a.message ? Text(*a.message) : a.text;
}

} // namespace

// Works on any number of arguments without failing: surplus ones are ignored, and a place with no
// argument stays visible as "%3", which shows what the caller left out.
QString Text(const Message& message) {
    // A list has no fixed number of places, so it is joined here instead of going through a
    // pattern. No arguments give an empty string, while an empty argument still counts as an item
    // and leaves its separator.
    if (message.code == MessageCode::List) {
        QStringList items;
        for (const MessageArg& a : message.args)
            items << ArgText(a);
        // The separator is translated as well, since the Chinese enumeration comma does not suit
        // other languages.
        return items.join(QCoreApplication::translate("Text", "、"));
    }
    // One pass, so an argument that holds "%2" stays as it is.
    const char* source = Words(message.code);
    // The context must be the same "Text" as in the marks above, or no translation is found. An
    // empty pattern, as for None, skips the lookup and gives an empty result.
    const QString words = *source ? QCoreApplication::translate("Text", source) : QString();
    QString out;
    // Only a guess at the final length to save reallocations; longer arguments still fit.
    out.reserve(words.size() + 32);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QChar c = words[i];
        // A place is a percent sign and one digit from 1 to 9. Thus "%12" means argument 1
        // followed by a "2", and "%0" or a percent sign at the very end is copied as it stands.
        // The length test must come first, because the next character is read after it.
        if (c == u'%' && i + 1 < words.size() && words[i + 1].isDigit() && words[i + 1] != u'0') {
            const int n = words[i + 1].digitValue();
            // Places count from 1 and the arguments from 0, so "%2" takes args[1]. With two
            // arguments, "%3" fails this test and falls through to be copied.
            if (n <= static_cast<int>(message.args.size())) {
                out += ArgText(message.args[size_t(n - 1)]);
                // Skips the digit; the loop's own step moves past the percent sign's place.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Exceptions must be caught by reference to get here whole: a copy made as std::exception would
// lose the MessageError part and with it the translatable message.
QString Text(const std::exception& error) {
    // The pointer form of the cast gives null for other exceptions instead of throwing.
    if (const auto* m = dynamic_cast<const MessageError*>(&error))
        return Text(m->message());
    // The bytes are read as UTF-8 and shown untranslated, whatever the interface language.
    return QString::fromUtf8(error.what());
}

} // namespace sonvale
