/*
 * Turns a CUE sheet that names audio files into files, tracks and indexes, or throws a CdError
 * that names the sheet and, where there is one, the line. Bytes pass through ReadSheetBytes and
 * DecodeCueText, then Words cuts each line and ReadCueSheet acts on its first word. The latest
 * file and track are the context for the next line, so the order of lines carries meaning.
 * IsAudioCue is a quick test on the same helpers: it looks at FILE lines alone and doesn't check
 * that the files exist.
 */
#include <sonvale/cdrip/CueSheet.h>

#include <sonvale/cdrip/CdRip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace sonvale::cdrip {

namespace {

// A sheet is a few kilobytes; anything this large is not one.
constexpr qint64 kMaxCueBytes = 1 << 20;

const QStringList& AudioSuffixes() {
    static const QStringList s = {"wav", "wave", "flac", "fla", "ape", "wv",  "tta",  "tak", "mp3", "mp2",
                                  "ogg", "oga",  "opus", "m4a", "aac", "aif", "aiff", "wma", "ac3", "mpc"};
    return s;
}

// Both callers let these types pass when the name has an audio suffix: FILE "a.wav" BINARY counts
// as audio, FILE "a.bin" BINARY does not.
bool RawDataType(const QString& type) {
    return type.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("MOTOROLA"), Qt::CaseInsensitive) == 0;
}

bool AudioName(const QString& name) {
    return AudioSuffixes().contains(QFileInfo(name).suffix().toLower());
}

// Splits a line into words; a quoted word keeps its spaces.
QStringList Words(const QString& line) {
    // An empty pair of quotes still gives an empty word. A carriage return left from the split at
    // newlines counts as space, so it vanishes outside quotes.
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && line[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString w;
        if (line[i] == u'"') {
            ++i;
            while (i < n && line[i] != u'"')
                w += line[i++];
            // Steps over the closing quote. If the quote is never closed, i becomes n + 1, so the
            // loops must test i < n and not i != n.
            ++i;
        } else {
            while (i < n && !line[i].isSpace())
                w += line[i++];
        }
        out << w;
    }
    return out;
}

QByteArray ReadSheetBytes(const QString& path) {
    QFile f(path);
    // A sheet that is too large, can't be opened or is empty gives the same empty array, which
    // ReadCueSheet reports as unreadable and IsAudioCue takes as no audio.
    if (f.size() > kMaxCueBytes || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The FILE entry's name and type: the type is the last word, the name all before it.
void FileWords(const QStringList& w, QString& name, QString& type) {
    // An unquoted name with spaces survives: FILE My Song.wav WAVE gives My Song.wav and WAVE.
    // With two words the type stays empty, which RawDataType doesn't match.
    if (w.size() >= 3) {
        type = w.back();
        name = w.mid(1, w.size() - 2).join(u' ');
    } else if (w.size() == 2) {
        name = w[1];
    }
}

// The file the entry means: the name itself, or the one file of the folder that
// differs only in case or (for audio) in extension.
QString FindFile(const QDir& base, const QString& name) {
    const QString wanted = QDir::cleanPath(base.absoluteFilePath(QString(name).replace(u'\\', u'/')));
    if (QFileInfo(wanted).isFile())
        return wanted;
    const QFileInfo wi(wanted);
    const QDir folder = wi.absoluteDir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    QStringList sameName, sameStem;
    for (const QString& e : entries) {
        // A name that differs only in case never counts as a stem match. AudioName keeps the sheet
        // itself, which often shares the stem, out of the candidates.
        if (e.compare(wi.fileName(), Qt::CaseInsensitive) == 0)
            sameName << e;
        else if (QFileInfo(e).completeBaseName().compare(wi.completeBaseName(), Qt::CaseInsensitive) == 0 &&
                 AudioName(e))
            sameStem << e;
    }
    if (sameName.size() == 1)
        return folder.absoluteFilePath(sameName.front());
    // For Album.wav a lone album.flac is found, but album.flac next to Album.ape gives an empty
    // path, since neither is the clear choice.
    if (sameName.isEmpty() && sameStem.size() == 1)
        return folder.absoluteFilePath(sameStem.front());
    return {};
}

bool ParseMsf(const QString& text, int32_t& sectors) {
    const QStringList p = text.split(u':');
    if (p.size() != 3)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int m = p[0].toInt(&ok1), s = p[1].toInt(&ok2), f = p[2].toInt(&ok3);
    // toInt accepts a minus sign, so the lower bounds are needed. The largest time, 999:59:74, is
    // 4499999 sectors at 75 a second and fits int32_t.
    if (!ok1 || !ok2 || !ok3 || m < 0 || m > 999 || s < 0 || s > 59 || f < 0 || f > 74)
        return false;
    sectors = (m * 60 + s) * kSectorsPerSecond + f;
    return true;
}

} // namespace

QString DecodeCueText(const QByteArray& bytes) {
    // Some tools write UTF-16 with its byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        return utf16.decode(bytes);
    }
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    {
        // UTF-8 comes before GB18030 because its strict byte patterns rarely fit text in another
        // encoding, while UTF-8 bytes can often pass as GB18030. Stateless makes a sequence cut
        // off at the end an error.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString s = utf8.decode(b);
        if (!utf8.hasError())
            return s;
    }
    // Through ICU: GB18030 is not among Qt's own encodings.
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (gb.isValid()) {
        const QString s = gb.decode(b);
        if (!gb.hasError() && !s.contains(QChar::ReplacementCharacter))
            return s;
    }
    return QString::fromLatin1(b);
}

