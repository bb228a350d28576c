// Outside opens, named colours, the string table's formats and crash reports.
#include "platform/crash_reporter.h"
#include "platform/external_open.h"
#include "platform/localized_string.h"
#include "platform/named_colors.h"
#include "platform/path_bytes.h"
#include "platform/user_defaults.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPalette>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// The bytes of each URL's path, for comparing.
QList<QByteArray> path_bytes(const QList<QUrl>& urls) {
    // One entry comes out for each URL, in the same order, so a comparison with a list of byte
    // strings checks the count and the order as well as the bytes.
    QList<QByteArray> out;
    for (const QUrl& url : urls)
        out << platform::local_path_bytes(url);
    return out;
}

// Nine arguments give eight URLs, since the empty one is dropped. A leading dash makes no option:
// "-style" is a relative name and becomes "/work/-style". "/x/../y" is reduced to "/y", and in a
// file URL the escapes are decoded, so "%20" is a space and "%E9" the single byte e9.
TEST(ExternalOpen, ArgumentsAreAlwaysPathsKeptAsTheirBytes) {
    const QList<QUrl> urls = platform::urls_from_arguments(
        {"-style", "a/b.txt", "/x/../y", "file:///tmp/z%20z", "", "caf\xe9.txt",
         "file:///tmp/caf%E9.txt", "file:///tmp/\xe9t\xe9", "/w/caf\xc3\xa9"},
        QStringLiteral("/work"));
    // The comparison is of bytes because a lone e9 is not valid UTF-8: decoded to a QString it
    // would become a replacement character, and different names could then look equal.
    EXPECT_EQ(
        path_bytes(urls),
        (QList<QByteArray>{"/work/-style", "/work/a/b.txt", "/y", "/tmp/z z", "/work/caf\xe9.txt",
                           "/tmp/caf\xe9.txt", "/tmp/\xe9t\xe9", "/w/caf\xc3\xa9"}));
    // The last name is valid UTF-8, c3 a9, so it also reads as ordinary text through Qt.
    EXPECT_EQ(urls.last().toLocalFile(), QStringLiteral("/w/caf\u00e9"));
    // A name that is not UTF-8 never turns into text that names something else.
    EXPECT_FALSE(platform::utf8_local_path(urls[4]));
}

// A message holds paths that each end in a zero byte, and a further zero byte closes it. Entries
// that are not absolute paths are left out, and "/b/../c" arrives as "/c".
TEST(ExternalOpen, MessagesKeepOnlyAbsolutePathsWithinLimitsAndTheirBytes) {
    const QByteArray m = platform::make_hand_off_message(
        {QUrl::fromLocalFile(QStringLiteral("/a")), QUrl(QStringLiteral("relative")),
         QUrl::fromLocalFile(QStringLiteral("/b/../c")), platform::file_url_from_bytes("/d\xe9")});
    bool complete = false;
    EXPECT_EQ(path_bytes(platform::parse_hand_off_message(m, &complete)),
              (QList<QByteArray>{"/a", "/c", "/d\xe9"}));
    EXPECT_TRUE(complete);
    // Three bytes are too few to hold the closing mark, so the reader must report the message as
    // incomplete; a receiver can then tell that more has to come.
    platform::parse_hand_off_message(m.left(3), &complete);
    EXPECT_FALSE(complete);
    // The slash and the run of x make a path of kMaxPathBytes + 1 bytes, one over the limit. The
    // two zero bytes end it properly, so only its length can be the reason for the refusal.
    const QByteArray too_long = QByteArray(1, '/') +
                                QByteArray(platform::ExternalOpenServer::kMaxPathBytes, 'x') +
                                QByteArray(2, '\0');
    EXPECT_TRUE(platform::parse_hand_off_message(too_long).isEmpty());
    // The length 8 is given because the constructor would otherwise stop at the first zero byte
    // and lose the end of the message. The entry does not start with a slash, so it is no path.
    EXPECT_TRUE(platform::parse_hand_off_message(QByteArray("\xff\xfe/bad\0\0", 8)).isEmpty());
}

