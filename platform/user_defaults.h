#pragma once
// User defaults: typed settings kept in a JSON file, with registered defaults that are consulted
// when a key has no stored value and are never written. Booleans, integers, doubles, strings,
// byte arrays, dates, lists and dictionaries keep their types across a save and a load.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <mutex>

namespace platform {

class UserDefaults : public QObject {
    Q_OBJECT
public:
    // Defaults backed by the file at `path` (loaded now, written after every change).
    explicit UserDefaults(const QString& path, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The program's defaults: "$XDG_CONFIG_HOME/Vantler/Vantler.json".
    static UserDefaults& standard();
    static QString standard_path();

    void register_defaults(const QVariantMap& defaults);
    QVariantMap registered_defaults() const;

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant object_for_key(const QString& key) const;
    bool has_stored_value(const QString& key) const;
    void set_object(const QString& key, const QVariant& value); // invalid value removes
    void remove_object(const QString& key);

    bool bool_for_key(const QString& key) const;
    qint64 integer_for_key(const QString& key) const;
    double double_for_key(const QString& key) const;
    QString string_for_key(const QString& key) const;
    QVariantList array_for_key(const QString& key) const;
    QVariantMap dictionary_for_key(const QString& key) const;
    QByteArray data_for_key(const QString& key) const;

    void set_bool(const QString& key, bool value) { set_object(key, value); }
    void set_integer(const QString& key, qint64 value) { set_object(key, value); }
    void set_double(const QString& key, double value) { set_object(key, value); }

    // Stored values merged over the registered defaults.
    QVariantMap dictionary_representation() const;
    // Moves on with every change of a stored or registered value: a reader that keeps a value
    // it looked up knows, with one load, whether the value may have changed since.
    quint64 generation() const { return generation_.load(std::memory_order_acquire); }
    // Writes the stored values now; true on success.
    bool synchronize();
    QString path() const;

Q_SIGNALS:
    // The one announcement of a changed value (a stored one set or removed), emitted on the
    // thread that made the change.
    void value_changed(const QString& key);

private:
    bool load();
    bool save_locked();

    mutable std::recursive_mutex mutex_;
    QString path_;
    QVariantMap stored_;
    QVariantMap registered_;
    bool load_failed_ = false;
    std::atomic<quint64> generation_{0};
};

// JSON encoding of typed values shared with other stores of the program.
QByteArray variant_to_typed_json(const QVariant& value);
QVariant variant_from_typed_json(const QByteArray& json, bool* ok = nullptr);

} // namespace platform
