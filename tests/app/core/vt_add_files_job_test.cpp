// An add whose disk work is done while the list changes on the main thread: what goes into the
// list is judged against the list as it stands when the records go in, not as it stood when the
// add began; and a change of the list off the main thread stops a debug build at once.
#include "app/core/vt_add_files_job.h"

#include "platform/undo_manager.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

class AddFilesJob : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        undo_.set_groups_by_event(false);
        repo_.setUndoManager(&undo_);
    }

    QString file(const QString& name) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    QStringList names() const {
        QStringList out;
        for (const auto& f : repo_.files())
            out << f->name();
        return out;
    }

    QTemporaryDir dir_;
    platform::UndoManager undo_;
    VTFileRepository repo_;
};

// The disk is read on a worker; then, before the records go in on the main thread, the list
// changes there.
TEST_F(AddFilesJob, TheRecordsGoInAgainstTheListAsItStandsThen) {
    struct Case {
        const char* name;
        QStringList loaded_first;
        QStringList added;
        std::function<void(VTFileRepository&, AddFilesJob&)> meanwhile;
        QStringList after;
        std::size_t added_count;
    };
    const Case cases[] = {
        {"a file of the add loaded meanwhile goes in once",
         {},
         {"a", "b"},
         [](VTFileRepository& repo, AddFilesJob& t) {
             repo.appendFileDetails(VTFileWrapper::fileWrapperWithPath(t.file("a")));
         },
         {"a", "b"},
         1},
        {"a file of the add taken out of the list meanwhile is added after all",
         {"x"},
         {"x", "y"},
         [](VTFileRepository& repo, AddFilesJob&) { repo.removeAll(); },
         {"x", "y"},
         2},
        {"the list emptied meanwhile takes the whole add",
         {"p"},
         {"q", "r"},
         [](VTFileRepository& repo, AddFilesJob&) { repo.removeAll(); },
         {"q", "r"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        repo_.set_files_for_testing({});
        for (const QString& n : c.loaded_first)
            repo_.appendFileDetails(VTFileWrapper::fileWrapperWithPath(file(n)));
        QList<QUrl> urls;
        for (const QString& n : c.added)
            urls << QUrl::fromLocalFile(file(n));

        VTAddFilesJob job(repo_, urls, VTFileRepository::VTSingleFolderAddFolderOnly);
        QSignalSpy finished(&job, &Job::finished);
        std::thread worker;
        job.start([&worker](std::function<void()> block) { worker = std::thread(block); });
        // The work has returned; what it hands to the main thread waits for the loop.
        worker.join();
        c.meanwhile(repo_, *this);
        ASSERT_TRUE(test_env::spin_until([&] { return finished.count() > 0; }));
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(job.added(), c.added_count);
    }
}

#ifndef NDEBUG
// The list has one owner, the main thread: a change made anywhere else is a programming error
// that a debug build stops at, before the list is torn.
TEST(ListOwnerDeathTest, AChangeOfTheListFromAnotherThreadStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            VTFileRepository repo;
            repo.set_files_for_testing(
                {VTFileWrapper::fileWrapperWithPath(QStringLiteral("/l/a"))});
            std::thread other([&repo] { repo.removeAll(); });
            other.join();
        },
        "The file list was changed off the main thread");
}
#endif

} // namespace
