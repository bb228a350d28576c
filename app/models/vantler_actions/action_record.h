#pragma once
// One action (or token) as stored in a preset: keys with values, in the order written.
// Values are QVariants: null, bool, integers, doubles, text, lists, dictionaries and nested
// records. Converts to and from ordered JSON for the presets file.
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <initializer_list>

class ActionRecord {
public:
    using Entry = QPair<QString, QVariant>;

    ActionRecord() = default;
    ActionRecord(std::initializer_list<Entry> entries) : entries_(entries) {}
    // A record of entries whose keys are already distinct, kept in their order.
    static ActionRecord from_entries(QList<Entry> entries);

    // Appends a key; a key already present keeps its place and takes the new value.
    void insert(const QString& key, const QVariant& value);
    bool contains(const QString& key) const;
    // The value of `key`, or an invalid QVariant when absent.
    QVariant value(const QString& key) const;
    QStringList keys() const;
    const QList<Entry>& entries() const& { return entries_; }
    // From a temporary record the entries are moved out, so a loop over
    // `make_record().entries()` never reads a freed list.
    QList<Entry> entries() && { return std::move(entries_); }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }

    bool operator==(const ActionRecord& other) const;
    bool operator!=(const ActionRecord& other) const { return !(*this == other); }

    nlohmann::ordered_json to_json() const;
    // A JSON object read back. A value that is an object becomes a record too, so its members
    // keep their order (a dictionary setting, such as name pairs); objects deeper down read as
    // plain dictionaries (see value_from_json).
    static ActionRecord from_json(const nlohmann::ordered_json& json);

    // One value to JSON and back. JSON objects read back as QVariantMap (a dictionary).
    static nlohmann::ordered_json value_to_json(const QVariant& value);
    static QVariant value_from_json(const nlohmann::ordered_json& json);

private:
    QList<Entry> entries_;
};

Q_DECLARE_METATYPE(ActionRecord)
