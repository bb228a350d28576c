// An add whose disk work is done while the list changes on the main thread: what goes into the
// list is judged against the list as it stands when the records go in, not as it stood when the
// add began; and a change of the list off the main thread stops a debug build at once.
#include "app/core/vt_add_files_job.h"

#include "app/core/vt_add_plan.h"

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
        job.set_auto_delete(false);
        QSignalSpy finished(&job, &Job::result);
        std::thread worker;
        job.start([&worker](std::function<void()> block) { worker = std::thread(block); });
        // The work has returned; what it hands to the main thread waits for the loop.
        worker.join();
        c.meanwhile(repo_, *this);
        const std::size_t before = repo_.fileCount();
        ASSERT_TRUE(test_env::spin_until([&] { return finished.count() > 0; }));
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(repo_.fileCount() - before, c.added_count);
    }
}

// A large add goes into the list a slice at a time; whatever changes the list in between puts
// the rest in first, so nothing acts on half an add.
TEST_F(AddFilesJob, AChangeOfTheListWhileALargeAddGoesInTakesTheWholeAdd) {
    struct Case {
        const char* name;
        std::function<void(VTFileRepository&, platform::UndoManager&)> meanwhile;
        // The records of the add that stay, and whether the one loaded before stays.
        std::size_t added_left;
        bool loaded_left;
    };
    const std::size_t count = 2 * VTFileRepository::kAddSlice + 1;
    const Case cases[] = {
        {"an undo takes the whole add back",
         [](VTFileRepository&, platform::UndoManager& undo) { undo.undo(); }, 0, true},
        {"a removal takes its row out of the whole list",
         [](VTFileRepository& repo, platform::UndoManager&) {
             repo.removeFileDetailsAtIndexes({0});
         },
         count, false},
    };
    QStringList paths;
    for (std::size_t i = 0; i < count; ++i)
        paths << file(QStringLiteral("many %1").arg(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        repo_.set_files_for_testing({});
        undo_.remove_all_actions();
        repo_.appendFileDetails(VTFileWrapper::fileWrapperWithPath(file("loaded")));
        const quint64 add =
            repo_.startAdd(planAdd(paths, VTFileRepository::VTSingleFolderAddFolderOnly, {},
                                   repo_.addSnapshot(), nullptr));
        ASSERT_NE(add, 0u);
        ASSERT_TRUE(repo_.addPending());
        ASSERT_LT(repo_.fileCount(), count + 1);
        c.meanwhile(repo_, undo_);
        EXPECT_FALSE(repo_.addPending());
        EXPECT_FALSE(repo_.continueAdd(add));
        const std::vector<VTFileWrapperPtr> files = repo_.files();
        ASSERT_EQ(files.size(), c.added_left + (c.loaded_left ? 1 : 0));
        std::size_t at = 0;
        if (c.loaded_left)
            EXPECT_EQ(files[at++]->name(), QStringLiteral("loaded"));
        for (std::size_t i = 0; i < c.added_left; ++i, ++at)
            if (files[at]->filePath() != paths[qsizetype(i)]) {
                ADD_FAILURE() << "at " << at << ": " << files[at]->filePath().toStdString();
                break;
            }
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
