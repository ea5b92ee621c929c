#pragma once
// The rows of a tool's file list: what is listed, which rows are checked, and
// how files and folders are taken in. No widgets: the list view and the
// tests drive the same object.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace sonvale::ui {

// Plain enum: lupdate reads "enum X : int {" as a class and loses the namespace of the tr() calls below.
enum FileColumn { kColName = 0, kColType, kColSize, kColData, kColPath, kFileColumnCount };

// Column titles and widths (pixels) of the list.
QString FileColumnTitle(int column);
int FileColumnWidth(int column);

// The rows of the folder type list: every readable type, its audio and its
// video types, then each readable type ("WAV", "FLAC", ...), then any file.
QStringList ChooseTypeTexts();
inline constexpr int kChooseTypeAll = 0;
inline constexpr int kChooseTypeAudio = 1;
inline constexpr int kChooseTypeVideo = 2;
inline constexpr int kChooseTypeFirst = 3; // the first single type
inline constexpr int kChooseTypeDefault = kChooseTypeAll;
// The last row: "所有文件".
int ChooseTypeAnything();

// The audio or the video types the converter reads, in any case.
bool MatchesTypeGroup(const QString& fileName, bool video);
// Whether the folder type row takes fileName.
bool MatchesChooseType(const QString& fileName, int typeIndex);
// Every type the converter reads (a dropped folder adds these).
bool IsReadableAudio(const QString& fileName);

// "0.00 Mb": bytes in mebibytes with two decimals.
QString SizeText(qint64 bytes);

// Files directly in folder (no subfolders) that keep(name) accepts, sorted by
// name. ok is false when the folder cannot be listed (missing, no access).
template <typename Keep> QStringList ListFolder(const QString& folder, Keep keep, bool* ok);
QStringList ListFolderFiles(const QString& folder, bool* ok);

struct FileRow {
    quint64 id = 0; // stays with the row while others come and go
    QString name;
    QString type;
    qint64 bytes = 0;
    QDateTime modified;
    QString path;
    bool checked = true;
    QString failure; // why the last run failed on this row; empty when it did not
    // Where its output goes below the output folder ("a/b/"): the folder tree
    // it was added from, when that is kept; "" for the output folder itself.
    QString subdir;
};

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Files and folders dropped from a file manager (text/uri-list).
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Puts the files on top, checked, in the given order; type is the upper-case
    // extension unless typeText names it. Missing files are skipped. Returns
    // the number of rows added.
    int AddFiles(const QStringList& paths, const QString& typeText = {});
    // Files and folders as a file manager hands them: a folder adds its files
    // of every readable type that are not listed yet. False when a folder could not be listed (nothing
    // of that folder is added; the other paths are).
    bool AddPaths(const QStringList& paths, QStringList* unreadable = nullptr);
    // The files of folder that type row typeIndex takes and that are not
    // listed yet. False when the folder cannot be listed: nothing is added.
    bool AddFolder(const QString& folder, int typeIndex);
    // The same with its subfolders' files too (recursive), in the walk's
    // order; keepTree gives each row its folder below the given one, so the
    // run mirrors the tree.
    bool AddFolder(const QString& folder, int typeIndex, bool recursive, bool keepTree);

    void SelectAll();
    void SelectNone();
    void InvertSelection();
    void RemoveChecked();
    void Clear();
    // Removes the rows with these ids.
    void RemoveIds(const QList<quint64>& ids);
    void MarkFailed(quint64 id, const QString& reason);

    const FileRow& Row(int row) const { return rows_.at(row); }
    int RowOfId(quint64 id) const;
    bool IsChecked(int row) const { return rows_.at(row).checked; }
    void SetChecked(int row, bool checked);
    // Rows in list order that are checked.
    QList<int> CheckedRows() const;
    QStringList Paths() const;

signals:
    // A dropped folder could not be listed.
    void folderUnreadable(const QString& folder);

private:
    QStringList NotListed(const QStringList& files) const;
    int AddRows(const QStringList& paths, const QStringList& subdirs, const QString& typeText);
    QList<FileRow> rows_;
    quint64 nextId_ = 1;
};

template <typename Keep> QStringList ListFolder(const QString& folder, Keep keep, bool* ok) {
    QStringList out;
    for (const QString& f : ListFolderFiles(folder, ok))
        if (keep(f))
            out << f;
    return out;
}

} // namespace sonvale::ui
