<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ReadableTypes</name>
    <message>
        <source>WAV文件</source>
        <translation>WAV files</translation>
    </message>
    <message>
        <source>MP3文件</source>
        <translation>MP3 files</translation>
    </message>
    <message>
        <source>MP2文件</source>
        <translation>MP2 files</translation>
    </message>
    <message>
        <source>MP1文件</source>
        <translation>MP1 files</translation>
    </message>
    <message>
        <source>Ogg Vorbis文件</source>
        <translation>Ogg Vorbis files</translation>
    </message>
    <message>
        <source>Opus文件</source>
        <translation>Opus files</translation>
    </message>
    <message>
        <source>FLAC文件</source>
        <translation>FLAC files</translation>
    </message>
    <message>
        <source>Windows Media Audio文件</source>
        <translation>Windows Media Audio files</translation>
    </message>
    <message>
        <source>AAC文件</source>
        <translation>AAC files</translation>
    </message>
    <message>
        <source>MPEG-4音频文件</source>
        <translation>MPEG-4 audio files</translation>
    </message>
    <message>
        <source>Monkey&apos;s Audio文件</source>
        <translation>Monkey&apos;s Audio files</translation>
    </message>
    <message>
        <source>WavPack文件</source>
        <translation>WavPack files</translation>
    </message>
    <message>
        <source>TTA文件</source>
        <translation>TTA files</translation>
    </message>
    <message>
        <source>AC3文件</source>
        <translation>AC3 files</translation>
    </message>
    <message>
        <source>AMR文件</source>
        <translation>AMR files</translation>
    </message>
    <message>
        <source>AVI视频</source>
        <translation>AVI videos</translation>
    </message>
    <message>
        <source>QuickTime视频</source>
        <translation>QuickTime videos</translation>
    </message>
    <message>
        <source>3GP视频</source>
        <translation>3GP videos</translation>
    </message>
    <message>
        <source>MPEG-4视频</source>
        <translation>MPEG-4 videos</translation>
    </message>
    <message>
        <source>Matroska视频</source>
        <translation>Matroska videos</translation>
    </message>
    <message>
        <source>WebM视频</source>
        <translation>WebM videos</translation>
    </message>
    <message>
        <source>Windows Media视频</source>
        <translation>Windows Media videos</translation>
    </message>
    <message>
        <source>Flash视频</source>
        <translation>Flash videos</translation>
    </message>
    <message>
        <source>所有支持的文件 (%1)</source>
        <translation>All supported files (%1)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
