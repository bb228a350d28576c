#pragma once
#include "app/lib/notification_names.h"
// The rename log: one line per change a batch (or its undo and redo) makes on disk, appended to a
// plain UTF-8 text file whose location the user can choose. Off unless "WriteLog" is on.
//
// Lines logged on the main thread (undo and redo) are written at once. Lines of a batch, on its
// thread, go to a writer thread of the logger's own, which writes whatever has come, whole lines
// in order, with one write call at most kWriteInterval after the first of them: a batch is not
// held up by a write for every rename, and what a crash could lose is the lines of that moment.
// flush() (at the end of every batch) waits until everything handed over is written.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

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

    // Appends `line` and a line feed when logging is on (see above for when it is written).
    void log(const QString& line);
    // The same for a line already in UTF-8, without its line feed.
    void log_utf8(QByteArrayView line);
    // Returns once every line logged so far is written.
    void flush();

    // While a batch runs, its lines go through the room its journal keeps for them (`spool`),
    // so that lines not yet written when the process is killed are written at the next start.
    // Set and cleared by the batch's thread; clearing waits until the room is written out.
    void set_spool(struct VTLogSpool* spool);
    // The open log file's path; empty while no file is open.
    QString open_path() const;

    // Lines that could not be written (a full disk, a removed volume): how many and why (the
    // errno of the first failed write). Answered once: the count starts again afterwards.
    struct WriteFailure {
        int error = 0;
        quint64 lines = 0;
    };
    std::optional<WriteFailure> take_write_failure();

    // The RENAME line of a rename from `from` to `to`, without its line feed, in UTF-8, appended
    // to `line`, each path quoted as append_quoted does.
    static void append_rename_line(QByteArray& line, const QString& from, const QString& to);
    // The line of a folder the batch made or removed: `verb` ("CREATE FOLDER", "REMOVE FOLDER")
    // and the quoted path, escaped as in a RENAME line.
    static QByteArray folder_line(const char* verb, const QString& path);
    // The one escaper of the log: `text` in UTF-8 between double quotes, appended to `line`.
    // A double quote and a backslash get a backslash before them; a line feed, a carriage return
    // and a tab are written \n, \r and \t; every other control character and the characters
    // that change how a name reads without being seen (direction overrides and isolates, marks,
    // line and paragraph separators) are written \uXXXX. So a record is always one line, and
    // ordinary names read exactly as they are.
    static void append_quoted(QByteArray& line, const QString& text);
    // The reader of the same: the quoted text that starts at `at` in `line`, `at` moved past its
    // closing quote; nothing when there is none there or it is not escaped as above.
    static std::optional<QString> read_quoted(QByteArrayView line, qsizetype& at);
    // The two paths of a RENAME line; nothing when `line` is not one.
    static std::optional<std::pair<QString, QString>> read_rename_line(QByteArrayView line);

    static constexpr std::chrono::milliseconds kWriteInterval{2};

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
    // With the lock held: writes `bytes` to the open file; waits until the writer has written
    // what it holds.
    void write_locked(const QByteArray& bytes);
    // Answers 0, or the errno of the write that failed; the failure is counted.
    int write_all(int fd, QByteArrayView bytes);
    bool has_spooled_locked() const;
    void drain_locked(std::unique_lock<std::mutex>& lock);
    void run_writer();

    // isEnabled's answer and the settings' generation it was read at (generation * 2 + answer):
    // a batch asks for every line, and the settings change seldom.
    mutable std::atomic<quint64> enabled_cache_{~quint64(0)};

    mutable std::mutex mutex_;
    int logFileHandle_ = -1;
    // Lines handed over and not yet written, and the writer's state; all under mutex_.
    QByteArray pending_;
    bool writing_ = false;
    bool writer_idle_ = false;
    bool write_now_ = false;
    bool stopping_ = false;
    struct VTLogSpool* spool_ = nullptr;
    // Lines appended to pending_ because the spool had no room left: later ones follow them.
    bool spool_full_ = false;
    QString open_path_;
    // Counted write failures (under mutex_).
    int failure_error_ = 0;
    quint64 lost_lines_ = 0;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::thread writer_;
};
