// sonvale-cli speaks the language the user chose: --lang, else [General] Language in the
// settings, else the locale. Run from a program folder of its own (the built program and its
// catalogs), so the settings it reads are the test's.
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sonvale::testing;

namespace {

// The code stays -1 when the child crashed, so a crash cannot pass for an expected exit status.
struct CliRun {
    int code = -1;
    QString out, err;
};

// Every test gets a fresh temporary folder with a runnable copy of the program in it, one source
// that converts and one that does not exist.
class Language : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Keeps its trailing slash: the file names below are appended directly.
        program = dir.filePath(QStringLiteral("program/"));
        const QString bin = QStringLiteral(SONVALE_TEST_BIN_DIR "/");
        // mkpath creates the program folder and its subfolder in one call.
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("translations")));
        // QFile::copy carries the permissions over, so the copy can be executed.
        ASSERT_TRUE(
            QFile::copy(bin + QStringLiteral("sonvale-cli"), program + QStringLiteral("sonvale-cli")));
        const QStringList catalogs =
            QDir(bin + QStringLiteral("translations")).entryList({QStringLiteral("*.qm")}, QDir::Files);
        // With no catalog to load, the English cases would fail much later and with a less helpful
        // message.
        ASSERT_FALSE(catalogs.isEmpty()) << "no catalogs in " SONVALE_TEST_BIN_DIR "/translations";
        for (const QString& qm : catalogs)
            ASSERT_TRUE(QFile::copy(bin + QStringLiteral("translations/") + qm,
                                    program + QStringLiteral("translations/") + qm));
        good = dir.filePath(QStringLiteral("good.wav"));
        WriteFile(good, WavBytes(Tone(8000, 1, 0.2), 8000, 1));
        // Only the path is set and no file is written; the failed conversion that the tests count
        // on comes from this.
        missing = dir.filePath(QStringLiteral("missing.wav"));
    }

    // lang is the child's LANG; the other locale variables are left out.
    CliRun Run(const QStringList& args, const char* lang) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LC_MESSAGES both outrank LANG, so a value inherited from the machine running
        // the tests would decide the language instead of the case.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program + QStringLiteral("sonvale-cli"), args);
        p.waitForFinished(120000);
        // Exit codes mean something only after a normal exit; a crash is reported as -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // The conversion of one good file and one missing one into a folder of its own.
    CliRun Convert(const QStringList& before, const char* lang) {
        // Counts up to out1, out2 and so on, so no conversion finds the output of an earlier one
        // in its folder.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(++runs));
        // The words in before go ahead of "convert", which puts --lang in front of the command.
        return Run(before + QStringList{QStringLiteral("convert"), QStringLiteral("-f"),
                                        QStringLiteral("wav"), QStringLiteral("-o"), out, good, missing},
                   lang);
    }

    // Writes into the program folder, which is where the copied program looks for its settings.
    void WriteSetting(const char* language) const {
        WriteFile(program + QStringLiteral("General.ini"),
                  QByteArray("[General]\nLanguage=") + language + QByteArray("\n"));
    }

    // Deletes the folder with everything in it when the fixture goes away at the end of the test.
    QTemporaryDir dir;
    QString program, good, missing;
    int runs = 0;
};

// True when at least one Chinese character occurs. The pattern is static so that it is compiled
// once.
bool HasHan(const QString& text) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// The cases set the option, the setting and the locale against each other: the option beats the
// setting, and the setting beats the locale unless it is "auto".
TEST_F(Language, TheOptionTheSettingOrTheLocaleChoosesTheWordsNotTheResult) {
    // A null setting means no General.ini at all; english tells which wording is expected.
    struct Case {
        const char* what;
        QStringList before; // words before the command
        const char* setting;
        const char* lang;
        bool english;
    };
    const QString lang = QStringLiteral("--lang");
    // Under "C.UTF-8", which names no language, the messages stay Chinese. Each case that expects
    // English therefore has to get it from the option, the setting or an English locale.
    const Case cases[] = {
        {"the locale", {}, nullptr, "C.UTF-8", false},
        {"an English locale", {}, nullptr, "en_US.UTF-8", true},
        {"--lang en", {lang, QStringLiteral("en")}, nullptr, "C.UTF-8", true},
        {"--lang zh_CN over an English locale",
         {lang, QStringLiteral("zh_CN")},
         nullptr,
         "en_US.UTF-8",
         false},
        {"the setting", {}, "en", "C.UTF-8", true},
        {"the setting over the locale", {}, "zh_CN", "en_US.UTF-8", false},
        {"--lang over the setting", {QStringLiteral("--lang=zh_CN")}, "en", "C.UTF-8", false},
        {"auto in the setting", {}, "auto", "en_US.UTF-8", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one program folder, so the setting of the previous case must go before
        // the next one runs.
        QFile::remove(program + QStringLiteral("General.ini"));
        if (c.setting)
            WriteSetting(c.setting);
        const CliRun r = Convert(c.before, c.lang);
        // The same run whatever the language: one output, one failure, exit 1.
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("good.wav"))) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(missing)) << r.err.toStdString();
        // English is checked twice over: no Chinese character in either stream, and the exact
        // summary line. The first check catches a single untranslated message that the second
        // would miss.
        if (c.english) {
            EXPECT_FALSE(HasHan(r.out + r.err)) << r.out.toStdString() << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("Conversion finished: 1 file(s) converted, 1 failed.")))
                << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.contains(QStringLiteral("转换结束：1 个文件成功，1 个文件失败。")))
                << r.err.toStdString();
        }
    }
}

// --lang stands anywhere before "--", after the command too; a missing value is a usage error.
TEST_F(Language, TheOptionAfterTheCommandAndWithoutAValue) {
    const QString out = dir.filePath(QStringLiteral("after"));
    // The option stands between "-f wav" and "-o", so once it and its value are taken out, the
    // words around them must still parse as one command line.
    const CliRun after =
        Run({QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("--lang"),
             QStringLiteral("en"), QStringLiteral("-o"), out, good, missing},
            "C.UTF-8");
    EXPECT_EQ(after.code, 1);
    EXPECT_FALSE(HasHan(after.out + after.err)) << after.err.toStdString();
    EXPECT_TRUE(after.err.contains(missing)) << after.err.toStdString();

    // Here --lang is the last word and has no value, so main stops with the usage status before
    // "convert" is looked up.
    const CliRun bare = Run({QStringLiteral("convert"), QStringLiteral("--lang")}, "C.UTF-8");
    EXPECT_EQ(bare.code, 2);
    EXPECT_TRUE(bare.err.contains(QStringLiteral("--lang"))) << bare.err.toStdString();
}

} // namespace
