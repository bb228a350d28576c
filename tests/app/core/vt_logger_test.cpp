#include "app/core/vt_logger.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "support/file_fixtures.h"
#include "support/hang_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using file_fixtures::read_file;

class VTLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto& d = platform::UserDefaults::standard();
        d.remove_object(VTLogger::VTLogFileBookmarkKey);
        d.remove_object(VTLogger::VTEnableLoggingKey);
        failures = 0;
        platform::NotificationCenter::default_center().add_observer(
            this, VTLogger::VTLoggerURLDidFailNotification,
            [this](const platform::Notification&) { ++failures; });
    }
    void TearDown() override {
        platform::NotificationCenter::default_center().remove_observer(this);
        platform::UserDefaults::standard().remove_object(VTLogger::VTLogFileBookmarkKey);
    }
    QTemporaryDir dir;
    int failures = 0;
};

} // namespace

TEST_F(VTLoggerTest, NoFileIsMadeWhileLoggingIsOffAndTheDefaultOneWhenItIsSwitchedOn) {
    const QString path = VTLogger::defaultURL().toLocalFile();
    QFile::remove(path);
    auto logger = VTLogger::make_for_testing();
    logger->startup();
    EXPECT_FALSE(QFileInfo::exists(path)) << "no empty log file while logging is off";
    EXPECT_FALSE(logger->is_open_for_testing());
    EXPECT_EQ(logger->URL().toLocalFile(), path);
    EXPECT_EQ(logger->basename(), QStringLiteral("Vantler.log"));
    logger->log(QStringLiteral("RENAME \"/a/x\" TO \"/a/y\""));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Disabling logging after a lost location goes back to the default without making it.
    logger->revertToDefaultURL();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(failures, 0);

    logger->setEnabled(true);
    EXPECT_TRUE(logger->is_open_for_testing());
    logger->log(QStringLiteral("RENAME \"/a/x\" TO \"/a/y\""));
    EXPECT_EQ(read_file(path), QByteArray("RENAME \"/a/x\" TO \"/a/y\"\n"));
    logger->setEnabled(false);
    EXPECT_EQ(logger->URL().toLocalFile(), path);
    QFile::remove(path);
}

TEST_F(VTLoggerTest, LoggingSwitchedOnThroughTheSettingsOpensTheFileAtTheFirstLine) {
    const QString path = dir.filePath("set.log");
    auto logger = VTLogger::make_for_testing();
    logger->setURL(QUrl::fromLocalFile(path));
    logger->startup();
    platform::UserDefaults::standard().set_bool(VTLogger::VTEnableLoggingKey, true);
    logger->log(QStringLiteral("CREATE FOLDER \"/b\""));
    // Switched off the same way, it writes nothing more.
    platform::UserDefaults::standard().set_bool(VTLogger::VTEnableLoggingKey, false);
    logger->log(QStringLiteral("CREATE FOLDER \"/c\""));
    EXPECT_FALSE(logger->isEnabled());
    EXPECT_EQ(read_file(path), QByteArray("CREATE FOLDER \"/b\"\n"));
}

TEST_F(VTLoggerTest, LinesAreAppendedWithALineFeedAndNeverTruncate) {
    auto logger = VTLogger::make_for_testing();
    const QString path = dir.filePath("mine.log");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
    }
    logger->setURL(QUrl::fromLocalFile(path));
    logger->setEnabled(true);
    logger->log(QStringLiteral("RENAME \"/a/x.txt\" TO \"/a/y.txt\""));
    logger->log(QStringLiteral("CREATE FOLDER \"/a/Zürich\""));
    EXPECT_EQ(read_file(path),
              QByteArray("earlier\nRENAME \"/a/x.txt\" TO \"/a/y.txt\"\nCREATE FOLDER "
                         "\"/a/Z\xC3\xBCrich\"\n"));
    EXPECT_TRUE(platform::UserDefaults::standard().bool_for_key(QStringLiteral("WriteLog")));
    logger->setEnabled(false);
}

TEST_F(VTLoggerTest, UnusableLocationLeavesThePreviousOneOpen) {
    auto logger = VTLogger::make_for_testing();
    const QString good = dir.filePath("good.log");
    logger->setEnabled(true);
    logger->setURL(QUrl::fromLocalFile(good));
    logger->setURL(QUrl::fromLocalFile(dir.filePath("no/such/folder/x.log")));
    EXPECT_EQ(logger->URL().toLocalFile(), good);
    EXPECT_TRUE(logger->is_open_for_testing());
    logger->log(QStringLiteral("REMOVE FOLDER \"/t\""));
    logger->setEnabled(false);
    EXPECT_EQ(read_file(good), QByteArray("REMOVE FOLDER \"/t\"\n"));
}

TEST_F(VTLoggerTest, VanishedLocationFailsToResolveButKeepsItsName) {
    auto logger = VTLogger::make_for_testing();
    const QString path = dir.filePath("gone.log");
    logger->setURL(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(logger->basename(), QStringLiteral("gone.log"));
    EXPECT_TRUE(logger->URL().isEmpty());
    EXPECT_EQ(failures, 1);
}

TEST_F(VTLoggerTest, SharedLoggerIsOneObject) {
    EXPECT_EQ(&VTLogger::sharedLogger(), &VTLogger::sharedLogger());
}

#include <thread>

TEST_F(VTLoggerTest, ABatchsLinesAreWrittenWholeAndInOrderByFlushOrAClose) {
    auto logger = VTLogger::make_for_testing();
    const QString first = dir.filePath("first.log");
    ASSERT_TRUE(logger->setURL(QUrl::fromLocalFile(first)));
    logger->setEnabled(true);
    QByteArray expected;
    std::thread batch([&] {
        for (int i = 0; i < 2000; ++i)
            logger->log(QStringLiteral("RENAME \"/a/%1\" TO \"/a/é%1\"").arg(i));
    });
    batch.join();
    for (int i = 0; i < 2000; ++i)
        expected += QStringLiteral("RENAME \"/a/%1\" TO \"/a/é%1\"\n").arg(i).toUtf8();
    logger->flush();
    EXPECT_EQ(read_file(first), expected);

    // A line of the main thread (undo) comes after what a batch handed over, and a change of
    // location first writes what is waiting to the file it was logged for.
    std::thread([&] { logger->log(QStringLiteral("from the batch")); }).join();
    logger->log(QStringLiteral("from undo"));
    expected += "from the batch\nfrom undo\n";
    EXPECT_EQ(read_file(first), expected);
    std::thread([&] { logger->log(QStringLiteral("last of the batch")); }).join();
    ASSERT_TRUE(logger->setURL(QUrl::fromLocalFile(dir.filePath("second.log"))));
    EXPECT_EQ(read_file(first), expected + "last of the batch\n");
    // And so does the end of the logger.
    std::thread([&] { logger->log(QStringLiteral("at the end")); }).join();
    logger.reset();
    EXPECT_EQ(read_file(dir.filePath("second.log")), QByteArray("at the end\n"));
}
