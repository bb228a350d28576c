// A batch killed (SIGKILL) at a table of points, in a process of its own, and what the next
// start makes of what it left: no item under a temporary name, every file once, and a rename
// log that tells every rename that happened.
#include "app/core/vt_logger.h"
#include "app/core/vt_rename_journal.h"
#include "batch_child/batch_shapes.h"
#include "platform/path_names.h"
#include "support/file_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

constexpr int kCount = 5000;

struct KillPoint {
    const char* shape;
    int kill_at; // the rename at which the child dies; 0: it runs to the end
    const char* phase;
    // Items the next start finds under a temporary name.
    int parked;
    // Where the next start puts such an item: its new name, its old one, or (both held, the
    // kill came mid-cycle) a free name made from its old one.
    const char* put_back_as = "";
};

QString log_path() {
    return VTRenameJournal::folder() + QStringLiteral("/Vantler.log");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The folder's names by what each file holds (its original name).
std::map<QString, QString> names_by_content(const QString& folder) {
    std::map<QString, QString> names;
    for (const QString& name : entries(folder))
        names[QString::fromUtf8(read_file(folder + QLatin1Char('/') + name))] = name;
    return names;
}

// The log's RENAME lines played over the folder as it was: where each file ends.
std::map<QString, QString> replay_log(const QString& folder, const QStringList& old_names) {
    std::map<QString, QString> at; // name → content
    for (const QString& name : old_names)
        at[name] = name;
    QFile log(log_path());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(QStringLiteral("^RENAME \"(.*)\" TO \"(.*)\"$"));
    const QString prefix = folder + QLatin1Char('/');
    for (const QByteArray& bytes : log.readAll().split('\n')) {
        if (bytes.isEmpty())
            continue;
        const auto match = line.match(QString::fromUtf8(bytes));
        if (!match.hasMatch())
            return {{QStringLiteral("bad line"), QString::fromUtf8(bytes)}};
        const QString from = match.captured(1).mid(prefix.size());
        const QString to = match.captured(2).mid(prefix.size());
        const auto moved = at.find(from);
        if (moved == at.end() || at.count(to))
            return {{QStringLiteral("impossible line"), QString::fromUtf8(bytes)}};
        at[to] = moved->second;
        at.erase(moved);
    }
    std::map<QString, QString> by_content;
    for (const auto& [name, content] : at)
        by_content[content] = name;
    return by_content;
}

class InterruptedBatchTest : public ::testing::TestWithParam<KillPoint> {};

} // namespace

TEST_P(InterruptedBatchTest, NextStartPutsEveryFileBackAndTheLogTellsEveryRename) {
    const KillPoint point = GetParam();
    const QString shape = QString::fromLatin1(point.shape);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList old_names = batch_shapes::old_names(shape, kCount);
    const QStringList new_names = batch_shapes::new_names(shape, kCount);
    for (const QString& name : old_names)
        write_file(dir.filePath(name), name.toUtf8());
    QFile::remove(log_path());

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Settings of its own (the default log), the state folder of this test (its journal).
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(VANTLER_BATCH_CHILD_PATH),
                {dir.path(), shape, QString::number(kCount), QString::number(point.kill_at),
                 QString::fromLatin1(point.phase), QStringLiteral("1")});
    ASSERT_TRUE(child.waitForFinished(120000));
    if (point.kill_at > 0)
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child was to be killed";
    else
        EXPECT_EQ(child.exitCode(), 0);

    const QStringList left = entries(dir.path());
    const auto temporary = std::count_if(left.cbegin(), left.cend(), [](const QString& name) {
        return name.startsWith(QLatin1String(".vantler-"));
    });
    EXPECT_EQ(temporary, point.parked) << "under temporary names after the kill";

    const std::vector<VTRenameJournal::Restored> restored = VTRenameJournal::recover();
    EXPECT_EQ(int(restored.size()), point.parked);
    EXPECT_TRUE(QDir(VTRenameJournal::folder())
                    .entryList({QStringLiteral("batch-*.journal")}, QDir::Files)
                    .isEmpty())
        << "the journal is gone";

    // Every file once, under its old or its new name; an item that was parked, whose names
    // are both held, under a free name made from its original.
    const std::map<QString, QString> now = names_by_content(dir.path());
    ASSERT_EQ(int(now.size()), kCount);
    ASSERT_EQ(int(entries(dir.path()).size()), kCount);
    std::set<QString> put_back;
    for (const VTRenameJournal::Restored& r : restored)
        put_back.insert(QFileInfo(r.now_at).fileName());
    for (int i = 0; i < kCount; ++i) {
        const auto found = now.find(old_names[i]);
        ASSERT_NE(found, now.end()) << old_names[i].toStdString();
        const QString& name = found->second;
        EXPECT_TRUE(name == old_names[i] || name == new_names[i] || put_back.count(name))
            << old_names[i].toStdString() << " is " << name.toStdString();
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
    }
    for (const VTRenameJournal::Restored& r : restored) {
        const QString as = QString::fromLatin1(point.put_back_as);
        const QString expected =
            as == QLatin1String("new") ? r.intended
            : as == QLatin1String("old")
                ? r.original
                : platform::sibling_path(
                      r.original, platform::numbered_name(QFileInfo(r.original).fileName(), 2));
        EXPECT_EQ(r.now_at, expected);
    }

    // The log, played over the folder as it was, gives the folder as it is.
    EXPECT_EQ(replay_log(dir.path(), old_names), now);
}

// Renames are counted from 1; a cycle of n items takes n + 1 renames (its park and its last
// move), a swap three.
INSTANTIATE_TEST_SUITE_P(
    KillPoints, InterruptedBatchTest,
    ::testing::Values(
        KillPoint{"plain", 1, "before", 0}, KillPoint{"plain", 1, "after", 0},
        KillPoint{"plain", 2500, "after", 0}, KillPoint{"plain", kCount, "after", 0},
        KillPoint{"plain", 0, "", 0}, KillPoint{"shifted", 1, "after", 0},
        KillPoint{"shifted", 2500, "before", 0}, KillPoint{"shifted", kCount, "after", 0},
        KillPoint{"cycle", 1, "after", 1, "old"}, KillPoint{"cycle", 2500, "after", 1, "free"},
        KillPoint{"cycle", kCount + 1, "before", 1, "new"},
        KillPoint{"cycle", kCount + 1, "after", 0}, KillPoint{"swaps", 1, "after", 1, "old"},
        KillPoint{"swaps", 3001, "after", 1, "old"}, KillPoint{"swaps", 3002, "after", 1, "new"},
        KillPoint{"swaps", 3003, "after", 0}),
    [](const ::testing::TestParamInfo<KillPoint>& info) {
        return std::string(info.param.shape) + "_" + std::to_string(info.param.kill_at) + "_" +
               (info.param.kill_at == 0 ? std::string("end") : std::string(info.param.phase));
    });
