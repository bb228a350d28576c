// The presets sidebar driven as a user drives it, offscreen: rows, selection and its
// announcement, the chain written into the selected preset, inline renaming, the name-and-icon
// sheet, adding, removing, duplicating, moving by drag and drop, export and import, and the state
// remembered across starts.
#include "app/controllers/progress_controller.h"
#include "app/controllers/vantlerlet_action_bar_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_model.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/kit/image_and_text_cell.h"
#include "app/layouts/vantlerlets/vantlerlets_layout.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/models/document.h"
#include "app/models/presets_alerts.h"
#include "app/models/vantler_actions/find_replace_action.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/name_with_icon_picker.h"
#include "app/views/vantlerlets_outline_view.h"
#include "platform/menu_validation.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

#include "support/contrast.h"
#include "support/qt_printers.h"
#include "support/sample_action.h"
#include "support/test_env.h"
#include "support/without_main_loop.h"

#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Ptr = VantlerletPtr;

// Each call builds a new item with a find-and-replace chain of its own, so two presets with the
// same name are still different objects, and tests that compare pointers can tell them apart. The
// default icon is the one the sheet offers first for a preset.
VantlerletItemPtr preset(const QString& name, const QString& icon = QStringLiteral("cubeItem")) {
    VantlerActionPtr action = VantlerActionFactory::find_and_replace_action();
    return VantlerletItem::create(name, {action}, nullptr, icon);
}

// The standard defaults are shared by the whole process, so whatever one test stores here is still
// there for the next unless it is removed.
platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

// Builds the stored form of a list of positions, to compare with what the outline remembers. A
// position is the child index at each level below the root, so {} is the root itself, {2} its
// third child and {2, 1} the second entry inside that one.
QVariantList paths(std::initializer_list<IndexPath> list) {
    QVariantList out;
    for (const IndexPath& p : list)
        out.append(index_path_to_variant(p));
    return out;
}

// Takes the place of the user-facing alerts for as long as the object lives, so it has to exist
// before the step that should fail. The destructor sets no presenter at all and does not bring an
// earlier one back, so two of these must not overlap.
struct RecordingAlerts : PresetsAlerts {
    RecordingAlerts() { PresetsAlerts::set_presenter(this); }
    ~RecordingAlerts() override { PresetsAlerts::set_presenter(nullptr); }
    void export_failed(const QString& p, const QString&) override { exports.append(p); }
    QStringList exports;
};

// Stands in for the chain editor and only counts how often it is told to rebuild, and on which
// thread.
struct CountingChain : VantlerletController::ChainEditor {
    void chain_did_update() override {
        ++rebuilds;
        // And-ing with the old value makes the flag stick: one call from a worker leaves it false,
        // even if later calls come from the main thread.
        on_main = on_main && QThread::currentThread() == qApp->thread();
    }
    // A plain int is enough because the rebuilds are expected on the main thread, the same thread
    // that reads it.
    int rebuilds = 0;
    bool on_main = true;
};

// Runs the real store, layout and coordinator on a temporary folder. The store, the preset tree
// and the document belong to the fixture and outlive stop(), so stop() followed by start() acts as
// a restart of the program on the same data.
class Sidebar : public ::testing::Test {
protected:
    void SetUp() override {
        // Keys left by an earlier test would make start() reopen rows or select an entry, and the
        // tests count on starting with nothing selected and only the root open.
        for (const QString& key : {Constants::VTVantlerletOutlineViewExpandedItems,
                                   Constants::VTVantlerletOutlineViewSelectedItem,
                                   Constants::VTVantlerletChainHiddenItems})
            defaults().remove_object(key);
        // The undo manager is shared between tests too. It is emptied before the tree is built,
        // and DoubleClickOpensTheSheetForTheRow later expects nothing to undo, so filling the tree
        // below must register no undo step.
        UndoManager::undo_manager().remove_all_actions();
        ASSERT_TRUE(dir_.isValid());
        // The store gets its folder only after the check above, since without a valid temporary
        // folder it would have nowhere of its own to write.
        store_ = std::make_unique<VantlerletPersistenceStore>(dir_.path());
        store_->initialize();
        root_ = store_->root_vantlerlet_group();
        // root: A, B, G [G1, G2], E [], C
        a_ = preset("A");
        // B has an icon other than the default, so a test can see whether an edit to its chain or
        // name leaves the icon alone.
        b_ = preset("B", QStringLiteral("imageItem"));
        g_ = VantlerletGroup::create(QStringLiteral("G"), {preset("G1"), preset("G2")});
        e_ = VantlerletGroup::create(QStringLiteral("E"), {}, nullptr,
                                     QStringLiteral("music_group"));
        c_ = preset("C");
        // Whatever initialize() put under the root is dropped first, so the positions are fixed: A
        // is 0, B 1, G 2, E 3 and C 4. Tests compare stored paths with these numbers.
        root_->set_vantlerlets({});
        for (const Ptr& entry : {Ptr(a_), Ptr(b_), Ptr(g_), Ptr(e_), Ptr(c_)})
            root_->add_existing_child(entry);
        // Removed once more now that the tree is built, so that nothing recorded on the way there
        // reaches start().
        defaults().remove_object(Constants::VTVantlerletOutlineViewExpandedItems);
        // Registered before start(), so a selection restored during start-up is recorded as well.
        // The sender is the selected entry, or null when the selection was cleared.
        platform::NotificationCenter::default_center().add_observer(
            this, VantlerletsOutlineViewController::VantlerletSelectedNotification,
            [this](const platform::Notification& n) { announced_.append(n.sender()); });
        start();
    }

    // The observer goes first, so nothing posted while the sidebar is taken down reaches this
    // object. The undo steps are dropped while the store and the tree still exist, because the
    // fixture's members are destroyed only after TearDown.
    void TearDown() override {
        platform::NotificationCenter::default_center().remove_observer(this);
        stop();
        UndoManager::undo_manager().remove_all_actions();
    }

    // What the program does at start-up, in a window of its own.
    void start() {
        window_ = std::make_unique<QWidget>();
        window_->resize(230, 600);
        sidebar_ = std::make_unique<VantlerletsLayout>();
        QWidget* root = sidebar_->view();
        platform::set_frame(window_.get(), QRectF(0, 0, 230, 600));
        platform::add_subview(window_.get(), root);
        platform::set_frame(root, QRectF(0, 0, 230, 600));
        coordinator_ = std::make_unique<VantlerletController>();
        // The factory has to be in place before startup(). Ownership of the chain goes to the
        // caller of the factory and chain_ only looks at it, so the pointer must not be used after
        // stop(); the next start() sets a new one.
        coordinator_->set_chain_editor_factory([this] {
            auto chain = std::make_unique<CountingChain>();
            chain_ = chain.get();
            return chain;
        });
        coordinator_->startup(document_, *sidebar_, window_.get(), *store_);
        window_->show();
        // Lets the show event and the layout work that follows it happen, because the clicks below
        // are aimed at row rectangles read from the view.
        test_env::spin_events();
    }
    // Takes things down in the reverse order of start(). The coordinator was started on the
    // sidebar and the window, so it goes before them, and the window goes last because a QWidget
    // deletes the child widgets it still has.
    void stop() {
        coordinator_.reset();
        sidebar_.reset();
        window_.reset();
    }

