/*
 * Builds a fixed-size window and switches its panes from toolbar buttons, keyboard shortcuts and
 * assistive technology. Each showing of the window clears the registrations and has setupToolbar()
 * fill them again through addView(), while the window and the toolbar are made once and reused.
 * The ways of choosing a pane meet in displayViewForIdentifier(), which either swaps panes at once
 * or hands both to a cross-fade whose end handler hides the old one and fixes the size again. The
 * list of shown panes ties these steps together: its last live entry is the current pane, and it
 * holds two entries only around a switch.
 */
#include "qk_tabbed_preferences.h"

#include "ui_Preferences.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QMainWindow>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include <mutex>

namespace {

// A function-local static is built on first use, so images can be registered even while other
// static objects are being initialised.
QHash<QString, QIcon>& images() {
    static QHash<QString, QIcon> map;
    return map;
}

// Gives the view a new opacity effect, already at the starting value, and adds its fade to the
// group. The view owns the effect, and setting another one, or null, deletes it.
void set_opacity(QWidget* view, qreal opacity, QObject* animation_parent,
                 QParallelAnimationGroup* group, qreal to) {
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(opacity);
    view->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", animation_parent);
    fade->setStartValue(opacity);
    fade->setEndValue(to);
    fade->setDuration(QKTabbedPreferences::CrossFadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    group->addAnimation(fade);
}

// A pane's button as assistive technology sees it: one of the panes (a radio button), named by
// its label, checked while its pane is shown; Press or Toggle shows the pane, as a click does.
class PaneButtonAccessible : public QAccessibleWidget {
public:
    explicit PaneButtonAccessible(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->defaultAction() ? button()->defaultAction()->text() : button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() || name == toggleAction()) {
            // Pressing the button of the pane already shown does nothing, since one pane of the
            // set has to stay chosen.
            if (button()->isEnabled() && !button()->isChecked())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

// Asked before the toolkit's own answer for a tool button; answers only for the panes' buttons.
QAccessibleInterface* pane_button_accessible(const QString& class_name, QObject* object) {
    // Returning null leaves the object to the other factories and finally to Qt's own interface.
    if (class_name != QLatin1String("QToolButton"))
        return nullptr;
    auto* button = qobject_cast<QToolButton*>(object);
    // The default action must be checkable, as addView() makes a pane's; this leaves out other
    // tool buttons inside the toolbar, such as the one Qt adds for overflowing items.
    if (!button || !button->parentWidget() ||
        button->parentWidget()->objectName() != QKTabbedPreferences::PreferencesToolbar ||
        !button->defaultAction() || !button->defaultAction()->isCheckable())
        return nullptr;
    return new PaneButtonAccessible(button);
}

} // namespace

// Returned by reference so that the template in the header can store the instance it creates; the
// pointer is null until then.
QKTabbedPreferences*& QKTabbedPreferences::shared_instance() {
    static QKTabbedPreferences* shared = nullptr;
    return shared;
}

QKTabbedPreferences::QKTabbedPreferences()
    : QObject(nullptr), view_animation_(new QParallelAnimationGroup(this)) {
    connect(view_animation_, &QAbstractAnimation::finished, this,
            &QKTabbedPreferences::animationDidEnd);
}

QKTabbedPreferences::~QKTabbedPreferences() {
    // The animation drives the window's geometry and the panes' effects, so it stops before they
    // are deleted. Deleting the window also deletes the panes and any interface object it adopted;
    // the QPointers to those become null, which keeps the loop from deleting them twice.
    view_animation_->stop();
    delete window_;
    for (const QPointer<QObject>& object : std::as_const(qk_top_level_objects_))
        delete object.data();
}

void QKTabbedPreferences::registerImage(const QString& name, const QIcon& image) {
    images().insert(name, image);
}

// An unregistered name gives a null icon, so the pane's button then shows its label alone.
QIcon QKTabbedPreferences::imageNamed(const QString& name) {
    return images().value(name);
}

QMainWindow* QKTabbedPreferences::window() {
    // loadWindow() sets window_ before windowDidLoad() runs, so the hook may call window() without
    // building a second one. An override of loadWindow() has to call this class's version, because
    // window_ is private.
    if (!window_) {
        loadWindow();
        windowDidLoad();
    }
    return window_;
}

void QKTabbedPreferences::loadWindow() {
    // The interface file's objects are kept for the subclass; the window itself is built here.
    auto* top = new QWidget();
    Ui::Preferences ui;
    ui.setupUi(top);
    top->hide();
    qk_top_level_objects_.append(top);

    window_ =
        new QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                     Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    window_->setObjectName(QStringLiteral("QKPreferencesWindow"));
    // Escape closes it, as it closes every other window that is not a document.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, window_, &QWidget::close);
    // The panes from the keyboard, as the tabs of a desktop dialog are switched.
    const struct {
        QKeySequence keys;
        bool next;
    } switches[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), true},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false},
        {QKeySequence(Qt::CTRL | Qt::Key_Backtab), false},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), false},
    };
    // Qt reports Shift+Tab as Key_Backtab, so the backward switch is bound to that key, both with
    // and without the Shift modifier.
    for (const auto& s : switches) {
        auto* shortcut = new QShortcut(s.keys, window_);
        shortcut->setContext(Qt::WindowShortcut);
        // Copied because s refers to an array that is gone by the time the shortcut fires.
        const bool next = s.next;
        connect(shortcut, &QShortcut::activated, this, [this, next] { showNeighbourView(next); });
    }
    auto* content = new QWidget(window_);
    window_->setCentralWidget(content);
    window_->resize(1000, 1000);
    // The container has no layout, so a pane keeps its own size and the window is fitted to it by
    // hand. The 1000 by 1000 here is only a starting size.
    content_subview_ = new QWidget(content);
    content_subview_->setObjectName(QStringLiteral("QKContentSubview"));
    content_subview_->setGeometry(0, 0, 1000, 1000);
}

