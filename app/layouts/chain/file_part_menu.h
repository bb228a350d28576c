#pragma once
// The menu of the "Apply to:" pop-ups: which part of a file name an action works on, each item
// tagged with its file-part value. Every pop-up gets a menu of its own.
#include "platform/view_layout.h"

class FilePartMenu : public platform::MenuLayout {
    Q_OBJECT
public:
    using platform::MenuLayout::MenuLayout;

    // The menu of a new FilePartMenu kept by `owner`, for one pop-up.
    static QMenu* new_menu(QObject* owner);

protected:
    void layout() override;
};
