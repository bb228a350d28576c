// A test-only program that runs one rename batch the way the program does (the rename
// controller, its log and its journal) and kills itself with SIGKILL at a chosen rename, so
// that the tests can look at what a killed batch leaves and at what the next start puts back.
//
//   vantler_batch_child FOLDER SHAPE COUNT KILL_AT PHASE LOG [WHAT]
//
// SHAPE: plain (f… → g…), shifted (each file takes the name of the one before it), cycle (the
// same, the first taking the last one's name), swaps (pairs trade names). KILL_AT: the
// number of the rename at which to die, 0 for none; PHASE: before or after that rename.
// LOG: 1 to write the rename log. WHAT: batch (the default); undo (the batch, then its undo,
// which is where the renames are counted); redo (the batch, its undo, then its redo, counted);
// recover (no batch: the recovery a start makes, counted). HOME and XDG_* come from the caller.
#include "app/controllers/rename_controller.h"
#include "app/core/vt_file_wrapper.h"
#include "app/core/vt_logger.h"
#include "app/core/vt_rename_journal.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "batch_child/batch_shapes.h"
#include "platform/file_rename.h"

#include <QApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: %s FOLDER SHAPE COUNT KILL_AT PHASE LOG [WHAT]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString shape = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    const int kill_at = QString::fromLocal8Bit(argv[4]).toInt();
    const bool after = QString::fromLocal8Bit(argv[5]) == QLatin1String("after");
    VTLogger::sharedLogger().setEnabled(QString::fromLocal8Bit(argv[6]) == QLatin1String("1"));
    const QString what = argc == 8 ? QString::fromLocal8Bit(argv[7]) : QStringLiteral("batch");
    VTLogger::sharedLogger().startup();

    // Renames are counted only in the part the test is about.
    static std::atomic<bool> counting{what == QLatin1String("batch") ||
                                      what == QLatin1String("recover")};
    static std::atomic<int> renames{0};
    platform::set_rename_hook_for_testing(
        [kill_at, after](const QString&, const QString&, bool done) {
            if (done != after || !counting.load())
                return 0;
            if (++renames == kill_at)
                std::raise(SIGKILL);
            return 0;
        });
    if (what == QLatin1String("recover")) {
        VTRenameJournal::recover();
        return 0;
    }

    const QStringList old_names = batch_shapes::old_names(shape, count);
    const QStringList new_names = batch_shapes::new_names(shape, count);
    std::vector<VTFileWrapperPtr> files;
    for (int i = 0; i < count; ++i) {
        auto record = VTFileWrapper::fileWrapperWithPath(folder + QLatin1Char('/') + old_names[i]);
        record->setDestinationName(new_names[i]);
        files.push_back(std::move(record));
    }
    RenameController& controller = RenameController::instance();
    QEventLoop loop;
    std::thread worker([&] {
        controller.rename_files_with_collision_warning(files, controller.preview().vantler());
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    // Undo, then redo, as the menu runs them: a job on the serial queue, the window's thread
    // free meanwhile.
    auto replay = [&controller](bool undo) {
        QEventLoop wait;
        QTimer poll;
        bool asked = false;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (!asked) {
                // Once the main thread has taken in the end of what ran before.
                if (controller.is_renaming() || controller.has_unfinished_batch())
                    return;
                controller.undo_or_redo(undo);
                asked = true;
                return;
            }
            if (!controller.is_renaming() && !CentralOperationQueue::instance().busy())
                wait.quit();
        });
        poll.start(5);
        wait.exec();
    };
    if (what == QLatin1String("undo") || what == QLatin1String("redo")) {
        counting = what == QLatin1String("undo");
        replay(true);
    }
    if (what == QLatin1String("redo")) {
        counting = true;
        replay(false);
    }
    UndoManager::undo_manager().remove_all_actions();
    return 0;
}
