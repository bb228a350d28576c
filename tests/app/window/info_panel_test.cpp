// The info panel beside the file list in the whole main window: its three states as rows are
// selected, the details and preview of a text file, a folder and a link (a relative link read
// beside itself, a dangling one shown as an image), previews that never block on a pipe or take
// more than a file's start, the panel refilled as the list changes, and its geometry.
#include "app/controllers/file_controller.h"
#include "app/controllers/file_info_panel_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/files/info_panel_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/vantlerlets/vantlerlets_layout.h"
#include "app/layouts/window_layout.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/files_table_view.h"
#include "app/views/info_panel_views.h"
#include "app/views/right_aligned_vertical_split_view.h"
#include "app/views/vertical_split_view.h"
#include "platform/thumbnailer.h"
#include "platform/view_geometry.h"
#include "running_window.h"
#include "support/log_capture.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace {

using Field = InfoPanel::Field;

class InfoPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { running_window::program(); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        files().remove_all_files();
        running_window::settle();
        // A chain that puts "B" for "a", so new names differ from the current ones.
        auto action = VantlerActionFactory::find_and_replace_action();
        action->setProperty("search_string", QStringLiteral("a"));
        action->setProperty("replace_string", QStringLiteral("B"));
        preset_ =
            VantlerletItem::create(QStringLiteral("a to B"), {VantlerActionPtr(std::move(action))});
        VantlerletPersistenceStore::instance().root_vantlerlet_group()->add_child(preset_, 0);
        VantlerletController::instance().outline()->select_item(preset_);
        running_window::settle();
    }
    void TearDown() override {
        running_window::settle();
        files_layout().hide_info_panel();
        WindowLayout::instance().main_layout()->hide_chain_view();
        files().remove_all_files();
        VantlerletController::instance().outline()->select_item(nullptr);
        VantlerletPersistenceStore::instance().root_vantlerlet_group()->delete_child(preset_);
        running_window::settle();
    }

    static FileController& files() { return FileController::instance(); }
    static FilesLayout& files_layout() {
        return *WindowLayout::instance().main_layout()->get_layout<FilesLayout>(
            QStringLiteral("files_layout"));
    }
    static InfoPanelLayout& panel() { return *files_layout().info_panel_layout(); }
    static FilesTableView* table() { return files_layout().files_list_layout()->files_table(); }
    static QString field(Field f) { return panel().field(f)->text(); }
    static bool only_shown(QWidget* view) {
        for (QWidget* state : {panel().file_selected_view(), panel().no_file_selected_view(),
                               panel().multiple_files_selected_view()})
            if (platform::is_hidden(state) != (state != view))
                return false;
        return true;
    }

    QString make_file(const QString& name, const QByteArray& data = "hello") {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    }
    void load(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        const std::size_t before = files().files().size();
        files().add_files(urls);
        ASSERT_TRUE(test_env::spin_until(
            [&] { return files().files().size() == before + std::size_t(paths.size()); }));
        previews_shown();
    }
    // Selects the rows of these names as a click in the table does, and waits for the preview.
    void select(const QStringList& names) {
        QItemSelectionModel* selection = table()->selectionModel();
        selection->clearSelection();
        // The table's rows are the list's files in order.
        const auto loaded = files().files();
        for (int row = 0; row < int(loaded.size()); ++row)
            if (names.contains(loaded[std::size_t(row)]->name()))
                selection->select(table()->model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        test_env::spin_events();
        previews_shown();
    }
    static void previews_shown() {
        running_window::settle();
        if (FileInfoPanelController* controller = files().file_info_panel_controller())
            controller->wait_for_previews();
        test_env::spin_events();
    }

    QTemporaryDir dir_;
    VantlerletItemPtr preset_;
};