    // This and the accessors after it dereference objects that exist only between start() and
    // stop().
    VantlerletsOutlineViewController& outline() { return *coordinator_->outline(); }
    VantlerletActionBarController& bar() { return *coordinator_->action_bar(); }
    VantlerletsOutlineView* view() { return sidebar_->vantlerlets_outline_view(); }
    // Looked up anew on each call, because moves, additions and undo shift rows and an index kept
    // from before may point at another entry.
    QModelIndex index(const Ptr& entry) { return outline().model()->index_for(entry.get()); }
    // The entry must be visible: for a row inside a collapsed group the view has no rectangle, so
    // there is no useful point to click.
    QPoint center(const Ptr& entry) { return view()->visualRect(index(entry)).center(); }
    void click(const Ptr& entry) {
        // An item view takes its mouse events on the viewport, and visualRect() answers in the
        // viewport's coordinates, so the event goes there and not to the view itself.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, center(entry));
    }
    void expand(const Ptr& group) { view()->expand(index(group)); }
    QStringList names(const VantlerletGroupPtr& group) {
        QStringList out;
        for (const Ptr& child : group->vantlerlets())
            out.append(child->name());
        return out;
    }
    QString undo_name() {
        test_env::spin_events(); // the event's group closes
        return UndoManager::undo_manager().undo_action_name();
    }
    void undo() {
        // Closes the group of the current event first, so the edit just made is a step of its own
        // and is the one undone.
        test_env::spin_events();
        UndoManager::undo_manager().undo();
    }
    // Waits up to two seconds and gives null if no picker opened in that time. Where a sheet is
    // expected to stay away, the tests ask open_picker() directly instead of waiting here.
    NameWithIconPicker* sheet() {
        test_env::spin_until([] { return NameWithIconPicker::open_picker() != nullptr; }, 2000);
        return NameWithIconPicker::open_picker();
    }
    // Answers the open sheet with a real click, then waits until it is gone, so that a following
    // sheet() cannot return the one just answered.
    void end_sheet(bool ok) {
        NameWithIconPickerLayout* s = sheet()->sheet_layout();
        QTest::mouseClick(ok ? s->confirm_button() : s->cancel_button(), Qt::LeftButton);
        test_env::spin_until([] { return NameWithIconPicker::open_picker() == nullptr; }, 2000);
    }
    // The presets file once every save asked for is written.
    QByteArray presets_file() {
        store_->write_pending_save();
        QFile f(store_->vantlerlets_file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before the store and therefore destroyed after it, so the folder is still there
    // while the store goes away.
    QTemporaryDir dir_;
    std::unique_ptr<VantlerletPersistenceStore> store_;
    VantlerletGroupPtr root_;
    VantlerletItemPtr a_, b_, c_;
    VantlerletGroupPtr g_, e_;
    // Outlives the coordinator, so its selection survives stop(). A restart test has to clear it
    // by hand to see what start() sets.
    Document document_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VantlerletsLayout> sidebar_;
    std::unique_ptr<VantlerletController> coordinator_;
    CountingChain* chain_ = nullptr;
    // Raw senders in order of arrival, used for comparison only and never dereferenced.
    QList<QObject*> announced_;
};

// Rows ---------------------------------------------------------------------------------------

TEST_F(Sidebar, RowsShowTheTreeUnderOneRootRow) {
    VantlerletsOutlineModel* model = outline().model();
    // The model has a single top-level row, the root group, and the five entries hang below it as
    // its children.
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(model->entry(root), root_);
    EXPECT_TRUE(view()->isExpanded(root));
    EXPECT_EQ(model->rowCount(root), 5);

    // One expected row of each kind: the root, a preset, a filled group and an empty group. The
    // root is a group as well, yet it has the plain multiplier, no image and cannot be selected.
    struct Row {
        Ptr entry;
        bool expandable;
        double multiplier;
        bool selectable;
        bool image;
    };
    for (const Row& row : {Row{root_, true, 1.0, false, false}, Row{a_, false, 1.0, true, true},
                           Row{g_, true, 1.7, true, true}, Row{e_, true, 1.7, true, true}}) {
        SCOPED_TRACE(row.entry->name().toStdString());
        const QModelIndex i = index(row.entry);
        EXPECT_EQ(model->hasChildren(i), row.expandable) << "an empty group shows a triangle too";
        EXPECT_EQ(i.data(ImageAndTextCell::ImageSizeMultiplierRole).toDouble(), row.multiplier);
        // The flag test is turned into a bool because the masked flags would not compare with true
        // directly.
        EXPECT_EQ(bool(model->flags(i) & Qt::ItemIsSelectable), row.selectable);
        EXPECT_EQ(!ImageAndTextCell::image(i).isNull(), row.image);
        EXPECT_EQ(view()->visualRect(i).height(), Constants::VANTLERLETS_ROW_HEIGHT);
        EXPECT_EQ(i.data().toString(), row.entry->name());
    }
    EXPECT_EQ(model->rowCount(index(a_)), 0);
    EXPECT_FALSE(view()->isExpanded(index(g_))) << "nothing remembered: only the root is open";
}

// The tree's title row reads (4.5:1) on the view's ground in the light and the dark look, and takes
// the new look's colour when the desktop's colour scheme changes while the program runs.
TEST_F(Sidebar, TheTitleRowReadsInEitherLook) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xea));
    // The application's own palette serves as the light look. Because it also comes last in the
    // list, the loop puts it back for the tests that follow, and the check inside is an EXPECT so
    // that a failure does not skip that.
    const QPalette light = QApplication::palette();
    for (const QPalette& look : {light, dark, light}) {
        QApplication::setPalette(look);
        test_env::spin_events();
        const QImage shot = view()->viewport()->grab().toImage();
        // The grabbed image is in device pixels and visualRect() in logical ones, so positions are
        // multiplied by the ratio: at 2.0, logical x 100 is read at pixel 200.
        const qreal scale = shot.devicePixelRatio();
        const QRect row = view()->visualRect(index(root_));
        // The ground is sampled two pixels in from the right end, on the row's top line, where the
        // title does not reach.
        const QColor ground =
            shot.pixelColor(int((row.right() - 2) * scale), int(row.top() * scale));
        // The strongest ink of the bold title against the ground.
        double strongest = 1;
        // Glyph edges are blended with the ground and have less contrast than the solid strokes,
        // so the maximum over the row is what counts. It starts at 1, the contrast of two equal
        // colours.
        for (int y = int(row.top() * scale); y < int(row.bottom() * scale); ++y)
            for (int x = int(row.left() * scale); x < int(row.right() * scale); ++x)
                strongest = std::max(strongest, look::contrast(shot.pixelColor(x, y), ground));
        EXPECT_GE(strongest, 4.5) << "on " << ground.name().toStdString();
    }
}

