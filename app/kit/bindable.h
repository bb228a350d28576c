#pragma once
// Binds the current element (the control whose style is running) to a key path of an object:
// the control shows the value and writes the user's changes back.
#include "platform/bindings.h"

#include <QString>

class QObject;

class Bindable {
public:
    // Writes at every change of the text.
    void bind_text_field_to_object(QObject* object, const QString& key_path,
                                   const platform::BindingOptions& options = {});
    // A text field writes when editing ends; a check box or stepper at every change.
    void bind_to_object(QObject* object, const QString& key_path,
                        const platform::BindingOptions& options = {});
    // The element is enabled while the value is true.
    void bind_enabled_to_object(QObject* object, const QString& key_path);
    void bind_index_to_object(QObject* object, const QString& key_path);
    void bind_tag_to_object(QObject* object, const QString& key_path);

protected:
    Bindable() = default;
    ~Bindable() = default;
};
