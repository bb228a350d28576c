#pragma once
// The running system's version.
#include "qk_global.h"

#include <QString>

// The operating system's version as major, minor and patch; all 0 when it cannot be read.
QKTOOLKIT_EXPORT void GetSystemVersion(int* major, int* minor, int* patch);
// "major.minor.patch", such as "12.0.0".
QKTOOLKIT_EXPORT QString SystemVersionString();

// The version thresholds below are those of the system the toolkit first ran on; every Linux
// system counts as later than both, so these answer true here.
QKTOOLKIT_EXPORT bool SystemIsSnowLeopardOrLater();
QKTOOLKIT_EXPORT bool SystemIsElCapitanOrLater();
// The rules themselves, for a given version.
QKTOOLKIT_EXPORT bool SystemIsSnowLeopardOrLater(int major, int minor);
QKTOOLKIT_EXPORT bool SystemIsElCapitanOrLater(int major, int minor);
