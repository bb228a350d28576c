// The file list through whole batches on a real disk: whatever the answers to the collision
// questions, every row stays with its own file, on the path the disk shows, after the batch and
// after its undo and redo; a row goes only with a file that is gone.
#include "app/controllers/file_repo_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "app/models/document.h"
#include "app/program_services.h"
#include "platform/notification_center.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"

#include "support/file_fixtures.h"
#include "support/interface/list_controller_started.h"
#include "support/qt_printers.h"
#include "support/scratch_mount.h"
#include "support/state_home.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

// Gives every name the same base name, as a date without a counter does.
class SameNameVantler : public Vantler {
public:
    QString stringByRenamingString(const QString&, const QString&, quint64) const override {
        return QStringLiteral("2024-03-12_");
    }
};

// a and b trade names; any other takes "-new" after its own.
class SwapVantler : public Vantler {
public:
    QString stringByRenamingString(const QString& part, const QString&, quint64) const override {
        if (part == QLatin1String("a"))
            return QStringLiteral("b");
        if (part == QLatin1String("b"))
            return QStringLiteral("a");
        return part + QStringLiteral("-new");
    }
};

// Answers every file collision the same way, and keeps what the error sheet would show.
class ScriptedPrompts : public RenamePrompts {
public:
    void prompt_for_overwrite(QWidget*, qint64, const QString&, bool,
                              Reply<Answer> answered) override {
        ++asked;
        answered(answer);
    }
    void prompt_for_merge(QWidget*, qint64, const QString&, Reply<Answer> answered) override {
        ++asked;
        answered(merge_answer);
    }
    void show_rename_errors(QWidget*, const std::vector<JobFailure>& failures) override {
        errors += int(failures.size());
    }
    void show_log_incomplete(QWidget*, const QString&, quint64, const QString&) override {}
    void prompt_for_no_journal(QWidget*, const QString& folder, const QString& reason,
                               Reply<bool> answered) override {
        ++no_journal_asked;
        no_journal_words = folder + QLatin1Char('|') + reason;
        answered(no_journal_answer);
    }
    void show_no_journal(QWidget*, const QString& folder, const QString& reason) override {
        ++no_journal_told;
        no_journal_words = folder + QLatin1Char('|') + reason;
    }
    bool no_journal_answer = false;
    std::atomic<int> no_journal_asked{0};
    std::atomic<int> no_journal_told{0};
    QString no_journal_words;
    Answer answer;
    Answer merge_answer{VTCollisionChoice::VTFileVantlerFileCancel, false};
    std::atomic<int> asked{0};
    std::atomic<int> errors{0};
};

struct Case {
    const char* name;
    VTCollisionChoice choice;
    bool apply_to_all;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Batches run as the program runs them: the list's controller started, with the rename
// controller's questions answered from a script.
class BatchRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { list_controller::start_once(); }

    void SetUp() override {
        // The controllers know each other as in the program.
        ProgramServices::hand_in_collaborators();
        ASSERT_TRUE(dir.isValid());
        repo().set_files_for_testing({});
        undo().remove_all_actions();
        RenameController::instance().set_prompts(&prompts);
        auto same = std::make_shared<SameNameVantler>();
        RenameController::instance().preview().set_vantlers({same});
        platform::NotificationCenter::default_center().add_observer(
            this, RenameController::FilesDoneRenamingNotification,
            [this](const platform::Notification&) { ++done; });
    }
    void TearDown() override {
        test_env::spin_until([] { return !CentralOperationQueue::instance().busy(); }, 30000);
        platform::NotificationCenter::default_center().remove_observer(this);
        RenameController::instance().set_prompts(nullptr);
        RenameController::instance().preview().set_vantlers({});
        platform::UserDefaults::standard().remove_object(Constants::PrefsRenameTechnique);
        repo().set_files_for_testing({});
        undo().remove_all_actions();
    }

    static VTFileRepository& repo() { return VTFileRepository::sharedFileRepository(); }
    static platform::UndoManager& undo() { return UndoManager::undo_manager(); }

    // The rename technique of the preferences (0 rename(2), 1 the desktop's).
    static void use_technique(unsigned technique) {
        platform::UserDefaults::standard().set_integer(Constants::PrefsRenameTechnique, technique);
    }

