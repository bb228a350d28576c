/*
 * Tests the update check from feed text to the alert the user sees. The parser and the version
 * comparison are called directly with literal feeds and versions. Full checks run against a local
 * HTTP server whose status and body each test sets, and a helper waits for the updater's finished
 * signal and returns its result. Alerts are turned off except in the last test, which looks for
 * message boxes on screen. The automatic-check and profile settings are stored, so the test that
 * turns them on also turns them off.
 */
#include "qk_updater.h"

#include "local_http_server.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The newest version, 430, sits in the middle, so a parser that simply took the first or last item
// would fail. It is also the only item with a link.
const QByteArray kFeed = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:u="http://example.org/updates">
  <channel>
    <item><title>4.1</title><enclosure u:version="410" u:shortVersionString="4.1"/></item>
    <item><title>4.3</title><link>https://example.org/4.3</link>
          <enclosure u:version="430" u:shortVersionString="4.3"/></item>
    <item><title>4.2</title><enclosure u:version="420" u:shortVersionString="4.2"/></item>
  </channel>
</rss>)";

// Runs one check and returns the result carried by its signal. On a timeout the failure is
// recorded and a default result comes back.
QKUpdateCheckResult run_check(QKUpdater& updater, bool interactive = true) {
    // The spy must exist before the check starts, because a check that fails early may send its
    // signal before the call returns.
    QSignalSpy spy(&updater, &QKUpdater::checkFinished);
    if (interactive)
        updater.checkForUpdates();
    else
        updater.checkForUpdatesInBackground();
    EXPECT_TRUE(test_env::spin_until([&] { return spy.count() > 0; }, 10000));
    if (spy.isEmpty())
        return {};
    return spy.first().first().value<QKUpdateCheckResult>();
}

// Version 412 is older than 430, so an update is offered with that item's title version and link.
// An equal version, 430, and one ahead of the feed, 500, both count as up to date.
TEST(UpdateFeedParsing, NewestItemWins) {
    const QKUpdateCheckResult older = QKUpdater::parseFeed(kFeed, QStringLiteral("412"));
    EXPECT_EQ(older.status, QKUpdateCheckResult::UpdateAvailable);
    EXPECT_EQ(older.latestVersion, QStringLiteral("430"));
    EXPECT_EQ(older.latestDisplayVersion, QStringLiteral("4.3"));
    EXPECT_EQ(older.informationURL, QUrl(QStringLiteral("https://example.org/4.3")));
    EXPECT_EQ(QKUpdater::parseFeed(kFeed, QStringLiteral("430")).status,
              QKUpdateCheckResult::UpToDate);
    EXPECT_EQ(QKUpdater::parseFeed(kFeed, QStringLiteral("500")).status,
              QKUpdateCheckResult::UpToDate);
}

TEST(UpdateFeedParsing, BrokenOrEmptyFeedsFail) {
    // A document cut short, text that isn't XML, a valid feed without items, and no data at all.
    // Each must fail with an error text, not pass for up to date.
    for (const QByteArray& feed : {QByteArray("<rss><channel><item>"), QByteArray("not xml at all"),
                                   QByteArray("<rss><channel/></rss>"), QByteArray()}) {
        const QKUpdateCheckResult r = QKUpdater::parseFeed(feed, QStringLiteral("1"));
        EXPECT_EQ(r.status, QKUpdateCheckResult::Failed) << feed.constData();
        EXPECT_FALSE(r.error.isEmpty());
    }
    // A link that is no web page is not offered.
    const QKUpdateCheckResult r = QKUpdater::parseFeed(
        "<rss><item><version>9</version><link>file:///etc/passwd</link></item></rss>",
        QStringLiteral("1"));
    // The version may also come from a version element instead of an enclosure. The file link is
    // dropped, but the update itself is still reported.
    EXPECT_EQ(r.status, QKUpdateCheckResult::UpdateAvailable);
    EXPECT_TRUE(r.informationURL.isEmpty());
}

// Versions compare part by part as numbers. As text, 4.10 would sort before 4.9 and 1000 before
// 999. For 4.0.9 against 4.1 the second part decides, 0 against 1, so the final 9 doesn't count.
TEST(UpdateFeedParsing, VersionOrder) {
    EXPECT_TRUE(QKUpdater::isNewerVersion(QStringLiteral("4.10"), QStringLiteral("4.9")));
    EXPECT_TRUE(QKUpdater::isNewerVersion(QStringLiteral("1000"), QStringLiteral("999")));
    EXPECT_FALSE(QKUpdater::isNewerVersion(QStringLiteral("4.1"), QStringLiteral("4.1")));
    EXPECT_FALSE(QKUpdater::isNewerVersion(QStringLiteral("4.0.9"), QStringLiteral("4.1")));
}

