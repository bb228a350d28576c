// The authorised folders' store: the covering folder of a file, bookmarks that no longer
// resolve, scoped access, and the path rules behind them.
#include "qk_sandbox_file_authenticator_core.h"

#include "Foundation/ns_url_additions.h"
#include "authoriser_fixture.h"
#include "log_capture.h"
#include "platform/security_scoped_bookmark.h"

#include <stdexcept>

namespace {

// Both folders are stored, although a already covers a/b, so a covered folder still gets its own
// entry. For a/b/c either would do; the lookup takes a because it was stored first, not the deeper
// a/b. A stored folder also covers itself, and a path outside the list gives no value.
TEST_F(Authoriser, CoveringFolderIsTheFirstStoredInListOrder) {
    QKSandboxFileAuthenticatorCore authoriser(defaults_.get());
    authoriser.permanentlyAuthorizeUserSelectedURL(url(p("a")));
    authoriser.permanentlyAuthorizeUserSelectedURL(url(p("a/b")));
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(authoriser.authorizedBookmarkURLForURL(url(p("a/b/c"))), url(p("a")));
    EXPECT_EQ(authoriser.authorizedBookmarkURLForURL(url(p("a"))), url(p("a")));
    EXPECT_FALSE(authoriser.authorizedBookmarkURLForURL(url(p("x"))));
    EXPECT_TRUE(authoriser.isAuthorizedURL(url(p("a/b/c"))));
    EXPECT_FALSE(authoriser.isAuthorizedURL(url(p("x"))));

    // Authorising the same folder again stores nothing more.
    authoriser.permanentlyAuthorizeUserSelectedURL(url(p("a/b")));
    EXPECT_EQ(stored().size(), 2);

    // This second core over the same defaults finds both folders while the first core is still
    // alive, so authorising writes to the store at once and not when the object is destroyed.
    QKSandboxFileAuthenticatorCore only_b(defaults_.get());
    EXPECT_EQ(only_b.authorizedURLs().size(), 2);
}

// Covering goes by whole path components. As plain text "a/b" is a prefix of "a/bc", but that
// sibling must stay unauthorised, while a/b/c/file, two levels further down, is covered.
TEST_F(Authoriser, StoredFolderDoesNotCoverASiblingWithALongerName) {
    QKSandboxFileAuthenticatorCore authoriser(defaults_.get());
    authoriser.permanentlyAuthorizeUserSelectedURL(url(p("a/b")));
    EXPECT_FALSE(authoriser.authorizedBookmarkURLForURL(url(p("a/bc"))));
    EXPECT_FALSE(authoriser.isAuthorizedURL(url(p("a/bc"))));
    EXPECT_EQ(authoriser.authorizedBookmarkURLForURL(url(p("a/b/c/file"))), url(p("a/b")));
}

TEST_F(Authoriser, DeletedFolderDisappearsAtTheNextStart) {
    {
        // The scope ends this core before the folder is deleted, so the later one has only the
        // saved bookmarks to start from.
        QKSandboxFileAuthenticatorCore authoriser(defaults_.get());
        authoriser.permanentlyAuthorizeUserSelectedURL(url(p("x")));
        authoriser.permanentlyAuthorizeUserSelectedURL(url(p("a")));
    }
    ASSERT_EQ(stored().size(), 2);
    ASSERT_TRUE(QDir(p("x")).removeRecursively());
    // Capturing starts after the deletion and just before the second core is built, so the counted
    // messages come from restoring the bookmarks.
    LogCapture log;
    QKSandboxFileAuthenticatorCore again(defaults_.get());
    EXPECT_EQ(again.authorizedURLs(), QList<QUrl>{url(p("a"))});
    // The bookmark that fails is removed from the store as well as from the list in memory: two
    // entries become one, and a later start has nothing left to report for it.
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(log.count_containing(QStringLiteral("ERROR: restoring authorized URL:")), 1);
    EXPECT_EQ(log.count_containing(QStringLiteral("[Line ")), 1);
}

// A path that exists is not enough for a bookmark to resolve: it must still lead to the item it
// was made for. Otherwise a folder that merely takes over an authorised name would inherit the
// permission.
TEST_F(Authoriser, AnotherItemAtTheStoredPathIsStale) {
    {
        QKSandboxFileAuthenticatorCore authoriser(defaults_.get());
        authoriser.permanentlyAuthorizeUserSelectedURL(url(p("x")));
    }
    ASSERT_TRUE(QDir(p("x")).removeRecursively());
    QDir(p("a/b/c")).rename(p("a/b/c"), p("x")); // another folder takes the name
    LogCapture log;
    QKSandboxFileAuthenticatorCore again(defaults_.get());
    EXPECT_FALSE(again.hasAuthorizedURLs());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Authoriser, AccessIsStartedAndStoppedOnTheCoveringFolder) {
    QKSandboxFileAuthenticatorCore authoriser(defaults_.get());
    authoriser.permanentlyAuthorizeUserSelectedURL(url(p("a")));
    // Access is counted on the folder's URL as the core hands it out, not on the file's URL passed
    // to start and stop.
    const QUrl folder = authoriser.authorizedURLs().first();
    authoriser.startAccessingURL(url(p("a/b/file")));
    // a/b/file and a/bc both lie under a, so the two starts add up on one folder to 2. Each start
    // needs its own stop before the count is back at 0.
    authoriser.startAccessingURL(url(p("a/bc")));
    EXPECT_EQ(platform::security_scoped_access_count(folder), 2);
    authoriser.stopAccessingURL(url(p("a/b/file")));
    authoriser.stopAccessingURL(url(p("a/bc")));
    EXPECT_EQ(platform::security_scoped_access_count(folder), 0);
    authoriser.startAccessingURL(url(p("x/f"))); // covered by nothing: no effect
    EXPECT_EQ(platform::security_scoped_access_count(url(p("x"))), 0);
}

// A single URL gives the folder that holds it, not the URL itself: /a/b/f gives /a/b. Several URLs
// give the deepest folder they share, which is the root when their first components differ.
TEST(AuthoriserPaths, CommonParent) {
    using A = QKSandboxFileAuthenticatorCore;
    EXPECT_EQ(A::commonParentURLForURLs({url(QStringLiteral("/a/b/f"))}),
              url(QStringLiteral("/a/b")));
    // The paths agree on a and b and part at the third component, c against d, so the different
    // depths do not matter.
    EXPECT_EQ(
        A::commonParentURLForURLs({url(QStringLiteral("/a/b/c")), url(QStringLiteral("/a/b/d/e"))}),
        url(QStringLiteral("/a/b")));
    EXPECT_EQ(A::commonParentURLForURLs({url(QStringLiteral("/a/x")), url(QStringLiteral("/b/y"))}),
              NSURL::rootFileURL());
    // The root has no parent and is its own answer, so the result is still a usable folder.
    EXPECT_EQ(A::commonParentURLForURLs({NSURL::rootFileURL()}), NSURL::rootFileURL());
    EXPECT_EQ(A::commonParentURLForURLs({url(QStringLiteral("/top"))}), NSURL::rootFileURL());
    try {
        // An empty list has no meaningful answer and must throw; reaching the next statement is
        // the failure.
        A::commonParentURLForURLs({});
        ADD_FAILURE() << "no error for an empty list";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Can't find parent of empty URLs list");
    }
}

// The first argument is the possible parent, the second the target. Equal paths count and a
// trailing slash on the parent is ignored, but swapping parent and child gives false.
TEST(AuthoriserPaths, ParentOrSamePath) {
    using A = QKSandboxFileAuthenticatorCore;
    EXPECT_TRUE(A::path_isParentOrIsPathOfTarget(QStringLiteral("/a"), QStringLiteral("/a/b")));
    EXPECT_TRUE(A::path_isParentOrIsPathOfTarget(QStringLiteral("/a/b"), QStringLiteral("/a/b")));
    EXPECT_TRUE(A::path_isParentOrIsPathOfTarget(QStringLiteral("/a/b/"), QStringLiteral("/a/b")));
    EXPECT_FALSE(A::path_isParentOrIsPathOfTarget(QStringLiteral("/a/b"), QStringLiteral("/a/bc")));
    EXPECT_FALSE(A::path_isParentOrIsPathOfTarget(QStringLiteral("/a/b"), QStringLiteral("/a")));
    EXPECT_TRUE(A::path_isParentOrIsPathOfTarget(QString(), QStringLiteral("/a")));
}

} // namespace
