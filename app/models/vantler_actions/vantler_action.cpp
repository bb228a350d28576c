/*
 * Announces, writes and reads an action's settings without knowing its kind, using the names from
 * key_paths() to find Qt properties and hook methods at run time. A changed setting reaches
 * observeValueForKeyPath(), which posts the update notification for the whole action. to_h() and
 * assign_from_h() walk the same names in opposite directions, and a hook, where there is one,
 * takes the place of the property.
 */
#include "app/models/vantler_actions/vantler_action.h"

#include "app/models/vantler_actions/setting_values.h"

#include <QMetaMethod>

VantlerAction::VantlerAction() = default;

// The observation of the settings ends with the KeyValueObserver base.
VantlerAction::~VantlerAction() = default;

std::unique_ptr<Vantler> VantlerAction::vantler() {
    throw std::logic_error("Subclasses must override this method");
}

void VantlerAction::start_observing() {
    const QStringList keys = key_paths();
    if (keys.isEmpty())
        return;
    for (const QString& key : keys)
        observe_key_path(key);
}

void VantlerAction::observeValueForKeyPath(const QString&, QObject*, const QVariantMap&) {
    post_notification(VantlerActionDidUpdateNotification, static_cast<QObject*>(this));
}

namespace {

// Gives -1 when there is no such method. Hooks are found by name alone, so they must be visible to
// moc, as pairs_to_h is through Q_INVOKABLE.
int hookIndex(const QMetaObject* meta, const QString& signature) {
    return meta->indexOfMethod(QMetaObject::normalizedSignature(signature.toUtf8().constData()));
}

} // namespace

ActionRecord VantlerAction::to_h() const {
    ActionRecord record;
    record.insert(QStringLiteral("identifier"), identifier());
    const QMetaObject* meta = metaObject();
    for (const QString& key : key_paths()) {
        const int hook = hookIndex(meta, key + QStringLiteral("_to_h()"));
        if (hook >= 0) {
            QVariant result;
            // The direct call finishes before the next line, so result is filled when it is
            // inserted. The cast is needed because invoke takes a non-const object.
            meta->method(hook).invoke(const_cast<VantlerAction*>(this), Qt::DirectConnection,
                                      Q_RETURN_ARG(QVariant, result));
            record.insert(key, result);
            continue;
        }
        const QVariant value = property(key.toUtf8().constData());
        if (setting_values::truthy(value))
            record.insert(key, value);
    }
    return record;
}

void VantlerAction::assign_from_h(const ActionRecord& record) {
    const QStringList keys = key_paths();
    // All keys are checked in a pass of their own, so an unknown key at the end of a record cannot
    // leave the earlier ones assigned.
    for (const auto& [key, value] : record.entries()) {
        if (key == u"identifier")
            continue;
        if (!keys.contains(key))
            throw ActionRecordError("unknown key \"" + key.toStdString() + "\" for action \"" +
                                    identifier().toStdString() + "\"");
    }
    const QMetaObject* meta = metaObject();
    for (const auto& [key, value] : record.entries()) {
        if (key == u"identifier")
            continue;
        // Normalising drops const and the reference, so a hook declared with a const QVariant&
        // parameter matches this signature too.
        const int hook = hookIndex(meta, key + QStringLiteral("_from_h(QVariant)"));
        if (hook >= 0) {
            meta->method(hook).invoke(this, Qt::DirectConnection, Q_ARG(QVariant, value));
            continue;
        }
        // A throw from here comes after earlier keys were set; from_h() then destroys the action,
        // but a direct caller keeps it partly assigned.
        if (!setProperty(key.toUtf8().constData(), value))
            throw ActionRecordError("cannot assign \"" + key.toStdString() + "\"");
    }
}