// Files a pane under its label, which is also its identifier: the view, the item and the toolbar
// order are all looked up by it, so labels must differ between panes. It is meant to be called
// from setupToolbar(), as showWindow() empties these tables just before.
void QKTabbedPreferences::addView(QWidget* view, const QString& label, const QIcon& image) {
    if (!view)
        throw std::logic_error("Attempted to add a nil view when calling -addView:label:image:.");
    // The window owns its panes from now on (hidden until shown).
    window();
    // A pane registered again is already in the container and is left alone, because setParent()
    // would hide the one being shown.
    if (view->parentWidget() != content_subview_) {
        view->hide();
        view->setParent(content_subview_);
    }
    const QString identifier = label;
    toolbar_identifiers_.append(identifier);
    toolbar_views_.insert(identifier, view);
    // The toolbar keeps the items it was first given; a pane registered again reuses its item.
    QAction* item = items_in_toolbar_.value(identifier);
    if (!item) {
        item = new QAction(image, label, this);
        item->setCheckable(true);
        item->setData(identifier);
        connect(item, &QAction::triggered, this,
                [this, item] { toggleActivePreferenceView(item); });
        // The item's state, however it was checked (assistive technology toggles its button
        // without a click), chooses the pane too.
        connect(item, &QAction::toggled, this, [this, item](bool checked) {
            if (checked && !checking_item_)
                toggleActivePreferenceView(item);
        });
        // A mnemonic: Alt and the first letter of the label no other pane took.
        QSet<QChar> taken;
        // With "General" registered first and holding Alt+G, "Gestures" skips its G and gets
        // Alt+E. A label whose ASCII letters are all taken gets no shortcut.
        for (QAction* other : std::as_const(toolbar_items_))
            if (!other->shortcut().isEmpty())
                taken.insert(QChar(int(other->shortcut()[0].key())).toUpper());
        for (const QChar c : label)
            if (c.isLetter() && c.unicode() < 128 && !taken.contains(c.toUpper())) {
                // The cast works because Qt::Key_A to Qt::Key_Z have the codes of the ASCII
                // capitals, which is why other letters are passed over above.
                item->setShortcut(QKeySequence(Qt::ALT | Qt::Key(c.toUpper().unicode())));
                item->setShortcutContext(Qt::WindowShortcut);
                break;
            }
    }
    toolbar_items_.insert(identifier, item);
}

