/*
 * Checks the way from JSON text to delivered vantlerlets and back, with JSONParser doing the text
 * work beneath the converter. Reading registers for the failure notice, runs one conversion and
 * records entries and notices together, so a test can tell in what order they came. Entries fail
 * one by one without stopping the rest, whereas an unusable document delivers nothing; either way
 * at most one notice is posted. The later tests call JSONParser directly for depth, encoding, key
 * order and values that cannot be written.
 */
#include "app/models/json_parser.h"
#include "app/models/json_to_vantlerlets_converter.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "platform/notification_center.h"

#include "support/sample_action.h"

#include <gtest/gtest.h>

namespace {

// Counts conversion-failure notices and when they came, relative to delivered entries.
struct Reading {
    Reading() {
        token = platform::NotificationCenter::default_center().add_observer(
            this, JsonToVantlerletsConverter::JSONToVantlerletConversionFailed,
            [this](const platform::Notification& n) {
                // Stores how many entries had arrived when the notice came: 0 means before any
                // entry, 2 means after the second. The length of the list is the number of
                // notices.
                failures_after.append(names.size());
                senders.append(n.sender());
                EXPECT_TRUE(n.user_info.isEmpty());
            });
    }
    // The callback captures this object, so the registration has to end before its lists are
    // destroyed; a destructor's body runs before its members go.
    ~Reading() { platform::NotificationCenter::default_center().remove_token(token); }

    // Takes an optional because having no text at all is one of the inputs the converter must
    // handle.
    JsonToVantlerletsConverter::Result read(const std::optional<QString>& text) {
        return converter.vantlerlets_from_json(text, [this](const VantlerletPtr& e) {
            // Top-level entries are handed over without a parent; placing them in a group is left
            // to the receiver.
            EXPECT_EQ(e->parent(), nullptr);
            names.append(e->name());
            entries.append(e);
        });
    }

    JsonToVantlerletsConverter converter;
    QStringList names;
    QList<VantlerletPtr> entries;
    QList<int> failures_after;
    QList<QObject*> senders;
    platform::NotificationCenter::Token token;
};

const char* kPreset =
    R"({"name":"%1","actions":[{"identifier":"sample","text":"t"}],"icon_name":"cubeItem"})";

QString preset(const QString& name) {
    return QString::fromLatin1(kPreset).arg(name);
}

// Joins raw JSON texts, so a test can also place something that is no object, such as 17, among
// the entries.
QString document(const QStringList& entries) {
    return QStringLiteral(R"({"version":"2.0","vantlerlet_data":[)") + entries.join(',') +
           QStringLiteral("]}");
}

} // namespace

TEST(JsonToVantlerletsConverter, UnusableDocumentsDeliverNothingAndPostOnce) {
    sample_actions::ReaderScope reader;
    // The cases go from no text, through text that does not parse and roots of the wrong kind, to
    // a vantlerlet_data member that is absent or holds null, false or an object in place of a
    // list.
    const std::vector<std::optional<QString>> cases = {
        std::nullopt,
        QStringLiteral(""),
        QStringLiteral("not json"),
        QStringLiteral(R"("a lone string")"),
        QStringLiteral("[1, 2]"),
        QStringLiteral(R"({"version":"2.0"})"),
        QStringLiteral(R"({"vantlerlet_data":null})"),
        QStringLiteral(R"({"vantlerlet_data":false})"),
        QStringLiteral(R"({"vantlerlet_data":{"a":1}})"),
    };
    for (const auto& text : cases) {
        Reading r;
        const auto result = r.read(text);
        EXPECT_TRUE(result.unusable) << (text ? text->toStdString() : "(none)");
        EXPECT_TRUE(r.entries.isEmpty());
        // Exactly one notice, posted with nothing delivered.
        EXPECT_EQ(r.failures_after, QList<int>{0});
        EXPECT_EQ(r.senders, QList<QObject*>{&r.converter});
    }
}

