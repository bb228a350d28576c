/*
 * Keeps the ordered children of a tree node and does the edits, lookups and record conversion on
 * them. add_child() and delete_child() are each other's inverse: they look up an undo manager
 * through the parent links, register the opposite call, change the list and then post the update
 * notice. to_h() turns the whole subtree into a record, from_h() builds a detached subtree back
 * from one, and the hash lookups compare children through that same record form. Links to a group
 * are made from a shared pointer to it, so a group has to be built with create().
 */
#include "app/models/vantlerlet_group.h"

#include "app/models/vantlerlet_item.h"

#include <QDebug>

#include <algorithm>

// Passing a parent sets just the upward link of the new group; the parent's own list is not
// touched, so the caller still has to add the group there. Likewise the children are relinked to
// the new group but are not taken out of a list that held them before.
VantlerletGroupPtr VantlerletGroup::create(const QString& name,
                                           const QList<VantlerletPtr>& children,
                                           const VantlerletGroupPtr& parent,
                                           const QString& icon_name) {
    auto group = std::make_shared<VantlerletGroup>(Token{});
    group->set_name(name);
    group->vantlerlets_ = children;
    for (const VantlerletPtr& child : group->vantlerlets_)
        if (child)
            child->set_parent(group);
    group->set_parent(parent);
    group->set_icon_name(icon_name);
    return group;
}

// Needs the object to be held by a shared pointer already, so it cannot be used from a
// constructor.
VantlerletGroupPtr VantlerletGroup::self() {
    return std::static_pointer_cast<VantlerletGroup>(shared_from_this());
}

// Depth first, the group itself before its children: a root holding A, a group G with B inside,
// and C gives root, A, G, B, C.
QList<VantlerletPtr> VantlerletGroup::preorder() {
    QList<VantlerletPtr> out{shared_from_this()};
    for (const VantlerletPtr& child : vantlerlets_)
        out.append(child->preorder());
    return out;
}

// Each position picks a child of the node reached so far, so {2, 0} is the first child of the
// third child. An empty path names no node, not this group. Negative positions are refused here,
// unlike in vantlerlet_at_index().
VantlerletPtr VantlerletGroup::vantlerlet_at_index_path(const IndexPath& path) {
    VantlerletPtr node = shared_from_this();
    if (path.isEmpty())
        return nullptr;
    for (int position : path) {
        // A path that goes on below a preset ends here. The check also has to come before the
        // static cast, which is valid just for nodes that are groups.
        if (!node->group())
            return nullptr;
        const auto* g = static_cast<const VantlerletGroup*>(node.get());
        if (position < 0 || position >= g->number_of_vantlerlets())
            return nullptr;
        node = g->vantlerlets_.at(position);
    }
    return node;
}

VantlerletPtr VantlerletGroup::vantlerlet_at_index(int index) const {
    const int n = number_of_vantlerlets();
    // With 3 children, -1 becomes 2 and is found, while -4 becomes -1 and is turned down by the
    // range check below.
    if (index < 0)
        index += n;
    if (index < 0 || index >= n)
        return nullptr;
    return vantlerlets_.at(index);
}

std::optional<int> VantlerletGroup::index_of_vantlerlet(const Vantlerlet* node) const {
    for (int i = 0; i < number_of_vantlerlets(); ++i)
        if (vantlerlets_.at(i).get() == node)
            return i;
    return std::nullopt;
}

VantlerletPtr VantlerletGroup::last_vantlerlet() const {
    return vantlerlets_.isEmpty() ? nullptr : vantlerlets_.last();
}

// Builds the full record of one child after another until one matches, so the cost grows with the
// size of the subtrees and not just with the number of children.
VantlerletPtr VantlerletGroup::find_by_hash(const nlohmann::ordered_json& record) const {
    for (const VantlerletPtr& child : vantlerlets_)
        if (records_equal(child->to_h(), record))
            return child;
    return nullptr;
}

VantlerletPtr
VantlerletGroup::recursively_find_by_hash(const nlohmann::ordered_json& record) const {
    if (VantlerletPtr found = find_by_hash(record))
        return found;
    for (const VantlerletPtr& child : vantlerlets_) {
        if (!child->group())
            continue;
        if (VantlerletPtr found =
                static_cast<const VantlerletGroup*>(child.get())->recursively_find_by_hash(record))
            return found;
    }
    return nullptr;
}

void VantlerletGroup::post_update() {
    post_notification(VantlerletGroupDidUpdateNotification, static_cast<QObject*>(this));
}

platform::UndoManager* VantlerletGroup::undo_manager() const {
    // The nearest manager wins. The field is a QPointer, so a manager that has been destroyed
    // reads as null and the search moves on to the parents.
    if (undo_manager_)
        return undo_manager_;
    int depth = 0;
    for (VantlerletGroupPtr p = parent(); p; p = p->parent()) {
        if (p->undo_manager_)
            return p->undo_manager_;
        if (++depth > 100000)
            break; // a cycle of parent links cannot come from the tree's own edits
    }
    return nullptr;
}

