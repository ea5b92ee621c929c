#pragma once
// Builds small TGA files in memory for the tests.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

struct TgaSpec {
    int type = 2;
    int depth = 24;
    int descriptor = 0;
    int width = 2;
    int height = 2;
    QByteArray id;
    QByteArray body; // pixel data exactly as in the file
    QByteArray tail;
};

inline QByteArray BuildTga(const TgaSpec& s) {
    QByteArray h;
    auto u8 = [&](int v) { h.append(char(v & 0xff)); };
    auto u16 = [&](int v) {
        u8(v);
        u8(v >> 8);
    };
    u8(int(s.id.size()));
    u8(0);
    u8(s.type);
    u16(0);
    u16(0);
    u8(0);
    u16(0);
    u16(0);
    u16(s.width);
    u16(s.height);
    u8(s.depth);
    u8(s.descriptor);
    return h + s.id + s.body + s.tail;
}

inline bool WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Raw pixel bytes (B, G, R[, A]) for n pixels whose value is derived from their index.
inline QByteArray RampPixels(int n, bool alpha) {
    QByteArray b;
    for (int i = 0; i < n; ++i) {
        b.append(char(10 + i));
        b.append(char(20 + i));
        b.append(char(30 + i));
        if (alpha)
            b.append(char(40 + i));
    }
    return b;
}
