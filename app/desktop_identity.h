#pragma once
// How the program shows itself to the desktop: the name of its desktop entry (which the desktop
// uses to find its icon and to group its windows) and the application icon of every window.
#include <QIcon>
#include <QString>

class DesktopIdentity {
public:
    DesktopIdentity() = delete;

    // The base name of the installed "vantler.desktop" and of the icon "vantler.svg".
    inline static const QString DesktopFileName = QStringLiteral("vantler");

    // Sets the desktop file name and the window icon of the application; called once at start.
    static void install();
    // The icon of the desktop's theme when installed there, else the one the program carries.
    static QIcon application_icon();
};
