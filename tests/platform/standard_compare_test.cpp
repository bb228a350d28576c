// The file managers' order of names, and the short date-and-time text of the lists.
#include "platform/date_text.h"
#include "platform/standard_compare.h"

#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Orders two names by their sort keys alone. Keys are compared byte by byte over their common
// length; if that part is equal, the shorter key comes first. The result is reduced to -1, 0 or 1
// so that it can be set against the comparison function.
int key_order(const QString& a, const QString& b) {
    const QByteArray ka = platform::localized_standard_sort_key(a);
    const QByteArray kb = platform::localized_standard_sort_key(b);
    const int c =
        std::memcmp(ka.constData(), kb.constData(), std::size_t(std::min(ka.size(), kb.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return ka.size() < kb.size() ? -1 : (ka.size() > kb.size() ? 1 : 0);
}

// Only the sign of a comparison has a meaning, so its size is removed before values are compared.
int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Every pair goes through both the direct comparison and the keys, because a list sorted by keys
// has to show the same order. "file 010" comes after "file 9" since 10 is greater than 9, whatever
// the leading zero.
TEST(StandardCompare, NamesSortAsFileManagersShowThem) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"file 9.txt", "file 10.txt", -1}, // numbers by their value
        {"file 010", "file 9", 1},
        {"apple", "Banana", -1}, // letters before case
        {"a", "A", -1},          // case only orders names otherwise equal
        {"résumé", "resume", 1}, // accents count, after the letters
        {"resume", "rèsume2", -1},
        {"IMG_0002", "IMG_0010", -1},
        {"same", "same", 0},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(platform::localized_standard_compare(a, b)), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(key_order(a, b), c.order) << "keys: " << c.a << " / " << c.b;
    }
}

// Nine names give 81 pairs, each in both orders and each name with itself. The list holds
// near-equal names on purpose: "b2", "B2" and "b02", a full-width letter, and the empty name.
TEST(StandardCompare, KeysAgreeWithTheComparisonOnEveryPairAndOnEveryThread) {
    const QStringList names = {QStringLiteral("b10"), QStringLiteral("B2"), QStringLiteral("b2"),
                               QStringLiteral("a"),   QStringLiteral("Ä"),  QStringLiteral(""),
                               QStringLiteral("b02"), QStringLiteral("z"),  QStringLiteral("ａ")};
    auto check = [&] {
        for (const QString& a : names)
            for (const QString& b : names)
                EXPECT_EQ(key_order(a, b), sign(platform::localized_standard_compare(a, b)))
                    << a.toStdString() << " / " << b.toStdString();
    };
    check();
    // The same check on a new thread shows that keys and comparison need nothing that was prepared
    // on the first one.
    std::thread other(check);
    other.join();
}

TEST(DateText, ShortDateAndTimeOrNothing) {
    // An invalid time gives an empty text and no placeholder.
    EXPECT_EQ(platform::short_date_time_text(QDateTime()), QString());
    const QDateTime d(QDate(2012, 12, 31), QTime(23, 5), QTimeZone::utc());
    const QString text = platform::short_date_time_text(d);
    EXPECT_TRUE(text.contains(QStringLiteral("12"))) << text.toStdString();
    // The locale decides between the 24-hour and the 12-hour clock, so both forms are accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("23:05")) || text.contains(QStringLiteral("11:05")))
        << text.toStdString();
    // The time is 55 minutes before the new year, so a shift of one hour forward would show 2013.
    EXPECT_FALSE(text.contains(QStringLiteral("2013")))
        << "the time zone of the machine (UTC here)";
}

} // namespace
