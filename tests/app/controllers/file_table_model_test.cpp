// The file table's rows: how they follow the list, what each cell shows, and when previews are
// computed.
#include "app/controllers/file_table_model.h"

#include "app/controllers/file_repo_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/core/vantler.h"
#include "app/core/vt_add_files_job.h"
#include "app/models/document.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "app/program_services.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Renames "x.txt" to "x-<index>.txt" and counts the names it was asked for, in all and on the
// main thread (the count of files to rename computes names of its own on its worker).
class IndexVantler : public Vantler {
public:
    IndexVantler(std::atomic<int>* asked, std::atomic<int>* asked_on_main, int sleep_ms = 0)
        : asked_(asked), asked_on_main_(asked_on_main), sleep_ms_(sleep_ms) {}
    QString stringByRenamingString(const QString& part, const QString&,
                                   quint64 index) const override {
        ++*asked_;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++*asked_on_main_;
        if (sleep_ms_)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms_));
        return part + QStringLiteral("-%1").arg(index);
    }

private:
    std::atomic<int>* asked_;
    std::atomic<int>* asked_on_main_;
    int sleep_ms_;
};

// Passes every change to the model, as the table's controller does.
class Forwarder : public VTFilesObserver {
public:
    explicit Forwarder(FileTableModel& model) : model_(model) {}
    void filesDidChange(VTFileRepository&, const VTFilesChange& change) override {
        model_.sync(change);
    }

private:
    FileTableModel& model_;
};

class FileTableModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The controllers know each other as in the program.
        ProgramServices::hand_in_collaborators();
        ASSERT_TRUE(dir_.isValid());
        repo().set_files_for_testing({});
        repo().setDelegate(&FileRepoController::instance());
        document_.set_selected_vantlerlet(VantlerletItem::create(QStringLiteral("preset")));
        chain(0);
    }
    void TearDown() override {
        RenameController::instance().preview().set_vantlers({});
        repo().set_files_for_testing({});
    }
    static VTFileRepository& repo() { return VTFileRepository::sharedFileRepository(); }
    void chain(int sleep_ms) {
        VantlerList list;
        list.push_back(std::make_shared<IndexVantler>(&asked_, &asked_on_main_, sleep_ms));
        RenameController::instance().preview().set_vantlers(std::move(list));
    }
    QString file(const QString& name) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    std::vector<VTFileWrapperPtr> records(const QStringList& names) {
        std::vector<VTFileWrapperPtr> out;
        for (const QString& n : names)
            out.push_back(VTFileWrapper::fileWrapperWithPath(file(n)));
        return out;
    }
    static QString text(const FileTableModel& m, int row, int column, int role = Qt::DisplayRole) {
        return m.data(m.index(row, column), role).toString();
    }
    static QStringList names(const FileTableModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << text(m, r, FileTableModel::NameColumn);
        return out;
    }

    QTemporaryDir dir_;
    Document document_;
    std::atomic<int> asked_{0};
    std::atomic<int> asked_on_main_{0};
};

TEST_F(FileTableModelTest, FollowsTheListWithTheNarrowestSignal) {
    repo().set_files_for_testing(records({"a", "b", "c", "d", "e"}));
    FileTableModel model(&document_);
    Forwarder forwarder(model);
    repo().addObserver(&forwarder);
    QItemSelectionModel selection(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy values(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    repo().addFilePaths({file("f"), file("g")}, 0);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 5);
    EXPECT_EQ(inserted[0][2].toInt(), 6);

    // "b" and "d" leave: two runs of rows; the selected "c" stays selected.
    selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    repo().removeFileDetailsAtIndexes({1, 3});
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(names(model), (QStringList{"a", "c", "e", "f", "g"}));
    EXPECT_TRUE(selection.isRowSelected(1, QModelIndex()));

    // A reorder moves the selection with its record.
    repo().sortUsingDescriptors({{QStringLiteral("name"), false, {}}});
    EXPECT_EQ(layout.size(), 1);
    EXPECT_EQ(names(model), (QStringList{"g", "f", "e", "c", "a"}));
    EXPECT_EQ(selection.selectedRows().size(), 1);
    EXPECT_TRUE(selection.isRowSelected(3, QModelIndex()));

    // Stale previews change values only.
    values.clear();
    repo().clearNewNames();
    EXPECT_EQ(values.size(), 1);
    EXPECT_EQ(values[0][0].toModelIndex().column(), int(FileTableModel::NameColumn));
    EXPECT_EQ(values[0][1].toModelIndex().column(), int(FileTableModel::DestinationNameColumn));
    EXPECT_EQ(values[0][1].toModelIndex().row(), 4);

    // A change that was not described, and is no plain insertion, removal or reorder: the
    // rows start again.
    repo().set_files_for_testing(records({"x", "a"}));
    repo().notifyFilesUpdated();
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(names(model), (QStringList{"x", "a"}));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 2);
    repo().removeObserver(&forwarder);
}

