/*
 * Keeps key and value pairs in a plain list, so the order of writing survives, and translates them
 * to and from ordered JSON. to_json() and value_to_json() call each other to write nested records,
 * while from_json() makes records of the top two levels and leaves anything deeper to
 * value_from_json(). Lookups walk the list from the front, and they rely on each key being there
 * once.
 */
#include "app/models/vantler_actions/action_record.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace {

// A dictionary setting read from a preset (a record, to keep its order) still reads as one.
QVariantMap as_map(const ActionRecord& record) {
    // The map sorts by key, so the record's order is lost here: b, a comes out as a, b.
    QVariantMap map;
    for (const auto& [key, value] : record.entries())
        map.insert(key, value);
    return map;
}

// Runs once while the program's globals are set up; from then on a QVariant holding a record can
// be read with toMap().
const bool registered = QMetaType::registerConverter<ActionRecord, QVariantMap>(&as_map);

} // namespace

// Searches the whole list for each new key, so filling a long record this way takes quadratic
// time; from_entries() avoids that when the keys are known to be distinct.
void ActionRecord::insert(const QString& key, const QVariant& value) {
    (void)registered;
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    entries_.append({key, value});
}

bool ActionRecord::contains(const QString& key) const {
    for (const auto& e : entries_)
        if (e.first == key)
            return true;
    return false;
}

// A key stored with an invalid value gives the same result as a missing one; contains() tells them
// apart.
QVariant ActionRecord::value(const QString& key) const {
    for (const auto& e : entries_)
        if (e.first == key)
            return e.second;
    return {};
}

QStringList ActionRecord::keys() const {
    QStringList out;
    for (const auto& e : entries_)
        out << e.first;
    return out;
}

// Order counts: the same pairs in another order are not equal. Values are compared by their JSON
// form, so an int 1 equals a long long 1, and a NaN equals a null.
bool ActionRecord::operator==(const ActionRecord& other) const {
    if (entries_.size() != other.entries_.size())
        return false;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first != other.entries_[i].first)
            return false;
        if (value_to_json(entries_[i].second) != value_to_json(other.entries_[i].second))
            return false;
    }
    return true;
}

nlohmann::ordered_json ActionRecord::to_json() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // A record's keys are distinct: appended, not looked for first (a record of name pairs is
    // as long as its file).
    auto& members = out.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(std::size_t(entries_.size()));
    for (const auto& e : entries_)
        static_cast<nlohmann::ordered_json::object_t::Container&>(members).emplace_back(
            e.first.toStdString(), value_to_json(e.second));
    return out;
}

// Distinct keys are not checked. With a key given twice, value() would find the first entry only,
// while to_json() would write both.
ActionRecord ActionRecord::from_entries(QList<Entry> entries) {
    ActionRecord record;
    record.entries_ = std::move(entries);
    return record;
}

ActionRecord ActionRecord::from_json(const nlohmann::ordered_json& json) {
    ActionRecord record;
    // JSON that is not an object, such as an array or null, gives an empty record.
    if (!json.is_object())
        return record;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // In {"pairs": {"b": 1, "a": 2}} the value becomes a record and keeps b before a. An
        // object inside that one goes through value_from_json() and comes out sorted by key.
        if (it.value().is_object()) {
            // The members of one JSON object are distinct: taken in one pass, in order.
            QList<Entry> members;
            members.reserve(qsizetype(it.value().size()));
            for (auto m = it.value().begin(); m != it.value().end(); ++m)
                members.append({QString::fromStdString(m.key()), value_from_json(m.value())});
            record.insert(key, QVariant::fromValue(from_entries(std::move(members))));
        } else {
            record.insert(key, value_from_json(it.value()));
        }
    }
    return record;
}

nlohmann::ordered_json ActionRecord::value_to_json(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return nullptr;
    // Tested ahead of the switch because the record's type id is assigned at run time and cannot
    // be a case label. In the default branch its members would be lost.
    if (value.canConvert<ActionRecord>() && value.metaType() == QMetaType::fromType<ActionRecord>())
        return value.value<ActionRecord>().to_json();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return static_cast<std::int64_t>(value.toLongLong());
    // Unsigned types have their own branch, so that values above the signed 64-bit maximum do not
    // turn negative.
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // JSON has no NaN or infinity; they are written as null and read back as an invalid
        // QVariant.
        if (!std::isfinite(d))
            return nullptr;
        return d;
    }
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QVariantList:
    // Both kinds of list give the same array, so a QStringList reads back as a QVariantList.
    case QMetaType::QStringList: {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (const QVariant& v : value.toList())
            arr.push_back(value_to_json(v));
        return arr;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        // Going through a QVariantMap sorts the keys, which gives a hash, whose own order is not
        // fixed, a stable output.
        const QVariantMap map = value.toMap();
        // The keys are distinct: appended, not looked for first (a spreadsheet's pairs are many).
        auto& members = obj.get_ref<nlohmann::ordered_json::object_t&>();
        members.reserve(std::size_t(map.size()));
        for (auto it = map.begin(); it != map.end(); ++it)
            static_cast<nlohmann::ordered_json::object_t::Container&>(members).emplace_back(
                it.key().toStdString(), value_to_json(it.value()));
        return obj;
    }
    default:
        // Other types that convert to text, such as a QDate, are written as a string and come back
        // as a QString, not as their own type.
        if (value.canConvert<QString>())
            return value.toString().toStdString();
        return nullptr;
    }
}

QVariant ActionRecord::value_from_json(const nlohmann::ordered_json& json) {
    switch (json.type()) {
    case nlohmann::ordered_json::value_t::null:
        return QVariant();
    case nlohmann::ordered_json::value_t::boolean:
        return json.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(json.get<std::int64_t>());
    // The JSON parser reads 5 as unsigned and -5 as signed. Both become qlonglong here; only
    // numbers above 9223372036854775807 stay qulonglong.
    case nlohmann::ordered_json::value_t::number_unsigned: {
        const auto u = json.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max()))
            return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(u));
        return QVariant::fromValue<qulonglong>(u);
    }
    case nlohmann::ordered_json::value_t::number_float:
        return json.get<double>();
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(json.get<std::string>());
    case nlohmann::ordered_json::value_t::array: {
        QVariantList list;
        for (const auto& v : json)
            list << value_from_json(v);
        return list;
    }
    case nlohmann::ordered_json::value_t::object: {
        // The end position passed to insert is only a hint: when b comes before a, QMap still puts
        // a in its sorted place, at the cost of a search.
        QVariantMap map;
        // Members come in the order they were written, which is the map's own: each goes at the
        // end, without a search.
        for (auto it = json.begin(); it != json.end(); ++it)
            map.insert(map.constEnd(), QString::fromStdString(it.key()),
                       value_from_json(it.value()));
        return map;
    }
    // Binary and discarded JSON values have no counterpart here.
    default:
        return QVariant();
    }
}
