#pragma once
// The application object of the program: a QApplication that keeps a programming error (an
// exception) raised while an event is handled from leaving through the event loop (the error is
// logged, the program keeps running and the event counts as not handled), and that quits when
// asked without first asking every window to close: an open alert cannot hold a quit back.
#include <QApplication>

#include <functional>

namespace platform {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
};

// Runs `deliver`; an exception is logged (with `what`) and turns into false.
bool deliver_guarded(const std::function<bool()>& deliver, const char* where);

} // namespace platform
