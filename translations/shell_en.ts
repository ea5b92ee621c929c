<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Startup</name>
    <message>
        <source>提醒您: Sonvale 5.0已经在运行了.</source>
        <translation>Sonvale 5.0 is already running.</translation>
    </message>
    <message>
        <source>软件已经在运行</source>
        <translation>Already Running</translation>
    </message>
</context>
<context>
    <name>sonvale::AspiWindowBase</name>
    <message>
        <source>开启或关闭增强的ASPI驱动</source>
        <translation>Turn the Enhanced ASPI Driver On or Off</translation>
    </message>
    <message>
        <source>开启ASPI</source>
        <translation>Turn On ASPI</translation>
    </message>
    <message>
        <source>关闭ASPI</source>
        <translation>Turn Off ASPI</translation>
    </message>
    <message>
        <source>ASPI状态：现在已经启用增强的ASPI</source>
        <translation>ASPI status: enhanced ASPI is now on</translation>
    </message>
    <message>
        <source>ASPI状态：关闭</source>
        <translation>ASPI status: off</translation>
    </message>
    <message>
        <source>状态：已经启用增强ASPI</source>
        <translation>Status: enhanced ASPI on</translation>
    </message>
    <message>
        <source>状态：没有启用增强ASPI</source>
        <translation>Status: enhanced ASPI off</translation>
    </message>
    <message>
        <source>增强ASPI文件丢失，无法应用设置。

请您重新安装Sonvale 5.0来解决这个问题。</source>
        <translation>The enhanced ASPI file is missing, so the setting cannot be applied.

Please reinstall Sonvale 5.0 to solve this problem.</translation>
    </message>
    <message>
        <source>关键文件丢失</source>
        <translation>Essential File Missing</translation>
    </message>
    <message>
        <source>无法复制增强ASPI文件，设置没有改变。</source>
        <translation>Could not copy the enhanced ASPI file; the setting has not changed.</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>ASPI状态：没有启用增强ASPI</source>
        <translation>ASPI status: enhanced ASPI is off</translation>
    </message>
    <message>
        <source>点击“确定”后，Sonvale将关闭。

之后请您重新启动Sonvale来应用新的设置。</source>
        <translation>Sonvale will close when you click &quot;OK&quot;.

Then start Sonvale again to apply the new setting.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>为了能够让您更好的使用CD抓轨功能，Sonvale已经为您开启了 &quot;增强的ASPI驱动&quot; 。

如果您在使用CD抓轨中遇到如下问题：

- 没有识别您的本地光驱，或者USB、1394外接光驱；
- 启动CD抓轨时出现错误而直接退出；
- 其余疑难问题。

那么您可以尝试开启或关闭增强的ASPI来解决这些问题。</source>
        <translation>To help you get the most out of CD ripping, Sonvale has turned on the &quot;enhanced ASPI driver&quot;.

If CD ripping gives you any of these problems:

- your local drive, or an external USB or 1394 drive, is not recognised;
- CD ripping quits with an error as it starts;
- any other trouble,

you can try turning the enhanced ASPI on or off to solve them.</translation>
    </message>
    <message>
        <source>为了能够让您更好的使用CD抓轨功能，您可以自由选择开启或关闭 &quot;增强的ASPI驱动&quot; 。

如果您在使用CD抓轨中遇到如下问题：

- 没有识别您的本地光驱，或者USB、1394外接光驱；
- 启动时出现错误而直接退出；
- 其余疑难问题。

那么您可以尝试开启或关闭增强的ASPI来解决这些问题。</source>
        <translation>To help you get the most out of CD ripping, you can turn the &quot;enhanced ASPI driver&quot; on or off as you choose.

If CD ripping gives you any of these problems:

- your local drive, or an external USB or 1394 drive, is not recognised;
- it quits with an error as it starts;
- any other trouble,

you can try turning the enhanced ASPI on or off to solve them.</translation>
    </message>
</context>
<context>
    <name>sonvale::frmASPIOption</name>
    <message>
        <source>ASPI选项</source>
        <translation>ASPI Options</translation>
    </message>
</context>
<context>
    <name>sonvale::frmASPITips</name>
    <message>
        <source>已经开启了ASPI</source>
        <translation>ASPI Turned On</translation>
    </message>
    <message>
        <source>以后您可以随时在Sonvale主界面的右下角处访问ASPI设置。</source>
        <translation>You can reach the ASPI setting at any time from the bottom right of Sonvale&apos;s main window.</translation>
    </message>
    <message>
        <source>以后不用再提示我</source>
        <translation>Don&apos;t tell me again</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>sonvale::frmAbout</name>
    <message>
        <source>关于Sonvale 5.0</source>
        <translation>About Sonvale 5.0</translation>
    </message>
    <message>
        <source>Sonvale 5.0 全能音频转换+音乐减肥版</source>
        <translation>Sonvale 5.0 Converter + Music Diet</translation>
    </message>
    <message>
        <source>策划</source>
        <translation>Planning</translation>
    </message>
    <message>
        <source>程序设计</source>
        <translation>Programming</translation>
    </message>
    <message>
        <source>界面设计</source>
        <translation>Interface Design</translation>
    </message>
    <message>
        <source>音频引擎</source>
        <translation>Audio Engine</translation>
    </message>
    <message>
        <source>CD抓轨与FreeDB</source>
        <translation>CD Ripping and FreeDB</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Testing</translation>
    </message>
    <message>
        <source>文档与客服</source>
        <translation>Documentation and Support</translation>
    </message>
    <message>
        <source>特别感谢</source>
        <translation>Special Thanks</translation>
    </message>
    <message>
        <source>以及所有参与测试的朋友们</source>
        <translation>and all the friends who helped us test</translation>
    </message>
    <message>
        <source>感谢您使用 Sonvale！</source>
        <translation>Thank you for using Sonvale!</translation>
    </message>
