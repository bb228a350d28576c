#include "app/desktop_identity.h"

#include <QGuiApplication>

void DesktopIdentity::install() {
    // The entry and the icon live in the program's resources (a static library's resources are
    // registered by hand).
    Q_INIT_RESOURCE(desktop);
    QGuiApplication::setDesktopFileName(DesktopFileName);
    QGuiApplication::setWindowIcon(application_icon());
}

QIcon DesktopIdentity::application_icon() {
    return QIcon::fromTheme(DesktopFileName,
                            QIcon(QStringLiteral(":/") + DesktopFileName + QStringLiteral(".svg")));
}
