#include "support/log_capture.h"

#include <QLoggingCategory>

namespace {
std::mutex g_mutex;
QStringList* g_lines = nullptr;
} // namespace

LogCapture::LogCapture() {
    std::lock_guard lock(g_mutex);
    // A capture inside another hears the lines until it ends; the outer one hears the rest.
    outer_lines_ = g_lines;
    g_lines = new QStringList();
    // The program's categories are quiet by default; a capture hears all of them.
    QLoggingCategory::setFilterRules(QStringLiteral("vantler.*=true"));
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
    if (!outer_lines_)
        QLoggingCategory::setFilterRules(QString());
    std::lock_guard lock(g_mutex);
    delete g_lines;
    g_lines = outer_lines_;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& msg) {
    std::lock_guard lock(g_mutex);
    if (g_lines)
        g_lines->append(msg);
}

QStringList LogCapture::lines() const {
    std::lock_guard lock(g_mutex);
    return g_lines ? *g_lines : QStringList();
}

bool LogCapture::contains(const QString& text) const {
    for (const QString& l : lines())
        if (l.contains(text))
            return true;
    return false;
}
