<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>OutputFolder</name>
    <message>
        <source>无法建立文件夹 %1: %2</source>
        <translation>Cannot create the folder %1: %2</translation>
    </message>
    <message>
        <source>无法创建或写入输出文件夹：
%1%2

请选择另一个输出文件夹。</source>
        <translation>Cannot create or write to the output folder:
%1%2

Please choose another output folder.</translation>
    </message>
    <message>
        <source>请您选择文件夹：</source>
        <translation>Choose a folder:</translation>
    </message>
    <message>
        <source>请您输入要建立的文件夹名称。</source>
        <translation>Please enter a name for the new folder.</translation>
    </message>
    <message>
        <source>您所输入的路径已经存在或设备未准备好</source>
        <translation>The folder you entered already exists or the device is not ready</translation>
    </message>
    <message>
        <source>提醒您。</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>路径名错误
您输入的文件夹名中存在非法字符如
\ / ? : * &lt; &gt; |</source>
        <translation>Invalid folder name
The name you entered contains a character that is not allowed, such as
\ / ? : * &lt; &gt; |</translation>
    </message>
    <message>
        <source>发现未知错误，错误号=</source>
        <translation>An unknown error occurred, error number </translation>
    </message>
    <message>
        <source>发现错误。</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>该版本暂时没有提供本地帮助，详尽的用户手册会在下一个更新中放出。

请您关注Sonvale的版本更新。是否连接到Sonvale社区查看帮助？</source>
        <translation>This version has no local help yet; a full user guide comes with the next update.

Watch for Sonvale updates. Open the Sonvale community pages for help now?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
</context>
<context>
    <name>sonvale::SkinnedWindow</name>
    <message>
        <source>最大化</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>最大化(不可用)</source>
        <translation>Maximize (not available)</translation>
    </message>
</context>
<context>
    <name>sonvale::ToolWindow</name>
    <message>
        <source>导航</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>返回主界面</source>
        <translation>Back to Main</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>输出文件夹</source>
        <translation>Output Folder</translation>
    </message>
    <message>
        <source>输出文件夹：可以直接输入或粘贴</source>
        <translation>Output folder: type or paste it here</translation>
    </message>
    <message>
        <source>选择输出文件夹</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>输出文件夹不存在：
%1

是否现在创建它？</source>
        <translation>The output folder does not exist:
%1

Create it now?</translation>
    </message>
    <message>
        <source>输出文件夹不存在，
在您重新选择之后才可以在当前的输出文件夹中新建文件夹。</source>
        <translation>The output folder does not exist.
Choose another one before creating a new folder in it.</translation>
    </message>
    <message>
        <source>输出文件夹不存在</source>
        <translation>Output folder not found</translation>
    </message>
    <message>
        <source>输出文件夹不存在：
%1</source>
        <translation>The output folder does not exist:
%1</translation>
    </message>
    <message>
        <source>打开输出文件夹</source>
        <translation>Open Output Folder</translation>
    </message>
    <message>
        <source>无法打开文件夹：
%1

没有找到可以打开它的文件管理器。</source>
        <translation>Cannot open the folder:
%1

No file manager was found to open it.</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <extracomment>a failed file&apos;s name, then why it failed</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>…… 另有 %1 个</source>
        <translation>... and %1 more</translation>
    </message>
    <message>
        <source>正在%1，是否停止？</source>
        <extracomment>%1 is the window&apos;s run as a verb (&quot;converting&quot;, &quot;ripping&quot;)</extracomment>
        <translation>Still %1. Stop now?</translation>
    </message>
    <message>
        <source>已停止%1。</source>
        <extracomment>%1 is the run as a verb (&quot;converting&quot;); the sentences after it name what it makes (&quot;files&quot;)</extracomment>
        <translation>Stopped %1. </translation>
    </message>
    <message>
        <source>已完成的 %1 个%2保留在 %3 中；</source>
        <translation>The %1 finished %2 stay in %3; </translation>
    </message>
    <message>
        <source>没有已完成的%1；</source>
        <translation>no %1 were finished; </translation>
    </message>
    <message>
        <source>未完成的%1已删除。</source>
        <translation>the unfinished %1 were deleted.</translation>
    </message>
