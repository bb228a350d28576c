/*
 * Holds typed settings in memory and mirrors the stored ones to a JSON file. The constructor loads
 * the file once; after that a change updates the map, moves the generation on and rewrites the
 * whole file while the mutex is held, and the change signal goes out after the lock is released.
 * Lookups try the stored map first and the registered map second, and the typed getters convert
 * what that lookup returns. Each value passes through a pair of converters on its way to and from
 * JSON, which wrap the kinds that plain JSON would lose. An empty path gives a store that lives in
 * memory only.
 */
#include "platform/user_defaults.h"

#include "platform/logging.h"
#include "platform/regular_file.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace platform {

namespace {

// 64 MiB, or 67108864 bytes, handed to read_regular_file by load().
constexpr qint64 kMaxSettingsFileBytes = 64LL * 1024 * 1024;

// Values JSON cannot tell apart are wrapped in a one-key object with a reserved key.
const QString kDataKey = QStringLiteral("$data");
// The date is kept as UTC text with milliseconds, so the instant survives but the original time
// zone does not.
const QString kDateKey = QStringLiteral("$date");
const QString kDoubleKey = QStringLiteral("$double");

// Recurses through lists and maps, so wrapped values may sit at any depth. from_json must undo
// every wrapper written here, so a new kind needs a change in both.
QJsonValue to_json(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        // 3.0 becomes {"$double": 3}, while 2.5 is written plain because its fraction already
        // marks it as a double when read.
        const double d = v.toDouble();
        // A whole double would read back as an integer; keep its kind.
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QJsonObject{{kDoubleKey, d}};
        return d;
    }
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QJsonObject{{kDataKey, QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return QJsonObject{{kDateKey, v.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QStringList:
    // Both list types end as a JSON array, so a QStringList reads back as a QVariantList of
    // strings.
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& item : v.toList())
            a.append(to_json(item));
        return a;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), to_json(it.value()));
        return o;
    }
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    // Other types keep only their text, and read back as a QString; a type without a string form
    // becomes null.
    default:
        if (v.canConvert<QString>())
            return v.toString();
        return QJsonValue(QJsonValue::Null);
    }
}

QVariant from_json(const QJsonValue& j) {
    switch (j.type()) {
    case QJsonValue::Bool:
        return j.toBool();
    case QJsonValue::Double: {
        const double d = j.toDouble();
        // Whole numbers below 9.0e15 become qint64, so 42 reads back as an integer. The bound lies
        // just under 2^53, up to which a double holds every integer exactly; larger values stay
        // doubles.
        if (d == static_cast<double>(static_cast<qint64>(d)) && qAbs(d) < 9.0e15)
            return QVariant(static_cast<qint64>(d));
        return d;
    }
    case QJsonValue::String:
        return j.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : j.toArray())
            list.append(from_json(item));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        // Wrappers have exactly one key, so an object with more keys is read as an ordinary map
        // even when one of them is reserved.
        if (o.size() == 1) {
            if (o.contains(kDataKey))
                return QByteArray::fromBase64(o.value(kDataKey).toString().toLatin1());
            if (o.contains(kDateKey))
                return QDateTime::fromString(o.value(kDateKey).toString(), Qt::ISODateWithMs);
            if (o.contains(kDoubleKey))
                return o.value(kDoubleKey).toDouble();
        }
        QVariantMap m;
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), from_json(it.value()));
        return m;
    }
    default:
        return QVariant();
    }
}

} // namespace

// The one-element array is there because a QJsonDocument holds only an array or an object at its
// top: 5 is written as [5].
QByteArray variant_to_typed_json(const QVariant& value) {
    QJsonArray wrapper{to_json(value)};
    return QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
}

// A stored null and a failed parse both return an invalid QVariant; only `ok` tells them apart.
QVariant variant_from_typed_json(const QByteArray& json, bool* ok) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    const bool good =
        err.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1;
    if (ok)
        *ok = good;
    return good ? from_json(doc.array().at(0)) : QVariant();
}

UserDefaults::UserDefaults(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    load();
}

UserDefaults::~UserDefaults() = default;

// An empty result, when Qt knows no config location, makes load() and save_locked() return early,
// and settings then last only as long as the object.
QString UserDefaults::standard_path() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/Vantler/Vantler.json");
}

// Created on first use and not deleted here, so it can still be reached while other statics are
// being destroyed.
UserDefaults& UserDefaults::standard() {
    static UserDefaults* defaults = new UserDefaults(standard_path());
    return *defaults;
}

