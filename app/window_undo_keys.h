#pragma once
// The main window has one history, its undo manager's: a text field of the window keeps none of
// its own in front of it. Its undo and redo keys, and the Undo and Redo of its own context menu,
// are the Edit menu's items; fields of other windows (the preferences, a dialog) keep theirs.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QLineEdit;
class QPoint;
class QWidget;

class WindowUndoKeys : public QObject {
    Q_OBJECT
public:
    // What a menu item's action ("undo:", "redo:") does where the focus is: the main menu's.
    using PerformAction = std::function<void(const QString& action)>;

    // Watches every widget of the program (an event filter on the application); `undo` and
    // `redo` are the Edit menu's items, whose actions `perform` carries out.
    WindowUndoKeys(QAction* undo, QAction* redo, PerformAction perform, QObject* parent = nullptr);
    ~WindowUndoKeys() override;

    // Whether `widget` is the main window or lies in it.
    static bool in_main_window(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_field_menu(QLineEdit* field, const QPoint& at);

    QPointer<QAction> undo_;
    QPointer<QAction> redo_;
    PerformAction perform_;
};
