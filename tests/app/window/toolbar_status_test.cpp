// The toolbar and its status control in the whole main window, as a user meets them: the items'
// states before anything happens and as files, rows and presets are chosen, each item's click,
// and a rename batch started from the status control, whose text and bar follow it from the file
// count through the progress and the success message to the hours saved.
#include "app/app_delegate.h"
#include "app/controllers/file_controller.h"
#include "app/controllers/file_list_controller.h"
#include "app/controllers/preferences_window_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/controllers/toolbar_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/layouts/files/drop_zone_layout.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/lib/notification_names.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/program_services.h"
#include "app/views/files_table_view.h"
#include "app/views/preview_panel.h"
#include "app/views/progress_segmented_control.h"
#include "app/views/right_aligned_vertical_split_view.h"
#include "platform/menu_validation.h"
#include "platform/notification_center.h"
#include "platform/segmented_control.h"
#include "platform/user_defaults.h"
#include "running_window.h"
#include "support/interface/dark_palette.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class Toolbar : public ::testing::Test {
protected:
    static void SetUpTestSuite() { running_window::program(); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        StatusBarController::instance().set_success_hold_for_testing(400);
        files().remove_all_files();
        settle();
    }
    void TearDown() override {
        settle();
        files().remove_all_files();
        select(nullptr);
        for (const VantlerletItemPtr& preset : presets_)
            VantlerletPersistenceStore::instance().root_vantlerlet_group()->delete_child(preset);
        settle();
        StatusBarController::instance().set_view_mode(Constants::StatusTabViewFileCount);
        platform::UserDefaults::standard().remove_object(Constants::VTManualRenameTime);
    }

    static FileController& files() { return FileController::instance(); }
    static ToolbarController& toolbar() { return *services()->toolbar_controller(); }
    static ProgressSegmentedControl& status() {
        return *static_cast<ProgressSegmentedControl*>(toolbar().status_bar_item()->view());
    }
    static platform::SegmentedControl& add_remove() { return *toolbar().add_remove_control(); }
    static QWidget* view_of(QAction* item) { return toolbar().toolbar()->view_for_item(item); }
    static MainLayout& main_layout() { return *WindowLayout::instance().main_layout(); }
    static FilesLayout& files_layout() {
        return *main_layout().get_layout<FilesLayout>(QStringLiteral("files_layout"));
    }
    static FilesTableView* table() { return files_layout().files_list_layout()->files_table(); }
    static void settle() { running_window::settle(); }
    static ProgramServices* services() { return running_window::program().services; }
    static AppDelegate* delegate() { return running_window::program().delegate; }
    static void select(const VantlerletPtr& entry) {
        VantlerletController::instance().outline()->select_item(entry);
        test_env::spin_events();
    }
    static void click(QWidget* view, QPoint at = QPoint(-1, -1)) {
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view, Qt::LeftButton, {}, at.x() < 0 ? view->rect().center() : at);
        test_env::spin_events();
    }
    static void click_segment(int segment) {
        click(&status(), status().frame_for_segment(segment).center().toPoint());
    }

    // A preset whose chain puts `replace` for every `search` ("b" for "a"), selected in the
    // sidebar.
    VantlerletItemPtr select_replacing_preset(const QString& search = QStringLiteral("a"),
                                              const QString& replace = QStringLiteral("b")) {
        auto action = VantlerActionFactory::find_and_replace_action();
        action->setProperty("search_string", search);
        action->setProperty("replace_string", replace);
        VantlerletItemPtr preset = VantlerletItem::create(search + QStringLiteral(" to ") + replace,
                                                          {VantlerActionPtr(std::move(action))});
        VantlerletPersistenceStore::instance().root_vantlerlet_group()->add_child(preset, 0);
        presets_.append(preset);
        select(preset);
        settle();
        return preset;
    }
    void load(const QStringList& names) {
        QList<QUrl> urls;
        for (const QString& name : names) {
            QFile f(dir_.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(f.fileName());
        }
        files().add_files(urls);
        ASSERT_TRUE(test_env::spin_until(
            [&] { return files().files().size() == static_cast<std::size_t>(names.size()); }));
        settle();
    }
    static QStringList names_on_disk(const QTemporaryDir& dir) {
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir dir_;
    QList<VantlerletItemPtr> presets_;
};

TEST_F(Toolbar, HoldsItsSixItemsWithTheStatusControlInTheMiddle) {
    EXPECT_EQ(toolbar().toolbar()->objectName(), QStringLiteral("MainToolbar"));
    EXPECT_EQ(toolbar().toolbar()->shown_item_identifiers(),
              (QStringList{ToolbarController::ChainItemIdentifier,
                           ToolbarController::StatusBarItemIdentifier,
                           ToolbarController::StatisticsItemIdentifier,
                           ToolbarController::AddRemoveItemIdentifier,
                           ToolbarController::QuickLookItemIdentifier,
                           ToolbarController::InfoPanelItemIdentifier}));
    EXPECT_EQ(toolbar().toolbarSelectableItemIdentifiers(*toolbar().toolbar()),
              QStringList{ToolbarController::ChainItemIdentifier});
    for (const QString& other :
         {platform::Toolbar::FlexibleSpaceItemIdentifier, QStringLiteral("something_else")})
        EXPECT_EQ(toolbar().toolbar_itemForItemIdentifier(*toolbar().toolbar(), other, true),
                  nullptr)
            << other.toStdString();
    // The status control's middle is the toolbar's, although one item stands on its left and
    // four on its right.
    const QWidget* bar = toolbar().toolbar();
    const QPoint centre = status().mapTo(bar, status().rect().center());
    EXPECT_NEAR(centre.x(), bar->width() / 2, 2);
    EXPECT_EQ(status().size(), QSize(372, 25));
    EXPECT_EQ(status().width_for_segment(0), 330);
    EXPECT_EQ(status().width_for_segment(1), 30);
}

TEST_F(Toolbar, StartsWithOnlyStatisticsAndAddEnabled) {
    // As built, before any notification reaches it: a toolbar of its own, on a window of its
    // own, kept (as the program keeps its one) because the file list never forgets an observer.
    auto* window = new QMainWindow();
    auto* fresh = new ToolbarController(window);
    auto* status = static_cast<ProgressSegmentedControl*>(fresh->status_bar_item()->view());
    platform::SegmentedControl* add_remove = fresh->add_remove_control();
    EXPECT_FALSE(fresh->chain_item()->isEnabled());
    EXPECT_FALSE(fresh->quick_look_item()->isEnabled());
    EXPECT_FALSE(fresh->info_panel_item()->isEnabled());
    EXPECT_TRUE(fresh->statistics_item()->isEnabled());
    EXPECT_TRUE(fresh->add_remove_item()->isEnabled());
    EXPECT_TRUE(add_remove->button(0)->isEnabled());
    EXPECT_FALSE(add_remove->button(1)->isEnabled());
    EXPECT_FALSE(status->is_enabled_for_segment(0));
    EXPECT_FALSE(status->is_enabled_for_segment(1));
    EXPECT_EQ(fresh->chain_item()->toolTip(), QStringLiteral("Show Vantlerlet details"));
    EXPECT_EQ(status->label(0), QStringLiteral("No files added"));
    // Icons only, each with its picture (the desktop's or the program's own).
    for (QAction* item : {fresh->chain_item(), fresh->statistics_item(), fresh->quick_look_item(),
                          fresh->info_panel_item()}) {
        auto* button = qobject_cast<QToolButton*>(fresh->toolbar()->view_for_item(item));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
    }
}

// Whether `icon`, drawn at 24 points, is drawn all in `colour` (its edges' smoothing aside), and
// whether it covers its corners (a square) or leaves them clear.
struct Drawn {
    bool in_colour = true;
    bool corners_covered = false;
};
Drawn drawn(const QIcon& icon, const QColor& colour) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        icon.paint(&p, image.rect());
    }
    Drawn d;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 &&
                (std::abs(c.red() - colour.red()) > 8 || std::abs(c.green() - colour.green()) > 8 ||
                 std::abs(c.blue() - colour.blue()) > 8))
                d.in_colour = false;
        }
    d.corners_covered = image.pixelColor(1, 1).alpha() > 200;
    return d;
}