</context>
<context>
    <name>sonvale::frmSplash</name>
    <message>
        <source>全能音频转换 · 音乐减肥 · CD抓轨</source>
        <translation>Converter · Music Diet · CD Ripper</translation>
    </message>
</context>
<context>
    <name>sonvale::frmTitle</name>
    <message>
        <source>Sonvale主页</source>
        <translation>Sonvale home page</translation>
    </message>
    <message>
        <source>请选择您要使用的功能</source>
        <translation>Choose the tool you want to use</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>导航</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>客服系统</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>音乐社区</source>
        <translation>Community</translation>
    </message>
    <message>
        <source>用户手册</source>
        <translation>User Guide</translation>
    </message>
    <message>
        <source>当CD抓轨功能不能识别您的光驱或者出现错误时，请您更改本选项</source>
        <translation>Change this if CD ripping cannot find your drive or reports errors.</translation>
    </message>
    <message>
        <source>CD抓轨 - ASPI选项</source>
        <translation>CD ASPI Options</translation>
    </message>
    <message>
        <source>CD抓轨(CD压缩器)</source>
        <translation>CD Ripper (CD Compressor)</translation>
    </message>
    <message>
        <source>抓取CD中的音轨到您喜欢的格式，放入您的音乐手机或MP3中欣赏。</source>
        <translation>Rip the tracks of a CD into the format you like and enjoy them on your music phone or MP3 player.</translation>
    </message>
    <message>
        <source>支持CD到WAV、MP3、WMA、OGG、AAC、APE、AC3、AMR、VOX、IMA等格式的转换，</source>
        <translation>Rips CDs to WAV, MP3, WMA, OGG, AAC, APE, AC3, AMR, VOX, IMA and more,</translation>
    </message>
    <message>
        <source>包括多种流行的手机铃声格式，更支持ACM编码中心，让您能够无限扩展转换格式。</source>
        <translation>including many popular phone ringtone formats, and the ACM codec centre lets you add formats without limit.</translation>
    </message>
    <message>
        <source>全能音频转换</source>
        <translation>Audio Converter</translation>
    </message>
    <message>
        <source>支持多种流行格式以及手机铃声的互相转换，包括：</source>
        <translation>Converts between many popular formats and phone ringtones, including:</translation>
    </message>
    <message>
        <source>WAV、MP3、WMA、OGG、AAC、APE、AC3、AMR、VOX、IMA等格式，支持ACM编码中心，让您无限扩展支持的格式。</source>
        <translation>WAV, MP3, WMA, OGG, AAC, APE, AC3, AMR, VOX, IMA and more; the ACM codec centre lets you add formats without limit.</translation>
    </message>
    <message>
        <source>只需轻点鼠标，即可轻松将音频文件在各种格式之间转换。</source>
        <translation>A few clicks turn your audio files from one format into another.</translation>
    </message>
    <message>
        <source>音乐减肥</source>
        <translation>Music Diet</translation>
    </message>
    <message>
        <source>还在为您的MP3、手机的存储空间小而发愁么？</source>
        <translation>Running out of room on your MP3 player or phone?</translation>
    </message>
    <message>
        <source>您以后再也不用为存储空间紧张而发愁了:)</source>
        <translation>No more worrying about storage space :)</translation>
    </message>
    <message>
        <source>全能录音机</source>
        <translation>Sound Recorder</translation>
    </message>
    <message>
        <source>Sonvale 5.0 的实用工具：全能录音机</source>
        <translation>A handy Sonvale 5.0 tool: the Sound Recorder</translation>
    </message>
    <message>
        <source>全能录音机能够将声卡里发出的所有声音录制下来，无论是外来信号，还是电脑通过声卡的发声，都可以完完整整的轻松录制。</source>
        <translation>The Sound Recorder records every sound your sound card carries, an outside signal or the computer&apos;s own sound, completely and with ease.</translation>
    </message>
    <message>
        <source>利用它，您可以录制网页中的手机铃声、将磁带转换成您喜欢的格式等等。</source>
        <translation>Use it to record ringtones from web pages, turn tapes into the format you like, and more.</translation>
    </message>
    <message>
        <source>Sonvale 5.0的特色功能：音乐减肥让您点点鼠标就能够智能地将您手头的音乐文件变小，取得音质和大小的平衡。</source>
        <translation>A Sonvale 5.0 highlight: in a few clicks Music Diet makes your music files smaller, balancing sound quality against size.</translation>
    </message>
    <message>
        <source>全能音频转换 + 音乐减肥 + CD抓轨</source>
        <translation>Audio Converter + Music Diet + CD Ripper</translation>
    </message>
    <message>
        <source>CD抓轨</source>
        <translation>CD Ripper</translation>
    </message>
    <message>
        <source>音频转换</source>
        <translation>Converter</translation>
    </message>
    <message>
        <source>录音机</source>
        <translation>Recorder</translation>
    </message>
</context>
<context>
    <name>sonvale::frmWait</name>
    <message>
        <source>载入中，请稍候……</source>
        <translation>Loading…</translation>
    </message>
</context>
</TS>
