#pragma once
// The file list of a tool window with its buttons, hints and the folder type
// panel. Opens the file and folder pickers, which tests replace.
#include "sonvale/ui/FileListModel.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace sonvale::ui {

// The open dialog's filter, one "text (patterns)" entry a line: every type the
// converter reads.
QStringList OpenFilesFilters();

using FilePicker =
    std::function<QStringList(QWidget* owner, const QString& title, const QStringList& filters)>;
using FolderPickerFn = std::function<QString(QWidget* owner)>;

class FileListWidget : public QWidget {
    Q_OBJECT
public:
    explicit FileListWidget(QWidget* parent = nullptr);

    FileListModel* model() const { return model_; }

    // Files and folders as if chosen or dropped; a folder adds its readable audio.
    void AddFiles(const QStringList& paths);
    // "添加文件": the open dialog, then its files on top.
    void ChooseFiles();
    // "添加文件夹": shows the type panel; its OK asks for the folder.
    void ShowChooseType();
    void ChooseTypeOK();
    // Adds the files of folder that the type row takes (and its subfolders'
    // when recursive, each row keeping its folder below the given one when
    // keepTree); a box when it cannot be listed.
    void AddFolder(const QString& folder, int typeIndex, bool recursive = false, bool keepTree = false);
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    void DeleteSelected();
    void ClearList();

    void SetFilePicker(FilePicker picker) { filePicker_ = std::move(picker); }
    void SetFolderPicker(FolderPickerFn picker) { folderPicker_ = std::move(picker); }
    // The open dialog's filters ("text (patterns)"); OpenFilesFilters() unless set.
    void SetFilters(const QStringList& filters) { filters_ = filters; }
    const QStringList& Filters() const { return filters_; }

    QTreeView* lstFiles;
    QPushButton *cmdAddFiles, *cmdOpenFolder, *cmbSelAll, *cmbUnSelAll, *cmbInvSel, *cmdDelSelected,
        *cmdClearList;
    QLabel* lblAddFilesTip;
    QGroupBox* fraChooseType;
    QComboBox* cboChooseType;
    QPushButton* cmdChooseTypeOK;
    QCheckBox *chkSubfolders, *chkKeepTree; // "包含子文件夹", "保持目录结构"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowUnreadable(const QString& folder);
    FileListModel* model_;
    FilePicker filePicker_;
    FolderPickerFn folderPicker_;
    QStringList filters_;
};

} // namespace sonvale::ui
