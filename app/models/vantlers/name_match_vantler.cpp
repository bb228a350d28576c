#include "app/models/vantlers/name_match_vantler.h"

bool NameMatchVantler::isSafeNewName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(u'\0'));
}

QString NameMatchVantler::stringByRenamingString(const QString& s, const QString&, quint64) const {
    if (!pairs_)
        return s;
    const auto it = pairs_->constFind(s);
    if (it == pairs_->constEnd() || !it.value())
        return s;
    // A new name that would leave the folder (or name nothing) renames nothing.
    if (!isSafeNewName(*it.value()))
        return s;
    return *it.value();
}
