/*
 * Presets in an older layout pass through two stages here: PresetsCoreDataReader loads archived
 * maps from an SQLite store, and PresetToVantlerletConverter turns a list of such maps into items
 * holding actions. old_preset and write_store build the input, either as maps handed straight to
 * the converter or as a database file on disk. RecordingReader replaces the process-wide action
 * reader to capture the records in between, so tests that need real actions do without it.
 * FailureNotices counts the failure notifications posted while a test converts.
 */
#include "app/core/vantler.h"
#include "app/models/preset_to_vantlerlet_converter.h"
#include "app/models/presets_core_data_reader.h"
#include "platform/notification_center.h"

#include "support/binary_plist_writer.h"
#include "support/sample_action.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// RecordingReader accepts just these identifiers and throws on others, so a new kind of record has
// to be added here as well as to the cases below.
const QStringList kIdentifiers = {
    "find and replace", "regular expression", "convert case",         "numbers",
    "random numbers",   "characters insert",  "characters overwrite", "characters remove",
    "date and time"};

// Reads action records by remembering them; only the identifiers the conversion writes exist.
class RecordingReader {
public:
    // set_action_reader is static, so this affects conversions in the whole process until the
    // destructor runs. The lambda keeps the address of this object: it must stay in scope while
    // presets are converted, and two of them must not overlap, since the first one destroyed would
    // clear the reader for both.
    RecordingReader() {
        VantlerletItem::set_action_reader([this](const ActionRecord& record) -> VantlerActionPtr {
            // The check comes before the append, so records holds accepted records only, in the
            // order in which the conversion asked for them.
            if (!kIdentifiers.contains(record.value("identifier").toString()))
                throw ActionRecordError("This should not be happening");
            records.append(record);
            return sample_actions::make(record.value("identifier").toString());
        });
    }
    // An empty function takes the lambda out again; later tests in the same process that use no
    // RecordingReader then get real actions.
    ~RecordingReader() { VantlerletItem::set_action_reader({}); }
    QList<ActionRecord> records;
};

// Counts failure notices for as long as it is in scope. The observer captures this object's
// address, so the destructor has to remove it by token; otherwise a later failure would write to a
// dead counter.
struct FailureNotices {
    FailureNotices() {
        token = platform::NotificationCenter::default_center().add_observer(
            this, PresetToVantlerletConverter::PresetToVantlerletConversionFailed,
            [this](const platform::Notification&) { ++count; });
    }
    ~FailureNotices() { platform::NotificationCenter::default_center().remove_token(token); }
    int count = 0;
    platform::NotificationCenter::Token token;
};

// Builds one preset map in the old layout. classNames and configs are parallel lists: entries at
// the same index describe the same transform, and some tests pass unequal lengths on purpose. An
// invalid file_part is still stored, so the key is present without a usable value.
QVariantMap old_preset(const QVariant& title, const QVariantList& class_names,
                       const QVariantList& configs, const QVariant& file_part = 0) {
    QVariantMap p{{"config", QVariantMap{{"classNames", class_names}, {"configs", configs}}},
                  {"selectedFilePart", file_part}};
    // Only an invalid QVariant leaves the title key out. An empty string is valid and is stored,
    // which lets tests tell a preset without a title from one whose title is blank.
    if (title.isValid())
        p.insert("title", title);
    return p;
}

// The regex flag alone decides whether these settings become a regular expression record or a find
// and replace one.
QVariantMap search(bool regex) {
    return {{"searchRegEx", regex},
            {"caseSensitive", true},
            {"searchString", "a"},
            {"replaceString", "b"}};
}

// Keys come back in the record's own order, not sorted, so comparing them with a QStringList
// checks order as well as presence.
QStringList keys_of(const ActionRecord& r) {
    return r.keys();
}

} // namespace

