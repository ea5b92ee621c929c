<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>SettingsRules</name>
    <message>
        <source>单声道(Mono)</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>立体声(Stereo)</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>联合立体声(Joint Stereo)</source>
        <translation>Joint stereo</translation>
    </message>
    <message>
        <source>强制联合立体声(Forced Joint Stereo)</source>
        <translation>Forced joint stereo</translation>
    </message>
    <message>
        <source>双通道(Dual Channels)</source>
        <translation>Dual channels</translation>
    </message>
    <message>
        <source>不使用VBR</source>
        <translation>No VBR</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>旧VBR方式(Old)</source>
        <translation>Old VBR</translation>
    </message>
    <message>
        <source>新VBR方式(New)</source>
        <translation>New VBR</translation>
    </message>
    <message>
        <source>唯一(Only)</source>
        <translation>Only</translation>
    </message>
    <message>
        <source>不使用(Disable)</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>仅对short blocks</source>
        <translation>Short blocks only</translation>
    </message>
    <message>
        <source>当前比特率： %1 kbit/s</source>
        <translation>Bit rate: %1 kbit/s</translation>
    </message>
    <message>
        <source>当前比特率：%1 kbit/s</source>
        <translation>Bit rate: %1 kbit/s</translation>
    </message>
    <message>
        <source>当前比特率: %1 kbit/s</source>
        <translation>Bit rate: %1 kbit/s</translation>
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
        <translation>Stereo + LFE</translation>
    </message>
    <message>
        <source>立体声+中心 Stereo+center</source>
        <translation>Stereo + center</translation>
    </message>
    <message>
        <source>立体声+中心+低音 Stereo+center+low</source>
        <translation>Stereo + center + LFE</translation>
    </message>
    <message>
        <source>杜比环绕 Dolby</source>
        <translation>Dolby Surround</translation>
    </message>
    <message>
        <source>当前比特率: %1Kbits</source>
        <extracomment>%1 is the chosen list entry, a number of kbit/s</extracomment>
        <translation>Bit rate: %1 kbit/s</translation>
    </message>
    <message>
        <source>同源文件</source>
        <translation>As source</translation>
    </message>
    <message>
        <source>单声道</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>立体声</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>16 位</source>
        <translation>16 bit</translation>
    </message>
    <message>
        <source>24 位</source>
        <translation>24 bit</translation>
    </message>
    <message>
        <source>压缩级别: %1</source>
        <translation>Compression level: %1</translation>
    </message>
    <message>
        <source>VBR (动态比特率)</source>
        <translation>VBR (variable bit rate)</translation>
    </message>
    <message>
        <source>受限VBR</source>
        <translation>Constrained VBR</translation>
    </message>
    <message>
        <source>CBR (固定比特率)</source>
        <translation>CBR (constant bit rate)</translation>
    </message>
    <message>
        <source>音乐 (audio)</source>
        <translation>Music (audio)</translation>
    </message>
    <message>
        <source>语音 (voip)</source>
        <translation>Speech (voip)</translation>
    </message>
    <message>
        <source>VOX是使用ADPCM压缩技术进行压缩主要应用于语音通信方面的音频格式，因此仅支持单声道16位音频。也是一种手机铃声格式。</source>
        <translation>VOX is an ADPCM-compressed audio format used mainly for voice communication, so it holds only mono 16-bit audio. It is also a phone ringtone format.</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::SettingsWindow</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmAAC</name>
    <message>
        <source>MP4 (AAC) 格式选项</source>
        <translation>MP4 (AAC) Format Options</translation>
    </message>
    <message>
        <source>AAC设置</source>
        <translation>AAC Settings</translation>
    </message>
    <message>
        <source>采样率 (Hz)</source>
        <translation>Sample Rate (Hz)</translation>
    </message>
    <message>
        <source>比特率</source>
        <translation>Bit Rate</translation>
    </message>
    <message>
        <source>声道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>编码规格(Type Object)</source>
        <translation>Object Type</translation>
    </message>
    <message>
        <source>文件容器</source>
        <translation>Container</translation>
    </message>
    <message>
        <source>编码质量</source>
        <translation>Encoding Quality</translation>
    </message>
    <message>
        <source>低音质耗时短</source>
        <translation>Lower quality, faster</translation>
    </message>
    <message>
        <source>高音质耗时长</source>
        <translation>Higher quality, slower</translation>
    </message>
    <message>
        <source>Advanced Audio Coding MPEG4 编码质量保证</source>
        <translation>Quality by Advanced Audio Coding MPEG4</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmAC3</name>
    <message>
        <source>AC3 格式选项</source>
        <translation>AC3 Format Options</translation>
    </message>
    <message>
        <source>AC3设置</source>
        <translation>AC3 Settings</translation>
    </message>
    <message>
        <source>采样率 (Hz)</source>
        <translation>Sample Rate (Hz)</translation>
    </message>
    <message>
        <source>声道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>比特率</source>
        <translation>Bit Rate</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmAMR</name>
    <message>
        <source>AMR ACELP 格式选项</source>
        <translation>AMR ACELP Format Options</translation>
    </message>
    <message>
        <source>AMR设置</source>
        <translation>AMR Settings</translation>
    </message>
    <message>
        <source>采样率</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>比特率</source>
        <translation>Bit Rate</translation>
    </message>
    <message>
        <source>AMR，自适应多速率语音编码，是一种多模式集成的ACELP类语音编码方案。多数手机的录音格式，以及部分手机的铃声格式。</source>
        <translation>AMR (Adaptive Multi-Rate) is a multi-mode ACELP speech codec: the recording format of most mobile phones and the ringtone format of some.</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmAPE</name>
    <message>
        <source>Monkey&apos;s Audio APE 格式选项</source>
        <translation>Monkey&apos;s Audio APE Format Options</translation>
    </message>
    <message>
        <source>APE设置</source>
        <translation>APE Settings</translation>
    </message>
    <message>
        <source>压缩级别(&amp;C):</source>
        <translation>&amp;Compression level:</translation>
    </message>
    <message>
        <source>Fast级压缩速度最快，文件容量最大，以此类推，Extra High级压缩速度最慢，压缩率最高，文件最小。请您按照自己的喜好选择最合适的压缩等级。</source>
        <translation>Fast compresses quickest and gives the largest files; each level after it is slower and smaller, up to Extra High, the slowest with the smallest files. Choose the level that suits you.</translation>
    </message>
    <message>
        <source>Monkey&apos;s Audio 无损压缩          音质保证</source>
        <translation>Monkey&apos;s Audio lossless compression, quality assured</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmFLAC</name>
    <message>
        <source>FLAC 格式选项</source>
        <translation>FLAC Format Options</translation>
    </message>
    <message>
        <source>FLAC设置</source>
        <translation>FLAC Settings</translation>
    </message>
    <message>
        <source>采样率 (Hz)</source>
        <translation>Sample Rate (Hz)</translation>
    </message>
    <message>
        <source>声道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>采样位数</source>
        <translation>Bits per Sample</translation>
    </message>
    <message>
        <source>速度快</source>
        <translation>Faster</translation>
    </message>
    <message>
        <source>文件小</source>
        <translation>Smaller</translation>
    </message>
    <message>
        <source>编码时校验(较慢)</source>
        <translation>Verify while encoding (slower)</translation>
    </message>
    <message>
        <source>Free Lossless Audio Codec 无损压缩</source>
        <translation>Free Lossless Audio Codec, lossless compression</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmIMAADPCM</name>
    <message>
        <source>IMA ADPCM 格式选项</source>
        <translation>IMA ADPCM Format Options</translation>
    </message>
    <message>
        <source>IMA设置</source>
        <translation>IMA Settings</translation>
    </message>
    <message>
        <source>采样率 (Hz)</source>
        <translation>Sample Rate (Hz)</translation>
    </message>
    <message>
        <source>声道</source>
        <translation>Channels</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmMP3</name>
    <message>
        <source>MP3 Lame编码器 格式选项</source>
        <translation>MP3 LAME Encoder Format Options</translation>
    </message>
    <message>
        <source>LAME MP3 Encoder 编码质量保证</source>
        <translation>Quality by the LAME MP3 Encoder</translation>
    </message>
    <message>
        <source>基本设置</source>
        <translation>Basic Settings</translation>
    </message>
    <message>
        <source>采样率 (Hz)</source>
        <translation>Sample Rate (Hz)</translation>
    </message>
    <message>
        <source>比特率</source>
        <translation>Bit Rate</translation>
    </message>
    <message>
        <source>如果启用了VBR，该选项为VBR最小比特率。</source>
        <translation>With VBR on, this is the lowest VBR bit rate.</translation>
    </message>
    <message>
        <source>声道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>编码质量</source>
        <translation>Encoding Quality</translation>
    </message>
    <message>
        <source>质量好 耗时长</source>
        <translation>Better, slower</translation>
    </message>
    <message>
        <source>质量差 耗时短</source>
        <translation>Worse, faster</translation>
    </message>
    <message>
        <source>VBR 动态比特率 设置</source>
        <translation>VBR (Variable Bit Rate) Settings</translation>
    </message>
    <message>
        <source>编码方式：</source>
        <translation>Method:</translation>
    </message>
    <message>
        <source>VBR质量(V 0-9)</source>
        <translation>VBR quality (V 0-9)</translation>
    </message>
    <message>
        <source>数字越小质量越好</source>
        <translation>Lower numbers mean better quality</translation>
    </message>
    <message>
        <source>使用ABR(平均比特率)代替VBR比特率:</source>
        <translation>Use ABR (average bit rate) instead of VBR:</translation>
    </message>
    <message>
        <source>VBR最大比特率</source>
        <translation>Highest VBR Bit Rate</translation>
    </message>
    <message>
        <source>高级</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>写VBR文件头</source>
        <translation>Write VBR header</translation>
    </message>
    <message>
        <source>强制执行最小比特率</source>
        <translation>Enforce the lowest bit rate</translation>
    </message>
    <message>
        <source>LAME预置选项</source>
        <translation>LAME Presets</translation>
    </message>
    <message>
        <source>使用该预置</source>
        <translation>Use Preset</translation>
    </message>
    <message>
        <source>频率过滤设置</source>
        <translation>Frequency Filter Settings</translation>
    </message>
    <message>
        <source>过滤带宽 (单位 Hz)：</source>
        <translation>Filter width (Hz):</translation>
    </message>
    <message>
        <source>高频过滤</source>
        <translation>High Frequency Filter</translation>
    </message>
    <message>
        <source>高于多少过滤 (单位Hz)：</source>
        <translation>Filter above (Hz):</translation>
    </message>
    <message>
        <source>低频过滤</source>
        <translation>Low Frequency Filter</translation>
    </message>
    <message>
        <source>低于多少过滤 (单位Hz)：</source>
        <translation>Filter below (Hz):</translation>
    </message>
    <message>
        <source>高级设置</source>
        <translation>Advanced Settings</translation>
    </message>
    <message>
        <source>记录CRC</source>
        <translation>Write CRC</translation>
    </message>
    <message>
        <source>尽可能的遵循ISO MPEG规格</source>
        <translation>Follow the ISO MPEG standard strictly</translation>
    </message>
    <message>
        <source>允许通道间的区块不一致</source>
        <translation>Allow different block types per channel</translation>
    </message>
    <message>
        <source>短块 short blocks</source>
        <translation>Short blocks</translation>
    </message>
    <message>
        <source>比特池 bit reservoir</source>
        <translation>Bit reservoir</translation>
    </message>
    <message>
        <source>2.4（默认）</source>
        <translation>2.4 (default)</translation>
    </message>
    <message>
        <source>2.3（兼容车载音响和旧播放器）</source>
        <translation>2.3 (for car stereos and older players)</translation>
    </message>
    <message>
        <source>ATH控制：</source>
        <translation>ATH control:</translation>
    </message>
    <message>
        <source>不强调(DeEmphasis):</source>
        <translation>De-emphasis:</translation>
    </message>
    <message>
        <source>ID3v2 标签版本：</source>
        <translation>ID3v2 tag version:</translation>
    </message>
    <message>
        <source>常规选项</source>
        <translation>General Options</translation>
    </message>
    <message>
        <source>输出MP3的基本设置</source>
        <translation>Basic settings of the MP3 output</translation>
    </message>
    <message>
        <source>基本参数</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>MP3格式的基本设置</source>
        <translation>Basic settings of the MP3 format</translation>
    </message>
    <message>
        <source>VBR动态比特率</source>
        <translation>VBR</translation>
    </message>
    <message>
        <source>动态比特率设置，也称为可变比特率。</source>
        <translation>Variable bit rate settings.</translation>
    </message>
    <message>
        <source>LAME预置参数</source>
        <translation>LAME Presets</translation>
    </message>
    <message>
        <source>LAME对于输出质量等级的预置参数，非常有用</source>
        <translation>LAME&apos;s presets for output quality levels; very useful</translation>
    </message>
    <message>
        <source>LAME高级选项</source>
        <translation>LAME Advanced</translation>
    </message>
    <message>
        <source>LAME编码器的高级设置</source>
        <translation>Advanced settings of the LAME encoder</translation>
    </message>
    <message>
        <source>频率过滤</source>
        <translation>Frequency Filters</translation>
    </message>
    <message>
        <source>设置高频和低频过滤范围</source>
        <translation>Set the high and low frequency filters</translation>
    </message>
    <message>
        <source>输出文件的高级设置</source>
        <translation>Advanced settings of the output file</translation>
    </message>
    <message>
        <source>设置完毕，其他参数会根据该预置值自动调整</source>
        <translation>Done. The other settings follow the preset.</translation>
    </message>
    <message>
        <source>设置完毕</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmOgg</name>
    <message>
        <source>Ogg Vorbis 格式选项</source>
        <translation>Ogg Vorbis Format Options</translation>
    </message>
    <message>
        <source>基本设置</source>
        <translation>Basic Settings</translation>
    </message>
    <message>
        <source>采样率 (Hz)</source>
        <translation>Sample Rate (Hz)</translation>
    </message>
    <message>
        <source>声道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>比特率设置</source>
        <translation>Bit Rate Settings</translation>
    </message>
    <message>
        <source>当前比特率</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>VBR 动态比特率 设置</source>
        <translation>VBR (Variable Bit Rate) Settings</translation>
    </message>
    <message>
        <source>启用VBR(动态比特率)</source>
        <translation>Use VBR (variable bit rate)</translation>
    </message>
    <message>
        <source>最小比特率(kbit/s)</source>
        <translation>Lowest (kbit/s)</translation>
    </message>
    <message>
        <source>最大比特率</source>
        <translation>Highest</translation>
    </message>
    <message>
        <source>输出OGG文件的比特率会依据声音表现的需要而在最小比特率和最大比特率之间浮动，从而在保证音质的同时也能获得较小的文件。</source>
        <translation>The bit rate of the OGG file moves between the lowest and the highest as the sound needs, keeping the quality with a smaller file.</translation>
    </message>
    <message>
        <source>质量等级设置</source>
        <translation>Quality Level Settings</translation>
    </message>
    <message>
        <source>启用质量等级</source>
        <translation>Use a quality level</translation>
    </message>
    <message>
        <source>质量等级</source>
        <translation>Quality Level</translation>
    </message>
    <message>
        <source>低音质 耗时短</source>
        <translation>Lower quality, faster</translation>
    </message>
    <message>
        <source>高音质 耗时长</source>
        <translation>Higher quality, slower</translation>
    </message>
    <message>
        <source>质量等级使您无需设置比特率的具体数值，给您一个感性的认识，质量等级的数值越大，输出文件的音质越好，同时尺寸也越大。</source>
        <translation>A quality level spares you choosing a bit rate: the higher the level, the better the sound and the larger the file.</translation>
    </message>
    <message>
        <source>OggVorbis 音质保证</source>
        <translation>Sound quality by Ogg Vorbis</translation>
    </message>
    <message>
        <source>格式设置</source>
        <translation>Format Settings</translation>
    </message>
    <message>
        <source>输出OGG文件的格式参数</source>
        <translation>Format settings of the OGG output</translation>
    </message>
    <message>
        <source>基本参数</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>OGG格式的基本设置</source>
        <translation>Basic settings of the OGG format</translation>
    </message>
    <message>
        <source>VBR动态比特率</source>
        <translation>VBR</translation>
    </message>
    <message>
        <source>动态比特率设置，也称为可变比特率。</source>
        <translation>Variable bit rate settings.</translation>
    </message>
    <message>
        <source>OGG对于输出质量等级的预置参数，免去繁杂的设置，让您对文件质量有一个感性的认识</source>
        <translation>OGG quality levels: one number instead of many settings</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmOpus</name>
    <message>
        <source>Opus 格式选项</source>
        <translation>Opus Format Options</translation>
    </message>
    <message>
        <source>Opus设置</source>
        <translation>Opus Settings</translation>
    </message>
    <message>
        <source>比特率 (kbit/s)</source>
        <translation>Bit Rate (kbit/s)</translation>
    </message>
    <message>
        <source>码率控制</source>
        <translation>Rate Control</translation>
    </message>
    <message>
        <source>用途</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>Opus 总以 48000 Hz 编码，解码后长度与源文件相同。</source>
        <translation>Opus always encodes at 48000 Hz; decoded, it is as long as the source.</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmVox</name>
    <message>
        <source>Vox 格式选项</source>
        <translation>Vox Format Options</translation>
    </message>
    <message>
        <source>VOX设置</source>
        <translation>VOX Settings</translation>
    </message>
    <message>
        <source>采样率 (Hz)</source>
        <translation>Sample Rate (Hz)</translation>
    </message>
    <message>
        <source>编码质量保证</source>
        <translation>Quality assured</translation>
    </message>
