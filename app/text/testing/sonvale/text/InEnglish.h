#pragma once
// For tests: the interface in English while the object lives, as a user whose desktop has
// LANG=en_US.UTF-8 sees it (the catalogs of the built program folder); Chinese again after.
#include "sonvale/text/Language.h"

#include <QByteArray>
#include <QtGlobal>

namespace sonvale::testing {

class InEnglish {
public:
    InEnglish() : lang_(qgetenv("LANG")), lcAll_(qgetenv("LC_ALL")), lcMessages_(qgetenv("LC_MESSAGES")) {
        qputenv("LANG", "en_US.UTF-8");
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        installed_ = InstallLanguage(PickLanguage(QStringLiteral("auto")),
                                     QStringLiteral(SONVALE_TEST_BIN_DIR "/translations/"));
    }
    ~InEnglish() {
        Restore("LANG", lang_);
        Restore("LC_ALL", lcAll_);
        Restore("LC_MESSAGES", lcMessages_);
        InstallLanguage(kChinese);
    }
    InEnglish(const InEnglish&) = delete;
    InEnglish& operator=(const InEnglish&) = delete;

    // False when the catalogs are missing from the program folder.
    bool installed() const { return installed_; }

private:
    static void Restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray lang_, lcAll_, lcMessages_;
    bool installed_ = false;
};

} // namespace sonvale::testing
