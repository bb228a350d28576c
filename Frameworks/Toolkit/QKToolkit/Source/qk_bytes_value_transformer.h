#pragma once
// Turns a byte count into short text ("1 byte", "532 bytes", "1.4 MB").
#include "qk_global.h"

#include <QString>
#include <QVariant>

// A byte count meaning "still being computed".
inline constexpr qint64 QKBytesValueTransformerCalculatingSize = -1;

class QKTOOLKIT_EXPORT QKBytesValueTransformer {
public:
    // 0 automatic, 1 for 1024 bytes to the kilobyte, 2 for 1000; other values act as 0.
    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }

    quint64 kilobyteSize() const;

    static bool allowsReverseTransformation() { return false; }
    // A number (any integer kind) to its text; an invalid value gives an invalid value.
    QVariant transformedValue(const QVariant& value) const;
    QString textForByteCount(quint64 count) const;

    // The count with 1000 bytes to the kilobyte.
    static QString formatBytes(quint64 count);

private:
    int mode_ = 0;
};
