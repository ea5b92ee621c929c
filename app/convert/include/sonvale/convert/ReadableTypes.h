#pragma once
// Every type of file the converter reads (and so the diet): one list that the
// open dialogs, the folder type lists and dropped folders all use.
#include <QList>
#include <QString>
#include <QStringList>

namespace sonvale::convert {

struct ReadableType {
    QString name;           // "FLAC": its row in a folder type list, its type in a file list
    QString description;    // "FLAC文件": its open dialog filter, untranslated
    QStringList extensions; // lower case, without the dot
    bool video = false;     // only the sound of it is read
};

// Audio types first, then the videos.
const QList<ReadableType>& ReadableTypes();

enum class ReadableGroup { Any, Audio, Video };
// Whether a file of this name is of a readable type of the group (by its
// extension, in any case).
bool IsReadableName(const QString& fileName, ReadableGroup group = ReadableGroup::Any);

// The open dialogs' filters, "text (patterns)": "所有支持的文件" first, one per
// type, "所有文件 (*)" last. Each pattern in both cases, as Linux names keep theirs. The words
// are in the interface's language.
QStringList OpenDialogFilters();

} // namespace sonvale::convert
