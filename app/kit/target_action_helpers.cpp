#include "app/kit/target_action_helpers.h"

#include "app/lib/logging.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"

#include <QAbstractButton>
#include <QAction>
#include <QDebug>
#include <QMetaMethod>
#include <QPointer>

namespace {

const char* const kWiringName = "vt_target_action_wiring";

// Holds a control's one wiring; replaced when the control is wired again.
class Wiring : public QObject {
public:
    using QObject::QObject;
    QMetaObject::Connection connection;
    ~Wiring() override { QObject::disconnect(connection); }
};

void invoke(QObject* target, const QByteArray& method, QObject* sender) {
    if (!target)
        return;
    if (!QMetaObject::invokeMethod(target, method.constData(), Qt::DirectConnection,
                                   Q_ARG(QObject*, sender)))
        qCWarning(lcShell, "%s does not respond to %s:", target->metaObject()->className(),
                  method.constData());
}

} // namespace

QString TargetActionHelpers::ControlProxy::sanitized_selector(const QString& name) {
    return name.endsWith(QLatin1Char(':')) ? name : name + QLatin1Char(':');
}

QString TargetActionHelpers::ControlProxy::on_click(const QString& handler) {
    const QString selector = sanitized_selector(handler);
    const QByteArray method = selector.left(selector.size() - 1).toUtf8();
    if (!control_)
        return selector;
    for (QObject* child : control_->children())
        if (child->objectName() == QLatin1String(kWiringName))
            delete child;
    auto* wiring = new Wiring(control_);
    wiring->setObjectName(QLatin1String(kWiringName));
    wiring->setProperty("vt_selector", selector);
    QPointer<QObject> target = target_;
    QObject* control = control_;
    auto fire = [target, method, control] { invoke(target, method, control); };
    if (auto* p = qobject_cast<platform::PopUpButton*>(control_))
        // A pop-up's click is the user's choice of an item, also of the item already shown.
        wiring->connection = QObject::connect(p, &platform::PopUpButton::activated, wiring, fire);
    else if (auto* b = qobject_cast<QAbstractButton*>(control_); b && b->isCheckable())
        // A check box's handler reads its state, however it changed: a click, Space, or a Toggle
        // from assistive technology, which changes the state without a click.
        wiring->connection = QObject::connect(b, &QAbstractButton::toggled, wiring, fire);
    else if (auto* b = qobject_cast<QAbstractButton*>(control_))
        wiring->connection = QObject::connect(b, &QAbstractButton::clicked, wiring, fire);
    else if (auto* a = qobject_cast<QAction*>(control_))
        wiring->connection = QObject::connect(a, &QAction::triggered, wiring, fire);
    else if (auto* s = qobject_cast<platform::SegmentedControl*>(control_))
        wiring->connection =
            QObject::connect(s, &platform::SegmentedControl::clicked, wiring, fire);
    else
        qCWarning(lcShell, "%s has no click to wire", control_->metaObject()->className());
    return selector;
}
