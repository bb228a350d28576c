#pragma once
// SHA-1 digests of files.
#include "qk_global.h"

#include <QString>

#include <optional>

class QKTOOLKIT_EXPORT QKChecksum {
public:
    // 40 lower-case hex digits; none when the file cannot be opened.
    static std::optional<QString> checksumFileAtPath(const QString& path);
    // Exactly (case-sensitively) the file's digest.
    static bool verifyFileAtPath(const QString& path, const QString& checksum);
};
