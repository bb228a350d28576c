/*
 * Checks how an action turns its settings into a record and back, and how it announces each
 * assignment. SampleAction supplies three settings as Qt properties, and Announcements listens on
 * the shared notification center. A test therefore creates the counter after the action to leave
 * out the constructor's assignments, or before it to count them. The last tests use ActionRecord
 * alone and cover the lifetime of its entries, and their order and value types when read from JSON
 * and written back.
 */
#include "app/models/vantler_actions/vantler_action.h"
#include "platform/notification_center.h"

#include <gtest/gtest.h>

namespace {

// A kind with three settings, one of which has record conversion hooks.
class SampleAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant text READ text WRITE set_text NOTIFY textChanged)
    Q_PROPERTY(QVariant flag READ flag WRITE set_flag NOTIFY flagChanged)
    Q_PROPERTY(QVariant list READ list WRITE set_list NOTIFY listChanged)
    VT_ACTION_SETTING(text)
    VT_ACTION_SETTING(flag)
    VT_ACTION_SETTING(list)
public:
    SampleAction() {
        // Observing starts before the defaults are assigned, so both assignments are announced;
        // ConstructorDefaultsAreAnnounced counts them as 2. The setting list gets no default and
        // stays unset.
        start_observing();
        set_text(QStringLiteral(""));
        set_flag(false);
    }
    QString identifier() const override { return QStringLiteral("sample"); }
    QStringList key_paths() const override {
        return {QStringLiteral("text"), QStringLiteral("flag"), QStringLiteral("list")};
    }
    // The record code finds this pair by the setting's key plus _to_h and _from_h, which is why
    // both are Q_INVOKABLE. Reading goes on to the ordinary writer, so a hooked setting is
    // announced like the others.
    Q_INVOKABLE QVariant list_to_h() const { return list(); }
    Q_INVOKABLE void list_from_h(const QVariant& v) {
        from_h_calls++;
        set_list(v);
    }
    int from_h_calls = 0;
Q_SIGNALS:
    void textChanged();
    void flagChanged();
    void listChanged();
};

// Counts the update announcements posted by one action.
struct Announcements {
    // With a null watched object, announcements from every sender are counted. That lets a test
    // count those of an action that does not exist yet.
    explicit Announcements(QObject* watched) {
        token = platform::NotificationCenter::default_center().add_observer(
            this, VantlerAction::VantlerActionDidUpdateNotification,
            [this, watched](const platform::Notification& n) {
                if (n.sender() == watched)
                    ++count;
                else if (!watched)
                    ++count;
            });
    }
    ~Announcements() { platform::NotificationCenter::default_center().remove_token(token); }
    int count = 0;
    platform::NotificationCenter::Token token;
};

TEST(VantlerAction, BaseHasNoIdentifierNoKeysAndARecordOfOnlyTheIdentifier) {
    VantlerAction base;
    EXPECT_EQ(base.identifier(), QStringLiteral(""));
    EXPECT_TRUE(base.key_paths().isEmpty());
    const ActionRecord r = base.to_h();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.entries()[0].first, QStringLiteral("identifier"));
    EXPECT_EQ(r.entries()[0].second.toString(), QStringLiteral(""));
    EXPECT_THROW(base.vantler(), std::logic_error);
}

TEST(VantlerAction, EveryAssignmentIsAnnouncedAlsoOfAnEqualValue) {
    SampleAction a;
    Announcements seen(&a);
    a.set_text(QStringLiteral("x"));
    a.set_text(QStringLiteral("x"));
    a.setProperty("flag", true);
    EXPECT_EQ(seen.count, 3);
}

TEST(VantlerAction, ConstructorDefaultsAreAnnounced) {
    Announcements seen(nullptr);
    SampleAction a;
    EXPECT_EQ(seen.count, 2);
}

