/*
 * Creates output folders and puts failures into words for the user. A full path goes through
 * PrepareOutputFolder, which creates the missing levels and then tests the result. A folder typed
 * by name goes through MakeNewFolder, whose errno is sorted into an outcome that
 * ShowNewFolderFailure turns into a message box. Browsing asks an installed picker if there is
 * one, else Qt's folder dialog, and strips trailing slashes, which ChosenOutputFolder puts back.
 */
#include "sonvale/ui/OutputFolder.h"

#include "brelkit/ClsDialogBox.h"
#include "sonvale/ui/Shell.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace sonvale {

FolderError::FolderError(const QString& path, int err)
    : std::runtime_error(QCoreApplication::translate("OutputFolder", "无法建立文件夹 %1: %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(err)))
                             .toStdString()),
      path_(path), err_(err) {}

// Whatever follows the last slash is not created, so a folder path must end in one: "/a/b/" makes
// /a and /a/b, but "/a/b" makes only /a. Throws at the first level that fails; levels made before
// it stay.
void CreateOutputFolders(const QString& path) {
    const QStringList parts = path.split(u'/');
    if (parts.size() < 2)
        return;
    QString current = parts.first(); // the root part ("" for "/...")
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        current += u'/' + parts[i];
        if (parts[i].isEmpty())
            continue; // doubled separators name no new level
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        // lstat does not follow links, so even a link with no target counts as present and is left
        // alone.
        if (::lstat(native.constData(), &st) == 0)
            continue; // any entry of that name counts
        // EEXIST is no failure here: another process may have made the folder since the lstat.
        if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST)
            throw FolderError(current, errno);
    }
}

// Returns an empty string on success, else the message to show. Adds the missing slash to the
// caller's own string, because CreateOutputFolders would skip the last level without it.
QString PrepareOutputFolder(QString& out) {
    if (!out.endsWith(u'/'))
        out += u'/';
    QString why;
    try {
        CreateOutputFolders(out);
    } catch (const FolderError& e) {
        why = QString::fromLocal8Bit(std::strerror(e.errorNumber()));
    }
    // The folder's state decides, not the outcome above: a failed creation only supplies the
    // reason in brackets, and a folder that exists but cannot be written to fails without one.
    const QFileInfo folder(out);
    if (folder.isDir() && folder.isWritable())
        return {};
    return QCoreApplication::translate("OutputFolder",
                                       "无法创建或写入输出文件夹：\n%1%2\n\n请选择另一个输出文件夹。")
        .arg(out, why.isEmpty() ? QString() : QStringLiteral("\n(%1)").arg(why));
}

namespace {

FolderPicker& Picker() {
    static FolderPicker picker;
    return picker;
}

} // namespace

void SetFolderPicker(FolderPicker picker) {
    Picker() = std::move(picker);
}

QString NormalisePickedFolder(const QString& picked) {
    QString f = picked.trimmed();
    // The size test keeps the root: "/a//" becomes "/a", while "/" stays "/".
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

QString BrowseForFolder(QWidget* owner, const QString& title) {
    const QString prompt =
        title.isEmpty() ? QCoreApplication::translate("OutputFolder", "请您选择文件夹：") : title;
    QString picked;
    if (Picker()) {
        picked = Picker()(owner, prompt);
    } else {
        // Starts at the desktop, folders only.
        picked = QFileDialog::getExistingDirectory(
            owner, prompt, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
            QFileDialog::ShowDirsOnly);
    }
    return NormalisePickedFolder(picked);
}

QString ChosenOutputFolder(const QString& picked, const QString& previous, const QString& fallback) {
    QString text = picked;
    if (text.isEmpty())
        text = previous.isEmpty() ? fallback : previous;
    if (!text.endsWith(u'/'))
        text += u'/';
    return text;
}

// EEXIST belongs with the access errors because their message covers both an existing path and a
// device that is not ready.
NewFolderOutcome ClassifyMkdirError(int err) {
    switch (err) {
    case EEXIST:
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case EIO:
    case ENODEV:
    case ENXIO:
        return NewFolderOutcome::AccessError;
    case ENOENT:
    case ENOTDIR:
    case EINVAL:
        return NewFolderOutcome::PathNotFound;
    default:
        return NewFolderOutcome::OtherError;
    }
}

// Makes one level only, so a missing base ends as ENOENT and PathNotFound. An empty name asks for
// the base itself, and an existing base then gives EEXIST, hence the separate text for an empty
// name in ShowNewFolderFailure.
NewFolderResult MakeNewFolder(const QString& base, const QString& name) {
    NewFolderResult r;
    QString folder = base;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString target = folder + name;
    if (::mkdir(QFile::encodeName(target).constData(), 0777) != 0) {
        // errno is saved first, before another call can overwrite it.
        r.errorNumber = errno;
        r.outcome = ClassifyMkdirError(r.errorNumber);
        return r;
    }
    r.newOutputFolder = target + u'/';
    return r;
}

void ShowNewFolderFailure(QWidget* owner, const NewFolderResult& r, const QString& name) {
    switch (r.outcome) {
    case NewFolderOutcome::Created:
        return;
    case NewFolderOutcome::AccessError:
        DialogBox().MsgBoxXP(
            name.isEmpty()
                ? QCoreApplication::translate("OutputFolder", "请您输入要建立的文件夹名称。")
                : QCoreApplication::translate("OutputFolder", "您所输入的路径已经存在或设备未准备好"),
            QCoreApplication::translate("OutputFolder", "提醒您。"), 0, 42, 0, {}, nullptr, false, owner);
        return;
    case NewFolderOutcome::PathNotFound:
        DialogBox().MsgBoxXP(
            QCoreApplication::translate("OutputFolder",
                                        "路径名错误\n您输入的文件夹名中存在非法字符如\n\\ / ? : * < > |"),
            QCoreApplication::translate("OutputFolder", "提醒您。"), 0, 41, 0, {}, nullptr, false, owner);
        return;
    case NewFolderOutcome::OtherError:
        DialogBox().MsgBoxXP(QCoreApplication::translate("OutputFolder", "发现未知错误，错误号=") +
                                 QString::number(r.errorNumber),
                             QCoreApplication::translate("OutputFolder", "发现错误。"), 0, 41, 0, {}, nullptr,
                             false, owner);
        return;
    }
}

} // namespace sonvale
