#pragma once
// Rows dragged out of a view onto the Trash leave the view's list: the view offers the delete
// operation to destinations outside the program, and when a drag it started ends with that
// operation it tells its delegate (viewDidFinishDragDeleteOperation). The drag itself names no
// file (it carries no file URL), so a trash can that takes it cannot take a file from the disk,
// and the program removes nothing but rows. The Linux desktops' trash cans accept only file
// URLs, so there such a drag simply ends without an operation.
class QObject;

class DragItemToTrash {
public:
    // The drag operations, with the values of the platform's drag protocol.
    enum Operation : unsigned { None = 0, Copy = 1, Move = 16, Delete = 32 };

    // The operations offered: the inherited ones, and Delete for a destination outside.
    static unsigned dragging_source_operation_mask(unsigned inherited, bool local) {
        return local ? inherited : inherited | Delete;
    }

    // The end of a drag the view started, with the operation it ended with.
    template <class Delegate>
    static void dragged_image_ended(QObject* view, Delegate* delegate, unsigned operation) {
        if (operation != Delete || !delegate)
            return;
        delegate->viewDidFinishDragDeleteOperation(view);
    }
};