    // Adds the files as a drop does and waits for the add to end.
    void add(const QStringList& names) {
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << QUrl::fromLocalFile(dir.filePath(name));
        FileRepoController::instance().add_files(urls);
        // The add hands its progress to the main thread, which keeps serving it meanwhile.
        ASSERT_TRUE(test_env::spin_until(
            [&] {
                return repo().fileCount() == unsigned(names.size()) &&
                       !CentralOperationQueue::instance().busy();
            },
            30000));
    }

    // Applies the chain to the list, or with `typed` renames that one row as its name cell does.
    void apply(const VTFileWrapperPtr& row = nullptr, const QString& typed = QString()) {
        const int before = done.load();
        if (row)
            RenameController::instance().rename_single_file(row, typed);
        else
            RenameController::instance().start_rename();
        ASSERT_TRUE(test_env::spin_until(
            [&] { return done.load() > before && !CentralOperationQueue::instance().busy(); },
            30000));
    }

    QStringList on_disk() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList row_names() const {
        QStringList names;
        for (const auto& row : repo().files())
            names << row->name();
        names.sort();
        return names;
    }

    // One row for every file on disk, each on its own file's path: a file's contents are the
    // name it was loaded under, which its row remembers too.
    void expect_rows_follow_their_files(const std::map<const VTFileWrapper*, QByteArray>& loaded,
                                        const char* when) {
        const std::vector<VTFileWrapperPtr> rows = repo().files();
        QStringList names;
        for (const auto& row : rows) {
            EXPECT_EQ(row->dirName(), dir.path()) << when;
            names << row->name();
            const auto it = loaded.find(row.get());
            ASSERT_NE(it, loaded.end()) << when << ": a row that was never loaded";
            EXPECT_EQ(read_file(row->filePath()), it->second)
                << when << ": the row of " << it->second.constData() << " shows "
                << row->filePath().toStdString();
        }
        names.sort();
        EXPECT_EQ(names, on_disk()) << when;
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::atomic<int> done{0};
};

std::string technique_name(unsigned technique) {
    return technique == 0 ? "System" : "Desktop";
}

class BatchRows : public BatchRowsTest,
                  public ::testing::WithParamInterface<std::tuple<Case, unsigned>> {};
class TypedNameRows : public BatchRowsTest,
                      public ::testing::WithParamInterface<std::tuple<Case, unsigned>> {};
class CombinedFolderRows : public BatchRowsTest, public ::testing::WithParamInterface<unsigned> {};

} // namespace

// Thirty files meet one new name, answered every way: the list keeps a row for every file the
// disk still holds, through the batch, its undo and its redo.
TEST_P(BatchRows, ThirtyFilesOntoOneNameKeepEveryRowThroughUndoAndRedo) {
    const Case c = std::get<0>(GetParam());
    use_technique(std::get<1>(GetParam()));
    QStringList names;
    for (int i = 1; i <= 30; ++i) {
        const QString name = QStringLiteral("IMG_%1.txt").arg(i, 4, 10, QLatin1Char('0'));
        names << name;
        write_file(dir.filePath(name), name.toUtf8());
    }
    // Newest first, as a list sorted by date shows them: the batch takes them in an order of
    // its own, so the list's order tells nothing about which record is whose.
    QStringList newest_first = names;
    std::reverse(newest_first.begin(), newest_first.end());
    add(newest_first);
    std::map<const VTFileWrapper*, QByteArray> loaded;
    for (const auto& row : repo().files())
        loaded[row.get()] = row->name().toUtf8();
    ASSERT_EQ(loaded.size(), 30u);
    const QStringList before = on_disk();

    prompts.answer = {c.choice, c.apply_to_all};
    apply();
    if (c.apply_to_all || c.choice == VTCollisionChoice::VTFileVantlerFileCancel)
        EXPECT_EQ(prompts.asked.load(), 1);
    else
        EXPECT_EQ(prompts.asked.load(), 29);
    const QString target = QStringLiteral("2024-03-12_.txt");
    switch (c.choice) {
    case VTCollisionChoice::VTFileVantlerFileKeep:
        EXPECT_EQ(on_disk().size(), 30);
        EXPECT_EQ(read_file(dir.filePath(target)), "IMG_0001.txt");
        EXPECT_EQ(read_file(dir.filePath(QStringLiteral("2024-03-12_.orig.txt"))), "IMG_0030.txt");
        break;
    default:
        // Replace never replaces a file of the batch: each stays where it is, told on the sheet.
        EXPECT_EQ(on_disk().size(), 30);
        EXPECT_EQ(read_file(dir.filePath(target)), "IMG_0030.txt");
        break;
    }
    expect_rows_follow_their_files(loaded, "after the batch");
    const QStringList after = on_disk();

    ASSERT_TRUE(undo().can_undo());
    undo().undo();
    test_env::spin_events();
    EXPECT_EQ(on_disk(), before);
    expect_rows_follow_their_files(loaded, "after undo");

    ASSERT_TRUE(undo().can_redo());
    undo().redo();
    test_env::spin_events();
    EXPECT_EQ(on_disk(), after);
    expect_rows_follow_their_files(loaded, "after redo");
}

