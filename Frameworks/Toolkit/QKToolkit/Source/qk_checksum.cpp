/*
 * Feeds a file through SHA-1 in one-megabyte pieces, so memory use does not grow with the file,
 * and compares the hex text with an expected digest.
 */
#include "qk_checksum.h"

#include <QCryptographicHash>
#include <QFile>

std::optional<QString> QKChecksum::checksumFileAtPath(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    constexpr qint64 kChunk = 1024 * 1024;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    while (true) {
        const qint64 n = file.read(chunk.data(), kChunk);
        if (n <= 0)
            break; // the end, or a read error ends the digest here
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool QKChecksum::verifyFileAtPath(const QString& path, const QString& checksum) {
    const auto actual = checksumFileAtPath(path);
    // A file that cannot be opened fails verification, whatever the expected text.
    return actual && *actual == checksum;
}
