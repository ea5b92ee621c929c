<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>sonvale::frmRecorder</name>
    <message>
        <source>Sonvale 5.0 - 全能录音机</source>
        <translation>Sonvale 5.0 - Audio Recorder</translation>
    </message>
    <message>
        <source>将声卡发出的声音 (监听设备) 或外来信号 (麦克风、线路输入) 直接录制成您选择的格式。</source>
        <translation>Records what the sound card plays (monitor devices) or a signal from outside (microphone, line in) straight into the format you choose.</translation>
    </message>
    <message>
        <source>录音设备：</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>录音设备</source>
        <translation>Recording device</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>电平表</source>
        <translation>Level meter</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>录音</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>%1 (监听)</source>
        <translation>%1 (monitor)</translation>
    </message>
    <message>
        <source>正在录音...</source>
        <translation>Recording...</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>等待声音...</source>
        <translation>Waiting for sound...</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>没有录下声音</source>
        <translation>Nothing was recorded</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>写入 ReplayGain 2.0 音量信息：每个录音文件的音轨增益 (录音时测量)</source>
        <translation>Write ReplayGain 2.0 loudness: each recording's track gain (measured while recording)</translation>
    </message>
    <message>
        <source>声音服务器没有响应...</source>
        <translation>The sound server is not answering...</translation>
    </message>
    <message>
        <source>正在压缩 APE 文件...</source>
        <translation>Compressing the APE file...</translation>
    </message>
    <message>
        <source>正在录音，是否停止录音并保存文件？</source>
        <translation>Recording. Stop the recording and save the file?</translation>
    </message>
</context>
<context>
    <name>sonvale::record::ui::LevelMeter</name>
    <message>
        <source>音量</source>
        <translation>Level</translation>
    </message>
</context>
</TS>
