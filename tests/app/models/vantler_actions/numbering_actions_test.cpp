/*
 * Checks the actions that put numbers into names, one counting in list order and one handing out
 * the numbers in mixed order. Names are made from the item's index and the action's settings,
 * while the random action and the end of a batch also depend on how many files the shared list
 * holds. When a batch ends with continued numbering on, the start moves on by the file count times
 * the step, on the main thread and as an undo step. Tests of that part therefore have to let the
 * main loop turn before they look at the result.
 */
#include "action_test_support.h"
#include "app/core/vt_file_repository.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/models/vantler_actions/numbers_action.h"
#include "app/models/vantler_actions/random_numbers_action.h"
#include "support/case_printer.h"
#include "support/qt_printers.h"
#include "support/test_env.h"
#include "support/without_main_loop.h"

#include <atomic>
#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

// Loads `count` records into the shared file list for the test's lifetime.
class WithLoadedFiles : public ::testing::Test {
protected:
    // The paths need not exist on disk: the tests depend on the number of records, not on their
    // content.
    void load(int count) {
        std::vector<VTFileWrapperPtr> files;
        for (int i = 0; i < count; ++i)
            files.push_back(
                VTFileWrapper::fileWrapperWithPath(QStringLiteral("/tmp/f%1.txt").arg(i)));
        VTFileRepository::sharedFileRepository().set_files_for_testing(files);
    }
    // The list and the undo manager outlive the test, so both are emptied. A step left behind
    // would refer to an action that is gone by then.
    void TearDown() override {
        VTFileRepository::sharedFileRepository().set_files_for_testing({});
        UndoManager::undo_manager().remove_all_actions();
    }
};

TEST(NumbersAction, ContinueNumberingIsWrittenRightAfterTheStep) {
    NumbersAction a;
    a.set_continue_numbering(true);
    // The order of the keys is checked, not just their presence.
    EXPECT_EQ(a.to_h().keys().mid(0, 3), (QStringList{"identifier", "step", "continue_numbering"}));
}

TEST(NumbersAction, NumbersInListOrder) {
    NumbersAction a;
    auto t = a.vantler();
    // The index counts from 0 and the default start and step are 1, so index 2 gives 1 + 2 * 1 =
    // 3.
    EXPECT_EQ(t->stringByRenamingItemAtPath("/d/a.txt", 0), QStringLiteral("a1.txt"));
    EXPECT_EQ(t->stringByRenamingItemAtPath("/d/b.txt", 1), QStringLiteral("b2.txt"));
    EXPECT_EQ(t->stringByRenamingItemAtPath("/d/c.txt", 2), QStringLiteral("c3.txt"));
}

// One settings record with an item and its expected name; settings the record leaves out keep
// their defaults.
struct NumbersCase {
    const char* record;
    const char* path;
    quint64 index;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type.
void PrintTo(const NumbersCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.record) << " at " << c.index;
}

class NumbersSettings : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(NumbersSettings, ShapeTheNumber) {
    NumbersAction a;
    a.assign_from_h(ActionRecord::from_json(nlohmann::ordered_json::parse(GetParam().record)));
    EXPECT_EQ(renamed(a, GetParam().path, GetParam().index),
              QString::fromUtf8(GetParam().expected));
}

