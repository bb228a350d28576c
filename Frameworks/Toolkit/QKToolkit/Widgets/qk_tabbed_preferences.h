#pragma once
// The base of a preferences window whose panes are chosen with toolbar buttons: one button per
// pane, the window sized to the pane shown with its top edge kept, a short cross-fade between
// panes. Subclasses register their panes in setupToolbar().
#include "qk_widgets_global.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <stdexcept>

class QAction;
class QActionGroup;
class QParallelAnimationGroup;
class QToolBar;

class QKTOOLKITWIDGETS_EXPORT QKTabbedPreferences : public QObject {
    Q_OBJECT
public:
    inline static const QString PreferencesToolbar = QStringLiteral("PreferencesToolbar");
    static constexpr int CrossFadeMilliseconds = 250;

    // The one controller of the process; the first class that asks fixes its class.
    template <class T> static T& sharedPrefsWindowController() {
        QKTabbedPreferences*& shared = shared_instance();
        if (!shared)
            shared = new T();
        T* typed = dynamic_cast<T*>(shared);
        if (!typed)
            throw std::logic_error("The shared preferences window controller is of another class");
        return *typed;
    }
    static QKTabbedPreferences& sharedPrefsWindowController() {
        return sharedPrefsWindowController<QKTabbedPreferences>();
    }
    static QString nibName() { return QStringLiteral("Preferences"); }

    QKTabbedPreferences();
    ~QKTabbedPreferences() override;

    // The window, built the first time it is asked for.
    QMainWindow* window();
    bool isWindowLoaded() const { return window_ != nullptr; }
    QWidget* contentSubview() const { return content_subview_; }
    QToolBar* toolbar() const { return toolbar_; }

    // Registers a pane; a null view is a programming error.
    void addView(QWidget* view, const QString& label, const QIcon& image);
    // The image registered under the label's name.
    void addView(QWidget* view, const QString& label);

    // The sender is not read.
    virtual void showWindow(QObject* sender = nullptr);
    void displayViewForIdentifier(const QString& identifier, bool animate);
    void toggleActivePreferenceView(QAction* item);
    // The pane after (or before) the one shown, round the end, as Ctrl+Tab and Ctrl+Page Down
    // (Ctrl+Shift+Tab and Ctrl+Page Up) choose it.
    void showNeighbourView(bool next);
    void crossFadeView(QWidget* oldView, QWidget* newView);
    // The window geometry that fits the view below the toolbar, keeping the top edge.
    QRect frameForView(QWidget* view);
    void removeOldSubviews();

    QStringList toolbarIdentifiers() const { return toolbar_identifiers_; }
    QWidget* viewForIdentifier(const QString& identifier) const {
        return toolbar_views_.value(identifier);
    }
    QAction* toolbarItemForIdentifier(const QString& identifier) const {
        return toolbar_items_.value(identifier);
    }
    // The pane now on top (the last shown).
    QWidget* currentView() const;
    bool isAnimating() const;
    QList<QObject*> topLevelObjects() const {
        QList<QObject*> objects;
        for (const QPointer<QObject>& o : qk_top_level_objects_)
            if (o)
                objects.append(o.data());
        return objects;
    }

    // Images by name (the toolkit registers "Updates").
    static void registerImage(const QString& name, const QIcon& image);
    static QIcon imageNamed(const QString& name);

protected:
    virtual void loadWindow();
    virtual void windowDidLoad() {}
    virtual void setupToolbar() {}
    // The window's title while the pane of toolbar label `label` is shown (the label itself).
    virtual QString windowTitleForPane(const QString& label) const { return label; }
    void animationDidEnd();

private:
    static QKTabbedPreferences*& shared_instance();
    void apply_fixed_geometry(const QRect& geometry);

    QMainWindow* window_ = nullptr;
    QPointer<QWidget> content_subview_;
    QToolBar* toolbar_ = nullptr;
    QActionGroup* toolbar_group_ = nullptr;
    QStringList toolbar_identifiers_;
    QHash<QString, QPointer<QWidget>> toolbar_views_;
    QHash<QString, QAction*> toolbar_items_;
    QHash<QString, QAction*> items_in_toolbar_;
    QList<QPointer<QWidget>> subviews_;
    QParallelAnimationGroup* view_animation_ = nullptr;
    // Set while the window itself checks a pane's item, which is not a choice of the user's.
    bool checking_item_ = false;
    QList<QPointer<QObject>> qk_top_level_objects_; // may be adopted by the window
};