</context>
<context>
    <name>sonvale::formats::frmWMA</name>
    <message>
        <source>Windows Media WMA 格式选项</source>
        <translation>Windows Media WMA Format Options</translation>
    </message>
    <message>
        <source>WMA设置</source>
        <translation>WMA Settings</translation>
    </message>
    <message>
        <source>Windows Media Encoder 编码质量保证</source>
        <translation>Quality by the Windows Media Encoder</translation>
    </message>
    <message>
        <source>24 kbit/s, 16 kHz, 单声道 语音</source>
        <translation>24 kbit/s, 16 kHz, mono, speech</translation>
    </message>
    <message>
        <source>32 kbit/s, 22 kHz, 单声道</source>
        <translation>32 kbit/s, 22 kHz, mono</translation>
    </message>
    <message>
        <source>32 kbit/s, 22 kHz, 立体声</source>
        <translation>32 kbit/s, 22 kHz, stereo</translation>
    </message>
    <message>
        <source>48 kbit/s, 32 kHz, 立体声</source>
        <translation>48 kbit/s, 32 kHz, stereo</translation>
    </message>
    <message>
        <source>64 kbit/s, 44 kHz, 立体声</source>
        <translation>64 kbit/s, 44 kHz, stereo</translation>
    </message>
    <message>
        <source>128 kbit/s, 44 kHz, 立体声 CD 音质</source>
        <translation>128 kbit/s, 44 kHz, stereo, CD quality</translation>
    </message>
    <message>
        <source>160 kbit/s, 44 kHz, 立体声 CD 音质</source>
        <translation>160 kbit/s, 44 kHz, stereo, CD quality</translation>
    </message>
    <message>
        <source>192 kbit/s, 48 kHz, 立体声 高音质</source>
        <translation>192 kbit/s, 48 kHz, stereo, high quality</translation>
    </message>
    <message>
        <source>320 kbit/s, 44 kHz, 立体声 最高音质</source>
        <translation>320 kbit/s, 44 kHz, stereo, highest quality</translation>
    </message>
    <message>
        <source>32 kbit/s, 22 kHz, 单声道 语音 (小文件)</source>
        <translation>32 kbit/s, 22 kHz, mono, speech (small files)</translation>
    </message>
    <message>
        <source>48 kbit/s, 32 kHz, 单声道 广播</source>
        <translation>48 kbit/s, 32 kHz, mono, broadcast</translation>
    </message>
    <message>
        <source>64 kbit/s, 44 kHz, 单声道</source>
        <translation>64 kbit/s, 44 kHz, mono</translation>
    </message>
    <message>
        <source>80 kbit/s, 44 kHz, 立体声 FM 音质</source>
        <translation>80 kbit/s, 44 kHz, stereo, FM quality</translation>
    </message>
    <message>
        <source>192 kbit/s, 44 kHz, 立体声 高音质</source>
        <translation>192 kbit/s, 44 kHz, stereo, high quality</translation>
    </message>
    <message>
        <source>256 kbit/s, 48 kHz, 立体声 高音质</source>
        <translation>256 kbit/s, 48 kHz, stereo, high quality</translation>
    </message>
    <message>
        <source>128 kbit/s, 44 kHz, 立体声 (减肥标准)</source>
        <translation>128 kbit/s, 44 kHz, stereo (standard slimming)</translation>
    </message>
    <message>
        <source>96 kbit/s, 44 kHz, 立体声 (减肥小文件)</source>
        <translation>96 kbit/s, 44 kHz, stereo (small slimmed files)</translation>
    </message>
    <message>
        <source>64 kbit/s, 32 kHz, 立体声 近 FM 音质</source>
        <translation>64 kbit/s, 32 kHz, stereo, near FM quality</translation>
    </message>
</context>
</TS>
