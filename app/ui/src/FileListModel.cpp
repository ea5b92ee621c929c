/*
 * Holds the list of input files as a table model, together with the type filters that decide which
 * files a folder contributes. Files that are dropped, named or found in a folder all end in
 * AddRows, which puts them above the existing rows. Each row gets an id from nextId_, and removal
 * and failure marks go by that id because row numbers shift as the list changes. Files found in
 * folders are first compared with the listed absolute paths, so adding a folder again brings in
 * just what is new.
 */
#include "sonvale/ui/FileListModel.h"

#include "sonvale/convert/InputTree.h"
#include "sonvale/convert/ReadableTypes.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace sonvale::ui {

namespace {

QString UpperExtension(const QString& path) {
    return QFileInfo(path).suffix().toUpper();
}

} // namespace

QString FileColumnTitle(int column) {
    switch (column) {
    case kColName:
        return FileListModel::tr("文件名");
    case kColType:
        return FileListModel::tr("格式");
    case kColSize:
        return FileListModel::tr("文件大小");
    case kColData:
        return FileListModel::tr("修改时间");
    case kColPath:
        return FileListModel::tr("完整路径");
    default:
        return {};
    }
}

// The table is indexed by column, so a new column needs its width at the same position. Fractions
// are rounded: 2050 / 15 is 136.67 and becomes 137.
int FileColumnWidth(int column) {
    // 1500, 600, 930, 2050 and 3400 twips at 15 twips a pixel
    static const int kWidths[] = {100, 40, 62, 137, 227};
    return column >= 0 && column < kFileColumnCount ? kWidths[column] : 0;
}

// The order is part of the contract: AddFolder looks up a single type's name here by the same
// index that MatchesChooseType takes. The readable types therefore have to start at
// kChooseTypeFirst, in table order.
QStringList ChooseTypeTexts() {
    QStringList texts{FileListModel::tr("所有支持的文件"), FileListModel::tr("所有支持音频"),
                      FileListModel::tr("所有支持视频")};
    for (const convert::ReadableType& t : convert::ReadableTypes())
        texts << t.name;
    texts << FileListModel::tr("所有文件");
    return texts;
}

// The index just past the last readable type; it moves when the table of types grows.
int ChooseTypeAnything() {
    return kChooseTypeFirst + int(convert::ReadableTypes().size());
}

bool MatchesTypeGroup(const QString& fileName, bool video) {
    return convert::IsReadableName(fileName,
                                   video ? convert::ReadableGroup::Video : convert::ReadableGroup::Audio);
}

// The fixed choices are tested first, then the index is turned into a position in the table of
// readable types. An index outside every range matches nothing.
bool MatchesChooseType(const QString& fileName, int typeIndex) {
    if (typeIndex == kChooseTypeAll)
        return convert::IsReadableName(fileName);
    if (typeIndex == kChooseTypeAudio || typeIndex == kChooseTypeVideo)
        return MatchesTypeGroup(fileName, typeIndex == kChooseTypeVideo);
    if (typeIndex == ChooseTypeAnything())
        return true;
    const int type = typeIndex - kChooseTypeFirst;
    if (type < 0 || type >= convert::ReadableTypes().size())
        return false;
    // The suffix is lowered before the lookup, so "A.MP3" is sought as "mp3"; the table's
    // extensions have to be lower case. Only the part after the last dot counts.
    return convert::ReadableTypes()[type].extensions.contains(QFileInfo(fileName).suffix().toLower());
}

// The same test as kChooseTypeAll, with no group given, so readable video files pass as well.
bool IsReadableAudio(const QString& fileName) {
    return convert::IsReadableName(fileName);
}

// Binary megabytes with two decimals: 1572864 bytes give "1.50 MB", and a file of 5000 bytes shows
// as "0.00 MB".
QString SizeText(qint64 bytes) {
    return QString::asprintf("%.2f MB", double(bytes) / 1024.0 / 1024.0);
}

// Lists one level, sorted by name, with hidden files included and subfolders left out. An empty
// result is ambiguous by itself; ok, which may be null, tells an empty folder from one that cannot
// be read.
QStringList ListFolderFiles(const QString& folder, bool* ok) {
    const QFileInfo info(folder);
    // QDir lists an unreadable folder as empty: look at the rights first.
    const bool readable = info.isDir() && info.isReadable() && info.isExecutable();
    if (ok)
        *ok = readable;
    if (!readable)
        return {};
    QDir dir(folder);
    QStringList out;
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        out << dir.filePath(n);
    return out;
}

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

