#include "platform/bindings.h"

#include "platform/formatter.h"
#include "platform/key_value_observing.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"
#include "platform/token_field.h"
#include "platform/user_defaults.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

namespace platform {

namespace {
const QString kValuesPrefix = QStringLiteral("values.");

// "Only nothing and false are false".
bool truthy(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.canConvert<qlonglong>() && v.typeId() != QMetaType::QString)
        return v.toLongLong() != 0;
    return true;
}

class Binding : public QObject {
public:
    Binding(QWidget* control, BindingKind kind, QObject* object, const QString& key_path)
        : QObject(control), control_(control), kind_(kind), object_(object), key_path_(key_path) {}

    void write(const QVariant& v) {
        if (updating_ || !object_)
            return;
        updating_ = true;
        set_value_for_key_path(object_, key_path_, v);
        updating_ = false;
    }
    QVariant read() const { return object_ ? value_for_key_path(object_, key_path_) : QVariant(); }
    // Writes what the control shows now, unless the object holds it already: a control follows
    // its own state, which a push from the object also changes.
    void follow(const QVariant& v) {
        const QVariant held = read();
        if (!held.isValid() || held != v)
            write(v);
    }
    void push() {
        if (updating_ || !control_)
            return;
        updating_ = true;
        show_(read());
        updating_ = false;
    }

