/*
 * Offers move one target after another and stops at the first success, so a returned path comes
 * with an error of 0.
 */
#include "app/core/parked_item.h"

#include "platform/file_rename.h"
#include "platform/path_names.h"

#include <cerrno>

QString put_back_parked_item(const QString& original, const QString& intended,
                             const std::function<int(const QString& target)>& move, int* error) {
    *error = 0;
    for (const QString& target : {intended, original}) {
        if (target.isEmpty())
            continue;
        *error = move(target);
        if (*error == 0)
            return target;
    }
    const QString folder = platform::folder_of(original);
    const QString name = platform::last_path_component(original);
    // The existence check merely spares a move that would fail. A name taken between the check and
    // the move answers EEXIST, and the search goes on with the next number.
    for (int n = 2; n < 100000; ++n) {
        const QString target = platform::path_in_folder(folder, platform::numbered_name(name, n));
        if (platform::item_exists(target))
            continue;
        *error = move(target);
        if (*error == 0)
            return target;
        if (*error != EEXIST)
            break;
    }
    return QString();
}
