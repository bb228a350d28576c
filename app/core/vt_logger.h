#pragma once
#include "app/lib/notification_names.h"
// The rename log: one line per change a batch (or its undo and redo) makes on disk, appended to a
// plain UTF-8 text file whose location the user can choose. Off unless "WriteLog" is on.
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>

class VTLogger : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
public:
    inline static const QString VTEnableLoggingKey = QStringLiteral("WriteLog");
    inline static const QString VTLogFileBookmarkKey = QStringLiteral("VTLogFileBookmarkKey");
    inline static const QString& VTLoggerURLDidFailNotification =
        notification_names::VTLoggerURLDidFailNotification;

    // The one logger; made on first use, which registers the default location (its file is made
    // only once logging is on).
    static VTLogger& sharedLogger();
    // A separate logger for tests, set up exactly as the shared one is.
    static std::unique_ptr<VTLogger> make_for_testing();

    ~VTLogger() override;
    VTLogger(const VTLogger&) = delete;
    VTLogger& operator=(const VTLogger&) = delete;

    // Opens the log file for appending (called once launching has finished); while logging is
    // off it waits until logging is switched on.
    void startup();
    // The stored location; an empty URL (after posting VTLoggerURLDidFail) when it no longer
    // resolves.
    QUrl URL();
    // Makes `url` the log's location and reopens the file there; changes nothing (and answers
    // false) when no file can be made there.
    bool setURL(const QUrl& url);
    void revertToDefaultURL();
    // The stored location's file name, read without resolving it.
    QString basename() const;

    bool isEnabled() const;
    void setEnabled(bool enabled);

    // Appends `line` and a line feed in one write when logging is on.
    void log(const QString& line);

    bool is_open_for_testing() const;
    static QUrl defaultURL();

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    VTLogger();
    static QByteArray createBookmarkAtURL(const QUrl& url);
    static bool createEmptyFileAtURLIfNotExists(const QUrl& url);
    void registerDefaultURL();
    void openLogFile();
    void closeLogFile();

    mutable std::mutex mutex_;
    int logFileHandle_ = -1;
};
