#pragma once
// Bindings: a control shows a key path of an object and writes the user's changes back. The
// object is a QObject whose key path is a Qt property (the notify signal is the observation), or
// the user-defaults controller with key paths "values.<key>". A value pushed from the model to
// the control is not written back, and the control is only touched when its shown value differs,
// so there is no update loop and a caret stays where it is.
#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

namespace platform {

class UserDefaults;

enum class BindingKind {
    Value,           // a text field writes when editing ends; a check box or stepper at each change
    ContinuousValue, // a text field writes at every change of its text
    SelectedIndex,   // the position of the chosen item (separators counted), from 0
    SelectedTag,     // the tag of the chosen item or segment
    Enabled,         // the control is enabled while the value is true; nothing is written
};

struct BindingOptions {
    // The shown value is the negation of the stored boolean, and a change stores the negation.
    bool negate_boolean = false;
};

// The standard user defaults seen as an object: "values.<key>" is the key's value.
class UserDefaultsController : public QObject {
    Q_OBJECT
public:
    static UserDefaultsController& shared();
    explicit UserDefaultsController(UserDefaults& defaults, QObject* parent = nullptr);
    UserDefaults& defaults() const { return defaults_; }
    QVariant value_for_key_path(const QString& key_path) const;
    void set_value_for_key_path(const QString& key_path, const QVariant& value);

Q_SIGNALS:
    void value_changed(const QString& key_path);

private:
    UserDefaults& defaults_;
};

// Binds `control` to `key_path` of `object`. The binding lives as long as the control; it reads
// nothing from an object that is gone. Returns false when the control kind is not supported.
bool bind(QWidget* control, BindingKind kind, QObject* object, const QString& key_path,
          const BindingOptions& options = {});

// The value of a key path of an object (property, or "values.<key>" of the defaults controller).
QVariant value_for_key_path(QObject* object, const QString& key_path);
void set_value_for_key_path(QObject* object, const QString& key_path, const QVariant& value);

} // namespace platform