TEST(UpdateCheck, FetchesTheFeedFromTheServer) {
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.body = kFeed;
    QKUpdater updater;
    updater.setShowsAlerts(false);
    updater.setCurrentVersion(QStringLiteral("420"));
    updater.setFeedURL(
        QUrl(server.base() + QStringLiteral("/updates.php?app=Vantler&mode=qkupdater")));
    const QKUpdateCheckResult r = run_check(updater);
    EXPECT_EQ(r.status, QKUpdateCheckResult::UpdateAvailable);
    EXPECT_EQ(r.latestDisplayVersion, QStringLiteral("4.3"));
    ASSERT_EQ(server.requests.size(), 1);
    // The request line must carry the feed's query unchanged, with nothing added to it.
    EXPECT_EQ(server.requests.first(),
              QStringLiteral("GET /updates.php?app=Vantler&mode=qkupdater HTTP/1.1"));
    EXPECT_FALSE(updater.isChecking());

    // The same updater can check again: at 430 it matches the newest item, so the result changes
    // with the version alone.
    updater.setCurrentVersion(QStringLiteral("430"));
    EXPECT_EQ(run_check(updater).status, QKUpdateCheckResult::UpToDate);
}

TEST(UpdateCheck, ServerErrorsAreReportedNotTakenAsUpToDate) {
    LocalHttpServer server;
    QKUpdater updater;
    updater.setShowsAlerts(false);
    updater.setFeedURL(QUrl(server.base() + QStringLiteral("/updates.php")));

    // The error page does have a body, but the status must decide the outcome.
    server.status = "404 Not Found";
    server.body = "<html>missing</html>";
    QKUpdateCheckResult r = run_check(updater);
    EXPECT_EQ(r.status, QKUpdateCheckResult::Failed);
    EXPECT_FALSE(r.error.isEmpty());

    server.status = "200 OK";
    // Now the status is good but the connection is dropped, so the failure has to come from the
    // network side.
    server.drop_connection = true;
    r = run_check(updater);
    EXPECT_EQ(r.status, QKUpdateCheckResult::Failed);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(UpdateCheck, NoFeedOrNonWebFeedIsAnError) {
    QKUpdater updater;
    updater.setShowsAlerts(false);
    // No feed has been set. The check must still send its finished signal, or the helper would
    // wait until its timeout.
    EXPECT_EQ(run_check(updater).status, QKUpdateCheckResult::Failed);
    // A local file URL is refused even though it could name a readable file.
    updater.setFeedURL(QUrl::fromLocalFile(QStringLiteral("/etc/hosts")));
    EXPECT_EQ(run_check(updater).status, QKUpdateCheckResult::Failed);
}

TEST(UpdateCheck, SettingsAreStoredAndOffByDefault) {
    QKUpdater updater;
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(updater.sendsSystemProfile());
    QSignalSpy spy(&updater, &QKUpdater::automaticallyChecksForUpdatesChanged);
    updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(spy.count(), 1);
    // QObject::setProperty returns true only for a declared property, so this also checks that the
    // setting can be reached by name.
    EXPECT_TRUE(updater.setProperty("sendsSystemProfile", true));
    EXPECT_TRUE(updater.sendsSystemProfile());
    // The settings are stored, so leaving them on would break the defaults expected at the top of
    // this test on a later run.
    updater.setAutomaticallyChecksForUpdates(false);
    updater.setSendsSystemProfile(false);
}

} // namespace

namespace {

// Skips hidden boxes, so one that is closed but not yet deleted doesn't count. Null means that no
// alert is showing.
QMessageBox* visible_alert() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

TEST(UpdateCheck, TheUserSeesTheOutcomeOfACheckNow) {
    LocalHttpServer server;
    server.body = kFeed;
    QKUpdater updater;
    updater.setCurrentVersion(QStringLiteral("430"));
    updater.setFeedURL(QUrl(server.base() + QStringLiteral("/updates.php")));
    run_check(updater);
    // The guarded pointer turns null when the box is deleted, which lets the wait below tell
    // deletion from mere hiding.
    QPointer<QMessageBox> box = visible_alert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QString::fromUtf8("You\u2019re up to date!"));
    QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    EXPECT_TRUE(test_env::spin_until([&] { return box.isNull(); }, 2000));

    // The automatic check is silent unless there is something new.
    run_check(updater, false);
    // Version 430 is current, so the background check says nothing. At 100 the same feed holds
    // something newer, and an alert naming 4.3 must appear.
    EXPECT_EQ(visible_alert(), nullptr);
    updater.setCurrentVersion(QStringLiteral("100"));
    run_check(updater, false);
    box = visible_alert();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("4.3")));
    box->close();
    // Lets the closed box finish its pending events before the next check looks for an alert.
    test_env::spin_events();

    // A failed check says so.
    server.status = "500 Internal Server Error";
    run_check(updater);
    box = visible_alert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Update Error!"));
    // The alert must pass on the server's status code, so the user learns why the check failed.
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("500")));
    box->close();
    test_env::spin_events();
}

} // namespace
