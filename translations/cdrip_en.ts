<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>FreeDb</name>
    <message>
        <source>找到符合的结果</source>
        <translation>Found an exact match</translation>
    </message>
    <message>
        <source>没有找到符合的唱片结果</source>
        <translation>No matching disc found</translation>
    </message>
    <message>
        <source>找到多个结果</source>
        <translation>Found several matches</translation>
    </message>
    <message>
        <source>数据库入口有误</source>
        <translation>The database entry is corrupt</translation>
    </message>
    <message>
        <source>CDDB连接错误，请检查用户名与主机名</source>
        <translation>CDDB handshake failed; check the user name and host name</translation>
    </message>
    <message>
        <source>未指明的错误</source>
        <translation>Unspecified error</translation>
    </message>
    <message>
        <source>找到CDDB数据库入口</source>
        <translation>Found the CDDB database entry</translation>
    </message>
    <message>
        <source>没有CDDB入口</source>
        <translation>No CDDB entry</translation>
    </message>
    <message>
        <source>服务器错误</source>
        <translation>Server error</translation>
    </message>
    <message>
        <source>CDDB登入错误,请检查用户名与主机名</source>
        <translation>CDDB login failed; check the user name and host name</translation>
    </message>
    <message>
        <source>未指明错误</source>
        <translation>Unspecified error</translation>
    </message>
    <message>
        <source>服务器在 %1 秒内没有答复</source>
        <translation>The server did not answer within %1 seconds</translation>
    </message>
    <message>
        <source>服务器没有答复</source>
        <translation>The server did not answer</translation>
    </message>
    <message>
        <source>查找唱片信息失败： %1</source>
        <translation>Disc lookup failed: %1</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>（服务器答复：%1）</source>
        <translation> (the server answered: %1)</translation>
    </message>
    <message>
        <source>没有找到合适的唱片信息。</source>
        <translation>No information was found for this disc.</translation>
    </message>
    <message>
        <source>读取唱片信息失败： %1</source>
        <translation>Reading the disc information failed: %1</translation>
    </message>
