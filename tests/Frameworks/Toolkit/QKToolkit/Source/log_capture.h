/*
 * The constructor installs a Qt message handler and the destructor puts the previous one back; the
 * static handler finds the live instance through current(), and a mutex guards its lines.
 */
#pragma once
// Collects the log lines written while it lives (on any thread), with the program's quiet
// categories turned on.
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Keep one instance alive at a time: current() holds a single pointer, which the destructor
// clears.
class LogCapture {
public:
    LogCapture() {
        // Set before the handler is installed, so that the first message already finds its
        // instance.
        current() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("vantler.*=true"));
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        current() = nullptr;
    }
    QStringList lines() const {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    int count_containing(const QString& text) const {
        int n = 0;
        // lines() returns a copy taken under the lock, so the search runs without holding it.
        for (const QString& line : lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    void clear() {
        QMutexLocker lock(&mutex_);
        lines_.clear();
    }

private:
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }
    // Keeps the text alone and does not pass messages on to the previous handler.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (LogCapture* c = current()) {
            QMutexLocker lock(&c->mutex_);
            c->lines_.append(message);
        }
    }
    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};
