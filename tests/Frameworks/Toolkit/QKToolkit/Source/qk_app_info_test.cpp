/*
 * Checks the update URL that QKAppInfo builds from the bundle dictionary, the default locale and a
 * mode number, and the shared instance reached from several threads. The fixture fills the
 * dictionary before each test; the tests then take the URL apart with QUrlQuery, and some read the
 * log through LogCapture. Dictionary and locale are process-wide, so whatever a test changes has
 * to be set back.
 */
#include "qk_app_info.h"

#include "log_capture.h"
#include "qk_main_bundle.h"

#include <QLocale>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class AppInfoFeed : public ::testing::Test {
protected:
    void SetUp() override {
        QKMainBundle::setInfoDictionary(
            {{QStringLiteral("CFBundleName"), QStringLiteral("Vantler")},
             {QStringLiteral("CFBundleVersion"), QStringLiteral("412")},
             {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("4.1.2")}});
        // A default-constructed QLocale is a copy of the current default, kept for TearDown.
        saved_ = QLocale();
    }
    // Runs even when an ASSERT ends the test early, so a changed locale does not reach the next
    // test.
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

TEST_F(AppInfoFeed, OwnModeCarriesSixKeys) {
    QLocale::setDefault(QLocale(QStringLiteral("de")));
    QKAppInfo info;
    info.setBaseURL(QStringLiteral("https://example.org"));
    LogCapture log;
    const auto url = info.updateURLForMode(1);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::RemoveQuery), QStringLiteral("https://example.org/updates.php"));
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItems().size(), 6);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("app")), QStringLiteral("Vantler"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("version")), QStringLiteral("412"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("short_version")), QStringLiteral("4.1.2"));
    // Only the start is compared, because a region may follow the language.
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("locale")).startsWith(QStringLiteral("de")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("mode")), QStringLiteral("own"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("format")), QStringLiteral("1"));
    // The base is logged, not the query.
    ASSERT_EQ(log.count_containing(QStringLiteral("Update URL: https://example.org/updates.php")),
              1);
    EXPECT_EQ(log.count_containing(QStringLiteral("?")), 0);
    EXPECT_EQ(log.count_containing(QStringLiteral("[Line ")), 1);
}

TEST_F(AppInfoFeed, UpdaterModeHasFiveKeys) {
    QKAppInfo info;
    const auto url = info.updateURLForMode(0);
    ASSERT_TRUE(url);
    const QUrlQuery query(*url);
    // One fewer than in mode 1: "format" is not sent.
    EXPECT_EQ(query.queryItems().size(), 5);
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("format")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("mode")), QKUpdaterModeWord);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("locale")), QKAppInfo::preferredLanguage());
    // No base was set on this object, so the built-in QKBaseURL applies.
    EXPECT_TRUE(url->toString().startsWith(QKBaseURL + QStringLiteral("/updates.php?")));
}

TEST_F(AppInfoFeed, UnknownModeGivesNothingAndOneWarning) {
    QKAppInfo info;
    LogCapture log;
    // Modes 0 and 1 give a URL; 2 must give an empty result, not fall back to either.
    EXPECT_FALSE(info.updateURLForMode(2));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(
        QStringLiteral("WARNING: unexpected mode 2, no update URL given")));
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("[Line ")));
}

TEST_F(AppInfoFeed, TrailingSlashOfTheBaseIsKept) {
    QKAppInfo info;
    info.setBaseURL(QStringLiteral("https://example.org/"));
    // The base is joined to "/updates.php" as it stands, so a base ending in a slash yields two in
    // a row.
    EXPECT_EQ(info.updateURLForMode(1)->path(), QStringLiteral("//updates.php"));
}

TEST_F(AppInfoFeed, ValuesWithQuerySyntaxStayInside) {
    // Replaces the whole dictionary, so both version entries are now absent. The query must still
    // carry all six keys, and the & and = inside the name must not add more.
    QKMainBundle::setInfoDictionary({{QStringLiteral("CFBundleName"), QStringLiteral("A&B=C")}});
    QKAppInfo info;
    const QUrlQuery query(*info.updateURLForMode(1));
    EXPECT_EQ(query.queryItems().size(), 6);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded),
              QStringLiteral("A&B=C"));
    QKMainBundle::setInfoDictionary({{QStringLiteral("CFBundleName"), QStringLiteral("Vantler")}});
}

TEST_F(AppInfoFeed, IdentityComesFromTheBundleInformation) {
    QKAppInfo info;
    EXPECT_EQ(info.name(), QStringLiteral("Vantler"));
    // The build is CFBundleVersion, while version() is the short version string.
    EXPECT_EQ(info.build(), QStringLiteral("412"));
    EXPECT_EQ(info.version(), QStringLiteral("4.1.2"));
    EXPECT_FALSE(info.displayName().isEmpty());
    EXPECT_EQ(info.commonURLAppQueryParameters().size(), 3);
}

// The updater and the about box read the shared info from whichever thread asks first.
TEST_F(AppInfoFeed, EveryThreadReachesTheOneSharedInfo) {
    // Sized up front so that each thread writes its own element and the vector never reallocates;
    // no lock is needed.
    std::vector<const QKAppInfo*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &QKAppInfo::sharedInfo(); });
    // Joining first makes the threads' writes visible here and ends their use of seen.
    for (auto& t : threads)
        t.join();
    for (const QKAppInfo* p : seen)
        EXPECT_EQ(p, &QKAppInfo::sharedInfo());
    EXPECT_FALSE(QKAppInfo::sharedInfo().name().isEmpty());
}

} // namespace
