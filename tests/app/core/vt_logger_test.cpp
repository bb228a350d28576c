/*
 * Drives the logger through its location, its switch and its lines, then reads the files back byte
 * for byte. The location and the switch live in the shared user defaults, so the fixture clears
 * them before a test makes its logger. A line logged on the main thread can be read from the file
 * at once, while lines from another thread may wait until a flush, a later main thread line, a
 * change of location or the end of the logger. The record tests check that names are escaped so
 * that one record stays on one line and can be parsed back to the same paths.
 */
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
        // These defaults are shared by the whole process, so a location or switch left by an
        // earlier test would otherwise reach the next logger.
        auto& d = platform::UserDefaults::standard();
        d.remove_object(VTLogger::VTLogFileBookmarkKey);
        d.remove_object(VTLogger::VTEnableLoggingKey);
        // A logger made while the default file existed registered its bookmark; these tests
        // start from a default location that has none.
        d.register_defaults({{VTLogger::VTLogFileBookmarkKey, QVariant()}});
        failures = 0;
        platform::NotificationCenter::default_center().add_observer(
            this, VTLogger::VTLoggerURLDidFailNotification,
            [this](const platform::Notification&) { ++failures; });
    }
    void TearDown() override {
        // The observer's callback captures this, so it has to be gone before the fixture is
        // destroyed; a later notification would otherwise write to a dead counter.
        platform::NotificationCenter::default_center().remove_observer(this);
        platform::UserDefaults::standard().remove_object(VTLogger::VTLogFileBookmarkKey);
    }
    QTemporaryDir dir;
    // Counts the notifications that the log's location could not be used, starting from zero in
    // each test.
    int failures = 0;
};

} // namespace

TEST_F(VTLoggerTest, NoFileIsMadeWhileLoggingIsOffAndTheDefaultOneWhenItIsSwitchedOn) {
    const QString path = VTLogger::defaultURL().toLocalFile();
    // With any earlier file gone, one that exists later in this test must have been made by this
    // logger.
    QFile::remove(path);
    auto logger = VTLogger::make_for_testing();
    logger->startup();
    EXPECT_FALSE(QFileInfo::exists(path)) << "no empty log file while logging is off";
    EXPECT_FALSE(logger->is_open_for_testing());
    // The default location is reported even though no file is there, and this is no failure. A
    // chosen file that has vanished gives an empty URL instead.
    EXPECT_EQ(logger->URL().toLocalFile(), path);
    EXPECT_EQ(logger->basename(), QStringLiteral("Vantler.log"));
    logger->log(QStringLiteral("RENAME \"/a/x\" TO \"/a/y\""));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Disabling logging after a lost location goes back to the default without making it.
    logger->revertToDefaultURL();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(failures, 0);

    // Switching on through the logger opens the file at once, before any line is logged.
    logger->setEnabled(true);
    EXPECT_TRUE(logger->is_open_for_testing());
    logger->log(QStringLiteral("RENAME \"/a/x\" TO \"/a/y\""));
    // The file holds one line although two were logged: the one logged while the switch was off
    // was dropped, not kept for later.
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
    // This changes the stored setting without calling setEnabled(), so log() has to notice the new
    // value itself and open the file.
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
        // The inner scope closes this file, which puts "earlier" on disk before the logger opens
        // the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
    }
    logger->setURL(QUrl::fromLocalFile(path));
    logger->setEnabled(true);
    logger->log(QStringLiteral("RENAME \"/a/x.txt\" TO \"/a/y.txt\""));
    logger->log(QStringLiteral("CREATE FOLDER \"/a/Zürich\""));
    // Lines are stored as UTF-8, so the "ü" of "Zürich" takes the two bytes C3 BC.
    EXPECT_EQ(read_file(path),
              QByteArray("earlier\nRENAME \"/a/x.txt\" TO \"/a/y.txt\"\nCREATE FOLDER "
                         "\"/a/Z\xC3\xBCrich\"\n"));
    // setEnabled() also stores the switch. With the key spelled out here, a change of the stored
    // name makes this test fail.
    EXPECT_TRUE(platform::UserDefaults::standard().bool_for_key(QStringLiteral("WriteLog")));
    logger->setEnabled(false);
}

