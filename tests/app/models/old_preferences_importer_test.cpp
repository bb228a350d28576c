/*
 * Checks the one-time import of settings and presets from an earlier version's preferences domain.
 * Each test puts a domain file into the configuration folder, runs the importer and then looks at
 * the user defaults, the preset store and the log lines. The recorded last launched version
 * decides whether a start is the first one, so a second run in the same test normally imports
 * nothing. User defaults and the undo manager are shared by the whole process, which is why the
 * fixture resets them around each test.
 */
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/models/old_preferences_importer.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/user_defaults.h"

#include "support/binary_plist_writer.h"
#include "support/hang_guard.h"
#include "support/log_capture.h"
#include "support/sample_action.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The order counts: the importer logs its keys in this sequence, and the test of the empty domain
// compares line i + 1 with entry i.
const QStringList kCopied = {"RenameTechnique",
                             "AutoClearList",
                             "VTFileTableSortDescriptor",
                             "VTFileTableSortColumnIdentifier",
                             "VTNumberOfRenames",
                             "VTNumberOfFilesRenamed",
                             "TrackStatistics",
                             "ManualRenameTime",
                             "PreviousStatisticNotificationTime",
                             "SuppressStatisticsNotification"};

class OldPreferences : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = platform::UserDefaults::standard();
        // The defaults outlive a test, so a value copied by an earlier one would hide a failed
        // import here.
        for (const QString& key : kCopied)
            d.remove_object(key);
        d.remove_object(OldPreferencesImporter::ZPLastLaunchedVersion);
        d.remove_object(OldPreferencesImporter::OldVersionDefaultsDomain);
        // The importer takes the name of the old domain from the defaults, so pointing it to a
        // test name keeps real settings out of the tests.
        d.set_object(OldPreferencesImporter::OldVersionDefaultsDomain, domain);
        OldPreferencesImporter::set_bundle_version_for_testing(QStringLiteral("412"));
        // Either form of the file may have been left behind, and the test without a domain needs
        // both gone.
        QFile::remove(domain_path(".plist"));
        QFile::remove(domain_path(".json"));
        // A fresh store in a temporary folder, so the groups imported by one test are not seen by
        // the next.
        store = std::make_unique<VantlerletPersistenceStore>(data.path());
        store->initialize();
        UndoManager::undo_manager().remove_all_actions();
    }
    void TearDown() override {
        OldPreferencesImporter::set_bundle_version_for_testing(std::nullopt);
        platform::UserDefaults::standard().remove_object(
            OldPreferencesImporter::OldVersionDefaultsDomain);
        QFile::remove(domain_path(".plist"));
        QFile::remove(domain_path(".json"));
        // Pending events run first, so that whatever they add to the undo manager is removed with
        // the rest.
        test_env::spin_events();
        UndoManager::undo_manager().remove_all_actions();
    }
    // Needs XDG_CONFIG_HOME to be set; with an empty value the path would start at the root
    // folder.
    QString domain_path(const char* ext) const {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + "/" + domain + QLatin1String(ext);
    }
    void write_plist_domain(const QVariantMap& values) {
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        // The file is closed when this function returns, so its content is written out before
        // run() reads it.
        QFile f(domain_path(".plist"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(test_plist::write_binary_plist(test_plist::plist_from_variant(values)));
    }
    // Builds a new importer each time, so a second call knows about the first only through what
    // was stored, as at a real new start.
    void run() {
        OldPreferencesImporter importer(store.get());
        importer.import_preferences_from_previous_versions();
    }
    // Keeps only the importer's own messages, recognised by how they begin, so that other log
    // output cannot upset the expected counts and positions.
    QStringList lines_from(const LogCapture& log) const {
        QStringList out;
        for (const QString& l : log.lines())
            if (l.startsWith("Imported key") || l.startsWith("No value for key") ||
                l.startsWith("Storing") || l.startsWith("No user defaults") ||
                l.startsWith("Not first launch"))
                out.append(l);
        return out;
    }

    QString domain = QStringLiteral("org.example.previous-test");
    QTemporaryDir data;
    std::unique_ptr<VantlerletPersistenceStore> store;
};

} // namespace

