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
    // manager interface; when no file manager answers, the folder of the first item is opened
    // with the desktop's default application). `done`, called later on this thread, learns
    // whether either worked. Nothing for an empty list (`done` hears true).
    static void activate_file_viewer_selecting(const QList<QUrl>& urls,
                                               std::function<void(bool shown)> done = {});
    // Opens the item at `path` with its default application; false when the desktop refused.
    static bool open_file(const QString& path);

    // Tests take the calls instead of the desktop; none restores the desktop. `revealed` is
    // what the desktop answers to a reveal.
    struct Recorder {
        std::function<void(const QList<QUrl>&)> reveal;
        std::function<bool(const QString&)> open;
        bool revealed = true;
    };
    static void set_recorder_for_testing(const Recorder* recorder);
    // The bus name asked to show items (a name nobody owns, for tests); empty restores the
    // desktop's file manager.
    static void set_file_manager_service_for_testing(const QString& service);
};

} // namespace platform
