/*
 * Checks that each identifier leads to its own kind of action and that records are turned back
 * into actions. The list of identifiers drives a parameterised test that makes an action, sends
 * its default record through JSON, changes each setting and sends the result through again. The
 * other tests cover what must be refused, namely inexact identifiers and keys that are no setting
 * of the kind, and two behaviours built on top: the announcements while reading, and the
 * ready-made JPEG action.
 */
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "support/qt_printers.h"
#include "token_actions_support.h"

#include <QSet>

namespace {

using token_actions_test::Announcements;

// Serves both as the expected result of identifiers(), order included, and as the parameters of
// EveryKind. A new kind has to be added here at the same position as in the factory.
const QStringList kIdentifiers{"characters insert",
                               "characters overwrite",
                               "characters remove",
                               "numbers",
                               "find and replace",
                               "convert case",
                               "date and time",
                               "remove text",
                               "set extension",
                               "regular expression",
                               "path",
                               "music",
                               "image",
                               "random numbers",
                               "spreadsheet"};

// Comparing the text makes the order of the keys count and puts readable records into failure
// messages.
std::string dump(const ActionRecord& r) {
    return r.to_json().dump();
}

// A value for `key` that differs from the action's current one and is of a sensible kind.
QVariant other_value(const VantlerAction& a, const QString& key) {
    // Formats and pairs are structured, so a changed number or word would not be of a kind they
    // can read.
    if (key == u"tag_fields")
        return QVariantList{
            QVariantMap{{"value", "a"}, {"label", "a"}, {"type", "literal"}},
            QVariantMap{{"value", "filename"}, {"label", "Filename"}, {"type", "variable"}}};
    if (key == u"pairs")
        return QVariantMap{{"old.txt", "new.txt"}};
    const QVariant v = a.property(key.toUtf8().constData());
    // Adding a letter works for empty text as well: "" becomes "x" and " - " becomes " - x".
    if (v.typeId() == QMetaType::QString)
        return v.toString() + QStringLiteral("x");
    // An unset value has no type to go by, so it is given true as well.
    if (v.typeId() == QMetaType::Bool || !v.isValid() || v.isNull())
        return true;
    // Takes 0 to 1 and 1 to 0, so a step that starts at 1 becomes 0. Other numbers become 1.
    return qlonglong(v.toLongLong() == 1 ? 0 : 1);
}

TEST(VantlerActionFactory, IdentifiersComeInTheirTestingOrder) {
    EXPECT_EQ(VantlerActionFactory::identifiers(), kIdentifiers);
}

class EveryKind : public ::testing::TestWithParam<QString> {};

TEST_P(EveryKind, IsMadeByItsIdentifierAndReadsItsRecordBack) {
    const QString id = GetParam();
    const std::unique_ptr<VantlerAction> made = VantlerActionFactory::action_for_identifier(id);
    // Fatal, because the pointer is dereferenced from here on.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->identifier(), id);

    // The defaults survive the presets file.
    const ActionRecord defaults = made->to_h();
    EXPECT_EQ(defaults.keys().front(), QStringLiteral("identifier"));
    // The kind is not passed in: from_h has to find it from the identifier in the record.
    const std::unique_ptr<VantlerAction> read_defaults =
        VantlerAction::from_h(ActionRecord::from_json(defaults.to_json()));
    EXPECT_EQ(read_defaults->identifier(), id);
    EXPECT_EQ(dump(read_defaults->to_h()), dump(defaults));

    // So does every setting changed from its default.
    for (const QString& key : made->key_paths()) {
        // Through the record hook where the kind has one, else through the writer.
        const QVariant value = other_value(*made, key);
        // For a key named step, the method looked for would be step_from_h.
        const QByteArray hook = (key + QStringLiteral("_from_h")).toUtf8();
        // indexOfMethod wants the full signature with its parameter type and returns -1 if the
        // class has no such method.
        if (made->metaObject()->indexOfMethod(hook + "(QVariant)") >= 0) {
            ASSERT_TRUE(
                QMetaObject::invokeMethod(made.get(), hook.constData(), Q_ARG(QVariant, value)));
        } else {
            // Qt returns false when the name is no declared property, even though it then stores
            // the value as a dynamic one. A key path without a matching property therefore fails
            // here.
            ASSERT_TRUE(made->setProperty(key.toUtf8().constData(), value)) << key.toStdString();
        }
    }
    const ActionRecord changed = made->to_h();
    // Without this, settings that never reached the record would go unnoticed, as the read below
    // would simply compare defaults with defaults.
    EXPECT_NE(dump(changed), dump(defaults)) << id.toStdString();
    const std::unique_ptr<VantlerAction> read =
        VantlerAction::from_h(ActionRecord::from_json(changed.to_json()));
    EXPECT_EQ(dump(read->to_h()), dump(changed)) << id.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllFifteen, EveryKind, ::testing::ValuesIn(kIdentifiers.toVector()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // Test names may not contain spaces, so "find and replace" becomes
                             // find_and_replace. The copy is needed because replace changes the
                             // string in place and info is const.
                             QString name = info.param;
                             return name.replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
                         });

TEST(VantlerActionFactory, CreatorsAndIdentifiersMakeTheSameKindAndNeverShare) {
    const auto a = VantlerActionFactory::action_for_identifier(QStringLiteral("find and replace"));
    const auto b = VantlerActionFactory::find_and_replace_action();
    const auto c = VantlerActionFactory::find_and_replace_action();
    EXPECT_NE(dynamic_cast<FindReplaceAction*>(a.get()), nullptr);
    EXPECT_EQ(dump(a->to_h()), dump(b->to_h()));
    // Each call has to build a new object; with a shared one, a setting changed by one holder
    // would show up for the other.
    EXPECT_NE(b.get(), c.get());
    // The temporary owner lives until the end of the full expression, so the raw pointer is still
    // valid during the cast.
    EXPECT_NE(dynamic_cast<SpreadsheetAction*>(
                  VantlerActionFactory::action_for_identifier(QStringLiteral("spreadsheet")).get()),
              nullptr);
}

TEST(VantlerActionFactory, IdentifiersMustMatchExactly) {
    // In order: wrong case, a doubled space, a trailing space, empty text, an unset value and a
    // number.
    const QVariant wrong[] = {QStringLiteral("Find and replace"),
                              QStringLiteral("find  and replace"),
                              QStringLiteral("find and replace "),
                              QStringLiteral(""),
                              QVariant(),
                              QVariant(7)};
    for (const QVariant& id : wrong) {
        // Written out instead of EXPECT_THROW because the message is checked too. ADD_FAILURE does
        // not end the test, so the remaining values are still tried.
        try {
            VantlerActionFactory::action_for_identifier(id);
            ADD_FAILURE() << id.toString().toStdString();
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "This should not be happening");
        }
    }
}