// Converts one single-transform preset per case and inspects the record passed to the reader, so
// the mapping is checked without depending on the real action classes.
TEST(PresetToVantlerletConverter, MapsEveryOldTransformToItsRecord) {
    RecordingReader reader;
    // keys must match the record in full and in order, while values lists just the entries worth
    // checking. A setting the old config lacks still belongs in keys when the conversion fills it
    // in.
    struct Case {
        const char* class_name;
        QVariantMap config;
        QStringList keys;
        QVariantMap values;
    };
    // One old class can give several records: NumerizeVantler gives numbers for operation 0 and
    // random numbers for 1, and CharacterVantler gives insert, overwrite and remove for modes 0, 1
    // and 2. Sparse configs show the defaults: without searchRegEx the record is find and replace,
    // and without continueNumbering the new flag is true. The DateTimeVantler case must stay last,
    // because cases.back() is used after the loop.
    const std::vector<Case> cases = {
        {"SearchReplaceVantler",
         search(true),
         {"file_part", "identifier", "case_sensitive", "search_string", "replace_string"},
         {{"identifier", "regular expression"}, {"search_string", "a"}, {"file_part", 2}}},
        {"SearchReplaceVantler",
         {{"searchString", "x"}},
         {"file_part", "identifier", "case_sensitive", "search_string", "replace_string"},
         {{"identifier", "find and replace"}, {"search_string", "x"}}},
        {"ConvertCaseVantler",
         {{"direction", 3}},
         {"file_part", "identifier", "direction"},
         {{"identifier", "convert case"}, {"direction", 3}}},
        {"NumerizeVantler",
         {{"operation", 0},
          {"numbering", 2},
          {"step", 5},
          {"offset", 7},
          {"stringFormat", 1},
          {"prefixSuffixText", "_"}},
         {"file_part", "identifier", "prefix_suffix_text", "step", "numbering_mode",
          "continue_numbering", "string_format", "offset"},
         {{"identifier", "numbers"}, {"numbering_mode", 2}, {"continue_numbering", true}}},
        {"NumerizeVantler",
         {{"operation", 0}, {"continueNumbering", false}},
         {"file_part", "identifier", "prefix_suffix_text", "step", "numbering_mode",
          "continue_numbering", "string_format", "offset"},
         {{"continue_numbering", false}}},
        {"NumerizeVantler",
         {{"operation", 1}, {"numDigits", 4}, {"randomStringFormat", 1}},
         {"file_part", "identifier", "num_digits", "random_string_format", "prefix_suffix_text"},
         {{"identifier", "random numbers"}, {"num_digits", 4}}},
        {"CharacterVantler",
         {{"characterMode", 0}, {"insertText", "i"}, {"insertPosition", 2}, {"insertSide", 1}},
         {"file_part", "identifier", "insert_text", "insert_position", "insert_side"},
         {{"identifier", "characters insert"}, {"insert_text", "i"}}},
        {"CharacterVantler",
         {{"characterMode", 1}, {"overwriteText", "o"}},
         {"file_part", "identifier", "overwrite_text", "overwrite_position", "overwrite_side"},
         {{"identifier", "characters overwrite"}}},
        {"CharacterVantler",
         {{"characterMode", 2}, {"removeFromPosition", 1}, {"removeToSide", 1}},
         {"file_part", "identifier", "remove_from_position", "remove_to_position",
          "remove_from_side", "remove_to_side"},
         {{"identifier", "characters remove"}, {"remove_from_position", 1}}},
        {"DateTimeVantler",
         {{"dateValue", 10},
          {"dateTimeFields",
           QVariantList{QVariantMap{{"fieldType", 0}, {"formatString", "yyyy"}, {"label", "Year"}},
                        QVariantMap{{"fieldType", 1}, {"formatString", "filename"}, {"label", "F"}},
                        QVariantMap{{"fieldType", 2}, {"formatString", " - "}, {"label", " - "}},
                        QVariantMap{{"fieldType", 7}, {"formatString", "?"}}}}},
         {"identifier", "date_value", "tag_fields"},
         {{"identifier", "date and time"}, {"date_value", 10}}},
    };
    for (const Case& c : cases) {
        // Without this, front() below would keep returning the record of the first case.
        reader.records.clear();
        PresetToVantlerletConverter converter;
        const auto items = converter.vantlerlets_from_presets_config(
            QVariantList{old_preset("T", {c.class_name}, {c.config}, 2)});
        ASSERT_EQ(items.size(), 1) << c.class_name;
        ASSERT_EQ(reader.records.size(), 1);
        const ActionRecord& r = reader.records.front();
        EXPECT_EQ(keys_of(r), c.keys) << c.class_name;
        for (auto it = c.values.begin(); it != c.values.end(); ++it)
            EXPECT_EQ(r.value(it.key()), it.value())
                << c.class_name << " " << it.key().toStdString();
        // The date and time record carries no file_part, so the 2 passed to old_preset is checked
        // only for the other kinds.
        if (c.keys.contains("file_part")) {
            EXPECT_EQ(r.value("file_part"), QVariant(2));
        }
        EXPECT_EQ(items[0]->name(), QStringLiteral("T"));
        EXPECT_EQ(items[0]->icon_name(), QStringLiteral("cubeItem"));
        EXPECT_EQ(items[0]->parent(), nullptr);
    }

    // The token records of the date fields, in order, with their types.
    reader.records.clear();
    PresetToVantlerletConverter converter;
    converter.vantlerlets_from_presets_config(
        QVariantList{old_preset("D", {"DateTimeVantler"}, {cases.back().config})});
    // One token per field: fieldType 0 becomes format, 1 becomes variable with formatString as its
    // value, and 2 becomes literal. The unknown type 7 neither fails the preset nor gets dropped;
    // its token stays in fourth place without a type.
    const QVariantList tokens = reader.records.front().value("tag_fields").toList();
    ASSERT_EQ(tokens.size(), 4);
    EXPECT_EQ(tokens[0].toMap().value("type"), QVariant("format"));
    EXPECT_EQ(tokens[1].toMap().value("type"), QVariant("variable"));
    EXPECT_EQ(tokens[1].toMap().value("value"), QVariant("filename"));
    EXPECT_EQ(tokens[2].toMap().value("type"), QVariant("literal"));
    EXPECT_FALSE(tokens[3].toMap().value("type").isValid());
}

