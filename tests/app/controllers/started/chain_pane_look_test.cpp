// The chain pane as a person sees it in the running program: a chain of several items of
// different kinds, one selected, one collapsed, one just added; and a chain with one item of each
// text editor, in a narrow and a wide pane. Set VANTLER_SCREENSHOT_DIR to keep the pictures; set
// VANTLER_DARK to build the window with a dark palette.
#include "app/controllers/chain_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/kit/container_view.h"
#include "app/kit/theme.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/files_table_view.h"
#include "app/views/vertical_split_view.h"
#include "platform/notification_center.h"
#include "platform/view_geometry.h"
#include "running_program.h"
#include "support/interface/chain_fixtures.h"
#include "support/interface/dark_palette.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMainWindow>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

TEST(ChainPaneLook, SeveralItemsShowTheirKindsTheSelectionAndTheSeparators) {
    // The palette goes in before the program is asked for, because the window takes its colours
    // while it is being built.
    if (qEnvironmentVariableIsSet("VANTLER_DARK"))
        QApplication::setPalette(test_look::dark_palette());
    RunningProgram::instance();
    QMainWindow* window = WindowLayout::instance().window();
    const VantlerletGroupPtr root = VantlerletPersistenceStore::instance().root_vantlerlet_group();
    // Five actions of different kinds; the add button below brings the sixth item that the size
    // check expects.
    const VantlerletItemPtr preset = VantlerletItem::create(
        QStringLiteral("Holiday photos"),
        {VantlerActionFactory::find_and_replace_action(),
         VantlerActionFactory::set_extension_action(), VantlerActionFactory::date_time_action(),
         VantlerActionFactory::image_action(), VantlerActionFactory::numbers_action()});
    // The root group belongs to a store shared by the whole program, so the preset put at its
    // front has to be taken out again at the end of the test.
    root->add_child(preset, 0);
    VantlerletController::instance().outline()->select_item(preset);
    auto& chain =
        *static_cast<ChainController*>(VantlerletController::instance().chain_controller());
    CollectionView* list = chain_fixtures::window_list();
    ASSERT_TRUE(WindowLayout::instance().main_layout()->vantlerlet_chain_shown());
    // Pending layout work runs first and the frames are settled next, because the click below
    // takes its position from the frame of the item. With stale frames it could land on another
    // item.
    test_env::spin_events();
    list->adjust_frames(false);
    chain_fixtures::click(list, chain_fixtures::in_header(list, list->items()[1]));
    list->items()[3]->collapse();
    chain.add_button()->click();
    // Collapsing and adding may still be moving items. A picture taken before the list is at rest
    // would show them halfway, and the colours would be read at the wrong places.
    ASSERT_TRUE(test_env::spin_until([&] { return !list->is_animating(); }));
    // Adding scrolled the list to the new item at its end; the picture shows the list's top.
    list->scroll_area()->verticalScrollBar()->setValue(0);
    test_env::spin_events();

    // The grabbed image is measured in device pixels while widget positions are in logical ones,
    // so positions are multiplied by the ratio. At a ratio of 2, the point (100, 40) is read from
    // pixel (200, 80).
    const QImage shot = window->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const auto colour_at = [&](const CollectionViewItemPtr& item) {
        // The header point is relative to the list, but the picture is of the whole window, so it
        // is mapped to the window before scaling.
        const QPoint at = list->mapTo(window, chain_fixtures::in_header(list, item));
        return shot.pixelColor(int(at.x() * scale), int(at.y() * scale));
    };
    // Item 1 was clicked and must have the selected background. Item 0 was left alone and shows
    // the plain one, which proves that the colour follows the selection and is not common to all
    // items.
    EXPECT_EQ(colour_at(list->items()[1]), Theme::control_selected_background_color());
    EXPECT_EQ(colour_at(list->items()[0]), Theme::control_background_color());
    EXPECT_EQ(list->items().size(), 6u);
    if (const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // The look and the scale are part of the name, so runs with different settings can share a
        // folder: a light run at ratio 1 writes chain_light_x1.png.
        const QString name =
            QStringLiteral("chain_%1_x%2.png")
                .arg(qEnvironmentVariableIsSet("VANTLER_DARK") ? QStringLiteral("dark")
                                                               : QStringLiteral("light"))
                .arg(scale);
        shot.save(QDir(dir).filePath(name));
    }
    root->delete_child(preset);
}