// In the case with offset -1 the zero goes behind the sign, giving -01. In the case with a null
// offset and the step "two", both fall back to 1, so index 2 gives 1 + 2 * 1 = 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumbersSettings,
    ::testing::Values(
        NumbersCase{R"({"numbering_mode":1,"prefix_suffix_text":"_","string_format":1})",
                    "/d/photo.jpg", 0, "01_photo.jpg"},
        NumbersCase{R"({"file_part":1,"string_format":2})", "/d/photo.jpg", 1, "2"},
        NumbersCase{R"({"file_part":7})", "/d/photo.jpg", 0, "photo1.jpg"},
        NumbersCase{R"({"offset":-1,"numbering_mode":2,"string_format":3})", "/d/p.jpg", 0,
                    "-01.jpg"},
        // Values a record should not hold fall back to the defaults.
        NumbersCase{R"({"offset":null,"step":"two","numbering_mode":-3})", "/d/p.jpg", 2, "p3.jpg"},
        NumbersCase{R"({"numbering_mode":9})", "/d/p.jpg", 0, "p1.jpg"},
        NumbersCase{R"({"numbering_mode":5})", "/d/p.jpg", 0, "p1.jpg"},
        NumbersCase{R"({"string_format":7,"prefix_suffix_text":"_"})", "/d/p.jpg", 0, "p_1.jpg"},
        NumbersCase{R"({"string_format":-1,"prefix_suffix_text":"_"})", "/d/p.jpg", 0, "p_1.jpg"},
        // Carried-only settings change no name and are written back.
        NumbersCase{R"({"operation":1,"random_string_format":3,"numbering":"x"})", "/d/p.jpg", 0,
                    "p1.jpg"}));

TEST(NumbersAction, CarriedSettingsRoundTrip) {
    NumbersAction a;
    a.assign_from_h(ActionRecord{
        {"identifier", "numbers"}, {"operation", 1}, {"numbering", QStringLiteral("x")}});
    EXPECT_EQ(a.to_h().value("operation").toInt(), 1);
    EXPECT_EQ(a.to_h().value("numbering").toString(), QStringLiteral("x"));
}

TEST_F(WithLoadedFiles, ContinueNumberingMovesTheStartAndUndoPutsItBack) {
    load(4);
    NumbersAction a;
    a.set_step(3);
    a.set_continue_numbering(true);
    Announcements seen(&a);
    a.renaming_finished(&UndoManager::undo_manager());
    // The start moves past the numbers just used: 1 + 4 files * 3 = 13.
    EXPECT_EQ(a.offset().toLongLong(), 13);
    EXPECT_EQ(seen.count, 1);
    auto& undo = UndoManager::undo_manager();
    test_env::spin_events(); // the step's implicit group closes with this turn of the loop
    ASSERT_TRUE(undo.can_undo());
    undo.undo();
    EXPECT_EQ(a.offset().toLongLong(), 1);
    // Taking the move back registers no opposite step, so there is nothing to redo.
    EXPECT_FALSE(undo.can_redo());
}

TEST_F(WithLoadedFiles, ContinueNumberingFromTheBatchQueueRunsOnTheMainThread) {
    load(10);
    NumbersAction a;
    a.set_continue_numbering(true);
    bool on_main = false;
    // Connected without a context object, the lambda runs directly in the thread that emits the
    // signal, and so records which thread changed the start.
    QObject::connect(&a, &NumbersAction::offsetChanged,
                     [&] { on_main = ThreadHelpers::is_main_thread(); });
    std::thread worker([&] { a.renaming_finished(); });
    // The change waits for the main loop, so the loop has to turn here until the start reaches 1 +
    // 10 = 11.
    ASSERT_TRUE(test_env::spin_until([&] { return a.offset().toLongLong() == 11; }));
    worker.join();
    EXPECT_TRUE(on_main);
}

// The batch's worker goes on at once; the numbering moves on on the main thread.
TEST_F(WithLoadedFiles, ContinueNumberingDoesNotHoldTheBatchUntilTheMainThreadIsFree) {
    load(3);
    NumbersAction numbers;
    numbers.set_continue_numbering(true);
    RandomNumbersAction random;
    Announcements seen(&random);
    EXPECT_TRUE(test_env::returns_without_main_loop([&] {
        numbers.renaming_finished(&UndoManager::undo_manager());
        random.renaming_finished();
    }));
    // Three files with the default step move the start from 1 to 4, and the random action has
    // announced its one update by now.
    EXPECT_EQ(numbers.offset().toLongLong(), 4);
    EXPECT_EQ(seen.count, 1);
}