TEST(ImageAndTextCell, Geometry) {
    const QRectF frame(0, 0, 200, 38);
    // The image keeps its left edge at 13 and is centred in height: (38 − 16) / 2 = 11.
    EXPECT_EQ(ImageAndTextCell::image_rect_for_frame(frame, {16, 16}, 1.0), QRectF(13, 11, 16, 16));
    // The multiplier scales both sides, 16 × 1.7 = 27.2. Plain centring would give a y of 5.4, and
    // the cell is expected to put the image at 6.
    EXPECT_EQ(ImageAndTextCell::image_rect_for_frame(frame, {16, 16}, 1.7),
              QRectF(13, 6, 27.2, 27.2));
    // Rows and images grown with a larger desktop font keep the images where they were.
    EXPECT_EQ(ImageAndTextCell::image_rect_for_frame(QRectF(0, 0, 200, 60), {16, 16}, 1.0),
              QRectF(13, 22, 16, 16));
    EXPECT_EQ(ImageAndTextCell::image_rect_for_frame(QRectF(0, 0, 200, 76), {32, 32}, 1.0),
              QRectF(13, 22, 32, 32));
    const QRectF grown_group =
        ImageAndTextCell::image_rect_for_frame(QRectF(0, 0, 200, 76), {32, 32}, 1.7);
    // Frame and image are twice those of the 1.7 case above, and so is the expected y, 6 × 2 = 12.
    // Centring the 54.4 high image afresh in 76 would give 10.8 and shift it relative to the row.
    EXPECT_DOUBLE_EQ(grown_group.y(), 12);
    // The text starts after the scaled image, not the original one: 27.2 + 5 = 32.2. Without an
    // image, as in the next check, the frame comes back unchanged.
    EXPECT_DOUBLE_EQ(ImageAndTextCell::text_frame_for_frame(frame, {16, 16}, 1.7).x(), 32.2);
    EXPECT_EQ(ImageAndTextCell::text_frame_for_frame(frame, {}, 1.0), frame);
    // Insets the frame by 10 on the left, 3 in width and 2 above and below. With a 16 wide image
    // the title moves right and narrows by those 16: x 10 + 16 = 26, width 197 − 16 = 181.
    EXPECT_EQ(ImageAndTextCell::title_rect_for_bounds(frame, {}), QRectF(10, 2, 197, 34));
    EXPECT_EQ(ImageAndTextCell::title_rect_for_bounds(frame, {16, 16}), QRectF(26, 2, 181, 34));
    // A text height of 16 gives a frame 18 high, centred at (38 − 18) / 2 = 10. In the 10 high
    // frame below, the same sum is (10 − 18) / 2 = −4.
    EXPECT_EQ(VTImageAndTextCell::vertically_centered_frame_for_frame(frame, 16),
              QRectF(13, 10, 200, 18));
    // Lower than the text: the frame grows equally above and below.
    EXPECT_EQ(VTImageAndTextCell::vertically_centered_frame_for_frame(QRectF(0, 0, 50, 10), 16),
              QRectF(13, -4, 50, 18));
}

// Selection ----------------------------------------------------------------------------------

TEST_F(Sidebar, ClickingSelectsRecordsAndAnnounces) {
    click(b_);
    EXPECT_EQ(document_.selected_vantlerlet(), b_);
    ASSERT_FALSE(announced_.isEmpty());
    EXPECT_EQ(announced_.last(), b_.get());
    // The selection is remembered by position, not by name: B is the root's second child, hence
    // {1}.
    EXPECT_EQ(defaults().object_for_key(Constants::VTVantlerletOutlineViewSelectedItem),
              index_path_to_variant({1}));
    // The selected group is the parent of a selected preset, a selected group itself, or the root
    // when nothing is selected. New entries go to that group, so the checks further down walk
    // through the three cases.
    EXPECT_EQ(outline().selected_vantlerlet_group(), root_);
    EXPECT_TRUE(sidebar_->remove_button()->isEnabled());

    const int before = announced_.size();
    click(root_);
    EXPECT_EQ(outline().selected_vantlerlet(), b_) << "the root row cannot be selected";
    EXPECT_EQ(announced_.size(), before);

    click(g_);
    EXPECT_EQ(announced_.last(), g_.get());
    EXPECT_EQ(outline().selected_vantlerlet_group(), g_);
    // G2 can be clicked only once its group is open, since a hidden row has no place in the view.
    expand(g_);
    click(g_->vantlerlet_at_index(1));
    EXPECT_EQ(outline().selected_vantlerlet_group(), g_);

    // Below the last row.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                      QPoint(50, view()->viewport()->height() - 3));
    EXPECT_EQ(document_.selected_vantlerlet(), nullptr);
    EXPECT_EQ(announced_.last(), nullptr);
    // The stored value is removed outright. An empty path would not do, because that is how the
    // root row is written.
    EXPECT_FALSE(defaults().has_stored_value(Constants::VTVantlerletOutlineViewSelectedItem));
    EXPECT_FALSE(sidebar_->remove_button()->isEnabled());
    EXPECT_EQ(outline().selected_vantlerlet_group(), root_);
}

TEST_F(Sidebar, SelectingAHiddenRowDoesNothing) {
    click(a_);
    const int before = announced_.size();
    // The request is dropped as a whole: A stays selected and nobody is told of a change.
    outline().select_item(g_->vantlerlet_at_index(0)); // inside a collapsed group, no parent given
    EXPECT_EQ(outline().selected_vantlerlet(), a_);
    EXPECT_EQ(announced_.size(), before);
    // With the parent given, the group is opened first, and the row then exists to be selected.
    outline().select_item(g_->vantlerlet_at_index(0), g_);
    EXPECT_TRUE(view()->isExpanded(index(g_)));
    EXPECT_EQ(outline().selected_vantlerlet(), g_->vantlerlet_at_index(0));
}

TEST_F(Sidebar, TheOutlineIsDisabledWhileProgressRuns) {
    platform::NotificationCenter::default_center().post(
        ProgressController::ProgressStartedNotification);
    EXPECT_FALSE(view()->isEnabled());
    // Qt gives no mouse input to a disabled widget, so the click must leave the selection empty.
    // The same click succeeds after the progress has ended, which shows that the disabling was the
    // cause.
    click(a_);
    EXPECT_EQ(outline().selected_vantlerlet(), nullptr);
    platform::NotificationCenter::default_center().post(
        ProgressController::ProgressEndedNotification);
    EXPECT_TRUE(view()->isEnabled());
    click(a_);
    EXPECT_EQ(outline().selected_vantlerlet(), a_);
}

// The chain ----------------------------------------------------------------------------------

