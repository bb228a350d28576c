/*
 * Feeds batches to the RenameStatistics singleton and checks its counters, the time it reports as
 * saved and the notice it posts once enough hours have built up. The state lives in the standard
 * UserDefaults, which the fixture shares with the singleton, so tests can set totals directly and
 * must start from cleared values. After a batch the hours follow from the file total and the
 * manual time, and are compared with the hours stored after the batch before.
 */
#include "app/models/rename_statistics.h"

#include "app/lib/constants.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

#include <gtest/gtest.h>

namespace {

class RenameStatisticsTest : public ::testing::Test {
protected:
    // Registered defaults are only fallbacks, so values stored by an earlier test have to be
    // removed before they show through.
    void SetUp() override {
        auto& d = platform::UserDefaults::standard();
        d.register_defaults({{Constants::VTNumberOfRenames, 0},
                             {Constants::VTNumberOfFilesRenamed, 0},
                             {Constants::VTTrackStatistics, true},
                             {Constants::VTManualRenameTime, 10},
                             {Constants::VTPreviousStatisticsNotificationTime, 0},
                             {Constants::VTSuppressStatisticsNotification, false}});
        for (const QString& key : {Constants::VTNumberOfRenames, Constants::VTNumberOfFilesRenamed,
                                   Constants::VTTrackStatistics, Constants::VTManualRenameTime,
                                   Constants::VTPreviousStatisticsNotificationTime,
                                   Constants::VTSuppressStatisticsNotification})
            d.remove_object(key);
        posts = 0;
        platform::NotificationCenter::default_center().add_observer(
            this, RenameStatistics::RenameStatisticsDidPerformEnoughRenamesNotification,
            [this](const platform::Notification&) { ++posts; });
    }
    // The observer captures this fixture, which is destroyed after its test, while the
    // notification center lives on.
    void TearDown() override {
        platform::NotificationCenter::default_center().remove_observer(this);
    }
    RenameStatistics& stats = RenameStatistics::instance();
    platform::UserDefaults& d = platform::UserDefaults::standard();
    int posts = 0;
};

} // namespace

TEST_F(RenameStatisticsTest, EveryFileHandedToABatchCountsAndEachBatchIsOneRename) {
    std::vector<VTFileWrapperPtr> files;
    for (int i = 0; i < 50; ++i)
        files.push_back(VTFileWrapper::fileWrapperWithPath(QStringLiteral("/x/%1").arg(i)));
    stats.files_were_renamed(files);
    EXPECT_EQ(stats.files_renamed(), 50);
    EXPECT_EQ(stats.renames(), 1);
    // An empty batch still counts as a rename, which halves the average: 50 files over 2 batches
    // is 25.
    stats.files_were_renamed(std::vector<VTFileWrapperPtr>{});
    EXPECT_EQ(stats.renames(), 2);
    EXPECT_EQ(stats.average_files_per_rename(), 25);
}

TEST_F(RenameStatisticsTest, NothingIsCountedWhileTrackingIsOff) {
    d.set_bool(Constants::VTTrackStatistics, false);
    stats.files_were_renamed(4324);
    EXPECT_EQ(stats.files_renamed(), 0);
    EXPECT_EQ(stats.renames(), 0);
    EXPECT_EQ(posts, 0);
    // A plain read would give the registered 0 either way; this shows that nothing was written.
    EXPECT_FALSE(d.has_stored_value(Constants::VTPreviousStatisticsNotificationTime));
}

TEST_F(RenameStatisticsTest, TimeSavedFollowsTheFileTotalAndTheManualTime) {
    // manual is a QVariant so that 10.5 keeps its fraction: 1000 files then give 2:54 instead of
    // 2:46.
    const struct {
        qint64 files;
        QVariant manual;
        qint64 hours;
        qint64 minutes;
    } cases[] = {
        {1000, 10, 2, 46}, {4320, 10, 11, 59},  {4330, 10, 12, 1}, {4321, 10, 11, 59},
        {1000, 20, 5, 33}, {1000, 10.5, 2, 54}, {0, 10, 0, 0},
    };
    for (const auto& c : cases) {
        d.set_integer(Constants::VTNumberOfFilesRenamed, c.files);
        d.set_object(Constants::VTManualRenameTime, c.manual);
        EXPECT_EQ(stats.hours_saved(), c.hours) << c.files;
        EXPECT_EQ(stats.minutes_saved(), c.minutes) << c.files;
    }
    d.set_integer(Constants::VTNumberOfFilesRenamed, 1000);
    d.set_integer(Constants::VTManualRenameTime, 10);
    // 1000 files at 10 seconds are 2.77778 hours; the expected value is about 2.7 seconds less, a
    // small deduction per file. It also keeps 4320 files, exactly 12 hours by hand, at 11:59.
    EXPECT_NEAR(stats.hours_double(), 2.7770270, 1e-6);
    d.set_integer(Constants::VTManualRenameTime, 0);
    EXPECT_LT(stats.hours_double(), 0.0);
    EXPECT_EQ(stats.hours_saved(), 0);
}

TEST_F(RenameStatisticsTest, NoticeNeedsTwelveHoursAndTwoMoreThanAfterThePreviousBatch) {
    stats.files_were_renamed(4324);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(d.integer_for_key(Constants::VTPreviousStatisticsNotificationTime), 12);
    // The total of 4824 files gives 13 hours, one more than the stored 12, so no notice is posted,
    // but 13 is stored all the same.
    stats.files_were_renamed(500);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(d.integer_for_key(Constants::VTPreviousStatisticsNotificationTime), 13);
    // 6120 files give 16 whole hours, three above the stored 13, so the second notice is posted.
    stats.files_were_renamed(1296);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(d.integer_for_key(Constants::VTPreviousStatisticsNotificationTime), 16);
}

TEST_F(RenameStatisticsTest, SuppressedNoticeStillRecordsTheHours) {
    d.set_bool(Constants::VTSuppressStatisticsNotification, true);
    stats.files_were_renamed(4324);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(d.integer_for_key(Constants::VTPreviousStatisticsNotificationTime), 12);
}

TEST_F(RenameStatisticsTest, AverageRoundsDownAndIsZeroWithoutBatches) {
    EXPECT_EQ(stats.average_files_per_rename(), 0);
    stats.files_were_renamed(3);
    stats.files_were_renamed(4);
    // 7 files over 2 batches is 3.5, which is cut to 3.
    EXPECT_EQ(stats.average_files_per_rename(), 3);
}
