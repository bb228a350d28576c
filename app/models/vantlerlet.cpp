#include "app/models/vantlerlet.h"

#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"

#include <QFile>
#include <QHash>

#include <mutex>

Vantlerlet::~Vantlerlet() = default;

void Vantlerlet::set_name(const QString& name) {
    name_ = name;
    Q_EMIT nameChanged();
}

QString Vantlerlet::initialize_name(const QString& name) {
    set_name(name);
    return name;
}

void Vantlerlet::set_icon_name(const QString& icon_name) {
    icon_name_ = icon_name;
    Q_EMIT icon_nameChanged();
}

void Vantlerlet::set_parent(const VantlerletGroupPtr& parent) {
    parent_ = parent;
}

QList<VantlerletPtr> Vantlerlet::preorder() {
    return {shared_from_this()};
}

IndexPath Vantlerlet::index_path() const {
    // Walk up iteratively; each step asks the parent for the node's position.
    IndexPath reversed;
    const Vantlerlet* node = this;
    for (VantlerletGroupPtr p = node->parent(); p; p = p->parent()) {
        const auto pos = p->index_of_vantlerlet(node);
        reversed.append(pos ? *pos : -1);
        node = p.get();
        if (reversed.size() > 100000)
            break; // a cycle of parent links cannot come from the tree's own edits
    }
    IndexPath path;
    path.reserve(reversed.size());
    for (auto it = reversed.crbegin(); it != reversed.crend(); ++it)
        path.append(*it);
    return path;
}

VantlerletPtr Vantlerlet::vantlerlet_at_index_path(const IndexPath&) {
    return nullptr;
}

bool Vantlerlet::descendant_of(const Vantlerlet* other) const {
    if (!other || !other->group())
        return false;
    if (other == this)
        return true;
    int steps = 0;
    for (VantlerletGroupPtr p = parent(); p && steps < 100000; p = p->parent(), ++steps)
        if (p.get() == other)
            return true;
    return false;
}

QIcon Vantlerlet::icon() {
    if (icon_name_.contains(QLatin1String("_item")))
        set_icon_name(QString(icon_name_).replace(QLatin1String("_item"), QLatin1String("Item")));
    if (icon_name_.isEmpty())
        return QIcon();
    return vantlerlet_icon_named(icon_name_);
}

// The icons live in a resource file of the static program library; naming its initialiser here
// makes sure the linker keeps it.
static void init_vantlerlet_icons() {
    Q_INIT_RESOURCE(vantlerlet_icons);
}

// A picture of the resources is read once and shared: the outline asks for each row's icon at
// every repaint, and reading an SVG again each time held the window for tens of milliseconds.
QIcon vantlerlet_icon_named(const QString& name) {
    static const bool initialised = (init_vantlerlet_icons(), true);
    (void)initialised;
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QIcon();
    // Kept to the end: a picture let go after the application object is gone is not safe.
    static std::mutex mutex;
    static auto* const made = new QHash<QString, QIcon>();
    std::lock_guard lock(mutex);
    if (const auto it = made->constFind(name); it != made->constEnd())
        return *it;
    QIcon icon;
    for (const char* ext : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(ext);
        if (QFile::exists(path)) {
            icon = QIcon(path);
            break;
        }
    }
    made->insert(name, icon);
    return icon;
}

bool Vantlerlet::is_group_record(const nlohmann::ordered_json& record) {
    if (!record.is_object())
        return false;
    const auto it = record.find("vantlerlets");
    if (it == record.end())
        return false;
    return !(it->is_null() || (it->is_boolean() && !it->get<bool>()));
}

VantlerletPtr Vantlerlet::entry_from_h(const nlohmann::ordered_json& record, int depth) {
    if (!record.is_object())
        throw VantlerletRecordError("entry record is not an object");
    if (is_group_record(record))
        return VantlerletGroup::from_h(record, depth);
    return VantlerletItem::from_h(record);
}

QString Vantlerlet::text_member(const nlohmann::ordered_json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return QString();
    if (!it->is_string())
        throw VantlerletRecordError(std::string("\"") + key + "\" is not text");
    const std::string& s = it->get_ref<const std::string&>();
    QString out = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    if (out.isNull())
        out = QLatin1String("");
    return out;
}

nlohmann::ordered_json Vantlerlet::text_value(const QString& s) {
    if (s.isNull())
        return nullptr;
    return s.toStdString();
}
