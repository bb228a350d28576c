#pragma once
// The menu of the date source pop-up: where the date of a date format comes from, each item
// tagged with its date-source value; separators stand between the dates on disk, the EXIF dates
// and the current moment.
#include "platform/view_layout.h"

class DateTimeMenu : public platform::MenuLayout {
    Q_OBJECT
public:
    using platform::MenuLayout::MenuLayout;

protected:
    void layout() override;
    // An item titled `title` with the tag; choosing it only changes the pop-up's selection.
    void add_item_with_title(const QString& title, int tag);
};
