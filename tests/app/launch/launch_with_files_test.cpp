// The program started with many files given to it, as its entry starts it: the window is shown
// only once the file table lists them, so its first frame holds the table's first rows, never
// the pane left unpainted while the files are read.
#include "app/app_delegate.h"
#include "app/core/vt_file_repository.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/program_services.h"
#include "app/views/files_table_view.h"
#include "support/test_env.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What the window and the table hold when the window is first shown, and the table's first
// paint.
class FirstFrames : public QObject {
public:
    QMainWindow* window = nullptr;
    FilesTableView* table = nullptr;
    bool window_shown = false;
    int rows_when_shown = -1;
    bool table_visible_when_shown = false;
    int rows_at_first_table_paint = -1;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == window && event->type() == QEvent::Show && !window_shown) {
            window_shown = true;
            rows_when_shown = table->model() ? table->model()->rowCount() : 0;
            table_visible_when_shown = table->isVisibleTo(window);
        }
        if (object == table->viewport() && event->type() == QEvent::Paint &&
            rows_at_first_table_paint < 0)
            rows_at_first_table_paint = table->model() ? table->model()->rowCount() : 0;
        return false;
    }
};

TEST(Launch, WithManyFilesTheWindowShowsOnceTheTableListsThem) {
    constexpr int kFiles = 10000;
    QTemporaryDir folder;
    QList<QUrl> urls;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = folder.filePath(QStringLiteral("file %1.txt").arg(i));
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        urls << QUrl::fromLocalFile(path);
    }
    ProgramServices services;
    // As the program's entry makes it when given files.
    AppDelegate delegate(services, nullptr, false);
    FirstFrames frames;
    frames.window = delegate.main_window();
    frames.table = WindowLayout::instance()
                       .main_layout()
                       ->get_layout<FilesLayout>(QStringLiteral("files_layout"))
                       ->files_list_layout()
                       ->files_table();
    qApp->installEventFilter(&frames);
    EXPECT_FALSE(frames.window->isVisible()) << "nothing shown before the files are listed";
    // What the program's entry runs once it is up (its tests drive the window) waits for it.
    bool up_with_window = false;
    delegate.when_main_window_shown([&] { up_with_window = frames.window->isVisible(); });
    delegate.application_will_finish_launching();
    QTimer::singleShot(0, &delegate, [&] {
        // A bound far beyond the add, so the window waits for the rows here.
        delegate.show_main_window_once_files_are_listed(600000);
        delegate.application_open_files(urls);
        delegate.application_did_finish_launching();
    });
    ASSERT_TRUE(test_env::spin_until([&] { return frames.window->isVisible(); }, 120000));
    ASSERT_TRUE(test_env::spin_until([&] { return frames.rows_at_first_table_paint >= 0; }));
    EXPECT_TRUE(test_env::spin_until([&] { return up_with_window; }));
    qApp->removeEventFilter(&frames);
    EXPECT_GT(frames.rows_when_shown, 0) << "the table lists files when the window shows";
    EXPECT_TRUE(frames.table_visible_when_shown) << "the pane shows the table, not the drop zone";
    EXPECT_GT(frames.rows_at_first_table_paint, 0) << "the table's first paint has its rows";

    // Given files that never come, the window is shown all the same once the bound is over.
    frames.window->hide();
    delegate.show_main_window_once_files_are_listed(0);
    EXPECT_TRUE(test_env::spin_until([&] { return frames.window->isVisible(); }));
}

} // namespace
