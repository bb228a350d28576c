/*
 * Mirrors the preset tree in its own nodes, so that the view can be told of each change while the
 * old structure is still known. Each node owns its children and points back to its parent; a model
 * index carries the node's address, and a hash leads from an entry to its node. set_root() builds
 * the mirror, after which sync() must follow changes to the tree, since nothing here watches it.
 * Renames are not carried out here but passed to the handler.
 */
#include "app/controllers/vantlerlets_outline_model.h"

#include "app/kit/image_and_text_cell.h"
#include "app/kit/theme.h"
#include "app/lib/constants.h"
#include "platform/font_growth.h"

#include <QApplication>
#include <QFont>
#include <QSet>

#include <cmath>

namespace {
// A group's image is drawn this much larger than a preset's.
constexpr double kGroupImageMultiplier = 1.7;
} // namespace

VantlerletsOutlineModel::VantlerletsOutlineModel(QObject* parent) : QAbstractItemModel(parent) {}

VantlerletsOutlineModel::~VantlerletsOutlineModel() = default;

// The old nodes and the hash are dropped together inside the reset, because the hash holds plain
// pointers to those nodes. A null root leaves the model without rows.
void VantlerletsOutlineModel::set_root(const VantlerletGroupPtr& root) {
    beginResetModel();
    top_.children.clear();
    nodes_.clear();
    root_ = root;
    if (root_)
        top_.children.push_back(make_node(root_, &top_));
    endResetModel();
}

// Copies the entry and everything beneath it into nodes and records each in the hash. Null
// children are skipped here and in sync_children(), so row numbers count the non-null children.
std::unique_ptr<VantlerletsOutlineModel::Node>
VantlerletsOutlineModel::make_node(const VantlerletPtr& entry, Node* parent) {
    auto n = std::make_unique<Node>();
    n->entry = entry;
    n->parent = parent;
    nodes_.insert(entry.get(), n.get());
    if (entry->group())
        for (const VantlerletPtr& child : static_cast<VantlerletGroup*>(entry.get())->vantlerlets())
            if (child)
                n->children.push_back(make_node(child, n.get()));
    return n;
}

// Takes a subtree out of the hash before its nodes are destroyed. An entry that moved to a group
// synced earlier already has a new node in the hash; the comparison with n keeps that newer
// record.
void VantlerletsOutlineModel::forget(Node* n) {
    for (auto& child : n->children)
        forget(child.get());
    const auto it = nodes_.find(n->entry.get());
    if (it != nodes_.end() && it.value() == n)
        nodes_.erase(it);
}

void VantlerletsOutlineModel::sync() {
    if (!top_.children.empty())
        sync_children(top_.children.front().get());
}

// Works in three passes on one group: remove, then reorder and insert, then descend into the
// children. Each change sits between its begin and end call, as Qt requires for the view's stored
// indexes to stay right.
void VantlerletsOutlineModel::sync_children(Node* n) {
    if (!n->entry || !n->entry->group())
        return;
    QList<VantlerletPtr> actual;
    for (const VantlerletPtr& child : static_cast<VantlerletGroup*>(n->entry.get())->vantlerlets())
        if (child)
            actual.append(child);
    const QModelIndex parent = index_of(n);
    auto& shown = n->children;

    // Rows whose entry left the group go first, from the end so the rows above keep their place.
    QSet<const Vantlerlet*> present;
    for (const VantlerletPtr& e : actual)
        present.insert(e.get());
    for (int i = static_cast<int>(shown.size()) - 1; i >= 0; --i) {
        if (present.contains(shown[i]->entry.get()))
            continue;
        // Neighbouring rows that are gone leave as one range. With A, B, C, D shown and A, D left
        // in the tree, i stops at 2, first goes back to 1, and rows 1 to 2 are removed in one
        // step.
        int first = i;
        while (first > 0 && !present.contains(shown[first - 1]->entry.get()))
            --first;
        beginRemoveRows(parent, first, i);
        for (int k = first; k <= i; ++k)
            forget(shown[k].get());
        shown.erase(shown.begin() + first, shown.begin() + i + 1);
        endRemoveRows();
        // The loop's own decrement then continues with the row above the removed range.
        i = first;
    }

    // Then rows are moved into the tree's order, and new entries inserted where they stand.
    for (int i = 0; i < actual.size(); ++i) {
        // Rows before i already match the tree, so a wanted entry that is shown must stand further
        // down. If it is not found there, it is new to this group.
        const Vantlerlet* wanted = actual[i].get();
        if (i < static_cast<int>(shown.size()) && shown[i]->entry.get() == wanted)
            continue;
        int from = -1;
        for (int j = i + 1; j < static_cast<int>(shown.size()); ++j)
            if (shown[j]->entry.get() == wanted) {
                from = j;
                break;
            }
        if (from >= 0) {
            // Since from is greater than i, the destination is a valid one for Qt. Going from A,
            // B, C to C, A, B takes one move, row 2 to row 0, after which the other two rows
            // match.
            beginMoveRows(parent, from, from, parent, i);
            std::unique_ptr<Node> moving = std::move(shown[from]);
            shown.erase(shown.begin() + from);
            shown.insert(shown.begin() + i, std::move(moving));
            endMoveRows();
        } else {
            beginInsertRows(parent, i, i);
            shown.insert(shown.begin() + i, make_node(actual[i], n));
            endInsertRows();
        }
    }
    // Children that were just inserted are visited too; their nodes are fresh, so this finds no
    // structural difference in them.
    for (auto& child : shown)
        sync_children(child.get());
    // Names and icons may have changed in place.
    if (!shown.empty())
        Q_EMIT dataChanged(index(0, 0, parent),
                           index(static_cast<int>(shown.size()) - 1, 0, parent));
}