</context>
<context>
    <name>sonvale::frmCDRip</name>
    <message>
        <source>抓取</source>
        <translation>ripping</translation>
    </message>
    <message>
        <source>音轨</source>
        <translation>tracks</translation>
    </message>
    <message>
        <source>Sonvale 5.0 - CD抓轨</source>
        <translation>Sonvale 5.0 - CD Ripper</translation>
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
        <source>全能音频转换</source>
        <translation>Audio Converter</translation>
    </message>
    <message>
        <source>音频格式转换工具，支持众多流行格式。</source>
        <translation>Converts audio between many popular formats.</translation>
    </message>
    <message>
        <source>音乐减肥</source>
        <translation>Music Diet</translation>
    </message>
    <message>
        <source>给您的MP3、WMA等格式减肥，让您的手机、播放器装的更多</source>
        <translation>Slims down your MP3, WMA and other files so your phone or player holds more</translation>
    </message>
    <message>
        <source>音轨操作</source>
        <translation>Tracks</translation>
    </message>
    <message>
        <source>可以对音轨进行的操作</source>
        <translation>What you can do with the tracks</translation>
    </message>
    <message>
        <source>刷新音轨列表</source>
        <translation>Refresh track list</translation>
    </message>
    <message>
        <source>刷新当前光驱下的音轨列表</source>
        <translation>Reads the track list of the current drive again</translation>
    </message>
    <message>
        <source>打开CUE或光盘映像</source>
        <translation>Open CUE or disc image</translation>
    </message>
    <message>
        <source>把CUE文件或光盘映像(CUE/BIN、TOC、NRG)当作光驱打开，抓取其中的音轨</source>
        <translation>Opens a CUE sheet or disc image (CUE/BIN, TOC, NRG) as a drive to rip its tracks</translation>
    </message>
    <message>
        <source>全选音轨</source>
        <translation>Select all tracks</translation>
    </message>
    <message>
        <source>选择全部的音轨</source>
        <translation>Selects every track</translation>
    </message>
    <message>
        <source>清空选择</source>
        <translation>Clear selection</translation>
    </message>
    <message>
        <source>清空所有选择的音轨</source>
        <translation>Deselects every track</translation>
    </message>
    <message>
        <source>反选音轨</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>反向选择当前选定的音轨</source>
        <translation>Selects the tracks not selected and deselects the others</translation>
    </message>
    <message>
        <source>从FreeDB获取唱片信息</source>
        <translation>Get disc info</translation>
    </message>
    <message>
        <source>从FreeDB数据库获取唱片信息，请确认您已经连接互联网，防火墙已经允许Sonvale访问网络。</source>
        <translation>Gets the disc&apos;s names from the FreeDB database. Make sure you are online and your firewall lets Sonvale reach the network.</translation>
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
        <source>抓取选定音轨</source>
        <translation>Rip selected tracks</translation>
    </message>
    <message>
        <source>开始抓取您选择的音轨</source>
        <translation>Starts ripping the tracks you selected</translation>
    </message>
    <message>
        <source>打开输出文件夹</source>
        <translation>Open output folder</translation>
    </message>
    <message>
        <source>在文件管理器中打开输出文件夹</source>
        <translation>Opens the output folder in the file manager</translation>
    </message>
    <message>
        <source>主界面</source>
        <translation>Main window</translation>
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
        <translation>Quits Sonvale</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>遇到什么问题，请参见帮助中心</source>
        <translation>Having trouble? See the help center</translation>
    </message>
    <message>
        <source>访问网站</source>
        <translation>Visit website</translation>
    </message>
    <message>
        <source>Sonvale主题网站</source>
        <translation>The Sonvale website</translation>
    </message>
    <message>
        <source>音轨选择</source>
        <translation>Track selection</translation>
    </message>
    <message>
        <source>光驱(&amp;D)</source>
        <translation>&amp;Drive</translation>
    </message>
    <message>
        <source>打开映像</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>打开CUE文件或光盘映像(CUE/BIN、TOC、NRG)，当作光驱使用</source>
        <translation>Opens a CUE sheet or disc image (CUE/BIN, TOC, NRG) to use as a drive</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>刷新当前驱动器中CD的音轨列表</source>
        <translation>Reads the track list of the CD in the current drive again</translation>
    </message>
    <message>
        <source>检测偏移</source>
        <translation>Find offset</translation>
    </message>
    <message>
        <source>用一张AccurateRip数据库中有的CD检测光驱的读取偏移</source>
        <translation>Finds the drive&apos;s read offset with a CD that the AccurateRip database knows</translation>
    </message>
    <message>
        <source>光驱的读取偏移，单位为采样（每个光驱型号各有其值）。映像没有光驱，偏移为 0</source>
        <translation>The drive&apos;s read offset in samples (each drive model has its own). An image has no drive; its offset is 0</translation>
    </message>
    <message>
        <source>读取偏移(&amp;O)</source>
        <translation>Read &amp;offset</translation>
    </message>
    <message>
        <source>艺术家(&amp;T)</source>
        <translation>Ar&amp;tist</translation>
    </message>
    <message>
        <source>专辑(&amp;A)</source>
        <translation>&amp;Album</translation>
    </message>
    <message>
        <source>分类(&amp;C)</source>
        <translation>&amp;Category</translation>
    </message>
    <message>
        <source>编辑名称</source>
        <translation>Edit name</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>全不选</source>
        <translation>Select none</translation>
    </message>
    <message>
        <source>一个音轨也不选</source>
        <translation>Deselects every track</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>反向选择当前所选音轨</source>
        <translation>Inverts the track selection</translation>
    </message>
    <message>
        <source>通过MusicBrainz或FreeDB获取这张唱片的曲目信息</source>
        <translation>Gets this disc&apos;s track names from MusicBrainz or FreeDB</translation>
    </message>
    <message>
        <source>测试与复制</source>
        <translation>Test and copy</translation>
    </message>
    <message>
        <source>每条音轨读两遍并比较两次的CRC；不一致时再读，仍不一致的音轨标为不精确</source>
        <translation>Reads each track twice and compares the two CRCs; on a mismatch it reads again, and a track that still differs is marked inexact</translation>
    </message>
    <message>
        <source>允许超读</source>
        <translation>Overread</translation>
    </message>
    <message>
        <source>读取偏移越过光盘末尾时让光驱读入导出区（光驱须支持），否则那些采样为静音</source>
        <translation>When the read offset reaches past the end of the disc, the drive reads into the lead-out (if it can); otherwise those samples are silence</translation>
    </message>
    <message>
        <source>命名(&amp;N)</source>
        <translation>&amp;Naming</translation>
    </message>
    <message>
        <source>文件的命名方式。可以选择或输入模板，字段：%tracknumber% %title% %artist% %albumartist% %album% %year% %genre%</source>
        <translation>How the files are named. Choose or type a template; fields: %tracknumber% %title% %artist% %albumartist% %album% %year% %genre%</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Rip</translation>
    </message>
    <message>
        <source>曲目名称</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>音轨编号</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>起始时间</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>音轨长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>音轨大小 (MB)</source>
        <translation>Size (MB)</translation>
    </message>
    <message>
        <source>读取质量</source>
        <translation>Read quality</translation>
    </message>
    <message>
        <source>音轨列表</source>
        <translation>Track list</translation>
    </message>
    <message>
        <source>Sonvale 5.0抓轨时采取安全模式，以保证音质为主，速度较平稳。抓取音轨时的速度还要取决于光盘和光驱的情况。</source>
        <translation>Sonvale 5.0 rips in secure mode: sound quality comes first and the speed stays steady. How fast tracks are read also depends on the disc and the drive.</translation>
    </message>
    <message>
        <source>当前音轨进度</source>
        <translation>Current track</translation>
    </message>
    <message>
        <source>批次进度</source>
        <translation>Overall progress</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>跳过已存在的文件</source>
        <translation>Skip existing</translation>
    </message>
    <message>
        <source>输出文件夹中已有同名的音轨文件时，不再抓取该音轨（用于继续上次未完成的抓取）</source>
        <translation>Does not rip a track whose file is already in the output folder (to resume an unfinished rip)</translation>
    </message>
    <message>
        <source>写入日志</source>
        <translation>Write log</translation>
    </message>
    <message>
        <source>在第一条音轨的文件夹中写入抓取日志（光驱、偏移、CRC、AccurateRip结果、读取质量，末行是上文的SHA-256）</source>
        <translation>Writes a rip log into the first track&apos;s folder (drive, offset, CRCs, AccurateRip results, read quality; the last line is the SHA-256 of the text above)</translation>
    </message>
    <message>
        <source>写入 CUE</source>
        <translation>Write CUE</translation>
    </message>
    <message>
        <source>在音轨旁写入CUE文件，可以用它把音轨还原成原来的光盘</source>
        <translation>Writes a CUE sheet beside the tracks, with which they can be made into the original disc again</translation>
    </message>
    <message>
        <source>写入 M3U</source>
        <translation>Write M3U</translation>
    </message>
    <message>
        <source>在音轨旁写入M3U播放列表</source>
        <translation>Writes an M3U playlist beside the tracks</translation>
    </message>
    <message>
        <source>保存封面</source>
        <translation>Save cover</translation>
    </message>
    <message>
        <source>唱片信息来自MusicBrainz时，把发行版的封面另存为音轨旁的cover.jpg（封面总会写入音轨的标签）</source>
        <translation>When the disc information comes from MusicBrainz, saves the release&apos;s cover beside the tracks as cover.jpg (the cover always goes into the tracks&apos; tags)</translation>
    </message>
    <message>
        <source>开始抓取</source>
        <translation>Start ripping</translation>
    </message>
    <message>
        <source>开始抓取您选择的音轨到指定的文件格式</source>
        <translation>Rips the tracks you selected into the chosen format</translation>
    </message>
    <message>
        <source>选择存放抓取后的音乐文件的文件夹</source>
        <translation>Chooses the folder for the ripped files</translation>
    </message>
    <message>
        <source>在当前所选的输出文件夹下建立新的文件夹</source>
        <translation>Creates a new folder in the chosen output folder</translation>
    </message>
    <message>
        <source>CUE或光盘映像 (*.cue *.toc *.nrg *.CUE *.TOC *.NRG);;所有文件 (*)</source>
        <translation>CUE sheets or disc images (*.cue *.toc *.nrg *.CUE *.TOC *.NRG);;All files (*)</translation>
    </message>
    <message>
        <source>驱动器中没有CD。</source>
        <translation>There is no CD in the drive.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>没有选择CD</source>
        <translation>No CD chosen</translation>
    </message>
    <message>
        <source>检测到超长轨道，不支持超长轨道的抓取</source>
        <translation>The disc has a track too long to rip; such tracks are not supported</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>来源：%1</source>
        <translation>Source: %1</translation>
    </message>
    <message>
        <source>正在查询…</source>
        <translation>Looking up…</translation>
    </message>
    <message>
        <source>没有可供您抓取的音轨</source>
        <translation>There are no tracks to rip</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>没有找到光驱。</source>
        <translation>No CD drive was found.</translation>
    </message>
    <message>
        <source>所选的光驱中没有可以抓取的CD。</source>
        <translation>The chosen drive holds no CD to rip.</translation>
    </message>
    <message>
        <source>%1