TEST_F(Sidebar, ChainChangesAreWrittenIntoTheSelectedPreset) {
    click(b_);
    // Counted before the chain is posted, so the wait at the end is for a write made after this
    // point.
    const int writes = store_->presets_file_writes();
    VantlerActionList chain{std::make_shared<SampleAction>(), std::make_shared<SampleAction>()};
    platform::NotificationCenter::default_center().post(
        VantlerletController::ChainDidUpdateNotification, QVariant::fromValue(chain));
    // The list holds shared pointers, which compare by address, so equality here means the same
    // action objects in the same order.
    EXPECT_EQ(b_->actions(), chain) << "the very list, not copies";
    EXPECT_EQ(b_->icon_name(), QStringLiteral("imageItem"));
    // The preset is changed in place: the object in the tree is still B and not a replacement, so
    // pointers held elsewhere stay good.
    EXPECT_EQ(root_->vantlerlet_at_index(1), b_);
    // Saving is deferred. Right after the change a save is only pending, and the file is written
    // later, while the event loop runs.
    EXPECT_TRUE(store_->save_pending());
    EXPECT_TRUE(test_env::spin_until([&] { return store_->presets_file_writes() > writes; }));

    // From the background queue: handed to the main thread.
    VantlerActionList later{std::make_shared<SampleAction>()};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        platform::NotificationCenter::default_center().post(
            VantlerletController::ChainDidUpdateNotification, QVariant::fromValue(later));
        done = true;
    });
    // The main thread keeps its loop running until the worker is through. Calling join() at once
    // would hang the test if the post ever waited for the main thread.
    EXPECT_TRUE(test_env::spin_until([&] { return done.load(); }));
    worker.join();
    test_env::spin_events(); // handed over without waiting
    EXPECT_EQ(b_->actions(), later);

    // A group is now selected, so a new chain has no preset to go to; in particular it must not
    // land in B, the preset selected before.
    click(g_);
    const VantlerActionList kept = b_->actions();
    platform::NotificationCenter::default_center().post(
        VantlerletController::ChainDidUpdateNotification, QVariant::fromValue(chain));
    EXPECT_EQ(b_->actions(), kept) << "a group takes no chain";
}

// A chain made again for files added or removed has the preset's own actions: the preset is
// left as it is and nothing is written.
TEST_F(Sidebar, AChainMadeAgainForFilesLeavesThePresetAsItIs) {
    click(b_);
    // What the selection itself asked to be written is written first.
    ASSERT_TRUE(store_->write_pending_save());
    const VantlerActionList kept = b_->actions();
    const int writes = store_->presets_file_writes();
    VantlerActionList chain{std::make_shared<SampleAction>()};
    // Same notification as for an edited chain, and only the extra key tells the two apart. A post
    // from the main thread is handled before it returns, so the checks can follow directly.
    platform::NotificationCenter::default_center().post(
        VantlerletController::ChainDidUpdateNotification, QVariant::fromValue(chain),
        {{notification_names::ChainDidUpdateForFilesKey, true}});
    EXPECT_EQ(b_->actions(), kept);
    EXPECT_FALSE(store_->save_pending());
    EXPECT_EQ(store_->presets_file_writes(), writes);
}

TEST_F(Sidebar, FileChangesRebuildTheChainOnTheMainThread) {
    ASSERT_NE(chain_, nullptr);
    VTFileRepository repository;
    // One change is told from the main thread and one from a worker. The final count of exactly 2
    // also says that start() itself caused no rebuild.
    coordinator_->filesWereRemoved(repository);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        coordinator_->filesWereAdded(repository);
        done = true;
    });
    EXPECT_TRUE(test_env::spin_until([&] { return done.load(); }));
    worker.join();
    test_env::spin_events(); // handed over without waiting
    EXPECT_EQ(chain_->rebuilds, 2);
    EXPECT_TRUE(chain_->on_main);
}

// The batch and the adding of files run on a worker, which never stands still until the main
// thread is free: the sidebar takes what they tell over to the main thread.
TEST_F(Sidebar, WorkersHandTheirNewsOverWithoutWaitingForTheMainThread) {
    click(b_);
    VTFileRepository repository;
    const VantlerActionList chain{std::make_shared<SampleAction>()};
    // Taken after the click, so anything the selection did to the count does not matter.
    const int rebuilds = chain_->rebuilds;
    // Returns a callable that holds copies of the name and the object, since it runs later, after
    // the arguments given here are gone.
    const auto post = [](const QString& name, const QVariant& object = QVariant()) {
        return
            [name, object] { platform::NotificationCenter::default_center().post(name, object); };
    };
    // The call is what the worker does, and done tells whether its effect has reached the sidebar.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"files added", [&] { coordinator_->filesWereAdded(repository); },
         [&] { return chain_->rebuilds == rebuilds + 1 && chain_->on_main; }},
        {"a new chain",
         post(VantlerletController::ChainDidUpdateNotification, QVariant::fromValue(chain)),
         [&] { return b_->actions() == chain; }},
        {"progress started", post(ProgressController::ProgressStartedNotification),
         [&] { return !view()->isEnabled(); }},
        {"progress ended", post(ProgressController::ProgressEndedNotification),
         [&] { return view()->isEnabled(); }},
    };
    // The order of the cases matters. The progress start disables the view and the end enables it
    // again; the last check would mean nothing without the one before it.
    for (const Case& c : cases) {
        EXPECT_TRUE(test_env::returns_without_main_loop(c.call)) << c.name;
        EXPECT_TRUE(c.done()) << c.name;
    }
}

// Editing ------------------------------------------------------------------------------------

TEST_F(Sidebar, InlineRenameIsOneUndoableEdit) {
    click(a_);
    view()->edit(index(a_));
    // The inline editor is reached as the widget with the focus, the way typed keys find it. The
    // cast gives null if no line edit opened.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Typing then replaces the old name and is not inserted into it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    test_env::spin_events();
    EXPECT_EQ(a_->name(), QStringLiteral("Renamed"));
    EXPECT_TRUE(presets_file().contains("Renamed"));
    EXPECT_EQ(undo_name(), QStringLiteral("Edit"));
    EXPECT_EQ(index(a_).data().toString(), QStringLiteral("Renamed"));
    // Read after the rename and before the undo, so the later comparison covers the undo.
    const int announced = announced_.size();
    undo();
    EXPECT_EQ(a_->name(), QStringLiteral("A"));
    EXPECT_FALSE(presets_file().contains("Renamed"));
    EXPECT_EQ(announced_.size(), announced) << "renaming announces no selection";

    // Escape discards what was typed.
    view()->edit(index(a_));
    // Fetched again because the first editor belonged to an edit that is already finished.
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("zzz"));
    QTest::keyClick(editor, Qt::Key_Escape);
    test_env::spin_events();
    EXPECT_EQ(a_->name(), QStringLiteral("A"));
}

