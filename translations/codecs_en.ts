<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ApeEngine</name>
    <message>
        <source>快速压缩(Fast)</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>普通压缩(Normal)</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>高压缩比(High)</source>
        <translation>High</translation>
    </message>
    <message>
        <source>极高压缩比(Extra High)</source>
        <translation>Extra High</translation>
    </message>
</context>
</TS>
