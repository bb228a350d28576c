/*
 * Fills a buffer from getrandom, which may deliver fewer bytes than asked for, so the loop
 * requests the rest until the length is reached.
 */
#include "Foundation/ns_mutable_data_random.h"

#include <cerrno>
#include <sys/random.h>

namespace NSMutableData {

std::optional<QByteArray> randomDataWithLength(qsizetype length) {
    // Length 0 is valid and gives empty data, not none.
    if (length < 0)
        return std::nullopt;
    QByteArray data(length, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < length) {
        const ssize_t n = ::getrandom(data.data() + filled, size_t(length - filled), 0);
        if (n < 0) {
            // A signal interrupted the call before any bytes came; ask again.
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        filled += n;
    }
    return data;
}

} // namespace NSMutableData