INSTANTIATE_TEST_SUITE_P(
    AnswersAndTechniques, BatchRows,
    ::testing::Combine(
        ::testing::Values(
            Case{"KeepOriginal", VTCollisionChoice::VTFileVantlerFileKeep, false},
            Case{"KeepOriginalForAll", VTCollisionChoice::VTFileVantlerFileKeep, true},
            Case{"Replace", VTCollisionChoice::VTFileVantlerFileOverwrite, false},
            Case{"ReplaceForAll", VTCollisionChoice::VTFileVantlerFileOverwrite, true},
            Case{"Skip", VTCollisionChoice::VTFileVantlerFileSkip, false},
            Case{"SkipForAll", VTCollisionChoice::VTFileVantlerFileSkip, true},
            Case{"Cancel", VTCollisionChoice::VTFileVantlerFileCancel, false},
            Case{"CancelForAll", VTCollisionChoice::VTFileVantlerFileCancel, true}),
        ::testing::Values(0u, 1u)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               technique_name(std::get<1>(info.param));
    });

// A name typed into one row meets another loaded file: the row of the file kept aside goes with
// it, the row of a file replaced goes with the file, and undo and redo keep both right.
TEST_P(TypedNameRows, ATypedNameOntoAnotherLoadedFileKeepsEachRowWithItsFile) {
    const Case c = std::get<0>(GetParam());
    use_technique(std::get<1>(GetParam()));
    write_file(dir.filePath(QStringLiteral("a.txt")), "a.txt");
    write_file(dir.filePath(QStringLiteral("b.txt")), "b.txt");
    add({QStringLiteral("b.txt"), QStringLiteral("a.txt")});
    std::map<const VTFileWrapper*, QByteArray> loaded;
    VTFileWrapperPtr a;
    for (const auto& row : repo().files()) {
        loaded[row.get()] = row->name().toUtf8();
        if (row->name() == QLatin1String("a.txt"))
            a = row;
    }
    ASSERT_TRUE(a);
    prompts.answer = {c.choice, false};
    apply(a, QStringLiteral("b.txt"));
    EXPECT_EQ(prompts.asked.load(), 1);
    EXPECT_EQ(read_file(dir.filePath(QStringLiteral("b.txt"))), "a.txt");
    const bool keep = c.choice == VTCollisionChoice::VTFileVantlerFileKeep;
    EXPECT_EQ(on_disk(), keep ? QStringList({QStringLiteral("b.orig.txt"), QStringLiteral("b.txt")})
                              : QStringList{QStringLiteral("b.txt")});
    expect_rows_follow_their_files(loaded, "after the typed name");

    undo().undo();
    test_env::spin_events();
    EXPECT_EQ(on_disk(), keep ? QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")})
                              : QStringList{QStringLiteral("a.txt")});
    expect_rows_follow_their_files(loaded, "after undo");
    undo().redo();
    test_env::spin_events();
    expect_rows_follow_their_files(loaded, "after redo");
}

// A folder combined into a loaded folder: the two rows of the one folder become one, and the
// undo that takes the folders apart again brings the row back.
TEST_P(CombinedFolderRows, AFolderCombinedIntoALoadedOneGetsItsRowBackOnUndo) {
    use_technique(GetParam());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("2024-03-12_")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("trip")));
    write_file(dir.filePath(QStringLiteral("trip/a.txt")), "a");
    add({QStringLiteral("2024-03-12_"), QStringLiteral("trip")});
    prompts.merge_answer = {VTCollisionChoice::VTFileVantlerFileOverwrite, false};
    apply();
    EXPECT_EQ(prompts.asked.load(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("trip"))));
    EXPECT_EQ(read_file(dir.filePath(QStringLiteral("2024-03-12_/a.txt"))), "a");
    EXPECT_EQ(row_names(), QStringList{QStringLiteral("2024-03-12_")});

    undo().undo();
    test_env::spin_events();
    EXPECT_EQ(read_file(dir.filePath(QStringLiteral("trip/a.txt"))), "a");
    EXPECT_EQ(row_names(), QStringList({QStringLiteral("2024-03-12_"), QStringLiteral("trip")}));
    undo().redo();
    test_env::spin_events();
    EXPECT_EQ(row_names(), QStringList{QStringLiteral("2024-03-12_")});
}