TEST_F(Sidebar, DoubleClickOpensTheSheetForTheRow) {
    // The first icon shows which list is offered, as groups and presets each have their own.
    struct Case {
        Ptr entry;
        const char* title;
        const char* first_icon;
    };
    for (const Case& c :
         {Case{g_, "Edit Group", "cube_group"}, Case{b_, "Edit Vantlerlet", "cubeItem"}}) {
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, center(c.entry));
        NameWithIconPicker* picker = sheet();
        ASSERT_NE(picker, nullptr);
        NameWithIconPickerLayout* s = picker->sheet_layout();
        EXPECT_EQ(s->title_label()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(s->name_field()->text(), c.entry->name());
        EXPECT_EQ(s->icon_pop_up_button()->count(), 5);
        EXPECT_EQ(s->icon_pop_up_button()->itemData(0).toString(), QString::fromUtf8(c.first_icon));
        // The entry's present icon is preselected, so confirming without touching the pop-up would
        // keep it.
        EXPECT_EQ(s->icon_pop_up_button()->currentData().toString(), c.entry->icon_name());
        EXPECT_EQ(s->icon_pop_up_button()->itemText(4), QStringLiteral("Generic"));
        // Cancelled on each round, so the next double click starts with no sheet open, and so the
        // check after the loop can expect an empty undo list.
        end_sheet(false);
    }
    EXPECT_EQ(UndoManager::undo_manager().can_undo(), false) << "Cancel changes nothing";
    const int announced = announced_.size();
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, center(root_));
    // Asked directly, since sheet() would spend its full two seconds waiting for a picker that
    // must not come.
    EXPECT_EQ(NameWithIconPicker::open_picker(), nullptr) << "nothing for the root row";
    EXPECT_EQ(announced_.size(), announced);
}

TEST_F(Sidebar, TheSheetChangesNameAndIconAsOneStep) {
    click(b_);
    // Edits the selected entry; the sender is not needed and is passed as null.
    coordinator_->edit_single(nullptr);
    NameWithIconPickerLayout* s = sheet()->sheet_layout();
    s->name_field()->setText(QStringLiteral("Pictures"));
    s->icon_pop_up_button()->setCurrentIndex(3);
    end_sheet(true);
    EXPECT_EQ(b_->name(), QStringLiteral("Pictures"));
    EXPECT_EQ(b_->icon_name(), QStringLiteral("musicItem"));
    EXPECT_EQ(undo_name(), QStringLiteral("Edit"));
    // A single undo brings back both the name and the icon, which shows that the sheet's answer
    // was recorded as one step.
    undo();
    EXPECT_EQ(b_->name(), QStringLiteral("B"));
    EXPECT_EQ(b_->icon_name(), QStringLiteral("imageItem"));
}

