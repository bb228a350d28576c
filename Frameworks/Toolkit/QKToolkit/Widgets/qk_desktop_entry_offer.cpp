/*
 * Offers to add the running program to the desktop's applications and writes the entry file when
 * the user agrees. offerWhenNoOtherAlertIsShown() waits on a timer while a modal dialog is up,
 * then offer() opens a non-blocking alert whose button handler calls writeDesktopEntry(). The text
 * comes from entryTemplate(), with the Exec and Icon lines rewritten by desktopEntryText() for
 * this executable. The file name, the resource name and the icon name all derive from the
 * lower-cased program name, so they must change together. shouldOffer() is asked before waiting
 * and again before showing, because the answer can change in between.
 */
#include "qk_desktop_entry_offer.h"

#include "AppKit/ns_alert_synchronous_sheet.h"
#include "platform/user_defaults.h"
#include "qk_app_info.h"
#include "qk_log.h"
#include "qk_main_bundle.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString tr_offer(const char* text) {
    return QCoreApplication::translate("QKDesktopEntryOffer", text);
}

// A program named "Foo" gets "foo.desktop"; its base name "foo" also finds the template resource
// and the icon.
QString entry_file_name() {
    return QKAppInfo::sharedInfo().name().toLower() + QStringLiteral(".desktop");
}

// A string value of the file: a backslash and a line break are escaped.
QString string_value(const QString& text) {
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

// One argument of an Exec line: quoted, with the characters the format reserves escaped, then
// escaped once more as a string value of the file.
QString exec_argument(const QString& path) {
    // Two layers of escaping, in this order: /opt/a$b becomes "/opt/a\$b" with its quotes, and
    // string_value() then doubles the backslash to give "/opt/a\\$b". A reader undoes them in the
    // opposite order.
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // A percent sign starts a field code in an Exec line, so a literal one is doubled.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return string_value(quoted);
}

// A line break inside a value would end it and start a new line of the entry, so breaks become
// spaces.
QString single_line(QString s) {
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

} // namespace

QString QKDesktopEntryOffer::desktopEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
           QLatin1Char('/') + entry_file_name();
}

bool QKDesktopEntryOffer::hasDesktopEntry() {
    // The user's own file is checked first; locate() then searches all the standard application
    // folders, the system-wide ones included.
    if (QFileInfo::exists(desktopEntryPath()))
        return true;
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry_file_name())
                .isEmpty();
}

bool QKDesktopEntryOffer::shouldOffer() {
    return !platform::UserDefaults::standard().bool_for_key(SuppressKey) && !hasDesktopEntry();
}

QString QKDesktopEntryOffer::entryTemplate() {
    const QString resource = QKMainBundle::pathForResource(
        QFileInfo(entry_file_name()).completeBaseName(), QStringLiteral("desktop"));
    // A missing resource and one that cannot be opened both lead to the plain fields below. There
    // the three values are put in together, and %F survives because it is no numbered marker.
    if (!resource.isEmpty()) {
        QFile file(resource);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    // A program that carries no entry of its own gets the plain fields.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=%2\n"
                          "Exec=%3 %F\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "Categories=Utility;FileTools;\n")
        .arg(single_line(QKAppInfo::sharedInfo().name()),
             single_line(tr_offer("Rename many files and folders at once")),
             QFileInfo(entry_file_name()).completeBaseName());
}

// For /usr/bin/foo the first candidate is /usr/share/icons/hicolor/scalable/apps/foo.svg and the
// second /usr/bin/foo.svg. The canonical path removes the ".." and resolves links, so the entry
// holds a plain absolute path.
QString QKDesktopEntryOffer::iconPathForExecutable(const QString& executable) {
    const QString dir = QFileInfo(executable).absolutePath();
    const QString icon = QFileInfo(entry_file_name()).completeBaseName() + QStringLiteral(".svg");
    // Installed under a prefix, then beside the program in its build folder.
    for (const QString& candidate :
         {dir + QStringLiteral("/../share/icons/hicolor/scalable/apps/") + icon,
          dir + QLatin1Char('/') + icon}) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QString();
}

QString QKDesktopEntryOffer::desktopEntryText(const QString& executable, const QString& icon) {
    // The program's own entry, with the program and the icon that are running here.
    QStringList lines = entryTemplate().split(QLatin1Char('\n'));
    // Lines other than Exec= and Icon= pass through untouched, and splitting and joining on the
    // same character keeps a final line break.
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("Exec="))) {
            // The field codes after the program word stay (the files opened with it).
            const QString value = line.mid(5).trimmed();
            // In "foo %F" the space is at index 3, so codes is " %F" with its leading space, ready
            // to follow the quoted path. A value without a space has no codes.
            const qsizetype space = value.indexOf(QLatin1Char(' '));
            const QString codes = space < 0 ? QString() : value.mid(space);
            line = QStringLiteral("Exec=") + exec_argument(executable) + codes;
        } else if (line.startsWith(QLatin1String("Icon=")) && !icon.isEmpty()) {
            // Without an icon file the template's own Icon line stays.
            line = QStringLiteral("Icon=") + string_value(icon);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool QKDesktopEntryOffer::writeDesktopEntry(const QString& executable, QString* error) {
    const QString path = desktopEntryPath();
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = tr_offer("The folder %1 cannot be made.").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // Made exclusively: an entry that appeared meanwhile is kept.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // An entry that already exists ends up here too, with the system's text for that error as the
    // reason.
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QByteArray text =
        desktopEntryText(executable, iconPathForExecutable(executable)).toUtf8();
    qsizetype written = 0;
    // write() may take fewer bytes than asked for, so the loop goes on from where it stopped; a
    // call interrupted by a signal is simply repeated.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The reason is read before close() and unlink(), which may change errno. Removing the
            // file cannot hit someone else's entry by this open, since O_EXCL means it was created
            // here; a half-written entry would otherwise count as present and stop later offers.
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(native.constData());
            return false;
        }
        written += n;
    }
    ::close(fd);
    return true;
}

