#include "platform/accessibility.h"

#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/token_field.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QToolButton>

#include <mutex>

namespace platform {

namespace {

const char* const kRoleProperty = "platform_accessible_role";

QString label_text_for(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return {};
    for (QObject* o : parent->children())
        if (auto* label = qobject_cast<QLabel*>(o); label && label->buddy() == widget) {
            QString text = label->text();
            text.remove(QLatin1Char('&'));
            return text;
        }
    return {};
}

class ProgramControl : public QAccessibleWidget {
public:
    ProgramControl(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = accessible_name_of(widget());
            if (!name.isEmpty())
                return name;
            // A token shown as a label (one to drag into a format) is named by what it shows.
            if (role() == QAccessible::StaticText)
                return value();
        }
        if (t == QAccessible::Value)
            return value();
        return QAccessibleWidget::text(t);
    }

private:
    QString value() const {
        if (auto* pop_up = qobject_cast<const PopUpButton*>(widget()))
            return pop_up->title_of_selected_item();
        if (auto* tokens = qobject_cast<const TokenField*>(widget())) {
            QString text;
            for (int i = 0; i < tokens->token_count(); ++i)
                text += tokens->display_string(i);
            return text;
        }
        if (auto* control = qobject_cast<const SegmentedControl*>(widget()))
            return control->label(control->selected_segment());
        if (auto* stepper = qobject_cast<const Stepper*>(widget()))
            return QString::number(stepper->value());
        return {};
    }
};

QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (class_name == QLatin1String("platform::PopUpButton"))
        return new ProgramControl(w, QAccessible::ComboBox);
    if (class_name == QLatin1String("platform::TokenField")) {
        const bool editable = static_cast<TokenField*>(w)->is_editable();
        return new ProgramControl(w,
                                  editable ? QAccessible::EditableText : QAccessible::StaticText);
    }
    if (class_name == QLatin1String("platform::Stepper"))
        return new ProgramControl(w, QAccessible::SpinBox);
    if (class_name == QLatin1String("platform::SegmentedControl") &&
        static_cast<SegmentedControl*>(w)->single_focus_stop())
        return new ProgramControl(w, QAccessible::Grouping);
    // The role a view was given, asked for by its own class's name only (its bases' names come
    // afterwards and would answer as the plain widget).
    const QVariant role = w->property(kRoleProperty);
    if (role.isValid() && class_name == QLatin1String(w->metaObject()->className()))
        return new ProgramControl(w, QAccessible::Role(role.toInt()));
    return nullptr;
}

} // namespace

void install_accessibility() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(make_interface); });
}

void set_accessible_role(QWidget* view, QAccessible::Role role) {
    install_accessibility();
    view->setProperty(kRoleProperty, int(role));
}

QString accessible_name_of(const QWidget* widget) {
    if (!widget)
        return {};
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    const QString label = label_text_for(widget);
    if (!label.isEmpty())
        return label;
    return widget->toolTip();
}

} // namespace platform
