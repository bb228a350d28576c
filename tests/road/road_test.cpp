// The road of one rename, end to end: the real program started on a private home (HOME and the
// XDG folders inside it), once for every leg, with what the previous start left there. Each leg
// drives the program as a user does (road_legs.cpp); between the starts this side reads what is
// on disk: the renamed files, the rename log, the presets file and the settings.
#include "road.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace road {
namespace {

// The Python of the system (the one apt's packages are for), not one a user put first on PATH.
QString system_python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// What a session needs to have an accessibility bus; empty when it has all of it.
QString missing_for_the_accessibility_bus() {
    for (const char* tool : {"xvfb-run", "dbus-run-session"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("no %1").arg(QString::fromLatin1(tool));
    bool launcher = false;
    for (const char* path :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
        launcher = launcher || QFileInfo::exists(QString::fromLatin1(path));
    if (!launcher)
        return QStringLiteral("no at-spi-bus-launcher (package at-spi2-core)");
    const QString python = system_python();
    if (python.isEmpty())
        return QStringLiteral("no python3");
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
        return QStringLiteral("%1 has no pyatspi (package python3-pyatspi)").arg(python);
    return {};
}

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        home_.path = root_.filePath(QStringLiteral("home"));
        files_ = root_.filePath(QStringLiteral("files"));
        for (const QString& folder : {home_.path, files_, home_.runtime()})
            ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(home_.runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    }

    QString file(const QString& name) const { return files_ + QLatin1Char('/') + name; }

    // A home where the offer of a desktop entry was declined for good before, so no prompt
    // stands in the way of the leg.
    void offer_declined() {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(home_.settings_file()).path()));
        ASSERT_TRUE(write_file(home_.settings_file(), R"({"QKSuppressDesktopEntryOffer": true})"));
    }

    // Starts this program again to run `leg` on the home, with `arguments` given to the program
    // as the desktop gives it files; true when the leg passed and the program quit cleanly.
    // `accessibility_bus`: on the display, in a session bus of its own where the desktop's
    // accessibility bus starts when asked for, with the program's bridge to it switched on.
    bool run(const char* leg, const QStringList& arguments = {}, bool on_display = false,
             const QString& pictures = QString(), bool accessibility_bus = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.config());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.data());
        env.insert(QStringLiteral("XDG_STATE_HOME"), home_.state());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.cache());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.runtime());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        // Qt and the desktop's libraries keep caches until exit, which a leak check reports.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.contains(QLatin1String("detect_leaks")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
        env.insert(QString::fromLatin1(LegVariable), QString::fromLatin1(leg));
        env.insert(QString::fromLatin1(FilesVariable), files_);
        if (!pictures.isEmpty())
            env.insert(QString::fromLatin1(ShotsVariable), pictures);
        QString program = QCoreApplication::applicationFilePath();
        QStringList args = arguments;
        if (on_display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            args.prepend(program);
            if (accessibility_bus) {
                env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
                env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
                env.insert(QString::fromLatin1(PythonVariable), system_python());
                env.insert(
                    QString::fromLatin1(ClientVariable),
                    QStringLiteral(VANTLER_SOURCE_DIR "/tests/road/screen_reader_client.py"));
                env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
                env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
                args = QStringList{QStringLiteral("--")} + args;
                args.prepend(QStringLiteral("dbus-run-session"));
            }
            // VANTLER_ROAD_SCREEN: another screen size (a large one for pictures at scale 2).
            QString screen = qEnvironmentVariable("VANTLER_ROAD_SCREEN");
            if (screen.isEmpty())
                screen = QStringLiteral("1600x1000x24");
            args = QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                               QStringLiteral("-screen 0 ") + screen} +
                   args;
            program = QStringLiteral("xvfb-run");
        } else {
            // A screen of a desktop's size, so that the window keeps its own frame.
            const QString screens = root_.filePath(QStringLiteral("screens.json"));
            write_file(screens, R"({"screens": [{"name": "Desktop", "x": 0, "y": 0,
                "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96,
                "dpr": 1}]})");
            env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + screens);
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        if (!process.waitForStarted(20000)) {
            ADD_FAILURE() << "could not start " << program.toStdString();
            return false;
        }
        const bool finished = process.waitForFinished(480000);
        const QByteArray output = process.readAll();
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        const bool ok =
            finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        EXPECT_TRUE(ok) << leg << (finished ? " failed" : " did not end") << ":\n"
                        << output.toStdString();
        return ok;
    }

    QTemporaryDir root_;
    Home home_;
    QString files_;
};

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

QJsonObject first_action(const Home& home, const QString& preset) {
    return preset_in_file(home, preset).value(QStringLiteral("actions")).toArray().at(0).toObject();
}

