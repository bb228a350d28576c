#pragma once
// What the desktop does with files: showing them selected in the file manager, and opening one
// with the application the desktop chooses for its type.
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

class Workspace {
public:
    // Brings the file manager forward showing `urls` selected (through the freedesktop file
    // manager interface; without one, the folder of the first item is opened). Nothing for an
    // empty list.
    static void activate_file_viewer_selecting(const QList<QUrl>& urls);
    // Opens the item at `path` with its default application; false when the desktop refused.
    static bool open_file(const QString& path);

    // Tests take the calls instead of the desktop; none restores the desktop.
    struct Recorder {
        std::function<void(const QList<QUrl>&)> reveal;
        std::function<bool(const QString&)> open;
    };
    static void set_recorder_for_testing(const Recorder* recorder);
};

} // namespace platform
