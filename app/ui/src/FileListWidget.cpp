/*
 * Builds a file list panel: a tree view over one model, a row of buttons, a hint line and a pop-up
 * for adding a folder. Button clicks go to short methods that change the model, while the view
 * shows its rows. Adding files runs through a picker straight to the model; adding a folder first
 * opens the pop-up, whose OK button asks for the folder and passes on the chosen type and
 * subfolder options. Paths that can't be read come back from the model and end in one shared
 * message box.
 */
#include "sonvale/ui/FileListWidget.h"

#include "brelkit/ClsDialogBox.h"
#include "sonvale/convert/ReadableTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>

namespace sonvale::ui {

namespace {

// Qt expects the filters in one string separated by ";;". Links are returned under their own path
// instead of their target's, and a cancelled dialog gives an empty list.
QStringList DefaultFilePicker(QWidget* owner, const QString& title, const QStringList& filters) {
    return QFileDialog::getOpenFileNames(owner, title, QString(), filters.join(QStringLiteral(";;")), nullptr,
                                         QFileDialog::DontResolveSymlinks);
}

// Cancelling gives an empty string, which ChooseTypeOK takes as the sign to stop.
QString DefaultFolderPicker(QWidget* owner) {
    return QFileDialog::getExistingDirectory(owner, QString());
}

QString ButtonStyle() {
    return QStringLiteral("QPushButton{border:1px solid rgb(0,60,116);border-radius:3px;padding:2px 4px;"
                          "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffffff,stop:1 #e3e8f4);}"
                          "QPushButton:hover{border-color:rgb(230,160,40);}"
                          "QPushButton:pressed{background:#d6dce9;}"
                          "QPushButton:disabled{color:#a0a0a0;border-color:#b0b8c8;}");
}

} // namespace

QStringList OpenFilesFilters() {
    return convert::OpenDialogFilters();
}

// The model is a child of this widget, so Qt deletes it along with the panel. Both pickers are
// held as replaceable members, and their callers also accept an empty one.
FileListWidget::FileListWidget(QWidget* parent)
    : QWidget(parent), model_(new FileListModel(this)), filePicker_(DefaultFilePicker),
      folderPicker_(DefaultFolderPicker), filters_(OpenFilesFilters()) {
    lstFiles = new QTreeView(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setAccessibleName(tr("文件列表"));
    lstFiles->setModel(model_);
    // The rows form a flat list, so the tree's branch markers and expanding are switched off.
    lstFiles->setRootIsDecorated(false);
    lstFiles->setItemsExpandable(false);
    lstFiles->setUniformRowHeights(true);
    lstFiles->setAllColumnsShowFocus(true);
    lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFiles->setAcceptDrops(true);
    // Rows can't be dragged out; the view only takes drops and hands them to its model.
    lstFiles->setDragDropMode(QAbstractItemView::DropOnly);
    lstFiles->setDropIndicatorShown(false);
    lstFiles->header()->setStretchLastSection(false);
    for (int c = 0; c < kFileColumnCount; ++c)
        lstFiles->setColumnWidth(c, FileColumnWidth(c));
    connect(model_, &FileListModel::folderUnreadable, this, &FileListWidget::ShowUnreadable);

    // The pointer is taken by reference because this call fills the member itself, so it must run
    // before the connects below. The object name matters too: eventFilter looks up the hint text
    // by it.
    auto button = [this](QPushButton*& b, const char* name, const QString& text, const QString& tip) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setStyleSheet(ButtonStyle());
        b->installEventFilter(this);
    };
    button(cmdAddFiles, "cmdAddFiles", tr("添加文件"),
           tr("向文件列表中添加您要转换的文件，支持多选(选择文件时按住Ctrl键)"));
    button(cmdOpenFolder, "cmdOpenFolder", tr("添加文件夹"),
           tr("向文件列表中添加指定文件夹中所有指定的类型的文件"));
    button(cmbSelAll, "cmbSelAll", tr("全选"), tr("选择列表中的全部文件"));
    button(cmbUnSelAll, "cmbUnSelAll", tr("全不选"), tr("取消所有对列表中的文件的选择"));
    button(cmbInvSel, "cmbInvSel", tr("反选"), tr("反向选择当前所选的文件"));
    button(cmdDelSelected, "cmdDelSelected", tr("删除"), tr("从列表中删除您勾选的文件"));
    button(cmdClearList, "cmdClearList", tr("清空"), tr("清空列表中的所有文件"));
    connect(cmdAddFiles, &QPushButton::clicked, this, &FileListWidget::ChooseFiles);
    connect(cmdOpenFolder, &QPushButton::clicked, this, &FileListWidget::ShowChooseType);
    connect(cmbSelAll, &QPushButton::clicked, this, &FileListWidget::SelectAll);
    connect(cmbUnSelAll, &QPushButton::clicked, this, &FileListWidget::SelectNone);
    connect(cmbInvSel, &QPushButton::clicked, this, &FileListWidget::InvertSelection);
    connect(cmdDelSelected, &QPushButton::clicked, this, &FileListWidget::DeleteSelected);
    connect(cmdClearList, &QPushButton::clicked, this, &FileListWidget::ClearList);

    lblAddFilesTip = new QLabel(this);
    lblAddFilesTip->setObjectName(QStringLiteral("lblAddFilesTip"));
    lblAddFilesTip->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));

    // a pop-up: Escape or a click anywhere else closes it
    fraChooseType = new QGroupBox(tr("添加该文件夹中的以下文件类型："), this);
    // The flag turns the group box into a window of its own, though this widget still owns it. Its
    // position is therefore in screen coordinates, see ShowChooseType.
    fraChooseType->setWindowFlags(Qt::Popup);
    fraChooseType->installEventFilter(
        this); // a group box ignores presses, so a pop-up of one never closes by itself
    fraChooseType->setObjectName(QStringLiteral("fraChooseType"));
    fraChooseType->setStyleSheet(QStringLiteral(
        "QGroupBox{background:#f4f7fd;border:1px solid rgb(107,153,237);border-radius:4px;margin-top:9px;}"
        "QGroupBox::title{subcontrol-origin:margin;left:8px;padding:0 3px;color:rgb(24,85,196);}"));
    cboChooseType = new QComboBox(fraChooseType);
    cboChooseType->setObjectName(QStringLiteral("cboChooseType"));
    cboChooseType->addItems(ChooseTypeTexts());
    cboChooseType->setCurrentIndex(kChooseTypeDefault);
    cmdChooseTypeOK = new QPushButton(tr("确定"), fraChooseType);
    cmdChooseTypeOK->setObjectName(QStringLiteral("cmdChooseTypeOK"));
    cmdChooseTypeOK->setStyleSheet(ButtonStyle());
    cboChooseType->setGeometry(10, 24, 150, 24);
    cmdChooseTypeOK->setGeometry(170, 24, 60, 24);
    chkSubfolders = new QCheckBox(tr("包含子文件夹"), fraChooseType);
    chkSubfolders->setObjectName(QStringLiteral("chkSubfolders"));
    chkSubfolders->setToolTip(tr("同时添加各级子文件夹中的文件（隐藏的文件和文件夹除外）"));
    chkSubfolders->setGeometry(10, 54, 220, 20);
    chkKeepTree = new QCheckBox(tr("保持目录结构"), fraChooseType);
    chkKeepTree->setObjectName(QStringLiteral("chkKeepTree"));
    chkKeepTree->setToolTip(
        tr("输出文件夹中按源文件夹的目录结构存放转换后的文件；不勾选时全部放在输出文件夹中"));
    chkKeepTree->setGeometry(26, 76, 204, 20);
    // The check mark stays set while the box is disabled, so its state counts only together with
    // chkSubfolders.
    chkKeepTree->setChecked(true);
    chkKeepTree->setEnabled(false); // a tree comes only with the subfolders
    connect(chkSubfolders, &QCheckBox::toggled, chkKeepTree, &QCheckBox::setEnabled);
    fraChooseType->resize(244, 104);
    fraChooseType->hide();
    connect(cmdChooseTypeOK, &QPushButton::clicked, this, &FileListWidget::ChooseTypeOK);
}

