/*
 * Marks symbols exported while the library builds, imported for its users.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(LUCENTBUTTON_BUILD)
#define LUCENT_EXPORT Q_DECL_EXPORT
#else
#define LUCENT_EXPORT Q_DECL_IMPORT
#endif
