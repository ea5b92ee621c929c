<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>DietProjection</name>
    <message>
        <source>节省 %1 %</source>
        <translation>%1 % smaller</translation>
    </message>
    <message>
        <source>增大 %1 %</source>
        <translation>%1 % larger</translation>
    </message>
    <message>
        <source>预计 %1，%2</source>
        <translation>About %1, %2</translation>
    </message>
    <message>
        <source>实际 %1，%2</source>
        <translation>Actual %1, %2</translation>
    </message>
    <message>
        <source>%1（预计 %2）</source>
        <translation>%1 (estimated %2)</translation>
    </message>
</context>
<context>
    <name>sonvale::frmDiet</name>
    <message>
        <source>减肥</source>
        <translation>diet</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>files</translation>
    </message>
    <message>
        <source>Sonvale 5.0 - 音乐减肥</source>
        <translation>Sonvale 5.0 - Music Diet</translation>
    </message>
    <message>
        <source>将您的音乐文件变小，取得音质和大小的平衡。</source>
        <translation>Make your music files smaller, balancing sound quality and size.</translation>
    </message>
    <message>
        <source>欢迎使用Sonvale 5.0 - 音乐减肥</source>
        <translation>Welcome to Sonvale 5.0 - Music Diet</translation>
    </message>
    <message>
        <source>欢迎您使用 Sonvale 5.0 音乐减肥功能！</source>
        <translation>Welcome to the Sonvale 5.0 Music Diet!</translation>
    </message>
    <message>
        <source>Sonvale 5.0 - 音乐减肥 能够帮助您轻松调整手中的各种音频文件的文件尺寸，让您在您的随身听、iPod、音乐手机等随身设备中存储更多的音乐文件，尽享欣赏更多音的乐趣！</source>
        <translation>Sonvale 5.0 - Music Diet easily shrinks all kinds of audio files, so your portable player, iPod or music phone holds more music for you to enjoy!</translation>
    </message>
    <message>
        <source>只需简简单单的三步，即可实现音乐文件的减肥：

1、添加您要减肥的文件；
2、选择您喜欢的文件减肥方式；
3、减肥成功！

还等什么，赶快开始您的音乐减肥之旅吧！</source>
        <translation>Three simple steps put your music on a diet:

1. Add the files to slim down;
2. Choose the diet you like;
3. Done!

