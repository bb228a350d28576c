#pragma once
// Help ▸ Vantler Help and Help ▸ About Vantler: the program's help is the tour of its README,
// installed with its pictures, shown by the desktop's browser; the About box names the version,
// the copyright, the licence and the project's web address.
#include <QString>

class QWidget;

namespace ProgramHelp {

// The folder that holds README.md and its pictures (docs/): installed, share/doc/vantler beside
// the program's bin folder; started from the build folder, the source tree. Empty when neither
// holds it.
QString help_folder();
// The README made into a page (in the cache folder) whose pictures come from `help_folder()`;
// empty when it could not be written.
QString write_help_page();
// Opens the help page with the desktop's browser; without one (or without the help installed),
// says so in an alert on `parent`.
void show_help(QWidget* parent);

// The About box's text (rich text).
QString about_text();
void show_about(QWidget* parent);

} // namespace ProgramHelp
