#pragma once
// Log lines that begin with the function's name and source line.
#include <QString>

#define QK_LOG_LOCATION QStringLiteral("%1 [Line %2]").arg(QLatin1String(__func__)).arg(__LINE__)