TEST_F(InfoPanelTest, StartsCollapsedWithNoFileAndShowsOneOfItsThreeStates) {
    EXPECT_TRUE(files_layout().files_split_view()->collapsed());
    EXPECT_TRUE(only_shown(panel().no_file_selected_view()));
    EXPECT_FALSE(panel().file_preview_image_view()->acceptDrops()) << "nothing is dropped on it";
    struct Case {
        std::size_t count;
        QWidget* shown;
    };
    for (const Case& c :
         {Case{0, panel().no_file_selected_view()}, Case{1, panel().file_selected_view()},
          Case{2, panel().multiple_files_selected_view()},
          Case{1000, panel().multiple_files_selected_view()}}) {
        panel().show_file_selected(c.count);
        EXPECT_TRUE(only_shown(c.shown)) << c.count;
    }
    panel().show_file_selected(0);
    EXPECT_EQ(panel().get_view_as<QLabel>(QStringLiteral("no_file_selected_label"))->text(),
              QStringLiteral("No file selected"));
    EXPECT_EQ(panel().get_view_as<QLabel>(QStringLiteral("multiple_files_selected_label"))->text(),
              QStringLiteral("Multiple files selected"));
    for (const char* title :
         {"kind_label", "size_label", "path_label", "created_label", "modified_label"})
        EXPECT_FALSE(panel().get_view_as<QLabel>(QString::fromLatin1(title))->text().isEmpty());
}

// Nothing filled yet (a panel as the window first builds it; the window's own has shown files
// in other tests): the placeholders, and the drop zone's picture as the image preview.
TEST_F(InfoPanelTest, AFreshPanelShowsThePlaceholdersAndTheDropZonesPicture) {
    InfoPanelLayout fresh;
    ASSERT_NE(fresh.view(), nullptr);
    for (Field f : {Field::current_name, Field::new_name, Field::kind, Field::size, Field::path,
                    Field::created, Field::modified})
        EXPECT_EQ(fresh.field(f)->text(), QStringLiteral("test_name"));
    EXPECT_FALSE(fresh.file_preview_image_view()->image().isNull());
}

TEST_F(InfoPanelTest, ATextFileShowsItsNamesDetailsAndItsText) {
    const QString path = make_file(QStringLiteral("alpha.txt"), "first line\nsecond line\n");
    load({path, make_file(QStringLiteral("other.txt"))});
    select({QStringLiteral("alpha.txt")});
    EXPECT_TRUE(only_shown(panel().file_selected_view()));
    EXPECT_EQ(panel().selected_preview_tab(), FileInfoPanelController::TEXT_FILE_TAB);
    EXPECT_EQ(panel().file_preview_text_view()->toPlainText(),
              QStringLiteral("first line\nsecond line\n"));
    EXPECT_TRUE(panel().file_preview_text_view()->isReadOnly());
    EXPECT_EQ(field(Field::current_name), QStringLiteral("alpha.txt"));
    EXPECT_EQ(field(Field::new_name), QStringLiteral("BlphB.txt")) << "computed for the panel";
    EXPECT_FALSE(field(Field::kind).isEmpty());
    EXPECT_EQ(field(Field::size), QStringLiteral("23 bytes"));
    EXPECT_EQ(field(Field::path), path);
    EXPECT_FALSE(field(Field::modified).isEmpty());

    // Two rows: the several-files view; the one-file view keeps the last file's contents.
    select({QStringLiteral("alpha.txt"), QStringLiteral("other.txt")});
    EXPECT_TRUE(only_shown(panel().multiple_files_selected_view()));
    EXPECT_EQ(field(Field::current_name), QStringLiteral("alpha.txt"));
    select({});
    EXPECT_TRUE(only_shown(panel().no_file_selected_view()));
}

