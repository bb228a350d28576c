/*
 * Fills a toolbar with what its delegate returns and positions the widgets by hand. The QToolBar
 * holds one child widget, ItemsView, and both work on the toolbar's entries_ vector: reload_items
 * rebuilds it, and ItemsView reads it for its size hint and for the place of each widget. Code
 * that changes entries_ or centered_ has to call arrange() afterwards, because otherwise nothing
 * moves until the next resize. The lookup methods search the same vector, so their results change
 * with a reload.
 */
#include "platform/toolbar.h"

#include "platform/focus_frame.h"

#include <QAction>
#include <QResizeEvent>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace platform {

namespace {
constexpr int kMargin = 4;
// Counted between neighbouring widgets only; a flexible space adds no gap of its own.
constexpr int kSpacing = 6;
} // namespace

// Places the items: the centred one in the middle, the others packed towards the toolbar's ends,
// the flexible spaces sharing what is left.
class Toolbar::ItemsView : public QWidget {
public:
    explicit ItemsView(Toolbar* toolbar) : QWidget(toolbar), toolbar_(toolbar) {
        // Expanding makes the view take the toolbar's free width, which the flexible spaces and
        // the centring need to work with.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // Flexible spaces count as zero here. Widgets of 30x24 and 50x28 give 8 + 30 + 50 + one gap of
    // 6 = 94 wide and 28 + 2 = 30 high.
    QSize sizeHint() const override {
        int w = 2 * kMargin;
        int h = 0;
        int count = 0;
        for (const Entry& e : toolbar_->entries_) {
            if (!e.view)
                continue;
            const QSize s = size_of(e.view);
            w += s.width();
            h = std::max(h, s.height());
            ++count;
        }
        // Without the max, an empty toolbar would have -1 gaps and lose part of its margins.
        w += std::max(0, count - 1) * kSpacing;
        return {w, h + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Safe to repeat: positions are computed from the current width and entries, not from where
    // the widgets were.
    void arrange() {
        const std::vector<Entry>& entries = toolbar_->entries_;
        const int n = int(entries.size());
        int centred = -1;
        // If the identifier occurs twice, the last entry with a view wins.
        for (int i = 0; i < n; ++i)
            if (entries[i].view && entries[i].identifier == toolbar_->centered_)
                centred = i;
        const int left = kMargin;
        const int right = width() - kMargin;
        if (centred < 0) {
            place(0, n, left, right, false);
            return;
        }
        const int wc = size_of(entries[centred].view).width();
        const int left_fixed = fixed_width(0, centred);
        const int right_fixed = fixed_width(centred + 1, n);
        int x = (width() - wc) / 2;
        // Gives way to the left when the right-hand widgets need the room. In a width of 400 with
        // a centred 100 and 180 on the right, the middle is 150, but 396 - 180 - 6 - 100 = 110 is
        // the limit, so x is 110.
        x = std::min(x, right - right_fixed - (right_fixed > 0 ? kSpacing : 0) - wc);
        // Applied last, so the left-hand widgets win when both sides cannot fit.
        x = std::max(x, left + left_fixed + (left_fixed > 0 ? kSpacing : 0));
        place_view(entries[centred].view, x);
        place(0, centred, left, x - kSpacing, false);
        place(centred + 1, n, x + wc + kSpacing, right, true);
    }

protected:
    // The widgets are in no layout, so a new width reaches them only through this call.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    // An equal minimum and maximum means a fixed size, which overrides the hint, each dimension on
    // its own.
    static QSize size_of(const QWidget* view) {
        QSize s = view->sizeHint();
        if (view->minimumWidth() == view->maximumWidth())
            s.setWidth(view->minimumWidth());
        if (view->minimumHeight() == view->maximumHeight())
            s.setHeight(view->minimumHeight());
        return s;
    }

    // Must count gaps exactly as place() adds them, or the packed widgets would miss the end of
    // their range.
    int fixed_width(int from, int to) const {
        int w = 0;
        int count = 0;
        for (int i = from; i < to; ++i) {
            if (const QWidget* v = toolbar_->entries_[i].view) {
                w += size_of(v).width();
                ++count;
            }
        }
        return w + std::max(0, count - 1) * kSpacing;
    }

    void place_view(QWidget* view, int x) {
        const QSize s = size_of(view);
        view->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
    }

    // The entries [from, to) between x0 and x1: packed from x0 (or, without a flexible space
    // and `towards_end`, up to x1), flexible spaces taking equal shares of the room left.
    void place(int from, int to, int x0, int x1, bool towards_end) {
        const std::vector<Entry>& entries = toolbar_->entries_;
        int flexible = 0;
        for (int i = from; i < to; ++i)
            if (!entries[i].view)
                ++flexible;
        // Between 4 and 396, widgets of 60 and 40 around one flexible space need 106 and leave
        // 286. The first sits at 4, the second at 64 + 286 + 6 = 356, and it ends at 396.
        const int spare = std::max(0, (x1 - x0) - fixed_width(from, to));
        int x = x0;
        if (flexible == 0 && towards_end)
            x += spare;
        bool first = true;
        for (int i = from; i < to; ++i) {
            if (!entries[i].view) {
                // flexible is at least 1 here, as the loop above counted this same entry. The
                // division rounds down, so a few pixels may stay unused at the end.
                x += spare / flexible;
                continue;
            }
            if (!first)
                x += kSpacing;
            first = false;
            place_view(entries[i].view, x);
            x += size_of(entries[i].view).width();
        }
    }

    Toolbar* toolbar_;
};

Toolbar::Toolbar(const QString& identifier, QWidget* parent)
    : QToolBar(parent), identifier_(identifier) {
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    // Unlike NoContextMenu, this does not pass the request on to the parent widget, so a main
    // window's toolbar menu does not open from here.
    setContextMenuPolicy(Qt::PreventContextMenu);
    toggleViewAction()->setVisible(false);
    // Created before anything else can use it: set_centered_item_identifier and reload_items
    // follow the pointer without a check.
    items_view_ = new ItemsView(this);
    addWidget(items_view_);
}

Toolbar::~Toolbar() = default;

void Toolbar::set_centered_item_identifier(const QString& identifier) {
    centered_ = identifier;
    items_view_->arrange();
}

// Deletes the old items and widgets at once, so pointers obtained earlier from shown_items or
// view_for_item must not be used after it. A QPointer that is already null is harmless to delete.
void Toolbar::reload_items() {
    for (Entry& e : entries_) {
        delete e.view.data();
        delete e.item.data();
    }
    entries_.clear();
    if (!delegate_)
        return;
    for (const QString& identifier : delegate_->toolbarDefaultItemIdentifiers(*this)) {
        // The delegate is asked for flexible spaces too; an item it returns for one is shown like
        // any other.
        QAction* item = delegate_->toolbar_itemForItemIdentifier(*this, identifier, true);
        if (!item) {
            if (identifier == FlexibleSpaceItemIdentifier)
                entries_.push_back({identifier, nullptr, nullptr});
            continue;
        }
        item->setParent(this);
        QWidget* view = nullptr;
        if (auto* widget_item = qobject_cast<QWidgetAction*>(item);
            widget_item && widget_item->defaultWidget()) {
            view = widget_item->defaultWidget();
            // Reparenting hides a widget, hence the show() below.
            view->setParent(items_view_);
            // A widget item follows its action's enabled state, as a button does.
            view->setEnabled(item->isEnabled());
            // With the view as context, the connection ends when either the view or the item is
            // destroyed, so the captured pointers are not used after that.
            connect(item, &QAction::changed, view,
                    [view, item] { view->setEnabled(item->isEnabled()); });
        } else {
            auto* button = new QToolButton(items_view_);
            button->setDefaultAction(item);
            button->setAutoRaise(true);
            // Reached by Tab; a click leaves the focus where it was.
            button->setFocusPolicy(Qt::TabFocus);
            show_focus_frame(button);
            // The button is a child of the items view, not one QToolBar made for an action, so
            // style and icon size are copied here and kept in step by the connections.
            button->setToolButtonStyle(toolButtonStyle());
            button->setIconSize(iconSize());
            connect(this, &QToolBar::toolButtonStyleChanged, button,
                    &QToolButton::setToolButtonStyle);
            connect(this, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
            view = button;
        }
        view->show();
        entries_.push_back({identifier, item, view});
    }
    items_view_->updateGeometry();
    // A reload may leave the view's size as it was, and then no resize event would place the new
    // widgets.
    items_view_->arrange();
}

QList<QAction*> Toolbar::shown_items() const {
    QList<QAction*> items;
    for (const Entry& e : entries_)
        if (e.item)
            items.append(e.item);
    return items;
}

QStringList Toolbar::shown_item_identifiers() const {
    QStringList ids;
    for (const Entry& e : entries_)
        if (e.item)
            ids.append(e.identifier);
    return ids;
}

// With repeated identifiers the first item is returned.
QAction* Toolbar::item_with_identifier(const QString& identifier) const {
    for (const Entry& e : entries_)
        if (e.item && e.identifier == identifier)
            return e.item;
    return nullptr;
}

// The pointer is only compared, not followed.
QWidget* Toolbar::view_for_item(const QAction* item) const {
    for (const Entry& e : entries_)
        if (e.item == item)
            return e.view;
    return nullptr;
}

} // namespace platform
