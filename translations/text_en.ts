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
        <translation>Note</translation>
    </message>
    <message>
        <source>成功完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>转换过程发证错误。
错误编码：%1
错误描述：%2

发生错误的输出文件：%3
您的输入文件可能编码错误或不完整。</source>
        <translation>An error occurred during the conversion.
Error code: %1
Description: %2

Output file with the error: %3
The input file may be badly encoded or incomplete.</translation>
    </message>
    <message>
        <source>转换过程发证错误。<byte value="xd"/>错误编码：%1<byte value="xd"/>错误描述：%2<byte value="xd"/><byte value="xd"/>发生错误的输出文件：%3<byte value="xd"/>您的输入文件可能编码错误或不完整。</source>
        <translation>An error occurred during the conversion.<byte value="xd"/>Error code: %1<byte value="xd"/>Description: %2<byte value="xd"/><byte value="xd"/>Output file with the error: %3<byte value="xd"/>The input file may be badly encoded or incomplete.</translation>
    </message>
    <message>
        <source>无法创建输出文件夹: %1</source>
        <translation>Cannot create the output folder: %1</translation>
    </message>
    <message>
        <source>没有可供您抓取的音轨</source>
        <translation>There are no tracks to rip</translation>
    </message>
    <message>
        <source>没有可用的写入插件，无法抓取</source>
        <translation>Cannot rip: no writer plug-in is available</translation>
    </message>
    <message>
        <source>您还没有选择要抓取的音轨</source>
        <translation>You have not selected any tracks to rip</translation>
    </message>
    <message>
        <source>在抓取音轨的过程中出现错误: %1</source>
        <translation>An error occurred while ripping: %1</translation>
    </message>
    <message>
        <source>APE 格式不可用 (APE not available)</source>
        <translation>The APE format is not available</translation>
    </message>
    <message>
        <source>光盘上没有音轨 %1</source>
        <translation>The disc has no track %1</translation>
    </message>
    <message>
        <source>无法读取音轨 %1：%2</source>
        <translation>Cannot read track %1: %2</translation>
    </message>
    <message>
        <source>抓取音轨时发生错误： %1</source>
        <translation>Error while ripping the track: %1</translation>
    </message>
    <message>
        <source>转换音轨时发生错误： %1</source>
        <translation>Error while converting the track: %1</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>输出文件不在输出目录中: %1</source>
        <translation>The output file is not in the output folder: %1</translation>
    </message>
    <message>
        <source>无法创建文件 %1</source>
        <translation>Cannot create the file %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>正在抓取 音轨%1 (当前 %2 总共 %3) 到
%4...</source>
        <translation>Ripping track %1 (%2 of %3) to
%4...</translation>
    </message>
    <message>
        <source>正在测试读取 音轨%1 (当前 %2 总共 %3)，之后抓取到
%4...</source>
        <translation>Test-reading track %1 (%2 of %3), then ripping to
