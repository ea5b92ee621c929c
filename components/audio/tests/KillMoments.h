#pragma once
// A run killed outright (SIGKILL) at a chosen moment of its output: strace
// kills it on entering the n-th of some system calls on one path.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace sonvale::testing {

struct KillMoment {
    const char* what;
    QString path;      // the entry the system call names, or its descriptor's file
    QString syscalls;  // strace's list
    int when;          // the n-th such call
    QStringList whole; // outputs finished before it
};

// The moments of two outputs written one after the other into out (names
// without folder): the second one's claim, its first block written, the
// first one's middleWrite-th write, and the second one whole before its rename.
inline std::vector<KillMoment> KillMoments(const QString& out, const QString& first, const QString& second,
                                           int middleWrite) {
    const QString rename = QStringLiteral("rename,renameat,renameat2");
    const QString write = QStringLiteral("write,pwrite64");
    const auto part = [&](const QString& name) { return QStringLiteral("%1/.%2.part").arg(out, name); };
    return {
        {"claim", part(second), rename, 1, {first}},
        {"first block", part(second) + QLatin1Char('/') + second, write, 2, {first}},
        {"part-way", part(first) + QLatin1Char('/') + first, write, middleWrite, {}},
        {"before rename", out + QLatin1Char('/') + second, rename, 1, {first}},
    };
}

// Runs program with args until the moment kills it; true when it died so.
inline bool DiesAt(const KillMoment& m, const QString& program, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("strace"),
            QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                        QStringLiteral("/dev/null"), QStringLiteral("-P"), m.path, QStringLiteral("-e"),
                        QStringLiteral("trace=") + m.syscalls, QStringLiteral("-e"),
                        QStringLiteral("inject=%1:signal=KILL:when=%2").arg(m.syscalls).arg(m.when),
                        program} +
                args);
    // strace dies of the signal that killed the run
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::CrashExit;
}

} // namespace sonvale::testing
