#include "platform/workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

#include <atomic>

namespace platform {

namespace {
std::atomic<const Workspace::Recorder*> g_recorder{nullptr};

QString& file_manager_service() {
    static QString service;
    return service;
}

// A file manager started on demand takes a moment to answer; one that does not answer in this
// time is taken as none.
constexpr int kFileManagerTimeoutMs = 5000;

void open_folder_of(const QUrl& item, const std::function<void(bool)>& done) {
    const bool opened =
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(item.toLocalFile()).path()));
    if (done)
        done(opened);
}
} // namespace

void Workspace::set_recorder_for_testing(const Recorder* recorder) {
    g_recorder.store(recorder);
}

void Workspace::set_file_manager_service_for_testing(const QString& service) {
    file_manager_service() = service;
}

void Workspace::activate_file_viewer_selecting(const QList<QUrl>& urls,
                                               std::function<void(bool shown)> done) {
    if (const Recorder* r = g_recorder.load()) {
        if (r->reveal)
            r->reveal(urls);
        if (done)
            done(urls.isEmpty() || r->revealed);
        return;
    }
    if (urls.isEmpty()) {
        if (done)
            done(true);
        return;
    }
    QStringList uris;
    for (const QUrl& url : urls)
        uris << QString::fromUtf8(url.toEncoded());
    const QString service = file_manager_service().isEmpty()
                                ? QStringLiteral("org.freedesktop.FileManager1")
                                : file_manager_service();
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QUrl first = urls.first();
    if (!bus.isConnected()) {
        open_folder_of(first, done);
        return;
    }
    // Asked without waiting: the window goes on drawing while a file manager starts.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, first, done = std::move(done)] {
                         watcher->deleteLater();
                         if (watcher->isError())
                             open_folder_of(first, done);
                         else if (done)
                             done(true);
                     });
}

bool Workspace::open_file(const QString& path) {
    if (const Recorder* r = g_recorder.load())
        return r->open ? r->open(path) : false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