%4...</translation>
    </message>
    <message>
        <source>音轨%1 两次读取不一致，正在第 %2 次读取...</source>
        <translation>Track %1: two reads differ, reading it again (read %2)...</translation>
    </message>
    <message>
        <source>音轨%1 多次读取的结果始终不一致：文件已保留，日志中已注明</source>
        <translation>Track %1: the reads never agreed; the file is kept and the log says so</translation>
    </message>
    <message>
        <source>以下音轨不是精确的复制（有跳过的扇区或多次读取不一致）：%1</source>
        <translation>These tracks are not exact copies (sectors skipped or reads that differ): %1</translation>
    </message>
    <message>
        <source>以下音轨与 AccurateRip 数据库不符：%1</source>
        <translation>These tracks do not match the AccurateRip database: %1</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>已经完成 %1</source>
        <translation>Track %1 done</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>正在减肥文件%1 (总共 %2 当前 %3)<byte value="xd"/>到文件 %4</source>
        <translation>Slimming down %1 (%3 of %2)<byte value="xd"/>into %4</translation>
    </message>
    <message>
        <source>全部减肥完成。</source>
        <translation>All files slimmed down.</translation>
    </message>
    <message>
        <source>%1 格式不能保存标签和封面，源文件的标签和封面未写入这些输出文件。</source>
        <translation>%1 files cannot hold tags or cover art: the sources&apos; tags and covers were not written into these outputs.</translation>
    </message>
    <message>
        <source>未减肥：减肥后不会变小，保留原文件</source>
        <translation>Not slimmed: it would not get smaller, original kept</translation>
    </message>
    <message>
        <source>其中 %1 个保留原样（减肥后不会变小）。</source>
        <translation>Of these, %1 kept as they were (they would not get smaller). </translation>
    </message>
    <message>
        <source>已跳过：输出文件已存在</source>
        <translation>Skipped: the output file exists</translation>
    </message>
    <message>
        <source>%1 个文件已跳过（输出文件已存在）。</source>
        <translation>%1 file(s) skipped (the output exists). </translation>
    </message>
    <message>
        <source>其中 %1 个保留原样（减肥后不会变小）；%2 个文件已跳过（输出文件已存在）。</source>
        <translation>Of these, %1 kept as they were (they would not get smaller); %2 file(s) skipped (the output exists). </translation>
    </message>
    <message>
        <source>减肥已取消</source>
        <translation>Diet cancelled</translation>
    </message>
    <message>
        <source>减肥已取消，取消前完成了 %1 个文件。%2结果如下：</source>
        <translation>The diet was cancelled after %1 file(s) were done. %2The results:</translation>
    </message>
    <message>
        <source>减肥结束</source>
        <translation>Diet finished</translation>
    </message>
    <message>
        <source>减肥结束：%1 个文件完成，%2 个文件失败。%3结果如下：</source>
        <translation>Diet finished: %1 file(s) done, %2 failed. %3The results:</translation>
    </message>
    <message>
        <source>减肥成功！</source>
        <translation>Diet complete!</translation>
    </message>
    <message>
        <source>恭喜！减肥成功完成。%1结果如下：</source>
        <translation>Congratulations! The diet completed successfully. %1The results:</translation>
    </message>
    <message>
        <source>Sonvale 5.0 - 音乐减肥</source>
        <translation>Sonvale 5.0 - Music Diet</translation>
    </message>
    <message>
        <source>无法复制文件到 %1</source>
        <translation>Cannot copy the file to %1</translation>
    </message>
    <message>
        <source>找不到光盘镜像 %1</source>
        <translation>Cannot find the disc image %1</translation>
    </message>
    <message>
        <source>没有找到光驱，也没有在 cdrip.ini 中登记光盘镜像</source>
        <translation>No CD drive found and no disc image listed in cdrip.ini</translation>
    </message>
    <message>
        <source>没有第 %1 个光驱（共 %2 个）</source>
        <translation>There is no drive %1 (there are %2)</translation>
    </message>
    <message>
        <source>无法创建对象的实例 &apos;%1&apos;

对象可能未被注册</source>
        <translation>Cannot create an instance of &apos;%1&apos;