TEST(PresetToVantlerletConverter, APresetConvertsWholeOrNotAtAll) {
    RecordingReader reader;
    FailureNotices notices;
    PresetToVantlerletConverter converter;
    // Three of the ten entries convert. In "mixed", a good first transform does not rescue a
    // preset whose second class is unknown, and "short names" fails because its config has no
    // class name beside it. The reverse mismatch in the last entry is accepted: configs sets the
    // number of transforms, so the surplus name is ignored, and the blank title still counts as a
    // title.
    const QVariantList presets{
        old_preset("one", {"SearchReplaceVantler"}, {search(false)}),
        QVariant(), // a row whose archive held nothing
        old_preset("mixed", {"SearchReplaceVantler", "UnknownVantler"},
                   {search(false), QVariantMap{}}),
        old_preset("two", {"ConvertCaseVantler", "SearchReplaceVantler"},
                   {QVariantMap{{"direction", 1}}, search(true)}),
        old_preset("bad op", {"NumerizeVantler"}, {QVariantMap{{"operation", 2}}}),
        old_preset("bad mode", {"CharacterVantler"}, {QVariantMap{{"characterMode", 5}}}),
        old_preset("short names", {}, {search(false)}),
        old_preset("no fields", {"DateTimeVantler"}, {QVariantMap{{"dateValue", 0}}}),
        QVariantMap{{"title", "no config"}},
        old_preset("", {"ConvertCaseVantler", "Extra"}, {QVariantMap{{"direction", 0}}}),
    };
    const auto items = converter.vantlerlets_from_presets_config(presets);
    QStringList names;
    for (const auto& item : items)
        names.append(item->name());
    EXPECT_EQ(names, (QStringList{"one", "two", ""}));
    // Converted presets keep their input order and close up the gaps, so items[1] is the fourth
    // entry, with both of its transforms.
    EXPECT_EQ(items[1]->actions().size(), 2);
    // Seven presets fail in this call, yet a single notice is posted: it reports the conversion as
    // a whole, not each preset.
    EXPECT_EQ(notices.count, 1);
}

