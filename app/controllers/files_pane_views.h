#pragma once
// The views of the files pane as its controllers see them: the file table, the drop zone with
// its file well and pulsing image, the files slot of the main window (showing the drop zone or
// the file list) and the info panel beside the list. The layouts implement these roles; the
// application shell hands them to the files facade at start-up.
#include "app/controllers/file_table.h"

#include <QList>
#include <QStringList>
#include <QUrl>

class InfoPanel;
class QObject;

// The delegate of the drop zone's file well, told of every stage of a file drag over it. The
// first argument is the well. Entering and leaving are optional (nothing by default).
class FileWellDelegate {
public:
    virtual ~FileWellDelegate() = default;
    virtual void fileWellDragEntered(QObject* /*well*/) {}
    virtual void fileWellDragExited(QObject* /*well*/) {}
    // The dragged paths, in the order the drag gave them: whether to offer a copy.
    virtual bool fileWell_shouldAcceptFiles(QObject* well, const QStringList& paths) = 0;
    // While the drop is performed; the answer is not used.
    virtual bool fileWell_filesWillBeDraggedIn(QObject* well, const QStringList& paths) = 0;
    // The drop is over: one file URL per path, in the same order.
    virtual void fileWell_filesWereDraggedIn(QObject* well, const QList<QUrl>& urls) = 0;
};

class DropZone {
public:
    virtual ~DropZone() = default;
    virtual void set_file_well_delegate(FileWellDelegate* delegate) = 0;
    // The drop image's beat.
    virtual void start_animating() = 0;
    virtual void stop_animating() = 0;
};

class FilesPaneViews {
public:
    // The two views the files slot shows in turn.
    enum class Slot { drop_zone, files };

    virtual ~FilesPaneViews() = default;
    virtual FileTable& files_table() = 0;
    virtual DropZone& drop_zone() = 0;
    // Whether the view the slot records as shown (the main layout's current view) is that one.
    virtual bool current_view_is(Slot slot) const = 0;
    // Puts the incoming view in the outgoing one's place (frame and resizing kept).
    virtual void swap(Slot outgoing, Slot incoming) = 0;
    virtual void set_current_view(Slot slot) = 0;
    // Shows the info panel beside the list when it is collapsed, else collapses it.
    virtual void toggle_info_panel() = 0;
    // The info panel's views; none where there is no panel.
    virtual InfoPanel* info_panel() { return nullptr; }
};