请放入CD后点击“刷新”，或点击“打开映像”打开一个CUE文件或光盘映像。</source>
        <translation>%1
Insert a CD and click “Refresh”, or click “Open image” to open a CUE sheet or disc image.</translation>
    </message>
    <message>
        <source>您还没有选择要抓取的音轨</source>
        <translation>You have not selected any tracks to rip</translation>
    </message>
    <message>
        <source>文件命名模板无效：%1</source>
        <translation>The file naming template is not valid: %1</translation>
    </message>
    <message>
        <source>在抓取音轨的过程中出现错误: 没有可用的WAV写入插件</source>
        <translation>An error occurred while ripping the tracks: no WAV writer plug-in is available</translation>
    </message>
    <message>
        <source>正在检查音轨 1 之前是否藏有声音……</source>
        <translation>Checking for sound hidden before track 1…</translation>
    </message>
    <message>
        <source>隐藏音轨</source>
        <translation>Hidden track</translation>
    </message>
    <message>
        <source>音轨 1 之前藏有 %1 秒的声音（隐藏音轨）：勾选“隐藏音轨”一行就把它抓成音轨 0。</source>
        <translation>%1 s of hidden sound before track 1: check “Hidden track” to rip it as track 0.</translation>
    </message>
    <message>
        <source>没有可以检测偏移的CD。
