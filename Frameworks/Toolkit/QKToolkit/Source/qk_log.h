#pragma once
// Log lines that begin with the function's name and source line, written to the toolkit's logging
// category (quiet by default; QT_LOGGING_RULES="vantler.toolkit=true" shows it).
#include "qk_global.h"

#include <QLoggingCategory>
#include <QString>

#define QK_LOG_LOCATION QStringLiteral("%1 [Line %2]").arg(QLatin1String(__func__)).arg(__LINE__)

// The toolkit's category, "vantler.toolkit" (what Q_DECLARE_LOGGING_CATEGORY declares, exported).
QKTOOLKIT_EXPORT const QLoggingCategory& lcToolkit();
