// A test-only program that runs one rename batch the way the program does (the rename
// controller, its log and its journal) and kills itself with SIGKILL at a chosen rename, so
// that the tests can look at what a killed batch leaves and at what the next start puts back.
//
//   vantler_batch_child FOLDER SHAPE COUNT KILL_AT PHASE LOG
//
// SHAPE: plain (f… → g…), shifted (each file takes the name of the one before it), cycle (the
// same, the first taking the last one's name), swaps (pairs trade names). KILL_AT: the
// number of the rename at which to die, 0 for none; PHASE: before or after that rename.
// LOG: 1 to write the rename log. HOME and XDG_* come from the caller.
#include "app/controllers/rename_controller.h"
#include "app/core/vt_file_wrapper.h"
#include "app/core/vt_logger.h"
#include "app/lib/undo_manager.h"
#include "batch_child/batch_shapes.h"
#include "platform/file_rename.h"

#include <QApplication>
#include <QEventLoop>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s FOLDER SHAPE COUNT KILL_AT PHASE LOG\n", argv[0]);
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
    VTLogger::sharedLogger().startup();

    static std::atomic<int> renames{0};
    platform::set_rename_hook_for_testing(
        [kill_at, after](const QString&, const QString&, bool done) {
            if (done != after)
                return 0;
            if (++renames == kill_at)
                std::raise(SIGKILL);
            return 0;
        });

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
        controller.rename_files_with_collision_warning(files, controller.vantler());
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    UndoManager::undo_manager().remove_all_actions();
    return 0;
}