请放入一张CD后点击“刷新”，或打开一个光盘映像。</source>
        <translation>There is no CD to find the offset with.
Insert a CD and click “Refresh”, or open a disc image.</translation>
    </message>
    <message>
        <source>正在检测读取偏移……</source>
        <translation>Finding the read offset…</translation>
    </message>
    <message>
        <source>读取偏移：%1 采样（%2 条音轨吻合）</source>
        <translation>Read offset: %1 samples (%2 tracks match)</translation>
    </message>
    <message>
        <source>已为光驱 %1 保存，以后抓取时使用。</source>
        <translation>Saved for drive %1 and used in later rips.</translation>
    </message>
    <message>
        <source>映像没有光驱，这个偏移不保存，只用于这次抓取。</source>
        <translation>An image has no drive: this offset is not saved and serves this rip only.</translation>
    </message>
    <message>
        <source>这个光驱没有报出型号，偏移只用于这次抓取。</source>
        <translation>This drive does not report its model: the offset serves this rip only.</translation>
    </message>
    <message>
        <source>AccurateRip数据库中没有这张CD，无法用它检测偏移。
请换一张数据库中有的CD（常见的正版CD）再试。</source>
        <translation>The AccurateRip database does not know this CD, so the offset cannot be found with it.
Try again with a CD the database knows (most commercial CDs).</translation>
    </message>
    <message>
        <source>没有得到AccurateRip数据库的回答，无法检测偏移：