// A large picture is shown at the size of the preview (in device pixels), made from the picture
// itself: a row-sized thumbnail of it in the desktop's cache is never what is shown enlarged.
// Grown larger, the preview makes it again at its new size.
TEST_F(InfoPanelTest, APictureIsMadeAtTheSizeThePreviewShowsIt) {
    const QString photo = dir_.filePath(QStringLiteral("photo.png"));
    {
        QImage big(QSize(3000, 1500), QImage::Format_RGB32);
        big.fill(Qt::darkGreen);
        ASSERT_TRUE(big.save(photo, "PNG"));
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(photo).constData(), &st), 0);
    const QString entry = platform::Thumbnailer::cache_path_for(photo, QStringLiteral("normal"));
    QDir().mkpath(QFileInfo(entry).path());
    {
        QImage small(QSize(128, 64), QImage::Format_RGB32);
        small.fill(Qt::red);
        QFile out(entry);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(media_fixtures::png_with_text(
            small, {{"Thumb::URI", QUrl::fromLocalFile(photo).toEncoded()},
                    {"Thumb::MTime", QByteArray::number(qint64(st.st_mtim.tv_sec))}}));
    }
    QMainWindow* window = WindowLayout::instance().window();
    const QSize window_before = window->size();
    files().toggle_info_panel();
    test_env::spin_events();
    load({photo});
    select({QStringLiteral("photo.png")});
    PreviewImageView* view = panel().file_preview_image_view();
    ASSERT_EQ(panel().selected_preview_tab(), FileInfoPanelController::IMAGE_FILE_TAB);
    const qreal ratio = view->devicePixelRatioF();
    const QSize shown(int(std::ceil(view->width() * ratio)),
                      int(std::ceil(view->height() * ratio)));
    ASSERT_GT(shown.width(), 128);
    QImage image = view->image();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::darkGreen)) << "the picture, not the cache's";
    EXPECT_EQ(image.size(), QSize(3000, 1500).scaled(shown, Qt::KeepAspectRatio));
    // The preview grows: the picture is made again for it.
    view->resize(view->width() + 200, view->height() + 100);
    previews_shown();
    const QSize grown(int(std::ceil(view->width() * ratio)),
                      int(std::ceil(view->height() * ratio)));
    image = view->image();
    EXPECT_EQ(image.size(), QSize(3000, 1500).scaled(grown, Qt::KeepAspectRatio));
    QFile::remove(entry);
    files().toggle_info_panel();
    window->resize(window_before);
    test_env::spin_events();
}

TEST_F(InfoPanelTest, AFolderShowsItsIconKindAndNoSize) {
    // Two folders are added as they are (one alone asks how).
    QDir(dir_.path()).mkdir(QStringLiteral("notes"));
    QDir(dir_.path()).mkdir(QStringLiteral("lists.txt"));
    load({dir_.filePath(QStringLiteral("notes")), dir_.filePath(QStringLiteral("lists.txt"))});
    select({QStringLiteral("notes")});
    EXPECT_EQ(panel().selected_preview_tab(), FileInfoPanelController::IMAGE_FILE_TAB);
    const QImage image = panel().file_preview_image_view()->image();
    EXPECT_FALSE(image.isNull()) << "the folder's icon";
    EXPECT_LE(image.width(), 800);
    EXPECT_EQ(field(Field::size), QStringLiteral("--"));
    EXPECT_FALSE(field(Field::kind).isEmpty());
    EXPECT_EQ(field(Field::new_name), QStringLiteral("notes"));
    // A folder is judged by its name: one with a text name gets the text preview, which has
    // nothing to read in a folder.
    select({QStringLiteral("lists.txt")});
    EXPECT_EQ(panel().selected_preview_tab(), FileInfoPanelController::TEXT_FILE_TAB);
    EXPECT_EQ(panel().file_preview_text_view()->toPlainText(), QString());
    EXPECT_EQ(field(Field::new_name), QStringLiteral("lists.txt"));
}

TEST_F(InfoPanelTest, LinksAreJudgedByWhatTheyPointAtBesideThemselves) {
    make_file(QStringLiteral("target.txt"), "the target");
    // Relative targets count from the link's folder, wherever the program was started.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("target.txt"), dir_.filePath(QStringLiteral("near.txt"))));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("missing.txt"), dir_.filePath(QStringLiteral("dangling.txt"))));
    const QString working = QDir::currentPath();
    QDir::setCurrent(QDir::rootPath());
    // Links are loaded as themselves through the table's own way of adding (the opened-files
    // way follows them).
    auto add_link = [&](const QString& name) {
        files().add_files({QUrl::fromLocalFile(dir_.filePath(name))});
        running_window::settle();
    };
    add_link(QStringLiteral("near.txt"));
    add_link(QStringLiteral("dangling.txt"));
    QStringList names;
    for (const auto& f : files().files())
        names << f->name();
    if (!names.contains(QStringLiteral("near.txt")) ||
        !names.contains(QStringLiteral("dangling.txt"))) {
        QDir::setCurrent(working);
        GTEST_SKIP() << "links were followed when added: " << names.join(", ").toStdString();
    }
    select({QStringLiteral("near.txt")});
    EXPECT_EQ(panel().selected_preview_tab(), FileInfoPanelController::TEXT_FILE_TAB);
    EXPECT_EQ(panel().file_preview_text_view()->toPlainText(), QStringLiteral("the target"));
    EXPECT_EQ(field(Field::size), QStringLiteral("--"));
    select({QStringLiteral("dangling.txt")});
    EXPECT_EQ(panel().selected_preview_tab(), FileInfoPanelController::IMAGE_FILE_TAB);
    QDir::setCurrent(working);
}

