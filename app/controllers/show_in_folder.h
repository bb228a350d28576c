#pragma once
// "Show in Folder": the file manager shows the items selected, else their folder opens; when
// neither happens the user is told so, in a sheet on the window the command came from.
#include <QList>
#include <QUrl>

class QWidget;

namespace ShowInFolder {

// `window` carries the sheet when nothing could be shown; without one, the active window.
void show(const QList<QUrl>& items, QWidget* window = nullptr);

} // namespace ShowInFolder
