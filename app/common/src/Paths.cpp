/*
 * Works out where the program, its settings and its temporary files live. Folder results end in
 * '/', so callers append a file name directly. Job folders nest inside one folder per process,
 * which is made on first use and removed by a static object's destructor.
 */
#include "sonvale/common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace sonvale {

// "/a//" becomes "/a/". The size check leaves the root "/" alone, and an empty path comes out as
// "/" too.
QString WithTrailingSlash(const QString& folder) {
    QString f = folder;
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f.endsWith(u'/') ? f : f + u'/';
}

QString ProgramFolder() {
    // applicationDirPath needs an application object; without one the path comes from the
    // process's own executable link, minus its last part.
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath());
    return WithTrailingSlash(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
}

QString SettingsFolder(const QString& programFolder) {
    const QString program = WithTrailingSlash(programFolder);
    // A folder that does not exist fails this check as well, and so leads to the configuration
    // folder.
    if (::access(QFile::encodeName(program).constData(), W_OK) == 0)
        return program;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) // relative values are invalid by the XDG rules
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = WithTrailingSlash(config) + QStringLiteral("Sonvale/");
    QDir().mkpath(folder); // a failure leaves reads empty and writes silent, as the INI store promises
    return folder;
}

QString SettingsFolder() {
    return SettingsFolder(ProgramFolder());
}

bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

QString GetTempFolder(bool /*longForm*/) {
    return WithTrailingSlash(QDir::tempPath());
}

namespace {

struct PrivateDir {
    QString path;
    // The path stays empty when mkdtemp failed. An empty QDir means the current directory, which
    // must not be deleted.
    ~PrivateDir() {
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
};

} // namespace

QString PrivateTempFolder() {
    static PrivateDir dir;
    static std::once_flag once;
    // If the lambda throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        QByteArray templ = (GetTempFolder() + QStringLiteral("sonvale-XXXXXX")).toLocal8Bit();
        if (!::mkdtemp(templ.data())) // mkdtemp makes it with mode 0700
            throw std::runtime_error("cannot create a private temporary folder");
        dir.path = QString::fromLocal8Bit(templ);
    });
    return WithTrailingSlash(dir.path);
}

JobTempFolder::JobTempFolder() {
    // mkdtemp replaces the X's in place, so the buffer must be a modifiable copy.
    QByteArray templ = (PrivateTempFolder() + QStringLiteral("job-XXXXXX")).toLocal8Bit();
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a temporary folder for the job");
    path_ = WithTrailingSlash(QString::fromLocal8Bit(templ));
}

JobTempFolder::~JobTempFolder() {
    QDir(path_).removeRecursively();
}

} // namespace sonvale
