// Paths as bytes: which are UTF-8, how the others are shown, and file URLs that keep them.
#include "platform/path_bytes.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a byte string with whether it may become text. Lenient decoding would replace
// bad bytes with U+FFFD and lose the real name, so invalid input must give an empty optional
// instead.
TEST(PathBytes, OnlyStrictUtf8IsText) {
    const struct {
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"plain.txt", true},
        {"caf\xc3\xa9", true},
        {"\xe2\x82\xac \xf0\x9f\x93\xb7", true},
        {"caf\xef\xbf\xbd", true},   // U+FFFD itself is a valid name
        {"caf\xe9", false},          // Latin-1
        {"\xc0\xaf", false},         // an overlong "/"
        {"\xe0\x80\xaf", false},     // another
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // past U+10FFFF
        {"\xc3", false},             // cut short
        {"\xff\xfe", false},
    };
    for (const auto& c : cases) {
        const std::optional<QString> text = platform::utf8_text(c.bytes);
        EXPECT_EQ(text.has_value(), c.utf8) << c.bytes.toHex().constData();
        if (text) {
            // Accepted text must encode back to the very same bytes, or the name would point at
            // another file.
            EXPECT_EQ(text->toUtf8(), c.bytes);
        }
    }
}

TEST(PathBytes, OtherBytesAreShownAsTheyAre) {
    EXPECT_EQ(platform::shown_bytes("/tmp/caf\xe9.txt"), QStringLiteral("/tmp/caf\\xE9.txt"));
    // Just the undecodable byte is escaped: FF becomes the four characters \xFF, C3 A9 is shown as
    // one letter, and the valid control byte 01 passes through unchanged.
    EXPECT_EQ(platform::shown_bytes("\xff\xc3\xa9\x01"), QStringLiteral("\\xFF\u00e9\x01"));
    EXPECT_EQ(platform::shown_bytes("caf\xef\xbf\xbd"), QStringLiteral("caf\uFFFD"));
}

TEST(PathBytes, FileUrlsKeepThePathsBytes) {
    // The second path holds characters with a meaning in URLs. Its literal %25 must come back as
    // three characters, not as a percent sign, and # and ? must not start a fragment or a query.
    for (const QByteArray& path :
         {QByteArray("/tmp/caf\xe9.txt"), QByteArray("/a b/%25/#?"), QByteArray("/caf\xc3\xa9")}) {
        const QUrl url = platform::file_url_from_bytes(path);
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(platform::local_path_bytes(url), path);
        // Going through the encoded form shows that the bytes also survive when the URL is passed
        // on as text and parsed again.
        EXPECT_EQ(platform::local_path_bytes(QUrl::fromEncoded(url.toEncoded())), path);
    }
    EXPECT_FALSE(platform::utf8_local_path(platform::file_url_from_bytes("/tmp/caf\xe9.txt")));
    EXPECT_EQ(platform::utf8_local_path(QUrl::fromLocalFile(QStringLiteral("/tmp/caf\u00e9"))),
              QStringLiteral("/tmp/caf\u00e9"));
    // A URL that is not a local file gives no path, the same empty answer as a local path that is
    // not UTF-8.
    EXPECT_FALSE(platform::utf8_local_path(QUrl(QStringLiteral("https://example.invalid/a"))));
}

} // namespace
