/*
 * Converts between raw path bytes, text and file URLs without silently altering a byte. One strict
 * UTF-8 scanner serves both the conversion that refuses invalid input and the one that escapes it
 * for display. The URL helpers work on percent-encoded bytes, and a path becomes text only after
 * the host and the bytes have been checked.
 */
#include "platform/path_bytes.h"

#include <QSysInfo>

namespace platform {

namespace {

// The length of the valid UTF-8 sequence that starts at `at`, or 0 when none does.
qsizetype sequence_length(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        // Stray continuation bytes, 0xC0 and 0xC1 (which could only begin overlong forms) and
        // leads above 0xF4 end here.
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end on a cut-off
    // sequence.
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::optional<QString> utf8_text(const QByteArray& bytes) {
    // Checked before converting because fromUtf8 replaces bad bytes instead of failing. Empty
    // input gives an empty string, not nullopt.
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequence_length(bytes, at);
        if (length == 0)
            return std::nullopt;
        at += length;
    }
    return QString::fromUtf8(bytes);
}

QString shown_bytes(const QByteArray& bytes) {
    QString shown;
    qsizetype run = 0; // where the valid text not yet taken starts
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequence_length(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        shown += QString::fromUtf8(bytes.mid(run, at - run));
        shown += QStringLiteral("\\x") + QString::number(static_cast<unsigned char>(bytes[at]), 16)
                                             .toUpper()
                                             .rightJustified(2, QLatin1Char('0'));
        // Steps over one byte only, so whatever follows is examined afresh. For the bytes 61 FF
        // 62, "a" is taken at index 1, then \xFF is added, run becomes 2 and the final line adds
        // "b".
        run = ++at;
    }
    return shown + QString::fromUtf8(bytes.mid(run));
}

QByteArray local_path_bytes(const QUrl& url) {
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing, and %FF comes back as the
    // single byte 0xFF.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

bool is_local_host(const QString& host) {
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QString machine = QSysInfo::machineHostName();
    return !machine.isEmpty() && host.compare(machine, Qt::CaseInsensitive) == 0;
}

bool is_file_url_of_this_machine(const QUrl& url) {
    return url.isLocalFile() && is_local_host(url.host());
}

std::optional<QString> utf8_local_path(const QUrl& url) {
    if (!is_file_url_of_this_machine(url))
        return std::nullopt;
    // The path alone: a host of this machine is no part of it.
    return utf8_text(local_path_bytes(url));
}

QUrl file_url_from_bytes(const QByteArray& path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

} // namespace platform