TEST(JsonToVantlerletsConverter, EmptyListAndAnyVersionReadQuietly) {
    sample_actions::ReaderScope reader;
    for (const char* text :
         {R"({"version":"2.0","vantlerlet_data":[]})", R"({"vantlerlet_data":[]})",
          R"({"version":"1.0","vantlerlet_data":[]})"}) {
        Reading r;
        // An empty list is a valid document and not a failure, and neither an absent nor a
        // different version changes that.
        EXPECT_TRUE(r.read(QString::fromLatin1(text)).ok());
        EXPECT_TRUE(r.failures_after.isEmpty());
    }
    Reading r;
    r.read(QStringLiteral(R"({"version":"1.0","vantlerlet_data":[)") + preset("a") + "]}");
    EXPECT_EQ(r.names, QStringList{"a"});
}

TEST(JsonToVantlerletsConverter, SkipsUnreadableEntriesAndPostsOnceAfterTheLast) {
    sample_actions::ReaderScope reader;
    // The unknown action kind sits two groups below the top-level entry G. The failure must travel
    // up and drop G as a whole, not deliver it with a hole inside.
    const QString bad_grandchild =
        QStringLiteral(R"({"name":"G","vantlerlets":[{"name":"inner","vantlerlets":[)"
                       R"({"name":"deep","actions":[{"identifier":"no such kind"}]}]}]})");
    Reading r;
    const auto result = r.read(document({preset("first"), QStringLiteral("17"), bad_grandchild,
                                         QStringLiteral(R"({"name":"x"})"), preset("last")}));
    EXPECT_EQ(r.names, (QStringList{"first", "last"}));
    // Of five entries, the number 17, the group G and the object x, which has neither actions nor
    // vantlerlets, fail. That gives 2 delivered and 3 failed, but a single notice, posted once
    // both good entries are out.
    EXPECT_EQ(result.delivered, 2);
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(r.failures_after, QList<int>{2});
}

TEST(JsonToVantlerletsConverter, AnEntryTheCallbackRefusesCountsAsUnreadable) {
    sample_actions::ReaderScope reader;
    JsonToVantlerletsConverter converter;
    int posted = 0;
    // Registers by hand since the callback given to the converter has to throw, which the one in
    // Reading does not do. The address of the counter serves as the observer key.
    const auto token = platform::NotificationCenter::default_center().add_observer(
        &posted, JsonToVantlerletsConverter::JSONToVantlerletConversionFailed,
        [&posted](const platform::Notification&) { ++posted; });
    QStringList seen;
    const auto result = converter.vantlerlets_from_json(document({preset("a"), preset("b")}),
                                                        [&seen](const VantlerletPtr& e) {
                                                            // The name is noted before the throw, so the list
                                                            // shows that the converter went on to b after a was
                                                            // refused.
                                                            seen.append(e->name());
                                                            if (e->name() == u"a")
                                                                throw std::runtime_error("refused");
                                                        });
    platform::NotificationCenter::default_center().remove_token(token);
    EXPECT_EQ(seen, (QStringList{"a", "b"}));
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(posted, 1);
}

TEST(JsonToVantlerletsConverter, WrittenTreeReadsBackMemberForMember) {
    sample_actions::ReaderScope reader;
    const auto inner = VantlerletItem::create("inner", {sample_actions::make("x", 3)});
    const auto group = VantlerletGroup::create("Group", {inner, VantlerletGroup::create("empty")},
                                               nullptr, "music_group");
    // The null QString for the icon has to be written as JSON null and still be null after reading
    // back, as the last check of this test confirms.
    const auto lone = VantlerletItem::create("lone", {}, nullptr, QString());
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["version"] = "2.0";
    // A braced list becomes a JSON object only if each element is a pair starting with a string;
    // these two are objects, so the result is an array.
    doc["vantlerlet_data"] = {group->to_h(), lone->to_h()};
    const auto text = JSONParser::json_from_hash(doc);
    ASSERT_TRUE(text);
    // Fixes the written layout: two spaces of indentation, and members in the order they were
    // added.
    EXPECT_TRUE(
        text->startsWith(QStringLiteral("{\n  \"version\": \"2.0\",\n  \"vantlerlet_data\"")))
        << text->toStdString();

    Reading r;
    r.read(*text);
    ASSERT_EQ(r.entries.size(), 2);
    // Comparing the dumps covers nested entries, values and also the order of members, which
    // ordered_json preserves.
    EXPECT_EQ(r.entries[0]->to_h().dump(), group->to_h().dump());
    EXPECT_EQ(r.entries[1]->to_h().dump(), lone->to_h().dump());
    EXPECT_TRUE(r.entries[1]->to_h()["icon_name"].is_null());
}

