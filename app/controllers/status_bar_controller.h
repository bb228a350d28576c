#pragma once
// The status display of the toolbar: file count, progress texts, success and hours saved.
// (First form: the texts that adding files and rename batches show; the toolbar side grows it
// into the real status display.)
#include "app/lib/singleton.h"

#include <QObject>
#include <QString>

class StatusBarController : public QObject, public Singleton<StatusBarController> {
    Q_OBJECT
public:
    // On the main thread, waiting: shows "Adding files…".
    void adding_files_update();
    // On the main thread, waiting: while `count` is below `total`, shows "%1 out of %2 files
    // renamed" ("file" when the total is 1); at the total it shows nothing new.
    void rename_update(qint64 count, qint64 total);

    // The text the status display shows (main thread).
    QString status_text() const { return status_text_; }

Q_SIGNALS:
    void status_text_changed(const QString& text);

private:
    friend class Singleton<StatusBarController>;
    StatusBarController() = default;
    void show_status_text(const QString& text);

    QString status_text_;
};
