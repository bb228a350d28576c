#pragma once
// A group of the preset tree: a named folder holding presets and further groups in order.
// Every edit of the children but the loading append is undoable through the undo manager the
// tree's owner hands to its root, and every edit, also on undo and redo, is announced with
// VantlerletGroupDidUpdateNotification (object: this group) on the calling thread.
#include "app/lib/notification_names.h"
#include "app/models/vantlerlet.h"
#include "platform/undo_manager.h"

#include <QPointer>

#include <optional>

class VantlerletGroup : public Vantlerlet {
    Q_OBJECT
public:
    inline static const QString& VantlerletGroupDidUpdateNotification =
        notification_names::VantlerletGroupDidUpdateNotification;
    inline static const QString DefaultIconName = QStringLiteral("cube_group");

    // Links every child to the new group. The list is taken as it is; no undo, no notice.
    static VantlerletGroupPtr create(const QString& name, const QList<VantlerletPtr>& children = {},
                                     const VantlerletGroupPtr& parent = nullptr,
                                     const QString& icon_name = DefaultIconName);

    const QList<VantlerletPtr>& vantlerlets() const { return vantlerlets_; }
    // Replaces the list without touching parent links and without a notice.
    void set_vantlerlets(const QList<VantlerletPtr>& children) { vantlerlets_ = children; }

    bool group() const override { return true; }
    QList<VantlerletPtr> preorder() override;
    VantlerletPtr vantlerlet_at_index_path(const IndexPath& path) override;

    int number_of_vantlerlets() const { return static_cast<int>(vantlerlets_.size()); }
    // The child at `index`; a negative index counts from the end (-1 is the last child);
    // nullptr when there is no such child.
    VantlerletPtr vantlerlet_at_index(int index) const;
    // Position of the child that is this very node, or nothing.
    std::optional<int> index_of_vantlerlet(const Vantlerlet* node) const;
    VantlerletPtr last_vantlerlet() const;
    // The first child whose record equals `record` (member order does not matter).
    VantlerletPtr find_by_hash(const nlohmann::ordered_json& record) const;
    // Own children first, then each child group in order by the same rule; never this group.
    VantlerletPtr recursively_find_by_hash(const nlohmann::ordered_json& record) const;

    void add_child(const VantlerletPtr& node);
    // `index` runs from 0 to the number of children; one outside is brought into that range.
    void add_child(const VantlerletPtr& node, int at_index);
    // Removes a child; a node that is not a child is left alone (no undo step, no notice).
    void delete_child(const VantlerletPtr& node);
    // Where the edits of this group and of the groups below it register their undo steps; a
    // group given none uses its parent's. Without one anywhere up the tree, edits are not
    // undoable.
    void set_undo_manager(platform::UndoManager* undo) { undo_manager_ = undo; }
    platform::UndoManager* undo_manager() const;

    // Appends without an undo step (loading).
    void add_existing_child(const VantlerletPtr& node);
    // The target takes the source's name and the very same action list; it keeps its icon,
    // parent and place. No undo step, no notice.
    void replace_vantlerlet(const VantlerletItemPtr& target,
                            const VantlerletItemPtr& with_vantlerlet);

    nlohmann::ordered_json to_h() const override;
    VantlerletPtr copy() const override;
    static VantlerletGroupPtr from_h(const nlohmann::ordered_json& record, int depth = 0);

    // Value equality of records: same keys whatever their order, values compared recursively,
    // numbers by value, booleans apart from numbers.
    static bool records_equal(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);

    struct Token {};
    explicit VantlerletGroup(Token) {}

private:
    VantlerletGroupPtr self();
    void post_update();

    QList<VantlerletPtr> vantlerlets_;
    QPointer<platform::UndoManager> undo_manager_;
};
