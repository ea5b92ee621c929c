#pragma once
// The thirteen output forms: rows, writer codes, extensions and start values.
#include <QString>
#include <QStringList>

namespace sonvale::convert {

enum OutputRow : int {
    kRowWAV = 0,
    kRowMP3 = 1,
    kRowOGG = 2,
    kRowWMA = 3,
    kRowAAC = 4,
    kRowAPE = 5,
    kRowACM = 6,
    kRowAC3 = 7,
    kRowAMR = 8,
    kRowVOX = 9,
    kRowIMA = 10,
    kRowFLAC = 11,
    kRowOPUS = 12,
};
inline constexpr int kRowCount = 13;

// Row text ("WAV", "MP3", ...); empty for a bad row.
QString RowText(int row);
QStringList RowTexts();
// Row of a row text in any case ("mp3", "Ogg"); -1 when unknown.
int RowFromName(const QString& name);
// CreateWrite code of a row; 0 for WMA and APE, which have their own encoders.
int FormatCodeOfRow(int row);
// Output extension without the dot: "wav", ..., "ACM.wav", "amr"/"awb", "IMA.wav".
QString OutputExtension(int row, int amrSampleRate);

// The suffix of a ripped track's file after its name: ".wav", ".mp3", ...,
// "_ACM.wav", ".amr"/".awb", "_IMA.wav".
QString RipSuffix(int row, int amrSampleRate);

// The tag a finished file of the row carries.
enum class TagKind { None, Id3, Vorbis, ApeId3 };
TagKind TagKindOfRow(int row);

// Format parameters a tool window keeps, with their start values.
struct FormatParams {
    int OGGSampleRate = 44100;
    int OGGChannels = 2;
    int OGGBitrate = 128;
    int OGGMinBitrate = 128;
    int OGGMaxBitrate = 128;
    bool OGGVBREnabled = false;
    int OGGQuality = 300;
    bool OGGQualityEnabled = false;
    int AC3SampleRate = 44100;
    int AC3Bitrate = 192;
    int AC3Channels = 2;
    int IMAADPCMSampleRate = 44100;
    int IMAADPCMChannels = 2;
    int VOXSampleRate = 8000;
    int AmrMode = 4;
    int AmrSampleRate = 16000;
};

} // namespace sonvale::convert
