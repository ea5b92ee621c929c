#pragma once
// CUE sheets over audio files (WAV, FLAC, APE, WavPack, MP3, ...): the sheet as
// written, read with its text encoding guessed. A CUE whose FILE entries are
// raw CD data (BINARY, MOTOROLA) is libcdio's business, not this reader's.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace sonvale::cdrip {

struct CueFile {
    QString name; // as the sheet writes it
    QString path; // the file found on disk (empty when none was found)
    QString type; // WAVE, MP3, FLAC, ...
    int line = 0;
};

struct CueIndex {
    int number = 0;
    int32_t sector = 0; // from the start of its file, 75 per second
    int file = 0;       // index into CueSheet::files
    int line = 0;
};

struct CueTrack {
    int number = 0;
    QString type; // AUDIO, MODE1/2352, ...
    QString performer, title;
    int32_t pregap = 0;  // PREGAP: silence before the track that no file holds
    int32_t postgap = 0; // POSTGAP: silence after it
    std::vector<CueIndex> indexes;
    int line = 0;
};

struct CueSheet {
    QString path;
    QString performer, title, genre, date;
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
};

// UTF-8 (with or without BOM), else GB18030 when it decodes cleanly, else
// Latin-1; UTF-16 when it starts with its byte-order mark.
QString DecodeCueText(const QByteArray& bytes);

// Parses the sheet and finds its files. Throws CdError naming the sheet and
// line ("album.cue 第 7 行: ...") for a sheet that cannot be used.
CueSheet ReadCueSheet(const QString& path);

// True for a .cue whose FILE entries are audio files rather than raw CD data.
bool IsAudioCue(const QString& path);

} // namespace sonvale::cdrip