// One family of pictures, drawn in the palette's colour in either look: the program's own,
// except where the icon theme has the standard name for just that meaning (adding to and
// removing from a list); a theme's picture of another meaning (an information dialog's for
// Get Info, a link in a document for the chain) is not taken.
TEST_F(Toolbar, ItsPicturesAreOfOneFamilyInThePalettesColour) {
    QTemporaryDir themes;
    const QString theme = themes.filePath(QStringLiteral("squares"));
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/24x24/actions")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=squares\nDirectories=24x24/actions\n\n"
                "[24x24/actions]\nSize=24\nType=Fixed\n");
    index.close();
    QImage square(24, 24, QImage::Format_ARGB32);
    square.fill(QColor(0xd0, 0x20, 0x20));
    for (const char* name : {"list-add", "list-remove", "dialog-information", "insert-link",
                             "view-statistics", "document-preview", "media-playback-start"})
        ASSERT_TRUE(square.save(theme + QStringLiteral("/24x24/actions/") +
                                QString::fromLatin1(name) + QStringLiteral(".png")));
    const QStringList paths = QIcon::themeSearchPaths();
    const QString previous = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("squares"));
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("list-add")));

    auto* window = new QMainWindow();
    auto* fresh = new ToolbarController(window);
    for (const QPalette& look : {QPalette(), test_look::dark_palette()}) {
        QApplication::setPalette(look);
        const QColor ink = look.color(QPalette::Active, QPalette::ButtonText);
        for (QAction* item : {fresh->chain_item(), fresh->statistics_item(),
                              fresh->quick_look_item(), fresh->info_panel_item()}) {
            item->setEnabled(true);
            const Drawn d = drawn(item->icon(), ink);
            EXPECT_TRUE(d.in_colour) << item->text().toStdString();
            EXPECT_FALSE(d.corners_covered)
                << item->text().toStdString() << ": the program's picture, not the theme's";
        }
        for (int segment : {0, 1}) {
            const Drawn d = drawn(fresh->add_remove_control()->button(segment)->icon(), ink);
            EXPECT_TRUE(d.in_colour) << "segment " << segment;
            EXPECT_TRUE(d.corners_covered) << "segment " << segment << ": the theme's picture";
        }
        // The bars under the presets and the chain: the same family.
        for (const char* pane : {"vantlerlets_layout", "chain_sidebar_layout"}) {
            for (QToolButton* b :
                 main_layout().get_view(QString::fromLatin1(pane))->findChildren<QToolButton*>()) {
                if (b->isEnabled() && !b->icon().isNull()) {
                    EXPECT_TRUE(drawn(b->icon(), ink).in_colour)
                        << pane << " " << b->accessibleName().toStdString();
                }
            }
        }
    }
    QApplication::setPalette(QPalette());
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(previous);
}