</context>
<context>
    <name>sonvale::frmNewFolder</name>
    <message>
        <source>在当前目录新建文件夹</source>
        <translation>New Folder in the Output Folder</translation>
    </message>
    <message>
        <source>请输入新建文件夹名称</source>
        <translation>Name of the new folder</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>sonvale::ui::AcmChooserDialog</name>
    <message>
        <source>声音选定</source>
        <translation>Sound Selection</translation>
    </message>
    <message>
        <source>格式(&amp;F):</source>
        <translation>&amp;Format:</translation>
    </message>
    <message>
        <source>属性(&amp;A):</source>
        <translation>&amp;Attributes:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>sonvale::ui::FileListModel</name>
    <message>
        <source>文件名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>完整路径</source>
        <translation>Full Path</translation>
    </message>
    <message>
        <source>所有支持的文件</source>
        <translation>All supported files</translation>
    </message>
    <message>
        <source>所有支持音频</source>
        <translation>All supported audio</translation>
    </message>
    <message>
        <source>所有支持视频</source>
        <translation>All supported video</translation>
    </message>
    <message>
        <source>所有文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>转换失败：%1</source>
        <translation>Conversion failed: %1</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>sonvale::ui::FileListWidget</name>
    <message>
        <source>文件列表</source>
        <translation>File list</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <source>向文件列表中添加您要转换的文件，支持多选(选择文件时按住Ctrl键)</source>
        <translation>Add the files to convert to the list; hold Ctrl to choose several</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <source>向文件列表中添加指定文件夹中所有指定的类型的文件</source>
        <translation>Add every file of the chosen type in a folder to the list</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>All</translation>
    </message>
    <message>
        <source>选择列表中的全部文件</source>
        <translation>Check every file in the list</translation>
    </message>
    <message>
        <source>全不选</source>
        <translation>None</translation>
    </message>
    <message>
        <source>取消所有对列表中的文件的选择</source>
        <translation>Uncheck every file in the list</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>反向选择当前所选的文件</source>
        <translation>Invert which files are checked</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>从列表中删除您勾选的文件</source>
        <translation>Remove the checked files from the list</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>清空列表中的所有文件</source>
        <translation>Remove every file from the list</translation>
    </message>
    <message>
        <source>添加该文件夹中的以下文件类型：</source>
        <translation>Add files of this type from the folder:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>包含子文件夹</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>同时添加各级子文件夹中的文件（隐藏的文件和文件夹除外）</source>
        <translation>Also add the files of every subfolder (hidden files and folders excepted)</translation>
    </message>
    <message>
        <source>保持目录结构</source>
        <translation>Keep the folder tree</translation>
    </message>
    <message>
        <source>输出文件夹中按源文件夹的目录结构存放转换后的文件；不勾选时全部放在输出文件夹中</source>
        <translation>Place the converted files in the output folder in the source folders' tree; unchecked, they all go into the output folder</translation>
    </message>
    <message>
        <source>选择文件时按住Ctrl键可以多选</source>
        <translation>Hold Ctrl to choose several files</translation>
    </message>
    <message>
        <source>添加某个文件夹中的全部指定类型文件到列表中</source>
        <translation>Add every file of the chosen type in a folder to the list</translation>
    </message>
    <message>
        <source>反选列表中的文件</source>
        <translation>Invert which files are checked</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose Files</translation>
    </message>
    <message>
        <source>无法读取文件夹中的文件：
%1

请检查该文件夹是否存在以及您是否有权限访问它。</source>
        <translation>Cannot read the files in the folder:
%1

Check that the folder exists and that you may open it.</translation>
    </message>
</context>
<context>
    <name>sonvale::ui::OutputFormatPanel</name>
    <message>
        <source>输出格式</source>
        <translation>Output Format</translation>
    </message>
    <message>
        <source>格式设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>回放增益</source>
        <translation>ReplayGain</translation>
    </message>
    <message>
        <source>输出格式说明</source>
        <translation>Output format description</translation>
    </message>
    <message>
        <source>标准WAV格式</source>
        <translation>Standard WAV format</translation>
    </message>
    <message>
        <source>无法设置输出格式 %1：
%2</source>
        <translation>Cannot set the output format %1:
%2</translation>
    </message>
    <message>
        <source>写入 ReplayGain 2.0 音量信息：每个文件的音轨增益，以及同一文件夹（或同一张光盘）的专辑增益</source>
        <translation>Write ReplayGain 2.0 loudness: each file's track gain and the album gain of its folder (or disc)</translation>
    </message>
</context>
</TS>
