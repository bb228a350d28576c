#include "app/controllers/rename_controller.h"

#include "app/controllers/file_repo_controller.h"
#include "app/controllers/progress_controller.h"
#include "app/controllers/sandbox_authenticator.h"
#include "app/controllers/status_bar_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_logger.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/token_metadata_cache.h"
#include "app/models/vantler_actions/image_action.h"
#include "app/models/vantlers/search_replace_vantler.h"
#include "app/program_services.h"
#include "app/views/rename_alerts.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"

#include "support/file_fixtures.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

// The alerts of the kind on screen.
QList<QMessageBox*> visible_boxes(const QString& object_name) {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->objectName() == object_name)
            boxes << box;
    return boxes;
}

QMessageBox* visible_box(const QString& object_name) {
    const QList<QMessageBox*> boxes = visible_boxes(object_name);
    return boxes.isEmpty() ? nullptr : boxes.first();
}

// Answers every prompt of the kind with the scripted buttons, in order, and counts them.
struct PromptAnswerer {
    struct Answer {
        QString button; // none: the prompt is left as it is
        bool apply_to_all = false;
        // Done while the prompt is up, before it is answered.
        std::function<void()> meanwhile = {};
    };
    QString object_name;
    std::vector<Answer> answers;
    int shown = 0;
    std::vector<bool> had_check_box;
    // What each prompt said: its question and the line below it.
    QStringList texts;
    QStringList informative_texts;
    QTimer timer;

    PromptAnswerer(QString name, std::vector<Answer> script)
        : object_name(std::move(name)), answers(std::move(script)) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QMessageBox* box = visible_box(object_name);
            if (!box || box->property("answered").toBool() ||
                static_cast<std::size_t>(shown) >= answers.size())
                return;
            box->setProperty("answered", true);
            const Answer a = answers[shown++];
            had_check_box.push_back(box->checkBox() != nullptr);
            texts << box->text();
            informative_texts << box->informativeText();
            if (a.meanwhile)
                a.meanwhile();
            if (a.apply_to_all && box->checkBox())
                box->checkBox()->setChecked(true);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == a.button) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        });
        timer.start();
    }
};

// Names each record's path through the current chain, as the file list model does.
struct NamingDelegate : VTFilesDelegate {
    QString newNameForFile(const VTFileWrapperPtr& file, unsigned long index) override {
        return RenameController::instance().preview().new_name_for_file(file, index);
    }
    QString newNameForFile(const VTFileWrapperPtr& file, unsigned long index,
                           const VantlerPtr& vantler) override {
        return RenameController::instance().preview().new_name_for_file(file, index, vantler);
    }
};

struct FakeStatusItem : RenameStatusItem {
    int segment = 0;
    std::function<void()> action;
    int selected_segment() const override { return segment; }
    void set_click_action(std::function<void()> a) override { action = std::move(a); }
};

class RenameControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto& d = platform::UserDefaults::standard();
        d.register_defaults({{Constants::PrefsRenameTechnique, 0},
                             {Constants::VTNumberOfRenames, 0},
                             {Constants::VTNumberOfFilesRenamed, 0},
                             {Constants::VTTrackStatistics, true},
                             {Constants::VTManualRenameTime, 10},
                             {Constants::VTPreviousStatisticsNotificationTime, 0},
                             {Constants::VTSuppressStatisticsNotification, false}});
        d.remove_object(Constants::VTNumberOfFilesRenamed);
        d.remove_object(Constants::VTNumberOfRenames);
        window.show();
        controller.set_window(&window);
        controller.set_prompts(&RenameAlerts::instance());
        log_path = dir.filePath("rename.log");
        VTLogger::sharedLogger().setURL(QUrl::fromLocalFile(log_path));
        VTLogger::sharedLogger().setEnabled(true);
        UndoManager::undo_manager().remove_all_actions();
        repo().setDelegate(&naming);
        platform::NotificationCenter::default_center().add_observer(
            this, RenameController::FilesDoneRenamingNotification,
            [this](const platform::Notification& n) {
                last_mode = n.user_info.value(RenameController::ModeKey).toString();
                last_failures = n.user_info.value(RenameController::FailuresKey).toInt();
                last_cancelled = n.user_info.value(RenameController::CancelledKey).toBool();
                last_count = static_cast<int>(n.object.value<VTFileWrapperList>().size());
                // Told on the main thread once the batch's undo group is closed on its own.
                level_at_done = UndoManager::undo_manager().grouping_level();
                ++done;
            });
    }
    void TearDown() override {
        platform::NotificationCenter::default_center().remove_observer(this);
        close_error_sheets();
        repo().setDelegate(nullptr);
        repo().set_files_for_testing({});
        UndoManager::undo_manager().remove_all_actions();
        VTLogger::sharedLogger().setEnabled(false);
        controller.set_window(nullptr);
        controller.set_prompts(nullptr);
        SandboxAuthenticator::instance().set_refuse_for_testing(false);
    }

    static VTFileRepository& repo() { return VTFileRepository::sharedFileRepository(); }
    QString p(const QString& name) const { return dir.filePath(name); }

    VTFileWrapperPtr record(const QString& name, const std::optional<QString>& new_name) {
        auto r = VTFileWrapper::fileWrapperWithPath(p(name));
        r->setDestinationName(new_name);
        return r;
    }

    // Runs one batch to its end while the main loop keeps serving its hand-offs. The end is the
    // queue going idle and the batch's job finished on the main thread (its sheets are up).
    bool wait_for_batch(int expected_done) {
        return test_env::spin_until(
            [&] {
                return done.load() >= expected_done && !CentralOperationQueue::instance().busy() &&
                       !controller.has_unfinished_batch();
            },
            15000);
    }

    // A folder S to be combined into an empty T, holding one file f loaded twice: the folder's
    // record and the file's two.
    struct LoadedTwice {
        VTFileWrapperPtr folder, first, second;
    };
    LoadedTwice folder_with_a_file_loaded_twice() {
        EXPECT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("S")));
        EXPECT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("T")));
        write_file(p("S/f"), "f");
        return {record("S", QStringLiteral("T")), record("S/f", QStringLiteral("f")),
                record("S/f", QStringLiteral("f"))};
    }

    QList<QByteArray> log_lines() const {
        QList<QByteArray> lines = read_file(log_path).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    int error_sheets(QString* text = nullptr) {
        const QList<QMessageBox*> sheets = visible_boxes(QStringLiteral("RenameErrorSheet"));
        if (text && !sheets.isEmpty())
            *text = sheets.last()->text();
        return int(sheets.size());
    }
    QString error_sheet_details() {
        QMessageBox* sheet = visible_box(QStringLiteral("RenameErrorSheet"));
        return sheet ? sheet->informativeText() : QString();
    }
    void close_error_sheets() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->objectName() == QLatin1String("RenameErrorSheet"))
                box->close();
        test_env::spin_events();
    }

    QTemporaryDir dir;
    QMainWindow window;
    RenameController& controller = RenameController::instance();
    NamingDelegate naming;
    QString log_path;
    std::atomic<int> done{0};
    std::atomic<int> level_at_done{-1};
    QString last_mode;
    int last_failures = -1;
    int last_count = -1;
    bool last_cancelled = false;
};

} // namespace