// A table has no children, so any valid parent must report zero rows; the same holds for columns.
int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFileColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const FileRow& r = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case kColName:
            return r.name;
        case kColType:
            return r.type;
        case kColSize:
            return SizeText(r.bytes);
        case kColData:
            return QLocale().toString(r.modified, QLocale::ShortFormat);
        case kColPath:
            return r.path;
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (index.column() == kColName)
            return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == kColType || index.column() == kColSize || index.column() == kColData)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    // A non-empty failure is what marks a row as failed: it turns the text red in every column and
    // replaces the path in the tooltip.
    case Qt::ForegroundRole:
        if (!r.failure.isEmpty())
            return QBrush(QColor(192, 0, 0));
        return {};
    case Qt::ToolTipRole:
        if (!r.failure.isEmpty())
            return tr("转换失败：%1").arg(r.failure);
        return r.path;
    default:
        return {};
    }
}

// Only the check box in the name column can be edited. Any value other than Qt::Checked, partially
// checked included, clears it.
bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kColName)
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return FileColumnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return section == kColName || section == kColPath ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                          : int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// The invalid index stands for the space outside the rows; it must accept drops too, or files
// could not be dropped on an empty list.
Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (index.column() == kColName)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QStringList FileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions FileListModel::supportedDropActions() const {
    // file managers offer move or link as often as copy; the files stay where they are
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// One local file among the URLs is enough; dropMimeData skips the others.
bool FileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex&) const {
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile())
            return true;
    return false;
}

bool FileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    QStringList paths;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile())
            paths << u.toLocalFile();
    QStringList unreadable;
    AddPaths(paths, &unreadable);
    for (const QString& f : unreadable)
        emit folderUnreadable(f);
    // the view must not remove anything from the source, whatever the action was
    return false;
}

int FileListModel::AddFiles(const QStringList& paths, const QString& typeText) {
    return AddRows(paths, {}, typeText);
}

// subdirs runs parallel to paths and may be shorter or empty; a missing entry gives an empty
// subdir. Paths that are not existing files are skipped without a message, so the returned count
// can be below the number of paths.
int FileListModel::AddRows(const QStringList& paths, const QStringList& subdirs, const QString& typeText) {
    QList<FileRow> added;
    for (int i = 0; i < paths.size(); ++i) {
        const QString& p = paths[i];
        const QFileInfo info(p);
        if (!info.isFile())
            continue;
        FileRow r;
        r.id = nextId_++;
        r.name = info.fileName();
        // Without a type text the column shows the extension: "song.flac" gives "FLAC", and a name
        // without a suffix gives an empty text.
        r.type = typeText.isEmpty() ? UpperExtension(p) : typeText;
        r.bytes = info.size();
        r.modified = info.lastModified();
        r.path = info.absoluteFilePath();
        r.subdir = subdirs.value(i);
        added << r;
    }
    if (added.isEmpty())
        return 0;
    // The new rows take positions 0 to n-1 in their given order: adding C and D to A, B gives C,
    // D, A, B. The announced range must match the prepended block, or views lose track of their
    // rows.
    beginInsertRows({}, 0, int(added.size()) - 1);
    rows_ = added + rows_;
    endInsertRows();
    return int(added.size());
}

bool FileListModel::AddPaths(const QStringList& paths, QStringList* unreadable) {
    // one add command: the files keep the order they came in, folders expanded in place
    QStringList files;
    bool allRead = true;
    for (const QString& p : paths) {
        if (QFileInfo(p).isDir()) {
            bool ok = false;
            // Only files found in a folder are checked against the list, and against the rows
            // present before this call. A file named directly is added even when it is already
            // listed.
            files << NotListed(ListFolder(p, IsReadableAudio, &ok));
            if (!ok) {
                allRead = false;
                if (unreadable)
                    *unreadable << p;
            }
        } else {
            files << p;
        }
    }
    // Everything goes in at once because each add lands on top: a.wav and b.wav added separately
    // would show b.wav first.
    AddFiles(files);
    return allRead;
}

// Compares absolute paths as text, the form AddRows stores. Links are not resolved, so two links
// to one file count as different files.
QStringList FileListModel::NotListed(const QStringList& files) const {
    QSet<QString> listed;
    for (const FileRow& r : rows_)
        listed.insert(r.path);
    QStringList out;
    for (const QString& f : files)
        if (!listed.contains(QFileInfo(f).absoluteFilePath()))
            out << f;
    return out;
}