// Where the form of an editor has a control that ends outside the form, or two controls that
// overlap, a person sees it; so does the test.
void expect_controls_inside_and_apart(VantlerActionLayout* editor, const QString& kind) {
    // The geometry of a child is relative to its parent, so it can be compared directly with
    // form->rect(), which starts at (0, 0).
    QWidget* form = editor->view();
    const QList<QWidget*> children = platform::subviews(form);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QRect a = children[i]->geometry();
        // A control with no width or no height covers nothing, so it can neither stick out nor
        // cover another.
        if (a.isEmpty())
            continue;
        // A control may touch the edge of the form, since contains() accepts shared edges. The
        // message gives both sizes, so a failure can be understood without a picture.
        EXPECT_TRUE(form->rect().contains(a))
            << kind.toStdString() << ": " << children[i]->metaObject()->className() << " " << a.x()
            << "," << a.y() << " " << a.width() << "x" << a.height() << " in " << form->width()
            << "x" << form->height();
        // Starting at i + 1 compares each pair once: three children give 0-1, 0-2 and 1-2.
        // Neighbours that merely touch pass, because a control 10 wide at x 0 covers 0 to 9 and
        // does not intersect one that starts at 10.
        for (qsizetype j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE(a.intersects(children[j]->geometry()))
                << kind.toStdString() << ": " << children[i]->metaObject()->className() << " and "
                << children[j]->metaObject()->className() << " overlap: " << a.x() << "," << a.y()
                << " " << a.width() << "x" << a.height() << " / " << children[j]->geometry().x()
                << "," << children[j]->geometry().y() << " " << children[j]->geometry().width()
                << "x" << children[j]->geometry().height();
    }
}

// Lays the chain out with the pane at its narrowest and wide, checks every editor's form each
// time and, when pictures are asked for, lets `picture` take them (folder, "narrow" or "wide",
// the look, the scale). The window gets its size back.
template <class Picture>
void in_a_narrow_and_a_wide_pane(QMainWindow* window, MainLayout* main, CollectionView* list,
                                 Picture picture) {
    VerticalSplitView* split = main->sub_split_view();
    const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR");
    // The size is kept before the loop changes it. The wide round also computes its window size
    // from this value.
    const QSize window_size = window->size();
    // Narrow comes first because it uses the window at its own size, and the widening of the
    // second round is undone after the loop. The width 0 asks for the smallest pane, and 620 needs
    // the extra 500 pixels of window. Both literals are doubles so that the two pairs have the
    // same type, which the list requires.
    for (const auto& [name, width] : {std::pair{"narrow", 0.0}, std::pair{"wide", 620.0}}) {
        if (width > 0)
            window->resize(window_size.width() + 500, window_size.height());
        // The resize has to reach the split view before the divider moves, since the room for the
        // divider depends on it. The list is then given time to take its new width before its
        // frames are computed.
        test_env::spin_events();
        split->move_divider_to_position_by_resizing_views(width);
        test_env::spin_events();
        list->adjust_frames(false);
        test_env::spin_events();
        // The forms are checked in each round whether or not pictures are wanted; only the part
        // below depends on the folder.
        for (const CollectionViewItemPtr& item : list->items())
            expect_controls_inside_and_apart(item->prototype_layout().action_layout(),
                                             item->vantler_action()->identifier());
        if (dir.isEmpty())
            continue;
        const QString look = qEnvironmentVariableIsSet("VANTLER_DARK") ? QStringLiteral("dark")
                                                                       : QStringLiteral("light");
        picture(dir, QLatin1String(name), look, window->devicePixelRatioF());
    }
    // The window is shared with the other tests of the program, which should find it at the size
    // it had.
    window->resize(window_size);
}