    QPointer<QWidget> control_;
    BindingKind kind_;
    QPointer<QObject> object_;
    QString key_path_;
    std::function<void(const QVariant&)> show_;
    bool updating_ = false;
    // The text last typed into a field, until its change is announced.
    QString typed_;
    bool typed_pending_ = false;
};

void observe(Binding* b) {
    if (auto* udc = qobject_cast<UserDefaultsController*>(b->object_.data())) {
        QObject::connect(udc, &UserDefaultsController::value_changed, b, [b](const QString& path) {
            if (path == b->key_path_)
                b->push();
        });
        return;
    }
    observe_property(b->object_, b->key_path_, b, [b] { b->push(); });
}

QList<QRadioButton*> radio_buttons(QWidget* w) {
    return w->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

UserDefaultsController& UserDefaultsController::shared() {
    static auto* c = new UserDefaultsController(UserDefaults::standard());
    return *c;
}

UserDefaultsController::UserDefaultsController(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    connect(
        &defaults_, &UserDefaults::value_changed, this,
        [this](const QString& key) { Q_EMIT value_changed(kValuesPrefix + key); },
        Qt::DirectConnection);
}

QVariant UserDefaultsController::value_for_key_path(const QString& key_path) const {
    if (!key_path.startsWith(kValuesPrefix))
        return {};
    return defaults_.object_for_key(key_path.mid(kValuesPrefix.size()));
}

void UserDefaultsController::set_value_for_key_path(const QString& key_path,
                                                    const QVariant& value) {
    if (key_path.startsWith(kValuesPrefix))
        defaults_.set_object(key_path.mid(kValuesPrefix.size()), value);
}

QVariant value_for_key_path(QObject* object, const QString& key_path) {
    if (!object)
        return {};
    if (auto* udc = qobject_cast<UserDefaultsController*>(object))
        return udc->value_for_key_path(key_path);
    return object->property(key_path.toUtf8().constData());
}

void set_value_for_key_path(QObject* object, const QString& key_path, const QVariant& value) {
    if (!object)
        return;
    if (auto* udc = qobject_cast<UserDefaultsController*>(object)) {
        udc->set_value_for_key_path(key_path, value);
        return;
    }
    object->setProperty(key_path.toUtf8().constData(), value);
}

bool bind(QWidget* control, BindingKind kind, QObject* object, const QString& key_path,
          const BindingOptions& options) {
    if (!control || !object)
        return false;
    auto* b = new Binding(control, kind, object, key_path);
    const bool negate = options.negate_boolean;

    if (kind == BindingKind::Enabled) {
        b->show_ = [control, negate](const QVariant& v) {
            const bool on = truthy(v) != negate;
            if (control->isEnabled() != on)
                control->setEnabled(on);
        };
    } else if (auto* field = qobject_cast<QLineEdit*>(control);
               field && (kind == BindingKind::Value || kind == BindingKind::ContinuousValue)) {
        // Text goes through the field's formatter, also one given after the binding was made;
        // refused text is never written.
        b->show_ = [field](const QVariant& v) { show_field_value(field, v); };
        const bool continuous = kind == BindingKind::ContinuousValue;
        // Typed text is announced by textEdited just before textChanged; any other change of the
        // text that is not the binding's own (assistive technology setting it, a program) is
        // written at once, as the field shows it and nothing else would.
        QObject::connect(field, &QLineEdit::textEdited, b, [b](const QString& t) {
            b->typed_ = t;
            b->typed_pending_ = true;
        });
        QObject::connect(field, &QLineEdit::textChanged, b,
                         [b, field, continuous](const QString& t) {
                             const bool was_typed = b->typed_pending_ && b->typed_ == t;
                             b->typed_pending_ = false;
                             if (b->updating_ || (was_typed && !continuous))
                                 return;
                             QVariant value;
                             if (read_field_text(field, t, &value, nullptr))
                                 b->follow(value);
                         });
        QObject::connect(field, &QLineEdit::editingFinished, b, [b, field, continuous] {
            QVariant value;
            QString error;
            if (!read_field_text(field, field->text(), &value, &error)) {
                // The last accepted value comes back; the message says why.
                present_field_error(field, error);
                b->push();
            } else if (continuous) {
                // Every change is written already; the field shows the value as formatted.
                b->push();
            } else {
                b->write(value);
            }
        });
        on_formatter_changed(field, b, [b] { b->push(); });
    } else if (auto* tokens = qobject_cast<TokenField*>(control);
               tokens && (kind == BindingKind::Value || kind == BindingKind::ContinuousValue)) {
        // The list of represented objects; the field keeps its caret when shown what it holds.
        b->show_ = [tokens](const QVariant& v) { tokens->set_object_value(v); };
        // Any change of the field's objects that is not the binding's own is written (a value
        // set by a program or assistive technology too); a plain value waits for the end of the
        // user's editing.
        const bool continuous = kind == BindingKind::ContinuousValue;
        QObject::connect(tokens, &TokenField::object_value_changed, b, [b, tokens, continuous] {
            if (b->updating_ || (!continuous && tokens->announcing_edit()))
                return;
            b->follow(tokens->object_value());
        });
        if (!continuous)
            QObject::connect(tokens, &TokenField::editing_finished, b,
                             [b, tokens] { b->write(tokens->object_value()); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        b->show_ = [spin](const QVariant& v) {
            const int value = v.toInt();
            if (spin->value() != value)
                spin->setValue(value);
        };
        QObject::connect(spin, &QSpinBox::valueChanged, b, [b](int v) { b->write(v); });
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(control)) {
        b->show_ = [dspin](const QVariant& v) {
            if (dspin->value() != v.toDouble())
                dspin->setValue(v.toDouble());
        };
        QObject::connect(dspin, &QDoubleSpinBox::valueChanged, b, [b](double v) { b->write(v); });
    } else if (auto* stepper = qobject_cast<Stepper*>(control)) {
        b->show_ = [stepper](const QVariant& v) {
            const qint64 value = v.toLongLong();
            if (stepper->value() != value)
                stepper->set_value(value);
        };
        QObject::connect(stepper, &Stepper::value_edited, b,
                         [b](qint64 v) { b->write(QVariant::fromValue<qlonglong>(v)); });
    } else if (auto* pop = qobject_cast<PopUpButton*>(control)) {
        const bool by_tag = kind == BindingKind::SelectedTag;
        b->show_ = [pop, by_tag](const QVariant& v) {
            if (by_tag) {
                if (!v.isValid() || pop->selected_tag() != v.toInt())
                    pop->select_item_with_tag(v.isValid() ? v.toInt() : -1);
            } else if (pop->index_of_selected_item() != v.toInt()) {
                pop->select_item_at_index(v.toInt());
            }
        };
        QObject::connect(pop, &PopUpButton::activated, b, [b, pop, by_tag](QAction*) {
            b->write(by_tag ? pop->selected_tag() : pop->index_of_selected_item());
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const bool by_tag = kind == BindingKind::SelectedTag;
        b->show_ = [combo, by_tag](const QVariant& v) {
            const int index = by_tag ? combo->findData(v.toInt()) : v.toInt();
            if (combo->currentIndex() != index)
                combo->setCurrentIndex(index);
        };
        // The current item, however it was chosen (the list, a key, assistive technology
        // selecting an item of the list).
        QObject::connect(combo, &QComboBox::currentIndexChanged, b, [b, combo, by_tag](int index) {
            if (index >= 0 && !b->updating_)
                b->follow(by_tag ? combo->itemData(index).toInt() : index);
        });
    } else if (auto* seg = qobject_cast<SegmentedControl*>(control)) {
        const bool by_tag = kind == BindingKind::SelectedTag;
        b->show_ = [seg, by_tag](const QVariant& v) {
            if (by_tag && seg->selected_tag() != v.toInt())
                seg->select_segment_with_tag(v.toInt());
            else if (!by_tag && seg->selected_segment() != v.toInt())
                seg->set_selected_segment(v.toInt());
        };
        // The selection as it stands, however it was made (a click, a key, assistive technology
        // toggling a segment).
        QObject::connect(seg, &SegmentedControl::selected_segment_changed, b, [b, seg, by_tag] {
            const int segment = seg->selected_segment();
            if (segment < 0 || b->updating_)
                return;
            b->follow(by_tag ? seg->tag_for_segment(segment) : segment);
        });
    } else if (auto* button = qobject_cast<QAbstractButton*>(control);
               button && kind == BindingKind::Value) {
        button->setCheckable(true);
        b->show_ = [button, negate](const QVariant& v) {
            const bool on = truthy(v) != negate;
            if (button->isChecked() != on)
                button->setChecked(on);
        };
        // The button's state, however it changed (a click, Space, a Toggle from assistive
        // technology), not only clicks.
        QObject::connect(button, &QAbstractButton::toggled, b, [b, negate](bool checked) {
            if (b->updating_)
                return;
            b->follow(checked != negate);
        });
    } else if (kind == BindingKind::SelectedIndex && !radio_buttons(control).isEmpty()) {
        const QList<QRadioButton*> radios = radio_buttons(control);
        b->show_ = [radios](const QVariant& v) {
            const int index = v.toInt();
            for (int i = 0; i < radios.size(); ++i)
                if (radios[i]->isChecked() != (i == index))
                    radios[i]->setChecked(i == index);
        };
        for (int i = 0; i < radios.size(); ++i)
            QObject::connect(radios[i], &QRadioButton::toggled, b, [b, i](bool on) {
                if (on && !b->updating_)
                    b->follow(i);
            });
    } else {
        delete b;
        return false;
    }
    observe(b);
    b->push();
    return true;
}

} // namespace platform
