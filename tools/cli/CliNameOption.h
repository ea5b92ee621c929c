#pragma once
// --name TEMPLATE of the commands that name their outputs by a template.
#include "CliOptions.h"

#include "sonvale/convert/NameTemplate.h"

#include <QString>

namespace sonvale::cli {

// Takes --name's template into tmpl; says what is wrong with it (a usage
// error), empty when nothing is.
inline QString NameOptionError(OptionWalker& walk, QString& tmpl) {
    QString why;
    if (!walk.Value(tmpl))
        return QStringLiteral("--name: needs a template");
    if (!ValidNameTemplate(tmpl, &why))
        return QStringLiteral("--name: %1").arg(why);
    return {};
}

} // namespace sonvale::cli
