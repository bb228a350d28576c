/*
 * Shows files in the desktop's file manager over D-Bus and opens files with their default
 * application. A reveal sends the encoded URLs with an activation token built from the last noted
 * input time, and falls back to opening the first item's folder when the bus or the call fails. If
 * a test recorder is set, it takes both kinds of request and the desktop is not contacted. The
 * recorder, service name, bus address and input time are process-wide state.
 */
#include "platform/workspace.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <atomic>
#include <limits>

namespace platform {

namespace {
// Holds the caller's pointer and not a copy, so the recorder must stay alive until another one or
// nullptr is set.
std::atomic<const Workspace::Recorder*> g_recorder{nullptr};

QString& file_manager_service() {
    static QString service;
    return service;
}

QString& file_manager_bus_address() {
    static QString address;
    return address;
}

std::atomic<quint64> g_user_time{0};

// A file manager started on demand may take long to answer: it is waited for as long as it
// takes. Opening the folder as well after a while would show a second window, with nothing
// selected, once it answers.
constexpr int kWaitWithoutEnd = std::numeric_limits<int>::max();

QDBusConnection file_manager_bus() {
    const QString address = file_manager_bus_address();
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, QStringLiteral("vantler-workspace-test-bus"));
}

// For "/tmp/a/b.txt" this opens "/tmp/a", with nothing selected. `done` may be empty.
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

void Workspace::set_file_manager_service_for_testing(const QString& service,
                                                     const QString& bus_address) {
    file_manager_service() = service;
    // Connections are kept under their name, so the one to the old address has to be dropped
    // before the same name can serve a new address.
    if (bus_address != file_manager_bus_address() && !file_manager_bus_address().isEmpty())
        QDBusConnection::disconnectFromBus(QStringLiteral("vantler-workspace-test-bus"));
    file_manager_bus_address() = bus_address;
}

void Workspace::note_user_input_time(quint64 timestamp) {
    // An event without a time must not erase the last known one, since 0 means that none was seen.
    if (timestamp != 0)
        g_user_time.store(timestamp, std::memory_order_relaxed);
}

// On "xcb", process 42 at time 1000 with user time 777 gives an ID ending in "-42-1000_TIME777";
// with user time 0 it ends in "-42-1000". Other platforms get an empty string.
QString Workspace::activation_token_for(const QString& platform_name, qint64 pid, qint64 now_ms,
                                        quint64 user_time) {
    if (platform_name != QLatin1String("xcb"))
        return QString();
    QString id = QStringLiteral("vantler-%1-%2").arg(pid).arg(now_ms);
    // Without the time of an input event the window manager decides by itself.
    if (user_time != 0)
        id += QStringLiteral("_TIME%1").arg(user_time);
    return id;
}

QString Workspace::activation_token() {
    return activation_token_for(QGuiApplication::platformName(), QCoreApplication::applicationPid(),
                                QDateTime::currentMSecsSinceEpoch(),
                                g_user_time.load(std::memory_order_relaxed));
}

// `done` runs before this returns when a recorder is set, the list is empty or the bus is not
// connected. Otherwise it runs later from the event loop, so callers must cope with both.
void Workspace::activate_file_viewer_selecting(const QList<QUrl>& urls,
                                               std::function<void(bool shown)> done) {
    if (const Recorder* r = g_recorder.load()) {
        if (r->reveal)
            r->reveal(urls);
        // An empty list counts as shown here too, as it does without a recorder.
        if (done)
            done(urls.isEmpty() || r->revealed);
        return;
    }
    if (urls.isEmpty()) {
        if (done)
            done(true);
        return;
    }
    // URLs travel percent-encoded, so a space in a file name is sent as %20.
    QStringList uris;
    for (const QUrl& url : urls)
        uris << QString::fromUtf8(url.toEncoded());
    // Only the bus name can be replaced; the object path and interface stay the same.
    const QString service = file_manager_service().isEmpty()
                                ? QStringLiteral("org.freedesktop.FileManager1")
                                : file_manager_service();
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes two arguments, the URIs and a startup ID, so the token is sent even when it
    // is empty.
    call << uris << activation_token();
    QDBusConnection bus = file_manager_bus();
    const QUrl first = urls.first();
    if (!bus.isConnected()) {
        open_folder_of(first, done);
        return;
    }
    // Asked without waiting: the window goes on drawing while a file manager starts. Only a
    // failed call (no file manager on the bus, an error it answers, one that quits without an
    // answer) opens the folder instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kWaitWithoutEnd),
                                                QCoreApplication::instance());
    // The watcher belongs to the application object, so it outlives this function while the reply
    // is pending. The lambda holds its own copy of the first URL, because the caller's list may be
    // gone by then.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, first, done = std::move(done)] {
                         // Deleted later and not at once, because this code runs inside the
                         // watcher's own signal and still reads its error below.
                         watcher->deleteLater();
                         if (watcher->isError()) {
                             qCInfo(lcPlatform).noquote()
                                 << "The file manager did not show the items:"
                                 << watcher->error().name() << watcher->error().message();
                             open_folder_of(first, done);
                         } else if (done)
                             done(true);
                     });
}

// A recorder without an `open` function answers false, and the desktop is still not asked.
bool Workspace::open_file(const QString& path) {
    if (const Recorder* r = g_recorder.load())
        return r->open ? r->open(path) : false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