TEST(ChainPaneLook, OneItemOfEachTextEditorInANarrowAndAWidePane) {
    if (qEnvironmentVariableIsSet("VANTLER_DARK"))
        QApplication::setPalette(test_look::dark_palette());
    RunningProgram::instance();
    QMainWindow* window = WindowLayout::instance().window();
    auto find = VantlerActionFactory::find_and_replace_action();
    // Settings are made while the test still holds the actions. The pointers are moved into the
    // preset further down and are not used after that.
    find->setProperty("search_string", QStringLiteral("IMG_"));
    find->setProperty("replace_string", QStringLiteral("Holiday "));
    auto pattern = VantlerActionFactory::regular_expression_action();
    // The group is never closed, so the pattern does not compile and the editor is laid out and
    // pictured in its error state.
    pattern->setProperty("search_string", QStringLiteral("(\\d+"));
    pattern->setProperty("file_part", 1);
    auto insert = VantlerActionFactory::character_insert_action();
    insert->setProperty("insert_text", QStringLiteral("2024 "));
    auto overwrite = VantlerActionFactory::character_overwrite_action();
    // Thirteen digits give the position field a long text to show. The LL suffix keeps the value
    // in a 64-bit integer, as it does not fit in 32 bits.
    overwrite->setProperty("overwrite_position", 1000000000000LL);
    overwrite->setProperty("overwrite_side", 1);
    auto remove = VantlerActionFactory::character_remove_action();
    remove->setProperty("remove_to_position", 3);
    auto convert = VantlerActionFactory::convert_case_action();
    convert->setProperty("direction", 3);
    auto extension = VantlerActionFactory::set_extension_action();
    extension->setProperty("extension_string", QStringLiteral("jpg"));
    const VantlerletGroupPtr root = VantlerletPersistenceStore::instance().root_vantlerlet_group();
    // Seven prepared actions plus the path and remove text actions, which keep their defaults,
    // make the nine items asserted below.
    const VantlerletItemPtr preset = VantlerletItem::create(
        QStringLiteral("Every text editor"),
        {std::move(find), std::move(pattern), std::move(insert), std::move(overwrite),
         std::move(remove), VantlerActionFactory::path_action(), std::move(convert),
         VantlerActionFactory::remove_text_action(), std::move(extension)});
    root->add_child(preset, 0);
    VantlerletController::instance().outline()->select_item(preset);
    MainLayout* main = WindowLayout::instance().main_layout();
    CollectionView* list = chain_fixtures::pane_of(*main).chain_collection_view();
    // The list is filled as a result of selecting the preset. If the chain is not shown or an item
    // is absent, the geometry checks would prove little, so the test stops here.
    ASSERT_TRUE(main->vantlerlet_chain_shown());
    ASSERT_EQ(list->items().size(), 9u);
    in_a_narrow_and_a_wide_pane(
        window, main, list,
        [&](const QString& dir, const QString& name, const QString& look, qreal scale) {
            // The two-string arg() fills %1 and %2 in one pass and leaves %3 for the scale, so a
            // narrow light pane at ratio 1 becomes editors_window_narrow_light_x1.png.
            window->grab().save(QDir(dir).filePath(
                QStringLiteral("editors_window_%1_%2_x%3.png").arg(name, look).arg(scale)));
            // The list is also grabbed alone, which gives a picture of the items without the rest
            // of the window.
            list->grab().save(QDir(dir).filePath(
                QStringLiteral("editors_list_%1_%2_x%3.png").arg(name, look).arg(scale)));
        });
    root->delete_child(preset);
}

TEST(ChainPaneLook, TheNumberingSpreadsheetAndTokenEditorsInANarrowAndAWidePane) {
    if (qEnvironmentVariableIsSet("VANTLER_DARK"))
        QApplication::setPalette(test_look::dark_palette());
    RunningProgram::instance();
    QMainWindow* window = WindowLayout::instance().window();
    auto numbers = VantlerActionFactory::numbers_action();
    // These values move the editors away from their defaults, so the fields are laid out with
    // content in them.
    numbers->setProperty("numbering_mode", 2);
    numbers->setProperty("offset", 7);
    numbers->setProperty("prefix_suffix_text", QStringLiteral("_"));
    auto music = VantlerActionFactory::music_action();
    music->setProperty("number_of_digits", 2);
    const VantlerletGroupPtr root = VantlerletPersistenceStore::instance().root_vantlerlet_group();
    // Three actions with defaults join numbers, music and the date and time action, giving one
    // item for each of the six editors in this test.
    const VantlerletItemPtr preset = VantlerletItem::create(
        QStringLiteral("Every numbering and token editor"),
        {std::move(numbers), VantlerActionFactory::random_numbers_action(),
         VantlerActionFactory::spreadsheet_action(), VantlerActionFactory::date_time_action(),
         VantlerActionFactory::image_action(), std::move(music)});
    root->add_child(preset, 0);
    VantlerletController::instance().outline()->select_item(preset);
    MainLayout* main = WindowLayout::instance().main_layout();
    CollectionView* list = chain_fixtures::pane_of(*main).chain_collection_view();
    ASSERT_TRUE(main->vantlerlet_chain_shown());
    ASSERT_EQ(list->items().size(), 6u);
    in_a_narrow_and_a_wide_pane(
        window, main, list,
        [&](const QString& dir, const QString& name, const QString& look, qreal scale) {
            // Each item gets its own picture here. Spaces in the identifier become underscores to
            // keep the file name in one piece, so a kind "a b" in a wide dark pane at ratio 2
            // gives editor_a_b_wide_dark_x2.png.
            for (const CollectionViewItemPtr& item : list->items()) {
                QString kind = item->vantler_action()->identifier();
                kind.replace(QLatin1Char(' '), QLatin1Char('_'));
                item->view()->grab().save(QDir(dir).filePath(
                    QStringLiteral("editor_%1_%2_%3_x%4.png").arg(kind, name, look).arg(scale)));
            }
        });
    root->delete_child(preset);
}

