<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>sonvale-cli</name>
    <message>
        <source>（--match N 可选择其他结果）</source>
        <translation> (--match N picks another)</translation>
    </message>
    <message>
        <source>选择第 %1 个结果%2</source>
        <translation>Using match %1%2</translation>
    </message>
    <message>
        <source>%1. %2, %3 音轨  (%4)</source>
        <translation>%1. %2, %3 tracks  (%4)</translation>
    </message>
    <message>
        <source>MusicBrainz: %1 (光盘 ID %2)</source>
        <translation>MusicBrainz: %1 (disc ID %2)</translation>
    </message>
    <message>
        <source>没有这个发行版：%1</source>
        <translation>No such release: %1</translation>
    </message>
    <message>
        <source>（--release N 或 --release MBID 可选择其他发行版）</source>
        <translation> (--release N or --release MBID picks another)</translation>
    </message>
    <message>
        <source>选择第 %1 个发行版%2</source>
        <translation>Using release %1%2</translation>
    </message>
    <message>
        <source>光盘: %1</source>
        <translation>Disc: %1</translation>
    </message>
    <message>
        <source>查询命令: %1</source>
        <translation>Query: %1</translation>
    </message>
    <message>
        <source>光盘上没有音轨，无法查找唱片信息</source>
        <translation>The disc has no audio tracks, so it cannot be looked up</translation>
    </message>
    <message>
        <source>驱动器中没有CD。%1</source>
        <translation>No CD in the drive. %1</translation>
    </message>
    <message>
        <source>服务器: %1</source>
        <translation>Server: %1</translation>
    </message>
    <message>
        <source>没有第 %1 个结果</source>
        <translation>There is no match %1</translation>
    </message>
    <message>
        <source>艺术家: %1</source>
        <translation>Artist: %1</translation>
    </message>
    <message>
        <source>专辑: %1</source>
        <translation>Album: %1</translation>
    </message>
    <message>
        <source>分类: %1</source>
        <translation>Category: %1</translation>
    </message>
    <message>
        <source>光盘上没有可以查找的音轨</source>
        <translation>The disc has no tracks to look up</translation>
    </message>
    <message>
        <source>没有要转换的文件。</source>
        <translation>No files to convert.</translation>
    </message>
    <message>
        <source>，%1 个文件已跳过</source>
        <translation>, %1 skipped</translation>
    </message>
    <message>
        <source>转换被取消。</source>
        <translation>Conversion cancelled.</translation>
    </message>
    <message>
        <source>全部转换成功完成, %1 个文件已转换%2。</source>
        <translation>All conversions completed successfully: %1 file(s) converted%2.</translation>
    </message>
    <message>
        <source>转换结束：%1 个文件成功，%2 个文件失败%3。</source>
        <translation>Conversion finished: %1 file(s) converted, %2 failed%3.</translation>
    </message>
    <message>
        <source>没有要减肥的文件。</source>
        <translation>No files to slim down.</translation>
    </message>
    <message>
        <source>减肥被取消。</source>
        <translation>Diet cancelled.</translation>
    </message>
    <message>
        <source>全部减肥完成，%1 个文件已跳过。</source>
        <translation>All files slimmed down, %1 skipped.</translation>
    </message>
    <message>
        <source>全部减肥完成。</source>
        <translation>All files slimmed down.</translation>
    </message>
    <message>
        <source>减肥结束：%1 个文件成功，%2 个文件失败，%3 个文件已跳过。</source>
        <translation>Diet finished: %1 file(s) done, %2 failed, %3 skipped.</translation>
    </message>
    <message>
        <source>减肥结束：%1 个文件成功，%2 个文件失败。</source>
        <translation>Diet finished: %1 file(s) done, %2 failed.</translation>
    </message>
    <message>
        <source>没有找到光驱，也没有在 %1 中登记光盘镜像。</source>
        <translation>No CD drive found and no disc image listed in %1.</translation>
    </message>
    <message>
        <source>(增强ASPI已开启：光驱以 MMC 直通方式访问)</source>
        <translation>(Enhanced ASPI is on: drives are reached by MMC pass-through)</translation>
    </message>
    <message>
        <source>读取偏移 %1 采样</source>
        <translation>Read offset %1 samples</translation>
    </message>
    <message>
        <source>读取偏移 未设定 (sonvale-cli offset-find --drive %1)</source>
        <translation>Read offset not set (sonvale-cli offset-find --drive %1)</translation>
    </message>
    <message>
        <source>(不可用)</source>
        <translation>(not available)</translation>
    </message>
    <message>
        <source>光盘上没有音轨 (%1 个数据轨)</source>
        <translation>No audio tracks on the disc (%1 data track(s))</translation>
    </message>
    <message>
        <source>检测到超长轨道，不支持超长轨道的抓取</source>
        <translation>A track is too long: overlong tracks cannot be ripped</translation>
    </message>
    <message>
        <source>起始 %1  长度 %2  %3MB</source>
        <translation>start %1  length %2  %3MB</translation>
    </message>
    <message>
        <source>(%1 个数据轨未列出)</source>
        <translation>(%1 data track(s) not listed)</translation>
    </message>
    <message>
        <source>等待声音</source>
        <translation>Waiting for sound</translation>
    </message>
    <message>
        <source>正在录音</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>抓取 %1%  转换 %2%  批次 %3%</source>
        <translation>rip %1%  convert %2%  batch %3%</translation>
    </message>
    <message>
        <source>光盘上没有音轨 (只有数据轨)，没有可供您抓取的音轨</source>
        <translation>The disc has no audio tracks (data tracks only): there is nothing to rip</translation>
    </message>
    <message>
        <source>音轨 1 之前藏有 %1 秒的声音（隐藏音轨）：加上 --htoa 把它抓成音轨 0</source>
        <translation>%1 seconds of sound lie hidden before track 1 (a hidden track): add --htoa to rip them as track 0</translation>
    </message>
    <message>
        <source>输出: %1 (%2)</source>
        <translation>Output: %1 (%2)</translation>
    </message>
    <message>
        <source>正在压缩</source>
        <translation>Compressing</translation>
    </message>
</context>
</TS>