TEST_F(RenameControllerTest, RegularBatchIsOneUndoStepWithItsLogLines) {
    write_file(p("x.txt"), "X");
    write_file(p("q\"uote"), "Q");
    write_file(p("same"), "S");
    repo().set_files_for_testing({record("x.txt", QStringLiteral("y.txt")),
                                  record("q\"uote", QStringLiteral("plain")),
                                  record("same", QStringLiteral("same"))});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(last_mode, RenameController::ModeRegular);
    EXPECT_EQ(last_failures, 0);
    EXPECT_EQ(last_count, 3);
    EXPECT_EQ(read_file(p("y.txt")), "X");
    EXPECT_EQ(read_file(p("plain")), "Q");
    EXPECT_EQ(controller.progress(), 2);
    // Every file handed over counts, renamed or not.
    EXPECT_EQ(platform::UserDefaults::standard().integer_for_key(Constants::VTNumberOfFilesRenamed),
              3);
    EXPECT_EQ(log_lines(), (QList<QByteArray>{"RENAME \"" + p("x.txt").toUtf8() + "\" TO \"" +
                                                  p("y.txt").toUtf8() + "\"",
                                              "RENAME \"" + p("q\\\"uote").toUtf8() + "\" TO \"" +
                                                  p("plain").toUtf8() + "\""}));

    platform::UndoManager& undo = UndoManager::undo_manager();
    EXPECT_EQ(undo.undo_menu_item_title(), QStringLiteral("Undo Rename Files"));
    undo.undo();
    EXPECT_EQ(read_file(p("x.txt")), "X");
    EXPECT_EQ(read_file(p("q\"uote")), "Q");
    EXPECT_FALSE(undo.can_undo());
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2],
              "RENAME \"" + p("plain").toUtf8() + "\" TO \"" + p("q\\\"uote").toUtf8() + "\"");
    EXPECT_EQ(lines[3],
              "RENAME \"" + p("y.txt").toUtf8() + "\" TO \"" + p("x.txt").toUtf8() + "\"");
    undo.redo();
    EXPECT_EQ(read_file(p("y.txt")), "X");
    EXPECT_EQ(log_lines().size(), 6);
    // Undo and redo are not batches: the statistics stay.
    EXPECT_EQ(platform::UserDefaults::standard().integer_for_key(Constants::VTNumberOfRenames), 1);
}

