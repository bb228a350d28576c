#pragma once
// Helpers shared by the tests.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <functional>

namespace test_env {

// The private home folder the test program runs in.
QString home();
void set_home(const QString& path);

// Runs the main event loop until the condition holds or the timeout passes; returns the condition.
bool spin_until(const std::function<bool()>& condition, int timeout_ms = 5000);

// Runs pending events of the main thread once.
void spin_events();

} // namespace test_env
