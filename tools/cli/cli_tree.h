#pragma once
// Folders as inputs of convert and diet: -r/--recursive, --keep-tree,
// --no-keep-tree and --skip-existing, read the same way by both.
#include <QString>
#include <QStringList>

#include "SourceList.h"

#include <cstdio>
#include <functional>
#include <optional>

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

// The sources of a run: folders walked, this process's slice kept and the
// JSON report opened (standard output becomes its own). exit is set when there
// is nothing to run; nothing is said when nothing was found.
struct RunSources {
    TreeInputs inputs;
    std::FILE* json = nullptr;
    std::optional<int> exit;
};
// nothingFound is the line said when no source was found, marked with
// QT_TRANSLATE_NOOP in the "sonvale-cli" context and said translated.
RunSources PrepareSources(const QStringList& given, const TreeOptions& tree, const SourceOptions& many,
                          const char* command, const char* nothingFound);

// The help lines of the options, for the commands' --help.
const char* TreeOptionsHelp();

} // namespace sonvale::cli