TEST(NameWithIconPicker, ReturnCodesAndConfirmingAnIconThatIsNotOffered) {
    EXPECT_EQ(NameWithIconPicker::return_code_for(QDialog::Accepted),
              NameWithIconPicker::CONFIRM_PRESSED);
    EXPECT_EQ(NameWithIconPicker::return_code_for(QDialog::Rejected),
              NameWithIconPicker::CANCEL_PRESSED);

    QWidget window;
    window.show();
    NameWithIconPicker::Options options;
    options.title = QStringLiteral("Edit Vantlerlet");
    options.name = QStringLiteral("Imported");
    // An icon that is not in the offered list, as an imported preset may have. Confirming must
    // hand it back unchanged and not swap it for one of the offered icons.
    options.icon_name = QStringLiteral("someone_elses_icon");
    options.available_icons = VantlerletAvailableIcons::vantlerlet_item_available_icons();
    options.window = &window;
    // Return with the entry's own icon, a chosen one, or no icons offered at all; closing the
    // window is a cancel, never a confirmation.
    struct Case {
        const char* name;
        QList<IconRecord> icons;
        int choose; // the pop-up's item to choose first, -1 for none
        bool close;
        // The expected calls of the callback, one "name icon" string for each. An empty list means
        // it must not be called, and a second call would show up as an extra string.
        QStringList answers;
    };
    const Case cases[] = {
        {"own icon", options.available_icons, -1, false, {"Imported someone_elses_icon"}},
        {"chosen icon", options.available_icons, 3, false, {"Imported musicItem"}},
        {"none offered", {}, -1, false, {"Imported someone_elses_icon"}},
        {"closed", options.available_icons, -1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.available_icons = c.icons;
        QStringList answers;
        // Nothing here deletes the picker, which is expected to delete itself after it has been
        // answered. The QPointer turns null when that happens.
        auto* picker = new NameWithIconPicker(options);
        QPointer<NameWithIconPicker> alive(picker);
        picker->prompt([&](const QString& name, const QString& icon) {
            answers.append(name + QLatin1Char(' ') + icon);
        });
        NameWithIconPickerLayout* s = picker->sheet_layout();
        // The pop-up has nothing selected because the entry's icon is not among its items, yet the
        // sheet can be confirmed all the same.
        EXPECT_EQ(s->icon_pop_up_button()->currentIndex(), -1);
        EXPECT_TRUE(s->confirm_button()->isEnabled());
        if (c.choose >= 0)
            s->icon_pop_up_button()->setCurrentIndex(c.choose);
        if (c.close)
            s->close();
        else
            QTest::keyClick(s->name_field(), Qt::Key_Return);
        EXPECT_TRUE(test_env::spin_until([&] {
            // Plain event processing does not carry out a deleteLater() requested at this loop
            // level, so the deferred deletions are sent explicitly. Otherwise the wait could run
            // out with the picker still alive.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull();
        }));
        // Compared only after the picker is gone, so an answer given while it closes is counted
        // too.
        EXPECT_EQ(answers, c.answers);
    }
}

// Adding, removing, duplicating --------------------------------------------------------------

TEST_F(Sidebar, NewEntriesGoToTheEndOfTheTargetGroup) {
    // Nothing selected: the root group.
    coordinator_->add_vantlerlet();
    EXPECT_EQ(sheet()->sheet_layout()->title_label()->text(), QStringLiteral("New Vantlerlet"));
    EXPECT_EQ(sheet()->sheet_layout()->name_field()->text(), QStringLiteral("New Vantlerlet"));
    sheet()->sheet_layout()->name_field()->setText(QStringLiteral("Fresh"));
    end_sheet(true);
    // The new entry is found by its place at the end of the root, the target when nothing is
    // selected.
    const Ptr fresh = root_->last_vantlerlet();
    ASSERT_EQ(fresh->name(), QStringLiteral("Fresh"));
    // fresh keeps the item alive while the chain is looked at; the pointer made by the cast is
    // gone at the end of this line.
    const auto& chain = std::static_pointer_cast<VantlerletItem>(fresh)->actions();
    ASSERT_EQ(chain.size(), 1);
    EXPECT_NE(dynamic_cast<FindReplaceAction*>(chain.first().get()), nullptr);
    EXPECT_EQ(outline().selected_vantlerlet(), fresh);
    EXPECT_EQ(announced_.last(), fresh.get());
    EXPECT_EQ(undo_name(), QStringLiteral("Add Vantlerlet"));

    // A preset in a collapsed group selected: the end of that group, which opens.
    outline().select_item(g_->vantlerlet_at_index(0), g_);
    // Closing the group hides the selected row but keeps G as the target, so adding has to open it
    // again to show the new entry.
    view()->collapse(index(g_));
    coordinator_->add_vantlerlet_group();
    EXPECT_EQ(sheet()->sheet_layout()->title_label()->text(), QStringLiteral("New Group"));
    end_sheet(true);
    ASSERT_EQ(names(g_), (QStringList{"G1", "G2", "New Group"}));
    EXPECT_TRUE(g_->last_vantlerlet()->group());
    EXPECT_TRUE(view()->isExpanded(index(g_)));
    EXPECT_EQ(outline().selected_vantlerlet(), g_->last_vantlerlet());
    // Adding a group is listed under the same undo name as adding a preset.
    EXPECT_EQ(undo_name(), QStringLiteral("Add Vantlerlet"));

    // Cancelled: nothing changes.
    const QByteArray file = presets_file();
    // The file was read before the sheet opened, with earlier saves written out, so any difference
    // afterwards could only come from the cancelled sheet.
    coordinator_->add_vantlerlet();
    end_sheet(false);
    EXPECT_EQ(names(g_).size(), 3);
    EXPECT_EQ(presets_file(), file);
}

TEST_F(Sidebar, RemoveAndUndo) {
    click(b_);
    QTest::mouseClick(sidebar_->remove_button(), Qt::LeftButton);
    EXPECT_EQ(names(root_), (QStringList{"A", "G", "E", "C"}));
    // B stood at position 1 and G moves up into it, so G is selected and announced.
    EXPECT_EQ(outline().selected_vantlerlet(), g_) << "the row keeps the selection";
    EXPECT_EQ(announced_.last(), g_.get());
    EXPECT_EQ(undo_name(), QStringLiteral("Remove"));
    undo();
    EXPECT_EQ(names(root_), (QStringList{"A", "B", "G", "E", "C"}));

    // The last row: the root group's last child takes the selection.
    click(c_);
    QTest::mouseClick(sidebar_->remove_button(), Qt::LeftButton);
    // C was at position 4, which no longer exists with four entries left, so the selection falls
    // back to E, the new last child.
    EXPECT_EQ(outline().selected_vantlerlet(), e_);

    // Undoing the addition of the selected entry: the entry now at its row is announced.
    click(a_);
    coordinator_->add_vantlerlet();
    end_sheet(true);
    const Ptr added = root_->last_vantlerlet();
    ASSERT_EQ(outline().selected_vantlerlet(), added);
    undo();
    // The added entry was at position 5. With five entries left nothing stands there, and unlike
    // the removal above an undo does not fall back to the last child: the selection, the document
    // and the announcement are all empty.
    EXPECT_EQ(outline().selected_vantlerlet(), nullptr);
    EXPECT_EQ(document_.selected_vantlerlet(), nullptr);
    EXPECT_EQ(announced_.last(), nullptr);
}

TEST_F(Sidebar, Duplicate) {
    coordinator_->duplicate_vantlerlet(nullptr);
    // Closes the event's undo group, if one was opened, so that can_undo() would see a step made
    // by mistake.
    test_env::spin_events();
    EXPECT_FALSE(UndoManager::undo_manager().can_undo()) << "nothing selected: nothing happens";
    EXPECT_EQ(root_->number_of_vantlerlets(), 5);

    expand(g_);
    click(g_->vantlerlet_at_index(0));
    coordinator_->duplicate_vantlerlet(nullptr);
    // The copy goes to the end of the same group and keeps its name. The selection stays on the
    // original, as the check below shows by position.
    EXPECT_EQ(names(g_), (QStringList{"G1", "G2", "G1"}));
    EXPECT_EQ(undo_name(), QStringLiteral("Duplicate Vantlerlet"));
    EXPECT_EQ(outline().selected_vantlerlet(), g_->vantlerlet_at_index(0));
    undo();
    EXPECT_EQ(names(g_), (QStringList{"G1", "G2"}));
}

TEST_F(Sidebar, MenuItemsFollowTheSelection) {
    // The items are told apart by their tags alone. The last one gets no tag and stands for a
    // command that does not depend on the selection, so it is enabled in each case.
    QAction edit, duplicate, export_one, import;
    platform::set_menu_item_tag(&edit, Constants::EditVantlerletMenuItem);
    platform::set_menu_item_tag(&duplicate, Constants::DuplicateVantlerlet);
    platform::set_menu_item_tag(&export_one, Constants::ExportSingleVantlerletMenuItem);
    struct Case {
        Ptr selected;
        bool enabled;
        const char* edit;
        const char* duplicate;
        const char* export_one;
    };
    // A name with characters that mean something elsewhere: & marks a shortcut letter in Qt menus,
    // and % starts a placeholder in format strings. It must appear in the titles exactly as typed.
    const auto odd = preset(QStringLiteral("100% & %@"));
    root_->add_child(odd);
    for (const Case& c :
         {Case{nullptr, false, "Edit Vantlerlet…", "Duplicate Vantlerlet", "Export Vantlerlet…"},
          Case{b_, true, "Edit “B”…", "Duplicate “B”", "Export “B” Vantlerlet…"},
          Case{g_, true, "Edit “G”…", "Duplicate “G”", "Export “G” Group…"},
          Case{odd, true, "Edit “100% & %@”…", "Duplicate “100% & %@”",
               "Export “100% & %@” Vantlerlet…"}}) {
        if (c.selected)
            click(c.selected);
        else
            view()->selectionModel()->clearSelection();
        // Validation answers whether the item is enabled and also writes its title for the present
        // selection, so the titles are read only after these calls.
        EXPECT_EQ(coordinator_->validateMenuItem(&edit), c.enabled);
        EXPECT_EQ(coordinator_->validateMenuItem(&duplicate), c.enabled);
        EXPECT_EQ(coordinator_->validateMenuItem(&export_one), c.enabled);
        EXPECT_TRUE(coordinator_->validateMenuItem(&import));
        EXPECT_EQ(platform::menu_item_title(&edit), QString::fromUtf8(c.edit));
        EXPECT_EQ(platform::menu_item_title(&duplicate), QString::fromUtf8(c.duplicate));
        EXPECT_EQ(platform::menu_item_title(&export_one), QString::fromUtf8(c.export_one));
    }
}

TEST_F(Sidebar, BarAndMenus) {
    struct Button {
        QToolButton* button;
        QRectF frame;
    };
    for (const Button& b : {Button{sidebar_->add_button(), {12, 6, 28, 18}},
                            Button{sidebar_->remove_button(), {45, 6, 18, 18}},
                            Button{sidebar_->action_button(), {70, 6, 28, 18}}})
        EXPECT_EQ(platform::frame(b.button), b.frame);
    // Leaves a strip 31 high for the bar: 600 − 31 = 569.
    EXPECT_EQ(platform::frame(sidebar_->get_view(QStringLiteral("vantlerlets_scroll_view"))),
              QRectF(0, 31, 230, 569));

    QMenu* action = sidebar_->add_action_menu();
    // Asking twice gives the same menu, so callers can fetch it freely without a second set of
    // items appearing.
    EXPECT_EQ(sidebar_->add_action_menu(), action);
    QStringList titles;
    QList<int> tags;
    for (QAction* item : action->actions()) {
        titles.append(item->isSeparator() ? QStringLiteral("-") : platform::menu_item_title(item));
        tags.append(platform::menu_item_tag(item));
    }
    EXPECT_EQ(titles, (QStringList{"Edit Vantlerlet…", "-", "Duplicate Vantlerlet",
                                   "Export All Vantlerlets…", "Export Vantlerlet…",
                                   "Import Vantlerlets…"}));
    // Lines up with the titles above: Edit has 5, Duplicate 8 and the single export 3. Items with
    // 0 are the separator and the two commands that work without a selection.
    EXPECT_EQ(tags, (QList<int>{5, 0, 8, 0, 3, 0}));

    QMenu* add = sidebar_->add_vantlerlet_menu();
    for (QAction* item : add->actions())
        EXPECT_FALSE(item->isEnabled()) << "no target yet";
    // The click is what gives the items their target, and with it they become enabled.
    QTest::mouseClick(sidebar_->add_button(), Qt::LeftButton);
    EXPECT_TRUE(test_env::spin_until([&] { return add->isVisible(); }));
    ASSERT_EQ(add->actions().size(), 2);
    EXPECT_EQ(platform::menu_item_target(add->actions().at(0)), &bar());
    EXPECT_TRUE(add->actions().at(1)->isEnabled());
    // Triggering the action from code does not close the menu, so it is hidden by hand before the
    // sheet is used.
    add->actions().at(1)->trigger();
    add->hide();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->sheet_layout()->title_label()->text(), QStringLiteral("New Group"));
    end_sheet(false);
}

