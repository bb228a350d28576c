/*
 * Runs the defaults store against JSON files in temporary folders, so each test starts with
 * nothing stored. Several tests close one store, or open a second on the same path, to see what
 * really reached the disk. Others watch the change signal, the generation counter or the file's
 * inode to tell a real change from a call that alters nothing.
 */
#include "platform/user_defaults.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/hang_guard.h"

#include <optional>
#include <sys/stat.h>
#include <utility>

using platform::UserDefaults;

TEST(UserDefaults, TypesSurviveASaveAndALoad) {
    QTemporaryDir dir;
    // The folder "sub" does not exist yet; the values can be read back only if saving creates it.
    const QString path = dir.filePath(QStringLiteral("sub/Defaults.json"));
    const QVariantList nested{QVariantList{1, 2}, QVariantList{QStringLiteral("a")}};
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1600000000123, Qt::UTC);
    {
        UserDefaults d(path);
        d.set_object(QStringLiteral("int"), 42);
        d.set_object(QStringLiteral("bool"), true);
        // JSON has one number type, so a whole double such as 10.0 could come back as an integer;
        // the type check below guards against that.
        d.set_object(QStringLiteral("double"), 10.0);
        d.set_object(QStringLiteral("frac"), 2.5);
        d.set_object(QStringLiteral("text"), QStringLiteral("x"));
        d.set_object(QStringLiteral("list"), nested);
        d.set_object(QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), false}});
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end. The byte 0xff is not valid UTF-8 either, so the data cannot be stored as
        // ordinary text.
        d.set_object(QStringLiteral("data"), QByteArray("\x00\x01\xff", 3));
        d.set_object(QStringLiteral("date"), when);
    }
    UserDefaults d(path);
    // An int set as 42 comes back as a 64-bit integer: the value is kept, the width is not.
    EXPECT_EQ(d.object_for_key(QStringLiteral("int")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(d.integer_for_key(QStringLiteral("int")), 42);
    EXPECT_EQ(d.object_for_key(QStringLiteral("bool")).typeId(), QMetaType::Bool);
    EXPECT_EQ(d.object_for_key(QStringLiteral("double")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(d.double_for_key(QStringLiteral("frac")), 2.5);
    EXPECT_EQ(d.string_for_key(QStringLiteral("text")), QStringLiteral("x"));
    const QVariantList list = d.array_for_key(QStringLiteral("list"));
    // The size must be right before the elements are indexed, so this one stops the test.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toList()[1].toLongLong(), 2);
    // A false inside a map must stay a bool and not turn into 0 or a string.
    EXPECT_EQ(d.dictionary_for_key(QStringLiteral("map")).value(QStringLiteral("k")).typeId(),
              QMetaType::Bool);
    EXPECT_EQ(d.data_for_key(QStringLiteral("data")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(d.object_for_key(QStringLiteral("date")).toDateTime(), when);
}

TEST(UserDefaults, RegisteredDefaultsAnswerButAreNeverWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.json"));
    {
        UserDefaults d(path);
        d.register_defaults(
            {{QStringLiteral("AutoClearList"), false}, {QStringLiteral("ManualRenameTime"), 10}});
        // The lookup falls back to the registered 10, is overridden by the stored 20, and returns
        // to 10 once that is removed. Having a stored value is a separate question, answered no
        // while only the registered default exists.
        EXPECT_EQ(d.integer_for_key(QStringLiteral("ManualRenameTime")), 10);
        EXPECT_FALSE(d.has_stored_value(QStringLiteral("ManualRenameTime")));
        d.set_object(QStringLiteral("ManualRenameTime"), 20);
        EXPECT_EQ(d.integer_for_key(QStringLiteral("ManualRenameTime")), 20);
        d.remove_object(QStringLiteral("ManualRenameTime"));
        EXPECT_EQ(d.integer_for_key(QStringLiteral("ManualRenameTime")), 10);
        // Gives the file something to hold, so that the missing names below are checked against
        // real content.
        d.set_object(QStringLiteral("Other"), 1);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    EXPECT_FALSE(content.contains("AutoClearList"));
    EXPECT_FALSE(content.contains("ManualRenameTime"));
    EXPECT_TRUE(content.contains("Other"));
}

TEST(UserDefaults, ChangeSignalForBindings) {
    QTemporaryDir dir;
    UserDefaults d(dir.filePath(QStringLiteral("d.json")));
    QSignalSpy spy(&d, &UserDefaults::value_changed);
    d.set_object(QStringLiteral("WriteLog"), true);
    d.remove_object(QStringLiteral("WriteLog"));
    d.remove_object(QStringLiteral("WriteLog")); // nothing stored: no change
    // The set and the first removal make two signals.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("WriteLog"));
}

TEST(UserDefaults, EveryChangeMovesTheGenerationOn) {
    QTemporaryDir dir;
    UserDefaults d(dir.filePath(QStringLiteral("d.json")));
    quint64 seen = d.generation();
    // Tells whether the counter differs from the last time this was asked. Each call also stores
    // the new reading, so every check covers only what happened since the previous one.
    const auto moved_on = [&] {
        const quint64 now = d.generation();
        return std::exchange(seen, now) != now;
    };
    d.set_object(QStringLiteral("WriteLog"), true);
    EXPECT_TRUE(moved_on());
    EXPECT_TRUE(d.bool_for_key(QStringLiteral("WriteLog")));
    EXPECT_FALSE(moved_on()); // reading changes nothing
    d.remove_object(QStringLiteral("WriteLog"));
    EXPECT_TRUE(moved_on());
    // Nothing is stored by this, yet lookups may now answer differently, so anyone caching by
    // generation has to notice it too.
    d.register_defaults({{QStringLiteral("WriteLog"), true}});
    EXPECT_TRUE(moved_on());
}

TEST(UserDefaults, UnreadableFileIsKeptAsideNotLost) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.json"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    UserDefaults d(path);
    EXPECT_FALSE(d.object_for_key(QStringLiteral("x")).isValid());
    // The name of the kept copy has a varying ending, hence the pattern. Exactly one copy is
    // expected, holding the original bytes.
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("d.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
}

TEST(UserDefaults, StandardLivesInTheConfigFolder) {
    EXPECT_TRUE(UserDefaults::standard_path().endsWith(QStringLiteral("/Vantler/Vantler.json")));
    // The location follows the environment, so a run with XDG_CONFIG_HOME set to another folder
    // keeps its settings there.
    EXPECT_TRUE(UserDefaults::standard_path().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

// The file is written (and synced) only when a value changes: setting the same value again, as
// the window does with its column widths after every resize, leaves the file as it is.
TEST(UserDefaults, AValueSetAgainAsItIsLeavesTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.json"));
    UserDefaults d(path);
    // The inode serves as a write detector: a save that puts a new file in place of the old one
    // changes it. Zero stands for a file that is not there.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const QVariantMap widths{{QStringLiteral("name"), 240}, {QStringLiteral("new name"), 260}};
    d.set_object(QStringLiteral("Columns"), widths);
    const ino_t written = inode();
    // Without a file both readings would be 0, and the comparison below would pass without proving
    // anything.
    ASSERT_NE(written, ino_t(0));
    // The spy starts after the first set, so it counts only the repeated one.
    QSignalSpy changed(&d, &UserDefaults::value_changed);
    d.set_object(QStringLiteral("Columns"), widths);
    EXPECT_EQ(inode(), written) << "an unchanged value rewrote the file";
    EXPECT_EQ(changed.count(), 1); // those who listen still hear of the set
    d.set_object(QStringLiteral("Columns"), QVariantMap{{QStringLiteral("name"), 241}});
    EXPECT_NE(inode(), written);
    // A second store reads the new width while the first is still alive, so the set reached the
    // disk without waiting for the store to close.
    EXPECT_EQ(UserDefaults(path)
                  .dictionary_for_key(QStringLiteral("Columns"))
                  .value(QStringLiteral("name"))
                  .toInt(),
              241);
}