TEST(PresetToVantlerletConverter, TitlelessPresetsAreSkippedQuietlyOnlyWhenWellFormed) {
    RecordingReader reader;
    FailureNotices notices;
    PresetToVantlerletConverter converter;
    // A missing title beside a readable config means a silent skip, even though the class name is
    // unknown.
    EXPECT_TRUE(converter
                    .vantlerlets_from_presets_config(
                        QVariantList{old_preset(QVariant(), {"UnknownVantler"}, {QVariantMap{}})})
                    .isEmpty());
    EXPECT_EQ(notices.count, 0);
    // With neither a title nor a config the map is malformed, so this one is reported.
    EXPECT_TRUE(converter.vantlerlets_from_presets_config(QVariantList{QVariantMap{}}).isEmpty());
    EXPECT_EQ(notices.count, 1);

    // Empty lists convert without a notice; an empty chain gives an empty preset.
    EXPECT_TRUE(converter.vantlerlets_from_presets_config(QVariantList{}).isEmpty());
    // classNames is left out altogether: with no configs there is no index at which a name would
    // be needed.
    const auto empty = converter.vantlerlets_from_presets_config(QVariantList{
        QVariantMap{{"title", "E"}, {"config", QVariantMap{{"configs", QVariantList{}}}}}});
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty[0]->actions().isEmpty());
    EXPECT_EQ(notices.count, 1);

    // A value that is not a list imports nothing and is reported.
    EXPECT_TRUE(converter.vantlerlets_from_presets_config(QVariant("oops")).isEmpty());
    EXPECT_EQ(notices.count, 2);
}

namespace {

// Writes a previous-version preset store with one row per archive (an empty one stores NULL).
QString write_store(const QString& path, const QList<QByteArray>& archives) {
    // The store is complete and closed when this function returns, so a reader opens a finished
    // file. The path is handed back to let a test build and name a store in one expression.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE ZPRESET (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZCONFIG BLOB);"
                 "CREATE TABLE Z_METADATA (Z_VERSION INTEGER);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // Inserted in reverse key order, so row order must come from Z_PK.
    sqlite3_prepare_v2(db, "INSERT INTO ZPRESET (Z_PK, Z_ENT, ZCONFIG) VALUES (?, 1, ?)", -1, &stmt,
                       nullptr);
    // qsizetype is signed, so an empty list starts at -1 and inserts nothing. Archive i gets key i
    // + 1: four archives are written with keys 4, 3, 2, 1 and are expected back as 1 to 4.
    for (qsizetype i = archives.size() - 1; i >= 0; --i) {
        sqlite3_bind_int(stmt, 1, static_cast<int>(i + 1));
        // A default-constructed QByteArray is null and becomes SQL NULL, a row without an archive.
        // SQLITE_TRANSIENT makes SQLite take its own copy of a blob, so the binding does not
        // depend on the array's buffer.
        if (archives[i].isNull())
            sqlite3_bind_null(stmt, 2);
        else
            sqlite3_bind_blob(stmt, 2, archives[i].constData(),
                              static_cast<int>(archives[i].size()), SQLITE_TRANSIENT);
        // The statement must be reset after it has run before values for the next row can be bound
        // to it.
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    // Finalizing comes first because sqlite3_close refuses to close a connection that still has a
    // live statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return path;
}

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// The two middle rows, one NULL and one unreadable, come back as invalid QVariants instead of
// being dropped. The list thus keeps one entry per row, and the converter can notice that a preset
// was lost.
TEST(PresetsCoreDataReader, ReadsEveryRowInOrderFromAPrivateCopy) {
    QTemporaryDir dir;
    const QVariantMap first = old_preset("First", {"SearchReplaceVantler"}, {search(false)});
    const QVariantMap second = old_preset("Second", {}, {});
    const QString path = write_store(dir.filePath("Mine.presets"),
                                     {test_plist::keyed_archive(first), QByteArray(),
                                      QByteArray("garbage"), test_plist::keyed_archive(second)});
    // Taken before the load, so the later comparison shows whether reading changed the user's
    // file.
    const QByteArray before = file_bytes(path);

    const QVariantList rows = PresetsCoreDataReader(path).load();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toMap().value("title"), QVariant("First"));
    EXPECT_FALSE(rows[1].isValid());
    EXPECT_FALSE(rows[2].isValid());
    EXPECT_EQ(rows[3].toMap().value("title"), QVariant("Second"));

    // The chosen file is untouched; the copy sits in a folder only the user can enter.
    EXPECT_EQ(file_bytes(path), before);
    const QString private_dir = PresetsCoreDataReader::temporary_directory();
    ASSERT_FALSE(private_dir.isEmpty());
    // Needs XDG_CACHE_HOME set in the test's environment. The added slash keeps a sibling folder
    // whose name merely begins the same way from matching.
    EXPECT_TRUE(private_dir.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + u'/'))
        << private_dir.toStdString();
    EXPECT_EQ(QFileInfo(private_dir).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              0);
    // The copy keeps the name of the chosen file and is still there after load has returned.
    EXPECT_TRUE(QFileInfo::exists(QDir(private_dir).filePath("Mine.presets")));
}

