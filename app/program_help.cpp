/*
 * Finds the folder with the README, turns it into an HTML page in the cache folder and opens that
 * in the browser; it also builds the About box. show_help calls write_help_page, which calls
 * help_folder, and an empty string passes a failure up to show_help, which shows an alert. Both
 * message boxes open without blocking and delete themselves when closed.
 */
#include "app/program_help.h"

#include "platform/localized_string.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>

namespace ProgramHelp {

namespace {

const char* const kWebAddress = "https://www.vantler.app";

// README.md is the mark of a help folder; the pictures are not checked.
bool holds_help(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(QStringLiteral("README.md"))).isFile();
}

} // namespace

QString help_folder() {
    // A program in /usr/bin gives /usr/share/doc/vantler. This place is tried first, so an
    // installed help wins over the source tree.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/../share/doc/vantler"));
    if (holds_help(installed))
        return installed;
#ifdef VANTLER_HELP_SOURCE_DIR
    // Started from the build folder: the source tree it was built from.
    const QString source = QStringLiteral(VANTLER_HELP_SOURCE_DIR);
    if (holds_help(source))
        return source;
#endif
    return QString();
}

// The page is made anew on each call, so it follows the README that is installed now.
QString write_help_page() {
    const QString folder = help_folder();
    if (folder.isEmpty())
        return QString();
    QFile readme(QDir(folder).filePath(QStringLiteral("README.md")));
    if (!readme.open(QIODevice::ReadOnly))
        return QString();
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(readme.readAll()));
    QString html = document.toHtml();
    // The pictures are named relative to the README: the page finds them where it is installed.
    const QString base =
        QStringLiteral("<base href=\"%1\" />")
            .arg(QUrl::fromLocalFile(folder + QLatin1Char('/')).toString(QUrl::FullyEncoded));
    // The base goes right behind the six characters of "<head>", ahead of the rest of the head.
    // Its address ends in a slash because a browser drops whatever follows the last one: without
    // it, "docs/a.png" would be looked for beside the help folder instead of inside it.
    const qsizetype head = html.indexOf(QLatin1String("<head>"));
    if (head >= 0)
        html.insert(head + 6, base);
    const QString out_folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    if (!QDir().mkpath(out_folder))
        return QString();
    const QString page = out_folder + QStringLiteral("/index.html");
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an earlier page intact.
    QSaveFile out(page);
    if (!out.open(QIODevice::WriteOnly) || out.write(html.toUtf8()) < 0 || !out.commit())
        return QString();
    return page;
}

void show_help(QWidget* parent) {
    const QString page = write_help_page();
    if (!page.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        return;
    auto* alert = new QMessageBox(QMessageBox::Warning, platform::localized("Vantler Help"),
                                  platform::localized("The help could not be shown."),
                                  QMessageBox::Ok, parent);
    alert->setObjectName(QStringLiteral("help_failed_alert"));
    alert->setInformativeText(
        page.isEmpty() ? platform::localized("The help is not installed with this copy of Vantler.")
                       : platform::localized("No application is set to open web pages."));
    // open() returns at once, so the box must outlive this function and frees itself on closing.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality needs a parent to block; without one the alert blocks the whole application.
    alert->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    alert->open();
}

// The texts are escaped because they are placed in HTML. Passing them to one arg() call fills the
// places in a single pass, so a "%1" inside a translation is not taken for a place.
QString about_text() {
    const QString web = QString::fromLatin1(kWebAddress);
    return QStringLiteral("<p><b>Vantler %1</b></p><p>%2</p><p>%3</p><p>%4</p><p><a "
                          "href=\"%5\">%6</a></p>")
        .arg(QCoreApplication::applicationVersion().toHtmlEscaped(),
             platform::localized("Renames many files and folders at once.").toHtmlEscaped(),
             platform::localized("Copyright © 2026 the Vantler developers").toHtmlEscaped(),
             platform::localized("Free software under the GNU General Public License, version 3 "
                                 "or later: see Help ▸ License Agreement.")
                 .toHtmlEscaped(),
             web, QUrl(web).host());
}

void show_about(QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("about_box"));
    box->setWindowTitle(platform::localized("About Vantler"));
    box->setTextFormat(Qt::RichText);
    box->setText(about_text());
    const QIcon icon = QApplication::windowIcon();
    // Without a window icon the box is shown with no picture.
    if (!icon.isNull())
        box->setIconPixmap(icon.pixmap(64, 64));
    box->setStandardButtons(QMessageBox::Ok);
    // The web address opens in the desktop's browser.
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // This is the name Qt gives the label inside the message box. The label does not open links by
    // itself unless told to, and the check keeps the box working if no such label is found.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setOpenExternalLinks(true);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace ProgramHelp
