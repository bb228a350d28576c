#include "platform/menu_validation.h"

#include "platform/notification_center.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <atomic>

namespace platform {

namespace {
const char* const kTitleProperty = "platform_menu_title";
const char* const kTagProperty = "platform_menu_tag";
const char* const kMnemonicProperty = "platform_menu_mnemonic";
const char* const kPreferredMnemonicProperty = "platform_menu_preferred_mnemonic";

// Where `letter` stands in `title`: at the start of a word if it is there, else its first place;
// -1 when the title does not hold it.
qsizetype mnemonic_position(const QString& title, QChar letter) {
    if (letter.isNull())
        return -1;
    qsizetype first = -1;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i].toCaseFolded() != letter.toCaseFolded())
            continue;
        if (i == 0 || !title[i - 1].isLetterOrNumber())
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

// The title with its "&"s shown as they are and a mnemonic on the letter at `position`.
QString title_with_mnemonic(const QString& plain, qsizetype position) {
    if (position < 0 || position >= plain.size())
        return escaped_menu_title(plain);
    return escaped_menu_title(plain.left(position)) + QLatin1Char('&') +
           escaped_menu_title(plain.mid(position));
}

QChar mnemonic_of(const QAction* item) {
    const QString letter = item->property(kMnemonicProperty).toString();
    return letter.isEmpty() ? QChar() : letter[0];
}

void show_title(QAction* item, const QString& plain) {
    item->setText(title_with_mnemonic(plain, mnemonic_position(plain, mnemonic_of(item))));
}

QHash<QAction*, MenuItemValidator*>& targets() {
    static QHash<QAction*, MenuItemValidator*> map;
    return map;
}

// Keeps the enabled state of validated items true to their validators between the openings of
// their menus: an item with a shortcut is validated again whenever the state it may depend on
// changes (a notification, the focus, the clipboard) and right before a key is matched against
// the shortcuts, so a shortcut acts the first time and never on a stale state.
class ValidationHooks : public QObject {
public:
    ValidationHooks() {
        timer_.setSingleShot(true);
        timer_.setInterval(kSettleMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            pending_ = false;
            revalidate();
        });
        qApp->installEventFilter(this);
        if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            connect(gui, &QApplication::focusChanged, this, [this] { schedule(); });
            connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                    [this] { schedule(); });
        }
        // Notifications are posted on any thread; the validation itself runs on this one.
        NotificationCenter::default_center().add_observer(
            static_cast<QObject*>(this), QString(), [this](const Notification&) { schedule(); });
    }
    ~ValidationHooks() override { NotificationCenter::default_center().remove_observer(this); }

    // Changes come in bursts (a batch posts for every file): the items are validated once a
    // burst has gone quiet for a moment, not at every change; a pressed shortcut is validated
    // at once all the same.
    void schedule() {
        if (pending_.exchange(true))
            return;
        QMetaObject::invokeMethod(
            this, [this] { timer_.start(); }, Qt::QueuedConnection);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(key->keyCombination());
            const QList<QAction*> items = targets().keys();
            for (QAction* item : items)
                if (item->shortcuts().contains(pressed))
                    validate_menu_item(item);
        }
        return false;
    }

private:
    static bool in_open_menu(const QAction* item) {
        for (QObject* o : item->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o); menu && menu->isVisible())
                return true;
        return false;
    }
    // Items without a shortcut are only seen in their menu, which validates them as it opens.
    static void revalidate() {
        const QList<QAction*> items = targets().keys();
        for (QAction* item : items)
            if (targets().contains(item) && (!item->shortcuts().isEmpty() || in_open_menu(item)))
                validate_menu_item(item);
    }

    static constexpr int kSettleMs = 100;
    std::atomic<bool> pending_{false};
    QTimer timer_;
};

void install_hooks() {
    static QPointer<ValidationHooks> hooks;
    if (!hooks && QCoreApplication::instance())
        hooks = new ValidationHooks();
}
} // namespace

