#include "sonvale/text/Text.h"

namespace sonvale {

namespace {

// The words of one code, with %1, %2... for its arguments.
const char* Words(MessageCode code) {
    switch (code) {
    case MessageCode::None:
        return "";
    case MessageCode::Verbatim:
    case MessageCode::List:
        return "%1";
    case MessageCode::TitleError:
        return "错误";
    case MessageCode::TitleNote:
        return "提示";
    case MessageCode::TitleDone:
        return "成功完成";
    case MessageCode::TitleReminder:
        return "提醒";
    case MessageCode::ConversionFailedDetail:
        return "转换过程发证错误。\n错误编码：%1\n错误描述：%2\n\n发生错误的输出文件：%3\n"
               "您的输入文件可能编码错误或不完整。";
    case MessageCode::DietConversionFailedDetail:
        return "转换过程发证错误。\r错误编码：%1\r错误描述：%2\r\r发生错误的输出文件：%3\r"
               "您的输入文件可能编码错误或不完整。";
    case MessageCode::OutputFolderCreateFailed:
        return "无法创建输出文件夹: %1";
    case MessageCode::RipNoTracks:
        return "没有可供您抓取的音轨";
    case MessageCode::RipNoWriter:
        return "没有可用的写入插件，无法抓取";
    case MessageCode::RipNothingSelected:
        return "您还没有选择要抓取的音轨";
    case MessageCode::RipSetupFailed:
        return "在抓取音轨的过程中出现错误: %1";
    case MessageCode::ApeUnavailable:
        return "APE 格式不可用 (APE not available)";
    case MessageCode::TrackNotOnDisc:
        return "光盘上没有音轨 %1";
    case MessageCode::TrackUnreadable:
        return "无法读取音轨 %1：%2";
    case MessageCode::RipReadFailed:
        return "抓取音轨时发生错误： %1";
    case MessageCode::RipConvertFailed:
        return "转换音轨时发生错误： %1";
    case MessageCode::FolderCreateFailed:
        return "无法创建文件夹 %1";
    case MessageCode::OutputOutsideFolder:
        return "输出文件不在输出目录中: %1";
    case MessageCode::FileCreateFailedPlain:
        return "无法创建文件 %1";
    case MessageCode::AboutFile:
        return "%1 (%2)";
    case MessageCode::RipReading:
        return "正在抓取 音轨%1 (当前 %2 总共 %3) 到\n%4...";
    case MessageCode::RipTesting:
        return "正在测试读取 音轨%1 (当前 %2 总共 %3)，之后抓取到\n%4...";
    case MessageCode::RipRereading:
        return "音轨%1 两次读取不一致，正在第 %2 次读取...";
    case MessageCode::RipCopyDiffers:
        return "音轨%1 多次读取的结果始终不一致：文件已保留，日志中已注明";
    case MessageCode::RipNotExact:
        return "以下音轨不是精确的复制（有跳过的扇区或多次读取不一致）：%1";
    case MessageCode::RipNotAccurate:
        return "以下音轨与 AccurateRip 数据库不符：%1";
    case MessageCode::RipReportWriteFailed:
        return "无法写入 %1";
    case MessageCode::RipTrackDone:
        return "已经完成 %1";
    case MessageCode::Cancelled:
        return "已取消";
    case MessageCode::DietWorking:
        return "正在减肥文件%1 (总共 %2 当前 %3)\r到文件 %4";
    case MessageCode::DietAllDone:
        return "全部减肥完成。";
    case MessageCode::TagsNotKept:
        return "%1 格式不能保存标签和封面，源文件的标签和封面未写入这些输出文件。";
    case MessageCode::DietKept:
        return "未减肥：减肥后不会变小，保留原文件";
    case MessageCode::DietKeptCount:
        return "其中 %1 个保留原样（减肥后不会变小）。";
    case MessageCode::DietSkipped:
        return "已跳过：输出文件已存在";
    case MessageCode::DietSkippedCount:
        return "%1 个文件已跳过（输出文件已存在）。";
    case MessageCode::DietKeptSkippedCount:
        return "其中 %1 个保留原样（减肥后不会变小）；%2 个文件已跳过（输出文件已存在）。";
    case MessageCode::DietCancelledTitle:
        return "减肥已取消";
    case MessageCode::DietCancelledHeading:
        return "减肥已取消，取消前完成了 %1 个文件。%2结果如下：";
    case MessageCode::DietEndedTitle:
        return "减肥结束";
    case MessageCode::DietEndedHeading:
        return "减肥结束：%1 个文件完成，%2 个文件失败。%3结果如下：";
    case MessageCode::DietDoneTitle:
        return "减肥成功！";
    case MessageCode::DietDoneHeading:
        return "恭喜！减肥成功完成。%1结果如下：";
    case MessageCode::DietCaption:
        return "Sonvale 5.0 - 音乐减肥";
    case MessageCode::CopyFailed:
        return "无法复制文件到 %1";
    case MessageCode::ImageMissing:
        return "找不到光盘镜像 %1";
    case MessageCode::NoDrivesOrImages:
        return "没有找到光驱，也没有在 cdrip.ini 中登记光盘镜像";
    case MessageCode::NoSuchDrive:
        return "没有第 %1 个光驱（共 %2 个）";
    case MessageCode::PluginNotCreated:
        return "无法创建对象的实例 '%1'\n\n对象可能未被注册";
    case MessageCode::PluginNotAWriter:
        return "指定的对象并不是一个正确插件";
    case MessageCode::ApeInputMissing:
        return "输入文件没找到.";
    case MessageCode::ApeOutputExists:
        return "输出文件已经存在.";
    case MessageCode::ApeBadLevel:
        return "不正确的压缩等级";
    case MessageCode::TypeMismatch:
        return "类型不匹配";
    case MessageCode::Overflow:
        return "溢出";
    case MessageCode::ApeCodecUnavailable:
        return "APE 编解码器不可用 (APE not available)";
    case MessageCode::ApeCompressFailed:
        return "APE压缩过程错误: %1";
    case MessageCode::ApeDecompressFailed:
        return "APE解压过程错误: %1";
    case MessageCode::RipAllDone:

        return "全部抓取成功完成";
    case MessageCode::RipEnded:
        return "抓取结束：%1 个音轨成功，%2 个音轨失败";
    case MessageCode::FileMissing:

        return "文件不存在: %1";
    case MessageCode::FileEmpty:
        return "文件为空 (0 字节): %1";
    case MessageCode::FileOpenFailed:
        return "无法打开文件: %1 (%2)";
    case MessageCode::FileCreateFailed:
        return "无法创建输出文件: %1 (%2)";
    case MessageCode::FileWriteFailed:
        return "写入文件失败: %1 (%2)";
    case MessageCode::FileWriteClosed:
        return "写入已关闭的文件: %1";
    case MessageCode::FileWriteClosedNoName:
        return "写入已关闭的文件";
    case MessageCode::FileHeaderWriteFailed:
        return "写入文件头失败: %1 (%2)";
    case MessageCode::NoFileOpenForReading:
        return "没有打开要读取的文件";
    case MessageCode::NoFileCreatedForWriting:
        return "没有创建要写入的文件";
    case MessageCode::OutOfMemory:
        return "内存不足";
    case MessageCode::AudioUnrecognised:
        return "无法识别的音频文件: %1 (%2)";
    case MessageCode::AudioFormatInfoUnreadable:
        return "无法读取文件的格式信息: %1 (%2)";
    case MessageCode::NoAudioStream:
        return "文件中没有可解码的音频: %1";
    case MessageCode::AudioFormatUnknown:
        return "无法识别的音频格式: %1";
    case MessageCode::DecoderOpenFailed:
        return "无法打开解码器: %1 (%2)";
    case MessageCode::AudioTruncated:
        return "文件不完整: 音频数据比文件头声明的短 (%1 / %2 帧)";
    case MessageCode::SampleConverterFailed:
        return "无法初始化音频格式转换";
    case MessageCode::NoDecodableAudio:
        return "文件中没有可解码的音频数据: %1";
    case MessageCode::NoDecodableAudioBecause:
        return "文件中没有可解码的音频数据: %1 (%2)";
    case MessageCode::NoDecodableAudioCorrupt:
        return "文件中没有可解码的音频数据: %1 (数据损坏)";
    case MessageCode::ResamplerInitFailed:
        return "无法初始化重采样: %1";
    case MessageCode::ResampleFailed:
        return "重采样失败: %1";
    case MessageCode::ApeCorrupt:
        return "APE 文件已损坏，无法解码 (错误 %1)";
    case MessageCode::NoAcmFormatChosen:
        return "没有选择 ACM 格式";
    case MessageCode::UnknownOutputFormatCode:
        return "未知的输出格式代码 %1";
    case MessageCode::UnknownOutputFormat:
        return "未知的输出格式 %1";
    case MessageCode::WmaProfileMissing:
        return "没有第 %1 号 WMA 配置 (共 %2 个)";
    case MessageCode::DescribeApe:
        return "Monkey's Audio (APE), 压缩级别 %1";
    case MessageCode::DescribeFlac:
        return "FLAC (无损), %1, %2, %3, 压缩级别 %4";
    case MessageCode::DescribeOpus:
        return "Opus, 48000 Hz, %1 kbit/s, %2, %3";
    case MessageCode::OpusVbr:
        return "VBR";
    case MessageCode::OpusConstrainedVbr:
        return "受限VBR";
    case MessageCode::OpusCbr:
        return "CBR";
    case MessageCode::OpusAudio:
        return "音乐";
    case MessageCode::OpusVoip:
        return "语音";
    case MessageCode::OpusEncoderRefused:
        return "Opus 编码器不接受 %1 Hz, %2 声道 (%3)";
    case MessageCode::OpusEncodeFailed:
        return "Opus 编码失败 (%1)";
    case MessageCode::SameAsSource:
        return "同源文件";
    case MessageCode::SampleBits:
        return "%1 位";
    case MessageCode::FlacEncoderRefused:
        return "FLAC 编码器不接受 %1 Hz, %2 声道, %3 位";
    case MessageCode::FlacEncodeFailed:
        return "FLAC 编码失败 (%1)";
    case MessageCode::Mp3EncoderInitFailed:

        return "无法初始化 MP3 编码器";
    case MessageCode::Mp3EncoderRefused:
        return "MP3 编码器不接受这组参数 (%1 Hz, %2 kbit/s)";
    case MessageCode::Mp3EncodeFailed:
        return "MP3 编码失败 (%1)";
    case MessageCode::OggEncoderRefused:
        return "Ogg Vorbis 编码器不接受这组参数 (%1 Hz, %2 kbit/s)";
    case MessageCode::AmrEncoderInitFailed:
        return "无法初始化 AMR 编码器";
    case MessageCode::AmrEncodeFailed:
        return "AMR 编码失败";
    case MessageCode::EncoderMissing:
        return "本机没有编码器 %1";
    case MessageCode::MuxerCreateFailed:
        return "无法创建输出容器 %1 (%2)";
    case MessageCode::EncoderRefused:
        return "编码器 %1 不接受这组参数 (%2 Hz, %3 声道, %4 kbit/s): %5";
    case MessageCode::EncodeFailed:
        return "编码失败: %1";
    case MessageCode::WmaProfileFileUnreadable:
        return "无法读取 WMA 配置文件: %1 (%2)";
    case MessageCode::WmaProfileFileEmpty:
        return "WMA 配置文件中没有可用的配置: %1";
    case MessageCode::WmaProfileListEmpty:
        return "WMA 配置列表是空的";
    case MessageCode::NoWmaFileCreated:
        return "没有创建要写入的 WMA 文件";
    case MessageCode::ChannelsMono:
    case MessageCode::ChannelModeMono:
        return "单声道";
    case MessageCode::ChannelsStereo:
    case MessageCode::ChannelModeStereo:
        return "立体声";
    case MessageCode::ChannelsMany:
        return "%1 声道";
    case MessageCode::ChannelModeForcedJoint:
        return "强制联合立体声";
    case MessageCode::ChannelModeDual:
        return "双通道";
    case MessageCode::ChannelModeJoint:
        return "联合立体声";
    case MessageCode::ChannelCodeMono:
        return "单声道 Mono";
    case MessageCode::ChannelCodeStereo:
        return "立体声 Stereo";
    case MessageCode::ChannelCodeStereoLow:
        return "立体声+低音 Stereo+low";
    case MessageCode::ChannelCodeStereoCentre:
        return "立体声+中心 Stereo+center";
    case MessageCode::ChannelCodeStereoCentreLow:
        return "立体声+中心+低音 Stereo+center+low";
    case MessageCode::ChannelCodeQuad:
        return "Quadro";
    case MessageCode::ChannelCodeQuadLow:
        return "Quadro+low";
    case MessageCode::ChannelCodeQuadCentre:
        return "Quadro+center";
    case MessageCode::ChannelCodeDolby:
        return "杜比环绕 Dolby";
    case MessageCode::DescribeDecoded:
        return "%1, %2 Hz, %3, %4 kbit/s";
    case MessageCode::DescribePcmWav:
        return "PCM WAV, %1 Hz, %2, %3 位";
    case MessageCode::DescribeMp3:
        return "MP3 (LAME), %1 Hz, %2, %3";
    case MessageCode::DescribeMp3Preset:
        return "MP3 (LAME), %1 Hz, %2, %3, 预置 %4";
    case MessageCode::DescribeAac:
        return "%1, %2 Hz, %3, %4";
    case MessageCode::AacQuality:
        return "质量 %1";
    case MessageCode::OggQuality:
        return "质量等级 %1";
    case MessageCode::DescribeOgg:
        return "Ogg Vorbis, %1 Hz, %2, %3";
    case MessageCode::DescribeAc3:
        return "AC3 (Dolby Digital), %1 Hz, %2, %3 kbit/s";
    case MessageCode::DescribeAmr:
        return "%1, %2 Hz, 单声道, %3 kbit/s (模式 %4)";
    case MessageCode::DescribeVox:
        return "VOX (Dialogic ADPCM), %1 Hz, 单声道, 4 位";
    case MessageCode::DescribeIma:
        return "IMA ADPCM, %1 Hz, %2, 4 位";
    case MessageCode::DescribeWma:
        return "Windows Media Audio 9, %1";
    case MessageCode::WmaDefaultProfile:
        return "128 kbit/s, 44 kHz, 立体声 CD 音质";
    case MessageCode::DescribeAcm:
        return "ACM: %1, %2 kbit/s";
    case MessageCode::DescribeAcmFormat:
        return "%1, %2 Hz, %3";
    case MessageCode::Pcm16Bit:
        return "PCM 16 位";
    case MessageCode::Pcm8Bit:
        return "PCM 8 位";
    case MessageCode::AtSheetLine:
        return "%1 第 %2 行: %3";
    case MessageCode::AtSheet:
        return "%1: %2";
    case MessageCode::ImageOpenFailed:
        return "无法打开光盘镜像";
    case MessageCode::CueUnreadable:
        return "无法读取 CUE 表";
    case MessageCode::CueFileWithoutName:
        return "FILE 没有文件名";
    case MessageCode::CueFileIsData:
        return "%1 是 CD 数据文件，不是音频文件";
    case MessageCode::CueFileNotFound:
        return "找不到文件 %1";
    case MessageCode::CueTrackBeforeFile:
        return "TRACK 之前没有 FILE";
    case MessageCode::CueBadTrackNumber:
        return "音轨编号无效: %1";
    case MessageCode::CueTrackNotIncreasing:
        return "音轨编号 %1 不大于前一个音轨的编号 %2";
    case MessageCode::CueTrackNotAudio:
        return "音轨 %1 不是音频轨 (%2)";
    case MessageCode::CueIndexBeforeTrack:
        return "INDEX 之前没有 TRACK";
    case MessageCode::CueBadIndex:
        return "无效的 INDEX: %1";
    case MessageCode::CueIndexNotIncreasing:
        return "INDEX %1 的编号不大于前一个索引";
    case MessageCode::CueIndexBeforeIndex01:
        return "INDEX %1 之前没有 INDEX 01";
    case MessageCode::CueKeyBeforeTrack:
        return "%1 之前没有 TRACK";
    case MessageCode::CueBadValue:
        return "无效的 %1: %2";
    case MessageCode::CueNoTracks:
        return "CUE 表中没有音轨";
    case MessageCode::CueTrackWithoutIndex01:
        return "音轨 %1 没有 INDEX 01";
    case MessageCode::CueIndexPastAudio:
        return "INDEX %1 %2 超出了音频的长度 %3 (%4)";
    case MessageCode::CueIndexOverlaps:
        return "INDEX %1 %2 早于或等于前一个索引 %3，音轨重叠";
    case MessageCode::CueTrackOverlaps:
        return "音轨 %1 与前一个音轨重叠";
    case MessageCode::ImageDecodeFailed:
        return "无法解码 %1: %2";
    case MessageCode::ImageIsLossy:
        return "光盘镜像是有损格式: %1。音轨先解码，再编码为所选的格式，音质不会比镜像更好";
    case MessageCode::ImageIsNotCdAudio:
        return "光盘镜像不是CD音频格式: %1。抓取时转换为 44100 Hz 16 位立体声";
    case MessageCode::FileRateChannels:
        return "%1 (%2 Hz, %3)";
    case MessageCode::ImageOpenFailedAt:
        return "无法打开光盘镜像 %1";
    case MessageCode::DriveOpenFailed:
        return "无法打开光驱 %1";
    case MessageCode::NoDiscInDrive:
        return "驱动器中没有CD。";
    case MessageCode::TocUnreadable:
        return "无法读取光盘的目录";
    case MessageCode::ImageDriveName:
        return "[镜像] %1";
    case MessageCode::NoTracksToRead:
        return "没有要读取的音轨";
    case MessageCode::ReadOpenFailed:
        return "无法打开 %1";
    case MessageCode::ReadAsAudioFailed:
        return "无法以音频方式读取 %1";
    case MessageCode::SecureReadInitFailed:
        return "无法初始化安全读取";
    case MessageCode::SectorUnreadable:
        return "无法读取音轨 %1 的第 %2 扇区";
    case MessageCode::AccurateRipNoAnswer:
        return "AccurateRip 校验未完成：%1 在 %2 秒内没有答复（抓轨结果不受影响）";
    case MessageCode::AccurateRipHttpError:
        return "AccurateRip 校验未完成：%1 答复 HTTP %2（抓轨结果不受影响）";
    case MessageCode::AccurateRipNetError:
        return "AccurateRip 校验未完成：无法连接 %1：%2（抓轨结果不受影响）";
    case MessageCode::AccurateRipGarbled:
        return "AccurateRip 校验未完成：%1 的答复不完整或已损坏（抓轨结果不受影响）";
    case MessageCode::AccurateRipOtherDisc:
        return "AccurateRip 校验未完成：%1 答复的是另一张光盘的数据（抓轨结果不受影响）";
    case MessageCode::AccurateRipNotFound:
        return "AccurateRip 数据库中没有这张光盘（%1）";
    case MessageCode::NamesNoAnswer:
        return "%1 查询失败：%2 在 %3 秒内没有答复（唱片信息保持不变）";
    case MessageCode::NamesHttpError:
        return "%1 查询失败：%2 答复 HTTP %3（唱片信息保持不变）";
    case MessageCode::NamesNetError:
        return "%1 查询失败：无法连接 %2：%3（唱片信息保持不变）";
    case MessageCode::NamesGarbled:
        return "%1 查询失败：%2 的答复无法解析（唱片信息保持不变）";
    case MessageCode::NamesBusy:
        return "%1 查询失败：%2 正忙，请稍后再试（唱片信息保持不变）";
    case MessageCode::NamesNotFound:
        return "%1 数据库中没有这张光盘（%2）";
    case MessageCode::NamesFrom:
        return "唱片信息来自 %1";
    case MessageCode::CoverArtNotFound:
        return "这个发行版没有封面（%1），音轨不带封面";
    case MessageCode::CoverArtBroken:
        return "%1 的封面图像已损坏，音轨不带封面";
    case MessageCode::CoverArtFailed:
        return "无法获取封面：%1";
    case MessageCode::CoverArtSaveFailed:
        return "无法保存封面 %1";
    case MessageCode::CoverArtSaved:
        return "封面已保存为 %1";
    case MessageCode::RecordNoServer:
        return "无法连接到声音服务器，不能录音：%1\n请确认声音服务 (PulseAudio 或 PipeWire) 已经启动。";
    case MessageCode::RecordNoSuchDevice:
        return "找不到录音设备 %1";
    case MessageCode::RecordOpenFailed:
        return "无法打开录音设备 %1：%2";
    case MessageCode::RecordDeviceLost:
        return "录音设备 %1 已断开 (%2)，录音已停止。\n已经录下的部分已保存。";
    case MessageCode::RecordFormatNotForRecording:
        return "%1 格式不能用于录音，请选择其他输出格式。";
    case MessageCode::RecordServerStalled:
        return "声音服务器没有响应，录音设备 %1 已停止送来声音，录音已停止。\n已经录下的部分已保存。";
    }
    return "";
}

QString ArgText(const MessageArg& a) {
    return a.message ? Text(*a.message) : a.text;
}

} // namespace

QString Text(const Message& message) {
    if (message.code == MessageCode::List) {
        QStringList items;
        for (const MessageArg& a : message.args)
            items << ArgText(a);
        return items.join(QStringLiteral("、"));
    }
    // One pass, so an argument that holds "%2" stays as it is.
    const QString words = QString::fromUtf8(Words(message.code));
    QString out;
    out.reserve(words.size() + 32);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QChar c = words[i];
        if (c == u'%' && i + 1 < words.size() && words[i + 1].isDigit() && words[i + 1] != u'0') {
            const int n = words[i + 1].digitValue();
            if (n <= static_cast<int>(message.args.size())) {
                out += ArgText(message.args[size_t(n - 1)]);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString Text(const std::exception& error) {
    if (const auto* m = dynamic_cast<const MessageError*>(&error))
        return Text(m->message());
    return QString::fromUtf8(error.what());
}

} // namespace sonvale
