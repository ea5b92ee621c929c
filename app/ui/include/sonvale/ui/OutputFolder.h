#pragma once
// Choosing and creating the output folder of the tool windows.
#include <QDialog>
#include <QString>

#include <functional>
#include <stdexcept>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sonvale {

// A folder level that could not be made.
class FolderError : public std::runtime_error {
public:
    FolderError(const QString& path, int err);
    int errorNumber() const { return err_; }
    QString path() const { return path_; }

private:
    QString path_;
    int err_;
};

// Makes every level of path that is followed by a '/'; a last part without '/' is not made.
// An existing entry of a level's name (file, hidden or not) counts as present.
void CreateOutputFolders(const QString& path);

// Makes the output folder of a run (out gains its trailing '/'); empty when it
// can be written into, else the text that tells the user why not.
QString PrepareOutputFolder(QString& out);

// Shows the folder picker; returns the folder without a trailing '/' (except "/"), or "" when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title);
// The picker's answer as the rules want it: trimmed, trailing '/' removed except for the root.
QString NormalisePickedFolder(const QString& picked);
// Tests answer the picker themselves: owner and the prompt in, the chosen folder out.
using FolderPicker = std::function<QString(QWidget* owner, const QString& prompt)>;
void SetFolderPicker(FolderPicker picker); // nullptr: the real dialog

// The text of labOutPath after the choose command: the picked folder, else the old text, else the
// default folder; always ending in '/'.
QString ChosenOutputFolder(const QString& picked, const QString& previous, const QString& fallback);

// What creating one new folder level led to.
enum class NewFolderOutcome { Created, AccessError, PathNotFound, OtherError };
struct NewFolderResult {
    NewFolderOutcome outcome = NewFolderOutcome::Created;
    int errorNumber = 0;
    QString newOutputFolder; // base + name + '/' when created
};
NewFolderOutcome ClassifyMkdirError(int err);
// Creates base + name (one level) with base given a trailing '/' when missing.
NewFolderResult MakeNewFolder(const QString& base, const QString& name);
// Shows the box for a failed result (nothing for Created).
void ShowNewFolderFailure(QWidget* owner, const NewFolderResult& r, const QString& name);

// The new-folder dialog; it changes the labOutPath of the tool window named by ActiveTool,
// or the given box.
class frmNewFolder : public QDialog {
    Q_OBJECT
public:
    explicit frmNewFolder(QWidget* owner, QLineEdit* target = nullptr);
    QGroupBox* fraName;
    QLineEdit* txtFolder;
    QPushButton *butNew, *butCancel;
    void New();

private:
    QLineEdit* target_;
};

} // namespace sonvale
