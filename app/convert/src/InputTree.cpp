#include "sonvale/convert/InputTree.h"

#include "sonvale/convert/ReadableTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace sonvale::convert {

namespace {

// By code points, not the locale's collation: the order must not change with
// the user's language.
void SortByName(QFileInfoList& entries) {
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return QString::compare(a.fileName(), b.fileName(), Qt::CaseSensitive) < 0;
    });
}

bool Hidden(const QFileInfo& entry) {
    return entry.fileName().startsWith(QLatin1Char('.'));
}

// folder is inside, or is, within (both canonical).
bool Within(const QString& folder, const QString& within) {
    return folder == within || folder.startsWith(within + QLatin1Char('/')) || within == QLatin1String("/");
}

class Walker {
public:
    Walker(bool recursive, const NameFilter& keep, InputWalk& out)
        : recursive_(recursive), keep_(keep), out_(out) {}

    void Walk(const QString& folder, const QString& subdir) {
        const QFileInfo info(folder);
        const QString canonical = info.canonicalFilePath();
        if (root_.isEmpty())
            root_ = canonical;
        // QDir lists an unreadable folder as empty: look at the rights first.
        if (canonical.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable()) {
            out_.unreadable << folder;
            return;
        }
        if (visited_.contains(canonical))
            return; // a link back up the tree, or to a folder walked already
        visited_.insert(canonical);
        QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                                           QDir::Hidden | QDir::System);
        SortByName(entries);
        QFileInfoList folders;
        for (const QFileInfo& e : entries) {
            if (Hidden(e))
                continue;
            if (e.isDir())
                folders << e;
            else if (e.isFile() && (keep_ ? keep_(e.fileName()) : IsReadableName(e.fileName())))
                out_.files << TreeInput{e.filePath(), subdir};
        }
        if (!recursive_)
            return;
        for (const QFileInfo& f : folders) {
            const QString target = f.canonicalFilePath();
            // A link to a folder above this one is a loop; a link into the tree
            // leads where the walk goes by the folder's own name anyway.
            if (f.isSymLink() && (Within(canonical, target) || Within(target, root_)))
                continue;
            Walk(f.filePath(), subdir + f.fileName() + QLatin1Char('/'));
        }
    }

private:
    bool recursive_;
    const NameFilter& keep_;
    InputWalk& out_;
    QSet<QString> visited_;
    QString root_; // the given folder, canonical
};

} // namespace

InputWalk WalkFolder(const QString& folder, bool recursive, const NameFilter& keep) {
    InputWalk out;
    Walker(recursive, keep, out).Walk(QDir::cleanPath(folder), QString());
    return out;
}

InputWalk ExpandInputs(const QStringList& inputs, bool recursive, bool keepTree) {
    InputWalk out;
    for (const QString& in : inputs) {
        if (!QFileInfo(in).isDir()) {
            out.files << TreeInput{in, QString()};
            continue;
        }
        InputWalk walk = WalkFolder(in, recursive);
        for (TreeInput& t : walk.files) {
            if (!keepTree)
                t.subdir.clear();
            out.files << t;
        }
        out.unreadable << walk.unreadable;
    }
    return out;
}

QString ItemOutFolder(const QString& outFolder, const QString& subdir) {
    return subdir.isEmpty() ? outFolder : outFolder + subdir;
}

bool FinishedOutputExists(const QString& firstName, const QString& input) {
    const auto absolute = [](const QString& p) { return QDir::cleanPath(QFileInfo(p).absoluteFilePath()); };
    if (firstName.isEmpty() || absolute(firstName) == absolute(input))
        return false;
    return QFileInfo(firstName).isFile();
}

} // namespace sonvale::convert
