#pragma once
// A small CUE/BIN disc image made by a test: audio tracks of known PCM (and
// optionally a data track), plus a "cdrip.ini" naming it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace sonvale::testing {

struct DiscImage {
    QString cueFile;
    QString tocFile; // the same disc in cdrdao's form (audio-only discs)
    QString binFile;
    QString iniFile;
    std::vector<QByteArray> trackPcm; // audio bytes of each track, in disc order
    std::vector<int> trackStart;      // first sector of each track
};

// sectorsPerTrack: one entry per audio track (75 sectors = one second).
// dataTrackSectors > 0 puts a MODE1 data track first (a data-only disc when
// sectorsPerTrack is empty).
DiscImage MakeDiscImage(const QString& folder, const std::vector<int>& sectorsPerTrack,
                        int dataTrackSectors = 0, const QString& baseName = QStringLiteral("disc"));

} // namespace sonvale::testing

#include <functional>

namespace sonvale::testing {

// A disc laid out as CUE sheets over audio files. Each track has pregap
// sectors held in the files (INDEX 00), main sectors, and generated silence
// (PREGAP) that no file holds.
struct AudioTrackLayout {
    int sectors = 75;
    int pregap = 0;          // INDEX 00 audio before INDEX 01
    int generatedPregap = 0; // PREGAP line
    QString title;
    QString performer;
};

enum class CueText { Utf8, Utf8Bom, Gbk };

struct AudioCueLayout {
    std::vector<AudioTrackLayout> tracks;
    bool filePerTrack = false; // pregaps end the previous file, as rippers append them
    int extraFrames = 0;       // frames past the last whole sector of the last file
    QString extension = QStringLiteral("wav");
    QString fileType = QStringLiteral("WAVE");
    // Turns the written WAV into the file named out (FLAC, APE, ...); null keeps the WAV.
    std::function<bool(const QString& wav, const QString& out)> encode;
    CueText text = CueText::Utf8;
    QString performer, album, genre, date;
};

struct AudioCueImage {
    QString cueFile;
    QStringList audioFiles;
    QByteArray discPcm; // the decoded audio of the files, in disc order, without generated gaps
    std::vector<QByteArray>
        trackPcm;       // what each track must read (generated gaps and sector padding included)
    QString binCueFile; // the same disc as a CUE/BIN image (generated gaps written out)
};

AudioCueImage MakeAudioCueImage(const QString& folder, const AudioCueLayout& layout,
                                const QString& baseName = QStringLiteral("album"));

// An AudioCueLayout::encode that makes FLAC with the ffmpeg command line.
bool EncodeFlacWithFfmpeg(const QString& wav, const QString& flac);

// The CUE text in the layout's encoding.
QByteArray EncodeCueText(const QString& text, CueText encoding);

// A disc's CD-Text as a drive hands it out: one ISO-8859-1 block of TITLE
// and PERFORMER packs (the disc's first, then each track's) and the block's
// size information, every pack with its CRC.
struct CdTextNames {
    QString title, performer;
};
QByteArray CdTextPacks(const CdTextNames& disc, const std::vector<CdTextNames>& tracks);

} // namespace sonvale::testing