QMessageBox* QKDesktopEntryOffer::offer() {
    if (!shouldOffer())
        return nullptr;
    const QString name = QKAppInfo::sharedInfo().name();
    auto* alert = new QMessageBox(NSAlert::mainWindow());
    // The alert deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(QStringLiteral("QKDesktopEntryOffer"));
    alert->setText(tr_offer("Add %1 to your applications?").arg(name));
    alert->setInformativeText(tr_offer("%1 can add itself to your desktop\u2019s applications, so "
                                       "that you can start it from there and open "
                                       "files and folders with it.")
                                  .arg(name));
    QPushButton* add = NSAlert::addButtonWithTitle(*alert, tr_offer("Add to Applications"));
    NSAlert::addButtonWithTitle(*alert, tr_offer("Not Now"));
    auto* suppress =
        new QCheckBox(QCoreApplication::translate("NSAlert", "Do not show this message again"));
    alert->setCheckBox(suppress);
    // The handler runs after offer() has returned. With the alert as the receiver, the captured
    // pointers are used no longer than the alert lives.
    QObject::connect(
        alert, &QMessageBox::buttonClicked, alert, [alert, add, suppress](QAbstractButton* button) {
            // The tick counts whichever button was pressed, so it is stored before the test for
            // the add button.
            if (suppress->isChecked())
                platform::UserDefaults::standard().set_bool(SuppressKey, true);
            if (button != add)
                return;
            QString error;
            if (!writeDesktopEntry(QCoreApplication::applicationFilePath(), &error)) {
                qCWarning(lcToolkit).noquote()
                    << QStringLiteral("Could not write the desktop entry %1: %2")
                           .arg(desktopEntryPath(), error);
                // Parented to the alert's parent and not to the alert, which is closing and would
                // take the message with it.
                auto* failed = new QMessageBox(QMessageBox::Warning,
                                               tr_offer("The application could not be added."),
                                               error, QMessageBox::Ok, alert->parentWidget());
                failed->setAttribute(Qt::WA_DeleteOnClose);
                failed->open();
            }
        });
    alert->open();
    return alert;
}

void QKDesktopEntryOffer::offerWhenNoOtherAlertIsShown(QObject* context) {
    // Saves starting a timer when there is nothing to offer.
    if (!shouldOffer())
        return;
    if (!QApplication::activeModalWidget()) {
        offer();
        return;
    }
    // Another dialog is up: look again a little later rather than stacking on it. A timer (not
    // a nested loop) keeps quitting free while the wait lasts.
    auto* timer = new QTimer(context);
    timer->setInterval(kRecheckMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (QApplication::activeModalWidget())
            return;
        // deleteLater() takes effect back in the event loop; stopping first keeps the timer from
        // firing again until then.
        timer->stop();
        timer->deleteLater();
        // The user may have gained an entry or turned the offer off during the wait.
        if (shouldOffer())
            offer();
    });
    timer->start();
}