// Everything is placed by hand from the bottom up: the hint line, the buttons, then the list in
// the remaining height. At a width of 600 the narrow buttons get (600 - 160 - 24) / 5 = 83 pixels,
// and the division's remainder leaves one pixel free on the right.
void FileListWidget::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    const int buttonsTop = h - 52;
    lstFiles->setGeometry(0, 0, w, buttonsTop - 6);
    // two wide buttons for adding, five narrow ones for the rows
    int x = 0;
    const int narrow = (w - 2 * 80 - 6 * 4) / 5;
    for (QPushButton* b :
         {cmdAddFiles, cmdOpenFolder, cmbSelAll, cmbUnSelAll, cmbInvSel, cmdDelSelected, cmdClearList}) {
        const int bw = (b == cmdAddFiles || b == cmdOpenFolder) ? 80 : narrow;
        b->setGeometry(x, buttonsTop, bw, 26);
        x += bw + 4;
    }
    lblAddFilesTip->setGeometry(0, h - 20, w, 18);
}

bool FileListWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fraChooseType && event->type() == QEvent::MouseButtonPress) {
        // An open pop-up also receives presses made outside it, with positions relative to its own
        // corner, so a press above it has a negative y. Such a press closes it and is consumed;
        // one inside goes on as usual.
        if (!fraChooseType->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            fraChooseType->hide();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Enter) {
        const QHash<QString, QString> hints = {
            {QStringLiteral("cmdAddFiles"), tr("选择文件时按住Ctrl键可以多选")},
            {QStringLiteral("cmdOpenFolder"), tr("添加某个文件夹中的全部指定类型文件到列表中")},
            {QStringLiteral("cmbSelAll"), tr("选择列表中的全部文件")},
            {QStringLiteral("cmbUnSelAll"), tr("取消所有对列表中的文件的选择")},
            {QStringLiteral("cmbInvSel"), tr("反选列表中的文件")},
            {QStringLiteral("cmdDelSelected"), tr("从列表中删除您勾选的文件")},
            {QStringLiteral("cmdClearList"), tr("清空列表中的所有文件")},
        };
        // The pop-up is watched as well but has no entry here, so entering it yields an empty text
        // and blanks the hint.
        lblAddFilesTip->setText(hints.value(watched->objectName()));
        if (watched == cmdAddFiles)
            fraChooseType->hide();
    } else if (event->type() == QEvent::Leave) {
        lblAddFilesTip->clear();
    }
    return QWidget::eventFilter(watched, event);
}

