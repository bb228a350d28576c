// The child: the real program, given the files on its command line, with a preset of one find
// and replace action ("file-" to "doc-") whose replacement is still being typed when the chain is
// applied. It says on standard output when the batch has started and when a prompt about a taken
// name is shown (or, asked to, undoes the batch once it has ended and says so), and then leaves
// the program to its event loop until a signal ends it.
#include "quit.h"

#include "app/controllers/rename_controller.h"
#include "app/program_main.h"
#include "road/road_user.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <iostream>

namespace quit_test {

namespace {

void say(const char* moment) {
    std::cout << moment << std::endl;
}

} // namespace

int run_child(int argc, char** argv) {
    const int files = argc - 1;
    return run_program(argc, argv, [files](AppDelegate& delegate) {
        road::User user(delegate);
        user.window()->activateWindow();
        user.make_preset(QStringLiteral("Quit"));
        if (user.chain_items() == 0)
            user.add_action();
        road::User::wait_until([&] { return user.chain_items() == 1; });
        user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("file-"));
        road::User::wait_until([&] { return user.rows() == files; }, 60000);
        road::User::settle();
        // Still in the field when the chain is applied: waiting to be written to the presets.
        user.type_into(user.field(0, QStringLiteral("replace_field")), QStringLiteral("doc-"),
                       false);
        if (!user.choose(QStringLiteral("File"), QStringLiteral("Apply Changes")))
            return;
        say(BatchStarted);
        if (qgetenv(ChildVariable) == "undo") {
            RenameController& renamer = RenameController::instance();
            road::User::wait_until(
                [&] { return !renamer.has_unfinished_batch() && !renamer.is_renaming(); }, 60000);
            if (user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")))
                say(UndoStarted);
            return;
        }
        // The prompt is shown from the batch and holds its own loop: watch for it from a timer.
        auto* watch = new QTimer(user.window());
        QObject::connect(watch, &QTimer::timeout, watch, [watch] {
            if (QMessageBox* prompt = road::User::prompt(QStringLiteral("OverwriteAlert"), 0);
                prompt && prompt->isVisible()) {
                say(PromptShown);
                watch->stop();
            }
        });
        watch->start(20);
    });
}

} // namespace quit_test
