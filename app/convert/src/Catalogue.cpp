#include "sonvale/convert/Catalogue.h"

#include "sonvale/audio/FormatCodes.h"

namespace sonvale::convert {

namespace {
struct Row {
    const char* text;
    int code;
    const char* extension;
};
constexpr Row kRows[kRowCount] = {
    {"WAV", audio::kCodeWAV, "wav"},     {"MP3", audio::kCodeMP3, "mp3"},     {"OGG", audio::kCodeOGG, "ogg"},
    {"WMA", 0, "wma"},                   {"AAC", audio::kCodeAAC, "aac"},     {"APE", 0, "ape"},
    {"ACM", audio::kCodeACM, "ACM.wav"}, {"AC3", audio::kCodeAC3, "ac3"},     {"AMR", audio::kCodeAMR, "amr"},
    {"VOX", audio::kCodeVOX, "vox"},     {"IMA", audio::kCodeIMAADPCM, "IMA.wav"},
};
} // namespace

QString RowText(int row)
{
    return row >= 0 && row < kRowCount ? QString::fromLatin1(kRows[row].text) : QString();
}

QStringList RowTexts()
{
    QStringList list;
    for (const auto& r : kRows)
        list << QString::fromLatin1(r.text);
    return list;
}

int RowFromName(const QString& name)
{
    for (int i = 0; i < kRowCount; ++i)
        if (name.compare(QLatin1String(kRows[i].text), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int FormatCodeOfRow(int row) { return row >= 0 && row < kRowCount ? kRows[row].code : 0; }

QString OutputExtension(int row, int amrSampleRate)
{
    if (row == kRowAMR)
        return amrSampleRate == 8000 ? QStringLiteral("amr") : QStringLiteral("awb");
    return row >= 0 && row < kRowCount ? QString::fromLatin1(kRows[row].extension) : QString();
}

} // namespace sonvale::convert
