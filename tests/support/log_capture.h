#pragma once
// Collects the log lines written while it lives (with the program's quiet categories turned on),
// so tests can check the exact lines.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& text) const;

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg);
    QtMessageHandler previous_;
};