TEST(VantlerAction, RecordKeepsKeyOrderLeavesOutFalseAndUnsetButAlwaysWritesHookedKeys) {
    SampleAction a;
    ActionRecord r = a.to_h();
    // flag is false and left out. text is an empty string, which still counts as a value. list is
    // unset, yet it is written because it has a hook.
    EXPECT_EQ(r.keys(), (QStringList{"identifier", "text", "list"}));
    EXPECT_EQ(r.value("identifier").toString(), QStringLiteral("sample"));
    EXPECT_EQ(r.value("text").toString(), QStringLiteral(""));
    EXPECT_FALSE(r.value("list").isValid());

    a.set_flag(0); // the number 0 is a value
    a.set_list(QVariantList{1, 2});
    r = a.to_h();
    EXPECT_EQ(r.keys(), (QStringList{"identifier", "text", "flag", "list"}));
    EXPECT_EQ(r.to_json().dump(), R"({"identifier":"sample","text":"","flag":0,"list":[1,2]})");
}

TEST(VantlerAction, ReadingARecordAssignsInTheRecordsOrderThroughHooksAndWriters) {
    SampleAction a;
    Announcements seen(&a);
    std::vector<QString> order;
    QObject::connect(&a, &SampleAction::flagChanged, [&] { order.push_back("flag"); });
    QObject::connect(&a, &SampleAction::textChanged, [&] { order.push_back("text"); });
    a.assign_from_h(ActionRecord{{"identifier", "sample"},
                                 {"flag", true},
                                 {"list", QVariantList{QStringLiteral("v")}},
                                 {"text", QStringLiteral("abc")}});
    EXPECT_EQ(seen.count, 3);
    // Nothing is connected to listChanged, so two names are recorded while the count of 3 includes
    // the assignment of list.
    EXPECT_EQ(order, (std::vector<QString>{"flag", "text"}));
    EXPECT_EQ(a.from_h_calls, 1);
    EXPECT_EQ(a.text().toString(), QStringLiteral("abc"));
    EXPECT_EQ(a.list().toList().size(), 1);
}

TEST(VantlerAction, ANullValueInARecordIsAssignedAsUnset) {
    SampleAction a;
    a.assign_from_h(ActionRecord::from_json(
        nlohmann::ordered_json::parse(R"({"identifier":"sample","text":null})")));
    EXPECT_FALSE(a.text().isValid() && !a.text().isNull());
    EXPECT_FALSE(a.to_h().contains("text"));
}

TEST(VantlerAction, AKeyThatIsNotASettingOfTheKindFailsTheReadAndAssignsNothing) {
    SampleAction a;
    Announcements seen(&a);
    // objectName is a property every QObject has, so keys must be checked against the kind's
    // settings and not against its properties. text stands before the bad key and still keeps its
    // default, so the check has to cover the whole record before the first assignment.
    EXPECT_THROW(a.assign_from_h(ActionRecord{{"identifier", "sample"},
                                              {"text", QStringLiteral("changed")},
                                              {"objectName", QStringLiteral("x")}}),
                 ActionRecordError);
    EXPECT_EQ(a.text().toString(), QStringLiteral(""));
    EXPECT_EQ(seen.count, 0);
}

TEST(ActionRecord, EntriesOfATemporaryRecordOutliveIt) {
    const QVariant held = QVariant::fromValue(ActionRecord{{"value", "x"}, {"type", "literal"}});
    QStringList keys;
    // Before C++23 the temporary record is destroyed before the loop body runs, so entries() must
    // not hand out a reference into it.
    for (const auto& [key, value] : held.value<ActionRecord>().entries())
        keys << key;
    EXPECT_EQ(keys, (QStringList{"value", "type"}));
}

TEST(ActionRecord, JsonRoundTripKeepsOrderAndKinds) {
    const auto json = nlohmann::ordered_json::parse(
        R"({"identifier":"x","b":1,"a":true,"s":"t","n":null,"d":2.5,"m":{"k":"v"},"l":[1,"2"]})");
    const ActionRecord r = ActionRecord::from_json(json);
    EXPECT_EQ(r.keys(), (QStringList{"identifier", "b", "a", "s", "n", "d", "m", "l"}));
    // A JSON integer is held as a 64-bit number and true as a bool. The final comparison also
    // depends on order, since ordered_json compares members in sequence.
    EXPECT_EQ(r.value("b").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(r.value("a").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(r.value("m").toMap().value("k").toString(), QStringLiteral("v"));
    EXPECT_EQ(r.to_json(), json);
}

} // namespace

#include "vantler_action_test.moc"