TEST_F(InfoPanelTest, TextPreviewsReadOnlyTheStartOfARegularFileAndNeverWaitOnAPipe) {
    // A pipe behind a text name: nothing to read, and nothing waits for a writer.
    const QString pipe = dir_.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(FileInfoPanelController::text_preview(pipe), QString());
    EXPECT_EQ(FileInfoPanelController::text_preview(QStringLiteral("/dev/zero")), QString());
    // A large file: its start only. Bytes that are no UTF-8 show as replacement characters.
    const QString large =
        make_file(QStringLiteral("large.txt"),
                  QByteArray(FileInfoPanelController::kTextPreviewBytes * 4, 'x'));
    EXPECT_EQ(FileInfoPanelController::text_preview(large).size(),
              FileInfoPanelController::kTextPreviewBytes);
    const QString broken = make_file(QStringLiteral("broken.txt"), "ok \xff\xfe end");
    EXPECT_EQ(FileInfoPanelController::text_preview(broken), QStringLiteral("ok \uFFFD\uFFFD end"));

    // In the panel: the pipe's row shows an empty text, and the window goes on.
    load({pipe});
    select({QStringLiteral("pipe.txt")});
    EXPECT_EQ(panel().selected_preview_tab(), FileInfoPanelController::TEXT_FILE_TAB);
    EXPECT_EQ(panel().file_preview_text_view()->toPlainText(), QString());
}

TEST_F(InfoPanelTest, AMissingValueShowsEmptyAndIsLoggedAsText) {
    const auto file = VTFileWrapper::fileWrapperWithPath(dir_.filePath(QStringLiteral("100% a")));
    LogCapture log;
    EXPECT_EQ(FileInfoPanelController::display_file_attribute(
                  *file, std::nullopt,
                  QStringLiteral("date_formatter.stringFromDate(file_wrapper.fileCreated)")),
              QString());
    EXPECT_TRUE(log.contains(
        QStringLiteral("Tried to display field "
                       "date_formatter.stringFromDate(file_wrapper.fileCreated) for file ") +
        file->filePath() + QStringLiteral(", but it was nil")))
        << log.lines().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(
        FileInfoPanelController::display_file_attribute(*file, QString(), QStringLiteral("kind")),
        QString());
    EXPECT_EQ(FileInfoPanelController::display_file_attribute(*file, QStringLiteral("x"),
                                                              QStringLiteral("kind")),
              QStringLiteral("x"));
}

TEST_F(InfoPanelTest, ThePanelIsRefilledWhenTheListChanges) {
    load({make_file(QStringLiteral("abc.txt"))});
    select({QStringLiteral("abc.txt")});
    EXPECT_EQ(field(Field::new_name), QStringLiteral("Bbc.txt"));
    // A new chain clears the new names; the panel shows the one computed afresh.
    auto action = VantlerActionFactory::find_and_replace_action();
    action->setProperty("search_string", QStringLiteral("b"));
    action->setProperty("replace_string", QStringLiteral("Z"));
    VantlerletItemPtr other =
        VantlerletItem::create(QStringLiteral("b to Z"), {VantlerActionPtr(std::move(action))});
    VantlerletPersistenceStore::instance().root_vantlerlet_group()->add_child(other, 0);
    VantlerletController::instance().outline()->select_item(other);
    previews_shown();
    EXPECT_EQ(field(Field::new_name), QStringLiteral("aZc.txt"));
    // Files added while one is selected: filled again once the add is over.
    load({make_file(QStringLiteral("later.txt"))});
    EXPECT_EQ(field(Field::current_name), QStringLiteral("abc.txt"));
    VantlerletPersistenceStore::instance().root_vantlerlet_group()->delete_child(other);
}