QString escaped_menu_title(const QString& plain) {
    QString out = plain;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

void set_menu_item_title(QAction* item, const QString& plain) {
    item->setProperty(kTitleProperty, plain);
    show_title(item, plain);
}

void set_menu_item_mnemonic(QAction* item, QChar preferred) {
    item->setProperty(kPreferredMnemonicProperty, QString(preferred.toCaseFolded()));
}

void assign_mnemonics(const QList<QAction*>& items) {
    QList<QChar> taken;
    QList<QAction*> waiting;
    // Items whose text was set without a title (by another library) get their text as title.
    for (QAction* item : items)
        if (!item->isSeparator() && !item->property(kTitleProperty).isValid()) {
            QString plain = item->text();
            plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            plain.remove(QLatin1Char('&'));
            plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
            item->setProperty(kTitleProperty, plain);
        }
    auto titled = [](const QAction* a) {
        return !a->isSeparator() && !a->property(kTitleProperty).toString().isEmpty();
    };
    auto take = [&](QAction* item, QChar letter) {
        item->setProperty(kMnemonicProperty, QString(letter));
        taken.append(letter);
        show_title(item, menu_item_title(item));
    };
    // An item keeps the letter it has while its title still holds it and no item before it
    // took the same, so a letter learnt once stays where the hand expects it.
    for (QAction* item : items) {
        if (!titled(item))
            continue;
        const QChar kept = mnemonic_of(item);
        if (!kept.isNull() && !taken.contains(kept) &&
            mnemonic_position(menu_item_title(item), kept) >= 0)
            take(item, kept);
        else
            waiting.append(item);
    }
    // A letter asked for is served first: a command keeps one letter in every menu it is in,
    // whatever items stand before it here.
    QList<QAction*> rest;
    for (QAction* item : waiting) {
        const QString preferred = item->property(kPreferredMnemonicProperty).toString();
        if (!preferred.isEmpty() && !taken.contains(preferred[0]) &&
            mnemonic_position(menu_item_title(item), preferred[0]) >= 0)
            take(item, preferred[0]);
        else
            rest.append(item);
    }
    for (QAction* item : rest) {
        const QString title = menu_item_title(item);
        QList<QChar> candidates;
        for (qsizetype i = 0; i < title.size(); ++i)
            if (title[i].isLetterOrNumber() && (i == 0 || !title[i - 1].isLetterOrNumber()))
                candidates.append(title[i].toCaseFolded());
        for (const QChar c : title)
            if (c.isLetterOrNumber())
                candidates.append(c.toCaseFolded());
        QChar chosen;
        for (const QChar c : candidates)
            if (!taken.contains(c) && mnemonic_position(title, c) >= 0) {
                chosen = c;
                break;
            }
        if (chosen.isNull()) {
            item->setProperty(kMnemonicProperty, QVariant());
            show_title(item, title);
        } else {
            take(item, chosen);
        }
    }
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
    install_hooks();
    const bool known = targets().contains(item);
    targets().insert(item, target);
    if (!known)
        QObject::connect(item, &QObject::destroyed, [item] { targets().remove(item); });
}

MenuItemValidator* menu_item_target(const QAction* item) {
    return targets().value(const_cast<QAction*>(item));
}

bool validate_menu_item(QAction* item) {
    MenuItemValidator* target = menu_item_target(item);
    const bool enabled = target ? target->validateMenuItem(item) : true;
    item->setEnabled(enabled);
    return enabled;
}

void set_menu_item_action(QAction* item, std::function<void()> action) {
    QObject::connect(item, &QAction::triggered, item, [item, action = std::move(action)] {
        if (validate_menu_item(item) && action)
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
    install_hooks();
    QPointer<QMenu> guard(menu);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [guard] {
        if (!guard)
            return;
        validate_menu(guard);
        // After the validators, which may have retitled items.
        assign_mnemonics(guard->actions());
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
