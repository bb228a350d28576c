#include "app/controllers/file_info_panel_controller.h"

#include "app/controllers/info_panel.h"
#include "app/controllers/sandbox_authenticator.h"
#include "app/lib/logging.h"
#include "app/lib/notification_names.h"
#include "app/lib/thread_helpers.h"
#include "app/models/document.h"
#include "platform/date_text.h"
#include "platform/path_names.h"
#include "platform/regular_file.h"
#include "platform/thumbnailer.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>

namespace {

std::optional<QString> date_text(const QDateTime& date) {
    if (!date.isValid())
        return std::nullopt;
    return platform::short_date_time_text(date);
}

// The icon of the file's type at the preview's size, made on the main thread: the desktop
// theme's, else the one the style draws for files and folders.
QImage file_icon(const QString& path, const QSize& size) {
    QImage image = platform::Thumbnailer::type_icon(path, size);
    if (image.isNull()) {
        const QIcon icon = QFileIconProvider().icon(QFileInfo(path));
        image = icon.pixmap(size).toImage();
    }
    if (!image.isNull() && image.size() != size)
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

FileInfoPanelController::FileInfoPanelController(Document& document, VTFileRepository& repository,
                                                 InfoPanel* panel, std::function<void()> toggle)
    : document_(document), repository_(repository), panel_(panel), toggle_(std::move(toggle)) {
    listen_for_notification(notification_names::FileSelectionChangedNotification,
                            [this](const Notification&) { file_selection_changed(); });
    repository_.addObserver(this);
    if (panel_) {
        // A picture made for a smaller preview is made again at the size it now shows.
        QPointer<FileInfoPanelController> self(this);
        panel_->set_preview_grown_handler([self, this] {
            if (!self || document_.selected_file_count() != 1)
                return;
            const VTFileWrapperPtr file = document_.selected_file();
            if (file && !shows_text_preview(*file))
                load_preview(file);
        });
    }
    file_selection_changed();
}

FileInfoPanelController::~FileInfoPanelController() {
    stop_listening_for_notifications();
    ++generation_;
    previews_.shutdown();
}

void FileInfoPanelController::toggle_info_panel() {
    if (toggle_)
        toggle_();
}

void FileInfoPanelController::filesDidUpdate(VTFileRepository&) {
    file_selection_changed();
}

void FileInfoPanelController::file_selection_changed() {
    ThreadHelpers::post_to_main_thread(this, [this] {
        if (!panel_)
            return;
        panel_->show_file_selected(document_.selected_file_count());
        // Other states leave the one-file view as it was.
        if (document_.selected_file_count() == 1)
            wire_up_file_details_for_file_wrapper(document_.selected_file());
    });
}

bool FileInfoPanelController::shows_text_preview(const VTFileWrapper& file) {
    if (!file.isTextFile())
        return false;
    QString target = file.symbolicLinkDestination();
    // A link's relative target names a place beside the link, not below the working folder.
    if (file.isSymbolicLink() && QDir::isRelativePath(target))
        target = QDir(platform::folder_of(file.filePath())).absoluteFilePath(target);
    const QFileInfo entry(target);
    return entry.exists() || entry.isSymLink();
}

QString FileInfoPanelController::text_preview(const QString& path, qint64 max_bytes) {
    // Opened without blocking and read only when it is a regular file: a pipe or a device
    // behind a text name shows nothing rather than holding the reader.
    QFile file;
    if (!platform::open_regular_file(path, file))
        return QString();
    return QString::fromUtf8(file.read(max_bytes));
}

QString FileInfoPanelController::display_file_attribute(const VTFileWrapper& file,
                                                        const std::optional<QString>& value,
                                                        const QString& field_name) {
    if (value)
        return *value;
    // Passed as an argument, never as the format: a "%" in a path is printed as it is.
    qCWarning(lcFiles, "%s",
              qUtf8Printable(QStringLiteral("Tried to display field ") + field_name +
                             QStringLiteral(" for file ") + file.filePath() +
                             QStringLiteral(", but it was nil")));
    return QString();
}

void FileInfoPanelController::wire_up_file_details_for_file_wrapper(const VTFileWrapperPtr& file) {
    if (!file)
        return;
    // This file's new name is current once every missing or stale one of the list is.
    repository_.refreshNewNames();

    SandboxAuthenticator::instance().startAccessingURL(file->URL());
    load_preview(file);
    SandboxAuthenticator::instance().stopAccessingURL(file->URL());

    using Field = InfoPanel::Field;
    const VTFileWrapper& f = *file;
    panel_->set_field(Field::current_name,
                      display_file_attribute(f, f.name(), QStringLiteral("name")));
    panel_->set_field(Field::new_name, display_file_attribute(f, f.destinationName(),
                                                              QStringLiteral("destinationName")));
    panel_->set_field(Field::kind, display_file_attribute(f, f.kind(), QStringLiteral("kind")));
    panel_->set_field(Field::size,
                      display_file_attribute(f, f.fileSize(), QStringLiteral("fileSize")));
    panel_->set_field(Field::path,
                      display_file_attribute(f, f.filePath(), QStringLiteral("filePath")));
    panel_->set_field(
        Field::created,
        display_file_attribute(
            f, date_text(f.fileCreated()),
            QStringLiteral("date_formatter.stringFromDate(file_wrapper.fileCreated)")));
    panel_->set_field(
        Field::modified,
        display_file_attribute(
            f, date_text(f.lastModified()),
            QStringLiteral("date_formatter.stringFromDate(file_wrapper.lastModified)")));
}

void FileInfoPanelController::load_preview(const VTFileWrapperPtr& file) {
    const quint64 generation = ++generation_;
    const QString path = file->filePath();
    const bool text = shows_text_preview(*file);
    // Until the preview is read the panel shows none, never the previous file's.
    if (text) {
        panel_->select_preview_tab(TEXT_FILE_TAB);
        panel_->set_preview_text(QString());
    } else {
        panel_->select_preview_tab(IMAGE_FILE_TAB);
        panel_->set_preview_image(QImage());
    }
    // The picture is made at the size the preview shows it.
    const QSize size = text ? QSize() : panel_->preview_image_pixel_size();
    QPointer<FileInfoPanelController> self(this);
    previews_.launch([self, this, generation, path, text, size] {
        if (generation != generation_.load())
            return;
        QString preview_text;
        QImage preview_image;
        if (text)
            preview_text = text_preview(path);
        else
            preview_image =
                platform::Thumbnailer::image_with_preview_of_file_at_path(path, size, false);
        ThreadHelpers::post_to_main_thread(
            nullptr, ThreadHelpers::OnMainThread::later,
            [self, this, generation, path, text, size, preview_text, preview_image] {
                if (!self || generation != generation_.load() || !panel_)
                    return;
                if (text) {
                    panel_->set_preview_text(preview_text);
                } else {
                    panel_->set_preview_image(preview_image.isNull() ? file_icon(path, size)
                                                                     : preview_image);
                }
                Q_EMIT preview_shown();
            });
    });
}