INSTANTIATE_TEST_SUITE_P(
    KeepingAndReplacing, TypedNameRows,
    ::testing::Combine(
        ::testing::Values(Case{"KeepOriginal", VTCollisionChoice::VTFileVantlerFileKeep, false},
                          Case{"Replace", VTCollisionChoice::VTFileVantlerFileOverwrite, false}),
        ::testing::Values(0u, 1u)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               technique_name(std::get<1>(info.param));
    });

INSTANTIATE_TEST_SUITE_P(BothTechniques, CombinedFolderRows, ::testing::Values(0u, 1u),
                         [](const auto& info) { return technique_name(info.param); });

// No journal can be written (the state folder's place is taken by a file, or its disk is full):
// a batch whose files trade names asks before its first rename, Cancel leaving every file as it
// was and Rename Anyway renaming; a batch without such files is told once and goes on.
TEST_F(BatchRowsTest, WithoutAJournalABatchThatTradesNamesAsksBeforeItsFirstRename) {
    RenameController::instance().preview().set_vantlers({std::make_shared<SwapVantler>()});
    QTemporaryDir home_dir;
    write_file(home_dir.filePath(QStringLiteral("state")), "not a folder");
    ScratchMount disk(64 * 1024);
    struct Refusal {
        const char* what;
        QString state_home;
    };
    std::vector<Refusal> refusals{
        {"a file in the state folder's place", home_dir.filePath(QStringLiteral("state"))}};
    if (disk.mounted() && QDir().mkpath(disk.path() + QStringLiteral("/Vantler")) && disk.fill())
        refusals.push_back({"a full disk", disk.path()});
    else
        std::printf("Skipped a full state disk: %s\n", qPrintable(disk.why_not()));
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        StateHome state(refusal.state_home);
        for (const bool go_on : {false, true}) {
            SCOPED_TRACE(go_on ? "rename anyway" : "cancel");
            QTemporaryDir folder;
            dir.swap(folder);
            write_file(dir.filePath(QStringLiteral("a")), "a");
            write_file(dir.filePath(QStringLiteral("b")), "b");
            add({QStringLiteral("a"), QStringLiteral("b")});
            prompts.no_journal_answer = go_on;
            prompts.no_journal_asked = 0;
            prompts.no_journal_told = 0;
            apply();
            EXPECT_EQ(prompts.no_journal_asked.load(), 1);
            EXPECT_EQ(prompts.no_journal_told.load(), 0);
            EXPECT_TRUE(prompts.no_journal_words.startsWith(refusal.state_home))
                << prompts.no_journal_words.toStdString();
            EXPECT_EQ(on_disk(), (QStringList{"a", "b"}));
            EXPECT_EQ(read_file(dir.filePath(QStringLiteral("a"))), go_on ? "b" : "a");
            EXPECT_EQ(row_names(), (QStringList{"a", "b"}));
            repo().set_files_for_testing({});
            undo().remove_all_actions();
            dir.swap(folder);
        }
        // Without a cycle: told once, not asked, and renamed.
        QTemporaryDir folder;
        dir.swap(folder);
        write_file(dir.filePath(QStringLiteral("c")), "c");
        write_file(dir.filePath(QStringLiteral("d")), "d");
        add({QStringLiteral("c"), QStringLiteral("d")});
        prompts.no_journal_asked = 0;
        prompts.no_journal_told = 0;
        apply();
        ASSERT_TRUE(test_env::spin_until([&] { return prompts.no_journal_told.load() > 0; }));
        test_env::spin_events();
        EXPECT_EQ(prompts.no_journal_told.load(), 1);
        EXPECT_EQ(prompts.no_journal_asked.load(), 0);
        EXPECT_EQ(on_disk(), (QStringList{"c-new", "d-new"}));
        repo().set_files_for_testing({});
        undo().remove_all_actions();
        dir.swap(folder);
    }
}
