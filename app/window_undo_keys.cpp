#include "app/window_undo_keys.h"

#include "app/layouts/window_layout.h"
#include "platform/menu_validation.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>

WindowUndoKeys::WindowUndoKeys(QAction* undo, QAction* redo, PerformAction perform, QObject* parent)
    : QObject(parent), undo_(undo), redo_(redo), perform_(std::move(perform)) {
    qApp->installEventFilter(this);
}

WindowUndoKeys::~WindowUndoKeys() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WindowUndoKeys::in_main_window(const QWidget* widget) {
    if (!widget || !WindowLayout::instance().is_built())
        return false;
    const QMainWindow* window = WindowLayout::instance().window();
    return widget == window || window->isAncestorOf(widget);
}

bool WindowUndoKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::ContextMenu)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!in_main_window(widget))
        return false;
    if (type == QEvent::ContextMenu) {
        auto* field = qobject_cast<QLineEdit*>(widget);
        if (!field)
            return false;
        show_field_menu(field, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Undo) && !key->matches(QKeySequence::Redo))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Not taken by the field, so the Edit menu's item acts on the key; this filter may run
        // before the one that validates items as their keys are pressed.
        for (QAction* item : {undo_.data(), redo_.data()})
            if (item)
                platform::validate_menu_item(item);
    }
    // A key press reaches the field only when the item could not act (nothing to undo): the
    // field's own history stays out of it.
    return true;
}

void WindowUndoKeys::show_field_menu(QLineEdit* field, const QPoint& at) {
    QMenu* menu = field->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An editable field's menu begins with its Undo and Redo.
    const QList<QAction*> entries = menu->actions();
    if (!field->isReadOnly() && entries.size() >= 2) {
        const struct {
            QAction* entry;
            QPointer<QAction> item;
            const char* name;
            const char* action;
        } routed[] = {{entries[0], undo_, "edit-undo", "undo:"},
                      {entries[1], redo_, "edit-redo", "redo:"}};
        for (const auto& r : routed) {
            r.entry->setObjectName(QLatin1String(r.name));
            QObject::disconnect(r.entry, &QAction::triggered, nullptr, nullptr);
            const QString action = QString::fromLatin1(r.action);
            QObject::connect(r.entry, &QAction::triggered, r.entry,
                             [perform = perform_, action] { perform(action); });
            r.entry->setEnabled(r.item && platform::validate_menu_item(r.item));
        }
    }
    menu->popup(at);
}
