#pragma once
// A formatter on a text field: the field shows its object value as the formatter prints it, in the
// colour the formatter gives (a pattern that does not compile in red), and typed text is read
// back through the formatter. Text that the formatter refuses stays as typed, in the error look
// with the formatter's message as tool tip; it never becomes the field's value. Without a
// formatter the text is the value.
#include "platform/formatter.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QLineEdit;

namespace platform {

// Replaces the field's formatter (nullptr removes it); the field shows its value again.
void set_formatter(QLineEdit* field, std::shared_ptr<const Formatter> formatter);
std::shared_ptr<const Formatter> formatter(const QLineEdit* field);

// The value of `text` read by the field's formatter. False when the formatter refuses it, with
// its message in `error`. The empty text of a field without a formatter is the empty text, never
// nothing.
bool read_field_text(const QLineEdit* field, const QString& text, QVariant* value, QString* error);

// Shows `value` in the field as its formatter prints it (the text is only set when it differs,
// so the caret stays).
void show_field_value(QLineEdit* field, const QVariant& value);

// Shows the refusal of the field's current text to the user (a message at the field).
void present_field_error(QLineEdit* field, const QString& error);

// Called with the field when its formatter was replaced (so that a binding shows its value).
void on_formatter_changed(QLineEdit* field, QObject* receiver, std::function<void()> handler);

} // namespace platform
