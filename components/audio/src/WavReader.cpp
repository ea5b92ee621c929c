// Plain 16-bit PCM WAV read straight from the file: the commonest input needs
// none of FFmpeg, whose libraries take longer to load than a song to read.
#include "Internal.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace sonvale::audio::detail {

namespace {

quint32 Le32(const char* p) {
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}
quint16 Le16(const char* p) {
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

class PcmWavDecoder : public Decoder {
public:
    PcmWavDecoder(std::unique_ptr<QFile> file, int rate, int channels, qint64 dataBytes)
        : file_(std::move(file)), frameBytes_(channels * 2), left_(dataBytes / frameBytes_ * frameBytes_) {
        format.SampleRate = rate;
        format.Channels = channels;
        format.BitsPerSample = 16;
        format.BlockAlign = frameBytes_;
        format.Bitrate = static_cast<int>(std::lround(double(rate) * channels * 16 / 1000.0));
        format.Length = left_ / frameBytes_;
        format.Position = 0;
        format.Kind = QStringLiteral("WAV PCM");
        format.Description = {
            MessageCode::DescribeDecoded,
            {format.Kind, format.SampleRate, ChannelsText(format.Channels), format.Bitrate}};
    }

    QByteArray Read(qint64 frames) override {
        const qint64 want = std::min(frames * frameBytes_, left_);
        QByteArray out(static_cast<qsizetype>(want), Qt::Uninitialized);
        qint64 got = 0;
        while (got < want) {
            const qint64 n = file_->read(out.data() + got, want - got);
            if (n <= 0)
                break;
            got += n;
        }
        got = got / frameBytes_ * frameBytes_;
        out.truncate(static_cast<qsizetype>(got));
        left_ -= got;
        format.Position += got / frameBytes_;
        if (got < want) {
            // The file ends before its data does: a little short is the end of
            // the data, more is a file cut off.
            left_ = 0;
            if (format.Position + format.SampleRate / 10 < format.Length)
                throw AudioError({MessageCode::AudioTruncated, {format.Position, format.Length}});
            format.Length = format.Position;
        }
        return out;
    }

private:
    std::unique_ptr<QFile> file_;
    int frameBytes_;
    qint64 left_;
};

} // namespace

bool FindWavData(QFile& f, QByteArray* fmt, quint32& dataSize) {
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 size = Le32(chunk.constData() + 4);
        if (chunk.startsWith("data")) {
            dataSize = size;
            return true;
        }
        const qint64 next = f.pos() + size + (size & 1);
        if (fmt && chunk.startsWith("fmt ") && size <= 1024)
            *fmt = f.read(size);
        if (!f.seek(next))
            return false;
    }
    return false;
}

std::unique_ptr<Decoder> OpenPcmWavDecoder(const QString& path) {
    auto f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray fmt;
    quint32 size = 0;
    // An unknown size (a stream's 0 or ~0) is FFmpeg's to work out.
    if (!FindWavData(*f, &fmt, size) || fmt.size() < 16 || size == 0 || size == 0xFFFFFFFFu)
        return nullptr;
    const char* p = fmt.constData();
    const quint16 tag = Le16(p);
    const int channels = Le16(p + 2);
    const int rate = int(Le32(p + 4));
    const quint16 align = Le16(p + 12), bits = Le16(p + 14);
    // An extensible header may name speakers in an order of its own:
    // only its plain mono and stereo stay here.
    static const char kPcmGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    const bool extensiblePcm = tag == 0xFFFE && fmt.size() >= 40 && channels <= 2 && Le16(p + 24) == 1 &&
                               std::equal(p + 26, p + 40, kPcmGuidTail);
    if ((tag != 1 && !extensiblePcm) || bits != 16 || channels < 1 || channels > 8 || align != channels * 2 ||
        rate <= 0)
        return nullptr;
    return std::make_unique<PcmWavDecoder>(std::move(f), rate, channels, qint64(size));
}

} // namespace sonvale::audio::detail