TEST_F(Toolbar, ChainFollowsTheSidebarAndShowsOrHidesTheChainPane) {
    const VantlerletItemPtr preset = select_replacing_preset();
    EXPECT_TRUE(toolbar().chain_item()->isEnabled());
    const VantlerletGroupPtr group = VantlerletGroup::create(QStringLiteral("group"));
    VantlerletPersistenceStore::instance().root_vantlerlet_group()->add_child(group, 0);
    select(group);
    EXPECT_FALSE(toolbar().chain_item()->isEnabled()) << "a group has no chain to show";
    select(nullptr);
    EXPECT_FALSE(toolbar().chain_item()->isEnabled());
    VantlerletPersistenceStore::instance().root_vantlerlet_group()->delete_child(group);

    select(preset);
    main_layout().hide_chain_view();
    EXPECT_EQ(toolbar().chain_item()->toolTip(), QStringLiteral("Show Vantlerlet details"));
    click(view_of(toolbar().chain_item()));
    EXPECT_TRUE(main_layout().vantlerlet_chain_shown());
    EXPECT_EQ(toolbar().chain_item()->toolTip(), QStringLiteral("Hide Vantlerlet details"));
    click(view_of(toolbar().chain_item()));
    EXPECT_FALSE(main_layout().vantlerlet_chain_shown());
    EXPECT_EQ(toolbar().chain_item()->toolTip(), QStringLiteral("Show Vantlerlet details"));
}

