#pragma once
// Folders as inputs: the files of a folder (and, when asked, of its
// subfolders) that a run takes, each with the folder below the output folder
// that mirrors where it lies. Plain logic: sonvale-cli and the windows' file
// lists walk the same way.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sonvale::convert {

struct TreeInput {
    QString path;   // the file, as found below the given folder
    QString subdir; // where its output goes below the output folder: "" or "a/b/"
};

struct InputWalk {
    QList<TreeInput> files;
    QStringList unreadable; // folders that could not be listed
};

// Takes a file by its name; the default takes the types the converter reads.
using NameFilter = std::function<bool(const QString& fileName)>;

// The files of folder that keep takes: its own files sorted by name, then
// (recursive) each subfolder's in turn, sorted by name too, so two walks of
// one tree list it alike. Hidden files and folders are left out, and a folder
// reached again through a link is walked once. subdir is the file's folder
// relative to the given one.
InputWalk WalkFolder(const QString& folder, bool recursive, const NameFilter& keep = {});

// A run's inputs as given: a file stays as it is (subdir ""), a folder
// becomes its walk. keepTree false puts every file into the output folder itself.
InputWalk ExpandInputs(const QStringList& inputs, bool recursive, bool keepTree);

// The folder a file's output goes to: outFolder (ends with '/') or the
// subfolder below it.
QString ItemOutFolder(const QString& outFolder, const QString& subdir);

// Whether a run asked to skip what is done may leave input alone: a finished
// output lies under the first name its output would be given. Only a file
// counts (a run's work folder is not one), and never the input itself.
bool FinishedOutputExists(const QString& firstName, const QString& input);

} // namespace sonvale::convert