TEST_F(InfoPanelTest, TheBandsStayBetweenTheirWidthsAndThePreviewTakesTheTopHalf) {
    EXPECT_EQ(InfoPanelFileView::preview_frame(QSizeF(320, 418)), QRectF(16, 18, 288, 200));
    struct Case {
        double panel_width, band_width, band_x;
    };
    for (const Case& c : {Case{320, 320, 0}, Case{700, 500, 100}, Case{250, 300, -25}}) {
        const QRectF band = InfoPanelFileView::band_frame(QSizeF(c.panel_width, 418), 120, 0);
        EXPECT_EQ(band.width(), c.band_width) << c.panel_width;
        EXPECT_EQ(band.x(), c.band_x) << c.panel_width;
        EXPECT_EQ(band.bottom(), 418);
    }
    // In the window: the panel shown, its bands at the bottom, the value fields as wide as the
    // band leaves them.
    load({make_file(QStringLiteral("x.txt"))});
    select({QStringLiteral("x.txt")});
    files().toggle_info_panel();
    test_env::spin_events();
    QWidget* view = panel().file_selected_view();
    const QSizeF size = platform::frame(view).size();
    ASSERT_GT(size.width(), 0);
    const QRectF details = platform::frame(panel().get_view(QStringLiteral("general_container")));
    const QRectF names = platform::frame(panel().get_view(QStringLiteral("main_label_container")));
    EXPECT_EQ(details.bottom(), size.height());
    EXPECT_EQ(names.bottom(), details.top());
    EXPECT_EQ(details.width(), std::clamp(size.width(), 300.0, 500.0));
    const QRectF path = platform::frame(panel().field(Field::path));
    EXPECT_EQ(path.left(), 130);
    EXPECT_EQ(path.width(), details.width() - InfoPanelLayout::VALUE_FIELD_DEDUCTION);
    EXPECT_EQ(platform::frame(panel().file_preview_tab_view()),
              InfoPanelFileView::preview_frame(size));
    files().toggle_info_panel();
}

// The panel never leaves the table narrower than its minimum: the window grows where the screen
// allows, otherwise the chain pane gives way, and while the panel shows, the chain pane shown
// again or a narrower window take their room from the chain pane.
TEST_F(InfoPanelTest, OpeningThePanelLeavesTheTableItsMinimumWidth) {
    MainLayout& main = *WindowLayout::instance().main_layout();
    QMainWindow* window = WindowLayout::instance().window();
    // As the program first shows it (another test may have widened it).
    window->resize(1100, 650);
    window->move(window->screen()->availableGeometry().topLeft());
    test_env::spin_events();
    const QSize before = window->size();
    const auto table_width = [] {
        return platform::frame(files_layout().files_list_layout()->view()).width();
    };
    load({make_file(QStringLiteral("x.txt"))});
    main.show_chain_view();
    test_env::spin_events();
    ASSERT_LT(window->width() - VantlerletsLayout::sidebar_width() -
                  MainLayout::CHAIN_SIDEBAR_WIDTH,
              FilesLayout::width_with_info_panel())
        << "a window too narrow for the chain, the table and the panel";

    files().toggle_info_panel();
    test_env::spin_events();
    EXPECT_FALSE(files_layout().files_split_view()->collapsed());
    EXPECT_TRUE(main.vantlerlet_chain_shown()) << "there was room on the screen";
    EXPECT_GT(window->width(), before.width());
    EXPECT_GE(table_width(), FilesLayout::LIST_WIDTH);
    // Shrunk again by the user: the chain pane gives way, the table does not.
    window->resize(before);
    test_env::spin_events();
    EXPECT_GE(table_width(), FilesLayout::LIST_WIDTH);
    files().toggle_info_panel();
    test_env::spin_events();

    // No room on the screen (the window as wide as it, the chain pane dragged wide): the chain
    // pane goes.
    const QRect screen = window->screen()->availableGeometry();
    window->move(screen.topLeft());
    window->resize(screen.width(), before.height());
    test_env::spin_events();
    VerticalSplitView* chain_split = main.sub_split_view();
    chain_split->move_divider_to_position_by_resizing_views(chain_split->my_width() - 450);
    test_env::spin_events();
    ASSERT_LT(chain_split->right_view_width(), FilesLayout::width_with_info_panel());
    files().toggle_info_panel();
    test_env::spin_events();
    EXPECT_FALSE(main.vantlerlet_chain_shown());
    EXPECT_GE(table_width(), FilesLayout::LIST_WIDTH);
    main.show_chain_view();
    test_env::spin_events();
    EXPECT_GE(table_width(), FilesLayout::LIST_WIDTH) << "the chain pane shown again gives way";

    files().toggle_info_panel();
    main.hide_chain_view();
    window->resize(before);
    test_env::spin_events();
}

} // namespace