TEST(ExternalOpen, TheActivationTravelsWithThePathsAndOlderReadersPassItOver) {
    const platform::Activation activation{"token-1", "launcher-42_TIME1234"};
    const QByteArray m = platform::make_hand_off_message(
        {QUrl::fromLocalFile(QStringLiteral("/a")), QUrl::fromLocalFile(QStringLiteral("/b"))},
        activation);
    bool complete = false;
    platform::Activation read;
    EXPECT_EQ(path_bytes(platform::parse_hand_off_message(m, &complete, &read)),
              (QList<QByteArray>{"/a", "/b"}));
    EXPECT_TRUE(complete);
    EXPECT_EQ(read, activation);
    // A caller that passes no place for the activation still gets the two paths and nothing more:
    // the activation must never show up as a path.
    EXPECT_EQ(path_bytes(platform::parse_hand_off_message(m)), (QList<QByteArray>{"/a", "/b"}));
    // Here read still holds the activation from above, so this shows that parsing resets it.
    // Without the reset a later message would inherit the token of an earlier one.
    platform::parse_hand_off_message(platform::make_hand_off_message({}), &complete, &read);
    EXPECT_EQ(read, platform::Activation{}) << "none given, none read";
}

TEST(ProgramLock, OneHolderAtATimeAndFreeOnceItsHolderIsGone) {
    // Held by pointer so that the first holder can be destroyed in the middle of the test, while
    // the second lock lives on.
    auto first = std::make_unique<platform::ProgramLock>();
    ASSERT_TRUE(first->try_take());
    EXPECT_TRUE(QFileInfo(platform::ProgramLock::lock_path())
                    .absoluteFilePath()
                    .startsWith(qEnvironmentVariable("XDG_STATE_HOME")));
    platform::ProgramLock second;
    EXPECT_FALSE(second.try_take());
    EXPECT_FALSE(second.try_take()) << "asked again, still held";
    // The destructor is what gives the lock back. The second object, refused twice before, can
    // then take it without being made anew.
    first.reset();
    EXPECT_TRUE(second.try_take());
    EXPECT_TRUE(second.held());
}

// A file of another computer reaches the running program as its URL, for the add to refuse;
// one of this machine as its path.
TEST(ExternalOpen, AFileOfAnotherComputerIsHandedOnAsItsUrl) {
    // Only "localhost" counts as this machine, and its host part is dropped. Another host stays in
    // the URL; dropping it would turn the address into the local path "/tmp/a", a different file.
    const QList<QUrl> given = platform::urls_from_arguments(
        {"file://elsewhere.example/tmp/a", "file://localhost/tmp/b"}, QStringLiteral("/"));
    // Fatal on failure, because the next lines index the list.
    ASSERT_EQ(given.size(), 2);
    EXPECT_EQ(given[0], QUrl(QStringLiteral("file://elsewhere.example/tmp/a")));
    EXPECT_EQ(given[1], QUrl::fromLocalFile(QStringLiteral("/tmp/b")));
    // The round trip keeps both kinds apart, so a message can carry a URL with a host beside plain
    // paths.
    EXPECT_EQ(platform::parse_hand_off_message(platform::make_hand_off_message(given)), given);
}