// The log's disk fills up: the batch renames everything all the same, and says once, at the
// end, that the log is incomplete and why.
TEST_F(RenameControllerTest, ALogOnAFullDiskLetsTheBatchGoOnAndSaysSoOnce) {
    QTemporaryDir small;
    const QByteArray mount_point = QFile::encodeName(small.path());
    if (::mount("tmpfs", mount_point.constData(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here (" << std::strerror(errno)
                     << "): the full disk is not tried";
    const QString full_log = small.filePath("rename.log");
    ASSERT_TRUE(VTLogger::sharedLogger().setURL(QUrl::fromLocalFile(full_log)));
    // Everything else the disk holds.
    {
        const int fd = ::open(QFile::encodeName(small.filePath("filler")).constData(),
                              O_WRONLY | O_CREAT, 0644);
        const QByteArray block(1024, 'x');
        while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
        }
        ::close(fd);
    }
    std::vector<VTFileWrapperPtr> files;
    for (int i = 0; i < 300; ++i) {
        write_file(p(QStringLiteral("f%1").arg(i)), "F");
        files.push_back(record(QStringLiteral("f%1").arg(i), QStringLiteral("g%1").arg(i)));
    }
    repo().set_files_for_testing(files);
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(last_failures, 0);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(read_file(p(QStringLiteral("g%1").arg(i))), "F") << i;
    ASSERT_TRUE(test_env::spin_until([] { return visible_box("RenameLogIncompleteSheet"); }));
    const QList<QMessageBox*> sheets = visible_boxes(QStringLiteral("RenameLogIncompleteSheet"));
    ASSERT_EQ(sheets.size(), 1);
    const QString details = sheets.first()->informativeText();
    sheets.first()->close();
    EXPECT_TRUE(details.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << details.toStdString();
    EXPECT_TRUE(details.contains(full_log)) << details.toStdString();
    VTLogger::sharedLogger().setURL(QUrl::fromLocalFile(log_path));
    ::umount2(mount_point.constData(), MNT_DETACH);
}

TEST_F(RenameControllerTest, LogLinesHoldPathsBeyondAsciiInUtf8WithTheirQuotesEscaped) {
    const QString from = QStringLiteral("caf\u00e9 \"\u20ac\"");
    const QString to = QStringLiteral("\"d\u00fcr\"");
    write_file(p(from), "C");
    repo().set_files_for_testing({record(from, to)});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(read_file(p(to)), "C");
    const auto escaped = [](QString path) {
        return path.replace(QLatin1Char('"'), QStringLiteral("\\\"")).toUtf8();
    };
    EXPECT_EQ(log_lines(), (QList<QByteArray>{"RENAME \"" + escaped(p(from)) + "\" TO \"" +
                                              escaped(p(to)) + "\""}));
}

TEST_F(RenameControllerTest, ApplyToAllHoldsForTheRestOfTheBatchOnly) {
    for (const char* n : {"a", "b", "c", "A1", "B1", "C1"})
        write_file(p(n), n);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("S/inner")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("T")));
    write_file(p("S/inner/f"), "f");
    repo().set_files_for_testing(
        {record("a", QStringLiteral("A1")), record("b", QStringLiteral("B1")),
         record("c", QStringLiteral("C1")), record("S", QStringLiteral("T"))});
    PromptAnswerer files(QStringLiteral("OverwriteAlert"), {{QStringLiteral("Replace"), true}});
    PromptAnswerer folders(QStringLiteral("MergeFolderAlert"), {{QStringLiteral("Combine")}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(files.shown, 1);
    EXPECT_EQ(folders.shown, 1);
    EXPECT_EQ(read_file(p("A1")), "a");
    EXPECT_EQ(read_file(p("B1")), "b");
    EXPECT_EQ(read_file(p("C1")), "c");
    EXPECT_EQ(read_file(p("T/inner/f")), "f");
    EXPECT_FALSE(QFile::exists(p("S")));
    const auto lines = log_lines();
    EXPECT_TRUE(lines.contains("CREATE FOLDER \"" + p("T/inner").toUtf8() + "\""));
    EXPECT_TRUE(lines.contains("REMOVE FOLDER \"" + p("S/inner").toUtf8() + "\""));
    EXPECT_TRUE(lines.contains("REMOVE FOLDER \"" + p("S").toUtf8() + "\""));

    // The next batch asks again.
    write_file(p("d"), "d");
    write_file(p("D1"), "D1");
    repo().set_files_for_testing({record("d", QStringLiteral("D1")), record("zz", std::nullopt)});
    PromptAnswerer again(QStringLiteral("OverwriteAlert"), {{QStringLiteral("Skip")}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(2));
    EXPECT_EQ(again.shown, 1);
    EXPECT_EQ(read_file(p("D1")), "D1");
}

// The names in the test's folder, the log aside.
QStringList names_beside_the_log(const QTemporaryDir& dir) {
    QStringList names = QDir(dir.path())
                            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                       QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("rename.log"));
    return names;
}

// Runs `body` once with each rename technique: rename(2), then the desktop's.
void with_each_technique(const std::function<void()>& body) {
    for (const int technique : {0, 1}) {
        SCOPED_TRACE(technique == 0 ? "rename(2)" : "the desktop's rename");
        platform::UserDefaults::standard().set_integer(Constants::PrefsRenameTechnique, technique);
        body();
        UndoManager::undo_manager().remove_all_actions();
    }
    platform::UserDefaults::standard().remove_object(Constants::PrefsRenameTechnique);
}

// Undo after Replace: the item takes its old name again; what it replaced is gone for good, as
// the prompt said, and its name is left free; redo renames again without asking.
TEST_F(RenameControllerTest, UndoAfterReplaceGivesTheItemItsNameBackAndLeavesTheReplacedNameFree) {
    platform::UndoManager& undo = UndoManager::undo_manager();
    with_each_technique([&] {
        write_file(p("new.txt"), "new");
        write_file(p("old.txt"), "old");
        const auto item = record("new.txt", QStringLiteral("old.txt"));
        repo().set_files_for_testing({item});
        PromptAnswerer files(QStringLiteral("OverwriteAlert"), {{QStringLiteral("Replace")}});
        const int before = done;
        controller.start_rename();
        ASSERT_TRUE(wait_for_batch(before + 1));
        ASSERT_EQ(files.shown, 1);
        EXPECT_EQ(files.texts[0],
                  QStringLiteral("“old.txt” already exists. Do you want to replace it?"));
        EXPECT_EQ(names_beside_the_log(dir), QStringList{QStringLiteral("old.txt")});
        EXPECT_EQ(read_file(p("old.txt")), "new");

        undo.undo();
        test_env::spin_events();
        EXPECT_EQ(names_beside_the_log(dir), QStringList{QStringLiteral("new.txt")});
        EXPECT_EQ(read_file(p("new.txt")), "new");
        EXPECT_EQ(item->filePath(), p("new.txt"));
        EXPECT_EQ(error_sheets(), 0) << error_sheet_details().toStdString();

        undo.redo();
        test_env::spin_events();
        EXPECT_EQ(names_beside_the_log(dir), QStringList{QStringLiteral("old.txt")});
        EXPECT_EQ(read_file(p("old.txt")), "new");
        EXPECT_EQ(item->filePath(), p("old.txt"));
        EXPECT_EQ(files.shown, 1) << "redo asks nothing";
        EXPECT_EQ(error_sheets(), 0) << error_sheet_details().toStdString();

        QFile::remove(p("old.txt"));
    });
}

// Files of one batch that the chain gives one name: the prompt says the name is another file's
// of this batch, so that Replace is known to overwrite the user's own file; answered Replace for
// all, one file is left under the name, and undo gives it its old name back, the others being
// gone as the prompt said.
TEST_F(RenameControllerTest, FilesOfOneBatchMeetingOneNameAreAskedAboutAsSuch) {
    platform::UndoManager& undo = UndoManager::undo_manager();
    with_each_technique([&] {
        write_file(p("a.txt"), "A");
        write_file(p("b.txt"), "B");
        write_file(p("c.txt"), "C");
        repo().set_files_for_testing({record("a.txt", QStringLiteral("same.txt")),
                                      record("b.txt", QStringLiteral("same.txt")),
                                      record("c.txt", QStringLiteral("same.txt"))});
        PromptAnswerer files(QStringLiteral("OverwriteAlert"),
                             {{QStringLiteral("Keep Original"), true}});
        const int before = done;
        controller.start_rename();
        ASSERT_TRUE(wait_for_batch(before + 1));
        ASSERT_EQ(files.shown, 1) << "the answer held for the rest of the batch";
        EXPECT_EQ(files.texts[0],
                  QStringLiteral("“same.txt” is the new name of another file of this batch."));
        // One of the user's own files: never offered for replacing.
        EXPECT_EQ(files.informative_texts[0],
                  QStringLiteral("That file is not replaced. Keep Original renames it aside "
                                 "first, so that this file can take the name."));
        EXPECT_EQ(last_failures, 0);
        // Handled from the last path down: a's file took the name last, the others aside.
        EXPECT_EQ(names_beside_the_log(dir),
                  (QStringList{QStringLiteral("same.orig 2.txt"), QStringLiteral("same.orig.txt"),
                               QStringLiteral("same.txt")}));
        EXPECT_EQ(read_file(p("same.txt")), "A");

        undo.undo();
        EXPECT_EQ(names_beside_the_log(dir),
                  (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                               QStringLiteral("c.txt")}));
        EXPECT_EQ(read_file(p("b.txt")), "B");
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            QFile::remove(p(QString::fromLatin1(name)));
    });
}

// A file of the batch that keeps its name was there before the batch: it already exists.
TEST_F(RenameControllerTest, AFileOfTheBatchKeepingItsNameIsAskedAboutAsOneThatExists) {
    write_file(p("a.txt"), "A");
    write_file(p("b.txt"), "B");
    repo().set_files_for_testing(
        {record("a.txt", QStringLiteral("b.txt")), record("b.txt", QStringLiteral("b.txt"))});
    PromptAnswerer files(QStringLiteral("OverwriteAlert"), {{QStringLiteral("Cancel")}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    ASSERT_EQ(files.shown, 1);
    EXPECT_EQ(files.texts[0], QStringLiteral("“b.txt” already exists. Do you want to replace it?"));
    EXPECT_EQ(read_file(p("a.txt")), "A");
    EXPECT_EQ(read_file(p("b.txt")), "B");
}

TEST_F(RenameControllerTest, WithoutPromptsACollisionCancelsAndNothingIsReplaced) {
    controller.set_prompts(nullptr);
    write_file(p("a"), "a");
    write_file(p("taken"), "kept");
    write_file(p("b"), "b");
    repo().set_files_for_testing(
        {record("a", QStringLiteral("taken")), record("b", QStringLiteral("b2"))});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_TRUE(last_cancelled);
    EXPECT_EQ(read_file(p("taken")), "kept");
    EXPECT_EQ(read_file(p("a")), "a");
}

TEST_F(RenameControllerTest, OneRecordBatchOffersNoApplyToAllAndKeepOriginalWorks) {
    write_file(p("new.pdf"), "new");
    write_file(p("Report.pdf"), "old");
    repo().set_files_for_testing({record("new.pdf", QStringLiteral("Report.pdf"))});
    PromptAnswerer files(QStringLiteral("OverwriteAlert"), {{QStringLiteral("Keep Original")}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    ASSERT_EQ(files.shown, 1);
    EXPECT_FALSE(files.had_check_box[0]);
    EXPECT_EQ(read_file(p("Report.pdf")), "new");
    EXPECT_EQ(read_file(p("Report.orig.pdf")), "old");
    // The kept original is a rename of its own.
    EXPECT_EQ(controller.progress(), 2);
    EXPECT_EQ(log_lines().size(), 2);
}

TEST_F(RenameControllerTest, FailuresAreReportedInOneSheetAndInTheNotification) {
    write_file(p("a"), "A");
    write_file(p("b"), "B");
    repo().set_files_for_testing({record("a", QStringLiteral("..")), record("b", QString())});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(last_failures, 2);
    QString text;
    ASSERT_TRUE(test_env::spin_until([&] { return error_sheets(&text) == 1; }));
    EXPECT_EQ(text, QStringLiteral("There was a problem renaming 2 of the files."));
    // Each failure by name, with why it failed.
    const QString details = error_sheet_details();
    EXPECT_TRUE(details.startsWith(
        QStringLiteral("“b”: the name is empty\n“a” to “..”: the name names a folder, not an item "
                       "in it\n\n")))
        << details.toStdString();
    EXPECT_EQ(read_file(p("a")), "A");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3); // a, b and the log
}

TEST_F(RenameControllerTest, StalePreviewsAreRecomputedAndMissingOnesSkipped) {
    write_file(p("photo-a.jpg"), "1");
    write_file(p("photo-b.jpg"), "2");
    auto stale = record("photo-a.jpg", QStringLiteral("outdated.jpg"));
    stale->setDirty(true);
    auto missing = record("photo-b.jpg", std::nullopt);
    repo().set_files_for_testing({stale, missing});
    std::shared_ptr<Vantler> chain =
        Vantler::vantlerForReplacingString(QStringLiteral("photo"), QStringLiteral("img"), true);
    chain->setFilePart(1);
    controller.preview().set_vantlers({chain});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(read_file(p("img-a.jpg")), "1");
    // Refreshing filled the missing preview too, from the current chain.
    EXPECT_EQ(read_file(p("img-b.jpg")), "2");
    EXPECT_FALSE(QFile::exists(p("outdated.jpg")));
    controller.preview().set_vantlers({});
}

TEST_F(RenameControllerTest, RecordWithoutAnyPreviewIsLeftAlone) {
    write_file(p("lonely"), "L");
    repo().setDelegate(nullptr);
    repo().set_files_for_testing({record("lonely", std::nullopt)});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(last_failures, 0);
    EXPECT_EQ(read_file(p("lonely")), "L");
}

TEST_F(RenameControllerTest, InlineRenameReplacesTheWholeStoredName) {
    write_file(p("a:b.txt"), "colon");
    write_file(p("case.txt"), "c");
    auto colon = VTFileWrapper::fileWrapperWithPath(p("a:b.txt"));
    auto other = VTFileWrapper::fileWrapperWithPath(p("case.txt"));
    repo().set_files_for_testing({other, colon});
    ASSERT_EQ(colon->name(), QStringLiteral("a:b.txt"));
    controller.rename_single_file(colon, QStringLiteral("plain.md"));
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(last_mode, RenameController::ModeInline);
    EXPECT_EQ(last_count, 1);
    EXPECT_EQ(read_file(p("plain.md")), "colon");
    EXPECT_EQ(colon->filePath(), p("plain.md"));

    controller.rename_single_file(other, QStringLiteral("CASE.TXT"));
    ASSERT_TRUE(wait_for_batch(2));
    EXPECT_EQ(read_file(p("CASE.TXT")), "c");

    // A typed "/" is written as ":", a typed ":" as it is.
    controller.rename_single_file(other, QStringLiteral("x/y"));
    ASSERT_TRUE(wait_for_batch(3));
    EXPECT_EQ(read_file(p("x:y")), "c");
    EXPECT_EQ(other->name(), QStringLiteral("x:y"));
    controller.rename_single_file(other, QStringLiteral("y:z"));
    ASSERT_TRUE(wait_for_batch(4));
    EXPECT_EQ(read_file(p("y:z")), "c");

    UndoManager::undo_manager().undo();
    EXPECT_EQ(read_file(p("x:y")), "c");
    UndoManager::undo_manager().undo();
    EXPECT_EQ(read_file(p("CASE.TXT")), "c");
}

TEST_F(RenameControllerTest, InlineRenameToANameOutsideTheFolderFails) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("inner/F")));
    auto folder = VTFileWrapper::fileWrapperWithPath(p("inner/F"));
    repo().set_files_for_testing({folder});
    controller.rename_single_file(folder, QStringLiteral(".."));
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(last_failures, 1);
    EXPECT_TRUE(QDir(p("inner/F")).exists());
    EXPECT_EQ(QDir(p("inner")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("F")});
}

TEST_F(RenameControllerTest, UndoIsRefusedWhileABatchRuns) {
    write_file(p("one"), "1");
    repo().set_files_for_testing({record("one", QStringLiteral("two"))});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    ASSERT_EQ(read_file(p("two")), "1");

    write_file(p("three"), "3");
    write_file(p("four"), "taken");
    repo().set_files_for_testing(
        {record("three", QStringLiteral("four")), record("zz", std::nullopt)});
    // While the second batch waits on its prompt, undo must not touch the first batch.
    bool renaming_seen = false;
    QByteArray during;
    PromptAnswerer skip(QStringLiteral("OverwriteAlert"), {{QStringLiteral("Skip"), false, [&] {
                                                                renaming_seen =
                                                                    controller.is_renaming();
                                                                UndoManager::undo_manager().undo();
                                                                during = read_file(p("two"));
                                                            }}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(2));
    EXPECT_TRUE(renaming_seen);
    EXPECT_EQ(during, "1");
    EXPECT_FALSE(controller.is_renaming());
    UndoManager::undo_manager().undo(); // the second batch (nothing changed)
    UndoManager::undo_manager().undo();
    EXPECT_EQ(read_file(p("one")), "1");
}

// The Edit menu's undo of a batch runs as a job on the serial queue: the call returns while the
// queue is still held, the window refuses another undo meanwhile, and the disk and the records
// come back once the job is done; its redo goes the same way.
TEST_F(RenameControllerTest, TheMenusUndoAndRedoOfABatchRunAsAJobOffTheMainThread) {
    write_file(p("x.txt"), "X");
    auto x = record("x.txt", QStringLiteral("y.txt"));
    repo().set_files_for_testing({x});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    ASSERT_EQ(read_file(p("y.txt")), "X");
    int undone_told = 0;
    platform::NotificationCenter::default_center().add_observer(
        &undone_told, platform::UndoManager::DidUndoChangeNotification,
        [&](const platform::Notification&) {
            EXPECT_TRUE(platform::is_main_thread());
            ++undone_told;
        });

    for (const bool undo : {true, false}) {
        std::atomic<bool> release{false};
        CentralOperationQueue::instance().launch_operation([&] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        controller.undo_or_redo(undo);
        EXPECT_TRUE(controller.is_renaming()) << "undo and redo are refused meanwhile";
        EXPECT_EQ(read_file(p(undo ? "y.txt" : "x.txt")), "X") << "nothing ran on this thread";
        release = true;
        ASSERT_TRUE(test_env::spin_until([&] {
            return !controller.is_renaming() && !CentralOperationQueue::instance().busy();
        }));
        EXPECT_EQ(read_file(p(undo ? "x.txt" : "y.txt")), "X");
        EXPECT_EQ(x->filePath(), p(undo ? "x.txt" : "y.txt"));
    }
    EXPECT_EQ(undone_told, 1);
    EXPECT_TRUE(UndoManager::undo_manager().can_undo());
    EXPECT_EQ(error_sheets(), 0);
    platform::NotificationCenter::default_center().remove_observer(&undone_told);
}

// An undo asked for while a batch waits its turn on the queue, or has yet to end, would undo the
// batch before it under that one's feet: it is refused, the Edit menu's Undo and Redo are
// disabled meanwhile, and nothing is undone on the window's thread.
TEST_F(RenameControllerTest, AnUndoAskedForWhileABatchWaitsItsTurnIsRefusedAndNeverRunsHere) {
    write_file(p("x.txt"), "X");
    auto x = record("x.txt", QStringLiteral("y.txt"));
    repo().set_files_for_testing({x});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    ASSERT_EQ(read_file(p("y.txt")), "X");
    ProgramServices services;
    EXPECT_FALSE(services.is_renaming());

    std::atomic<bool> release{false};
    CentralOperationQueue::instance().launch_operation([&] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The second batch waits behind the held queue.
    controller.start_rename();
    ASSERT_TRUE(controller.has_unfinished_batch());
    EXPECT_TRUE(services.is_renaming()) << "the menu refuses undo and redo";
    for (const bool undo : {true, false}) {
        controller.undo_or_redo(undo);
        EXPECT_EQ(read_file(p("y.txt")), "X") << "nothing was undone on this thread";
        EXPECT_EQ(x->filePath(), p("y.txt"));
    }
    release = true;
    ASSERT_TRUE(wait_for_batch(2));
    test_env::spin_events();
    // Refused, not put off: the first batch is still done, and undoes when asked again.
    EXPECT_EQ(read_file(p("y.txt")), "X");
    EXPECT_FALSE(services.is_renaming());
}

// The progress look of the status control, as the progress shows on it.
struct LoggedBar : ProgressView {
    void set_max_progress(double v) override { log << QStringLiteral("max %1").arg(v); }
    void start_progress() override { log << QStringLiteral("start"); }
    void increment_by(double a) override { log << QStringLiteral("+%1").arg(a); }
    void end_progress() override { log << QStringLiteral("end"); }
    QStringList log;
};

// The undo of a batch says how far it is: the bar and "k out of n files renamed", n the batch's
// records, while it runs; it is no run of the progress of its own, so the presets outline,
// disabled from a run's start to its end, stays as it is.
TEST_F(RenameControllerTest, AnUndoShowsHowManyOfTheBatchAreBackWhileItRuns) {
    LoggedBar bar;
    ProgressController::instance().startup(&bar);
    int runs = 0;
    platform::NotificationCenter& center = platform::NotificationCenter::default_center();
    for (const QString& name : {ProgressController::ProgressStartedNotification,
                                ProgressController::ProgressEndedNotification})
        center.add_observer(&runs, name, [&](const platform::Notification&) { ++runs; });

    // A batch's undo step as the executor leaves it, held after its first item until this
    // thread has drawn what it was told.
    std::vector<VTFileWrapperPtr> records{record("a1", std::nullopt), record("a2", std::nullopt),
                                          record("a3", std::nullopt)};
    const auto executor =
        VTFileVantler::initWithFiles(records, 0, &controller, &UndoManager::undo_manager());
    std::atomic<bool> drawn{false};
    QString text_while_held;
    QStringList bar_while_held;
    platform::UndoManager& um = UndoManager::undo_manager();
    um.begin_undo_grouping();
    um.mark_group_for_any_thread();
    um.register_undo(this, [&] {
        for (int i = 0; i < 10000 && !drawn.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    um.register_undo(this, [&] { controller.didRenameItemAtPath(*executor, p("b1"), p("a1")); });
    um.end_undo_grouping();

    controller.undo_or_redo(true);
    ASSERT_TRUE(test_env::spin_until([&] {
        // The bar tells that the undo's text is drawn, not one an earlier batch left.
        if (!bar.log.contains(QStringLiteral("+1")) ||
            StatusBarController::instance().status_text() !=
                QStringLiteral("1 out of 3 files renamed"))
            return false;
        text_while_held = StatusBarController::instance().status_text();
        bar_while_held = bar.log;
        drawn = true;
        return true;
    })) << StatusBarController::instance().status_text().toStdString();
    ASSERT_TRUE(test_env::spin_until(
        [&] { return !controller.is_renaming() && !CentralOperationQueue::instance().busy(); }));
    test_env::spin_events();
    EXPECT_EQ(bar_while_held, (QStringList{QStringLiteral("max 3"), QStringLiteral("start"),
                                           QStringLiteral("+1")}));
    EXPECT_EQ(bar.log.mid(bar_while_held.size()), QStringList{QStringLiteral("end")});
    EXPECT_EQ(runs, 0) << "no run announced: the presets outline stays enabled";
    center.remove_observer(&runs);
    ProgressController::instance().startup(static_cast<ProgressView*>(nullptr));
}

// What the job could not put back is shown, as after any undo; a step that is not a batch's is
// undone at once, here.
TEST_F(RenameControllerTest, AnUndoJobSaysWhatItCouldNotPutBackAndOtherStepsRunAtOnce) {
    write_file(p("a"), "A");
    write_file(p("b"), "B");
    repo().set_files_for_testing(
        {record("a", QStringLiteral("b")), record("b", QStringLiteral("a"))});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    QFile::remove(p("a"));
    controller.undo_or_redo(true);
    QString text;
    ASSERT_TRUE(test_env::spin_until([&] { return error_sheets(&text) == 1; }));
    EXPECT_EQ(text, QStringLiteral("There was a problem renaming 1 of the files."));
    EXPECT_EQ(read_file(p("a")), "A");
    EXPECT_FALSE(controller.is_renaming());

    int value = 0;
    UndoManager::undo_manager().begin_undo_grouping();
    UndoManager::undo_manager().register_undo(this, [&] { value = 1; });
    UndoManager::undo_manager().end_undo_grouping();
    controller.undo_or_redo(true);
    EXPECT_EQ(value, 1);
}

TEST_F(RenameControllerTest, TheEndOfABatchIsToldOnlyOnceItsUndoStepIsWhole) {
    write_file(p("one"), "1");
    repo().set_files_for_testing({record("one", QStringLiteral("two"))});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(level_at_done.load(), 0);
    // So an undo at once, as a listener of the end may do, is not refused.
    UndoManager::undo_manager().undo();
    EXPECT_EQ(read_file(p("one")), "1");
}

TEST_F(RenameControllerTest, UndoThatWouldReplaceANewItemFailsAndSaysSo) {
    write_file(p("a"), "A");
    repo().set_files_for_testing({record("a", QStringLiteral("b"))});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    write_file(p("a"), "newcomer");
    UndoManager::undo_manager().undo();
    EXPECT_EQ(read_file(p("a")), "newcomer");
    EXPECT_EQ(read_file(p("b")), "A");
    QString text;
    ASSERT_TRUE(test_env::spin_until([&] { return error_sheets(&text) == 1; }));
    EXPECT_EQ(text, QStringLiteral("There was a problem renaming 1 of the files."));
}

TEST_F(RenameControllerTest, UndoThroughAnItemDeletedOutsideSkipsItsStepsAndSaysSo) {
    write_file(p("a"), "A");
    write_file(p("b"), "B");
    auto a = record("a", QStringLiteral("b"));
    auto b = record("b", QStringLiteral("a"));
    repo().set_files_for_testing({a, b});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    ASSERT_EQ(read_file(p("a")), "B");
    QFile::remove(p("a"));
    UndoManager::undo_manager().undo();
    // a's file is back under its name; b's step (the swap moved b's file once) acted on
    // nothing and is reported.
    EXPECT_EQ(read_file(p("a")), "A");
    EXPECT_FALSE(QFileInfo::exists(p("b")));
    EXPECT_EQ(a->filePath(), p("a"));
    QString text;
    ASSERT_TRUE(test_env::spin_until([&] { return error_sheets(&text) == 1; }));
    EXPECT_EQ(text, QStringLiteral("There was a problem renaming 1 of the files."));
}

TEST_F(RenameControllerTest, LoadedRecordsStayWithAMergedFileReplacedOutsideOnUndo) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("S")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("T")));
    write_file(p("S/f"), "f");
    write_file(p("S/g"), "g");
    auto folder = record("S", QStringLiteral("T"));
    auto f = record("S/f", QStringLiteral("f"));
    auto g = record("S/g", QStringLiteral("g"));
    repo().set_files_for_testing({folder, f, g});
    PromptAnswerer folders(QStringLiteral("MergeFolderAlert"), {{QStringLiteral("Combine")}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    ASSERT_EQ(f->filePath(), p("T/f"));
    QFile::remove(p("T/f"));
    write_file(p("T/f"), "other");
    UndoManager::undo_manager().undo();
    EXPECT_EQ(read_file(p("T/f")), "other");
    EXPECT_EQ(read_file(p("S/g")), "g");
    EXPECT_EQ(g->filePath(), p("S/g"));
    EXPECT_EQ(f->filePath(), p("T/f"));
    EXPECT_FALSE(QFileInfo::exists(p("S/f")));
}

TEST_F(RenameControllerTest, RefusedAuthorisationQueuesNothing) {
    write_file(p("a"), "A");
    repo().set_files_for_testing({record("a", QStringLiteral("b"))});
    SandboxAuthenticator::instance().set_refuse_for_testing(true);
    controller.start_rename();
    CentralOperationQueue::instance().wait_until_idle();
    test_env::spin_events();
    EXPECT_EQ(done.load(), 0);
    EXPECT_EQ(read_file(p("a")), "A");
}

TEST_F(RenameControllerTest, OnlyTheStartSegmentStartsABatch) {
    write_file(p("a"), "A");
    repo().set_files_for_testing({record("a", QStringLiteral("b"))});
    FakeStatusItem item;
    controller.startup(&item);
    ASSERT_TRUE(item.action);
    item.segment = 0;
    item.action();
    CentralOperationQueue::instance().wait_until_idle();
    EXPECT_EQ(done.load(), 0);
    item.segment = 1;
    item.action();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(read_file(p("b")), "A");
    controller.startup(nullptr);
}

TEST_F(RenameControllerTest, QuittingDuringAPromptEndsTheBatchWholeAndWithoutHanging) {
    for (const char* n : {"a", "b", "c", "C1"})
        write_file(p(n), n);
    repo().set_files_for_testing({record("a", QStringLiteral("A1")),
                                  record("b", QStringLiteral("B1")),
                                  record("c", QStringLiteral("C1"))});
    // The prompt is left unanswered: the program quits under it.
    PromptAnswerer quit(QStringLiteral("OverwriteAlert"),
                        {{QString(), false, [] { platform::request_shutdown(); }}});
    controller.start_rename();
    const bool ended = wait_for_batch(1);
    platform::reset_shutdown_for_testing();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(last_cancelled);
    EXPECT_EQ(read_file(p("C1")), "C1");
    EXPECT_EQ(read_file(p("a")), "a");
    EXPECT_EQ(UndoManager::undo_manager().grouping_level(), 0);
}

// A batch's question is opened on the main thread, which goes on while the prompt is up: no
// event loop of the prompt's own runs under it, and the batch waits for the answer on its thread.
TEST_F(RenameControllerTest, APromptOfABatchHoldsNoEventLoopOfItsOwnOnTheMainThread) {
    for (const char* n : {"a", "b"})
        write_file(p(n), n);
    repo().set_files_for_testing({record("a", QStringLiteral("b"))});
    int loop_level = -1;
    bool batch_waits = false;
    PromptAnswerer files(QStringLiteral("OverwriteAlert"),
                         {{QStringLiteral("Keep Original"), false, [&] {
                               loop_level = QThread::currentThread()->loopLevel();
                               batch_waits = controller.has_unfinished_batch();
                           }}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(files.shown, 1);
    EXPECT_EQ(loop_level, 0);
    EXPECT_TRUE(batch_waits);
    EXPECT_EQ(read_file(p("b")), "a");
}

TEST_F(RenameControllerTest, AuthorisationTextsNameTheFolderTwice) {
    EXPECT_EQ(
        RenameController::sandbox_folder_message(QStringLiteral("Photos")),
        QStringLiteral("Vantler cannot access files in “Photos” at the moment due to the OS X "
                       "sandbox blocking access to it. Please click on “Rename” in order to "
                       "unlock “Photos”."));
}

TEST_F(RenameControllerTest, KeepOriginalAppliedToAllKeepsEveryLaterExistingItem) {
    for (const char* n : {"a", "b", "A1", "B1"})
        write_file(p(n), n);
    repo().set_files_for_testing(
        {record("a", QStringLiteral("A1")), record("b", QStringLiteral("B1"))});
    PromptAnswerer files(QStringLiteral("OverwriteAlert"),
                         {{QStringLiteral("Keep Original"), true}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(files.shown, 1);
    EXPECT_EQ(read_file(p("A1")), "a");
    EXPECT_EQ(read_file(p("A1.orig")), "A1");
    EXPECT_EQ(read_file(p("B1")), "b");
    EXPECT_EQ(read_file(p("B1.orig")), "B1");
}

TEST_F(RenameControllerTest, LoadedRecordsInsideAMergedFolderFollowItAndComeBackOnUndo) {
    const auto [folder, first, second] = folder_with_a_file_loaded_twice();
    repo().set_files_for_testing({folder, first, second});
    PromptAnswerer folders(QStringLiteral("MergeFolderAlert"), {{QStringLiteral("Combine")}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    EXPECT_EQ(read_file(p("T/f")), "f");
    EXPECT_EQ(first->filePath(), p("T/f"));
    EXPECT_EQ(second->filePath(), p("T/f"));
    UndoManager::undo_manager().undo();
    EXPECT_EQ(read_file(p("S/f")), "f");
    // The list may have dropped one of the two as a duplicate after the batch; every record
    // still listed comes back.
    for (const auto& r : repo().files()) {
        if (r == first || r == second) {
            EXPECT_EQ(r->filePath(), p("S/f"));
        }
    }
    EXPECT_EQ(first->filePath(), p("S/f"));
    EXPECT_EQ(folder->filePath(), p("S"));
}

// An item loaded twice, in a folder combined into another: the batch's end takes the second
// record off the list (on the main thread, which alone changes the list), the Edit menu's undo,
// run as a job on the queue, puts it back where it stood, and its redo takes it off again.
TEST_F(RenameControllerTest, ARecordRepeatedByABatchLeavesTheListAndItsUndoPutsItBack) {
    const auto [folder, first, second] = folder_with_a_file_loaded_twice();
    // On disk, as every listed item is: the list's controller, when another test started it,
    // takes a vanished item out at a batch's end.
    write_file(p("z"), "z");
    auto after = record("z", QStringLiteral("z"));
    repo().set_files_for_testing({folder, first, second, after});
    PromptAnswerer folders(QStringLiteral("MergeFolderAlert"), {{QStringLiteral("Combine")}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(1));
    ASSERT_EQ(read_file(p("T/f")), "f");
    const std::vector<VTFileWrapperPtr> whole{folder, first, second, after};
    const std::vector<VTFileWrapperPtr> trimmed{folder, first, after};
    EXPECT_EQ(repo().files(), trimmed);

    for (const bool undo : {true, false, true}) {
        controller.undo_or_redo(undo);
        ASSERT_TRUE(test_env::spin_until([&] {
            return !controller.is_renaming() && !CentralOperationQueue::instance().busy();
        }));
        test_env::spin_events();
        std::string shown;
        for (const auto& r : repo().files())
            shown += std::to_string(std::find(whole.begin(), whole.end(), r) - whole.begin()) + " ";
        EXPECT_EQ(repo().files(), undo ? whole : trimmed) << (undo ? "undo " : "redo ") << shown;
        EXPECT_EQ(read_file(p(undo ? "S/f" : "T/f")), "f");
        for (const auto& record : {first, second})
            EXPECT_EQ(record->filePath(), p(undo ? "S/f" : "T/f"))
                << (undo ? "undo, " : "redo, ") << (record == first ? "first" : "second");
    }
}

// A batch asked for while another waits on a question renames the list as that one's end
// leaves it: not the record of the item the first one replaced, now on another item's path.
TEST_F(RenameControllerTest, ABatchAskedForDuringAnotherTakesTheListItsEndLeaves) {
    write_file(p("three"), "3");
    write_file(p("four"), "taken");
    auto moved = record("three", QStringLiteral("four"));
    auto replaced = record("four", QStringLiteral("four"));
    repo().set_files_for_testing({moved, replaced});
    std::vector<int> counts;
    platform::NotificationCenter::default_center().add_observer(
        &counts, RenameController::FilesDoneRenamingNotification,
        [&](const platform::Notification& n) {
            counts.push_back(static_cast<int>(n.object.value<VTFileWrapperList>().size()));
        });
    PromptAnswerer replace(
        QStringLiteral("OverwriteAlert"),
        {{QStringLiteral("Replace"), false, [&] { controller.start_rename(); }}});
    controller.start_rename();
    ASSERT_TRUE(wait_for_batch(2));
    platform::NotificationCenter::default_center().remove_observer(&counts);
    EXPECT_EQ(read_file(p("four")), "3");
    EXPECT_EQ(counts, (std::vector<int>{2, 1}));
    EXPECT_EQ(repo().files(), std::vector<VTFileWrapperPtr>{moved});
    EXPECT_EQ(last_failures, 0);
}

TEST_F(RenameControllerTest, ApplyChangesIsEnabledOnlyWhileSomeNameWouldChange) {
    write_file(p("a"), "A");
    auto r = record("a", QStringLiteral("a"));
    repo().set_files_for_testing({r});
    // The answer comes from the count of the files to rename, kept off the asking thread.
    const auto counted = [] {
        FileRepoController::instance().rename_counter().recount();
        FileRepoController::instance().rename_counter().wait_until_idle();
    };
    controller.preview().set_vantlers({});
    repo().clearNewNames();
    counted();
    EXPECT_FALSE(controller.validateMenuItem(Constants::ApplyChangesItem));
    controller.preview().set_vantlers(
        {Vantler::vantlerForReplacingString(QStringLiteral("a"), QStringLiteral("b"), true)});
    repo().clearNewNames();
    counted();
    EXPECT_TRUE(controller.validateMenuItem(Constants::ApplyChangesItem));
    EXPECT_FALSE(controller.validateMenuItem(Constants::RemoveAllFilesMenuItem));
}

TEST_F(RenameControllerTest, PreviewsHandTheRecordToTheChain) {
    // A slot that only the record holds: its path names nothing on disk and no list holds it.
    auto r = record("nowhere.jpg", std::nullopt);
    r->setMetadata(QVariantMap{
        {TokenMetadataCache::ImageEntry, QVariantMap{{QStringLiteral("PixelWidth"), 640}}}});
    ImageAction width;
    width.set_tag_fields(TokenAction::tag_fields_value(TokenList{ImageToken::width()}));
    const VantlerPtr chain = Vantler::vantlerByChainingVantlers({VantlerPtr(width.vantler())});
    EXPECT_EQ(controller.preview().new_name_for_file(r, 0, chain), QStringLiteral("640.jpg"));
    EXPECT_EQ(controller.preview().new_name_for_item(RenameItem(r->filePath(), 0, r.get()), chain),
              QStringLiteral("640.jpg"));
    EXPECT_EQ(controller.preview().new_name_for_item(RenameItem(r->filePath(), 0), chain),
              QStringLiteral("nowhere.jpg"));
}

TEST(RenameControllerEscaping, QuotesAndBackslashesGetABackslashAndOrdinaryTextIsKept) {
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("plain name.txt"), QStringLiteral("plain name.txt")},
        {QStringLiteral("q\"uote"), QStringLiteral("q\\\"uote")},
        {QStringLiteral("\"\""), QStringLiteral("\\\"\\\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\\\slash")},
        {QStringLiteral("café \"ü\" 日本"), QStringLiteral("café \\\"ü\\\" 日本")},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(RenameController::escape_double_quotes(text), escaped) << text.toStdString();
}