// Unreadable paths are collected first and reported one box at a time, after the model has
// finished the whole batch.
void FileListWidget::AddFiles(const QStringList& paths) {
    QStringList unreadable;
    model_->AddPaths(paths, &unreadable);
    for (const QString& f : unreadable)
        ShowUnreadable(f);
}

void FileListWidget::ChooseFiles() {
    fraChooseType->hide();
    // A missing picker or a cancelled dialog leaves the list empty, and the model is then called
    // with nothing to add.
    const QStringList files = filePicker_ ? filePicker_(window(), tr("选择文件"), filters_) : QStringList();
    model_->AddFiles(files);
}

// With the button at y 348 and the pop-up 104 high, its top lands at 348 - 104 - 4 = 240 in this
// widget, which mapToGlobal turns into a screen position.
void FileListWidget::ShowChooseType() {
    // above the add-folder button, on the screen
    fraChooseType->move(
        mapToGlobal(QPoint(cmdOpenFolder->x(), cmdOpenFolder->y() - fraChooseType->height() - 4)));
    fraChooseType->show();
    fraChooseType->raise();
    cboChooseType->setFocus();
}

// The pop-up is hidden before the folder dialog opens, but its controls keep their values and are
// read afterwards.
void FileListWidget::ChooseTypeOK() {
    fraChooseType->hide();
    const QString folder = folderPicker_ ? folderPicker_(window()) : QString();
    if (folder.isEmpty())
        return;
    const bool recursive = chkSubfolders->isChecked();
    AddFolder(folder, cboChooseType->currentIndex(), recursive, recursive && chkKeepTree->isChecked());
}

// typeIndex is a row of cboChooseType, so it follows the order of ChooseTypeTexts.
void FileListWidget::AddFolder(const QString& folder, int typeIndex, bool recursive, bool keepTree) {
    if (!model_->AddFolder(folder, typeIndex, recursive, keepTree))
        ShowUnreadable(folder);
}

void FileListWidget::SelectAll() {
    model_->SelectAll();
    fraChooseType->hide();
}

void FileListWidget::SelectNone() {
    model_->SelectNone();
    fraChooseType->hide();
}

void FileListWidget::InvertSelection() {
    model_->InvertSelection();
    fraChooseType->hide();
}

// Works on the model's check marks, not on the rows highlighted in the view.
void FileListWidget::DeleteSelected() {
    model_->RemoveChecked();
}

void FileListWidget::ClearList() {
    model_->Clear();
}

// Reached both by direct calls and by the model's folderUnreadable signal. Translations must keep
// the %1, where the path goes.
void FileListWidget::ShowUnreadable(const QString& folder) {
    brelkit::ClsDialogBox().MsgBoxXP(
        tr("无法读取文件夹中的文件：\n%1\n\n请检查该文件夹是否存在以及您是否有权限访问它。").arg(folder),
        tr("添加文件夹"), 0, 42, 0, {}, nullptr, false, window());
}

} // namespace sonvale::ui
