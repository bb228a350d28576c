#pragma once
// Export marker of the toolkit library's public classes and functions.
#include <QtCore/qglobal.h>

#if defined(QKTOOLKIT_BUILDING)
#define QKTOOLKIT_EXPORT Q_DECL_EXPORT
#else
#define QKTOOLKIT_EXPORT Q_DECL_IMPORT
#endif
