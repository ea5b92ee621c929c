/*
 * Keeps settings in a text file that is parsed afresh on each call, so nothing is shared between
 * calls. Reading and writing both split the file into lines, then walk them in order while
 * tracking which section they are in. A read stops at the first match; a write changes one line in
 * the list and saves the whole list again.
 */
#include "sonvale/common/Ini.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace sonvale {

namespace {

QStringList ReadLines(const QString& iniFile) {
    QFile f(iniFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // Text ending in a line break splits into one extra empty piece. WriteIniValue adds its own
    // final break, so keeping the piece would grow the file by a blank line on every write.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsSection(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool IsKey(const QString& line, const QString& key, QString* value) {
    const int eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

QByteArray CutUtf8(const QByteArray& utf8, int maxBytes) {
    if (utf8.size() <= maxBytes)
        return utf8;
    // utf8[end] is the first byte to be dropped, a valid index because the size exceeds maxBytes.
    // If it continues a character, that character began before the cut and must go whole.
    int end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

QString ReadIniValue(const QString& section, const QString& key, const QString& iniFile) {
    QString current;
    bool inSection = false;
    for (const QString& line : ReadLines(iniFile)) {
        QString name;
        if (IsSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && IsKey(line, key, &value)) {
            const int zero = value.indexOf(QChar(0));
            if (zero >= 0)
                value.truncate(zero);
            return QString::fromUtf8(CutUtf8(value.toUtf8(), kIniReadLimit));
        }
    }
    return {};
}

void WriteIniValue(const QString& section, const QString& key, const QString& value, const QString& iniFile) {
    QStringList lines = ReadLines(iniFile);
    const QString entry = key + u'=' + value;
    int sectionLine = -1;
    // Follows the last non-blank line of the section, so a new key lands above the blank lines
    // that separate it from the next section.
    int insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name;
        if (IsSection(lines[i], &name)) {
            if (sectionLine >= 0)
                break; // reached the next section: append to ours
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        QString old;
        if (IsKey(lines[i], key, &old)) {
            lines[i] = entry;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionLine < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << u'[' + section + u']' << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    // Written whole through a temporary file so a crash never leaves half a file.
    QSaveFile f(iniFile);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    f.commit();
}

} // namespace sonvale
