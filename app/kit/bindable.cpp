/*
 * Binds the layout's current element to an object's property, named by key path. Each public
 * method only picks the kind of binding, and one helper looks up the widget and binds it, so the
 * calls must come while the intended widget is current. A failed binding is logged but not
 * reported to the caller.
 */
#include "app/kit/bindable.h"

#include "app/lib/logging.h"
#include "platform/bindings.h"
#include "platform/view_layout.h"

#include <QDebug>

namespace {
void bind_current(platform::BindingKind kind, QObject* object, const QString& key_path,
                  const platform::BindingOptions& options = {}) {
    // May be null; it is still handed to the binding call, and a failure is then logged with
    // "nothing" as the class name.
    QWidget* control = platform::Layout::current_element();
    if (!platform::bind(control, kind, object, key_path, options))
        qCWarning(lcShell).noquote()
            << "Cannot bind" << (control ? control->metaObject()->className() : "nothing") << "to"
            << key_path;
}
} // namespace

// Differs from bind_to_object only in its kind, ContinuousValue instead of Value.
void Bindable::bind_text_field_to_object(QObject* object, const QString& key_path,
                                         const platform::BindingOptions& options) {
    bind_current(platform::BindingKind::ContinuousValue, object, key_path, options);
}
void Bindable::bind_to_object(QObject* object, const QString& key_path,
                              const platform::BindingOptions& options) {
    bind_current(platform::BindingKind::Value, object, key_path, options);
}
// Takes no options, so the helper's default-constructed ones apply, as for the index and tag
// below.
void Bindable::bind_enabled_to_object(QObject* object, const QString& key_path) {
    bind_current(platform::BindingKind::Enabled, object, key_path);
}
void Bindable::bind_index_to_object(QObject* object, const QString& key_path) {
    bind_current(platform::BindingKind::SelectedIndex, object, key_path);
}
void Bindable::bind_tag_to_object(QObject* object, const QString& key_path) {
    bind_current(platform::BindingKind::SelectedTag, object, key_path);
}
