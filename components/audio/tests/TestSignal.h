/*
 * Makes test input and measures test output without using the audio library itself. Tones are
 * built as interleaved samples and can be wrapped in a WAV header; what the library wrote is
 * decoded by the ffmpeg command line and judged by the share of power at a given frequency. The
 * sample vectors are interleaved throughout, so the functions that take one need the channel count
 * as well.
 */
#pragma once
// Small generated fixtures and independent checks for the audio tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <vector>

namespace sonvale::testing {

// Interleaved 16-bit tone: channel c carries freqs[c] at amplitude 0.5.
inline std::vector<int16_t> Tone(int rate, int channels, double seconds,
                                 std::vector<double> freqs = {440.0, 660.0}) {
    const auto frames = static_cast<size_t>(rate * seconds);
    std::vector<int16_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = static_cast<int16_t>(
                16000.0 *
                std::sin(2 * M_PI * freqs[static_cast<size_t>(c) % freqs.size()] * double(i) / rate));
    return s;
}

// Gives a header of exactly 44 bytes, which tests rely on when they patch fields by offset: fmt
// fields from 20, data size at 40, samples from 44.
inline QByteArray WavBytes(const std::vector<int16_t>& s, int rate, int channels) {
    QByteArray b;
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    auto le16 = [&](uint16_t v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    const uint32_t data = static_cast<uint32_t>(s.size() * 2);
    b.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the samples.
    le32(36 + data);
    b.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(uint16_t(channels));
    le32(uint32_t(rate));
    le32(uint32_t(rate * channels * 2));
    le16(uint16_t(channels * 2));
    le16(16);
    b.append("data");
    le32(data);
    // Copied as the samples lie in memory, which is WAV's byte order on a little-endian machine.
    b.append(reinterpret_cast<const char*>(s.data()), qsizetype(data));
    return b;
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// An unreadable file gives the same empty array as an empty one.
inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Bytes this process has handed to write() and its kin so far (-1 when unknown).
inline qint64 BytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Power at freq relative to the total power of one channel (0..1), Goertzel.
inline double ToneShare(const std::vector<int16_t>& s, int channels, int channel, int rate, double freq) {
    const size_t frames = s.size() / channels;
    if (frames == 0)
        return 0;
    double total = 0;
    const double k = 2 * std::cos(2 * M_PI * freq / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double x = s[i * channels + channel] / 32768.0;
        total += x * x;
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The factor 2 / frames makes the two powers comparable: a sine of amplitude A gives (A *
    // frames / 2)^2 * 2 / frames = A^2 * frames / 2, which is its total, so a pure tone scores
    // about 1.
    const double power = (s1 * s1 + s2 * s2 - k * s1 * s2) * 2 / frames;
    return total > 0 ? power / total : 0;
}

// Decodes any file to 16-bit PCM with the ffmpeg command line (an independent decoder).
struct Decoded {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    // Gives 0 instead of dividing by a rate or channel count that was never filled in.
    double seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0; }
};

inline Decoded DecodeWithFfmpeg(const QString& path, const QStringList& inputArgs = {}) {
    Decoded d;
    QProcess probe;
    QStringList probeArgs{
        QStringLiteral("-v"),  QStringLiteral("error"),         QStringLiteral("-select_streams"),
        QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=sample_rate,channels"),
        QStringLiteral("-of"), QStringLiteral("csv=p=0")};
    // The input arguments stand before the path in both commands, so they describe the input and
    // not the output.
    probe.start(QStringLiteral("ffprobe"), probeArgs + inputArgs + QStringList{path});
    probe.waitForFinished(30000);
    const QStringList parts =
        QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    // A readable file prints something like "44100,2"; with less than that, d goes back with ok
    // still false.
    if (parts.size() < 2)
        return d;
    d.rate = parts[0].toInt();
    d.channels = parts[1].toInt();
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-v"), QStringLiteral("error")} + inputArgs +
                QStringList{QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
                            QStringLiteral("-acodec"), QStringLiteral("pcm_s16le"), QStringLiteral("-")});
    p.waitForFinished(60000);
    const QByteArray raw = p.readAllStandardOutput();
    d.samples.resize(static_cast<size_t>(raw.size() / 2));
    std::memcpy(d.samples.data(), raw.constData(), d.samples.size() * 2);
    // A decoder that ends well without a single sample counts as failed too, so callers may use
    // the samples once ok is true.
    d.ok = p.exitCode() == 0 && !d.samples.empty();
    return d;
}

} // namespace sonvale::testing