TEST_F(Toolbar, FilesRowsAndTheChainEnableGetInfoRemoveQuickLookAndStart) {
    load({QStringLiteral("alpha"), QStringLiteral("other")});
    EXPECT_TRUE(toolbar().info_panel_item()->isEnabled()) << "files are loaded";
    EXPECT_FALSE(status().is_enabled_for_segment(1)) << "no chain changes a name yet";
    select_replacing_preset();
    EXPECT_TRUE(status().is_enabled_for_segment(1)) << "the chain renames \"alpha\"";
    EXPECT_FALSE(status().is_enabled_for_segment(0)) << "the status text is never a button";

    table()->selectRow(1);
    test_env::spin_events();
    EXPECT_TRUE(add_remove().button(1)->isEnabled());
    EXPECT_TRUE(toolbar().quick_look_item()->isEnabled());
    EXPECT_TRUE(add_remove().button(0)->isEnabled());

    // Remove takes the selected row away; with no row selected remove and Quick Look go off.
    click(add_remove().button(1));
    settle();
    ASSERT_EQ(files().files().size(), 1u);
    EXPECT_EQ(files().files().front()->name(), QStringLiteral("alpha"));
    // The removed rows were the selection: none is left.
    EXPECT_FALSE(files().selected());
    EXPECT_FALSE(add_remove().button(1)->isEnabled());
    EXPECT_FALSE(toolbar().quick_look_item()->isEnabled());

    // The last file gone: nothing to get information about or to rename.
    files().remove_all_files();
    settle();
    EXPECT_FALSE(toolbar().info_panel_item()->isEnabled());
    EXPECT_FALSE(status().is_enabled_for_segment(1));
    EXPECT_EQ(status().label(0), QStringLiteral("No files added"));
}

TEST_F(Toolbar, ItemsOpenThePromptThePreviewTheInfoPanelAndTheStatistics) {
    load({QStringLiteral("one"), QStringLiteral("two")});
    // Add: the chooser of files to add, on the main window.
    QFileDialog* chooser = nullptr;
    QTimer::singleShot(0, [&] {
        chooser = delegate()->main_window()->findChild<QFileDialog*>();
        if (chooser)
            chooser->reject();
    });
    click(add_remove().button(0));
    test_env::spin_until([&] { return chooser != nullptr; }, 2000);
    EXPECT_NE(chooser, nullptr);

    table()->selectRow(0);
    test_env::spin_events();
    click(view_of(toolbar().quick_look_item()));
    EXPECT_TRUE(PreviewPanel::isSharedPreviewPanelVisible());
    click(view_of(toolbar().quick_look_item()));
    EXPECT_FALSE(PreviewPanel::isSharedPreviewPanelVisible());

    RightAlignedVerticalSplitView* split = files_layout().files_split_view();
    ASSERT_TRUE(split->collapsed());
    click(view_of(toolbar().info_panel_item()));
    EXPECT_FALSE(split->collapsed());
    click(view_of(toolbar().info_panel_item()));
    EXPECT_TRUE(split->collapsed());

    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    click(view_of(toolbar().statistics_item()));
    ASSERT_TRUE(preferences.isWindowLoaded());
    EXPECT_TRUE(preferences.window()->isVisible());
    test_env::spin_until([&] { return !preferences.isAnimating(); }, 2000);
    EXPECT_EQ(preferences.currentView(), preferences.statistics_layout()->view());
    EXPECT_EQ(preferences.window()->windowTitle(),
              QStringLiteral("Statistics — Vantler Preferences"));
    preferences.window()->close();
}