The object may not be registered</translation>
    </message>
    <message>
        <source>指定的对象并不是一个正确插件</source>
        <translation>The object given is not a valid plug-in</translation>
    </message>
    <message>
        <source>输入文件没找到.</source>
        <translation>Input file not found.</translation>
    </message>
    <message>
        <source>输出文件已经存在.</source>
        <translation>Output file already exists.</translation>
    </message>
    <message>
        <source>不正确的压缩等级</source>
        <translation>Invalid compression level</translation>
    </message>
    <message>
        <source>类型不匹配</source>
        <translation>Type mismatch</translation>
    </message>
    <message>
        <source>溢出</source>
        <translation>Overflow</translation>
    </message>
    <message>
        <source>APE 编解码器不可用 (APE not available)</source>
        <translation>The APE codec is not available</translation>
    </message>
    <message>
        <source>APE压缩过程错误: %1</source>
        <translation>APE compression error: %1</translation>
    </message>
    <message>
        <source>APE解压过程错误: %1</source>
        <translation>APE decompression error: %1</translation>
    </message>
    <message>
        <source>全部抓取成功完成</source>
        <translation>All tracks ripped successfully</translation>
    </message>
    <message>
        <source>抓取结束：%1 个音轨成功，%2 个音轨失败</source>
        <translation>Rip finished: %1 track(s) ripped, %2 failed</translation>
    </message>
    <message>
        <source>文件不存在: %1</source>
        <translation>File not found: %1</translation>
    </message>
    <message>
        <source>文件为空 (0 字节): %1</source>
        <translation>File is empty (0 bytes): %1</translation>
    </message>
    <message>
        <source>无法打开文件: %1 (%2)</source>
        <translation>Cannot open the file: %1 (%2)</translation>
    </message>
    <message>
        <source>无法创建输出文件: %1 (%2)</source>
        <translation>Cannot create the output file: %1 (%2)</translation>
    </message>
    <message>
        <source>写入文件失败: %1 (%2)</source>
        <translation>Cannot write the file: %1 (%2)</translation>
    </message>
    <message>
        <source>写入已关闭的文件: %1</source>
        <translation>Writing to a closed file: %1</translation>
    </message>
    <message>
        <source>写入已关闭的文件</source>
        <translation>Writing to a closed file</translation>
    </message>
    <message>
        <source>写入文件头失败: %1 (%2)</source>
        <translation>Cannot write the file header: %1 (%2)</translation>
    </message>
    <message>
        <source>没有打开要读取的文件</source>
        <translation>No file is open for reading</translation>
    </message>
    <message>
        <source>没有创建要写入的文件</source>
        <translation>No file has been created for writing</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>无法识别的音频文件: %1 (%2)</source>
        <translation>Unrecognised audio file: %1 (%2)</translation>
    </message>
    <message>
        <source>无法读取文件的格式信息: %1 (%2)</source>
        <translation>Cannot read the file&apos;s format: %1 (%2)</translation>
    </message>
    <message>
        <source>文件中没有可解码的音频: %1</source>
        <translation>No audio to decode in the file: %1</translation>
    </message>
    <message>
        <source>无法识别的音频格式: %1</source>
        <translation>Unrecognised audio format: %1</translation>
    </message>
    <message>
        <source>无法打开解码器: %1 (%2)</source>
        <translation>Cannot open the decoder: %1 (%2)</translation>
    </message>
    <message>
        <source>文件不完整: 音频数据比文件头声明的短 (%1 / %2 帧)</source>
        <translation>Incomplete file: the audio is shorter than its header says (%1 / %2 frames)</translation>
    </message>
    <message>
        <source>无法初始化音频格式转换</source>
        <translation>Cannot set up the sample format conversion</translation>
    </message>
    <message>
        <source>文件中没有可解码的音频数据: %1</source>
        <translation>No audio data to decode in the file: %1</translation>
    </message>
    <message>
        <source>文件中没有可解码的音频数据: %1 (%2)</source>
        <translation>No audio data to decode in the file: %1 (%2)</translation>
    </message>
    <message>
        <source>文件中没有可解码的音频数据: %1 (数据损坏)</source>
        <translation>No audio data to decode in the file: %1 (data damaged)</translation>
    </message>
    <message>
        <source>无法初始化重采样: %1</source>
        <translation>Cannot set up resampling: %1</translation>
    </message>
    <message>
        <source>重采样失败: %1</source>
        <translation>Resampling failed: %1</translation>
    </message>
    <message>
        <source>APE 文件已损坏，无法解码 (错误 %1)</source>
        <translation>The APE file is damaged and cannot be decoded (error %1)</translation>
    </message>
    <message>
        <source>没有选择 ACM 格式</source>
        <translation>No ACM format chosen</translation>
    </message>
    <message>
        <source>未知的输出格式代码 %1</source>
        <translation>Unknown output format code %1</translation>
    </message>
    <message>
        <source>未知的输出格式 %1</source>
        <translation>Unknown output format %1</translation>
    </message>
    <message>
        <source>没有第 %1 号 WMA 配置 (共 %2 个)</source>
        <translation>There is no WMA profile %1 (there are %2)</translation>
    </message>
    <message>
        <source>Monkey&apos;s Audio (APE), 压缩级别 %1</source>
        <translation>Monkey&apos;s Audio (APE), compression level %1</translation>
    </message>
    <message>
        <source>FLAC (无损), %1, %2, %3, 压缩级别 %4</source>
        <translation>FLAC (lossless), %1, %2, %3, compression level %4</translation>
    </message>
    <message>
        <source>Opus, 48000 Hz, %1 kbit/s, %2, %3</source>
        <translation>Opus, 48000 Hz, %1 kbit/s, %2, %3</translation>
    </message>
    <message>
        <source>VBR</source>
        <translation>VBR</translation>
    </message>
    <message>
        <source>受限VBR</source>
        <translation>constrained VBR</translation>
    </message>
    <message>
        <source>CBR</source>
        <translation>CBR</translation>
    </message>
    <message>
        <source>音乐</source>
        <translation>music</translation>
    </message>
    <message>
        <source>语音</source>
        <translation>voice</translation>
    </message>
    <message>
        <source>Opus 编码器不接受 %1 Hz, %2 声道 (%3)</source>
        <translation>The Opus encoder does not accept %1 Hz, %2 channels (%3)</translation>
    </message>
    <message>
        <source>Opus 编码失败 (%1)</source>
        <translation>Opus encoding failed (%1)</translation>
    </message>
    <message>
        <source>同源文件</source>
        <translation>same as source</translation>
    </message>
    <message>
        <source>%1 位</source>
        <translation>%1-bit</translation>
    </message>
    <message>
        <source>FLAC 编码器不接受 %1 Hz, %2 声道, %3 位</source>
        <translation>The FLAC encoder does not accept %1 Hz, %2 channels, %3-bit</translation>
    </message>
    <message>
        <source>FLAC 编码失败 (%1)</source>
        <translation>FLAC encoding failed (%1)</translation>
    </message>
    <message>
        <source>无法初始化 MP3 编码器</source>
        <translation>Cannot start the MP3 encoder</translation>
    </message>
    <message>
        <source>MP3 编码器不接受这组参数 (%1 Hz, %2 kbit/s)</source>
        <translation>The MP3 encoder does not accept these settings (%1 Hz, %2 kbit/s)</translation>
    </message>
    <message>
        <source>MP3 编码失败 (%1)</source>
        <translation>MP3 encoding failed (%1)</translation>
    </message>
    <message>
        <source>Ogg Vorbis 编码器不接受这组参数 (%1 Hz, %2 kbit/s)</source>
        <translation>The Ogg Vorbis encoder does not accept these settings (%1 Hz, %2 kbit/s)</translation>
    </message>
    <message>
        <source>无法初始化 AMR 编码器</source>
        <translation>Cannot start the AMR encoder</translation>
    </message>
    <message>
        <source>AMR 编码失败</source>
        <translation>AMR encoding failed</translation>
    </message>
    <message>
        <source>本机没有编码器 %1</source>
        <translation>The encoder %1 is not installed on this computer</translation>
    </message>
    <message>
        <source>无法创建输出容器 %1 (%2)</source>
        <translation>Cannot create the output container %1 (%2)</translation>
    </message>
    <message>
        <source>编码器 %1 不接受这组参数 (%2 Hz, %3 声道, %4 kbit/s): %5</source>
        <translation>The encoder %1 does not accept these settings (%2 Hz, %3 channels, %4 kbit/s): %5</translation>
    </message>
    <message>
        <source>编码失败: %1</source>
        <translation>Encoding failed: %1</translation>
    </message>
    <message>
        <source>无法读取 WMA 配置文件: %1 (%2)</source>
        <translation>Cannot read the WMA profile file: %1 (%2)</translation>
    </message>
    <message>
        <source>WMA 配置文件中没有可用的配置: %1</source>
        <translation>The WMA profile file holds no usable profile: %1</translation>
    </message>
    <message>
        <source>WMA 配置列表是空的</source>
        <translation>The WMA profile list is empty</translation>
    </message>
    <message>
        <source>没有创建要写入的 WMA 文件</source>
        <translation>No WMA file has been created for writing</translation>
    </message>
    <message>
        <source>单声道</source>
        <translation>mono</translation>
    </message>
    <message>
        <source>立体声</source>
        <translation>stereo</translation>
    </message>
    <message>
        <source>%1 声道</source>
        <translation>%1 channels</translation>
    </message>
    <message>
        <source>强制联合立体声</source>
        <translation>forced joint stereo</translation>
    </message>
    <message>
        <source>双通道</source>
        <translation>dual channel</translation>
    </message>
    <message>
        <source>联合立体声</source>
        <translation>joint stereo</translation>
    </message>
    <message>
        <source>单声道 Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>立体声 Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>立体声+低音 Stereo+low</source>
        <translation>Stereo+low</translation>
    </message>
    <message>
        <source>立体声+中心 Stereo+center</source>
        <translation>Stereo+center</translation>
    </message>
    <message>
        <source>立体声+中心+低音 Stereo+center+low</source>
        <translation>Stereo+center+low</translation>
    </message>
    <message>
        <source>Quadro</source>
        <translation>Quadro</translation>
    </message>
    <message>
        <source>Quadro+low</source>
        <translation>Quadro+low</translation>
    </message>
    <message>
        <source>Quadro+center</source>
        <translation>Quadro+center</translation>
    </message>
    <message>
        <source>杜比环绕 Dolby</source>
        <translation>Dolby Surround</translation>
    </message>
    <message>
        <source>%1, %2 Hz, %3, %4 kbit/s</source>
        <translation>%1, %2 Hz, %3, %4 kbit/s</translation>
    </message>
    <message>
        <source>PCM WAV, %1 Hz, %2, %3 位</source>
        <translation>PCM WAV, %1 Hz, %2, %3-bit</translation>
    </message>
    <message>
        <source>MP3 (LAME), %1 Hz, %2, %3</source>
        <translation>MP3 (LAME), %1 Hz, %2, %3</translation>
    </message>
    <message>
        <source>MP3 (LAME), %1 Hz, %2, %3, 预置 %4</source>
        <translation>MP3 (LAME), %1 Hz, %2, %3, preset %4</translation>
    </message>
    <message>
        <source>%1, %2 Hz, %3, %4</source>
        <translation>%1, %2 Hz, %3, %4</translation>
    </message>
    <message>
        <source>质量 %1</source>
        <translation>quality %1</translation>
    </message>
    <message>
        <source>质量等级 %1</source>
        <translation>quality level %1</translation>
    </message>
    <message>
        <source>Ogg Vorbis, %1 Hz, %2, %3</source>
        <translation>Ogg Vorbis, %1 Hz, %2, %3</translation>
    </message>
    <message>
        <source>AC3 (Dolby Digital), %1 Hz, %2, %3 kbit/s</source>
        <translation>AC3 (Dolby Digital), %1 Hz, %2, %3 kbit/s</translation>
    </message>
    <message>
        <source>%1, %2 Hz, 单声道, %3 kbit/s (模式 %4)</source>
        <translation>%1, %2 Hz, mono, %3 kbit/s (mode %4)</translation>
    </message>
    <message>
        <source>VOX (Dialogic ADPCM), %1 Hz, 单声道, 4 位</source>
        <translation>VOX (Dialogic ADPCM), %1 Hz, mono, 4-bit</translation>
    </message>
    <message>
        <source>IMA ADPCM, %1 Hz, %2, 4 位</source>
        <translation>IMA ADPCM, %1 Hz, %2, 4-bit</translation>
    </message>
    <message>
        <source>Windows Media Audio 9, %1</source>
        <translation>Windows Media Audio 9, %1</translation>
    </message>
    <message>
        <source>128 kbit/s, 44 kHz, 立体声 CD 音质</source>
        <translation>128 kbit/s, 44 kHz, stereo CD quality</translation>
    </message>
    <message>
        <source>ACM: %1, %2 kbit/s</source>
        <translation>ACM: %1, %2 kbit/s</translation>
    </message>
    <message>
        <source>%1, %2 Hz, %3</source>
        <translation>%1, %2 Hz, %3</translation>
    </message>
    <message>
        <source>PCM 16 位</source>
        <translation>PCM 16-bit</translation>
    </message>
    <message>
        <source>PCM 8 位</source>
        <translation>PCM 8-bit</translation>
    </message>
    <message>
        <source>%1 第 %2 行: %3</source>
        <translation>%1 line %2: %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>无法打开光盘镜像</source>
        <translation>Cannot open the disc image</translation>
    </message>
    <message>
        <source>无法读取 CUE 表</source>
        <translation>Cannot read the cue sheet</translation>
    </message>
    <message>
        <source>FILE 没有文件名</source>
        <translation>FILE has no file name</translation>
    </message>
    <message>
        <source>%1 是 CD 数据文件，不是音频文件</source>
        <translation>%1 is a CD data file, not an audio file</translation>
    </message>
    <message>
        <source>找不到文件 %1</source>
        <translation>Cannot find the file %1</translation>
    </message>
    <message>
        <source>TRACK 之前没有 FILE</source>
        <translation>No FILE before TRACK</translation>
    </message>
    <message>
        <source>音轨编号无效: %1</source>
        <translation>Invalid track number: %1</translation>
    </message>
    <message>
        <source>音轨编号 %1 不大于前一个音轨的编号 %2</source>
        <translation>Track number %1 is not above the previous track&apos;s number %2</translation>
    </message>
    <message>
        <source>音轨 %1 不是音频轨 (%2)</source>
        <translation>Track %1 is not an audio track (%2)</translation>
    </message>
    <message>
        <source>INDEX 之前没有 TRACK</source>
        <translation>No TRACK before INDEX</translation>
    </message>
    <message>
        <source>无效的 INDEX: %1</source>
        <translation>Invalid INDEX: %1</translation>
    </message>
    <message>
        <source>INDEX %1 的编号不大于前一个索引</source>
        <translation>INDEX %1 is not numbered above the previous index</translation>
    </message>
    <message>
        <source>INDEX %1 之前没有 INDEX 01</source>
        <translation>No INDEX 01 before INDEX %1</translation>
    </message>
    <message>
        <source>%1 之前没有 TRACK</source>
        <translation>No TRACK before %1</translation>
    </message>
    <message>
        <source>无效的 %1: %2</source>
        <translation>Invalid %1: %2</translation>
    </message>
    <message>
        <source>CUE 表中没有音轨</source>
        <translation>The cue sheet has no tracks</translation>
    </message>
    <message>
        <source>音轨 %1 没有 INDEX 01</source>
        <translation>Track %1 has no INDEX 01</translation>
    </message>
    <message>
        <source>INDEX %1 %2 超出了音频的长度 %3 (%4)</source>
        <translation>INDEX %1 %2 lies beyond the end of the audio at %3 (%4)</translation>
    </message>
    <message>
        <source>INDEX %1 %2 早于或等于前一个索引 %3，音轨重叠</source>
        <translation>INDEX %1 %2 is not after the previous index %3: the tracks overlap</translation>
    </message>
    <message>
        <source>音轨 %1 与前一个音轨重叠</source>
        <translation>Track %1 overlaps the previous track</translation>
    </message>
    <message>
        <source>无法解码 %1: %2</source>
        <translation>Cannot decode %1: %2</translation>
    </message>
    <message>
        <source>光盘镜像是有损格式: %1。音轨先解码，再编码为所选的格式，音质不会比镜像更好</source>
        <translation>The disc image is in a lossy format: %1. The tracks are decoded and then encoded in the chosen format; they cannot sound better than the image</translation>
    </message>
    <message>
        <source>光盘镜像不是CD音频格式: %1。抓取时转换为 44100 Hz 16 位立体声</source>
        <translation>The disc image is not in CD audio format: %1. It is converted to 44100 Hz 16-bit stereo while ripping</translation>
    </message>
    <message>
        <source>%1 (%2 Hz, %3)</source>
        <translation>%1 (%2 Hz, %3)</translation>
    </message>
    <message>
        <source>无法打开光盘镜像 %1</source>
        <translation>Cannot open the disc image %1</translation>
    </message>
    <message>
        <source>无法打开光驱 %1</source>
        <translation>Cannot open the drive %1</translation>
    </message>
    <message>
        <source>驱动器中没有CD。</source>
        <translation>No CD in the drive.</translation>
    </message>
    <message>
        <source>无法读取光盘的目录</source>
        <translation>Cannot read the disc&apos;s table of contents</translation>
    </message>
    <message>
        <source>[镜像] %1</source>
        <translation>[Image] %1</translation>
    </message>
    <message>
        <source>没有要读取的音轨</source>
        <translation>No tracks to read</translation>
    </message>
    <message>
        <source>无法打开 %1</source>
        <translation>Cannot open %1</translation>
    </message>
    <message>
        <source>无法以音频方式读取 %1</source>
        <translation>Cannot read %1 as audio</translation>
    </message>
    <message>
        <source>无法初始化安全读取</source>
        <translation>Cannot start secure reading</translation>
    </message>
    <message>
        <source>无法读取音轨 %1 的第 %2 扇区</source>
        <translation>Cannot read sector %2 of track %1</translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：%1 在 %2 秒内没有答复（抓轨结果不受影响）</source>
        <translation>AccurateRip check not done: %1 did not answer within %2 seconds (the rip itself is not affected)</translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：%1 答复 HTTP %2（抓轨结果不受影响）</source>
        <translation>AccurateRip check not done: %1 answered HTTP %2 (the rip itself is not affected)</translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：无法连接 %1：%2（抓轨结果不受影响）</source>
        <translation>AccurateRip check not done: cannot connect to %1: %2 (the rip itself is not affected)</translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：%1 的答复不完整或已损坏（抓轨结果不受影响）</source>
        <translation>AccurateRip check not done: the answer from %1 is incomplete or damaged (the rip itself is not affected)</translation>
    </message>
    <message>
        <source>AccurateRip 校验未完成：%1 答复的是另一张光盘的数据（抓轨结果不受影响）</source>
        <translation>AccurateRip check not done: %1 answered with another disc&apos;s data (the rip itself is not affected)</translation>
    </message>
    <message>
        <source>AccurateRip 数据库中没有这张光盘（%1）</source>
        <translation>This disc is not in the AccurateRip database (%1)</translation>
    </message>
    <message>
        <source>%1 查询失败：%2 在 %3 秒内没有答复（唱片信息保持不变）</source>
        <translation>%1 lookup failed: %2 did not answer within %3 seconds (the album details are unchanged)</translation>
    </message>
    <message>
        <source>%1 查询失败：%2 答复 HTTP %3（唱片信息保持不变）</source>
        <translation>%1 lookup failed: %2 answered HTTP %3 (the album details are unchanged)</translation>
    </message>
    <message>
        <source>%1 查询失败：无法连接 %2：%3（唱片信息保持不变）</source>
        <translation>%1 lookup failed: cannot connect to %2: %3 (the album details are unchanged)</translation>
    </message>
    <message>
        <source>%1 查询失败：%2 的答复无法解析（唱片信息保持不变）</source>
        <translation>%1 lookup failed: the answer from %2 cannot be read (the album details are unchanged)</translation>
    </message>
    <message>
        <source>%1 查询失败：%2 正忙，请稍后再试（唱片信息保持不变）</source>
        <translation>%1 lookup failed: %2 is busy, please try again later (the album details are unchanged)</translation>
    </message>
    <message>
        <source>%1 数据库中没有这张光盘（%2）</source>
        <translation>This disc is not in the %1 database (%2)</translation>
    </message>
    <message>
        <source>唱片信息来自 %1</source>
        <translation>Album details from %1</translation>
    </message>
    <message>
        <source>这个发行版没有封面（%1），音轨不带封面</source>
        <translation>This release has no cover art (%1); the tracks get no cover</translation>
    </message>
    <message>
        <source>%1 的封面图像已损坏，音轨不带封面</source>
        <translation>The cover image from %1 is damaged; the tracks get no cover</translation>
    </message>
    <message>
        <source>无法获取封面：%1</source>
        <translation>Cannot get the cover art: %1</translation>
    </message>
    <message>
        <source>无法保存封面 %1</source>
        <translation>Cannot save the cover art %1</translation>
    </message>
    <message>
        <source>封面已保存为 %1</source>
        <translation>Cover art saved as %1</translation>
    </message>
    <message>
        <source>无法连接到声音服务器，不能录音：%1
请确认声音服务 (PulseAudio 或 PipeWire) 已经启动。</source>
        <translation>Cannot connect to the sound server, so nothing can be recorded: %1
Please check that the sound service (PulseAudio or PipeWire) is running.</translation>
    </message>
    <message>
        <source>找不到录音设备 %1</source>
        <translation>Cannot find the recording device %1</translation>
    </message>
    <message>
        <source>无法打开录音设备 %1：%2</source>
        <translation>Cannot open the recording device %1: %2</translation>
    </message>
    <message>
        <source>录音设备 %1 已断开 (%2)，录音已停止。
已经录下的部分已保存。</source>
        <translation>The recording device %1 was disconnected (%2) and the recording stopped.
What was recorded has been saved.</translation>
    </message>
    <message>
        <source>%1 格式不能用于录音，请选择其他输出格式。</source>
        <translation>The %1 format cannot be used for recording; please choose another output format.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>声音服务器没有响应，录音设备 %1 已停止送来声音，录音已停止。
已经录下的部分已保存。</source>
        <translation>The sound server stopped answering and device %1 sent no more sound, so the recording stopped.
What was recorded has been saved.</translation>
    </message>
</context>
</TS>
