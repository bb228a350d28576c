#include "platform/menu_validation.h"

#include <QHash>
#include <QPointer>
#include <QVariant>

namespace platform {

namespace {
const char* const kTitleProperty = "platform_menu_title";
const char* const kTagProperty = "platform_menu_tag";

QHash<const QAction*, MenuItemValidator*>& targets() {
    static QHash<const QAction*, MenuItemValidator*> map;
    return map;
}
} // namespace

QString escaped_menu_title(const QString& plain) {
    QString out = plain;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

void set_menu_item_title(QAction* item, const QString& plain) {
    item->setProperty(kTitleProperty, plain);
    item->setText(escaped_menu_title(plain));
}

QString menu_item_title(const QAction* item) {
    const QVariant v = item->property(kTitleProperty);
    if (v.isValid())
        return v.toString();
    return item->text();
}

void set_menu_item_tag(QAction* item, int tag) {
    item->setProperty(kTagProperty, tag);
    item->setData(tag);
}

int menu_item_tag(const QAction* item) {
    return item->property(kTagProperty).toInt();
}

void set_menu_item_target(QAction* item, MenuItemValidator* target) {
    if (!target) {
        targets().remove(item);
        return;
    }
    const bool known = targets().contains(item);
    targets().insert(item, target);
    if (!known)
        QObject::connect(item, &QObject::destroyed, [item] { targets().remove(item); });
}

MenuItemValidator* menu_item_target(const QAction* item) {
    return targets().value(item);
}

bool validate_menu_item(QAction* item) {
    MenuItemValidator* target = menu_item_target(item);
    const bool enabled = target ? target->validateMenuItem(item) : true;
    item->setEnabled(enabled);
    return enabled;
}

void set_menu_item_action(QAction* item, std::function<void()> action) {
    QObject::connect(item, &QAction::triggered, item, [item, action = std::move(action)] {
        const bool enabled = validate_menu_item(item);
        // Outside an open menu items stay enabled so that shortcuts keep reaching this check.
        item->setEnabled(true);
        if (enabled && action)
            action();
    });
}

void validate_menu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        validate_menu_item(a);
    }
}

void install_menu_validation(QMenu* menu) {
    QPointer<QMenu> guard(menu);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [guard] {
        if (guard)
            validate_menu(guard);
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [guard] {
        if (!guard)
            return;
        for (QAction* a : guard->actions())
            if (!a->isSeparator() && !a->menu() && menu_item_target(a))
                a->setEnabled(true);
    });
}

} // namespace platform

#include <QMenuBar>

namespace platform {
namespace {
QPointer<QMenuBar>& main_menu_slot() {
    static QPointer<QMenuBar> slot;
    return slot;
}
} // namespace
void MainMenuRegistry::set_main_menu(QMenuBar* menu_bar) {
    main_menu_slot() = menu_bar;
}
QMenuBar* MainMenuRegistry::main_menu() {
    return main_menu_slot();
}
} // namespace platform