// Both stores are called Same.presets and so share one place in the temporary directory. Loading
// the second must replace the copy left by the first; a stale copy would give title A twice.
TEST(PresetsCoreDataReader, SameNamedFilesEachReadTheirOwnContent) {
    QTemporaryDir a, b;
    const QString pa = write_store(a.filePath("Same.presets"),
                                   {test_plist::keyed_archive(old_preset("A", {}, {}))});
    const QString pb = write_store(b.filePath("Same.presets"),
                                   {test_plist::keyed_archive(old_preset("B", {}, {}))});
    EXPECT_EQ(PresetsCoreDataReader(pa).load().value(0).toMap().value("title"), QVariant("A"));
    EXPECT_EQ(PresetsCoreDataReader(pb).load().value(0).toMap().value("title"), QVariant("B"));
    // A file chosen at the copy's own place is read in place and never removed.
    const QString copy =
        QDir(PresetsCoreDataReader::temporary_directory()).filePath("Same.presets");
    // B is expected because pb was the last store loaded, so its content is what the copy holds.
    EXPECT_EQ(PresetsCoreDataReader(copy).load().value(0).toMap().value("title"), QVariant("B"));
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST(PresetsCoreDataReader, UnopenableStoresGiveNothingAndReportOnStandardError) {
    QTemporaryDir dir;
    const QString not_db = dir.filePath("text.presets");
    {
        // The inner scope closes the file, which flushes the text before the reader opens it.
        QFile f(not_db);
        f.open(QIODevice::WriteOnly);
        f.write("this is not a database, just some text that is long enough to be read");
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PresetsCoreDataReader(not_db).load().isEmpty());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error when opening file data: "), std::string::npos) << err;

    // A valid store without rows gives an empty list too, so the result alone does not tell a
    // caller whether opening failed.
    const QString empty_db = dir.filePath("empty.presets");
    write_store(empty_db, {});
    EXPECT_TRUE(PresetsCoreDataReader(empty_db).load().isEmpty());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(PresetsCoreDataReader(dir.filePath("missing.presets")).load().isEmpty());
    const std::string missing = testing::internal::GetCapturedStderr();
    // Two messages are expected in this order: the failed read, then the failed opening. Starting
    // the second search at read_line is what checks the order.
    const auto read_line = missing.find("Error when reading file: ");
    ASSERT_NE(read_line, std::string::npos) << missing;
    EXPECT_NE(missing.find("Error when opening file data: ", read_line), std::string::npos);
    // Read-only opening never creates the missing file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.presets")));
}

// Runs both stages from a file path. The NULL row reaches the converter as an invalid entry, so it
// costs one notice but does not stop the rows around it.
TEST(PresetToVantlerletConverter, ConvertsAPresetFileEndToEnd) {
    RecordingReader reader;
    FailureNotices notices;
    QTemporaryDir dir;
    const QString path = write_store(
        dir.filePath("Old.presets"),
        {test_plist::keyed_archive(
             old_preset("Keep", {"ConvertCaseVantler"}, {QVariantMap{{"direction", 2}}})),
         QByteArray(),
         test_plist::keyed_archive(old_preset("Also", {"SearchReplaceVantler"}, {search(true)}))});
    PresetToVantlerletConverter converter;
    const auto items = converter.vantlerlets_from_presets_model(path);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->name(), QStringLiteral("Keep"));
    EXPECT_EQ(items[1]->name(), QStringLiteral("Also"));
    EXPECT_EQ(notices.count, 1); // the empty row
}