TEST(VantlerActionFactory, RecordsWithoutAKnownIdentifierFail) {
    EXPECT_THROW(VantlerAction::from_h(ActionRecord{{"search_string", "x"}}), std::logic_error);
    // The capital N is enough to make the identifier unknown.
    EXPECT_THROW(VantlerAction::from_h(ActionRecord{{"identifier", "Numbers"}}), std::logic_error);
}

TEST(VantlerActionFactory, ARecordOfOnlyTheIdentifierHasTheKindsDefaults) {
    const auto read = VantlerAction::from_h(ActionRecord{{"identifier", "numbers"}});
    // Keys missing from a record are no error; those settings keep what the constructor gave them.
    EXPECT_EQ(dump(read->to_h()), dump(VantlerActionFactory::numbers_action()->to_h()));
}

TEST(VantlerActionFactory, AKeyThatIsNoSettingOfTheKindFailsTheRead) {
    // The spreadsheet's path is an attribute but no setting: a record must not point it at a file.
    const ActionRecord records[] = {
        {{"identifier", "spreadsheet"}, {"path", "/etc/passwd"}, {"skip_headers", true}},
        {{"identifier", "numbers"}, {"step", 2}, {"colour", "red"}},
        {{"identifier", "find and replace"}, {"objectName", "x"}},
        {{"identifier", "convert case"}, {"file_part", 1}, {"Direction", 1}},
    };
    // Each identifier here is valid, so the extra key is what fails the read, even beside a proper
    // one such as step. Being a Qt property does not help: objectName exists on any QObject. Case
    // counts too, as Direction is not direction.
    for (const ActionRecord& record : records)
        EXPECT_THROW(VantlerAction::from_h(record), ActionRecordError) << dump(record);
}

TEST(VantlerActionFactory, RecordKeysAreAssignedInTheRecordsOrderAfterTheDefaults) {
    // Null watches all actions, which is needed because from_h creates the action itself and its
    // defaults are announced before a pointer to it is returned.
    Announcements seen(nullptr);
    const auto read = VantlerAction::from_h(
        ActionRecord{{"identifier", "path"}, {"separator", "_"}, {"direction", 1}, {"level", 1}});
    EXPECT_EQ(seen.count, 3 + 3); // three defaults, then the three keys read
    // The underscore between c and the folder name a shows that the separator read has replaced
    // the default " - ".
    EXPECT_EQ(read->vantler()->stringByRenamingItemAtPath(QStringLiteral("/a/b/c.txt"), 0),
              QStringLiteral("c_a.txt"));
}

TEST(VantlerActionFactory, JpegToJpgTurnsEveryJpegOfTheExtensionIntoJpg) {
    const auto action = VantlerActionFactory::convert_JPEG_to_jpg_action();
    EXPECT_EQ(action->identifier(), QStringLiteral("regular expression"));
    EXPECT_EQ(action->search_string(), QVariant(QStringLiteral("JPEG")));
    EXPECT_EQ(action->replace_string(), QVariant(QStringLiteral("jpg")));
    // Part 2 limits the replacement to the extension.
    EXPECT_EQ(action->file_part().toInt(), 2);
    const auto v = action->vantler();
    EXPECT_EQ(v->stringByRenamingItemAtPath(QStringLiteral("/p/IMG.JPEG"), 0),
              QStringLiteral("IMG.jpg"));
    // The name JPEG stays because it lies outside the extension, while the small jpeg is still
    // matched by the capital pattern, so case is ignored.
    EXPECT_EQ(v->stringByRenamingItemAtPath(QStringLiteral("/p/JPEG.jpeg"), 0),
              QStringLiteral("JPEG.jpg"));
}

} // namespace
