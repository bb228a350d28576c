#pragma once
// Bytes from the system's cryptographically secure random source.
#include "qk_global.h"

#include <QByteArray>

#include <optional>

namespace NSMutableData {
// None when the source fails.
QKTOOLKIT_EXPORT std::optional<QByteArray> randomDataWithLength(qsizetype length);
} // namespace NSMutableData