TEST_F(OldPreferences, FirstStartCopiesTheTenKeysAndImportsThePresets) {
    // Six of the ten keys are present. SuppressWarnAliasesResolved and VTStatusBarViewMode are not
    // among the ten and must stay behind, and presets is converted into vantlerlets, not copied as
    // a setting.
    write_plist_domain(
        {{"RenameTechnique", 1},
         {"AutoClearList", false},
         {"VTFileTableSortDescriptor", QByteArray("archived")},
         {"VTNumberOfRenames", 0},
         {"TrackStatistics", true},
         {"ManualRenameTime", 12.5},
         {"SuppressWarnAliasesResolved", true},
         {"VTStatusBarViewMode", 2},
         {"presets",
          QVariantList{QVariantMap{
              {"title", "Old one"},
              {"config",
               QVariantMap{{"classNames", QVariantList{"ConvertCaseVantler"}},
                           {"configs", QVariantList{QVariantMap{{"direction", 1}}}}}}}}}});
    QStringList lines;
    {
        LogCapture log; // one capture at a time
        run();
        lines = lines_from(log);
    }
    auto& d = platform::UserDefaults::standard();
    EXPECT_EQ(d.object_for_key("RenameTechnique"), QVariant(qint64(1)));
    // A false boolean and a 0 are copied, keeping their kinds.
    EXPECT_TRUE(d.has_stored_value("AutoClearList"));
    // Checking the type matters because a false turned into the number 0 would still pass toBool.
    EXPECT_EQ(d.object_for_key("AutoClearList").typeId(), QMetaType::Bool);
    EXPECT_FALSE(d.object_for_key("AutoClearList").toBool());
    EXPECT_TRUE(d.has_stored_value("VTNumberOfRenames"));
    EXPECT_EQ(d.object_for_key("VTFileTableSortDescriptor").toByteArray(), QByteArray("archived"));
    EXPECT_DOUBLE_EQ(d.object_for_key("ManualRenameTime").toDouble(), 12.5);
    EXPECT_FALSE(d.has_stored_value("SuppressWarnAliasesResolved"));
    EXPECT_FALSE(d.has_stored_value("VTStatusBarViewMode"));
    EXPECT_FALSE(d.has_stored_value("presets"));
    EXPECT_EQ(d.object_for_key(OldPreferencesImporter::ZPLastLaunchedVersion).toLongLong(), 412);

    // One line for the version and one for each of the ten keys, whether it was found or not.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Storing last launched version: 412"));
    EXPECT_EQ(lines[1], QStringLiteral("Imported key RenameTechnique with value 1"));
    // The log shows the boolean false as 0, although the stored value keeps its kind.
    EXPECT_EQ(lines[2], QStringLiteral("Imported key AutoClearList with value 0"));
    EXPECT_EQ(lines[4],
              QStringLiteral("No value for key VTFileTableSortColumnIdentifier, won't import"));

    const VantlerletGroupPtr root = store->root_vantlerlet_group();
    // The import appends its group at the end of the root. The cast does not check the type, so it
    // relies on the last entry being that group.
    const auto group = std::static_pointer_cast<VantlerletGroup>(root->last_vantlerlet());
    EXPECT_EQ(group->name(), QStringLiteral("Imported from Vantler 4"));
    ASSERT_EQ(group->number_of_vantlerlets(), 1);
    EXPECT_EQ(group->vantlerlet_at_index(0)->name(), QStringLiteral("Old one"));

    // The next start is not a first start.
    const int entries = root->number_of_vantlerlets();
    // The domain file still says 1, so a second import would show by turning this 0 back into 1.
    d.set_object("RenameTechnique", 0);
    LogCapture later;
    run();
    EXPECT_EQ(lines_from(later), QStringList{"Not first launch, won't import"});
    EXPECT_EQ(root->number_of_vantlerlets(), entries);
    EXPECT_EQ(d.object_for_key("RenameTechnique").toInt(), 0);
}

// Even with nothing to import the version is stored, so the following start no longer counts as
// the first.
TEST_F(OldPreferences, WithoutAPreviousDomainOnlyTheVersionIsRecorded) {
    const int before = store->root_vantlerlet_group()->number_of_vantlerlets();
    {
        LogCapture log; // one capture at a time
        run();
        EXPECT_EQ(lines_from(log),
                  (QStringList{"Storing last launched version: 412",
                               "No user defaults found for old version, won't import."}));
    }
    EXPECT_EQ(store->root_vantlerlet_group()->number_of_vantlerlets(), before);
    LogCapture later;
    run();
    EXPECT_EQ(lines_from(later), QStringList{"Not first launch, won't import"});
}