TEST_F(Road, FromAFirstStartThroughARestartToACollisionAnsweredEveryWay) {
    for (const char* name : {"photo-a.txt", "photo-b.txt", "notes.md"})
        ASSERT_TRUE(write_file(file(QString::fromLatin1(name)),
                               QByteArray(name).mid(6, 1))); // "a", "b" and "s"
    ASSERT_TRUE(run("first_start"));

    EXPECT_EQ(sorted(names_in(files_)),
              QStringList({QStringLiteral("image-a.txt"), QStringLiteral("image-b.txt"),
                           QStringLiteral("notes.md")}));
    EXPECT_EQ(read_file(file(QStringLiteral("image-a.txt"))), QByteArray("a"));
    // The batch, its undo and its redo, each rename a line.
    const QStringList first_log = log_lines(home_);
    ASSERT_GE(first_log.size(), 2);
    EXPECT_EQ(sorted(first_log.mid(0, 2)),
              QStringList({rename_line(file(QStringLiteral("photo-a.txt")),
                                       file(QStringLiteral("image-a.txt"))),
                           rename_line(file(QStringLiteral("photo-b.txt")),
                                       file(QStringLiteral("image-b.txt")))}));
    const QJsonObject action = first_action(home_, QStringLiteral("Road"));
    EXPECT_EQ(action.value(QStringLiteral("identifier")).toString(),
              QStringLiteral("find and replace"));
    EXPECT_EQ(action.value(QStringLiteral("search_string")).toString(), QStringLiteral("photo"));
    EXPECT_EQ(action.value(QStringLiteral("replace_string")).toString(), QStringLiteral("image"));
    const QJsonObject stored = settings(home_);
    EXPECT_TRUE(stored.value(QStringLiteral("WriteLog")).toBool());
    EXPECT_TRUE(stored.contains(QStringLiteral("VTVantlerletOutlineViewSelectedItem")));
    EXPECT_FALSE(stored.value(QStringLiteral("VTVantlerletChainHiddenItems")).toArray().isEmpty())
        << "the preset's chain pane is hidden";
    // The list's sort, kept when the program quit.
    EXPECT_EQ(stored.value(QStringLiteral("VTFileTableSortColumnIdentifier")).toString(),
              QStringLiteral("name"));
    // One batch counted, with every file it was handed; an undo and a redo are not batches.
    EXPECT_EQ(stored.value(QStringLiteral("VTNumberOfRenames")).toInt(), 1);
    EXPECT_EQ(stored.value(QStringLiteral("VTNumberOfFilesRenamed")).toInt(), 3);

    // Two files in the way of the names the second start will give.
    ASSERT_TRUE(write_file(file(QStringLiteral("a.txt")), "old a"));
    ASSERT_TRUE(write_file(file(QStringLiteral("b.txt")), "old b"));
    ASSERT_TRUE(run("second_start", {files_}));

    EXPECT_EQ(sorted(names_in(files_)),
              QStringList(
                  {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("notes.md")}));
    EXPECT_EQ(read_file(file(QStringLiteral("a.txt"))), QByteArray("a"));
    EXPECT_EQ(read_file(file(QStringLiteral("b.txt"))), QByteArray("b"));
    const QStringList second_log = log_lines(home_);
    ASSERT_GT(second_log.size(), first_log.size()) << "the log goes on where it was";
    EXPECT_EQ(second_log.mid(0, first_log.size()), first_log);
    EXPECT_EQ(
        sorted(second_log.mid(second_log.size() - 2)),
        QStringList(
            {rename_line(file(QStringLiteral("image-a.txt")), file(QStringLiteral("a.txt"))),
             rename_line(file(QStringLiteral("image-b.txt")), file(QStringLiteral("b.txt")))}));
    // The chain as the second start left it, the last edit included.
    const QJsonObject last = first_action(home_, QStringLiteral("Road"));
    EXPECT_EQ(last.value(QStringLiteral("search_string")).toString(), QStringLiteral("notes"));
    EXPECT_EQ(last.value(QStringLiteral("replace_string")).toString(),
              QString(300, QLatin1Char('n')));
}

TEST_F(Road, TenThousandFilesRenamedAndUndoneInOneBatch) {
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(write_file(file(QStringLiteral("file-%1.txt").arg(i, 5, 10, QLatin1Char('0'))),
                               QByteArray::number(i)));
    ASSERT_TRUE(run("ten_thousand"));
    const QStringList back = names_in(files_);
    ASSERT_EQ(back.size(), 10000);
    EXPECT_EQ(back.first(), QStringLiteral("file-00000.txt"));
    EXPECT_EQ(back.last(), QStringLiteral("file-09999.txt"));
    EXPECT_EQ(read_file(file(QStringLiteral("file-04321.txt"))), QByteArray("4321"));
    EXPECT_GE(log_lines(home_).size(), 10000);
}