TEST_F(Toolbar, TheStatusControlFollowsAWholeBatch) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // A slow hand: three files saved 83 hours, enough for the statistics' notice (counted from
    // none: other tests of this program renamed files too).
    defaults.set_integer(Constants::VTManualRenameTime, 100000);
    defaults.remove_object(Constants::VTNumberOfFilesRenamed);
    defaults.remove_object(Constants::VTNumberOfRenames);
    load({QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")});
    select_replacing_preset();
    EXPECT_EQ(status().label(0), QStringLiteral("3 out of 3 files to be renamed"));

    QStringList labels;
    QList<double> progress;
    double max_seen = 0;
    QObject watching;
    QObject::connect(
        &status(), &ProgressSegmentedControl::label_changed, &watching, [&](int segment) {
            if (segment == 0 && (labels.isEmpty() || labels.last() != status().label(0)))
                labels << status().label(0);
        });
    QObject::connect(&status(), &ProgressSegmentedControl::progress_changed, &watching, [&] {
        progress << status().progress();
        max_seen = std::max(max_seen, status().max_progress());
    });

    click_segment(1);
    ASSERT_TRUE(test_env::spin_until(
        [&] { return labels.contains(QStringLiteral("Files successfully renamed!")); }, 10000))
        << labels.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(status().in_progress() == false);
    EXPECT_EQ(names_on_disk(dir_),
              (QStringList{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}));
    // The bar ran from 0 to the batch's size and was reset at its end.
    EXPECT_EQ(max_seen, 3.0);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 0.0);
    EXPECT_TRUE(progress.contains(3.0));
    // "k out of 3 files renamed" while it ran, for as many steps as were shown (the last
    // file's count never is); then the resting text, which the notice of enough renames has
    // turned to the hours saved, the success message and that resting text again.
    ASSERT_TRUE(test_env::spin_until(
        [&] { return labels.last() == QStringLiteral("83 hours saved using Vantler"); }, 5000))
        << labels.join(QStringLiteral(" | ")).toStdString();
    settle();
    ASSERT_GE(labels.size(), 3);
    for (const QString& label : labels.mid(0, labels.size() - 3))
        EXPECT_TRUE(label == QStringLiteral("1 out of 3 files renamed") ||
                    label == QStringLiteral("2 out of 3 files renamed"))
            << label.toStdString();
    EXPECT_EQ(labels.mid(labels.size() - 3),
              (QStringList{QStringLiteral("83 hours saved using Vantler"),
                           QStringLiteral("Files successfully renamed!"),
                           QStringLiteral("83 hours saved using Vantler")}));
    EXPECT_EQ(StatusBarController::instance().view_mode(),
              Constants::StatusTabViewStatsNotification);
    EXPECT_EQ(defaults.integer_for_key(Constants::StatusBarViewMode), 0);

    // The View menu's item turns the file count back on.
    QAction* hours_item = nullptr;
    for (QAction* menu : delegate()->main_window()->menuBar()->actions())
        if (menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (platform::menu_item_tag(item) == Constants::ShowStatsItem)
                    hours_item = item;
    ASSERT_NE(hours_item, nullptr);
    EXPECT_TRUE(StatusBarController::instance().validateMenuItem(hours_item));
    EXPECT_EQ(hours_item->text(), QStringLiteral("Hide Hours Saved"));
    hours_item->trigger();
    test_env::spin_events();
    EXPECT_EQ(status().label(0), QStringLiteral("0 out of 3 files to be renamed"));
    EXPECT_TRUE(StatusBarController::instance().validateMenuItem(hours_item));
    EXPECT_EQ(hours_item->text(), QStringLiteral("Show Hours Saved"));
}

TEST_F(Toolbar, AnUndoneBatchLeavesNothingOnTheBarForTheNextRun) {
    load({QStringLiteral("a1"), QStringLiteral("a2")});
    select_replacing_preset();
    click_segment(1);
    ASSERT_TRUE(test_env::spin_until(
        [&] {
            return names_on_disk(dir_) == QStringList{QStringLiteral("b1"), QStringLiteral("b2")};
        },
        10000));
    ASSERT_TRUE(test_env::spin_until([&] { return !status().in_progress(); }, 10000));
    CentralOperationQueue::instance().wait_until_idle();
    settle();
    UndoManager::undo_manager().undo();
    settle();
    EXPECT_EQ(names_on_disk(dir_), (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    // The undo's steps are no run of the bar's: the next run starts from nothing.
    EXPECT_FALSE(status().in_progress());
    EXPECT_EQ(status().progress(), 0.0);
}

TEST_F(Toolbar, ABatchWithAFailureEndsOnTheFileCountWithoutSuccess) {
    load({QStringLiteral("x1"), QStringLiteral("y2")});
    // "x1" would get a name longer than a file system takes: the batch reports one failure.
    select_replacing_preset(QStringLiteral("1"), QString(300, QLatin1Char('n')));
    ASSERT_TRUE(status().is_enabled_for_segment(1));
    QStringList labels;
    QObject watching;
    QObject::connect(&status(), &ProgressSegmentedControl::label_changed, &watching,
                     [&] { labels << status().label(0); });
    // The error sheet that tells of the failure is dismissed as it comes.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, Qt::Key_Escape);
    });
    closer.start(50);
    std::atomic<bool> ended{false};
    platform::NotificationCenter::default_center().add_observer(
        &watching, RenameController::FilesDoneRenamingNotification,
        [&](const platform::Notification&) { ended = true; });
    click_segment(1);
    ASSERT_TRUE(test_env::spin_until([&] { return ended.load(); }, 30000)) << "the batch ended";
    // A success text would be shown by a job queued behind the batch: once a job queued after
    // its end has run, it would have been.
    std::atomic<bool> behind{false};
    CentralOperationQueue::instance().launch_operation([&] { behind = true; });
    ASSERT_TRUE(test_env::spin_until([&] { return behind.load(); }, 30000));
    settle();
    closer.stop();
    EXPECT_EQ(names_on_disk(dir_), (QStringList{QStringLiteral("x1"), QStringLiteral("y2")}));
    EXPECT_FALSE(labels.contains(QStringLiteral("Files successfully renamed!")))
        << labels.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(test_env::spin_until([&] {
        return status().label(0) == QStringLiteral("1 out of 2 files to be renamed");
    })) << status().label(0).toStdString();
}

} // namespace

