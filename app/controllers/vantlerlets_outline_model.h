#pragma once
// The presets outline's rows: one top-level row, the root group, and beneath it the preset tree.
// The rows' items are the tree's own nodes, compared by identity. The model keeps the structure
// it last showed and, on sync(), compares it with the tree and announces each difference as a
// ranged change (rows removed, moved, inserted; data changed), so the views keep their selection
// and expanded rows without a reset.
#include "app/models/vantlerlet_group.h"

#include <QAbstractItemModel>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class VantlerletsOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    inline static const QString MimeType = QStringLiteral("application/x-vantler-preset");
    // The rows' height: the designed one, grown with a desktop font larger than it was drawn for.
    static int row_height();

    explicit VantlerletsOutlineModel(QObject* parent = nullptr);
    ~VantlerletsOutlineModel() override;

    // Shows `root` (the presets store's root group) as the one top-level row.
    void set_root(const VantlerletGroupPtr& root);
    VantlerletGroupPtr root() const { return root_; }

    // Brings the rows in line with the tree.
    void sync();

    VantlerletPtr entry(const QModelIndex& index) const;
    QModelIndex index_for(const Vantlerlet* entry) const;
    QModelIndex root_index() const;

    // The inline rename of a row's name (the edited text, untouched).
    void set_rename_handler(std::function<void(const VantlerletPtr&, const QString&)> handler) {
        rename_handler_ = std::move(handler);
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {MimeType}; }

private:
    struct Node {
        VantlerletPtr entry; // null for the invisible top level
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    Node* node(const QModelIndex& index) const;
    QModelIndex index_of(Node* n) const;
    std::unique_ptr<Node> make_node(const VantlerletPtr& entry, Node* parent);
    void forget(Node* n);
    void sync_children(Node* n);
    int row_of(const Node* n) const;

    VantlerletGroupPtr root_;
    Node top_;
    QHash<const Vantlerlet*, Node*> nodes_;
    std::function<void(const VantlerletPtr&, const QString&)> rename_handler_;
};
