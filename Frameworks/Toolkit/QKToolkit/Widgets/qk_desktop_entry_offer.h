#pragma once
// Installing the program for the desktop: when no desktop entry names it, offer once (the user
// can turn the offer off) to write one in the user's applications folder, pointing at the running
// executable, so that the program shows in the desktop's menus and opens files.
#include "qk_widgets_global.h"

#include <QString>

class QMessageBox;
class QObject;

class QKTOOLKITWIDGETS_EXPORT QKDesktopEntryOffer {
public:
    // Set when the user ticked "Do not show this message again".
    inline static const QString SuppressKey = QStringLiteral("QKSuppressDesktopEntryOffer");

    // "~/.local/share/applications/<name>.desktop".
    static QString desktopEntryPath();
    // A desktop entry for the program exists for this user or system-wide.
    static bool hasDesktopEntry();
    static bool shouldOffer();
    // The program's own desktop entry (its resource "<name>.desktop", else plain fields).
    static QString entryTemplate();
    // The program's icon file found with the executable (installed or in its build folder);
    // empty when there is none.
    static QString iconPathForExecutable(const QString& executable);
    // The program's entry with Exec= running `executable` (its field codes kept) and Icon= naming
    // `icon` when one is given.
    static QString desktopEntryText(const QString& executable, const QString& icon);
    // Writes the entry (never replacing one); false with the reason in `error` on failure.
    static bool writeDesktopEntry(const QString& executable, QString* error = nullptr);

    // Shows the offer (without blocking) when it should be made; returns the alert or null.
    static QMessageBox* offer();
    // Makes the offer once no other modal dialog is shown, so it never stacks on another alert
    // (such as one shown at launch); the wait ends with `context`. Never blocks.
    static void offerWhenNoOtherAlertIsShown(QObject* context);
    // How often the wait looks again.
    static constexpr int kRecheckMs = 250;
};