What are you waiting for? Start your music diet now!</translation>
    </message>
    <message>
        <source>开始减肥！</source>
        <translation>Start!</translation>
    </message>
    <message>
        <source>文件列表</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>第一步：请您选择您要减肥的音乐文件：</source>
        <translation>Step 1: Choose the music files to slim down:</translation>
    </message>
    <message>
        <source>设置减肥输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>第二步：请设置您减肥后的文件的输出方式：</source>
        <translation>Step 2: Choose how the slimmed files are written:</translation>
    </message>
    <message>
        <source>减肥后文件输出格式：</source>
        <translation>Output format:</translation>
    </message>
    <message>
        <source>保持源文件格式</source>
        <translation>Keep each file&apos;s format</translation>
    </message>
    <message>
        <source>源文件是MP3、WMA类型的保持不变，其余的转换成MP3</source>
        <translation>Keep MP3 and WMA files, convert the rest to MP3</translation>
    </message>
    <message>
        <source>源文件是MP3、WMA类型的保持不变，其余的转换成WMA</source>
        <translation>Keep MP3 and WMA files, convert the rest to WMA</translation>
    </message>
    <message>
        <source>全部转换成MP3</source>
        <translation>All to MP3</translation>
    </message>
    <message>
        <source>全部转换成WMA</source>
        <translation>All to WMA</translation>
    </message>
    <message>
        <source>全部转换成OGG</source>
        <translation>All to OGG</translation>
    </message>
    <message>
        <source>全部转换成AAC</source>
        <translation>All to AAC</translation>
    </message>
    <message>
        <source>全部转换成Opus</source>
        <translation>All to Opus</translation>
    </message>
    <message>
        <source>推荐</source>
        <translation>Recommended</translation>
    </message>
    <message>
        <source>回放增益</source>
        <translation>ReplayGain</translation>
    </message>
    <message>
        <source>写入 ReplayGain 2.0 音量信息：每个文件的音轨增益，以及同一文件夹的专辑增益</source>
        <translation>Write ReplayGain 2.0 loudness data: each file&apos;s track gain and the album gain of its folder</translation>
    </message>
    <message>
        <source>提示：当输出格式与源文件不同时，有可能会造成减肥后的文件比减肥前的文件还大。</source>
        <translation>Note: a file converted to another format may come out larger.</translation>
    </message>
    <message>
        <source>减肥后文件输出目录：</source>
        <translation>Output folder:</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>选择输出文件夹</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>Create a new folder</translation>
    </message>
    <message>
        <source>跳过已存在的文件</source>
        <translation>Skip existing files</translation>
    </message>
    <message>
        <source>输出文件夹中已有同名的减肥结果时，不再处理该文件（用于继续上次未完成的减肥）</source>
        <translation>Leave out a file whose result is already in the output folder (to resume an unfinished diet)</translation>
    </message>
    <message>
        <source>选择您想要的压缩方式</source>
        <translation>Diet</translation>
    </message>
    <message>
        <source>第三步：请选择您喜欢的减肥方式：</source>
        <translation>Step 3: Choose a diet:</translation>
    </message>
    <message>
        <source>音质优先（适用于高音质的音频减肥）</source>
        <translation>Quality first (hi-fi audio)</translation>
    </message>
    <message>
        <source>保持原始文件的音质不变，并且尽可能的减小文件尺寸</source>
        <translation>Keeps the sound of the original and makes the file as small as that allows</translation>
    </message>
    <message>
        <source>适用于大容量的音乐播放器或者硬盘存储音乐的压缩。</source>
        <translation>For large music players or music kept on a hard disk.</translation>
    </message>
    <message>
        <source>音质与尺寸平衡，音质优先（推荐，适用于一般音频文件）</source>
        <translation>Balanced, quality first (recommended)</translation>
    </message>
    <message>
        <source>减小文件尺寸并且保持较好的音质</source>
        <translation>Makes files smaller and keeps the sound good</translation>
    </message>
    <message>
        <source>适用于普通音乐播放器或者容量较大的音乐手机存储音乐的压缩。</source>
        <translation>For ordinary music players or music phones with plenty of room.</translation>
    </message>
    <message>
        <source>音质与尺寸平衡，尺寸优先（适用于音质略差的音频文件）</source>
        <translation>Balanced, size first (lesser audio)</translation>
    </message>
    <message>
        <source>减小文件尺寸，损失部分音质并且尽可能保持音质在不影响欣赏的范围内</source>
        <translation>Makes files smaller, giving up some sound but keeping it good enough to enjoy</translation>
    </message>
    <message>
        <source>适用于容量较小的音乐播放器(如掌上电脑)或大部分音乐手机存储音乐的压缩。</source>
        <translation>For small music players (such as handhelds) and most music phones.</translation>
    </message>
    <message>
        <source>尺寸优先（适用于评书、小说等音频文件的减肥）</source>
        <translation>Size first (speech, audiobooks)</translation>
    </message>
    <message>
        <source>以减小尺寸为主要目的，损失部分音质。</source>
        <translation>Makes files as small as it can, giving up some sound.</translation>
    </message>
    <message>
        <source>适用于不追求音质的文件(如语音文件：评书、小说、广播等)、小容量音乐播放器、音乐手机存储音乐的压缩</source>
        <translation>For files where the sound matters little (speech: stories, audiobooks, radio), small music players and music phones</translation>
    </message>
    <message>
        <source>减肥成功！</source>
        <translation>Diet Done!</translation>
    </message>
    <message>
        <source>恭喜！减肥成功完成。结果如下：</source>
        <translation>Congratulations! The diet is done. The results:</translation>
    </message>
    <message>
        <source>源文件名</source>
        <translation>Source file</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>源尺寸</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>减肥后尺寸</source>
        <translation>After</translation>
    </message>
    <message>
        <source>压缩率</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>转换后完整路径</source>
        <translation>Output path</translation>
    </message>
    <message>
        <source>打开输出文件夹</source>
        <translation>Open Output Folder</translation>
    </message>
    <message>
        <source>提示：此处的压缩率定义和WinRAR等软件中&quot;压缩率&quot;的定义是一样的。&quot;压缩率&quot;指的是&quot;减肥后的文件大小除以减肥前的源文件大小&quot;。压缩率越小，表示减肥后的文件尺寸越小，减肥效果越好。</source>
        <translation>Note: &quot;Ratio&quot; is meant as in WinRAR and similar programs: the size after the diet divided by the size of the source. The smaller the ratio, the smaller the new file and the better the diet.</translation>
    </message>
    <message>
        <source>正在减肥</source>
        <translation>Slimming Down</translation>
    </message>
    <message>
        <source>音乐减肥的速度，主要取决于CPU的运算速度。当然与您要减肥的音频文件的长度也有关系。在减肥的时候关闭其余程序可以提高转换速度。</source>
        <translation>The speed depends mostly on your CPU, and on the length of the audio files. Closing other programs during the diet makes it faster.</translation>
    </message>
    <message>
        <source>当前文件进度</source>
        <translation>Current file</translation>
    </message>
    <message>
        <source>批次进度</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>出错时暂停</source>
        <translation>Pause on errors</translation>
    </message>
    <message>
        <source>每个出错的文件都弹出提示框；不勾选时，出错的文件在列表中标出，减肥结束时一并告诉您</source>
        <translation>Show a message for each file that fails; otherwise failed files are marked in the list and told together when the diet ends</translation>
    </message>
    <message>
        <source>返回上一步</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>返回音乐减肥欢迎界面</source>
        <translation>Welcome Page</translation>
    </message>
    <message>
        <source>返回主界面</source>
        <translation>Main Window</translation>
    </message>
    <message>
        <source>正在减肥，导航按钮不可用。如想返回主界面或退出，请先点击“取消”按钮。</source>
        <translation>Navigation is off while the diet runs; click “Cancel” first to leave.</translation>
    </message>
    <message>
        <source>正在计算预计大小……</source>
        <translation>Estimating sizes…</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>您还没有添加您要减肥的音乐文件</source>
        <translation>You have not added any music files to slim down</translation>
    </message>
    <message>
        <source>请您选择一种输出格式</source>
        <translation>Please choose an output format</translation>
    </message>
    <message>
        <source>请您选择一种减肥方式</source>
        <translation>Please choose a diet</translation>
    </message>
    <message>
        <source>您还没有勾选要减肥的音乐文件。</source>
        <translation>You have not ticked any music files to slim down.</translation>
    </message>
    <message>
        <source>输出文件夹</source>
        <translation>Output Folder</translation>
    </message>
    <message>
        <source>减肥失败：%1</source>
        <translation>Diet failed: %1</translation>
    </message>
    <message>
        <source>减肥结束, %1 个文件减肥成功, %2 个文件减肥失败。
失败的文件在结果列表中以红色标出。</source>
        <translation>Diet finished: %1 file(s) slimmed, %2 failed.
The failed files are marked red in the results.</translation>
    </message>
    <message>
        <source>减肥结束</source>
        <translation>Diet Finished</translation>
    </message>
</context>
</TS>
