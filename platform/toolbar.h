#pragma once
// A window toolbar whose items come from a delegate by identifier, in the delegate's default
// order. A flexible space takes what room is left; one item may be centred, so that it sits in
// the middle of the toolbar whatever the items on either side of it (as long as they leave it
// room). An item is an action: a plain one shows as an icon button, a QWidgetAction shows its
// default widget.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <vector>

class QToolButton;

namespace platform {

class Toolbar;

class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    virtual QStringList toolbarDefaultItemIdentifiers(Toolbar& toolbar) = 0;
    virtual QStringList toolbarAllowedItemIdentifiers(Toolbar& toolbar) = 0;
    virtual QStringList toolbarSelectableItemIdentifiers(Toolbar& toolbar) = 0;
    // A new item for `identifier`, owned by the caller from then on; nullptr for an identifier
    // the delegate does not make (the toolbar makes its own spaces).
    virtual QAction* toolbar_itemForItemIdentifier(Toolbar& toolbar, const QString& identifier,
                                                   bool will_be_inserted) = 0;
};

class Toolbar : public QToolBar {
    Q_OBJECT
public:
    inline static const QString FlexibleSpaceItemIdentifier =
        QStringLiteral("NSToolbarFlexibleSpaceItem");

    explicit Toolbar(const QString& identifier, QWidget* parent = nullptr);
    ~Toolbar() override;

    QString identifier() const { return identifier_; }
    void set_delegate(ToolbarDelegate* delegate) { delegate_ = delegate; }
    ToolbarDelegate* delegate() const { return delegate_; }

    void set_centered_item_identifier(const QString& identifier);
    QString centered_item_identifier() const { return centered_; }

    // Asks the delegate for the default items and shows them, replacing what was shown.
    void reload_items();

    // The items shown, in order (flexible spaces not included), and their identifiers.
    QList<QAction*> shown_items() const;
    QStringList shown_item_identifiers() const;
    QAction* item_with_identifier(const QString& identifier) const;
    // The widget that shows an item (its button, or the item's own view).
    QWidget* view_for_item(const QAction* item) const;

private:
    class ItemsView;
    struct Entry {
        QString identifier;
        QPointer<QAction> item; // none for a flexible space
        QPointer<QWidget> view;
    };

    QString identifier_;
    ToolbarDelegate* delegate_ = nullptr;
    QString centered_;
    ItemsView* items_view_ = nullptr;
    std::vector<Entry> entries_;
};

} // namespace platform
