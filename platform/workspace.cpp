#include "platform/workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

#include <atomic>

namespace platform {

namespace {
std::atomic<const Workspace::Recorder*> g_recorder{nullptr};
}

void Workspace::set_recorder_for_testing(const Recorder* recorder) {
    g_recorder.store(recorder);
}

void Workspace::activate_file_viewer_selecting(const QList<QUrl>& urls) {
    if (const Recorder* r = g_recorder.load()) {
        if (r->reveal)
            r->reveal(urls);
        return;
    }
    if (urls.isEmpty())
        return;
    QStringList uris;
    for (const QUrl& url : urls)
        uris << QString::fromUtf8(url.toEncoded());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFileInfo(urls.first().toLocalFile()).path()));
}

bool Workspace::open_file(const QString& path) {
    if (const Recorder* r = g_recorder.load())
        return r->open ? r->open(path) : false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