void QKTabbedPreferences::addView(QWidget* view, const QString& label) {
    addView(view, label, imageNamed(label));
}

void QKTabbedPreferences::showWindow(QObject*) {
    QMainWindow* w = window();
    toolbar_identifiers_.clear();
    toolbar_views_.clear();
    toolbar_items_.clear();
    setupToolbar();
    if (toolbar_identifiers_.isEmpty())
        throw std::logic_error("No items were added to the toolbar in -setupToolbar.");

    if (!toolbar_) {
        // Accessibility factories are registered for the whole process, so one installation serves
        // every instance.
        static std::once_flag accessible;
        std::call_once(accessible, [] { QAccessible::installFactory(pane_button_accessible); });
        toolbar_ = new QToolBar(w);
        toolbar_->setObjectName(PreferencesToolbar);
        toolbar_->setMovable(false);
        toolbar_->setFloatable(false);
        toolbar_->toggleViewAction()->setVisible(false);
        toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
        toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolbar_group_ = new QActionGroup(toolbar_);
        toolbar_group_->setExclusive(true);
        for (const QString& identifier : std::as_const(toolbar_identifiers_)) {
            QAction* item = toolbar_items_.value(identifier);
            toolbar_group_->addAction(item);
            toolbar_->addAction(item);
            items_in_toolbar_.insert(identifier, item);
        }
        w->addToolBar(Qt::TopToolBarArea, toolbar_);
    }

    const QString first = toolbar_identifiers_.first();
    if (QAction* item = toolbar_items_.value(first)) {
        // Without the flag, the toggled signal would start an animated switch before the immediate
        // one below.
        checking_item_ = true;
        item->setChecked(true);
        checking_item_ = false;
    }
    displayViewForIdentifier(first, false);

    // Centred after the first pane is displayed, since the window has that pane's size only from
    // then on.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = w->geometry();
        frame.moveCenter(screen->availableGeometry().center());
        apply_fixed_geometry(frame);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

// Entries are QPointers, so panes deleted elsewhere read as null and are skipped; null is returned
// when none is left.
QWidget* QKTabbedPreferences::currentView() const {
    for (qsizetype i = subviews_.size() - 1; i >= 0; --i) {
        if (subviews_.at(i))
            return subviews_.at(i);
    }
    return nullptr;
}

bool QKTabbedPreferences::isAnimating() const {
    return view_animation_->state() == QAbstractAnimation::Running;
}

// Hides all but the top pane and leaves at most one entry in the list. The top pane keeps its
// opacity effect, as it may still be fading in; animationDidEnd() removes that.
void QKTabbedPreferences::removeOldSubviews() {
    QWidget* top = currentView();
    for (const QPointer<QWidget>& view : std::as_const(subviews_)) {
        if (view && view != top) {
            view->hide();
            view->setGraphicsEffect(nullptr);
        }
    }
    subviews_.clear();
    if (top)
        subviews_.append(top);
}

// An unknown identifier, or that of the pane already on top, changes nothing beyond clearing away
// older panes.
void QKTabbedPreferences::displayViewForIdentifier(const QString& identifier, bool animate) {
    removeOldSubviews();
    QWidget* view = toolbar_views_.value(identifier);
    if (!view || view == currentView())
        return;
    // Read before the new view is appended, because currentView() would return the new one
    // afterwards.
    QWidget* previous = currentView();

    // At the top of the container, at its own size.
    const QSize size = view->size();
    // setParent() hides the view even when the parent is unchanged, so both branches below show it
    // again.
    view->setParent(content_subview_);
    view->setGeometry(0, 0, size.width(), size.height());
    subviews_.append(view);
    view->raise();

    // While fading, both panes stay in subviews_, so that animationDidEnd() can find the old one
    // and hide it. Without a fade the old one is hidden and dropped here.
    if (animate && previous) {
        view->show();
        crossFadeView(previous, view);
    } else {
        if (previous)
            previous->hide();
        subviews_.removeAll(previous);
        view->setGraphicsEffect(nullptr);
        view->show();
        apply_fixed_geometry(frameForView(view));
    }
    view->setFocus(Qt::OtherFocusReason);
    if (QAction* item = toolbar_items_.value(identifier)) {
        window()->setWindowTitle(windowTitleForPane(item->text()));
        checking_item_ = true;
        item->setChecked(true);
        checking_item_ = false;
    }
}

void QKTabbedPreferences::showNeighbourView(bool next) {
    if (toolbar_identifiers_.isEmpty())
        return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < toolbar_identifiers_.size(); ++i)
        if (toolbar_views_.value(toolbar_identifiers_.at(i)) == currentView())
            at = i;
    const qsizetype count = toolbar_identifiers_.size();
    // Going back adds count - 1 rather than subtracting 1, which keeps the remainder from being
    // negative: with three panes, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 0.
    // When no pane is shown, the first is chosen.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    displayViewForIdentifier(toolbar_identifiers_.at(to), true);
}

