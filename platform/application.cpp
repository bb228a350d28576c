#include "platform/application.h"

#include "platform/logging.h"
#include "platform/readable_style.h"
#include "platform/workspace.h"

#include <QDebug>
#include <QEvent>
#include <QInputEvent>

#include <exception>

namespace platform {

bool deliver_guarded(const std::function<bool()>& deliver, const char* where) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        qCCritical(lcPlatform).noquote()
            << "Unhandled error while handling" << where << ":" << e.what();
    } catch (...) {
        qCCritical(lcPlatform).noquote() << "Unhandled error while handling" << where;
    }
    return false;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    install_readable_style();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // The time of the user's last input event goes with the windows others are asked to show.
    if (event && event->isInputEvent())
        Workspace::note_user_input_time(static_cast<QInputEvent*>(event)->timestamp());
    return deliver_guarded([&] { return QApplication::notify(receiver, event); },
                           receiver ? receiver->metaObject()->className() : "an event");
}

bool Application::event(QEvent* event) {
    if (event->type() == QEvent::Quit) {
        // Leaves the event loop at once; aboutToQuit still follows as on every quit.
        QCoreApplication::exit(0);
        return true;
    }
    return QApplication::event(event);
}

} // namespace platform