TEST_F(VTLoggerTest, UnusableLocationLeavesThePreviousOneOpen) {
    auto logger = VTLogger::make_for_testing();
    const QString good = dir.filePath("good.log");
    // Logging is on before the location is changed, so setURL() has to move a log that is already
    // open.
    logger->setEnabled(true);
    logger->setURL(QUrl::fromLocalFile(good));
    // The logger does not create missing folders, so this location cannot be opened and the next
    // line must still go to good.log.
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
    // That this removal succeeds shows that setURL() creates the file even while logging is off.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(logger->basename(), QStringLiteral("gone.log"));
    EXPECT_TRUE(logger->URL().isEmpty());
    // The notification arrives during the call itself, as no event loop runs here. Asking for the
    // name and then the URL reports the loss once, not twice.
    EXPECT_EQ(failures, 1);
}

#include <thread>

// A batch logs from its worker while the window logs from the main thread: both reach the one
// logger, however they race to make it.
TEST_F(VTLoggerTest, EveryThreadReachesTheOneLogger) {
    constexpr int kThreads = 6;
    // Sized in advance so that each thread writes only its own element and the vector never
    // reallocates while threads are running.
    std::vector<VTLogger*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &VTLogger::sharedLogger(); });
    for (auto& t : threads)
        t.join();
    for (VTLogger* p : seen)
        EXPECT_EQ(p, &VTLogger::sharedLogger());
}

TEST_F(VTLoggerTest, ABatchsLinesAreWrittenWholeAndInOrderByFlushOrAClose) {
    auto logger = VTLogger::make_for_testing();
    const QString first = dir.filePath("first.log");
    ASSERT_TRUE(logger->setURL(QUrl::fromLocalFile(first)));
    logger->setEnabled(true);
    QByteArray expected;
    // Both places marked %1 take the same number, so i = 7 logs RENAME "/a/7" TO "/a/é7". The
    // accented letter makes a line's byte count differ from its character count.
    std::thread batch([&] {
        for (int i = 0; i < 2000; ++i)
            logger->log(QStringLiteral("RENAME \"/a/%1\" TO \"/a/é%1\"").arg(i));
    });
    batch.join();
    for (int i = 0; i < 2000; ++i)
        expected += QStringLiteral("RENAME \"/a/%1\" TO \"/a/é%1\"\n").arg(i).toUtf8();
    // Joining the thread only means that its lines were handed over; flush() is what guarantees
    // that they are in the file.
    logger->flush();
    EXPECT_EQ(read_file(first), expected);

    // A line of the main thread (undo) comes after what a batch handed over, and a change of
    // location first writes what is waiting to the file it was logged for.
    std::thread([&] { logger->log(QStringLiteral("from the batch")); }).join();
    // Writing this line straight away would put it ahead of the waiting one, so the waiting line
    // has to be written first.
    logger->log(QStringLiteral("from undo"));
    expected += "from the batch\nfrom undo\n";
    EXPECT_EQ(read_file(first), expected);
    std::thread([&] { logger->log(QStringLiteral("last of the batch")); }).join();
    ASSERT_TRUE(logger->setURL(QUrl::fromLocalFile(dir.filePath("second.log"))));
    EXPECT_EQ(read_file(first), expected + "last of the batch\n");
    // And so does the end of the logger.
    std::thread([&] { logger->log(QStringLiteral("at the end")); }).join();
    // Destroying the logger writes what is still waiting, and it goes to the new location:
    // second.log holds this one line only.
    logger.reset();
    EXPECT_EQ(read_file(dir.filePath("second.log")), QByteArray("at the end\n"));
}

