// The real program: a second start hands its files to the first one and ends; arguments that look
// like options are files too; the window's frame and divider are restored at the next start.
#include "platform/stored_record.h"
#include "platform/user_defaults.h"
#include "support/started_program.h"

#include <QDataStream>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using started_program::StartedProgram;

// The whole test's time, far above what its starts take on a loaded machine: its steps share
// it, so one that runs out says which it was before the test's own limit (120 s) ends it.
constexpr int kTestMs = 100000;

QString program_path() {
    return QStringLiteral(VANTLER_PROGRAM_PATH);
}

TEST(Program, ASecondStartHandsItsFilesOverAndEnds) {
    const QDeadlineTimer deadline(kTestMs);
    QTemporaryDir dir;
    const QString option_like = dir.filePath(QStringLiteral("-style"));
    const QString other = dir.filePath(QStringLiteral("b.txt"));
    ASSERT_TRUE(QFile(option_like).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(other).open(QIODevice::WriteOnly));
    // The list says, in its diagnostics, which of the files it is given it holds already.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantler.files.info=true"));
    StartedProgram first(program_path());
    ASSERT_TRUE(first.start({QStringLiteral("-style")}, env, dir.path()));
    ASSERT_TRUE(first.wait_until_launched(deadline));

    StartedProgram second(program_path());
    ASSERT_TRUE(second.start({option_like, other}));
    EXPECT_TRUE(second.wait_for_end(deadline));
    // The first start holds "-style" as a file since its launch, and the hand-off reached its
    // list.
    EXPECT_TRUE(first.wait_until_printed("File -style already loaded, skipping", deadline));
    // The other file arrived with it: handed once more, it is held already.
    StartedProgram third(program_path());
    ASSERT_TRUE(third.start({other}));
    EXPECT_TRUE(third.wait_for_end(deadline));
    EXPECT_TRUE(first.wait_until_printed("File b.txt already loaded, skipping", deadline));

    EXPECT_EQ(first.process().state(), QProcess::Running) << "the first start stays";
    EXPECT_TRUE(first.quit(deadline));
    EXPECT_FALSE(second.standard_error().contains("already loaded")) << "the list is the first's";
}

// The frame and the window's own rectangle inside it (its normal geometry) as a window frame
// record keeps them, in QWidget::saveGeometry's form.
struct KeptFrame {
    QRect frame;
    QRect normal;
};

std::optional<KeptFrame> read_frame(const QVariant& stored) {
    QByteArray bytes = stored.toByteArray();
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    KeptFrame kept;
    in >> magic >> major >> minor >> kept.frame >> kept.normal;
    if (magic != 0x1D9D0CB || in.status() != QDataStream::Ok)
        return std::nullopt;
    return kept;
}

std::optional<double> read_divider(const QVariant& stored) {
    const auto record = platform::unarchive_stored_record(stored.toByteArray());
    if (!record || !record->contains(QStringLiteral("DividerPosition")))
        return std::nullopt;
    return record->value(QStringLiteral("DividerPosition")).toDouble();
}

TEST(Program, KeepsTheWindowFrameAndTheDividerAcrossStarts) {
    const QDeadlineTimer deadline(kTestMs);
    QTemporaryDir home;
    const QProcessEnvironment env = started_program::private_home(home.path());
    const QString settings = home.filePath(QStringLiteral(".config/Vantler/Vantler.json"));
    const QString frame_key = QStringLiteral("NSWindow Frame VantlerWindow");
    const QString divider_key = QStringLiteral("VerticalSplitView VantlerletVsChainAndFiles");
    const auto start_and_quit = [&] {
        StartedProgram program(program_path());
        ASSERT_TRUE(program.start({}, env));
        ASSERT_TRUE(program.wait_until_launched(deadline));
        EXPECT_TRUE(program.quit(deadline));
    };

    // A first start keeps its frame and divider, and no registered default.
    start_and_quit();
    std::optional<double> first_divider;
    {
        const platform::UserDefaults kept(settings);
        EXPECT_TRUE(read_frame(kept.object_for_key(frame_key)));
        first_divider = read_divider(kept.object_for_key(divider_key));
        ASSERT_TRUE(first_divider);
        EXPECT_FALSE(kept.object_for_key(QStringLiteral("TrackStatistics")).isValid())
            << "registered defaults are not written";
    }

    // Moved, resized and the divider dragged since, as the settings file now says: the next
    // start shows them so, and keeps them again.
    const QRect moved(140, 90, 1180, 690);
    const double dragged = *first_divider + 0.15;
    {
        QWidget stand_in;
        stand_in.setGeometry(moved);
        platform::UserDefaults kept(settings);
        kept.set_object(frame_key, stand_in.saveGeometry());
        kept.set_object(divider_key,
                        platform::archive_stored_record({{"DividerPosition", dragged}}));
        ASSERT_TRUE(kept.synchronize());
    }
    start_and_quit();
    const platform::UserDefaults kept(settings);
    const std::optional<KeptFrame> frame = read_frame(kept.object_for_key(frame_key));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->normal, moved);
    const std::optional<double> divider = read_divider(kept.object_for_key(divider_key));
    ASSERT_TRUE(divider);
    EXPECT_NEAR(*divider, dragged, 0.01) << "first start's " << *first_divider;
}

} // namespace
