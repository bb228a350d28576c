#pragma once
// The common part of the preset tree's nodes: a name, an icon name, a weak link to the group
// that holds the node, the node's index path and the ancestry test. Nodes are shared objects
// (`std::shared_ptr`): a group holds its children, an undo step holds the node it names, and
// the parent link holds nothing.
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

class Vantlerlet;
class VantlerletGroup;
class VantlerletItem;
using VantlerletPtr = std::shared_ptr<Vantlerlet>;
using VantlerletGroupPtr = std::shared_ptr<VantlerletGroup>;
using VantlerletItemPtr = std::shared_ptr<VantlerletItem>;
// Child positions from the root group down to a node.
using IndexPath = QList<int>;

// A preset or group record that cannot be read. The message says why.
class VantlerletRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Vantlerlet : public QObject,
                   public std::enable_shared_from_this<Vantlerlet>,
                   public NotifierAndListener {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY nameChanged)
    Q_PROPERTY(QString icon_name READ icon_name WRITE set_icon_name NOTIFY icon_nameChanged)
public:
    inline static const QString& VantlerletDidUpdateNotification =
        notification_names::VantlerletDidUpdateNotification;

    ~Vantlerlet() override;

    // A null string is an absent name (written as null).
    QString name() const { return name_; }
    void set_name(const QString& name);
    QString initialize_name(const QString& name);
    QString icon_name() const { return icon_name_; }
    void set_icon_name(const QString& icon_name);

    // The group that holds the node, or nullptr.
    VantlerletGroupPtr parent() const { return parent_.lock(); }
    void set_parent(const VantlerletGroupPtr& parent);

    virtual bool group() const { return false; }
    // This node alone for a preset; the group and then its descendants for a group.
    virtual QList<VantlerletPtr> preorder();
    // The child positions from the root down to this node; empty for a node without parent.
    // A node that its parent no longer holds (removed, kept by an undo step) gets the
    // position -1, which no lookup resolves, so it is never taken for another node.
    IndexPath index_path() const;
    // A preset answers nullptr for every path; a group looks the path up.
    virtual VantlerletPtr vantlerlet_at_index_path(const IndexPath& path);
    // True when `other` is a group above this node, or is this node and a group.
    bool descendant_of(const Vantlerlet* other) const;
    bool descendant_of(const VantlerletPtr& other) const { return descendant_of(other.get()); }

    // The image named by the icon name, rewriting the older "_item" form first.
    QIcon icon();

    // The node's record (preset or group record), keys in record order.
    virtual nlohmann::ordered_json to_h() const = 0;
    // A new node with the same content; copies share no action with the source.
    virtual VantlerletPtr copy() const = 0;

    // Reads an entry record: a group record when its "vantlerlets" is present and neither null
    // nor false, else a preset record. Throws VantlerletRecordError.
    static VantlerletPtr entry_from_h(const nlohmann::ordered_json& record, int depth = 0);
    static bool is_group_record(const nlohmann::ordered_json& record);

    // Imported files are outside input: groups nest at most this deep.
    static constexpr int MaxRecordDepth = 256;

Q_SIGNALS:
    void nameChanged();
    void icon_nameChanged();

protected:
    Vantlerlet() = default;

    // Reads "name" or "icon_name": absent or null gives a null string; any other kind than
    // text makes the record unreadable.
    static QString text_member(const nlohmann::ordered_json& record, const char* key);
    static nlohmann::ordered_json text_value(const QString& s);

private:
    QString name_;
    QString icon_name_;
    std::weak_ptr<VantlerletGroup> parent_;
};

// Resolves an icon name to an image of the program's resources (":/images/<name>.svg" or
// ".png"); a null icon when there is none.
QIcon vantlerlet_icon_named(const QString& name);
