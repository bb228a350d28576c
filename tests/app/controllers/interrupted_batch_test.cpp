// A batch, its undo or its redo killed (SIGKILL) at a table of points, in a process of its own,
// and what the next start makes of what it left (its recovery killed in turn, for some): no item
// under a temporary name, every file once, a rename log that tells every rename that happened
// once, and what the start found told as it was.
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
    // What is killed: the batch, or (run to its end before) its undo, or its redo.
    const char* what = "batch";
    // A first recovery is killed too, before or after its first put-back ("" for none).
    const char* recovery_killed = "";
};

// Runs the batch child; answers whether it ended as `killed` says.
::testing::AssertionResult run_child(const QStringList& arguments, const QString& config_home,
                                     bool killed) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Settings of its own (the default log), the state folder of this test (its journal).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_home);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(VANTLER_BATCH_CHILD_PATH), arguments);
    if (!child.waitForFinished(120000))
        return ::testing::AssertionFailure() << "the child did not end";
    if (killed && child.exitStatus() != QProcess::CrashExit)
        return ::testing::AssertionFailure() << "the child was to be killed";
    if (!killed && (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0))
        return ::testing::AssertionFailure() << "the child failed: " << child.exitCode();
    return ::testing::AssertionSuccess();
}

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

    QTemporaryDir config;
    ASSERT_TRUE(run_child({dir.path(), shape, QString::number(kCount),
                           QString::number(point.kill_at), QString::fromLatin1(point.phase),
                           QStringLiteral("1"), QString::fromLatin1(point.what)},
                          config.path(), point.kill_at > 0));
    auto temporaries = [&] {
        const QStringList left = entries(dir.path());
        return int(std::count_if(left.cbegin(), left.cend(), [](const QString& name) {
            return name.startsWith(QLatin1String(".vantler-"));
        }));
    };
    EXPECT_EQ(temporaries(), point.parked) << "under temporary names after the kill";

    const QString recovery_killed = QString::fromLatin1(point.recovery_killed);
    if (!recovery_killed.isEmpty()) {
        ASSERT_TRUE(run_child({dir.path(), shape, QString::number(kCount), QStringLiteral("1"),
                               recovery_killed, QStringLiteral("1"), QStringLiteral("recover")},
                              config.path(), true));
        EXPECT_EQ(temporaries(), recovery_killed == QLatin1String("after") ? 0 : point.parked)
            << "under temporary names after the recovery's kill";
    }

    const VTRenameJournal::Recovery recovery = VTRenameJournal::recover();
    const std::vector<VTRenameJournal::Restored>& restored = recovery.restored;
    EXPECT_EQ(int(restored.size()), point.parked);
    EXPECT_TRUE(recovery.left.empty());
    EXPECT_TRUE(QDir(VTRenameJournal::folder())
                    .entryList({QStringLiteral("batch-*.journal")}, QDir::Files)
                    .isEmpty())
        << "the journal is gone";
    const QString what = QString::fromLatin1(point.what);
    if (point.kill_at > 0) {
        ASSERT_EQ(recovery.batches.size(), 1u) << "the stopped run is told";
        const VTRenameJournal::Found& found = recovery.batches.front();
        EXPECT_EQ(found.kind, what == QLatin1String("undo")   ? VTRenameJournal::Kind::Undo
                              : what == QLatin1String("redo") ? VTRenameJournal::Kind::Redo
                                                              : VTRenameJournal::Kind::Batch);
        EXPECT_FALSE(found.ended);
        EXPECT_EQ(found.seen_before, !recovery_killed.isEmpty());
        EXPECT_EQ(found.log_path, log_path());
        if (what == QLatin1String("batch"))
            EXPECT_EQ(found.total, quint64(kCount));
        else
            EXPECT_GE(found.total, quint64(kCount));
        // As many items as the notice says took the names the stopped run gave them.
        const std::map<QString, QString> now = names_by_content(dir.path());
        quint64 renamed = 0;
        for (int i = 0; i < kCount; ++i) {
            const auto at = now.find(old_names[i]);
            if (at != now.end() &&
                at->second == (what == QLatin1String("undo") ? old_names[i] : new_names[i]))
                ++renamed;
        }
        EXPECT_EQ(found.renamed, renamed);
    } else {
        EXPECT_TRUE(recovery.batches.empty()) << "nothing to tell";
    }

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
        if (as != QLatin1String("any")) {
            EXPECT_EQ(r.now_at, expected);
        }
    }

    // The log, played over the folder as it was, gives the folder as it is (a line written
    // twice is a move of an item that is no longer there), and a batch's holds each line once
    // (an undo or a redo repeats what came before it, and an item of a cycle takes the same
    // temporary name again).
    EXPECT_EQ(replay_log(dir.path(), old_names), now);
    if (what != QLatin1String("batch"))
        return;
    QFile log(log_path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    std::map<QByteArray, int> seen;
    for (const QByteArray& line : lines)
        if (!line.isEmpty() && ++seen[line] == 2)
            ADD_FAILURE() << "written twice: " << line.constData();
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
        KillPoint{"swaps", 3003, "after", 0},
        // Undo and redo, the batch run to its end before them.
        KillPoint{"plain", 2500, "after", 0, "", "undo"},
        KillPoint{"shifted", 2500, "before", 0, "", "undo"},
        KillPoint{"cycle", 2500, "after", 1, "any", "undo"},
        KillPoint{"swaps", 3001, "after", 1, "any", "undo"},
        KillPoint{"plain", 2500, "after", 0, "", "redo"},
        KillPoint{"cycle", 2500, "after", 1, "any", "redo"},
        KillPoint{"cycle", 0, "", 0, "", "undo"}, KillPoint{"swaps", 0, "", 0, "", "redo"},
        // A recovery killed in turn, before and after it put the item back.
        KillPoint{"cycle", 2500, "after", 1, "free", "batch", "before"},
        KillPoint{"cycle", 2500, "after", 1, "free", "batch", "after"},
        KillPoint{"swaps", 3001, "after", 1, "old", "batch", "after"},
        KillPoint{"cycle", 2500, "after", 1, "any", "undo", "after"}),
    [](const ::testing::TestParamInfo<KillPoint>& info) {
        std::string name = std::string(info.param.what) + "_" + info.param.shape + "_" +
                           std::to_string(info.param.kill_at) + "_" +
                           (info.param.kill_at == 0 ? std::string("end") : info.param.phase);
        if (*info.param.recovery_killed)
            name += std::string("_recovery_killed_") + info.param.recovery_killed;
        return name;
    });