// A large add reaches the table a slice at a time, in turns of the main loop of their own (so
// the window draws and answers meanwhile), and ends with every row, in the order given, after
// the rows that were there.
TEST_F(FileTableModelTest, ALargeAddReachesTheTableOverSeveralTurnsInOrder) {
    repo().set_files_for_testing(records({"first", "second"}));
    FileTableModel model(&document_);
    Forwarder forwarder(model);
    repo().addObserver(&forwarder);
    const int count = int(2 * VTFileRepository::kAddSlice + 1);
    QList<QUrl> urls;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << file(QStringLiteral("many %1").arg(i));
        urls << QUrl::fromLocalFile(paths.back());
    }
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    std::vector<int> inserted_at_turn;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&] { inserted_at_turn.push_back(turns); });

    VTAddFilesJob job(repo(), urls, VTFileRepository::VTSingleFolderAddFolderOnly);
    job.set_auto_delete(false);
    QSignalSpy finished(&job, &Job::result);
    std::thread worker;
    job.start([&worker](std::function<void()> block) { worker = std::thread(block); });
    worker.join();
    turn.start();
    ASSERT_TRUE(test_env::spin_until([&] { return finished.count() > 0; }, 60000));
    turn.stop();

    ASSERT_GE(inserted_at_turn.size(), 2u);
    EXPECT_GT(inserted_at_turn.back(), inserted_at_turn.front());
    ASSERT_EQ(model.rowCount(), count + 2);
    EXPECT_EQ(model.records(), repo().files());
    EXPECT_EQ(model.records()[0]->name(), QStringLiteral("first"));
    EXPECT_EQ(model.records()[1]->name(), QStringLiteral("second"));
    for (int i = 0; i < count; ++i)
        if (model.records()[std::size_t(i) + 2]->filePath() != paths[i]) {
            ADD_FAILURE() << "row " << i + 2 << " is "
                          << model.records()[std::size_t(i) + 2]->filePath().toStdString();
            break;
        }
    repo().removeObserver(&forwarder);
}

