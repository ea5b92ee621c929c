/*
 * Installs the interface language: a given choice wins, while an empty one falls back to the value
 * saved in the general settings file before a language is picked.
 */
#include "sonvale/ui/Language.h"

#include "sonvale/common/Ini.h"
#include "sonvale/common/Paths.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/text/Language.h"

namespace sonvale {

bool InstallInterfaceLanguage(const QString& choice) {
    const QString chosen = choice.isEmpty() ? ReadIniValue(settings::kGeneral, settings::kLanguage,
                                                           SettingsFolder() + settings::kGeneralIni)
                                            : choice;
    return InstallLanguage(PickLanguage(chosen));
}

} // namespace sonvale