// The server works through this thread's event loop while hand_off runs in a thread of its own.
// Called here directly, it would hold up the loop that has to receive its message.
TEST(ExternalOpen, ASecondStartHandsItsPathsToTheRunningOne) {
    platform::ExternalOpenServer server;
    ASSERT_TRUE(server.listen());
    EXPECT_TRUE(server.socket_path().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    // Another server of the same user does not take over.
    platform::ExternalOpenServer second;
    EXPECT_FALSE(second.listen());

    QList<QUrl> received;
    int deliveries = 0;
    QObject::connect(&server, &platform::ExternalOpenServer::files_opened,
                     [&](const QList<QUrl>& urls) {
                         // Counting the deliveries shows that both paths arrive together in one
                         // signal and not one by one.
                         received = urls;
                         ++deliveries;
                     });
    bool handed = false;
    std::thread client([&] {
        handed = platform::ExternalOpenServer::hand_off(
            {QUrl::fromLocalFile(QStringLiteral("/tmp/one")),
             QUrl::fromLocalFile(QStringLiteral("/tmp/two"))});
    });
    EXPECT_TRUE(test_env::spin_until([&] { return deliveries == 1; }));
    // The loop goes on turning after the delivery, since join blocks this thread and the server
    // could do nothing more for a client that still waits.
    test_env::spin_until([&] { return handed; }, 2000);
    client.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(path_bytes(received), (QList<QByteArray>{"/tmp/one", "/tmp/two"}));
}

TEST(ExternalOpen, NoRunningProgramMeansNoHandOff) {
    EXPECT_FALSE(platform::ExternalOpenServer::hand_off(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/x"))}, 300));
}

TEST(NamedColors, FollowTheAppearance) {
    // The first colour is used in a light appearance and the second in a dark one. Which applies
    // is decided at each lookup, so the same name gives 250 under the light palette and 20 under
    // the dark one.
    platform::register_named_color(QStringLiteral("testColor"), QColor(250, 250, 250),
                                   QColor(20, 20, 20));
    // The palette belongs to the whole application. It is put back at the end so that later tests
    // do not run with a dark one.
    const QPalette saved = QGuiApplication::palette();
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QGuiApplication::setPalette(light);
    EXPECT_EQ(platform::named_color(QStringLiteral("testColor")), QColor(250, 250, 250));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(platform::named_color(QStringLiteral("testColor")), QColor(20, 20, 20));
    QGuiApplication::setPalette(saved);
    // An unknown name gives an invalid colour, which a caller can test for, and not some default.
    EXPECT_FALSE(platform::named_color(QStringLiteral("noSuchColor")).isValid());
}

// Each "%@" takes the next object. In the second format only one is given, so the second "%@"
// becomes empty and leaves two spaces; "%s", "%d" and "%n" stay as text, and "%%" becomes "%".
TEST(LocalizedString, FormatsFillObjectsInTurnWithoutPrintf) {
    using platform::format_with_objects;
    EXPECT_EQ(format_with_objects(QStringLiteral("About %@"), {QStringLiteral("Vantler")}),
              QStringLiteral("About Vantler"));
    // A format from a translation cannot read arguments that are not there.
    EXPECT_EQ(format_with_objects(QStringLiteral("%@ %@ %s %d %n 100%%"), {QStringLiteral("a")}),
              QStringLiteral("a  %s %d %n 100%"));
    // A text without a translation comes back as its own key.
    EXPECT_EQ(platform::localized("Untranslated text"), QStringLiteral("Untranslated text"));
}

TEST(CrashReporter, FindsNewReportsOfThisProgramOnce) {
    QTemporaryDir dir;
    // The defaults are a fresh file in the temporary folder, so nothing remembered by an earlier
    // run can influence the result.
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("d.json")));
    const QString folder = dir.filePath(QStringLiteral("crash"));
    QDir().mkpath(folder);
    platform::CrashReporter reporter(defaults, QStringLiteral("Vantler"), {folder});
    QFile mine(folder + QStringLiteral("/_usr_bin_Vantler.1000.crash"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    QFile other(folder + QStringLiteral("/_usr_bin_other.crash"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const QDateTime past = QDateTime::currentDateTime().addSecs(-60);
    QFile f(mine.fileName());
    // setFileTime works only on an open file, and ReadWrite opens it without emptying it.
    f.open(QIODevice::ReadWrite);
    f.setFileTime(past, QFileDevice::FileModificationTime);
    f.close();
    // The report is a minute old and still counts as new. The other program's report in the same
    // folder is passed over by its name.
    EXPECT_EQ(reporter.check_for_new_crash_reports(), QStringList{mine.fileName()});
    // The file is still there, so the empty answer comes from the reporter remembering what it has
    // already told.
    EXPECT_TRUE(reporter.check_for_new_crash_reports().isEmpty());
}

} // namespace