// A desktop font larger than the one the forms were drawn for: every editor's rows spread and
// its item grows, so no control is clipped, ends outside its form or lies over another, and the
// file table's rows grow with the font too.
TEST(ChainPaneLook, EveryEditorAndTheFileTableRowsGrowWithALargerDesktopFont) {
    RunningProgram::instance();
    QMainWindow* window = WindowLayout::instance().window();
    // The font applies to the whole application and the window is shared, so both are kept for
    // restoring after the last round.
    const QFont before = QApplication::font();
    const QSize window_size = window->size();
    const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR");
    // A pane wide enough for the grown labels and controls side by side.
    window->resize(window_size.width() + 500, window_size.height());
    for (const double points : {13.0, 18.0}) {
        // Each round starts from the original font and changes the size alone, so the 18 point
        // round does not build on the 13 point one.
        QFont larger = before;
        larger.setPointSizeF(points);
        // The font is set before the preset exists, so that its items and editors are built under
        // the larger font.
        QApplication::setFont(larger);
        const VantlerletGroupPtr root =
            VantlerletPersistenceStore::instance().root_vantlerlet_group();
        const VantlerletItemPtr preset = VantlerletItem::create(
            QStringLiteral("Every editor at %1 pt").arg(points),
            {VantlerActionFactory::find_and_replace_action(),
             VantlerActionFactory::regular_expression_action(),
             VantlerActionFactory::character_insert_action(),
             VantlerActionFactory::character_overwrite_action(),
             VantlerActionFactory::character_remove_action(), VantlerActionFactory::path_action(),
             VantlerActionFactory::convert_case_action(),
             VantlerActionFactory::remove_text_action(),
             VantlerActionFactory::set_extension_action(), VantlerActionFactory::numbers_action(),
             VantlerActionFactory::random_numbers_action(),
             VantlerActionFactory::spreadsheet_action(), VantlerActionFactory::date_time_action(),
             VantlerActionFactory::image_action(), VantlerActionFactory::music_action()});
        root->add_child(preset, 0);
        VantlerletController::instance().outline()->select_item(preset);
        MainLayout* main = WindowLayout::instance().main_layout();
        CollectionView* list = chain_fixtures::pane_of(*main).chain_collection_view();
        // One item for each of the fifteen actions listed above; a lower count would leave an
        // editor unchecked.
        ASSERT_EQ(list->items().size(), 15u);
        test_env::spin_events();
        // The same width as the wide pane of the other tests, which fits because the window was
        // widened by 500 before the loop.
        main->sub_split_view()->move_divider_to_position_by_resizing_views(620);
        test_env::spin_events();
        list->adjust_frames(false);
        test_env::spin_events();
        for (const CollectionViewItemPtr& item : list->items()) {
            VantlerActionLayout* editor = item->prototype_layout().action_layout();
            const QString kind = item->vantler_action()->identifier();
            // The comparison is strict: an item exactly as tall as the vantler_height() of its
            // editor fails.
            EXPECT_GT(item->prototype_layout().height(), editor->vantler_height())
                << kind.toStdString() << " at " << points << " pt";
            expect_controls_inside_and_apart(editor, kind);
            for (QWidget* control : platform::subviews(editor->view())) {
                // The size hint follows the current font, so it tells how much height the control
                // needs for its text now, whatever height the form gave it.
                const int needed = control->sizeHint().height();
                // Visibility is asked relative to the form, so a control the editor hides in its
                // present state is passed over. Hints of 60 or more are left out of the clipping
                // check.
                if (control->isVisibleTo(editor->view()) && needed < 60) {
                    EXPECT_GE(control->height(), needed)
                        << kind.toStdString() << ": " << control->metaObject()->className()
                        << " clipped at " << points << " pt";
                }
            }
            if (!dir.isEmpty()) {
                QString name = kind;
                name.replace(QLatin1Char(' '), QLatin1Char('_'));
                item->view()->grab().save(
                    QDir(dir).filePath(QStringLiteral("editor_%1_%2pt.png").arg(name).arg(points)));
            }
        }
        EXPECT_GT(FilesTableView::row_pitch(), Constants::FILES_ROW_HEIGHT);
        // A row must hold a line of text with 8 pixels to spare: if the font is 24 high, the pitch
        // has to be 32 or more.
        EXPECT_GE(FilesTableView::row_pitch(), QFontMetrics(larger).height() + 8);
        // The preset goes before the next font is set, and the events are run, so the next round
        // does not find items built under this font.
        root->delete_child(preset);
        test_env::spin_events();
    }
    QApplication::setFont(before);
    window->resize(window_size);
    // With the old font back, the pitch must return to the constant. This also shows that it is
    // worked out from the current font and does not stay at the largest value reached.
    EXPECT_EQ(FilesTableView::row_pitch(), Constants::FILES_ROW_HEIGHT)
        << "the desktop font of the tests is the one the rows were drawn for";
}

} // namespace
