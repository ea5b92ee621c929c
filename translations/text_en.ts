<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Text</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>成功完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提醒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>转换过程发证错误。
错误编码：%1
错误描述：%2

发生错误的输出文件：%3
您的输入文件可能编码错误或不完整。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>转换过程发证错误。<byte value="xd"/>错误编码：%1<byte value="xd"/>错误描述：%2<byte value="xd"/><byte value="xd"/>发生错误的输出文件：%3<byte value="xd"/>您的输入文件可能编码错误或不完整。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建输出文件夹: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有可供您抓取的音轨</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有可用的写入插件，无法抓取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>您还没有选择要抓取的音轨</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>在抓取音轨的过程中出现错误: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>APE 格式不可用 (APE not available)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>光盘上没有音轨 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取音轨 %1：%2</source>
        <translation>Cannot read track %1: %2</translation>
    </message>
    <message>
        <source>抓取音轨时发生错误： %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>转换音轨时发生错误： %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出文件不在输出目录中: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建文件 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在抓取 音轨%1 (当前 %2 总共 %3) 到
%4...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在测试读取 音轨%1 (当前 %2 总共 %3)，之后抓取到
%4...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音轨%1 两次读取不一致，正在第 %2 次读取...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音轨%1 多次读取的结果始终不一致：文件已保留，日志中已注明</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>以下音轨不是精确的复制（有跳过的扇区或多次读取不一致）：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>以下音轨与 AccurateRip 数据库不符：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已经完成 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在减肥文件%1 (总共 %2 当前 %3)<byte value="xd"/>到文件 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部减肥完成。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 格式不能保存标签和封面，源文件的标签和封面未写入这些输出文件。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未减肥：减肥后不会变小，保留原文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>其中 %1 个保留原样（减肥后不会变小）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已跳过：输出文件已存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 个文件已跳过（输出文件已存在）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>其中 %1 个保留原样（减肥后不会变小）；%2 个文件已跳过（输出文件已存在）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>减肥已取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>减肥已取消，取消前完成了 %1 个文件。%2结果如下：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>减肥结束</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>减肥结束：%1 个文件完成，%2 个文件失败。%3结果如下：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>减肥成功！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恭喜！减肥成功完成。%1结果如下：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sonvale 5.0 - 音乐减肥</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法复制文件到 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到光盘镜像 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有找到光驱，也没有在 cdrip.ini 中登记光盘镜像</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有第 %1 个光驱（共 %2 个）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建对象的实例 &apos;%1&apos;

