/*
 * Selects symbol export or import for the library's public declarations.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(BRELKIT_BUILD)
#define BRELKIT_EXPORT Q_DECL_EXPORT
#else
#define BRELKIT_EXPORT Q_DECL_IMPORT
#endif
