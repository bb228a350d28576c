/*
 * Shows a message box on a window and holds the caller in a nested event loop until a button is
 * pressed. Each button added here carries its index as a property, and the answer is 1000 plus
 * that index. The other run functions funnel into runModalSheetForWindow, which moves the work to
 * the main thread when needed.
 */
#include "AppKit/ns_alert_synchronous_sheet.h"

#include "platform/main_thread.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

const char* const kIndexProperty = "qk_alert_button_index";

int run_on_this_thread(QMessageBox& alert, QWidget* window) {
    // A sheet belongs to its window while it is shown; the alert's own parent comes back after.
    QPointer<QWidget> own_parent = alert.parentWidget();
    // setParent replaces the window flags as well, so they are saved here and handed back together
    // with the parent.
    const Qt::WindowFlags own_flags = alert.windowFlags();
    const bool adopted = window && own_parent != window;
    if (adopted)
        alert.setParent(window, own_flags | Qt::Sheet);
    alert.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);

    QEventLoop loop;
    int code = -1;
    const auto clicked =
        QObject::connect(&alert, &QMessageBox::buttonClicked, &loop, [&](QAbstractButton* button) {
            const int index = NSAlert::indexOfButton(alert, button);
            if (index < 0)
                return;
            // The second button added has index 1 and gives 1000 + 1 = 1001.
            code = NSAlert::NSAlertFirstButtonReturn + index;
            loop.quit();
        });
    // open() returns at once; the waiting is done by the loop, and the click is connected
    // beforehand.
    alert.open();
    // Only a button ends the loop, or the application quitting (then the answer is -1).
    loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(clicked);
    alert.hide();
    if (adopted)
        alert.setParent(own_parent, own_flags);
    return code;
}

} // namespace

namespace NSAlert {

QPushButton* addButtonWithTitle(QMessageBox& alert, const QString& title) {
    // Counted before the button is added, so the first one gets 0.
    const int index = int(alert.buttons().size());
    QPushButton* button = alert.addButton(title, QMessageBox::AcceptRole);
    button->setProperty(kIndexProperty, index);
    if (index == 0)
        alert.setDefaultButton(button);
    if (title == QCoreApplication::translate("NSAlert", "Cancel") ||
        title == QStringLiteral("Cancel"))
        alert.setEscapeButton(button);
    return button;
}

int indexOfButton(const QMessageBox& alert, const QAbstractButton* button) {
    if (!button)
        return -1;
    const QVariant tagged = button->property(kIndexProperty);
    if (tagged.isValid())
        return tagged.toInt();
    // A button added to the box directly has no tag, so its place in the box's own list stands in.
    const QList<QAbstractButton*> buttons = alert.buttons();
    return int(buttons.indexOf(const_cast<QAbstractButton*>(button)));
}

int runModalSheetForWindow(QMessageBox& alert, QWidget* window) {
    if (platform::is_main_thread())
        return run_on_this_thread(alert, window);
    int code = -1;
    // If the window is destroyed before the main thread gets to the call, this reads null and the
    // alert runs without a window. The reference captures hold because the call waits.
    QPointer<QWidget> target(window);
    platform::run_on_main_thread([&] { code = run_on_this_thread(alert, target.data()); }, true);
    return code;
}

int runModalSheet(QMessageBox& alert) {
    return runModalSheetForWindow(alert, mainWindow());
}

int runModal(QMessageBox& alert) {
    return runModalSheetForWindow(alert, nullptr);
}

QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    }
    // This may be null as well; runModalSheet then shows the alert without a window.
    return QApplication::activeWindow();
}

} // namespace NSAlert
