#pragma once
// Export marker of the toolkit's widget library's public classes and functions.
#include "qk_global.h"

#if defined(QKTOOLKITWIDGETS_BUILDING)
#define QKTOOLKITWIDGETS_EXPORT Q_DECL_EXPORT
#else
#define QKTOOLKITWIDGETS_EXPORT Q_DECL_IMPORT
#endif