// Moving -------------------------------------------------------------------------------------

class Moves : public Sidebar {
protected:
    // A drop as the outline proposes it: into `group` at `child_index`.
    bool drop(const Ptr& dragged, const Ptr& group, int child_index) {
        // An entry without drag data counts as refused. Otherwise the drop goes the way of a real
        // one: it is validated first and accepted only if a move was proposed.
        std::unique_ptr<QMimeData> data(view()->drag_data_for(index(dragged)));
        if (!data)
            return false;
        if (outline().validate_drop(data.get(), index(group), child_index) != Qt::MoveAction)
            return false;
        return outline().accept_drop(data.get(), index(group), child_index);
    }
};

TEST_F(Moves, WithinAGroup) {
    auto group = VantlerletGroup::create(QStringLiteral("Four"),
                                         {preset("A"), preset("B"), preset("C"), preset("D")});
    // The group has to be in the tree to have an index. It can stay closed, because drop() works
    // with indexes and not with points on the screen.
    root_->add_child(group);
    struct Case {
        int from;
        int to;
        QStringList result;
    };
    // The target index counts the rows as they are before the dragged one leaves. Moving A from 0
    // to 3 means the gap before D: without A the list is B C D, and A lands at 2, giving B C A D.
    // Moving 1 to 1 or 1 to 2 names the gaps on either side of B, so the order stays, and the drop
    // is still accepted.
    for (const Case& c : {Case{0, 3, {"B", "C", "A", "D"}}, Case{0, 4, {"B", "C", "D", "A"}},
                          Case{3, 1, {"A", "D", "B", "C"}}, Case{1, 1, {"A", "B", "C", "D"}},
                          Case{1, 2, {"A", "B", "C", "D"}}}) {
        // Refilled for each case, so one result does not become the starting order of the next.
        group->set_vantlerlets({});
        for (const char* n : {"A", "B", "C", "D"})
            group->add_existing_child(preset(QString::fromLatin1(n)));
        EXPECT_TRUE(drop(group->vantlerlet_at_index(c.from), group, c.to));
        EXPECT_EQ(names(group), c.result) << c.from << " to " << c.to;
        EXPECT_EQ(undo_name(), QStringLiteral("Move Vantlerlet"));
    }
}

TEST_F(Moves, DraggingIntoAGroupAndBackWithTheMouse) {
    click(a_);
    expand(g_);
    auto send_drag = [&](const Ptr& dragged, const QPoint& at) {
        // The events keep only a raw pointer to the data, so it has to live until the drop has
        // been delivered.
        std::unique_ptr<QMimeData> data(view()->drag_data_for(index(dragged)));
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        // As a drag arrives: it enters the outline, then moves over it.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &enter);
        QApplication::sendEvent(view()->viewport(), &move);
        const bool accepted = move.isAccepted();
        // As in a real drag, the drop is sent only when the move before it was accepted, so the
        // result also tells whether the place was refused.
        if (accepted) {
            QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
            QApplication::sendEvent(view()->viewport(), &dropped);
        }
        return accepted;
    };
    // Between G1 and G2.
    const QRect g2 = view()->visualRect(index(g_->vantlerlet_at_index(1)));
    // Two pixels below a row's top edge counts as the gap above that row, while its centre counts
    // as the row itself.
    ASSERT_TRUE(send_drag(a_, QPoint(g2.center().x(), g2.top() + 2)));
    EXPECT_EQ(names(g_), (QStringList{"G1", "A", "G2"}));
    EXPECT_EQ(a_->parent(), g_);
    EXPECT_EQ(outline().selected_vantlerlet(), a_) << "the dragged selection stays with it";
    // The positions of the names in the file show that the new order was saved and not only
    // displayed.
    EXPECT_TRUE(presets_file().indexOf("\"G1\"") < presets_file().indexOf("\"A\""));

    // Back above B, at the root's first place.
    const QRect b = view()->visualRect(index(b_));
    // B's rectangle was read after A had left the root, since B had moved up one row by then.
    ASSERT_TRUE(send_drag(a_, QPoint(b.center().x(), b.top() + 2)));
    EXPECT_EQ(names(root_), (QStringList{"A", "B", "G", "E", "C"}));
    EXPECT_EQ(names(g_), (QStringList{"G1", "G2"}));
    EXPECT_TRUE(view()->isExpanded(index(g_)));

    // Onto a row, and above the root row: refused.
    const QRect e = view()->visualRect(index(e_));
    // Refused even though E is a group and could hold B: with the mouse, a group takes an entry in
    // a gap between rows and not on its own row.
    EXPECT_FALSE(send_drag(b_, e.center()));
    const QRect r = view()->visualRect(index(root_));
    EXPECT_FALSE(send_drag(b_, QPoint(r.center().x(), r.top() + 1)));
    // A row that is not selected is dragged without being selected.
    ASSERT_TRUE(send_drag(c_, QPoint(b.center().x(), b.top() + 2)));
    // The rectangle used for this drop was read before A came back above B, so it now covers A's
    // row, and C goes in front of A. The selection must stay on A through it.
    EXPECT_EQ(outline().selected_vantlerlet(), a_);
    undo();
    EXPECT_EQ(names(root_), (QStringList{"A", "B", "G", "E", "C"}));
}