bool FileListModel::AddFolder(const QString& folder, int typeIndex) {
    bool ok = false;
    const QStringList files = ListFolder(
        folder, [typeIndex](const QString& f) { return MatchesChooseType(f, typeIndex); }, &ok);
    if (!ok)
        return false;
    // When one type is chosen its name fills the type column; for the group choices and "anything"
    // the text stays empty and AddRows uses each file's extension.
    const bool single = typeIndex >= kChooseTypeFirst && typeIndex < ChooseTypeAnything();
    AddFiles(NotListed(files), single ? ChooseTypeTexts().value(typeIndex) : QString());
    return true;
}

bool FileListModel::AddFolder(const QString& folder, int typeIndex, bool recursive, bool keepTree) {
    if (!recursive)
        return AddFolder(folder, typeIndex); // one level: every file of the type, as ever
    const convert::InputWalk walk = convert::WalkFolder(
        folder, true, [typeIndex](const QString& name) { return MatchesChooseType(name, typeIndex); });
    // a subfolder that cannot be listed is left out; the folder itself must be read
    if (walk.unreadable.contains(QDir::cleanPath(folder)))
        return false;
    QSet<QString> listed;
    for (const FileRow& r : rows_)
        listed.insert(r.path);
    QStringList paths, subdirs;
    for (const convert::TreeInput& t : walk.files) {
        // Skipping before either append keeps paths and subdirs in step, as AddRows pairs them by
        // index.
        if (listed.contains(QFileInfo(t.path).absoluteFilePath()))
            continue;
        paths << t.path;
        subdirs << (keepTree ? t.subdir : QString());
    }
    const bool single = typeIndex >= kChooseTypeFirst && typeIndex < ChooseTypeAnything();
    AddRows(paths, subdirs, single ? ChooseTypeTexts().value(typeIndex) : QString());
    return true;
}

// A row outside the list or already in the wanted state sends no signal, so selecting all notifies
// views just about the rows that change.
void FileListModel::SetChecked(int row, bool checked) {
    if (row < 0 || row >= rows_.size() || rows_[row].checked == checked)
        return;
    rows_[row].checked = checked;
    const QModelIndex i = index(row, kColName);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void FileListModel::SelectAll() {
    for (int i = 0; i < rows_.size(); ++i)
        SetChecked(i, true);
}

void FileListModel::SelectNone() {
    for (int i = 0; i < rows_.size(); ++i)
        SetChecked(i, false);
}

void FileListModel::InvertSelection() {
    for (int i = 0; i < rows_.size(); ++i)
        SetChecked(i, !rows_[i].checked);
}

void FileListModel::RemoveChecked() {
    QList<quint64> ids;
    for (const FileRow& r : rows_)
        if (r.checked)
            ids << r.id;
    RemoveIds(ids);
}

// nextId_ is left running, so an id kept from before cannot match a row added later.
void FileListModel::Clear() {
    if (rows_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// Ids that are no longer listed are ignored. Each row is announced and removed by itself, since
// the matching rows need not be adjacent.
void FileListModel::RemoveIds(const QList<quint64>& ids) {
    // from the bottom, so the rows above keep their positions
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        if (!ids.contains(rows_[i].id))
            continue;
        beginRemoveRows({}, i, i);
        rows_.removeAt(i);
        endRemoveRows();
    }
}

// Does nothing when the row has been removed in the meantime. An empty reason is replaced by a
// text, because data() takes an empty failure to mean that nothing failed.
void FileListModel::MarkFailed(quint64 id, const QString& reason) {
    const int row = RowOfId(id);
    if (row < 0)
        return;
    rows_[row].failure = reason.isEmpty() ? tr("未知错误") : reason;
    // The whole row is reported, without naming roles, since both the colour and the tooltip
    // change.
    emit dataChanged(index(row, 0), index(row, kFileColumnCount - 1));
}

int FileListModel::RowOfId(quint64 id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return i;
    return -1;
}

// Ascending row numbers, valid only until rows are added or removed; ids are what to keep for
// longer.
QList<int> FileListModel::CheckedRows() const {
    QList<int> out;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].checked)
            out << i;
    return out;
}

QStringList FileListModel::Paths() const {
    QStringList out;
    for (const FileRow& r : rows_)
        out << r.path;
    return out;
}

} // namespace sonvale::ui