对象可能未被注册</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指定的对象并不是一个正确插件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入文件没找到.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出文件已经存在.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不正确的压缩等级</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>类型不匹配</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>溢出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>APE 编解码器不可用 (APE not available)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>APE压缩过程错误: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>APE解压过程错误: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部抓取成功完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>抓取结束：%1 个音轨成功，%2 个音轨失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件不存在: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件为空 (0 字节): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开文件: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建输出文件: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写入文件失败: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写入已关闭的文件: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写入已关闭的文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写入文件头失败: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有打开要读取的文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有创建要写入的文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法识别的音频文件: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取文件的格式信息: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件中没有可解码的音频: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法识别的音频格式: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开解码器: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件不完整: 音频数据比文件头声明的短 (%1 / %2 帧)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法初始化音频格式转换</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件中没有可解码的音频数据: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件中没有可解码的音频数据: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件中没有可解码的音频数据: %1 (数据损坏)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法初始化重采样: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重采样失败: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>APE 文件已损坏，无法解码 (错误 %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有选择 ACM 格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知的输出格式代码 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知的输出格式 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有第 %1 号 WMA 配置 (共 %2 个)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monkey&apos;s Audio (APE), 压缩级别 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FLAC (无损), %1, %2, %3, 压缩级别 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opus, 48000 Hz, %1 kbit/s, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VBR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>受限VBR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CBR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音乐</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opus 编码器不接受 %1 Hz, %2 声道 (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opus 编码失败 (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同源文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FLAC 编码器不接受 %1 Hz, %2 声道, %3 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FLAC 编码失败 (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法初始化 MP3 编码器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MP3 编码器不接受这组参数 (%1 Hz, %2 kbit/s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MP3 编码失败 (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ogg Vorbis 编码器不接受这组参数 (%1 Hz, %2 kbit/s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法初始化 AMR 编码器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AMR 编码失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本机没有编码器 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建输出容器 %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编码器 %1 不接受这组参数 (%2 Hz, %3 声道, %4 kbit/s): %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编码失败: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取 WMA 配置文件: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WMA 配置文件中没有可用的配置: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WMA 配置列表是空的</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有创建要写入的 WMA 文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单声道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立体声</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 声道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>强制联合立体声</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>双通道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联合立体声</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单声道 Mono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立体声 Stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立体声+低音 Stereo+low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立体声+中心 Stereo+center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立体声+中心+低音 Stereo+center+low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quadro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quadro+low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quadro+center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>杜比环绕 Dolby</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 Hz, %3, %4 kbit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PCM WAV, %1 Hz, %2, %3 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MP3 (LAME), %1 Hz, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MP3 (LAME), %1 Hz, %2, %3, 预置 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 Hz, %3, %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>质量 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>质量等级 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ogg Vorbis, %1 Hz, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AC3 (Dolby Digital), %1 Hz, %2, %3 kbit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 Hz, 单声道, %3 kbit/s (模式 %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VOX (Dialogic ADPCM), %1 Hz, 单声道, 4 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IMA ADPCM, %1 Hz, %2, 4 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows Media Audio 9, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>128 kbit/s, 44 kHz, 立体声 CD 音质</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ACM: %1, %2 kbit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 Hz, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PCM 16 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PCM 8 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 第 %2 行: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开光盘镜像</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取 CUE 表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FILE 没有文件名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 是 CD 数据文件，不是音频文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到文件 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TRACK 之前没有 FILE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音轨编号无效: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音轨编号 %1 不大于前一个音轨的编号 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音轨 %1 不是音频轨 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INDEX 之前没有 TRACK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无效的 INDEX: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INDEX %1 的编号不大于前一个索引</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INDEX %1 之前没有 INDEX 01</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 之前没有 TRACK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无效的 %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CUE 表中没有音轨</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音轨 %1 没有 INDEX 01</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INDEX %1 %2 超出了音频的长度 %3 (%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INDEX %1 %2 早于或等于前一个索引 %3，音轨重叠</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音轨 %1 与前一个音轨重叠</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法解码 %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>光盘镜像是有损格式: %1。音轨先解码，再编码为所选的格式，音质不会比镜像更好</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>光盘镜像不是CD音频格式: %1。抓取时转换为 44100 Hz 16 位立体声</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 Hz, %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开光盘镜像 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开光驱 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>驱动器中没有CD。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取光盘的目录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[镜像] %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有要读取的音轨</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法以音频方式读取 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法初始化安全读取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取音轨 %1 的第 %2 扇区</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：%1 在 %2 秒内没有答复（抓轨结果不受影响）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：%1 答复 HTTP %2（抓轨结果不受影响）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：无法连接 %1：%2（抓轨结果不受影响）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：%1 的答复不完整或已损坏（抓轨结果不受影响）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：%1 答复的是另一张光盘的数据（抓轨结果不受影响）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AccurateRip 数据库中没有这张光盘（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 查询失败：%2 在 %3 秒内没有答复（唱片信息保持不变）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 查询失败：%2 答复 HTTP %3（唱片信息保持不变）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 查询失败：无法连接 %2：%3（唱片信息保持不变）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 查询失败：%2 的答复无法解析（唱片信息保持不变）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 查询失败：%2 正忙，请稍后再试（唱片信息保持不变）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 数据库中没有这张光盘（%2）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>唱片信息来自 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这个发行版没有封面（%1），音轨不带封面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 的封面图像已损坏，音轨不带封面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法获取封面：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法保存封面 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>封面已保存为 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法连接到声音服务器，不能录音：%1
请确认声音服务 (PulseAudio 或 PipeWire) 已经启动。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到录音设备 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开录音设备 %1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>录音设备 %1 已断开 (%2)，录音已停止。
已经录下的部分已保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 格式不能用于录音，请选择其他输出格式。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>、</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