// A batch tells its end on its queue right after storing its undo step: the start's step joins
// that step, so the one Undo of the batch takes back its files and the start together.
TEST_F(WithLoadedFiles, ContinueNumberingJoinsTheBatchsUndoGroup) {
    load(2);
    NumbersAction a;
    a.set_continue_numbering(true);
    auto& undo = UndoManager::undo_manager();
    // The undo manager is shared, and the last check, that nothing is left to undo, only means
    // something if it starts empty.
    undo.remove_all_actions();
    bool files_back = false;
    std::atomic<bool> done{false};
    std::thread batch([&] {
        undo.begin_undo_grouping();
        // The address of the flag serves as the target of the step, which stands in for the batch
        // putting its files back.
        undo.register_undo(&files_back, [&] { files_back = true; });
        undo.end_undo_grouping();
        a.renaming_finished(&undo);
        done = true;
    });
    ASSERT_TRUE(test_env::spin_until([&] { return done.load(); }));
    batch.join();
    // The batch has returned, but its change of the start may still be waiting in the main
    // thread's queue.
    test_env::spin_events();
    // Two files move the start from 1 to 3; the single undo below must bring back 1 and set the
    // flag as well.
    EXPECT_EQ(a.offset().toLongLong(), 3);
    ASSERT_TRUE(undo.can_undo());
    undo.undo();
    EXPECT_TRUE(files_back);
    EXPECT_EQ(a.offset().toLongLong(), 1);
    EXPECT_FALSE(undo.can_undo()) << "one step for the batch";
}

TEST_F(WithLoadedFiles, WithoutContinueNumberingABatchChangesNothing) {
    load(4);
    NumbersAction a;
    Announcements seen(&a);
    a.renaming_finished();
    // Gives a change that was posted by mistake the time to arrive; without this turn the checks
    // below could pass too early.
    test_env::spin_events();
    EXPECT_EQ(a.offset().toLongLong(), 1);
    EXPECT_EQ(seen.count, 0);
    EXPECT_FALSE(UndoManager::undo_manager().can_undo());
}

TEST_F(WithLoadedFiles, RandomNumbersGiveEachFileADifferentNumber) {
    load(3);
    RandomNumbersAction a;
    a.set_num_digits(2);
    auto t = a.vantler();
    std::set<QString> seen;
    for (quint64 i = 0; i < 3; ++i)
        seen.insert(t->stringByRenamingItemAtPath(QStringLiteral("/d/x.txt"), i));
    // The set ignores which index got which number but would shrink on a duplicate: three entries
    // mean that 1 to 3 were each used once, filled to two digits.
    EXPECT_EQ(seen, (std::set<QString>{"x01.txt", "x02.txt", "x03.txt"}));
}

TEST_F(WithLoadedFiles, RandomNumbersWithoutFilesChangeNothing) {
    // Without records there is no number to hand out, so the name is kept.
    load(0);
    RandomNumbersAction a;
    EXPECT_EQ(renamed(a, "/d/x.txt"), QStringLiteral("x.txt"));
}

TEST(RandomNumbersAction, ABatchAnnouncesOneUpdate) {
    RandomNumbersAction a;
    Announcements seen(&a);
    a.renaming_finished();
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(a.num_digits().toInt(), 1);
}

TEST(RandomNumbersAction, HugeDigitCountsFromARecordAreBounded) {
    RandomNumbersAction a;
    // Taken literally, this asks for about a million million digits, far too long for a name.
    a.set_num_digits(QVariant::fromValue<qlonglong>(1LL << 40));
    // One record must be loaded, since with an empty list the name would come back unchanged and
    // the width would never be used.
    VTFileRepository::sharedFileRepository().set_files_for_testing(
        {VTFileWrapper::fileWrapperWithPath("/tmp/only")});
    const QString name = renamed(a, "/d/x");
    VTFileRepository::sharedFileRepository().set_files_for_testing({});
    // The one-letter name takes up one character, which leaves 255 digits.
    EXPECT_EQ(name.size(), 256);
}

} // namespace
