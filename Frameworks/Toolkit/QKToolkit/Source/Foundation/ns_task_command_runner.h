#pragma once
// Runs a program with an argument list (never through a shell) and collects its output.
#include "qk_global.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace NSTask {

// Standard output and error joined; the exit status, or -1 when the program could not start or
// crashed. `output`, when given, receives everything written, decoded as UTF-8.
QKTOOLKIT_EXPORT int run(const QString& executable, const QStringList& arguments,
                         QString* output = nullptr);
// The output, or none when there was none or it is no valid UTF-8.
QKTOOLKIT_EXPORT std::optional<QString> runCommand(const QString& executable,
                                                   const QStringList& arguments);

} // namespace NSTask
