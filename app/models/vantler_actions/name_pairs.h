#pragma once
// The name pairs of a spreadsheet action: current whole name → new whole name (nothing when the
// file's line had no second field), in the order in which the current names were first read. A
// later value for a name already there replaces its value and keeps its place, so the list reads
// as the file does and the last row for a name still decides its new name.
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class NamePairs {
public:
    using Entry = QPair<QString, QVariant>;

    NamePairs() = default;

    void insert(const QString& name, const QVariant& new_name);
    bool contains(const QString& name) const { return index_.contains(name); }
    // The new name stored under `name`, or an invalid QVariant.
    QVariant value(const QString& name) const;
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    QStringList keys() const;
    const QList<Entry>& entries() const { return entries_; }

    // The same names with the same new names, in the same order.
    bool operator==(const NamePairs& other) const { return entries_ == other.entries_; }
    bool operator!=(const NamePairs& other) const { return !(*this == other); }

    // The pairs a setting holds: pairs, an ordered record read from a preset (its members in
    // the preset's order), or a dictionary made elsewhere (in its own key order). Anything else
    // holds no pairs.
    static NamePairs from_variant(const QVariant& value);
    QVariant to_variant() const { return QVariant::fromValue(*this); }
    // As a plain dictionary (the order is lost).
    QVariantMap to_map() const;

private:
    QList<Entry> entries_;
    QHash<QString, qsizetype> index_;
};

Q_DECLARE_METATYPE(NamePairs)
