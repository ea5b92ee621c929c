/*
 * Answers what an output row is called, which format code and file endings it has and what tags it
 * takes, all from one constant table indexed by row number. The lookups keep no state, and a row
 * outside the table gives an empty text, 0 or TagKind::None instead of an error.
 */
#include "sonvale/convert/Catalogue.h"

#include "sonvale/audio/FormatCodes.h"

namespace sonvale::convert {

namespace {
struct Row {
    const char* text;
    int code;
    const char* extension; // after the converter's "name."
    const char* ripSuffix; // after a ripped track's name
    TagKind tags;
};
// An entry's position is its row number, so the order must match the kRow constants; a missing
// entry would still compile, zero-filled at the end.
constexpr Row kRows[kRowCount] = {
    {"WAV", audio::kCodeWAV, "wav", ".wav", TagKind::Id3},
    {"MP3", audio::kCodeMP3, "mp3", ".mp3", TagKind::Id3},
    {"OGG", audio::kCodeOGG, "ogg", ".ogg", TagKind::Vorbis},
    {"WMA", 0, "wma", ".wma", TagKind::None},
    {"AAC", audio::kCodeAAC, "aac", ".aac", TagKind::None},
    {"APE", 0, "ape", ".ape", TagKind::ApeId3},
    {"ACM", audio::kCodeACM, "ACM.wav", "_ACM.wav", TagKind::None},
    {"AC3", audio::kCodeAC3, "ac3", ".ac3", TagKind::None},
    {"AMR", audio::kCodeAMR, "amr", ".amr", TagKind::None},
    {"VOX", audio::kCodeVOX, "vox", ".vox", TagKind::None},
    {"IMA", audio::kCodeIMAADPCM, "IMA.wav", "_IMA.wav", TagKind::None},
    {"FLAC", audio::kCodeFLAC, "flac", ".flac", TagKind::Vorbis},
    {"OPUS", audio::kCodeOPUS, "opus", ".opus", TagKind::Vorbis},
};
} // namespace

QString RowText(int row) {
    return row >= 0 && row < kRowCount ? QString::fromLatin1(kRows[row].text) : QString();
}

QStringList RowTexts() {
    QStringList list;
    for (const auto& r : kRows)
        list << QString::fromLatin1(r.text);
    return list;
}

// Ignores case, so "flac" gives 11; the -1 for an unknown name is harmless to the other lookups.
int RowFromName(const QString& name) {
    for (int i = 0; i < kRowCount; ++i)
        if (name.compare(QLatin1String(kRows[i].text), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// 0 is also the code of the WMA and APE rows, so it does not prove a row invalid.
int FormatCodeOfRow(int row) {
    return row >= 0 && row < kRowCount ? kRows[row].code : 0;
}

QString OutputExtension(int row, int amrSampleRate) {
    // Any rate but 8000 gives "awb", so 16000 does too.
    if (row == kRowAMR)
        return amrSampleRate == 8000 ? QStringLiteral("amr") : QStringLiteral("awb");
    return row >= 0 && row < kRowCount ? QString::fromLatin1(kRows[row].extension) : QString();
}

QString RipSuffix(int row, int amrSampleRate) {
    if (row == kRowAMR)
        return amrSampleRate == 8000 ? QStringLiteral(".amr") : QStringLiteral(".awb");
    return row >= 0 && row < kRowCount ? QString::fromLatin1(kRows[row].ripSuffix) : QString();
}

TagKind TagKindOfRow(int row) {
    return row >= 0 && row < kRowCount ? kRows[row].tags : TagKind::None;
}

} // namespace sonvale::convert
