#pragma once
// What the program's own controls tell assistive technology: each a role and a name (its
// accessible name, else the label it is the buddy of) and, where it shows one, a value: a pop-up
// button its chosen item, a token field its text with the titles of its chips, a segmented
// control its chosen segment, a stepper its number. A plain view that stands for something (a
// list of editors) is given its role with set_accessible_role().
#include <QAccessible>

class QWidget;

namespace platform {

// Makes the program's controls known to the accessibility layer; done once, on first call.
void install_accessibility();

void set_accessible_role(QWidget* view, QAccessible::Role role);

// The name assistive technology reads for `widget`: its accessible name, else the text of the
// label whose buddy it is, else its tool tip.
QString accessible_name_of(const QWidget* widget);

} // namespace platform
