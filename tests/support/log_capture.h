#pragma once
// Collects the log lines written while it lives (with the program's quiet categories turned on),
// so tests can check the exact lines. A capture made while another lives takes the lines until
// it ends.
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
    QStringList* outer_lines_ = nullptr;
};
