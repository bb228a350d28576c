#include "platform/application.h"

#include <QDebug>

#include <exception>

namespace platform {

bool deliver_guarded(const std::function<bool()>& deliver, const char* where) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        qCritical().noquote() << "Unhandled error while handling" << where << ":" << e.what();
    } catch (...) {
        qCritical().noquote() << "Unhandled error while handling" << where;
    }
    return false;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    return deliver_guarded([&] { return QApplication::notify(receiver, event); },
                           receiver ? receiver->metaObject()->className() : "an event");
}

} // namespace platform
