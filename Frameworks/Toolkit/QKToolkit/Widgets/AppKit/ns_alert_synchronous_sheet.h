#pragma once
// Alerts whose answer is the index of the pressed button: 1000 for the first button added,
// 1001 for the second, and so on. A synchronous sheet is shown window-modal on a window and
// returns only when one of the alert's buttons has been pressed.
#include "qk_widgets_global.h"

#include <QString>

class QAbstractButton;
class QMessageBox;
class QPushButton;
class QWidget;

namespace NSAlert {

inline constexpr int NSAlertFirstButtonReturn = 1000;
inline constexpr int NSAlertSecondButtonReturn = 1001;
inline constexpr int NSAlertThirdButtonReturn = 1002;

// Adds a button in order: the first one is the default (Return), one titled "Cancel" answers
// Escape. The order of adding fixes the return codes, whatever the visual layout.
QKTOOLKITWIDGETS_EXPORT QPushButton* addButtonWithTitle(QMessageBox& alert, const QString& title);
// The button's index among the alert's buttons in the order they were added; -1 when not one.
QKTOOLKITWIDGETS_EXPORT int indexOfButton(const QMessageBox& alert, const QAbstractButton* button);

// Shows the alert as a sheet on the window (application-modal without one) and waits for a
// button; the check box, if any, is left alone. Runs on the main thread (the call hops there and
// waits when made elsewhere).
QKTOOLKITWIDGETS_EXPORT int runModalSheetForWindow(QMessageBox& alert, QWidget* window);
// The same on the application's main window.
QKTOOLKITWIDGETS_EXPORT int runModalSheet(QMessageBox& alert);
// Application-modal, without a window.
QKTOOLKITWIDGETS_EXPORT int runModal(QMessageBox& alert);

// The program's main window: the first visible main window, else the active window.
QKTOOLKITWIDGETS_EXPORT QWidget* mainWindow();

} // namespace NSAlert