TEST_F(OldPreferences, AnEmptyDomainLogsEveryKeyAndImportsNoPresets) {
    // A domain that exists but holds no keys is not the same as an absent one: every key is looked
    // up and logged. Without a presets entry no group is made.
    write_plist_domain({});
    LogCapture log;
    const int before = store->root_vantlerlet_group()->number_of_vantlerlets();
    run();
    const QStringList lines = lines_from(log);
    ASSERT_EQ(lines.size(), 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lines[i + 1], "No value for key " + kCopied[i] + ", won't import");
    EXPECT_EQ(store->root_vantlerlet_group()->number_of_vantlerlets(), before);
}

TEST_F(OldPreferences, AnEmptyPresetsArrayStillMakesTheGroup) {
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QFile f(domain_path(".json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Uses the JSON form of the domain. The presets list is present though empty, and its presence
    // alone is enough for the group to appear.
    f.write(R"({"presets": [], "TrackStatistics": false})");
    f.close();
    run();
    EXPECT_EQ(store->root_vantlerlet_group()->last_vantlerlet()->name(),
              QStringLiteral("Imported from Vantler 4"));
    EXPECT_FALSE(platform::UserDefaults::standard().bool_for_key("TrackStatistics"));
    // bool_for_key cannot tell a stored false from a missing value, so the presence is checked as
    // well.
    EXPECT_TRUE(platform::UserDefaults::standard().has_stored_value("TrackStatistics"));
}

TEST_F(OldPreferences, RecordedVersionsAtOrBelowZeroCountAsFirstStart) {
    // Only a recorded version above zero means that the program ran before.
    for (qint64 recorded : {qint64(0), qint64(-5)}) {
        platform::UserDefaults::standard().set_object(OldPreferencesImporter::ZPLastLaunchedVersion,
                                                      recorded);
        LogCapture log;
        run();
        // value(0) gives an empty text when no line was logged, so the comparison fails cleanly
        // where an index would be out of range.
        EXPECT_EQ(lines_from(log).value(0), QStringLiteral("Storing last launched version: 412"));
    }
    // A build number that is not a positive integer makes every start a first start.
    OldPreferencesImporter::set_bundle_version_for_testing(QStringLiteral("beta"));
    platform::UserDefaults::standard().remove_object(OldPreferencesImporter::ZPLastLaunchedVersion);
    run();
    LogCapture log;
    // The run before this one has already stored a version, but "beta" has no leading digits and
    // is recorded as 0, so this one is treated as a first start again.
    run();
    EXPECT_EQ(lines_from(log).value(0), QStringLiteral("Storing last launched version: 0"));
}

TEST_F(OldPreferences, ReadsTheTextFormOfAPropertyList) {
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QFile f(domain_path(".plist"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written as literal XML and not through the binary writer, so the reader has to recognise the
    // form from the content of a file with the same .plist ending.
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>RenameTechnique</key><integer>1</integer>
<key>AutoClearList</key><true/></dict></plist>)");
    f.close();
    run();
    EXPECT_EQ(platform::UserDefaults::standard().object_for_key("RenameTechnique").toInt(), 1);
    EXPECT_TRUE(platform::UserDefaults::standard().bool_for_key("AutoClearList"));
}

TEST(OldPreferencesImporter, LeadingIntegerReadsLikeStrtol) {
    struct Case {
        const char* text;
        qint64 value;
    };
    // Leading spaces and one sign are taken, then digits up to the first other character, so
    // "4.0.0" gives 4 and "-2x" gives -2. Without digits the result is 0, and a number too large
    // for 64 bits stops at the largest value and does not wrap around.
    for (const Case& c :
         std::vector<Case>{{"412", 412},
                           {"  7", 7},
                           {"+3", 3},
                           {"-2x", -2},
                           {"4.0.0", 4},
                           {"12abc", 12},
                           {"abc", 0},
                           {"", 0},
                           {"99999999999999999999", std::numeric_limits<qint64>::max()}})
        EXPECT_EQ(OldPreferencesImporter::leading_integer(QString::fromLatin1(c.text)), c.value)
            << c.text;
}

// The name becomes part of a file path in the settings folder. One with ../ would lead out of that
// folder, so it gives no domain at all, and a name starting with a dot is refused likewise.
TEST(OldPreferencesImporter, DomainNamesCannotLeaveTheSettingsFolder) {
    EXPECT_FALSE(
        OldPreferencesImporter::persistent_domain_for_name(QStringLiteral("../etc/passwd")));
    EXPECT_FALSE(OldPreferencesImporter::persistent_domain_for_name(QStringLiteral("")));
    EXPECT_FALSE(OldPreferencesImporter::persistent_domain_for_name(QStringLiteral(".hidden")));
}