TEST_F(Road, AFolderAndAFileInItRenamedTogether) {
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("photo album"))));
    ASSERT_TRUE(write_file(file(QStringLiteral("photo album/photo-1.txt")), "1"));
    ASSERT_TRUE(run("folder_and_its_file"));
    EXPECT_EQ(read_file(file(QStringLiteral("image album/day 1:2.txt"))), QByteArray("1"));
    EXPECT_EQ(first_action(home_, QStringLiteral("Albums"))
                  .value(QStringLiteral("search_string"))
                  .toString(),
              QStringLiteral("last edit"));
}

TEST_F(Road, AFolderCombinedWithOneOfItsNewName) {
    for (const char* folder : {"2024 trip", "trip"})
        ASSERT_TRUE(QDir().mkpath(file(QString::fromLatin1(folder))));
    ASSERT_TRUE(write_file(file(QStringLiteral("2024 trip/a.txt")), "new a"));
    ASSERT_TRUE(write_file(file(QStringLiteral("2024 trip/c.txt")), "c"));
    ASSERT_TRUE(write_file(file(QStringLiteral("trip/a.txt")), "old a"));
    ASSERT_TRUE(write_file(file(QStringLiteral("trip/b.txt")), "b"));
    ASSERT_TRUE(write_file(file(QStringLiteral("notes.md")), "n"));
    ASSERT_TRUE(run("folders_combined"));
}

TEST_F(Road, NumberingGoesOnFromBatchToBatch) {
    ASSERT_TRUE(write_file(file(QStringLiteral("x.txt")), "x"));
    ASSERT_TRUE(write_file(file(QStringLiteral("y.txt")), "y"));
    ASSERT_TRUE(run("numbering_goes_on"));
    EXPECT_EQ(sorted(names_in(files_)),
              QStringList({QStringLiteral("x.txt"), QStringLiteral("y.txt")}));
}

// A camera card: three hundred photos that one chain gives one name, kept with Keep Original for
// all, beside a few other files the chain leaves alone.
TEST_F(Road, ThreeHundredPhotosOntoOneNameKeptWithEveryRow) {
    for (int i = 1; i <= 300; ++i) {
        const QString name = QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(write_file(file(name + QStringLiteral(".jpg")), name.toUtf8()));
    }
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(write_file(file(QStringLiteral("notes-%1.txt").arg(i)), "n"));
    ASSERT_TRUE(run("many_onto_one_name"));
    // Redone at the end: every photo under the one name or a kept name, nothing lost.
    const QStringList names = names_in(files_);
    EXPECT_EQ(names.size(), 308);
    EXPECT_EQ(read_file(file(QStringLiteral("2024-03-12_.jpg"))), QByteArray("IMG_0001"));
    EXPECT_EQ(read_file(file(QStringLiteral("2024-03-12_.orig.jpg"))), QByteArray("IMG_0300"));
}

TEST_F(Road, NumbersFollowTheListsOrderAfterASort) {
    offer_declined();
    for (const char* name : {"c.txt", "a.txt", "b.txt"})
        ASSERT_TRUE(write_file(file(QString::fromLatin1(name)), QByteArray(name, 1)));
    ASSERT_TRUE(run("numbers_follow_a_sort"));
    EXPECT_EQ(read_file(file(QStringLiteral("a_003.txt"))), QByteArray("a"));
    EXPECT_EQ(read_file(file(QStringLiteral("c_001.txt"))), QByteArray("c"));
}

TEST_F(Road, UndoWithAFieldFocusedUndoesTheBatch) {
    offer_declined();
    ASSERT_TRUE(write_file(file(QStringLiteral("x.txt")), "x"));
    ASSERT_TRUE(write_file(file(QStringLiteral("y.txt")), "y"));
    ASSERT_TRUE(run("undo_from_a_field"));
    EXPECT_EQ(sorted(names_in(files_)),
              QStringList({QStringLiteral("y.txt"), QStringLiteral("z.txt")}));
    EXPECT_EQ(read_file(file(QStringLiteral("z.txt"))), QByteArray("x"));
}