<context>
    <name>sonvale::frmConvert</name>
    <message>
        <source>转换</source>
        <translation>conversion</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>files</translation>
    </message>
    <message>
        <source>Sonvale 5.0 - 全能音频转换</source>
        <translation>Sonvale 5.0 - Audio Converter</translation>
    </message>
    <message>
        <source>工具导航</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Sonvale 5.0的工具家族</source>
        <translation>The Sonvale 5.0 tool family</translation>
    </message>
    <message>
        <source>CD抓轨(CD压缩器)</source>
        <translation>CD Ripper</translation>
    </message>
    <message>
        <source>将您CD中的歌曲抓取下来，支持众多流行格式。</source>
        <translation>Rip the songs from your CDs into many popular formats.</translation>
    </message>
    <message>
        <source>音乐减肥</source>
        <translation>Music Diet</translation>
    </message>
    <message>
        <source>给您的MP3、WMA等格式减肥，让您的手机、播放器装的更多</source>
        <translation>Slim down your MP3, WMA and other files so your phone or player holds more</translation>
    </message>
    <message>
        <source>文件列表操作</source>
        <translation>File List</translation>
    </message>
    <message>
        <source>可以对列表中的文件进行的操作</source>
        <translation>What you can do with the files in the list</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <source>向列表中添加要转换的文件</source>
        <translation>Add files to convert to the list</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <source>向列表中添加要转换的文件夹</source>
        <translation>Add a folder to convert to the list</translation>
    </message>
    <message>
        <source>全选文件</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>选择列表中全部的文件</source>
        <translation>Select every file in the list</translation>
    </message>
    <message>
        <source>清空选择</source>
        <translation>Select None</translation>
    </message>
    <message>
        <source>清空所有选择的文件</source>
        <translation>Clear the selection</translation>
    </message>
    <message>
        <source>反选文件</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>反向选择当前选定的文件</source>
        <translation>Select the files not selected and deselect the others</translation>
    </message>
    <message>
        <source>删除选择的文件</source>
        <translation>Remove Selected</translation>
    </message>
    <message>
        <source>从列表中删除您勾选的文件。</source>
        <translation>Remove the files you ticked from the list.</translation>
    </message>
    <message>
        <source>清空列表</source>
        <translation>Clear List</translation>
    </message>
    <message>
        <source>清空列表。</source>
        <translation>Remove every file from the list.</translation>
    </message>
    <message>
        <source>任务</source>
        <translation>Tasks</translation>
    </message>
    <message>
        <source>您可以进行的关键操作</source>
        <translation>The main things you can do</translation>
    </message>
    <message>
        <source>转换列表中的文件</source>
        <translation>Convert the Files</translation>
    </message>
    <message>
        <source>开始转换列表中的所有文件</source>
        <translation>Start converting every file in the list</translation>
    </message>
    <message>
        <source>打开输出文件夹</source>
        <translation>Open Output Folder</translation>
    </message>
    <message>
        <source>在文件管理器中打开输出文件夹</source>
        <translation>Open the output folder in the file manager</translation>
    </message>
    <message>
        <source>主界面</source>
        <translation>Main Window</translation>
    </message>
    <message>
        <source>返回Sonvale 5.0的主界面</source>
        <translation>Back to the Sonvale 5.0 main window</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>退出Sonvale</source>
        <translation>Quit Sonvale</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>遇到什么问题，请参见帮助中心</source>
        <translation>Any problem? See the help center</translation>
    </message>
    <message>
        <source>访问网站</source>
        <translation>Visit Website</translation>
    </message>
    <message>
        <source>Sonvale主题网站</source>
        <translation>The Sonvale website</translation>
    </message>
    <message>
        <source>跳过已存在的文件</source>
        <translation>Skip existing files</translation>
    </message>
    <message>
        <source>输出文件夹中已有同名的转换结果时，不再转换该文件（用于继续上次未完成的转换）</source>
        <translation>Leave out a file whose result is already in the output folder (to resume an unfinished conversion)</translation>
    </message>
    <message>
        <source>开始转换</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>转换文件列表中的文件到指定的格式</source>
        <translation>Convert the files in the list to the chosen format</translation>
    </message>
    <message>
        <source>转换文件的速度，主要取决于CPU的运算速度。当然与音频文件的长度也有关系。在转换格式的时候关闭其余程序可以提高转换速度。</source>
        <translation>The speed depends mostly on your CPU, and on the length of the audio files. Closing other programs while converting makes it faster.</translation>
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
        <source>每个出错的文件都弹出提示框；不勾选时，出错的文件在列表中以红色标出，转换结束时一并告诉您</source>
        <translation>Show a message for each file that fails; otherwise failed files are marked red in the list and told together when the conversion ends</translation>
    </message>
    <message>
        <source>将音频文件在各种格式之间转换。</source>
        <translation>Convert audio files between formats.</translation>
    </message>
    <message>
        <source>选择存放转换后的音乐文件的文件夹</source>
        <translation>Choose the folder for the converted files</translation>
    </message>
    <message>
        <source>在当前所选的输出文件夹下建立新的文件夹</source>
        <translation>Create a new folder in the chosen output folder</translation>
    </message>
    <message>
        <source>您还没有添加要转换的文件。</source>
        <translation>You have not added any files to convert.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>您还没有勾选要转换的文件。</source>
        <translation>You have not ticked any files to convert.</translation>
    </message>
    <message>
        <source>输出文件夹</source>
        <translation>Output Folder</translation>
    </message>
    <message>
        <source>正在转换文件%1 (总共 %2 当前 %3)
到文件 %4</source>
        <translation>Converting %1 (%3 of %2)
to %4</translation>
    </message>
    <message>
        <source>
%1 个文件已跳过（输出文件已存在）。</source>
        <translation>
%1 file(s) skipped (their output was there already).</translation>
    </message>
    <message>
        <source>转换被取消。</source>
        <translation>The conversion was cancelled.</translation>
    </message>
    <message>
        <source>任务取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>所有转换成功完成.</source>
        <translation>All conversions completed successfully.</translation>
    </message>
    <message>
        <source>全部转换成功完成, %1 个文件已转换。</source>
        <translation>All done: %1 file(s) converted.</translation>
    </message>
    <message>
        <source>成功完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>转换结束, %1 个文件已转换, %2 个文件转换失败。
转换失败的文件仍留在列表中(以红色标出)。</source>
        <translation>Conversion finished: %1 file(s) converted, %2 failed.
The failed files stay in the list (marked red).</translation>
    </message>
    <message>
        <source>转换结束</source>
        <translation>Conversion Finished</translation>
    </message>
</context>
</TS>
