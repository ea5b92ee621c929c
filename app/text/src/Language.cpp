/*
 * Decides whether the interface runs in Chinese or English and loads the matching Qt translators.
 * PickLanguage reduces a setting or the locale variables to one of the two codes; InstallLanguage
 * then swaps the translators and the default locale. One static Installed record, reached through
 * Current, holds the language and owns the translators, so each install can undo the one before.
 */
#include "sonvale/text/Language.h"

#include "sonvale/common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <memory>
#include <vector>

namespace sonvale {

namespace {

// "en_US.UTF-8" -> "en"; "zh_TW" -> "zh_CN"; nothing translated -> empty.
QString Translated(const QString& name) {
    const QString lower = name.trimmed().toLower();
    if (lower.startsWith(QLatin1String("zh")))
        return kChinese;
    // A separator must follow "en", so "en_GB" matches but a longer code such as "enm" does not.
    if (lower == QLatin1String("en") || lower.startsWith(QLatin1String("en_")) ||
        lower.startsWith(QLatin1String("en-")) || lower.startsWith(QLatin1String("en.")))
        return kEnglish;
    return {};
}

QString Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? QString::fromLocal8Bit(v) : QString();
}

struct Installed {
    QString language = kChinese;
    // Qt keeps only raw pointers to installed translators, so this vector must hold them for as
    // long as they are in use.
    std::vector<std::unique_ptr<QTranslator>> translators;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

} // namespace

QString PickLanguage(const QString& choice, const QString& lcAll, const QString& lcMessages,
                     const QString& lang) {
    const QString c = choice.trimmed();
    if (!c.isEmpty() && c.compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0) {
        const QString chosen = Translated(c);
        return chosen.isEmpty() ? kChinese : chosen;
    }
    // The first variable that is set decides, as for every other program.
    for (const QString& v : {lcAll, lcMessages, lang}) {
        // Unset and blank variables are passed over. A set one ends the search: LC_MESSAGES
        // "fr_FR" gives Chinese even if LANG is "en_US".
        if (v.trimmed().isEmpty())
            continue;
        const QString chosen = Translated(v);
        return chosen.isEmpty() ? kChinese : chosen;
    }
    return kChinese;
}

QString PickLanguage(const QString& choice) {
    return PickLanguage(choice, Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG"));
}

QString TranslationsFolder() {
    return ProgramFolder() + QStringLiteral("translations/");
}

bool InstallLanguage(const QString& language, const QString& folder) {
    Installed& now = Current();
    for (auto& t : now.translators)
        QCoreApplication::removeTranslator(t.get());
    now.translators.clear();
    // Recorded before loading, so InstalledLanguage returns it even when a catalog fails to load.
    now.language = language;

    bool complete = true;
    auto install = [&](const QString& file, const QString& dir) {
        auto t = std::make_unique<QTranslator>();
        if (!t->load(file, dir)) {
            complete = false;
            return;
        }
        QCoreApplication::installTranslator(t.get());
        now.translators.push_back(std::move(t));
    };
    if (language == kChinese) {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // Qt's own dialogs (file, folder, colour) in Chinese too.
        install(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        return complete;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // For "en" the pattern is "*_en.qm". Qt asks the translator installed last first, so name
    // order settles which catalog wins.
    const QStringList catalogs =
        QDir(folder).entryList({QStringLiteral("*_%1.qm").arg(language)}, QDir::Files, QDir::Name);
    if (catalogs.isEmpty())
        return false;
    for (const QString& qm : catalogs)
        install(qm, folder);
    return complete;
}

QString InstalledLanguage() {
    return Current().language;
}

} // namespace sonvale
