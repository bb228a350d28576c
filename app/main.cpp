// Vantler: renames many files and folders at once.
#include "app/layouts/window_layout.h"
#include "app/lib/unix_signal_quit.h"
#include "qk_toolkit.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantler"));
    QApplication::setQuitOnLastWindowClosed(true);
    if (!QKToolkit::is_loaded())
        return 1;
    install_unix_signal_quit();

    QMainWindow* window = WindowLayout::instance().view();
    window->show();
    return app.exec();
}
