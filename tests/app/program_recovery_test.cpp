// A batch killed in a process of its own, then the real program started in the same home: the
// start puts back what the batch left under a temporary name, completes the rename log and
// removes the journal before it has finished launching.
#include "batch_child/batch_shapes.h"
#include "support/file_fixtures.h"
#include "support/started_program.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;
using started_program::StartedProgram;

constexpr int kCount = 400;
constexpr int kTestMs = 100000;

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TEST(ProgramRecovery, TheNextStartPutsBackWhatAKilledBatchLeftAndCompletesItsLog) {
    const QDeadlineTimer deadline(kTestMs);
    QTemporaryDir home;
    QTemporaryDir dir;
    ASSERT_TRUE(home.isValid() && dir.isValid());
    const QProcessEnvironment environment = started_program::private_home(home.path());
    const QString state = home.path() + QStringLiteral("/.local/state/Vantler");
    const QString log = state + QStringLiteral("/Vantler.log");
    const QStringList old_names = batch_shapes::old_names(QStringLiteral("cycle"), kCount);
    for (const QString& name : old_names)
        write_file(dir.filePath(name), name.toUtf8());

    // The cycle's first item is parked for the whole cycle: killed halfway, it is left there.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(VANTLER_BATCH_CHILD_PATH),
                {dir.path(), QStringLiteral("cycle"), QString::number(kCount),
                 QString::number(kCount / 2), QStringLiteral("after"), QStringLiteral("1")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    const auto hidden = [&] {
        const QStringList now = entries(dir.path());
        return std::count_if(now.cbegin(), now.cend(), [](const QString& name) {
            return name.startsWith(QLatin1String(".vantler-"));
        });
    };
    ASSERT_EQ(hidden(), 1);
    ASSERT_EQ(QDir(state).entryList({QStringLiteral("batch-*.journal")}, QDir::Files).size(), 1);
    const qint64 log_after_kill = QFileInfo(log).size();

    StartedProgram program(QStringLiteral(VANTLER_PROGRAM_PATH));
    ASSERT_TRUE(program.start({}, environment));
    ASSERT_TRUE(program.wait_until_launched(deadline));
    EXPECT_EQ(hidden(), 0) << "put back";
    EXPECT_TRUE(QDir(state).entryList({QStringLiteral("batch-*.journal")}, QDir::Files).isEmpty());
    // Every file once, each where the log, played over the folder as it was, says it is.
    std::map<QString, QString> at; // name → content
    for (const QString& name : old_names)
        at[name] = name;
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    static const QRegularExpression line(QStringLiteral("^RENAME \"(.*)\" TO \"(.*)\"$"));
    const QString prefix = dir.path() + QLatin1Char('/');
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        if (bytes.isEmpty())
            continue;
        const auto match = line.match(QString::fromUtf8(bytes));
        ASSERT_TRUE(match.hasMatch()) << bytes.constData();
        const QString from = match.captured(1).mid(prefix.size());
        const QString to = match.captured(2).mid(prefix.size());
        ASSERT_TRUE(at.count(from) && !at.count(to)) << "impossible: " << bytes.constData();
        at[to] = at[from];
        at.erase(from);
    }
    EXPECT_GT(QFileInfo(log).size(), log_after_kill) << "the put-back is logged";
    ASSERT_EQ(int(entries(dir.path()).size()), kCount);
    for (const QString& name : entries(dir.path()))
        EXPECT_EQ(QString::fromUtf8(read_file(dir.filePath(name))), at[name]) << name.toStdString();
    EXPECT_TRUE(program.quit(deadline));
}

} // namespace
