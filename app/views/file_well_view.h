#pragma once
// The drop target of the empty files pane: a plain view, stretched over the whole drop zone,
// that takes drags of files (a list of file URLs), decides on entry whether to offer a copy and
// reports every stage of the drag to its delegate. It draws nothing; what it holds gives up
// drops, so a drag anywhere over the drop zone reaches it.
#include "app/controllers/files_pane_views.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QMimeData;

class FileWellView : public QWidget {
    Q_OBJECT
public:
    explicit FileWellView(QWidget* parent = nullptr);

    FileWellDelegate* delegate() const { return delegate_; }
    void set_delegate(FileWellDelegate* delegate) { delegate_ = delegate; }

    // The paths of the files a drag carries, in its order; none when it names no local file.
    static std::optional<QStringList> path_list(const QMimeData* data);
    // Whether a drag of that kind is taken at all.
    static bool registered_type(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool valid_files(const std::optional<QStringList>& paths);

    FileWellDelegate* delegate_ = nullptr;
    bool copying_ = false; // the answer given on entry holds for the whole drag
};
