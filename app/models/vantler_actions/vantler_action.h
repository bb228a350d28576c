#pragma once
// The base of the rename actions: an object holding the user's settings for one kind of
// rename. Each setting is a Qt property named after its key path; every assignment, also of an
// equal value, is announced with VantlerActionDidUpdateNotification. An action builds a fresh
// transform from its settings whenever asked and writes itself into an action record.
#include "app/core/vantler.h"
#include "app/lib/key_value_observer.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/models/vantler_actions/action_record.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace platform {
class UndoManager;
}

// Declares the reader, the writer and the storage of one setting; the class declares the
// Q_PROPERTY and the notify signal `<name>Changed` itself (moc does not see into macros).
#define VT_ACTION_SETTING(name)                                                                    \
public:                                                                                            \
    QVariant name() const {                                                                        \
        return name##_;                                                                            \
    }                                                                                              \
    void set_##name(const QVariant& value) {                                                       \
        name##_ = value;                                                                           \
        Q_EMIT name##Changed();                                                                    \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    QVariant name##_;

// An action record that cannot be read (unknown key, unknown kind).
class ActionRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VantlerAction : public QObject, public KeyValueObserver, public NotifierAndListener {
    Q_OBJECT
public:
    inline static const QString& VantlerActionDidUpdateNotification =
        notification_names::VantlerActionDidUpdateNotification;

    VantlerAction();
    ~VantlerAction() override;

    // The kind's fixed identifier; the empty string for the base.
    virtual QString identifier() const { return QStringLiteral(""); }
    // The kind's settings in record order; empty for the base.
    virtual QStringList key_paths() const { return {}; }
    // A new transform built from the current settings; the caller owns it.
    virtual std::unique_ptr<Vantler> vantler();
    // Called after every regular rename batch; a kind whose settings move on then hands the step
    // that puts them back to `undo`, joined to the batch's own step, when one is given. Settings
    // change on the main thread: called on another, the call is handed over without waiting.
    // Does nothing here.
    virtual void renaming_finished(platform::UndoManager* undo = nullptr) { (void)undo; }

    // The action record: identifier first, then each key path in order. A setting with a
    // "<key>_to_h" hook is always written with the hook's result; any other is left out when
    // it is false or unset.
    ActionRecord to_h() const;
    // Assigns the settings of `record` (all keys but identifier, in the record's order) to this
    // action, each through its "<key>_from_h" hook or its writer. Only the kind's key paths are
    // accepted: any other key throws ActionRecordError after nothing is assigned. A factory
    // makes the action by the record's identifier and then calls this.
    void assign_from_h(const ActionRecord& record);
    // A new action of the kind the record's identifier names, with the record's settings. An
    // unknown identifier throws std::logic_error("This should not be happening"); a key that is
    // none of the kind's key paths throws ActionRecordError, and no action is returned.
    static std::unique_ptr<VantlerAction> from_h(const ActionRecord& record);

    void observeValueForKeyPath(const QString& key_path, QObject* of_object,
                                const QVariantMap& change) override;

protected:
    // Starts observing key_paths(); every kind's constructor calls it first, before it assigns
    // its defaults (a base constructor cannot reach the kind's key paths).
    void start_observing();
    QObject* self_object() override { return this; }
};
