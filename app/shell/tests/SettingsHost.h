#pragma once
// What the window tests that open dialogs share: a host for the format settings windows, over
// the built program folder and a settings file of the test's own, and a few event rounds for a
// shown window to lay itself out.
#include "sonvale/convert/Catalogue.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include <QCoreApplication>

struct SettingsHost : sonvale::formats::FormatSettingsHost {
    sonvale::convert::OutputChoice choice;
    QString ini;
    sonvale::convert::OutputChoice& Choice() override { return choice; }
    void ChoiceApplied() override {}
    QString ProgramFolder() const override { return QStringLiteral(SONVALE_TEST_BIN_DIR) + QLatin1Char('/'); }
    QString GeneralIniPath() const override { return ini; }
};

inline void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