TEST(JSONParser, RefusesDeepNestingAndInvalidText) {
    // The brackets are balanced, so the nesting depth is the only reason for a refusal; the same
    // shape with 20 levels is accepted below.
    const QString deep = QString(JSONParser::MaxDepth + 10, QLatin1Char('[')) +
                         QString(JSONParser::MaxDepth + 10, QLatin1Char(']'));
    EXPECT_FALSE(JSONParser::hash_from_json(deep));
    const QString fine = QString(20, QLatin1Char('[')) + QString(20, QLatin1Char(']'));
    EXPECT_TRUE(JSONParser::hash_from_json(fine));
    EXPECT_FALSE(JSONParser::hash_from_json(QStringLiteral("{\"a\":1")));
    // A bare number is valid JSON, but the root has to be an object or an array.
    EXPECT_FALSE(JSONParser::hash_from_json(QStringLiteral("42")));

    // The byte FF never occurs in UTF-8, so the whole text is refused and not patched with a
    // replacement character.
    EXPECT_FALSE(JSONParser::text_from_utf8(QByteArray("{\"a\":\"\xff\"}")));
    // A leading byte order mark is removed and does not reach the parser.
    EXPECT_EQ(JSONParser::text_from_utf8(QByteArray("\xEF\xBB\xBF{}")), QStringLiteral("{}"));
    EXPECT_EQ(JSONParser::text_from_utf8(QByteArray()), QStringLiteral(""));

    // Booleans stay apart from numbers on the way out and back.
    const auto parsed = JSONParser::hash_from_json(QStringLiteral(R"({"a":true,"b":1,"c":1.5})"));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE((*parsed)["a"].is_boolean());
    EXPECT_TRUE((*parsed)["b"].is_number_integer());
    EXPECT_EQ(JSONParser::json_from_hash(*parsed)->simplified(),
              QStringLiteral(R"({ "a": true, "b": 1, "c": 1.5 })"));
}

TEST(JSONParser, ObjectsKeepTheirOrderAndARepeatedKeyItsFirstPlaceWithTheLastValue) {
    // Small objects and large ones (past the point where members are found through a hash).
    for (const int members : {3, 40}) {
        SCOPED_TRACE(members);
        QString text = QStringLiteral("{");
        // Counts down so that the order of the text differs from a sorted order, which would
        // otherwise go unnoticed.
        for (int i = members; i > 0; --i)
            text += QStringLiteral("\"k%1\":%2,").arg(i).arg(i);
        // With 3 members the text names k3, k2, k1, k2, nested, k3. The keys must come out as k3,
        // k2, k1, nested, with "again" in k2 and "last" in k3.
        text += QStringLiteral("\"k2\":\"again\",\"nested\":{\"z\":[1,{\"y\":null}],\"a\":false},"
                               "\"k%1\":\"last\"}")
                    .arg(members);
        const auto parsed = JSONParser::hash_from_json(text);
        ASSERT_TRUE(parsed);
        std::vector<std::string> keys;
        for (auto it = parsed->begin(); it != parsed->end(); ++it)
            keys.push_back(it.key());
        std::vector<std::string> expected;
        for (int i = members; i > 0; --i)
            expected.push_back("k" + std::to_string(i));
        expected.push_back("nested");
        EXPECT_EQ(keys, expected);
        EXPECT_EQ((*parsed)["k2"], "again");
        EXPECT_EQ((*parsed)["k" + std::to_string(members)], "last");
        EXPECT_EQ((*parsed)["k1"], 1);
        EXPECT_EQ(JSONParser::json_from_hash((*parsed)["nested"])->simplified(),
                  QStringLiteral(R"({ "z": [ 1, { "y": null } ], "a": false })"));
    }
}

TEST(JSONParser, AValueThatCannotBeWrittenFailsWithoutThrowing) {
    nlohmann::ordered_json bad = nlohmann::ordered_json::object();
    // These bytes are not valid UTF-8, and the library's dump throws on such a string by default;
    // json_from_hash has to turn that into nullopt.
    bad["name"] = std::string("\xff\xfe");
    std::optional<QString> out;
    EXPECT_NO_THROW(out = JSONParser::json_from_hash(bad));
    EXPECT_FALSE(out);
}
