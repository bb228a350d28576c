#pragma once
// A minimal binary property-list writer for test fixtures: builds "bplist00" files and keyed
// archives at test time, including deliberately broken ones (cycles, bad references).
#include "platform/binary_property_list.h"

#include <QByteArray>
#include <QVariant>

#include <vector>

namespace test_plist {

// A flat object table, written as is. Containers refer to other objects by index, so tests can
// build shapes a tree cannot hold (a cycle, a reference past the table).
class RawPlist {
public:
    // A scalar object (anything but an array or dictionary).
    int add(const platform::PlistValue& scalar);
    int add_array(const std::vector<int>& refs);
    int add_dictionary(const std::vector<std::pair<int, int>>& key_value_refs);
    // Replaces an object's references, e.g. to close a cycle after both ends exist.
    void set_array(int index, const std::vector<int>& refs);

    QByteArray write(int top) const;

private:
    struct Object {
        platform::PlistValue scalar;
        enum { Scalar, Array, Dictionary } kind = Scalar;
        std::vector<int> refs; // array items, or keys then values
    };
    std::vector<Object> objects_;
};

// Writes a value tree, one object per value.
QByteArray write_binary_plist(const platform::PlistValue& top);

// Converts plain Qt values (maps, lists, strings, integers, doubles, bools, byte arrays,
// date-times, invalid for null) into a plist value tree.
platform::PlistValue plist_from_variant(const QVariant& value);

// A keyed archive holding `value` under `key`, written the way the archiver lays out plain
// objects: dictionaries as NSDictionary, arrays as NSArray, strings and numbers inline.
QByteArray keyed_archive(const QVariant& value, const QString& key = QStringLiteral("config"));

// Keyed-archive building blocks for hand-made archives.
class ArchiveBuilder {
public:
    ArchiveBuilder();
    // Index in $objects of a new object.
    int add_object(const platform::PlistValue& value);
    // A class description object ({$classname, $classes}).
    int add_class(const QString& name);
    // Sets one entry of $top.
    void set_top(const QString& key, const platform::PlistValue& value);
    int encode(const QVariant& value);
    void set_archiver(const QString& name) { archiver_ = name; }
    platform::PlistValue& object(int index) { return objects_[static_cast<size_t>(index)]; }
    QByteArray write() const;

private:
    std::vector<platform::PlistValue> objects_;
    std::vector<std::pair<QString, platform::PlistValue>> top_;
    QString archiver_ = QStringLiteral("NSKeyedArchiver");
};

} // namespace test_plist