%1</source>
        <translation>The AccurateRip database did not answer, so the offset could not be found:
%1</translation>
    </message>
    <message>
        <source>在 ±%1 采样之内没有找到与数据库吻合的读取偏移（试了 %2 条音轨，最多 %3 条吻合）。</source>
        <translation>No read offset within ±%1 samples matches the database (%2 tracks tried, at most %3 matched).</translation>
    </message>
    <message>
        <source>艺术家/专辑/标题 (默认)</source>
        <translation>Artist/Album/Title (default)</translation>
    </message>
    <message>
        <source>抓取失败</source>
        <translation>Rip failed</translation>
    </message>
    <message>
        <source>准确 (可信度 %1, v%2)</source>
        <translation>Accurate (confidence %1, v%2)</translation>
    </message>
    <message>
        <source>不准确</source>
        <translation>Not accurate</translation>
    </message>
    <message>
        <source>数据库中没有</source>
        <translation>Not in database</translation>
    </message>
    <message>
        <source>未校验</source>
        <translation>Not checked</translation>
    </message>
    <message>
        <source>%1，不精确</source>
        <translation>%1, inexact</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 等另 %2 处</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>跳过的扇区（从音轨开头数）：%1</source>
        <translation>Skipped sectors (from the track start): %1</translation>
    </message>
    <message>
        <source>纠正的扇区（从音轨开头数）：%1</source>
        <translation>Corrected sectors (from the track start): %1</translation>
    </message>
    <message>
        <source>测试 CRC %1，复制 CRC %2（%3）</source>
        <translation>Test CRC %1, copy CRC %2 (%3)</translation>
    </message>
    <message>
        <source>一致</source>
        <translation>they match</translation>
    </message>
    <message>
        <source>一再读取仍不一致</source>
        <translation>they still differ after rereading</translation>
    </message>
    <message>
        <source>复制 CRC %1</source>
        <translation>Copy CRC %1</translation>
    </message>
    <message>
        <source>AccurateRip 校验和 v1 %1，v2 %2</source>
        <translation>AccurateRip checksums v1 %1, v2 %2</translation>
    </message>
    <message>
        <source>读取 %1 块，重读 %2 次，读取错误 %3 个，跳过 %4 处，抖动修正 %5 次</source>
        <translation>%1 blocks read, %2 rereads, %3 read errors, %4 skips, %5 jitter corrections</translation>
    </message>
    <message>
        <source>数据库中这条音轨的可信度最高为 %1，与这次抓取的不符</source>
        <translation>The database has this track at confidence up to %1, but not as this rip read it</translation>
    </message>
</context>
<context>
    <name>sonvale::frmSelectMatch</name>
    <message>
        <source>找到多个与该CD相符的结果：</source>
        <translation>Several matches for this CD</translation>
    </message>
    <message>
        <source>在FreeDB数据库中找到了多个与您的CD相符的结果，请您选择最合适的一个：</source>
        <translation>The FreeDB database has several matches for your CD. Please choose the best one:</translation>
    </message>
    <message>
        <source>找到多个与该CD相符的发行版：</source>
        <translation>Several releases match this CD</translation>
    </message>
    <message>
        <source>艺术家</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>专辑</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>年份</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>国家</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>厂牌</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>目录号</source>
        <translation>Catalog no.</translation>
    </message>
    <message>
        <source>条形码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>音轨</source>
        <translation>Tracks</translation>
    </message>
    <message>
        <source>在MusicBrainz数据库中找到了多个与您的CD相符的发行版，请您选择最合适的一个：</source>
        <translation>The MusicBrainz database has several releases matching your CD. Please choose the best one:</translation>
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
</TS>