TEST_F(FileTableModelTest, AChangeDescribedWronglyIsStillFollowed) {
    repo().set_files_for_testing(records({"a", "b"}));
    FileTableModel model(&document_);
    // An undo step reports nothing; the clearing that follows it says only "values".
    repo().set_files_for_testing(records({"a", "b", "c"}));
    model.sync(VTFilesChange::changed_values(VTFilesChange::previews));
    EXPECT_EQ(names(model), (QStringList{"a", "b", "c"}));
    repo().set_files_for_testing({});
    model.sync(VTFilesChange::inserted_at(0, 4));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FileTableModelTest, NamesAreDimmedWhereTheyChangeAndMarkedWhereTheyDoNot) {
    struct Case {
        const char* what;
        bool preset, group, renames;
        const char* new_name;
        bool name_dimmed, new_name_dimmed;
        const char* image;
    };
    const Case cases[] = {
        {"renamed", true, false, true, "a-0", true, false, ""},
        {"kept", true, false, false, "Filename will remain unchanged", false, true, "warning"},
        {"no preset", false, false, true, "No Vantlerlet Selected", true, true, "notice"},
        {"a group", true, true, true, "No Vantlerlet Selected", true, true, "notice"},
    };
    // The count of files to rename computes names too, on the pool, when the list's controller
    // was started by another test of this program: held, so that no name is there before the
    // row asks for it.
    FilesToRenameCounter& counter = FileRepoController::instance().rename_counter();
    counter.wait_until_idle();
    counter.set_held_for_testing(true);
    for (const Case& c : cases) {
        repo().set_files_for_testing(records({"a"}));
        if (!c.preset)
            document_.set_selected_vantlerlet(nullptr);
        else if (c.group)
            document_.set_selected_vantlerlet(VantlerletGroup::create(QStringLiteral("group")));
        else
            document_.set_selected_vantlerlet(VantlerletItem::create(QStringLiteral("preset")));
        if (c.renames)
            chain(0);
        else
            RenameController::instance().preview().set_vantlers({});
        FileTableModel model(&document_);
        const auto name = [&](int role) {
            return model.data(model.index(0, FileTableModel::NameColumn), role);
        };
        const auto dest = [&](int role) {
            return model.data(model.index(0, FileTableModel::DestinationNameColumn), role);
        };
        // In the order a row is drawn: whichever cell comes first, each follows the name shown.
        EXPECT_EQ(name(Qt::DisplayRole).toString(), QStringLiteral("a")) << c.what;
        EXPECT_EQ(name(FileTableModel::DisabledRole).toBool(), c.name_dimmed) << c.what;
        EXPECT_EQ(dest(FileTableModel::ImageNameRole).toString(), QString::fromUtf8(c.image))
            << c.what;
        EXPECT_EQ(dest(Qt::DisplayRole).toString(), QString::fromUtf8(c.new_name)) << c.what;
        EXPECT_EQ(dest(FileTableModel::DisabledRole).toBool(), c.new_name_dimmed) << c.what;
        EXPECT_EQ(name(FileTableModel::DisabledRole).toBool(), c.name_dimmed) << c.what;
        EXPECT_EQ(dest(FileTableModel::ImageNameRole).toString(), QString::fromUtf8(c.image))
            << c.what;
    }
    counter.set_held_for_testing(false);
}

// A preset chosen while rows show the names of the chain before: the rows' names are stale, and
// the first cell drawn (the current name's dimming, the mark) brings the row's name up to date,
// so the mark and the dimming tell of the name the row then shows, never of the old one.
TEST_F(FileTableModelTest, TheMarkAndTheDimmingFollowTheNameShownAfterANewChain) {
    repo().set_files_for_testing(records({"a", "b"}));
    RenameController::instance().preview().set_vantlers({});
    FileTableModel model(&document_);
    for (int row = 0; row < 2; ++row)
        ASSERT_EQ(text(model, row, FileTableModel::DestinationNameColumn),
                  QStringLiteral("Filename will remain unchanged"));
    chain(0); // every shown name is stale now
    for (int row = 0; row < 2; ++row) {
        const auto cell = [&](int column, int role) {
            return model.data(model.index(row, column), role);
        };
        EXPECT_TRUE(cell(FileTableModel::NameColumn, FileTableModel::DisabledRole).toBool())
            << "row " << row << ": the current name is dimmed, as it changes";
        EXPECT_EQ(cell(FileTableModel::DestinationNameColumn, FileTableModel::ImageNameRole),
                  QVariant())
            << "row " << row << ": no mark of an unchanged name";
        EXPECT_EQ(cell(FileTableModel::DestinationNameColumn, Qt::DisplayRole).toString(),
                  QStringLiteral("%1-%2").arg(QChar(row == 0 ? 'a' : 'b')).arg(row));
        EXPECT_FALSE(
            cell(FileTableModel::DestinationNameColumn, FileTableModel::DisabledRole).toBool());
    }
}

// Appends a text to every name.
class AppendVantler : public Vantler {
public:
    explicit AppendVantler(QString tail) : tail_(std::move(tail)) {}
    QString stringByRenamingString(const QString& part, const QString&, quint64) const override {
        return part + tail_;
    }

private:
    QString tail_;
};