TEST_F(Moves, GroupsAndIdentity) {
    auto inner = VantlerletGroup::create(QStringLiteral("Inner"));
    g_->add_child(inner);
    EXPECT_FALSE(drop(g_, g_, 0)) << "not into itself";
    // Accepting this would make G a descendant of itself and cut the whole branch off from the
    // root.
    EXPECT_FALSE(drop(g_, inner, 0)) << "not into a group inside it";
    EXPECT_TRUE(drop(g_, e_, 0));
    EXPECT_EQ(g_->parent(), e_);
    // A moved group has its own undo name, different from that of a moved preset.
    EXPECT_EQ(undo_name(), QStringLiteral("Move Vantlerlet group"));
    undo();
    EXPECT_EQ(g_->parent(), root_);

    // Two presets with equal records: the dragged one moves.
    auto twin = std::static_pointer_cast<VantlerletItem>(a_->copy());
    // Given A's own chain, the copy has a record equal to A's, which the assertion below makes
    // sure of before the move is tried.
    twin->set_actions(a_->actions());
    g_->add_child(twin);
    ASSERT_TRUE(VantlerletGroup::records_equal(twin->to_h(), a_->to_h()));
    EXPECT_TRUE(drop(twin, root_, 5));
    // A search by record alone could have found A, the first match, and moved that one. Instead
    // the twin goes to position 5, the end of the five root entries, and A stays at 0.
    EXPECT_EQ(root_->vantlerlet_at_index(5), twin);
    EXPECT_EQ(root_->vantlerlet_at_index(0), a_);

    // Data from another program: a matching record moves that preset, anything else is refused.
    QMimeData foreign;
    // Only the preset's record as JSON text is supplied, so the match has to be made by content.
    foreign.setData(VantlerletsOutlineModel::MimeType,
                    QByteArray::fromStdString(b_->to_h().dump()));
    EXPECT_EQ(outline().validate_drop(&foreign, index(e_), 0), Qt::MoveAction);
    const QByteArray file = presets_file();
    for (const QByteArray& bytes :
         {QByteArray("{\"name\":\"nobody\"}"), QByteArray("not json"), QByteArray()}) {
        QMimeData other;
        other.setData(VantlerletsOutlineModel::MimeType, bytes);
        // The three payloads are valid JSON that matches no preset, text that is not JSON, and no
        // bytes at all. Each is refused both when the drop is proposed and when it is made.
        EXPECT_EQ(outline().validate_drop(&other, index(e_), 0), Qt::IgnoreAction);
        EXPECT_FALSE(outline().accept_drop(&other, index(e_), 0));
    }
    EXPECT_EQ(presets_file(), file);
}

// Export, import, state across starts ---------------------------------------------------------

TEST_F(Sidebar, ExportThenImport) {
    click(g_);
    coordinator_->export_single(nullptr);
    QFileDialog* panel = bar().open_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    const QString path = dir_.filePath(QStringLiteral("group.vantlerlets"));
    panel->selectFile(path);
    // QFileDialog makes accept() protected while QDialog has it public. Through the base pointer
    // it can be called, and being virtual it still runs the file dialog's version.
    static_cast<QDialog*>(panel)->accept();
    test_env::spin_events();
    ASSERT_TRUE(QFile::exists(path));

    // With B selected the target is its parent, the root, so the import is expected at the root's
    // end.
    click(b_);
    coordinator_->import(nullptr);
    panel = bar().open_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    panel->selectFile(path);
    static_cast<QDialog*>(panel)->accept();
    test_env::spin_events();
    // The imported group is added as a second G next to the first; equal names are not merged.
    EXPECT_EQ(names(root_), (QStringList{"A", "B", "G", "E", "C", "G"}));
    const auto imported = std::static_pointer_cast<VantlerletGroup>(root_->last_vantlerlet());
    EXPECT_EQ(names(imported), (QStringList{"G1", "G2"}));
    EXPECT_EQ(undo_name(), QStringLiteral("Import Vantlerlets"));
    undo();
    EXPECT_EQ(root_->number_of_vantlerlets(), 5);
}

TEST_F(Sidebar, FailedExportTellsTheUser) {
    RecordingAlerts alerts;
    // The folders in this path are never created, so writing there has to fail.
    const QString blocked = dir_.filePath(QStringLiteral("missing/folder/all.vantlerlets"));
    coordinator_->export_all(nullptr);
    QFileDialog* panel = bar().open_panel();
    ASSERT_NE(panel, nullptr);
    panel->setOption(QFileDialog::DontConfirmOverwrite);
    panel->selectFile(blocked);
    // Reports the acceptance directly, so the dialog's own handling of the path does not come in
    // between and the export really tries to write.
    Q_EMIT panel->finished(QDialog::Accepted);
    test_env::spin_events();
    EXPECT_EQ(alerts.exports.size(), 1);
    // A slash separates folders in a path and cannot be part of a file name, so it is replaced by
    // a colon.
    EXPECT_EQ(VantlerletActionBarController::export_file_name_for(QStringLiteral("a/b")),
              QStringLiteral("a:b"));
}

TEST_F(Sidebar, ExpandedAndSelectedRowsComeBackAfterARestart) {
    expand(g_);
    expand(e_);
    click(g_->vantlerlet_at_index(1));
    // Closing E takes its path out of the remembered list again, leaving {} for the root and {2}
    // for G.
    view()->collapse(index(e_));
    EXPECT_EQ(defaults().array_for_key(Constants::VTVantlerletOutlineViewExpandedItems),
              paths({{}, {2}}));
    const Ptr selected = g_->vantlerlet_at_index(1);
    stop();
    // Emptied between stop() and start(), together with the document's selection, so that what is
    // checked below can only come from the new start.
    announced_.clear();
    document_.set_selected_vantlerlet(nullptr);
    start();
    EXPECT_TRUE(view()->isExpanded(index(g_)));
    EXPECT_FALSE(view()->isExpanded(index(e_)));
    // The tree itself was not rebuilt, so the restored selection can be compared by pointer. It
    // was stored as the position of G2 and has to lead back to the same object.
    EXPECT_EQ(outline().selected_vantlerlet(), selected);
    EXPECT_EQ(document_.selected_vantlerlet(), selected);
    ASSERT_FALSE(announced_.isEmpty());
    EXPECT_EQ(announced_.last(), selected.get());
    EXPECT_TRUE(sidebar_->remove_button()->isEnabled());
}

TEST_F(Sidebar, HiddenChainFlagsFollowTheSelectedPosition) {
    coordinator_->store_hidden_chain_for_selected_vantlerlet(false);
    EXPECT_FALSE(defaults().has_stored_value(Constants::VTVantlerletChainHiddenItems))
        << "nothing selected: nothing stored";
    click(c_);
    // False marks the chain as hidden and true takes the mark away. Storing false twice must leave
    // a single entry, {4}, which is C's position.
    coordinator_->store_hidden_chain_for_selected_vantlerlet(false);
    coordinator_->store_hidden_chain_for_selected_vantlerlet(false);
    EXPECT_EQ(defaults().array_for_key(Constants::VTVantlerletChainHiddenItems), paths({{4}}));
    coordinator_->store_hidden_chain_for_selected_vantlerlet(true);
    EXPECT_EQ(defaults().array_for_key(Constants::VTVantlerletChainHiddenItems), paths({}));
}

} // namespace
