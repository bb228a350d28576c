/*
 * Checks the builders of query and mail URLs, then the comparison and splitting of paths. Built
 * URLs are compared in their encoded form, because a decoded one could hide whether a separator
 * was escaped. The path tests work on URLs and strings alone and need no such files on disk.
 */
#include "Foundation/ns_url_additions.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

QUrl file(const char* path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

TEST(QueryUrl, PairsFollowTheBaseWithEscapedValues) {
    const auto url = NSURL::URLWithString(
        QStringLiteral("https://example.org/updates.php"),
        {{QStringLiteral("app"), QStringLiteral("Vantler")}, {QStringLiteral("version"), 412}});
    ASSERT_TRUE(url);
    // The integer 412 is written as decimal text, so values need not be strings.
    EXPECT_EQ(url->toEncoded(),
              QByteArray("https://example.org/updates.php?app=Vantler&version=412"));
    // An empty dictionary gives the base alone; a base holding "?" is not examined.
    EXPECT_EQ(NSURL::URLWithString(QStringLiteral("https://example.org/x"), {})->toEncoded(),
              QByteArray("https://example.org/x"));
    EXPECT_EQ(
        NSURL::URLWithString(QStringLiteral("https://e.org/x?a=1"), {{QStringLiteral("b"), 2}})
            ->toEncoded(),
        QByteArray("https://e.org/x?a=1?b=2"));
}

TEST(QueryUrl, ValuesCannotSplitTheQuery) {
    const auto url = NSURL::URLWithString(QStringLiteral("https://example.org/u"),
                                          {{QStringLiteral("app"), QStringLiteral("A&B=C+D#E")},
                                           {QStringLiteral("z"), QStringLiteral("1")}});
    ASSERT_TRUE(url);
    // Here & becomes %26, = becomes %3D, + becomes %2B and # becomes %23. A bare & would end the
    // value early, and a bare # would turn the rest of the URL, z included, into a fragment.
    EXPECT_EQ(url->toEncoded(), QByteArray("https://example.org/u?app=A%26B%3DC%2BD%23E&z=1"));
    const QUrlQuery query(*url);
    // Decoding must give back the exact input, which shows that the value was escaped once and not
    // twice.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded),
              QStringLiteral("A&B=C+D#E"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("z")), QStringLiteral("1"));
    EXPECT_FALSE(url->hasFragment());
}

TEST(QueryUrl, EscapingTable) {
    struct Case {
        const char* value;
        const char* escaped;
    };
    // A literal % must become %25, or "50%" would read as the start of an escape. Text is escaped
    // as UTF-8 bytes, so one accented letter gives two escapes. The characters / ? : @ may stand
    // in a query and stay as they are.
    for (const Case& c :
         {Case{"a b", "a%20b"}, Case{"line\nbreak", "line%0Abreak"}, Case{"it's (x)", "it's%20(x)"},
          Case{"50%", "50%25"}, Case{"\"q\"", "%22q%22"}, Case{"\xc3\xa9", "%C3%A9"},
          Case{"de-CH", "de-CH"}, Case{"a/b?c:d@e", "a/b?c:d@e"}}) {
        EXPECT_EQ(NSURL::percentEscapedQueryValue(QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.escaped))
            << c.value;
    }
}

TEST(MailUrl, SubjectAndBodyEscaped) {
    const auto url = NSURL::mailtoURLWithRecipient(QStringLiteral("support@example.org"),
                                                   QStringLiteral("Vantler feedback"),
                                                   QStringLiteral("I'm running (this)\n\n"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), QStringLiteral("mailto"));
    // The body comes before the subject although the subject is passed first. Each of the two
    // newlines becomes its own %0A.
    EXPECT_EQ(url->toEncoded(), QByteArray("mailto:support@example.org?body=I'm%20running%20(this)%"
                                           "0A%0A&subject=Vantler%20feedback"));
    // With neither subject nor body, the "?" is left out as well.
    EXPECT_EQ(
        NSURL::mailtoURLWithRecipient(QStringLiteral("a@b.c"), QString(), QString())->toEncoded(),
        QByteArray("mailto:a@b.c"));
}

TEST(PathUtilities, SubpathIsComponentWise) {
    EXPECT_TRUE(NSURL::isFileURLAndSubpathOfFileURL(file("/a/b/c"), file("/a/b")));
    // "/a/bc" begins with the text "/a/b", but its second component differs, so a plain prefix
    // test would be wrong here.
    EXPECT_FALSE(NSURL::isFileURLAndSubpathOfFileURL(file("/a/bc"), file("/a/b")));
    EXPECT_FALSE(NSURL::isFileURLAndSubpathOfFileURL(file("/a/b"), file("/a/b")));
    // The trailing slash names the same folder, and a folder is not its own subpath.
    EXPECT_FALSE(NSURL::isFileURLAndSubpathOfFileURL(file("/a/b/"), file("/a/b")));
    EXPECT_FALSE(NSURL::isFileURLAndSubpathOfFileURL(file("/a"), file("/a/b")));
    // Root already ends in "/". Appending another slash to the parent before comparing would look
    // for "//" and miss "/x".
    EXPECT_TRUE(NSURL::isFileURLAndSubpathOfFileURL(file("/x"), NSURL::rootFileURL()));
    EXPECT_TRUE(NSURL::isFileURLAndSubpathOfFileURL(file("/x/y/z"), NSURL::rootFileURL()));
    EXPECT_FALSE(NSURL::isFileURLAndSubpathOfFileURL(NSURL::rootFileURL(), NSURL::rootFileURL()));
    // Nested paths do not count unless both URLs are file URLs.
    EXPECT_FALSE(NSURL::isFileURLAndSubpathOfFileURL(QUrl(QStringLiteral("https://e.org/a/b")),
                                                     QUrl(QStringLiteral("https://e.org/a"))));
}

TEST(PathUtilities, EqualityOfStandardisedPaths) {
    // File URLs are equal once "." and ".." are resolved and a trailing slash is dropped; letter
    // case still counts.
    EXPECT_TRUE(NSURL::isEqualToURL(file("/a/./b"), file("/a/b")));
    EXPECT_TRUE(NSURL::isEqualToURL(file("/a/b/"), file("/a/b")));
    EXPECT_TRUE(NSURL::isEqualToURL(file("/a/x/../b"), file("/a/b")));
    EXPECT_FALSE(NSURL::isEqualToURL(file("/a/B"), file("/a/b")));
    // Composed and decomposed accents name the same text.
    EXPECT_TRUE(NSURL::isEqualToURL(QUrl::fromLocalFile(QString::fromUtf8("/caf\xc3\xa9")),
                                    QUrl::fromLocalFile(QString::fromUtf8("/cafe\xcc\x81"))));
    EXPECT_TRUE(NSURL::isEqualToURL(QUrl(QStringLiteral("https://e.org/a")),
                                    QUrl(QStringLiteral("https://e.org/a"))));
    // For other schemes the trailing slash is significant, unlike for file URLs.
    EXPECT_FALSE(NSURL::isEqualToURL(QUrl(QStringLiteral("https://e.org/a/")),
                                     QUrl(QStringLiteral("https://e.org/a"))));
}

TEST(PathUtilities, Components) {
    // The leading "/" is a component of its own, while the empty pieces from "//" and the final
    // slash are dropped.
    EXPECT_EQ(NSURL::pathComponents(QStringLiteral("/a//b/")),
              (QStringList{QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(NSURL::pathComponents(QStringLiteral("/")), QStringList{QStringLiteral("/")});
}

} // namespace