// An invalid index stands for the invisible top level, as is usual in Qt models. A valid one must
// come from this model, because its pointer is used unchecked; entry() tests that for callers
// outside.
VantlerletsOutlineModel::Node* VantlerletsOutlineModel::node(const QModelIndex& index) const {
    if (!index.isValid())
        return const_cast<Node*>(&top_);
    return static_cast<Node*>(index.internalPointer());
}

// The row is searched among the siblings rather than stored, so moves and removals have no numbers
// to correct. The top level has no parent and gives -1, which index_of() turns into an invalid
// index.
int VantlerletsOutlineModel::row_of(const Node* n) const {
    if (!n->parent)
        return -1;
    const auto& siblings = n->parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == n)
            return static_cast<int>(i);
    return -1;
}

QModelIndex VantlerletsOutlineModel::index_of(Node* n) const {
    if (!n || n == &top_)
        return QModelIndex();
    const int row = row_of(n);
    return row < 0 ? QModelIndex() : createIndex(row, 0, n);
}

VantlerletPtr VantlerletsOutlineModel::entry(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return node(index)->entry;
}

QModelIndex VantlerletsOutlineModel::index_for(const Vantlerlet* entry) const {
    const auto it = nodes_.find(entry);
    return it == nodes_.end() ? QModelIndex() : index_of(it.value());
}

QModelIndex VantlerletsOutlineModel::root_index() const {
    return top_.children.empty() ? QModelIndex() : createIndex(0, 0, top_.children.front().get());
}

QModelIndex VantlerletsOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return QModelIndex();
    Node* p = node(parent);
    if (row >= static_cast<int>(p->children.size()))
        return QModelIndex();
    return createIndex(row, 0, p->children[row].get());
}

QModelIndex VantlerletsOutlineModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return QModelIndex();
    return index_of(node(child)->parent);
}

int VantlerletsOutlineModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(node(parent)->children.size());
}

int VantlerletsOutlineModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool VantlerletsOutlineModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !top_.children.empty();
    // A group shows its disclosure triangle also when it is empty.
    const Node* n = node(parent);
    return n->entry && n->entry->group();
}

int VantlerletsOutlineModel::row_height() {
    return int(std::lround(Constants::VANTLERLETS_ROW_HEIGHT * platform::font_growth()));
}

QVariant VantlerletsOutlineModel::data(const QModelIndex& index, int role) const {
    const Node* n = index.isValid() ? node(index) : nullptr;
    if (!n || !n->entry)
        return QVariant();
    const VantlerletPtr& e = n->entry;
    const bool is_root = e == root_;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return e->name();
    case Qt::SizeHintRole:
        return QSize(-1, row_height());
    case Qt::DecorationRole:
        return is_root ? QVariant() : QVariant::fromValue(e->icon());
    case ImageAndTextCell::ImageSizeRole: {
        // The pictures grow with the rows under a larger desktop font.
        const double side = 16 * platform::font_growth();
        return QSizeF(side, side);
    }
    // The root is a group too, but it has no picture and keeps the plain factor.
    case ImageAndTextCell::ImageSizeMultiplierRole:
        return e->group() && !is_root ? kGroupImageMultiplier : 1.0;
    case Qt::FontRole:
        return is_root ? QVariant() : QVariant::fromValue(QApplication::font());
    case Qt::ForegroundRole:
        return is_root ? QVariant() : QVariant::fromValue(Theme::main_text_color());
    default:
        return QVariant();
    }
}

// No dataChanged is sent from here: the rows are refreshed when the handler's change is followed
// by a sync(). The root's name cannot be edited, and without a handler the edit is refused.
bool VantlerletsOutlineModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole)
        return false;
    const VantlerletPtr e = entry(index);
    if (!e || e == root_ || !rename_handler_)
        return false;
    rename_handler_(e, value.toString());
    return true;
}

Qt::ItemFlags VantlerletsOutlineModel::flags(const QModelIndex& index) const {
    const VantlerletPtr e = entry(index);
    if (!e)
        return Qt::NoItemFlags;
    // The root takes drops but cannot be selected, renamed or dragged.
    if (e == root_)
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    if (e->group())
        f |= Qt::ItemIsDropEnabled;
    return f;
}
