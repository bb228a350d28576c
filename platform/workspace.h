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
    // manager interface, handing it the activation token that lets its window come forward).
    // Only when the call fails (no file manager, an error) is the folder of the first item
    // opened with the desktop's default application instead; a file manager that is slow to
    // answer is waited for, never doubled. `done`, called later on this thread, learns whether
    // either worked. Nothing for an empty list (`done` hears true).
    static void activate_file_viewer_selecting(const QList<QUrl>& urls,
                                               std::function<void(bool shown)> done = {});
    // Opens the item at `path` with its default application; false when the desktop refused.
    static bool open_file(const QString& path);

    // The token a program asked to show a window is handed so that its window may come to the
    // front: on X11 a startup ID that carries the time of the user's last input event, which the
    // window manager weighs against focus stealing; none on Wayland (Qt gives no public way to
    // ask the compositor for an activation token) or elsewhere.
    static QString activation_token();
    // The same from its parts: the platform's name ("xcb" for X11), the process, the time now
    // (ms since the epoch) and the X server time of the last input event (0: none seen).
    static QString activation_token_for(const QString& platform_name, qint64 pid, qint64 now_ms,
                                        quint64 user_time);
    // Told of every input event's time by the application object.
    static void note_user_input_time(quint64 timestamp);

    // Tests take the calls instead of the desktop; none restores the desktop. `revealed` is
    // what the desktop answers to a reveal.
    struct Recorder {
        std::function<void(const QList<QUrl>&)> reveal;
        std::function<bool(const QString&)> open;
        bool revealed = true;
    };
    static void set_recorder_for_testing(const Recorder* recorder);
    // The bus name asked to show items (a name nobody owns, for tests), and the address of the
    // bus it is asked on (none: the session bus); empty restores the desktop's file manager.
    static void set_file_manager_service_for_testing(const QString& service,
                                                     const QString& bus_address = QString());
};

} // namespace platform
