/*
 * Stores the pairs in a list, which keeps the order, beside a hash from each name to its index in
 * that list, which makes lookups fast. Insertion is the one place that fills both, and the
 * conversions from other containers go through it too. The stored indexes stay right because
 * entries are never removed or moved.
 */
#include "app/models/vantler_actions/name_pairs.h"

#include "app/models/vantler_actions/action_record.h"

#include <QVariantMap>

namespace {

// Code that reads the setting as a dictionary still can.
const bool registered = [] {
    return QMetaType::registerConverter<NamePairs, QVariantMap>(&NamePairs::to_map);
}();

} // namespace

void NamePairs::insert(const QString& name, const QVariant& new_name) {
    (void)registered;
    // Inserting a→x, b→y and then a→z leaves a→z, b→y: the second a finds index 0 and changes the
    // value there.
    const auto found = index_.constFind(name);
    if (found != index_.constEnd()) {
        entries_[*found].second = new_name;
        return;
    }
    // The size before the append is the index the new entry will get, so this line must come
    // first.
    index_.insert(name, entries_.size());
    entries_.append({name, new_name});
}

// A name stored without a new name gives the same result as an unknown one; contains() tells them
// apart.
QVariant NamePairs::value(const QString& name) const {
    const auto found = index_.constFind(name);
    return found == index_.constEnd() ? QVariant() : entries_[*found].second;
}

QStringList NamePairs::keys() const {
    QStringList out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_)
        out << e.first;
    return out;
}

QVariantMap NamePairs::to_map() const {
    QVariantMap map;
    for (const Entry& e : entries_)
        map.insert(e.first, e.second);
    return map;
}

NamePairs NamePairs::from_variant(const QVariant& value) {
    NamePairs pairs;
    if (value.metaType() == QMetaType::fromType<NamePairs>())
        return value.value<NamePairs>();
    if (value.metaType() == QMetaType::fromType<ActionRecord>()) {
        for (const auto& [name, new_name] : value.value<ActionRecord>().entries())
            pairs.insert(name, new_name);
    } else if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            pairs.insert(it.key(), it.value());
    } else if (value.metaType().id() == QMetaType::QVariantHash) {
        // A QHash has no defined order, so neither do the pairs taken from it.
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            pairs.insert(it.key(), it.value());
    }
    return pairs;
}