void VantlerletGroup::add_child(const VantlerletPtr& node) {
    add_child(node, number_of_vantlerlets());
}

void VantlerletGroup::add_child(const VantlerletPtr& node, int at_index) {
    if (!node)
        return;
    // With 3 children, an index of 7 becomes 3 (append) and -1 becomes 0 (insert in front).
    const int index = std::clamp(at_index, 0, number_of_vantlerlets());
    auto me = self();
    // The closure holds shared pointers, which keep the group and the node alive while the step
    // exists. It removes the node by identity, not by index. delete_child() registers its own
    // opposite when it runs, which is what makes redo possible.
    if (platform::UndoManager* undo = undo_manager())
        undo->register_undo(this, [me, node] { me->delete_child(node); });
    vantlerlets_.insert(index, node);
    node->set_parent(me);
    post_update();
}

void VantlerletGroup::delete_child(const VantlerletPtr& node) {
    const auto index = index_of_vantlerlet(node.get());
    if (!index)
        return;
    auto me = self();
    const int position = *index;
    // The position is taken before the removal, so undo puts the node back in its old place among
    // its siblings.
    if (platform::UndoManager* undo = undo_manager())
        undo->register_undo(this, [me, node, position] { me->add_child(node, position); });
    vantlerlets_.removeAt(position);
    post_update();
}

void VantlerletGroup::add_existing_child(const VantlerletPtr& node) {
    if (!node)
        return;
    node->set_parent(self());
    vantlerlets_.append(node);
    // Loading is announced too: a listener that must not react to it has to start listening
    // afterwards.
    post_update();
}

void VantlerletGroup::replace_vantlerlet(const VantlerletItemPtr& target,
                                         const VantlerletItemPtr& with_vantlerlet) {
    if (!target || !with_vantlerlet)
        return;
    target->set_name(with_vantlerlet->name());
    // The list holds shared pointers, so both presets refer to the same action objects from here
    // on.
    target->set_actions(with_vantlerlet->actions());
}

nlohmann::ordered_json VantlerletGroup::to_h() const {
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const VantlerletPtr& child : vantlerlets_)
        children.push_back(child->to_h());
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    // The ordered record keeps the members as inserted, so name, vantlerlets, icon_name is also
    // their order in a written document.
    record["name"] = text_value(name());
    record["vantlerlets"] = std::move(children);
    record["icon_name"] = text_value(icon_name());
    return record;
}

VantlerletPtr VantlerletGroup::copy() const {
    // The copy points to the same parent as the original but is not in that parent's list; the
    // caller adds it where it belongs.
    auto group = create(name(), {}, parent(), icon_name());
    QList<VantlerletPtr> copies;
    copies.reserve(vantlerlets_.size());
    for (const VantlerletPtr& child : vantlerlets_) {
        VantlerletPtr c = child->copy();
        // A child's copy() keeps the parent of the original child, so it must be relinked to the
        // new group.
        c->set_parent(group);
        copies.append(c);
    }
    group->vantlerlets_ = copies;
    return group;
}

VantlerletGroupPtr VantlerletGroup::from_h(const nlohmann::ordered_json& record, int depth) {
    // Checked before any recursion, which bounds the stack used by a deeply nested document. Depth
    // starts at 0, so a limit of 3 would accept three nested groups and refuse the fourth.
    if (depth >= MaxRecordDepth)
        throw VantlerletRecordError("groups nested too deep");
    if (!record.is_object())
        throw VantlerletRecordError("group record is not an object");
    const auto it = record.find("vantlerlets");
    if (it == record.end() || !it->is_array())
        throw VantlerletRecordError("group record without a list of entries");
    // Build every child first, so a failure leaves no half-linked group behind.
    QList<VantlerletPtr> children;
    children.reserve(static_cast<qsizetype>(it->size()));
    for (const auto& element : *it)
        children.append(entry_from_h(element, depth + 1));
    const QString name = text_member(record, "name");
    const QString icon = text_member(record, "icon_name");
    // Made without a parent: when this group is itself a child, the create() call of the enclosing
    // group links it.
    return create(name, children, nullptr, icon);
}

bool VantlerletGroup::records_equal(const nlohmann::ordered_json& a,
                                    const nlohmann::ordered_json& b) {
    using V = nlohmann::ordered_json::value_t;
    if (a.is_object() && b.is_object()) {
        // Keys within an object are distinct, so equal sizes plus every key of a found in b mean
        // the same set of keys.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !records_equal(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!records_equal(a[i], b[i]))
                return false;
        return true;
    }
    // Must come before the type check: the library has separate types for signed, unsigned and
    // floating-point numbers, and 1 and 1.0 would otherwise differ by type alone. A boolean is not
    // a number here, so true and 1 end up unequal.
    if (a.is_number() && b.is_number())
        return a == b; // compares integer and floating-point values numerically
    if (a.type() != b.type())
        return false;
    if (a.type() == V::object || a.type() == V::array)
        return false;
    return a == b;
}