TEST_F(Road, NamesAreShownAsTheyAreOnDisk) {
    offer_declined();
    const QDateTime day(QDate(2012, 1, 5), QTime(15, 9, 2), Qt::UTC);
    for (const char* name : {"a:b.txt", "readme.txt"}) {
        ASSERT_TRUE(write_file(file(QString::fromLatin1(name)), "n"));
        QFile f(file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(day, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(run("names_as_on_disk"));
    EXPECT_EQ(sorted(names_in(files_)), QStringList({QStringLiteral("a:b 2012-01-05.txt"),
                                                     QStringLiteral("readme 2012-01-05.txt")}));
}

TEST_F(Road, TheContextMenuActsOnTheRowPointedAt) {
    offer_declined();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        ASSERT_TRUE(write_file(file(QString::fromLatin1(name)), QByteArray(name, 1)));
    ASSERT_TRUE(run("context_menu_on_the_row_pointed_at"));
    EXPECT_EQ(read_file(file(QStringLiteral("d.txt"))), QByteArray("c"));
}

// A screen reader's client, in another process, sets the chain's "Replace:" field and ticks
// "Case Sensitive" through the accessibility bus and presses "Apply Changes" there: the disk holds
// what it set, not what the fields held before.
TEST_F(Road, AScreenReadersClientSetsTheChainAndAppliesIt) {
    const QString missing = missing_for_the_accessibility_bus();
    if (!missing.isEmpty())
        GTEST_SKIP() << "no accessibility bus can start here: " << missing.toStdString();
    offer_declined();
    ASSERT_TRUE(write_file(file(QStringLiteral("Alpha-1.txt")), "1"));
    ASSERT_TRUE(write_file(file(QStringLiteral("alpha-2.txt")), "2"));
    ASSERT_TRUE(run("screen_reader",
                    {file(QStringLiteral("Alpha-1.txt")), file(QStringLiteral("alpha-2.txt"))},
                    true, QString(), true));
    if (QFile::exists(file(QString::fromLatin1(NoBusFile))))
        GTEST_SKIP() << "the accessibility bus did not start: "
                     << read_file(file(QString::fromLatin1(NoBusFile))).toStdString();
    EXPECT_EQ(sorted(names_in(files_)),
              QStringList({QStringLiteral("Alpha-1.txt"), QStringLiteral("omega-2.txt")}))
        << "the case the client asked for is kept, and its replacement written";
    EXPECT_EQ(read_file(file(QStringLiteral("omega-2.txt"))), QByteArray("2"));
}

// The keyboard alone on a real display: the format's tokens, Details… and the preference panes.
// VANTLER_ROAD_PICTURES keeps the pictures of the focus (VANTLER_ROAD_DARK, QT_SCALE_FACTOR for
// the other looks).
TEST_F(Road, OnADisplayTheKeyboardReachesTheTokensDetailsAndThePanes) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "no xvfb-run";
    offer_declined();
    ASSERT_TRUE(write_file(file(QStringLiteral("a.txt")), "a"));
    ASSERT_TRUE(write_file(file(QStringLiteral("b.txt")), "b"));
    QString pictures = qEnvironmentVariable("VANTLER_ROAD_PICTURES");
    if (pictures.isEmpty())
        pictures = root_.filePath(QStringLiteral("pictures"));
    ASSERT_TRUE(run("keyboard_walk", {file(QStringLiteral("a.txt")), file(QStringLiteral("b.txt"))},
                    true, pictures));
    for (const char* name : {"keys-palette.png", "keys-details.png", "keys-statistics.png"})
        EXPECT_FALSE(QImage(pictures + QLatin1Char('/') + QString::fromLatin1(name)).isNull())
            << name;
}

// Once on a real display server, as a person sees it: the first two legs again, with pictures of
// the window taken on the way. VANTLER_ROAD_PICTURES names a folder to keep them in (the README's
// are made so); otherwise they are checked and dropped.
TEST_F(Road, OnADisplayTheWindowIsPictured) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "no xvfb-run";
    for (const char* name : {"photo-a.txt", "photo-b.txt", "notes.md"})
        ASSERT_TRUE(write_file(file(QString::fromLatin1(name)), QByteArray(name).mid(6, 1)));
    QString pictures = qEnvironmentVariable("VANTLER_ROAD_PICTURES");
    if (pictures.isEmpty())
        pictures = root_.filePath(QStringLiteral("pictures"));
    ASSERT_TRUE(run("first_start", {}, true, pictures));
    ASSERT_TRUE(write_file(file(QStringLiteral("a.txt")), "old a"));
    ASSERT_TRUE(write_file(file(QStringLiteral("b.txt")), "old b"));
    ASSERT_TRUE(run("second_start", {files_}, true, pictures));
    for (const char* name : {"tour-preview.png", "tour-renamed.png", "tour-collision.png"}) {
        const QImage image(pictures + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GE(image.width(), 900) << name;
        EXPECT_GE(image.height(), 500) << name;
        // A window that was drawn, not a blank: many colours across it.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 50) << name;
    }
}

} // namespace
} // namespace road
