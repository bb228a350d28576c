#include "app/core/chain_vantler.h"

ChainVantler::ChainVantler(VantlerList vantlers) : children_(std::move(vantlers)) {}

std::unique_ptr<ChainVantler> Vantler::vantlerByChainingVantlers(VantlerList vantlers) {
    return std::make_unique<ChainVantler>(std::move(vantlers));
}

QString ChainVantler::run(QString name, const RenameItem& item) const {
    for (const auto& child : children_) {
        if (child)
            name = child->stringByRenamingItem(item, name);
    }
    return name;
}

QString ChainVantler::stringByRenamingItem(const RenameItem& item) const {
    // The name starts as a view into the path's own text (no copy); a transform that changes it
    // makes a string of its own. Whatever is left pointing into the path is copied at the end,
    // so the result never depends on the caller's string.
    const QString& path = item.path();
    const QStringView start = lastPathComponentView(path);
    QString name =
        start.size() == path.size() ? path : QString::fromRawData(start.data(), start.size());
    name = run(std::move(name), item);
    const QChar* d = name.constData();
    if (!name.isEmpty() && d >= path.constData() && d < path.constData() + path.size())
        return QString(d, name.size());
    return name;
}

QString ChainVantler::stringByRenamingString(const QString& part, const QString& path,
                                             quint64 index) const {
    return run(part, RenameItem(path, index));
}

std::optional<QString> ChainVantler::renamePart(QStringView part, const RenameItem& item) const {
    return run(part.toString(), item);
}