bool IsAudioCue(const QString& path) {
    if (!path.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive))
        return false;
    const QString text = DecodeCueText(ReadSheetBytes(path));
    bool audio = false;
    for (const QString& raw : text.split(u'\n')) {
        const QStringList w = Words(raw);
        if (w.isEmpty() || w[0].compare(QLatin1String("FILE"), Qt::CaseInsensitive) != 0)
            continue;
        // One raw file refuses the whole sheet, even after audio entries; a sheet with no FILE
        // line leaves audio false.
        QString name, type;
        FileWords(w, name, type);
        if (RawDataType(type) && !AudioName(name))
            return false;
        audio = true;
    }
    return audio;
}

CueSheet ReadCueSheet(const QString& path) {
    CueSheet cue;
    cue.path = path;
    const QString sheetName = QFileInfo(path).fileName();
    auto fail = [&](int line, Message why) {
        throw CdError(line > 0 ? Message(MessageCode::AtSheetLine, {sheetName, line, std::move(why)})
                               : Message(MessageCode::AtSheet, {sheetName, std::move(why)}));
    };
    if (!QFileInfo(path).isFile())
        fail(0, {MessageCode::ImageOpenFailed});
    const QByteArray bytes = ReadSheetBytes(path);
    if (bytes.isEmpty())
        fail(0, {MessageCode::CueUnreadable});
    const QDir base = QFileInfo(path).absoluteDir();
    const QStringList lines = DecodeCueText(bytes).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int line = i + 1;
        const QStringList w = Words(lines[i]);
        if (w.isEmpty())
            continue;
        const QString key = w[0].toUpper();
        // Taken afresh for each line, since push_back may move the tracks. Null means no TRACK
        // yet, and TITLE and PERFORMER then go to the disc.
        CueTrack* track = cue.tracks.empty() ? nullptr : &cue.tracks.back();
        const QString value = w.mid(1).join(u' ');
        if (key == QLatin1String("REM")) {
            if (w.size() < 3)
                continue;
            const QString what = w[1].toUpper();
            const QString v = w.mid(2).join(u' ');
            if (what == QLatin1String("GENRE") && !track)
                cue.genre = v;
            else if (what == QLatin1String("DATE") && !track)
                cue.date = v;
        } else if (key == QLatin1String("PERFORMER")) {
            (track ? track->performer : cue.performer) = value;
        } else if (key == QLatin1String("TITLE")) {
            (track ? track->title : cue.title) = value;
        } else if (key == QLatin1String("FILE")) {
            CueFile f;
            FileWords(w, f.name, f.type);
            f.line = line;
            if (f.name.isEmpty())
                fail(line, {MessageCode::CueFileWithoutName});
            if (RawDataType(f.type) && !AudioName(f.name))
                fail(line, {MessageCode::CueFileIsData, {f.name}});
            f.path = FindFile(base, f.name);
            if (f.path.isEmpty())
                fail(line, {MessageCode::CueFileNotFound, {f.name}});
            cue.files.push_back(f);
        } else if (key == QLatin1String("TRACK")) {
            if (cue.files.empty())
                fail(line, {MessageCode::CueTrackBeforeFile});
            CueTrack t;
            bool ok = false;
            t.number = w.size() >= 2 ? w[1].toInt(&ok) : 0;
            if (!ok || t.number < 1 || t.number > 99)
                fail(line, {MessageCode::CueBadTrackNumber, {value}});
            // Numbers must rise but may leave gaps: 5 after 3 passes, 3 after 3 doesn't.
            if (track && t.number <= track->number)
                fail(line, {MessageCode::CueTrackNotIncreasing, {t.number, track->number}});
            t.type = w.size() >= 3 ? w[2].toUpper() : QStringLiteral("AUDIO");
            if (t.type != QLatin1String("AUDIO"))
                fail(line, {MessageCode::CueTrackNotAudio, {t.number, t.type}});
            t.line = line;
            cue.tracks.push_back(t);
        } else if (key == QLatin1String("INDEX")) {
            if (!track)
                fail(line, {MessageCode::CueIndexBeforeTrack});
            CueIndex x;
            bool ok = false;
            x.number = w.size() >= 2 ? w[1].toInt(&ok) : -1;
            if (!ok || x.number < 0 || x.number > 99 || w.size() < 3 || !ParseMsf(w[2], x.sector))
                fail(line, {MessageCode::CueBadIndex, {value}});
            // An index belongs to the latest FILE line, not to the one above its TRACK, so INDEX
            // 00 can lie at the end of one file and INDEX 01 at the start of the next. A track
            // needs a file before it, so this is never below 0.
            x.file = int(cue.files.size()) - 1;
            x.line = line;
            if (!track->indexes.empty() && x.number <= track->indexes.back().number)
                fail(line, {MessageCode::CueIndexNotIncreasing, {w[1]}});
            // With the rising order this puts INDEX 01 before any higher one: 00 then 02 fails
            // here. The check after the loop is left with tracks that have no index or only 00.
            if (x.number > 1 && (track->indexes.empty() || track->indexes.back().number < 1))
                fail(line, {MessageCode::CueIndexBeforeIndex01, {w[1]}});
            track->indexes.push_back(x);
        } else if (key == QLatin1String("PREGAP") || key == QLatin1String("POSTGAP")) {
            if (!track)
                fail(line, {MessageCode::CueKeyBeforeTrack, {key}});
            int32_t gap = 0;
            if (w.size() < 2 || !ParseMsf(w[1], gap))
                fail(line, {MessageCode::CueBadValue, {key, value}});
            (key == QLatin1String("PREGAP") ? track->pregap : track->postgap) = gap;
        }
    }
    if (cue.tracks.empty())
        fail(0, {MessageCode::CueNoTracks});
    for (const CueTrack& t : cue.tracks)
        if (std::none_of(t.indexes.begin(), t.indexes.end(), [](const CueIndex& x) { return x.number == 1; }))
            fail(t.line, {MessageCode::CueTrackWithoutIndex01, {t.number}});

    return cue;
}

} // namespace sonvale::cdrip