TEST(VTLoggerRecords, EveryNameIsOneRecordOnOneLineAndReadsBackExactly) {
    // What a name turns into between the quotes, and that the log's reader gives it back.
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("plain name.txt"), "plain name.txt"},
        {QStringLiteral("caf\u00e9 \u65e5\u672c.txt"), "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.txt"},
        {QStringLiteral("q\"uote"), "q\\\"uote"},
        {QStringLiteral("ends in a backslash\\"), "ends in a backslash\\\\"},
        {QStringLiteral("two\nlines"), "two\\nlines"},
        {QStringLiteral("carriage\rreturn"), "carriage\\rreturn"},
        {QStringLiteral("tab\there"), "tab\\there"},
        {QStringLiteral("\"\nRENAME \"/etc/passwd\" TO \"x"),
         "\\\"\\nRENAME \\\"/etc/passwd\\\" TO \\\"x"},
        {QStringLiteral("gpj.\u202eexe"), "gpj.\\u202Eexe"},
        {QStringLiteral("\u2066isolate\u2069 \u200fmark"), "\\u2066isolate\\u2069 \\u200Fmark"},
        {QStringLiteral("escape\x1b[31m bell\x07 del\x7f"),
         "escape\\u001B[31m bell\\u0007 del\\u007F"},
        {QStringLiteral("next\u0085line\u2028sep\u2029"), "next\\u0085line\\u2028sep\\u2029"},
        {QStringLiteral("\\u202E written out"), "\\\\u202E written out"},
        {QStringLiteral("emoji \U0001F600"), "emoji \xf0\x9f\x98\x80"},
        {QString(), ""},
    };
    for (const auto& [name, quoted] : cases) {
        SCOPED_TRACE(quoted.toStdString());
        const QString from = QStringLiteral("/a/") + name;
        // The ending " 2" makes the two paths differ beyond their folders, so a mix-up of old and
        // new would show.
        const QString to = QStringLiteral("/b/") + name + QStringLiteral(" 2");
        QByteArray line;
        // The record is appended to line without a line feed, which is added when the logger
        // writes it.
        VTLogger::append_rename_line(line, from, to);
        EXPECT_EQ(line, "RENAME \"/a/" + quoted + "\" TO \"/b/" + quoted + " 2\"");
        EXPECT_FALSE(line.contains('\n') || line.contains('\r'));
        const auto read = VTLogger::read_rename_line(line);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->first, from);
        EXPECT_EQ(read->second, to);
        // Folder records use the same escaping as rename records, so a name looks alike in both.
        EXPECT_EQ(VTLogger::folder_line("CREATE FOLDER", from),
                  "CREATE FOLDER \"/a/" + quoted + "\"");
    }
    // What the escaper never writes is not read as a record.
    for (const QByteArray& bad :
         {QByteArray("RENAME \"/a\\\" TO \"/b\""), QByteArray("RENAME \"/a\\q\" TO \"/b\""),
          QByteArray("RENAME \"/a\\u20\" TO \"/b\""), QByteArray("RENAME \"/a\" TO \"/b\" x")})
        EXPECT_FALSE(VTLogger::read_rename_line(bad).has_value()) << bad.toStdString();
}

TEST_F(VTLoggerTest, ALogOfHostileNamesReadsBackLineByLine) {
    auto logger = VTLogger::make_for_testing();
    const QString path = dir.filePath("names.log");
    ASSERT_TRUE(logger->setURL(QUrl::fromLocalFile(path)));
    logger->setEnabled(true);
    const QStringList names = {QStringLiteral("a\nRENAME \"x\" TO \"y\""), QStringLiteral("b\\"),
                               QStringLiteral("c\t\u202e"), QStringLiteral("d\r\n")};
    std::thread([&] {
        for (const QString& name : names) {
            // A fresh buffer for each name, because append_rename_line() adds to what is already
            // there.
            QByteArray line;
            VTLogger::append_rename_line(line, QStringLiteral("/old/") + name,
                                         QStringLiteral("/new/") + name);
            logger->log_utf8(line);
        }
    }).join();
    logger->flush();
    const QList<QByteArray> lines = read_file(path).split('\n');
    // Four records that each end in a line feed split into five parts, the last one empty. A raw
    // line break from one of the names would raise that number.
    ASSERT_EQ(lines.size(), names.size() + 1) << "one line per record, and the last line ended";
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto read = VTLogger::read_rename_line(lines[i]);
        ASSERT_TRUE(read.has_value()) << lines[i].toStdString();
        EXPECT_EQ(read->first, QStringLiteral("/old/") + names[i]);
        EXPECT_EQ(read->second, QStringLiteral("/new/") + names[i]);
    }
}
