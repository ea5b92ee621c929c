/*
 * Turns the words given to a batch command into the list of files it will run on. PrepareSources
 * drives the steps: folders are expanded, the list is cut down to this process's slice, and only
 * then is standard output claimed for JSON if asked. Files and subfolders travel as two parallel
 * lists, so whatever drops a file has to drop its subfolder too. An unreadable folder does not
 * stop the run, but its flag is carried along so that the exit code can report it.
 */
#include "cli_tree.h"
#include "CliCommand.h"
#include "JsonLines.h"

#include "sonvale/convert/InputTree.h"

#include <QCoreApplication>

#include <cstdio>

namespace sonvale::cli {

bool TakeTreeOption(const QString& name, TreeOptions& o) {
    if (name == QLatin1String("-r") || name == QLatin1String("--recursive"))
        o.recursive = true;
    else if (name == QLatin1String("--keep-tree"))
        o.keepTree = true;
    else if (name == QLatin1String("--no-keep-tree"))
        o.keepTree = false;
    else if (name == QLatin1String("--skip-existing"))
        o.skipExisting = true;
    else
        return false;
    return true;
}

TreeInputs ExpandTreeInputs(const QStringList& given, const TreeOptions& o) {
    const convert::InputWalk walk = convert::ExpandInputs(given, o.recursive, o.keepTree);
    TreeInputs out;
    for (const convert::TreeInput& t : walk.files) {
        out.files << t.path;
        out.subdirs << t.subdir;
    }
    for (const QString& folder : walk.unreadable) {
        std::fprintf(stderr, "sonvale-cli: %s: cannot read this folder\n", qPrintable(folder));
        out.allRead = false;
    }
    return out;
}

void KeepOnly(TreeInputs& inputs, const std::function<bool(const QString&)>& keep) {
    TreeInputs kept;
    // allRead describes the walk and not the files kept, so it has to survive the filtering; a
    // fresh TreeInputs would say true.
    kept.allRead = inputs.allRead;
    for (int i = 0; i < inputs.files.size(); ++i)
        if (keep(inputs.files[i])) {
            kept.files << inputs.files[i];
            // value(i) yields an empty string past the end, where operator[] needs the index to
            // exist.
            kept.subdirs << inputs.subdirs.value(i);
        }
    inputs = std::move(kept);
}

RunSources PrepareSources(const QStringList& given, const TreeOptions& tree, const SourceOptions& many,
                          const char* command, const char* nothingFound) {
    RunSources r;
    r.inputs = ExpandTreeInputs(given, tree);
    // Noted before slicing, to tell a slice that came out empty from a search that found nothing.
    const bool anyFound = !r.inputs.files.isEmpty();
    if (many.shard)
        KeepOnly(r.inputs, [&](const QString& f) { return InShard(f, *many.shard); });
    r.json = many.json ? TakeStdoutForJson() : nullptr;
    if (r.inputs.files.isEmpty()) {
        int code = kExitOk;
        if (anyFound || r.json)
            code = many.EmptySlice(command, r.json);
        else
            std::printf("%s\n", qPrintable(QCoreApplication::translate("sonvale-cli", nothingFound)));
        // A folder that could not be read outranks the code chosen above, since the missing files
        // may lie in it.
        r.exit = r.inputs.allRead ? code : kExitSomeFailed;
    }
    return r;
}

const char* TreeOptionsHelp() {
    return "A FILE may be a folder: its files of the types the converter reads, and with\n"
           "-r (--recursive) those of its subfolders too, sorted by name; hidden files and\n"
           "folders are left out, and a link back up the tree or into it is not followed.\n"
           "--keep-tree (the default) writes each file into DIR/SUBFOLDER/ as it lies below\n"
           "the given folder; --no-keep-tree puts every output into DIR itself.\n"
           "--skip-existing leaves a file alone when DIR already holds its output under\n"
           "the first name it would get (\"skipped FILE\"); a skipped file is no failure.\n";
}

} // namespace sonvale::cli