// A new name the file system cannot hold is shown as a problem before Apply: marked, named in
// full with the reason in its tooltip. 255 bytes is a name; 256 bytes (in any script) is not.
TEST_F(FileTableModelTest, ANewNameLongerThan255BytesIsShownAsAProblemBeforeApply) {
    struct Case {
        const char* what;
        QString tail; // after "a"
        bool problem;
    };
    const Case cases[] = {
        {"255 bytes", QString(254, QLatin1Char('x')), false},
        {"256 bytes", QString(255, QLatin1Char('x')), true},
        {"256 bytes of two-byte letters", QString(127, QChar(0xE9)) + QLatin1Char('x'), true},
        {"254 bytes of two-byte letters", QString(126, QChar(0xE9)) + QLatin1Char('x'), false},
    };
    for (const Case& c : cases) {
        repo().set_files_for_testing(records({"a"}));
        RenameController::instance().preview().set_vantlers(
            {std::make_shared<AppendVantler>(c.tail)});
        FileTableModel model(&document_);
        const QModelIndex cell = model.index(0, FileTableModel::DestinationNameColumn);
        const QString shown = model.data(cell, Qt::DisplayRole).toString();
        EXPECT_EQ(shown, QStringLiteral("a") + c.tail) << c.what;
        EXPECT_EQ(model.data(cell, FileTableModel::ImageNameRole).toString(),
                  c.problem ? QStringLiteral("problem") : QString())
            << c.what;
        EXPECT_EQ(model.data(cell, Qt::ToolTipRole).toString(),
                  c.problem ? shown + QStringLiteral("\n\nThe new name is longer than the 255 "
                                                     "bytes a name can have: it cannot be given.")
                            : shown)
            << c.what;
    }
}

TEST_F(FileTableModelTest, OtherColumnsShowTheFilesFactsOrNothing) {
    QDir(dir_.path()).mkdir(QStringLiteral("folder"));
    const QString data = file(QStringLiteral("data.bin"));
    QFile(data).open(QIODevice::WriteOnly | QIODevice::Append);
    repo().set_files_for_testing({VTFileWrapper::fileWrapperWithPath(data),
                                  VTFileWrapper::fileWrapperWithPath(dir_.filePath("folder")),
                                  VTFileWrapper::fileWrapperWithPath(dir_.filePath("gone"))});
    FileTableModel model(&document_);
    EXPECT_EQ(text(model, 0, FileTableModel::PathColumn), dir_.path());
    EXPECT_FALSE(
        model.data(model.index(0, FileTableModel::PathColumn), FileTableModel::DisabledRole)
            .isValid())
        << "the folder keeps the cell's own colours";
    EXPECT_EQ(text(model, 1, FileTableModel::FileSizeColumn), QStringLiteral("--"));
    EXPECT_FALSE(text(model, 0, FileTableModel::LastModifiedColumn).isEmpty());
    LogCapture quiet; // the vanished file's dates cannot be read, which is logged
    EXPECT_EQ(text(model, 2, FileTableModel::LastModifiedColumn), QString());
    EXPECT_EQ(text(model, 2, FileTableModel::FileSizeColumn), QString());
    EXPECT_FALSE(model.data(model.index(3, FileTableModel::NameColumn)).isValid())
        << "past the end";
    EXPECT_EQ(model.flags(model.index(0, FileTableModel::NameColumn)) & Qt::ItemIsEditable,
              Qt::ItemIsEditable);
    for (int c = 0; c < FileTableModel::ColumnCount; ++c)
        if (c != FileTableModel::NameColumn) {
            EXPECT_FALSE(model.flags(model.index(0, c)) & Qt::ItemIsEditable) << c;
        }
}

TEST_F(FileTableModelTest, OnlyTheRowsDrawnHaveTheirNamesComputed) {
    repo().set_files_for_testing(records({"a", "b", "c", "d", "e", "f"}));
    FileTableModel model(&document_);
    asked_on_main_ = 0;
    EXPECT_EQ(text(model, 4, FileTableModel::DestinationNameColumn), QStringLiteral("e-4"))
        << "the row is the index the numbering sees";
    EXPECT_EQ(asked_on_main_.load(), 1);
    text(model, 4, FileTableModel::DestinationNameColumn);
    EXPECT_EQ(asked_on_main_.load(), 1) << "a current name is not computed again";
    text(model, 1, FileTableModel::NameColumn);
    EXPECT_EQ(asked_on_main_.load(), 1) << "the current name's cell computes nothing";
    // The count of files to rename computes names too, on the pool: held here, so that what is
    // counted is what the drawn row asks for.
    FilesToRenameCounter& counter = FileRepoController::instance().rename_counter();
    counter.wait_until_idle();
    counter.set_held_for_testing(true);
    repo().clearNewNames();
    model.sync(VTFilesChange::changed_values(VTFilesChange::previews));
    text(model, 4, FileTableModel::DestinationNameColumn);
    EXPECT_EQ(asked_on_main_.load(), 2);
    counter.set_held_for_testing(false);
}

