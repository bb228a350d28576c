#include "app/views/file_well_view.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

FileWellView::FileWellView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
}

bool FileWellView::registered_type(const QMimeData* data) {
    return data && data->hasFormat(QStringLiteral("text/uri-list"));
}

std::optional<QStringList> FileWellView::path_list(const QMimeData* data) {
    if (!data)
        return std::nullopt;
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return std::nullopt;
    return paths;
}

bool FileWellView::valid_files(const std::optional<QStringList>& paths) {
    if (!paths)
        return true;
    return delegate_ && delegate_->fileWell_shouldAcceptFiles(this, *paths);
}

void FileWellView::dragEnterEvent(QDragEnterEvent* event) {
    copying_ = false;
    if (!registered_type(event->mimeData())) {
        event->ignore();
        return;
    }
    // Every drag that enters is told, also one that is refused next.
    if (delegate_)
        delegate_->fileWellDragEntered(this);
    copying_ = valid_files(path_list(event->mimeData()));
    if (!copying_) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileWellView::dragMoveEvent(QDragMoveEvent* event) {
    if (!copying_) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileWellView::dragLeaveEvent(QDragLeaveEvent* event) {
    copying_ = false;
    if (delegate_)
        delegate_->fileWellDragExited(this);
    event->accept();
}

void FileWellView::dropEvent(QDropEvent* event) {
    if (!copying_) {
        event->ignore();
        return;
    }
    copying_ = false;
    const std::optional<QStringList> paths = path_list(event->mimeData());
    const QStringList list = paths.value_or(QStringList());
    // Performing: the delegate's answer does not stop the drop.
    if (delegate_)
        delegate_->fileWell_filesWillBeDraggedIn(this, list);
    // Concluding: the drag's file URLs themselves, in its order. A URL holds the bytes of its
    // path; made again from the path as text, a name that is not UTF-8 would come back as
    // another name (maybe of another file beside it).
    QList<QUrl> urls;
    urls.reserve(list.size());
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            urls.append(url);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (delegate_)
        delegate_->fileWell_filesWereDraggedIn(this, urls);
}