bool UserDefaults::load() {
    std::lock_guard lock(mutex_);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    stored_.clear();
    if (path_.isEmpty())
        return false;
    // A pipe or a device in the settings file's place would stall the start or never end: only
    // a regular file is read, up to a limit no settings file comes near.
    const RegularFileRead read = read_regular_file(path_, kMaxSettingsFileBytes);
    if (!read) {
        // No file yet is the normal first start: it counts as success with nothing stored, and the
        // first save creates the file.
        if (read.error == ENOENT)
            return true;
        qCWarning(lcPlatform, "Could not read the settings file %s: %s", qPrintable(path_),
                  qPrintable(read.reason));
        // Nothing clears this flag, so save_locked() refuses for the rest of the object's life and
        // later changes stay in memory.
        load_failed_ = true;
        return false;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(*read.bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the unreadable file aside rather than overwrite the user's settings with nothing.
        const QString aside =
            path_ + QStringLiteral(".unreadable-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // Unlike the read failure above, load_failed_ stays unset, so later saves go through and
        // replace the file at path_.
        QFile::copy(path_, aside);
        qCWarning(lcPlatform, "The settings file %s is not readable (%s); a copy was kept at %s",
                  qPrintable(path_), qPrintable(err.errorString()), qPrintable(aside));
        return false;
    }
    stored_ = from_json(doc.object()).toMap();
    generation_.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

// The caller must hold mutex_, since stored_ is read here. set_object() and remove_object() ignore
// the result: after a failure the change stays in memory, and the next successful save writes it
// along with everything else.
bool UserDefaults::save_locked() {
    if (path_.isEmpty())
        return false;
    if (load_failed_)
        return false; // never overwrite a file we could not read
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a failed
    // write leaves the old settings in place. Errors from write() also surface in commit(), which
    // is why only that is checked.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPlatform, "Could not write the settings file %s: %s", qPrintable(path_),
                  qPrintable(file.errorString()));
        return false;
    }
    file.write(QJsonDocument(to_json(stored_).toObject()).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcPlatform, "Could not write the settings file %s: %s", qPrintable(path_),
                  qPrintable(file.errorString()));
        return false;
    }
    return true;
}

// Merges into what is registered already: a repeated key takes the new value and other keys stay.
// Nothing is saved and value_changed is not emitted; only the generation tells readers.
void UserDefaults::register_defaults(const QVariantMap& defaults) {
    std::lock_guard lock(mutex_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        registered_.insert(it.key(), it.value());
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

QVariantMap UserDefaults::registered_defaults() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

QVariant UserDefaults::object_for_key(const QString& key) const {
    std::lock_guard lock(mutex_);
    auto it = stored_.constFind(key);
    if (it != stored_.constEnd())
        return it.value();
    return registered_.value(key);
}

bool UserDefaults::has_stored_value(const QString& key) const {
    std::lock_guard lock(mutex_);
    return stored_.contains(key);
}

// The lock's block ends before the signal, so directly connected slots run without this call
// holding the mutex.
void UserDefaults::set_object(const QString& key, const QVariant& value) {
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        remove_object(key);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Store what a reload would give back, so reads before and after a restart agree.
        QVariant kept = from_json(to_json(value));
        // A value set again as it is (a column width saved after every resize) does not
        // rewrite the file: the write syncs to disk, and its caller is often the window.
        const auto it = stored_.constFind(key);
        // Compares the converted form: setting int 5 over a stored qint64 5 counts as unchanged.
        // The signal below is emitted even then; only the generation and the file are left alone.
        const bool unchanged = it != stored_.constEnd() && it.value() == kept;
        if (!unchanged) {
            stored_.insert(key, std::move(kept));
            generation_.fetch_add(1, std::memory_order_acq_rel);
            save_locked();
        }
    }
    Q_EMIT value_changed(key);
}

// Removing a key that is not stored does nothing and emits nothing. After a removal, lookups fall
// back to the registered default, if there is one.
void UserDefaults::remove_object(const QString& key) {
    {
        std::lock_guard lock(mutex_);
        if (!stored_.contains(key))
            return;
        stored_.remove(key);
        generation_.fetch_add(1, std::memory_order_acq_rel);
        save_locked();
    }
    Q_EMIT value_changed(key);
}

bool UserDefaults::bool_for_key(const QString& key) const {
    const QVariant v = object_for_key(key);
    // QVariant's own conversion takes any string but an empty one, "0" or "false" as true, so "no"
    // would count as true. Here "YES", "true" and "2" are true, "no" and "abc" false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        return s == QStringLiteral("yes") || s == QStringLiteral("true") || s.toInt() != 0;
    }
    return v.toBool();
}

qint64 UserDefaults::integer_for_key(const QString& key) const {
    const QVariant v = object_for_key(key);
    // Cuts the fraction off, where QVariant's own conversion would round: 2.7 gives 2, not 3.
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    return v.toLongLong();
}

double UserDefaults::double_for_key(const QString& key) const {
    return object_for_key(key).toDouble();
}

// Numbers and booleans come back as their text, 5 as "5"; lists, maps and missing keys give an
// empty string.
QString UserDefaults::string_for_key(const QString& key) const {
    const QVariant v = object_for_key(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QVariantMap ||
        !v.isValid())
        return QString();
    return v.toString();
}

// Stored lists are QVariantLists after conversion, but registered defaults keep the type they were
// given, so a QStringList must be accepted too.
QVariantList UserDefaults::array_for_key(const QString& key) const {
    const QVariant v = object_for_key(key);
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList
               ? v.toList()
               : QVariantList();
}

QVariantMap UserDefaults::dictionary_for_key(const QString& key) const {
    const QVariant v = object_for_key(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

// Does no conversion: a string stored under the key gives an empty array, not its bytes.
QByteArray UserDefaults::data_for_key(const QString& key) const {
    const QVariant v = object_for_key(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QVariantMap UserDefaults::dictionary_representation() const {
    std::lock_guard lock(mutex_);
    QVariantMap all = registered_;
    for (auto it = stored_.begin(); it != stored_.end(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

// Writes even when nothing has changed since the last save, and returns false for an empty path or
// after a failed read.
bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return save_locked();
}

QString UserDefaults::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

} // namespace platform