// No RecordingReader is in scope, so the records become real actions, and the settings are read
// back through properties named like the record keys.
TEST(PresetToVantlerletConverter, OldSettingsLandInTheRealActions) {
    FailureNotices notices;
    PresetToVantlerletConverter converter;
    const QVariantMap date_config{
        {"dateValue", 1},
        {"dateTimeFields",
         QVariantList{
             QVariantMap{{"fieldType", 0}, {"formatString", "yyyy"}, {"label", "Year"}},
             QVariantMap{{"fieldType", 1}, {"formatString", "filename"}, {"label", "F"}}}}};
    const auto items = converter.vantlerlets_from_presets_config(QVariantList{old_preset(
        "Old", {"SearchReplaceVantler", "NumerizeVantler", "DateTimeVantler"},
        {search(false), QVariantMap{{"operation", 0}, {"step", 3}, {"offset", 5}}, date_config},
        1)});
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(notices.count, 0);
    const auto& actions = items[0]->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->identifier(), QStringLiteral("find and replace"));
    EXPECT_EQ(actions[0]->property("search_string").toString(), QStringLiteral("a"));
    EXPECT_EQ(actions[0]->property("file_part").toInt(), 1);
    EXPECT_EQ(actions[1]->identifier(), QStringLiteral("numbers"));
    EXPECT_EQ(actions[1]->property("step").toInt(), 3);
    // continueNumbering is not in the config above, so true comes from the converted default.
    EXPECT_TRUE(actions[1]->property("continue_numbering").toBool());
    EXPECT_EQ(actions[2]->identifier(), QStringLiteral("date and time"));
    // Writing the action back to a record shows that both date fields survived the trip into it,
    // the second still marked as a variable.
    const auto record = actions[2]->to_h().to_json();
    EXPECT_EQ(record["tag_fields"].size(), 2u);
    EXPECT_EQ(record["tag_fields"][1]["type"], "variable");
}

// The configs hold little beyond what selects the kind of record, such as operation or
// characterMode, and the file part is an invalid QVariant. The resulting actions must be usable,
// not just constructible.
TEST(PresetToVantlerletConverter, MissingOldSettingsGiveActionsThatStillRename) {
    PresetToVantlerletConverter converter;
    // Entries pair with the class names below by index: the empty map at index 6, for example,
    // belongs to ConvertCaseVantler, which therefore gets no direction.
    const QVariantList configs{QVariantMap{},
                               QVariantMap{{"operation", 0}},
                               QVariantMap{{"operation", 1}},
                               QVariantMap{{"characterMode", 0}},
                               QVariantMap{{"characterMode", 1}},
                               QVariantMap{{"characterMode", 2}},
                               QVariantMap{},
                               QVariantMap{{"dateTimeFields", QVariantList{QVariantMap{}}}}};
    const auto items = converter.vantlerlets_from_presets_config(QVariantList{old_preset(
        "Sparse",
        {"SearchReplaceVantler", "NumerizeVantler", "NumerizeVantler", "CharacterVantler",
         "CharacterVantler", "CharacterVantler", "ConvertCaseVantler", "DateTimeVantler"},
        configs, QVariant())});
    ASSERT_EQ(items.size(), 1);
    ASSERT_EQ(items[0]->actions().size(), 8);
    // The pointer is asserted first because the next call goes through it. The new name is
    // discarded, since only the absence of an exception matters here.
    for (const auto& action : items[0]->actions()) {
        const auto vantler = action->vantler();
        ASSERT_TRUE(vantler) << action->identifier().toStdString();
        EXPECT_NO_THROW(
            (void)vantler->stringByRenamingItemAtPath(QStringLiteral("/tmp/a b.txt"), 0))
            << action->identifier().toStdString();
    }
}