namespace {

// How many times every shown name has been made stale so far.
quint64 clearings() {
    return VTFileRepository::sharedFileRepository().previewsStamp().previews_cleared;
}

// An edit of the chain, and the end of a batch, make the shown names stale once each: the list
// hears the preview's change itself, and the shell does not clear them again.
TEST_F(Toolbar, AnEditAndABatchsEndEachMakeTheShownNamesStaleOnce) {
    load({QStringLiteral("a1"), QStringLiteral("a2")});
    select_replacing_preset();
    quint64 before = clearings();
    // What the chain pane sends when an editor is switched: the chain is made again.
    platform::NotificationCenter::default_center().post(
        notification_names::VantlerLayoutSwitchedNotification);
    settle();
    EXPECT_EQ(clearings() - before, 1u) << "an edit";

    std::atomic<bool> ended{false};
    QObject watching;
    platform::NotificationCenter::default_center().add_observer(
        &watching, RenameController::FilesDoneRenamingNotification,
        [&](const platform::Notification&) { ended = true; });
    before = clearings();
    click_segment(1);
    ASSERT_TRUE(test_env::spin_until([&] { return ended.load(); }, 15000));
    settle();
    EXPECT_EQ(names_on_disk(dir_), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(clearings() - before, 1u) << "a batch's end";

    // A chain whose numbering goes on from batch to batch changes at the batch's end: the names
    // go stale once all the same.
    auto numbers = VantlerActionFactory::numbers_action();
    numbers->setProperty("continue_numbering", true);
    VantlerletItemPtr numbering = VantlerletItem::create(QStringLiteral("numbering on"),
                                                         {VantlerActionPtr(std::move(numbers))});
    VantlerletPersistenceStore::instance().root_vantlerlet_group()->add_child(numbering, 0);
    presets_.append(numbering);
    select(numbering);
    settle();
    ended = false;
    before = clearings();
    click_segment(1);
    ASSERT_TRUE(test_env::spin_until([&] { return ended.load(); }, 15000));
    settle();
    EXPECT_NE(names_on_disk(dir_), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(clearings() - before, 1u) << "the end of a batch that moves the numbering on";
    platform::NotificationCenter::default_center().remove_observer(&watching);
}

} // namespace
