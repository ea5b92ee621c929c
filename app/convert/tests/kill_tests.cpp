// sonvale-cli convert killed outright (SIGKILL: a crash, the OOM killer, a
// power cut) at the moments that matter: nothing under a final name may be
// less than a whole file, and running the same command again finishes the set.
#include "KillMoments.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace sonvale::testing;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString Bin() {
    QString bin = QString::fromLocal8Bit(qgetenv("SONVALE_BIN_DIR"));
    return bin.isEmpty() ? QStringLiteral(SONVALE_TEST_BIN_DIR) : bin;
}

// Every entry below folder, hidden ones too, relative to it.
QStringList EntriesUnder(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(folder.size() + 1);
    entries.sort();
    return entries;
}

// The entries a user or a later run takes for finished files.
QStringList FinalNames(const QString& folder) {
    QStringList names;
    for (const QString& e : EntriesUnder(folder))
        if (!e.startsWith(QLatin1Char('.')))
            names << e;
    return names;
}

class KillSafe : public ::testing::Test {
protected:
    static constexpr int kRate = 44100;
    static constexpr double kSeconds = 30;

    void SetUp() override {
        src = dir.path() + QStringLiteral("/src/");
        out = dir.path() + QStringLiteral("/out");
        QDir().mkpath(src);
        const QByteArray wav = WavBytes(Tone(kRate, 2, kSeconds), kRate, 2);
        for (const char* name : {"a", "b", "c"})
            WriteFile(src + QString::fromLatin1(name) + QStringLiteral(".wav"), wav);
    }

    QStringList Args(bool skipExisting) const {
        QStringList args{QStringLiteral("convert"),
                         QStringLiteral("--format"),
                         QStringLiteral("mp3"),
                         QStringLiteral("--jobs"),
                         QStringLiteral("1"),
                         QStringLiteral("--out"),
                         out};
        if (skipExisting)
            args << QStringLiteral("--skip-existing");
        for (const char* name : {"a", "b", "c"})
            args << src + QString::fromLatin1(name) + QStringLiteral(".wav");
        return args;
    }

    // Whatever carries a final name is whole: it decodes to its source's length.
    void ExpectOnlyWholeFiles(const QStringList& expected) {
        EXPECT_EQ(FinalNames(out), expected);
        ExpectWhole();
    }
    void ExpectWhole() {
        for (const QString& name : FinalNames(out)) {
            const Decoded d = DecodeWithFfmpeg(out + QLatin1Char('/') + name);
            ASSERT_TRUE(d.ok) << name.toStdString();
            EXPECT_EQ(d.samples.size(), size_t(kRate * kSeconds) * 2) << name.toStdString();
        }
    }

    // The same command again, told to skip what is there, finishes the set
    // and sweeps what the killed run left.
    void ExpectRerunFinishes(int skipped) {
        QProcess p;
        p.start(Bin() + QStringLiteral("/sonvale-cli"), Args(true));
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString said = QString::fromUtf8(p.readAllStandardOutput()) + err;
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(said.count(QStringLiteral("skipped")), skipped) << said.toStdString();
        ExpectOnlyWholeFiles({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
        EXPECT_EQ(EntriesUnder(out), FinalNames(out)) << "nothing hidden is left";
    }

    QTemporaryDir dir;
    QString src, out;
};

// The moments: the claim of the second file's name, its first block written,
// part-way through the first file, and the second file whole before its rename.
TEST_F(KillSafe, KilledAtAnyMomentLeavesOnlyWholeFilesAndARerunFinishes) {
    for (const KillMoment& m : KillMoments(out, QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), 4)) {
        SCOPED_TRACE(m.what);
        QDir(out).removeRecursively();
        ASSERT_TRUE(DiesAt(m, Bin() + QStringLiteral("/sonvale-cli"), Args(false)));
        // A file finished before the kill may still have been waiting for
        // its sync and rename: then it is not there yet, never there in part.
        const QStringList there = FinalNames(out);
        for (const QString& name : there)
            EXPECT_TRUE(m.whole.contains(name)) << name.toStdString();
        ExpectWhole();
        ExpectRerunFinishes(static_cast<int>(there.size()));
    }
}

} // namespace
