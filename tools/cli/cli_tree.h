#pragma once
// Folders as inputs of convert and diet: -r/--recursive, --keep-tree,
// --no-keep-tree and --skip-existing, read the same way by both.
#include <QString>
#include <QStringList>

#include <functional>

namespace sonvale::cli {

struct TreeOptions {
    bool recursive = false;
    bool keepTree = true; // a folder's files mirror its tree below the output folder
    bool skipExisting = false;
};

// Takes one of the options into o; false for any other word.
bool TakeTreeOption(const QString& name, TreeOptions& o);

struct TreeInputs {
    QStringList files;
    QStringList subdirs; // one per file: its folder below the output folder
    bool allRead = true; // false when a folder could not be listed (said on stderr)
};

// The given words with each folder replaced by its files.
TreeInputs ExpandTreeInputs(const QStringList& given, const TreeOptions& o);

// Keeps the files (and their folders) for which keep holds.
void KeepOnly(TreeInputs& inputs, const std::function<bool(const QString&)>& keep);

// The help lines of the options, for the commands' --help.
const char* TreeOptionsHelp();

} // namespace sonvale::cli