// Gives every name part the date it would have on a day in 2026, written with "/".
class SlashDateVantler : public Vantler {
public:
    QString stringByRenamingString(const QString& part, const QString&, quint64) const override {
        return part + QStringLiteral(" 2026/12/27");
    }
};

// What the rows show is what is, and will be, on disk.
TEST_F(FileTableModelTest, NamesShowAsTheyAreOnDiskAndNewNamesAsTheyWillBe) {
    repo().set_files_for_testing(records({"a:b.txt"}));
    VantlerList list;
    list.push_back(std::make_shared<SlashDateVantler>());
    RenameController::instance().preview().set_vantlers(std::move(list));
    FileTableModel model(&document_);
    EXPECT_EQ(text(model, 0, FileTableModel::NameColumn), QStringLiteral("a:b.txt"));
    EXPECT_EQ(text(model, 0, FileTableModel::DestinationNameColumn),
              QStringLiteral("a:b 2026:12:27.txt"));
}

TEST_F(FileTableModelTest, SlowNamesAreComputedAwayAndTheRowsToldWhenReady) {
    repo().set_files_for_testing(records({"a", "b", "c", "d"}));
    chain(5);
    FileTableModel model(&document_);
    model.preview_filler().set_limits(std::chrono::milliseconds(50),
                                      std::chrono::microseconds(100));
    QSignalSpy values(&model, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(text(model, 0, FileTableModel::DestinationNameColumn), QStringLiteral("a-0"))
        << "the first name is computed at once and measured";
    EXPECT_EQ(text(model, 2, FileTableModel::DestinationNameColumn), QString())
        << "names known to be slow are not waited for";
    ASSERT_TRUE(test_env::spin_until([&] { return !values.isEmpty(); }));
    EXPECT_EQ(values.last()[0].toModelIndex().row(), 2);
    EXPECT_EQ(text(model, 2, FileTableModel::DestinationNameColumn), QStringLiteral("c-2"));
}

TEST_F(FileTableModelTest, APreviewIsComputedOnlyForTheRowItsRecordStandsAt) {
    repo().set_files_for_testing(records({"a", "b"}));
    const auto list = repo().files();
    EXPECT_FALSE(FileTableModel::compute_preview(list[0], 1));
    EXPECT_FALSE(list[0]->rawDestinationName().has_value());
    EXPECT_TRUE(FileTableModel::compute_preview(list[1], 1));
    EXPECT_EQ(list[1]->destinationName(), std::optional<QString>(QStringLiteral("b-1")));
}

TEST_F(FileTableModelTest, ATypedNameGoesToTheCommitUntouched) {
    repo().set_files_for_testing(records({"a"}));
    FileTableModel model(&document_);
    VTFileWrapperPtr committed;
    QString value, column;
    model.set_commit([&](const VTFileWrapperPtr& r, const QString& v, const QString& c) {
        committed = r;
        value = v;
        column = c;
    });
    EXPECT_FALSE(model.setData(model.index(0, FileTableModel::NameColumn), QStringLiteral(" b/c ")))
        << "the row shows the new name once the rename has run";
    EXPECT_EQ(committed, repo().files()[0]);
    EXPECT_EQ(value, QStringLiteral(" b/c "));
    EXPECT_EQ(column, QStringLiteral("name"));
    committed.reset();
    model.setData(model.index(5, FileTableModel::NameColumn), QStringLiteral("x"));
    EXPECT_EQ(committed, nullptr) << "a row outside the list is ignored";
}

} // namespace