void QKTabbedPreferences::toggleActivePreferenceView(QAction* item) {
    if (item)
        displayViewForIdentifier(item->data().toString(), true);
}

QRect QKTabbedPreferences::frameForView(QWidget* view) {
    QMainWindow* w = window();
    // A pending layout is applied first, or the content height measured below could be out of
    // date.
    if (w->layout())
        w->layout()->activate();
    const QRect frame = w->geometry();
    const QWidget* content = w->centralWidget();
    // The chrome is the height the toolbar takes above the content. A window 600 high with content
    // 540 high has 60 of it, so a pane of 400 by 300 needs a window of 400 by 360 at the same
    // position.
    const int chrome = frame.height() - (content ? content->height() : 0);
    return QRect(frame.x(), frame.y(), view->width(), chrome + view->height());
}

void QKTabbedPreferences::apply_fixed_geometry(const QRect& geometry) {
    QMainWindow* w = window();
    // The limits left by the last setFixedSize() would clamp the new geometry, so they are lifted
    // before it is set.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->setGeometry(geometry);
    w->setFixedSize(geometry.size()); // the window is not resizable by the user
    // The container takes the window's width but never loses height: at 1000 high it stays so for
    // a window of 360, and the excess is clipped.
    if (content_subview_ && w->centralWidget())
        content_subview_->resize(geometry.width(),
                                 std::max(content_subview_->height(), geometry.height()));
}

void QKTabbedPreferences::crossFadeView(QWidget* oldView, QWidget* newView) {
    // A fade cut short does not emit finished, so animationDidEnd() does not run for it. clear()
    // then deletes its animations before new ones are added.
    view_animation_->stop();
    view_animation_->clear();
    QMainWindow* w = window();
    if (oldView)
        set_opacity(oldView, 1.0, view_animation_, view_animation_, 0.0);
    set_opacity(newView, 0.0, view_animation_, view_animation_, 1.0);

    const QRect target = frameForView(newView);
    // The window is held at a fixed size between switches and could not follow the geometry
    // animation otherwise; animationDidEnd() fixes it again.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* move = new QPropertyAnimation(w, "geometry", view_animation_);
    move->setStartValue(w->geometry());
    move->setEndValue(target);
    move->setDuration(CrossFadeMilliseconds);
    move->setEasingCurve(QEasingCurve::InOutQuad);
    view_animation_->addAnimation(move);
    view_animation_->start();
}

void QKTabbedPreferences::animationDidEnd() {
    // The old pane has to leave the list first, so that what remains on top is the new pane;
    // dropping its effect lets it paint directly again.
    removeOldSubviews();
    if (QWidget* top = currentView())
        top->setGraphicsEffect(nullptr);
    apply_fixed_geometry(window()->geometry());
    if (QWidget* focus = window()->focusWidget())
        focus->clearFocus();
}
