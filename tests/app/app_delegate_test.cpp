// The application shell driven offscreen: start-up order, default settings, the menu bar with
// its tags and validation, files opened from outside, alerts and quitting.
#include "app/app_delegate.h"
#include "app/layouts/file_list_view_context_menu.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/vantlerlets/vantlerlet_action_menu.h"
#include "app/layouts/window_layout.h"
#include "app/lib/app_mode.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/views/vertical_split_view.h"
#include "platform/main_thread.h"
#include "platform/menu_validation.h"
#include "platform/path_bytes.h"
#include "platform/user_defaults.h"
#include "support/qt_printers.h"
#include "support/stuck_mount.h"
#include "support/test_env.h"
#include "support/url_catcher.h"
#include "support/without_main_loop.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Drives one real application delegate against a fake that records what the delegate asks of its
// services. The Shell fixture builds both once and keeps them for the tests that follow, so the
// main window, the menu bar, the stored defaults and the window's undo manager are shared state. A
// test calls an entry point of the delegate, posts a notification or sends keys, then reads the
// fake's lists and counters or looks up an alert by its object name. SetUp empties the lists and
// closes left-over dialogs; what it does not reset, a test puts back itself or compares with the
// value it found.
class FakeServices : public AppServices {
public:
    // The order log. Only overrides that go through note() appear here; added files, performed
    // actions, clearings and status updates have records of their own, so tests can compare this
    // list as a whole without those calls getting in between.
    QStringList calls;
    QList<QUrl> added;
    // Atomic because a finished batch may be announced from a worker thread. The counters run on
    // from test to test, so a test takes the value beforehand and expects that value plus one.
    std::atomic<int> cleared{0};
    std::atomic<int> status_updates{0};
    // Starts true and is only ever and-ed, so a single clearing off the main thread leaves it
    // false for the rest of the run.
    std::atomic<bool> cleared_on_main{true};
    // A plain pointer that update_status() may write from a worker. The test that has its own
    // worker joins it before reading this.
    QThread* status_thread = nullptr;
    // What logger_set_url() answers. SetUp does not reset it, so a test that sets it to false has
    // to set it back.
    bool logger_url_accepted = true;
    // This flag and the next are taken inside the start-up calls themselves, because once the
    // delegate is built the window and its panes exist and the order can no longer be told from
    // them.
    bool window_built_at_toolbar = false;
    bool menu_installed_at_window = false;
    // A tag with no entry counts as enabled. Many items share tag 0, so an answer stored for 0
    // would hold for each item validated with that tag.
    QHash<int, bool> answers; // by tag
    bool renaming = false;
    QStringList performed;

    void note(const QString& c) { calls.append(c); }
    void create_application_helper() override { note(QStringLiteral("application_helper")); }
    void create_menu_targets() override {
        note(QStringLiteral("menu_targets"));
        // True when the menu's targets are made while the window is not built and has no panes
        // yet, which is how the start-up test knows that the menu came first.
        menu_installed_at_window = !WindowLayout::instance().is_built() &&
                                   WindowLayout::instance().main_layout() == nullptr;
    }
    QString show_statistics_title() override { return QStringLiteral("Show Hours Saved"); }
    void create_document() override { note(QStringLiteral("document")); }
    void create_toolbar(QMainWindow* window) override {
        note(QStringLiteral("toolbar"));
        window_built_at_toolbar = window && WindowLayout::instance().main_layout();
    }
    void startup_status_bar() override { note(QStringLiteral("status_bar")); }
    void startup_vantlerlets() override { note(QStringLiteral("vantlerlets")); }
    void startup_rename() override { note(QStringLiteral("rename")); }
    void startup_progress() override { note(QStringLiteral("progress")); }
    void startup_files() override { note(QStringLiteral("files")); }
    void import_previous_version() override { note(QStringLiteral("import")); }
    void startup_logger() override { note(QStringLiteral("logger")); }
    // What the next start will find. A test fills it before it calls
    // application_did_finish_launching().
    VTRenameJournal::Recovery recovery;
    VTRenameJournal::Recovery recover_interrupted_batches() override {
        note(QStringLiteral("recover"));
        // Hands the result over and leaves an empty one behind, so a second launch in the same
        // test finds nothing to report, as after a real recovery.
        return std::exchange(recovery, {});
    }
    void check_for_crash_reports() override { note(QStringLiteral("crash_reports")); }
    void startup_toolkit_helper() override { note(QStringLiteral("toolkit_helper")); }
    void shutdown_queue() override { note(QStringLiteral("shutdown_queue")); }
    void save_pending_presets() override { note(QStringLiteral("save_pending_presets")); }
    void add_files(const QList<QUrl>& urls) override { added += urls; }
    void clear_new_names() override {
        // The flag is written before the counter goes up, so whoever sees the new count also sees
        // whether that clearing ran on the main thread.
        cleared_on_main = cleared_on_main && platform::is_main_thread();
        ++cleared;
    }
    void update_status() override {
        status_thread = QThread::currentThread();
        ++status_updates;
    }
    QString logger_basename() override { return QStringLiteral("Old.log"); }
    bool logger_set_url(const QUrl&) override {
        note(QStringLiteral("logger_set_url"));
        return logger_url_accepted;
    }
    void logger_revert_to_default_url() override { note(QStringLiteral("logger_revert")); }
    void logger_set_enabled(bool on) override {
        note(QStringLiteral("logger_enabled ") +
             (on ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    void update_log_path() override { note(QStringLiteral("update_log_path")); }
    // Only the action's name is kept and nothing is carried out, so a test can press the key for
    // removing all files and see just that the command arrived.
    void perform(Target, const QString& action, QAction*) override { performed.append(action); }
    bool validate(Target, QAction* item) override {
        return answers.value(platform::menu_item_tag(item), true);
    }
    bool is_renaming() override { return renaming; }
};

// Made once by SetUpTestSuite() and not deleted here. The delegate is given a reference to the
// services, so they are created first and have to stay alive as long as it does.
FakeServices* g_services = nullptr;
AppDelegate* g_delegate = nullptr;
// A copy taken between building the delegate and finishing the launch. SetUp clears the fake's own
// list before each test, so the start-up order could not be read from there.
QStringList g_startup_calls;
// The registered defaults that launching gave a stored value.
QStringList g_stored_by_launch;

class Shell : public ::testing::Test {
protected:
    // Does its work only the first time. When the tests are repeated in one process the suite is
    // set up again, and the early return keeps the one delegate and window.
    static void SetUpTestSuite() {
        if (g_delegate)
            return;
        // Keys that already had a stored value before the launch must not be put down to it. If
        // TrackStatistics was stored earlier, it is listed here and so stays out of
        // g_stored_by_launch.
        QStringList stored_before;
        for (const QString& key : AppDelegate::default_settings().keys())
            if (platform::UserDefaults::standard().has_stored_value(key))
                stored_before << key;
        g_services = new FakeServices;
        // The constructor runs the whole start-up sequence, from the application helper to the
        // import; the log, the recovery and the crash reports follow only when launching finishes.
        g_delegate = new AppDelegate(*g_services);
        g_startup_calls = g_services->calls;
        g_delegate->application_did_finish_launching();
        for (const QString& key : AppDelegate::default_settings().keys())
            if (platform::UserDefaults::standard().has_stored_value(key) &&
                !stored_before.contains(key))
                g_stored_by_launch << key;
    }
    // Resets the lists and the validation answers, but not renaming, logger_url_accepted, recovery
    // or the counters; tests that change the first two restore them at their end.
    void SetUp() override {
        services().calls.clear();
        services().performed.clear();
        services().added.clear();
        services().answers.clear();
        close_alerts();
        // An alert or a panel an earlier test opened took the window's activation with it; keys
        // go to the active window.
        QMainWindow* window = WindowLayout::instance().window();
        window->activateWindow();
        // A fatal failure here keeps the test body from running, so a window that cannot become
        // active shows up as that and not as a row of keys that did nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override { close_alerts(); }
    // Closes file panels too, since they are dialogs as well. Dialogs that delete themselves on
    // closing do so through the event loop, so events are run before anything looks for an alert
    // again.
    static void close_alerts() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) || qobject_cast<QDialog*>(w))
                w->close();
        test_env::spin_events();
    }
    static FakeServices& services() { return *g_services; }
    static AppDelegate& delegate() { return *g_delegate; }
    static QMenuBar* bar() { return delegate().main_menu(); }
    // Indexes follow the bar's order: 0 File, 1 Edit, 2 View, 3 Window, 4 Help. Any other number
    // is out of range.
    static QMenu* top(int i) { return bar()->actions()[i]->menu(); }
    // Compares the item's title, which has no mnemonic mark: "Cut" finds the item shown as "Cu&t".
    // The first match wins, submenus are not searched, and null means that no item has that title
    // at the moment; the Undo item's title changes with the step it would undo.
    static QAction* item(int menu, const QString& title) {
        for (QAction* a : top(menu)->actions())
            if (platform::menu_item_title(a) == title)
                return a;
        return nullptr;
    }
    // Matches type, object name and visibility together. A box that was closed but not yet deleted
    // is hidden and therefore not found, so null can be read as "no such alert on screen".
    template <class T> static T* find_top_level(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->objectName() == name && t->isVisible())
                return t;
        return nullptr;
    }
};

// Compares the copy saved while the delegate was built, so the test gives the same result wherever
// it runs among the others.
TEST_F(Shell, StartsUpInItsFixedOrder) {
    EXPECT_EQ(g_startup_calls,
              (QStringList{QStringLiteral("application_helper"), QStringLiteral("menu_targets"),
                           QStringLiteral("document"), QStringLiteral("toolbar"),
                           QStringLiteral("status_bar"), QStringLiteral("vantlerlets"),
                           QStringLiteral("rename"), QStringLiteral("progress"),
                           QStringLiteral("files"), QStringLiteral("import")}));
    EXPECT_TRUE(services().menu_installed_at_window) << "the menu exists before the window";
    EXPECT_TRUE(services().window_built_at_toolbar) << "the toolbar's window holds its panes";
    QMainWindow* window = WindowLayout::instance().window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->menuBar(), bar());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantler"));
    EXPECT_EQ(WindowLayout::instance().view(), window);
    EXPECT_EQ(window->size(), QSize(WindowLayout::WINDOW_WIDTH, WindowLayout::WINDOW_HEIGHT));
    // The minimum is set on the content and not on the window, so the menu bar's height does not
    // eat into the 450 pixels.
    EXPECT_EQ(window->centralWidget()->minimumSize(), QSize(974, 450));
    // The panes' layout is built with the window and fills its content.
    MainLayout* panes = WindowLayout::instance().main_layout();
    ASSERT_NE(panes, nullptr);
    EXPECT_EQ(panes->view()->parentWidget(), window->centralWidget());
    // The geometry is in the parent's coordinates and rect() starts at 0,0, so equality means the
    // panes fill the content with neither margin nor offset.
    EXPECT_EQ(panes->view()->geometry(), window->centralWidget()->rect());
    EXPECT_FALSE(WindowLayout::instance().main_layout()->vantlerlet_chain_shown());
}

// Finishes launching again on the delegate already running. That works because the services only
// record the calls, and it gives the launch's own calls without those of the constructor.
TEST_F(Shell, LaunchFinishingOpensTheLogThenLooksForCrashesThenStartsTheToolkit) {
    services().calls.clear();
    delegate().application_did_finish_launching();
    EXPECT_EQ(services().calls,
              (QStringList{QStringLiteral("logger"), QStringLiteral("recover"),
                           QStringLiteral("crash_reports"), QStringLiteral("toolkit_helper")}))
        << "this build is the edition sold directly";
    EXPECT_EQ(find_top_level<QMessageBox>(QStringLiteral("interrupted_batch_alert")), nullptr)
        << "nothing to tell";

    // Crash reports are looked for in the edition sold directly only.
    const QStringList with{"logger", "recover", "crash_reports", "toolkit_helper"};
    const QStringList without{"logger", "recover", "toolkit_helper"};
    // No app_mode, a null one and a plain false all count as the edition sold directly, just like
    // "own_store". The comparison is exact: "Own_Store" and an empty string are other editions and
    // skip the crash reports.
    const std::pair<QVariantMap, QStringList> editions[] = {
        {{}, with},
        {{{"app_mode", QVariant()}}, with},
        {{{"app_mode", false}}, with},
        {{{"app_mode", "own_store"}}, with},
        {{{"app_mode", "mac_app_store"}}, without},
        {{{"app_mode", "Own_Store"}}, without},
        {{{"app_mode", ""}}, without},
    };
    for (const auto& [build_env, calls] : editions) {
        services().calls.clear();
        delegate().application_did_finish_launching(build_env);
        EXPECT_EQ(services().calls, calls) << AppMode::mode(build_env).toStdString();
    }
}

// A batch stopped last time left items under temporary names: the start puts them back and
// says so once, on the main window.
TEST_F(Shell, WhatTheStartPutBackAfterAStoppedBatchIsToldOnce) {
    services().recovery.batches = {VTRenameJournal::Found{}};
    // Each entry holds the item's old path first and the path it has now last. For the first these
    // differ, 01.jpg and 00.jpg, so the notice adds the present name; for the second both are
    // 02.jpg and only that name is told.
    services().recovery.restored = {{"/photos/01.jpg", "/photos/00.jpg", "/photos/00.jpg"},
                                    {"/photos/02.jpg", "/photos/01.jpg", "/photos/02.jpg"}};
    delegate().application_did_finish_launching();
    QMessageBox* box = find_top_level<QMessageBox>(QStringLiteral("interrupted_batch_alert"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), WindowLayout::instance().window());
    // The informative text is HTML. Reading it through a document compares what the user sees, so
    // tags and escapes can change without breaking the test.
    QTextDocument shown;
    shown.setHtml(box->informativeText());
    const QString text = shown.toPlainText();
    EXPECT_TRUE(text.contains(
        QStringLiteral("\u201c01.jpg\u201d, now named \u201c00.jpg\u201d, in /photos")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u201c02.jpg\u201d in /photos")));
    box->close();
    // The fake gave its recovery away on the first launch, so the launch below has nothing to
    // report and a box found after it would be a repeat.
    test_env::spin_events();
    delegate().application_did_finish_launching();
    EXPECT_EQ(find_top_level<QMessageBox>(QStringLiteral("interrupted_batch_alert")), nullptr);
    // The window the notice was on is the key window again, as a user's click leaves it.
    QMainWindow* window = WindowLayout::instance().window();
    window->activateWindow();
    test_env::spin_until([window] { return window->isActiveWindow(); });
}

namespace {

// Whether `text` is in `document` on one line of its layout at `width`.
::testing::AssertionResult on_one_line(QTextDocument& document, const QString& text, int width) {
    // The width decides where lines break, so it is set before the layout is asked for. Only the
    // first occurrence of the text is judged.
    document.setTextWidth(width);
    (void)document.size(); // lays it out
    const QTextCursor found = document.find(text);
    if (found.isNull())
        return ::testing::AssertionFailure() << "not shown: " << text.toStdString();
    const QTextBlock block = found.block();
    const QTextLayout* layout = block.layout();
    // The cursor counts from the start of the document and the layout from the start of its block,
    // hence the subtraction: a match at 52 in a block that begins at 40 is at 12 in the layout.
    const int first =
        layout->lineForTextPosition(found.selectionStart() - block.position()).lineNumber();
    // The selection's end is one past its last character. A five-letter match at 12 ends at 17,
    // and its last letter is at 16; without the minus one, text that just fills a line could be
    // taken to reach into the next.
    const int last =
        layout->lineForTextPosition(found.selectionEnd() - 1 - block.position()).lineNumber();
    if (first != last)
        return ::testing::AssertionFailure() << "broken across lines: " << text.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// Whatever stopped the last batch, undo or redo, the start says it once, in one window-modal
// notice: how far it came and how many items keep their old names, where the log is, what was
// put back and what could not be (under which hidden name, and why). No path is broken across
// lines, however narrow the notice.
TEST_F(Shell, TheNoticeOfAStoppedBatchTellsHowFarItCameAndKeepsEveryPathWhole) {
    const QString folder =
        QStringLiteral("/home/someone/Pictures/2024/a folder with a long name/and/more/of/it");
    const QString log = QStringLiteral("/home/someone/.local/state/Vantler/Vantler.log");
    VTRenameJournal::Found batch;
    // The notice works out the rest from these two: 50000 items less 20905 renamed leaves the
    // 29095 said to keep their old names.
    batch.total = 50000;
    batch.renamed = 20905;
    batch.log_path = log;
    services().recovery.batches = {batch};
    services().recovery.restored = {{folder + QStringLiteral("/01.jpg"),
                                     folder + QStringLiteral("/00.jpg"),
                                     folder + QStringLiteral("/00.jpg")}};
    // An item that could not be put back: its old path, the path it was meant to get, the hidden
    // path it still has, and the reason. The sentence expected below uses the old name, the hidden
    // name, the folder and the reason.
    services().recovery.left = {
        {folder + QStringLiteral("/02.jpg"), folder + QStringLiteral("/01.jpg"),
         folder + QStringLiteral("/.vantler-swap-1f"), QStringLiteral("Read-only file system")}};
    delegate().application_did_finish_launching();
    QMessageBox* box = find_top_level<QMessageBox>(QStringLiteral("interrupted_batch_alert"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), QStringLiteral("A rename was interrupted the last time Vantler ran."));
    QTextDocument shown;
    shown.setHtml(box->informativeText());
    const QString text = shown.toPlainText();
    // Each sentence is looked for on its own, so the test fixes the wording but not the order or
    // the spacing between the parts.
    for (const QString& said :
         {QStringLiteral("It renamed 20905 of 50000 items before it stopped; the other 29095 keep "
                         "their old names."),
          QStringLiteral("The rename log is ") + log + QLatin1Char('.'),
          QStringLiteral("These files were left under temporary names and have been put back:"),
          QStringLiteral("\u201c01.jpg\u201d, now named \u201c00.jpg\u201d, in ") + folder,
          QStringLiteral("These files could not be put back and are still under hidden names; "
                         "Vantler tries again the next time it starts:"),
          QStringLiteral("\u201c02.jpg\u201d, as \u201c.vantler-swap-1f\u201d in ") + folder +
              QStringLiteral(": Read-only file system")})
        EXPECT_TRUE(text.contains(said)) << said.toStdString() << "\nin:\n" << text.toStdString();
    EXPECT_TRUE(on_one_line(shown, folder, 150));
    EXPECT_TRUE(on_one_line(shown, log, 150));
    // The same path as plain text is broken at that width: the layout is what keeps it whole.
    QTextDocument plain;
    // The counter-check: if plain text also stayed on one line at 150 pixels, the two checks above
    // would prove nothing about the notice's layout.
    plain.setPlainText(folder);
    EXPECT_FALSE(on_one_line(plain, folder, 150));
    box->close();
    test_env::spin_events();

    // An undo stopped by a kill, told as an undo; a journal whose items could not be put back
    // before is said to have been tried again.
    VTRenameJournal::Found undo;
    // The text is made directly from a recovery with one batch and two empty lists, without a
    // launch or a box. 10 items less 3 given back leaves the 7 in the sentence, and seen_before
    // brings the last sentence about the earlier start.
    undo.kind = VTRenameJournal::Kind::Undo;
    undo.total = 10;
    undo.renamed = 3;
    undo.seen_before = true;
    const auto [message, informative] = AppDelegate::interrupted_batch_text({{undo}, {}, {}});
    EXPECT_EQ(message, QStringLiteral("An undo was interrupted the last time Vantler ran."));
    QTextDocument undo_text;
    undo_text.setHtml(informative);
    // Compared as a whole, which also shows what is left out: with no log path there is no
    // sentence about the log, and with nothing restored or left there are no headings for such
    // items.
    EXPECT_EQ(undo_text.toPlainText(),
              QStringLiteral("The undo gave 3 of 10 items their old names back before it "
                             "stopped; the other 7 keep the names the rename gave them. Vantler "
                             "had found it at an earlier start already and tried again."));
}

TEST_F(Shell, RegistersTheTenDefaultsWithoutWritingThem) {
    auto& d = platform::UserDefaults::standard();
    const QVariantMap expected{{QStringLiteral("AutoClearList"), false},
                               {QStringLiteral("RenameTechnique"), 0},
                               {QStringLiteral("SuppressWarnAliasesResolved"), false},
                               {QStringLiteral("VTNumberOfFilesRenamed"), 0},
                               {QStringLiteral("VTStatusBarViewMode"), 1},
                               {QStringLiteral("VTNumberOfRenames"), 0},
                               {QStringLiteral("TrackStatistics"), true},
                               {QStringLiteral("ManualRenameTime"), 10},
                               {QStringLiteral("PreviousStatisticNotificationTime"), 0},
                               {QStringLiteral("SuppressStatisticsNotification"), false}};
    EXPECT_EQ(AppDelegate::default_settings(), expected);
    EXPECT_FALSE(AppDelegate::default_settings().contains(QStringLiteral("UseStatusItem")));
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Asks the registered layer directly. Reading the setting in the ordinary way would give a
        // stored value first and could hide a wrong default.
        EXPECT_EQ(d.registered_defaults().value(it.key()), it.value()) << it.key().toStdString();
        // Other tests of this program store some of them later, as a user would.
        EXPECT_FALSE(g_stored_by_launch.contains(it.key())) << it.key().toStdString();
    }
    // Brings the file on disk up to date before it is read as raw bytes. There may be no file when
    // nothing was stored, and then there is nothing to check.
    d.synchronize();
    QFile file(d.path());
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(file.readAll().contains("TrackStatistics"));
    }
    // A stored value wins; removing it brings the default back.
    d.set_bool(QStringLiteral("TrackStatistics"), false);
    EXPECT_FALSE(d.bool_for_key(QStringLiteral("TrackStatistics")));
    d.remove_object(QStringLiteral("TrackStatistics"));
    EXPECT_TRUE(d.bool_for_key(QStringLiteral("TrackStatistics")));
}

TEST_F(Shell, MenuBarOrderTitlesShortcutsAndTags) {
    // Fatal when it fails, because the helpers index the bar by position and would read past its
    // end.
    ASSERT_EQ(bar()->actions().size(), 5);
    QStringList titles;
    for (QAction* a : bar()->actions())
        titles << platform::menu_item_title(a);
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                           QStringLiteral("Window"), QStringLiteral("Help")}));
    EXPECT_EQ(platform::menu_item_title(top(2)->actions()[0]), QStringLiteral("Columns"));
    EXPECT_NE(top(2)->actions()[0]->menu(), nullptr);
    // The program menu's items where Linux users look for them; no services and no hiding of
    // programs, left out rather than disabled.
    const auto entries = [](QMenu* menu) {
        // Separators are written as "-" so that the grouping is compared along with the titles.
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : platform::menu_item_title(a));
        return out;
    };
    // The last three entries, whatever stands above them: with 20 entries, mid(17) gives 17, 18
    // and 19.
    EXPECT_EQ(entries(top(0)).mid(entries(top(0)).size() - 3),
              (QStringList{QStringLiteral("-"), QStringLiteral("Close Window"),
                           QStringLiteral("Quit Vantler")}));
    EXPECT_EQ(entries(top(1)).mid(entries(top(1)).size() - 2),
              (QStringList{QStringLiteral("-"), QStringLiteral("Preferences…")}));
    // The open windows follow these once the menu has been shown.
    EXPECT_EQ(entries(top(3)).mid(0, 2),
              (QStringList{QStringLiteral("Minimize"), QStringLiteral("Maximize")}));
    EXPECT_EQ(entries(top(4)).mid(0, 3),
              (QStringList{QStringLiteral("Vantler Help"), QStringLiteral("-"),
                           QStringLiteral("About Vantler")}));

    // One row for each item: the menu's index in the bar, its title without the mnemonic, the
    // complete shortcut list in order, and its tag, 0 where no tag of its own is expected.
    struct Expect {
        int menu;
        const char* title;
        QList<QKeySequence> keys;
        int tag;
    };
    // Standard commands take the desktop's keys; the others (and standard ones the desktop has
    // no key for) keep the program's, with Ctrl.
    auto desktop_or = [](QKeySequence::StandardKey standard, QKeySequence own) {
        // Takes all the desktop's keys for the command, not just the first. Where the platform has
        // none, as may be the case for Preferences, the program's own key has to be there instead.
        const QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
        return keys.isEmpty() ? QList<QKeySequence>{own} : keys;
    };
    // Starts with the desktop's keys for opening and adds two for plus, because on many keyboards
    // plus is typed with Shift and then arrives with that modifier.
    QList<QKeySequence> add_files = QKeySequence::keyBindings(QKeySequence::Open);
    add_files << QKeySequence(Qt::CTRL | Qt::Key_Plus)
              << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus);
    // Some commands need two sequences for what the user feels as one key: Return and the keypad's
    // Enter are different keys to Qt, and Shift with minus arrives as an underscore on many
    // layouts. Order within a list counts, since whole lists are compared.
    const Expect table[] = {
        {0,
         "Apply Changes",
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
         Constants::ApplyChangesItem},
        {0, "Add Files…", add_files, 0},
        {0,
         "Remove Selected Files",
         {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         Constants::RemoveSelectedFilesMenuItem},
        {0,
         "Remove All Files",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Underscore)},
         Constants::RemoveAllFilesMenuItem},
        {0, "Remove Unaffected Files", {}, Constants::RemoveUnaffectedFilesMenuItem},
        {0, "New Vantlerlet…", {QKeySequence(Qt::CTRL | Qt::Key_N)}, 0},
        {0, "New Group…", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, 0},
        {0, "Edit Vantlerlet…", {}, Constants::EditVantlerletMenuItem},
        {0, "Duplicate Vantlerlet", {}, Constants::DuplicateVantlerlet},
        {0, "Export Vantlerlet…", {}, Constants::ExportSingleVantlerletMenuItem},
        {0, "Close Window", desktop_or(QKeySequence::Close, Qt::CTRL | Qt::Key_W), 0},
        {1, "Preferences…", desktop_or(QKeySequence::Preferences, Qt::CTRL | Qt::Key_Comma), 0},
        {0, "Quit Vantler", desktop_or(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q), 0},
        {1, "Undo", desktop_or(QKeySequence::Undo, Qt::CTRL | Qt::Key_Z), 0},
        {1, "Redo", desktop_or(QKeySequence::Redo, Qt::CTRL | Qt::SHIFT | Qt::Key_Z), 0},
        {1, "Cut", desktop_or(QKeySequence::Cut, Qt::CTRL | Qt::Key_X), 0},
        {1, "Copy", desktop_or(QKeySequence::Copy, Qt::CTRL | Qt::Key_C), 0},
        {1, "Paste", desktop_or(QKeySequence::Paste, Qt::CTRL | Qt::Key_V), 0},
        {1, "Delete", {}, 0},
        {1, "Select All", desktop_or(QKeySequence::SelectAll, Qt::CTRL | Qt::Key_A), 0},
        {2, "Show Hours Saved", {}, Constants::ShowStatsItem},
        {3, "Minimize", {QKeySequence(Qt::CTRL | Qt::Key_M)}, 0},
        {4, "Vantler Help",
         desktop_or(QKeySequence::HelpContents, Qt::CTRL | Qt::SHIFT | Qt::Key_Question), 0},
    };
    for (const Expect& e : table) {
        QAction* a = item(e.menu, QString::fromUtf8(e.title));
        ASSERT_NE(a, nullptr) << e.title;
        EXPECT_EQ(a->shortcuts(), e.keys) << e.title;
        EXPECT_EQ(platform::menu_item_tag(a), e.tag) << e.title;
    }
    // The table accepts whatever the desktop binds to quitting; this pins the main shortcut to
    // Ctrl+Q on top of that.
    EXPECT_EQ(item(0, QStringLiteral("Quit Vantler"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Q))
        << "Quit is Ctrl+Q";
}

// The letter after a single "&" of a menu text, lower-cased; none when the text has none.
QChar mnemonic(const QAction* a) {
    const QString text = a->text();
    // Stops one short of the end, so a "&" as the last character marks nothing and text[i + 1]
    // stays in range.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // A doubled "&" is a literal ampersand. Stepping over its second half keeps that from
        // being taken for a mark: "A && &B" gives b, not a blank.
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Folded, because a mnemonic works without regard to case: "E&xport" and "E&Xport" would
        // claim the same key.
        return text[i + 1].toCaseFolded();
    }
    return {};
}

// A command in more than one menu has one title and one letter in all of them.
TEST_F(Shell, ACommandHasOneTitleAndOneLetterInEveryMenu) {
    QMenu* file = top(0);
    // The menu is not popped up here, so the signal that brings its items up to date is sent by
    // hand, and aboutToHide follows at the end to close the pair.
    Q_EMIT file->aboutToShow();
    FileListViewContextMenu files_menu;
    VantlerletActionMenu presets_menu;
    for (QMenu* other : {files_menu.menu(), presets_menu.menu()}) {
        Q_EMIT other->aboutToShow();
        for (QAction* a : other->actions()) {
            if (a->isSeparator())
                continue;
            const QString title = platform::menu_item_title(a);
            // Looked up by title, so a command worded differently in the two menus is not found
            // and, for the presets' menu, fails below.
            QAction* in_main = item(0, title);
            if (!in_main) {
                // The file list's own commands (Edit Name, Show in Folder, Open).
                EXPECT_TRUE(other == files_menu.menu()) << title.toStdString();
                continue;
            }
            // Two missing letters would compare equal here; that each item of the menu bar has a
            // letter is checked in the test of the mnemonics.
            EXPECT_EQ(mnemonic(a), mnemonic(in_main)) << title.toStdString();
        }
        Q_EMIT other->aboutToHide();
    }
    QStringList shared;
    for (QAction* a : files_menu.menu()->actions())
        if (!a->isSeparator())
            shared << platform::menu_item_title(a);
    EXPECT_EQ(shared.mid(0, 3),
              (QStringList{QStringLiteral("Remove All Files"), QStringLiteral("Add Files…"),
                           QStringLiteral("Remove Selected Files")}));
    EXPECT_EQ(item(0, QStringLiteral("Export All Vantlerlets…"))->text(),
              QStringLiteral("E&xport All Vantlerlets…"));
    EXPECT_EQ(item(0, QStringLiteral("Remove All Files"))->text(),
              QStringLiteral("Remove A&ll Files"));
    Q_EMIT file->aboutToHide();
}

// Help shows the README's tour, with its pictures, in the desktop's browser; About names the
// version, the copyright, the licence and the project's web address.
TEST_F(Shell, HelpShowsTheToursPageAndAboutNamesCopyrightLicenceAndAddress) {
    UrlCatcher catcher;
    // Takes over file addresses for the moment, so that Help hands its page to the catcher and no
    // browser is started. The handler is application-wide and is removed right after the click.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    item(4, QStringLiteral("Vantler Help"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(find_top_level<QMessageBox>(QStringLiteral("help_failed_alert")), nullptr);
    QFile page(catcher.opened[0].toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("A short tour")));
    const QRegularExpression base(QStringLiteral("<base href=\"([^\"]+)\""));
    const QRegularExpressionMatch found = base.match(html);
    ASSERT_TRUE(found.hasMatch());
    for (const char* picture : {"docs/tour-preview.png", "docs/tour-collision.png"}) {
        EXPECT_TRUE(html.contains(QLatin1String(picture))) << picture;
        EXPECT_TRUE(QFileInfo::exists(
            QUrl(found.captured(1)).resolved(QUrl(QLatin1String(picture))).toLocalFile()))
            << picture;
    }

    item(4, QStringLiteral("About Vantler"))->trigger();
    auto* about = find_top_level<QMessageBox>(QStringLiteral("about_box"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Vantler"));
    const QString text = about->text();
    for (const QString& part : {QStringLiteral("Vantler ") + QCoreApplication::applicationVersion(),
                                QStringLiteral("Copyright © 2026 the Vantler developers"),
                                QStringLiteral("GNU General Public License, version 3 or later"),
                                QStringLiteral("href=\"https://www.vantler.app\"")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    // Becomes null when the box is deleted, which shows that closing About frees it and does not
    // merely hide it.
    QPointer<QMessageBox> gone(about);
    about->close();
    EXPECT_TRUE(test_env::spin_until([&] { return gone.isNull(); }));
    WindowLayout::instance().window()->activateWindow();
    test_env::spin_events();
}

TEST_F(Shell, EveryMenuTitleAndItemHasAMnemonicOfItsOwnAndF10OpensTheMenuBar) {
    QList<QAction*> tops = bar()->actions();
    QStringList texts;
    for (QAction* a : tops)
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                  QStringLiteral("&View"), QStringLiteral("&Window"),
                                  QStringLiteral("&Help")}));
    for (QAction* t : tops) {
        QMenu* menu = t->menu();
        // Sent so that titles are those of an opened menu; the Undo item, for one, is retitled by
        // the step it would undo.
        Q_EMIT menu->aboutToShow();
        // Starts empty for each menu: a letter has to be unique among the items open together, and
        // may come back in another menu.
        QList<QChar> seen;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QChar m = mnemonic(a);
            EXPECT_FALSE(m.isNull()) << a->text().toStdString();
            EXPECT_FALSE(seen.contains(m))
                << a->text().toStdString() << " in " << t->text().toStdString();
            seen << m;
            // The title is still the item's title; only the text shown carries the mark.
            EXPECT_FALSE(platform::menu_item_title(a).contains(QLatin1Char('&')) &&
                         !a->text().contains(QStringLiteral("&&")));
        }
        Q_EMIT menu->aboutToHide();
    }
    EXPECT_EQ(item(0, QStringLiteral("Quit Vantler"))->text(), QStringLiteral("&Quit Vantler"));
    EXPECT_EQ(item(1, QStringLiteral("Cut"))->text(), QStringLiteral("Cu&t"));
    EXPECT_EQ(item(1, QStringLiteral("Preferences…"))->text(), QStringLiteral("Pr&eferences…"));
    // A retitled item keeps its letter while its new title holds it.
    QAction* undo = item(1, QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    // The letter U is still in the new title, so the mark stays on it: "&Undo" becomes "&Undo
    // Add".
    platform::set_menu_item_title(undo, QStringLiteral("Undo Add"));
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Add"));
    // Put back because other lookups find the item by this title.
    platform::set_menu_item_title(undo, QStringLiteral("Undo"));

    QMainWindow* window = WindowLayout::instance().window();
    window->activateWindow();
    window->setFocus();
    QTest::keyClick(window, Qt::Key_F10);
    EXPECT_EQ(bar()->activeAction(), tops.first());
    EXPECT_TRUE(test_env::spin_until([&] { return tops.first()->menu()->isVisible(); }, 2000));
    // An open menu would take the keys that follow, so it is closed before Alt is tried.
    tops.first()->menu()->hide();
    test_env::spin_events();
    // Alt alone puts the keyboard into the bar, on its first menu.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->setFocus();
    // F10 left the first menu active. Without clearing that, the check after the Alt key could
    // pass with Alt doing nothing.
    bar()->setActiveAction(nullptr);
    // Pressed and released with no other key in between, which is what sets this apart from Alt as
    // part of a shortcut. The modifier is on with the press and off with the release, as a
    // keyboard reports it.
    QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(bar()->activeAction(), tops.first());
    // Takes the keyboard out of the bar again so that the next test's keys reach the window.
    QTest::keyClick(bar(), Qt::Key_Escape);
    test_env::spin_events();
}

TEST_F(Shell, ItemsAreValidatedByTagWhenTheMenuOpensAndBeforeAShortcutActs) {
    QAction* remove_all = item(0, QStringLiteral("Remove All Files"));
    services().answers[Constants::RemoveAllFilesMenuItem] = false;
    Q_EMIT top(0)->aboutToShow();
    EXPECT_FALSE(remove_all->isEnabled());
    EXPECT_TRUE(item(0, QStringLiteral("Add Files…"))->isEnabled());
    Q_EMIT top(0)->aboutToHide();

    QMainWindow* window = WindowLayout::instance().window();
    window->activateWindow();
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(services().performed.contains(QStringLiteral("remove_all_files")));
    // The answer changes while no menu is opened, so the key can only work now if the shortcut
    // asks for validation itself and does not rely on the state the menu last showed.
    services().answers[Constants::RemoveAllFilesMenuItem] = true;
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(services().performed.contains(QStringLiteral("remove_all_files")));
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(services().performed.contains(QStringLiteral("start_rename:")));
}

TEST_F(Shell, UndoAndRedoAreRefusedWhileABatchRuns) {
    platform::UndoManager& undo = UndoManager::undo_manager();
    // The manager is the window's and is shared with other tests, so steps they left would make
    // the counts and can_undo() meaningless.
    undo.remove_all_actions();
    int undone = 0;
    int redone = 0;
    // Declared before it is assigned because the closure registers itself again and must be able
    // to name itself.
    std::function<void()> step;
    // Each step registers its opposite while it runs: undoing registers the redo, and redoing
    // registers the undo again. That is how the one step below can go back and forth.
    step = [&] {
        ++undone;
        undo.register_undo(this, [&] {
            ++redone;
            undo.register_undo(this, step);
        });
    };
    undo.register_undo(this, step);
    test_env::spin_events(); // the step's group closes with the event loop turn
    ASSERT_TRUE(undo.can_undo());

    QMainWindow* window = WindowLayout::instance().window();
    window->activateWindow();
    window->setFocus();
    QMenu* edit = top(1);
    QAction* undo_item = nullptr;
    QAction* redo_item = nullptr;
    // Found by action name and not by title, since the title may carry the name of the step.
    for (QAction* a : edit->actions()) {
        if (MainMenu::menu_item_action(a) == QLatin1String("undo:"))
            undo_item = a;
        if (MainMenu::menu_item_action(a) == QLatin1String("redo:"))
            redo_item = a;
    }
    ASSERT_NE(undo_item, nullptr);
    ASSERT_NE(redo_item, nullptr);

    // Both ways in are tried while a batch runs: the menu must show the item disabled, and the key
    // must leave the step where it was. The second needs its own check because no menu is opened
    // for a key.
    services().renaming = true;
    Q_EMIT edit->aboutToShow();
    EXPECT_FALSE(undo_item->isEnabled());
    Q_EMIT edit->aboutToHide();
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 0) << "the shortcut is refused during the batch";
    EXPECT_TRUE(undo.can_undo());

    services().renaming = false;
    Q_EMIT edit->aboutToShow();
    EXPECT_TRUE(undo_item->isEnabled());
    Q_EMIT edit->aboutToHide();
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
    ASSERT_TRUE(undo.can_redo());

    services().renaming = true;
    Q_EMIT edit->aboutToShow();
    EXPECT_FALSE(redo_item->isEnabled());
    Q_EMIT edit->aboutToHide();
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // The redo must still be there after the refusal; the same key, pressed once the batch is
    // over, brings the count to 1.
    EXPECT_EQ(redone, 0);

    services().renaming = false;
    Q_EMIT edit->aboutToShow();
    EXPECT_TRUE(redo_item->isEnabled());
    Q_EMIT edit->aboutToHide();
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(redone, 1);
    // The registered closures refer to this test's local variables, so they have to be gone from
    // the shared manager before the function returns.
    undo.remove_all_actions();
}

// A field of the window keeps no history in front of the window's: with the focus in it, the
// Edit menu's keys, its items and the field's own menu undo and redo the window's newest step,
// after the field's edit was committed; the menu says which step that is.
TEST_F(Shell, UndoFromAFieldUndoesTheWindowsNewestStepAfterCommittingTheField) {
    platform::UndoManager& undo = UndoManager::undo_manager();
    undo.remove_all_actions();
    QStringList happened;
    std::function<void()> step;
    // The same pair of steps as in the batch test, but writing words into one list, so that their
    // order against the field's commit can be seen.
    step = [&] {
        happened << QStringLiteral("undone");
        undo.register_undo(this, [&] {
            happened << QStringLiteral("redone");
            undo.register_undo(this, step);
        });
    };
    undo.register_undo(this, step);
    undo.set_action_name(QStringLiteral("Rename Files"));
    test_env::spin_events();

    QMainWindow* window = WindowLayout::instance().window();
    auto* field = new QLineEdit(window);
    // The mark for a commit. The field sends this signal when editing ends, by Return or by losing
    // the focus.
    QObject::connect(field, &QLineEdit::editingFinished, field,
                     [&] { happened << QStringLiteral("committed"); });
    field->show();
    window->activateWindow();
    field->setFocus();
    ASSERT_TRUE(test_env::spin_until([&] { return field->hasFocus(); }, 2000));
    QTest::keyClicks(field, QStringLiteral("photo"));
    // The field now has a history of its own. Unless that is so, the key below could reach the
    // window's step without having anything to pass over.
    ASSERT_TRUE(field->isUndoAvailable());
    QAction* undo_item = nullptr;
    for (QAction* a : top(1)->actions())
        if (MainMenu::menu_item_action(a) == QLatin1String("undo:"))
            undo_item = a;
    ASSERT_NE(undo_item, nullptr);
    Q_EMIT top(1)->aboutToShow();
    EXPECT_EQ(platform::menu_item_title(undo_item), QStringLiteral("Undo Rename Files"));
    EXPECT_TRUE(undo_item->isEnabled());
    Q_EMIT top(1)->aboutToHide();

    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    // The order matters: the text is committed first, so the window's step is undone on top of it
    // and is not followed by a late commit.
    EXPECT_EQ(happened, (QStringList{"committed", "undone"}));
    EXPECT_EQ(field->text(), QStringLiteral("photo")) << "the typing stays";
    EXPECT_TRUE(field->hasFocus()) << "the keyboard goes on from the same field";
    field->setFocus();
    ASSERT_TRUE(test_env::spin_until([&] { return field->hasFocus(); }, 2000));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Only the newest entry is looked at, so the test does not depend on whether the field commits
    // again before the redo.
    EXPECT_EQ(happened.last(), QStringLiteral("redone"));
    EXPECT_EQ(field->text(), QStringLiteral("photo"));

    // Nothing left to undo: the key does nothing at all, the field's typing included.
    undo.remove_all_actions();
    field->setFocus();
    ASSERT_TRUE(test_env::spin_until([&] { return field->hasFocus(); }, 2000));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("photo"));

    // The field's own menu: its Undo is the window's.
    undo.register_undo(this, step);
    test_env::spin_events();
    happened.clear();
    const QPoint middle = field->rect().center();
    // A right click is imitated by sending the event the field would get, with the position in its
    // own and in screen coordinates. The menu it opens does not block, so it can be fetched as the
    // active popup.
    QContextMenuEvent menu_event(QContextMenuEvent::Mouse, middle, field->mapToGlobal(middle));
    QApplication::sendEvent(field, &menu_event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("edit-undo"))
            entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    menu->close();
    EXPECT_EQ(happened.last(), QStringLiteral("undone"));
    EXPECT_EQ(field->text(), QStringLiteral("photo"));
    // Deleted while the list is still in scope: the connection writes into it by reference, and
    // the window that owns the field outlives the test.
    delete field;
    undo.remove_all_actions();
}

// A chain edit has made the names stale already (the list hears the preview's change): the
// shell draws the status again and clears nothing; a finished batch's names it clears.
TEST_F(Shell, ChainEditsRedrawTheStatusAndFinishedBatchesClearNamesOnTheMainThread) {
    const int before = services().cleared;
    // Emptied so that a thread noted by an earlier test cannot satisfy the check below.
    services().status_thread = nullptr;
    // Posted on the main thread and checked with no event loop in between, so the status has to be
    // redrawn before the post returns.
    platform::NotificationCenter::default_center().post(AppDelegate::ChainDidUpdateNotification);
    EXPECT_EQ(services().cleared, before);
    EXPECT_EQ(services().status_thread, QApplication::instance()->thread());
    // A batch ends on the background queue: the list work waits for the main thread.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        platform::NotificationCenter::default_center().post(
            AppDelegate::FilesDoneRenamingNotification);
        done = true;
    });
    // Events keep running while the worker posts, so a post that needed the main thread would
    // still finish here; that it does not wait is the subject of the next test.
    EXPECT_TRUE(test_env::spin_until([&] { return done.load(); }));
    // Joined before status_thread is read, as the worker wrote that plain pointer.
    worker.join();
    test_env::spin_events(); // the clearing is handed to the main thread
    EXPECT_EQ(services().cleared, before + 1);
    EXPECT_TRUE(services().cleared_on_main);
    EXPECT_NE(services().status_thread, QApplication::instance()->thread())
        << "the status update runs on the calling thread";
}

// A batch that ends on its worker goes on at once; the names are cleared on the main thread.
TEST_F(Shell, AFinishedBatchDoesNotWaitForTheMainThread) {
    const int before = services().cleared;
    // The post has to come back without help from the main thread's event loop. If it waited for
    // the names to be cleared, the batch's worker would hang whenever the main thread was busy or
    // waiting for it.
    EXPECT_TRUE(test_env::returns_without_main_loop([] {
        platform::NotificationCenter::default_center().post(
            AppDelegate::FilesDoneRenamingNotification);
    }));
    EXPECT_EQ(services().cleared, before + 1);
    EXPECT_TRUE(services().cleared_on_main);
}

TEST_F(Shell, UndoAnywhereCommitsTheEditAndClearsNames) {
    QMainWindow* window = WindowLayout::instance().window();
    auto* field = new QLineEdit(window);
    int committed = 0;
    QObject::connect(field, &QLineEdit::editingFinished, field, [&] { ++committed; });
    field->show();
    window->activateWindow();
    field->setFocus();
    ASSERT_TRUE(test_env::spin_until([&] { return field->hasFocus(); }, 2000));
    QTest::keyClicks(field, QStringLiteral("typed"));
    const int before = services().cleared;
    // The point of the test is that any undo manager counts, so a local one with an empty step is
    // used; what the step does is of no interest.
    platform::UndoManager other; // not the main window's
    other.register_undo(this, [] {});
    other.undo();
    // Read with no event loop in between: undo, commit and clearing all happen on the main thread
    // before undo() returns.
    EXPECT_EQ(services().cleared, before + 1);
    EXPECT_EQ(committed, 1) << "the field's edit ended";
    EXPECT_TRUE(field->hasFocus()) << "and the keyboard goes on from it";
    delete field;
}

TEST_F(Shell, FilesOpenedFromOutsideAreAddedAndFollowedByTheNotice) {
    QTemporaryDir dir;
    // Opening for writing creates an empty file, and the temporary object closes it at once.
    QFile(dir.filePath(QStringLiteral("a.txt"))).open(QIODevice::WriteOnly);
    QFile::link(dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("link")));
    auto& d = platform::UserDefaults::standard();
    // A stored "do not show again" would hide the notice this test waits for. It is removed again
    // at the end, after the test has set it through the check box.
    d.remove_object(Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop);

    // What cannot be added goes on as it was given, for the add to tell of: a path where nothing
    // is, and a name that is not UTF-8 beside the file its bytes would read as.
    QFile(dir.filePath(QStringLiteral("caf\uFFFD.txt"))).open(QIODevice::WriteOnly);
    // 0xE9 on its own is not valid UTF-8 and turns into U+FFFD when decoded. The file made above
    // has exactly that decoded name, so a path passed through a string would quietly add the wrong
    // file.
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
    const QUrl missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing")));
    delegate().application_open_files({missing, platform::file_url_from_bytes(bytes)});
    ASSERT_EQ(services().added.size(), 2);
    EXPECT_EQ(services().added[0], missing);
    // Compared as bytes, because as text the two names look the same.
    EXPECT_EQ(platform::local_path_bytes(services().added[1]), bytes);
    EXPECT_EQ(find_top_level<QMessageBox>(QStringLiteral("alias_notice")), nullptr);
    services().added.clear();

    // A plain file: added, and no notice, as no link was followed.
    delegate().application_open_files({QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.txt")))});
    ASSERT_EQ(services().added.size(), 1);
    EXPECT_EQ(find_top_level<QMessageBox>(QStringLiteral("alias_notice")), nullptr);

    delegate().application_open_files({QUrl::fromLocalFile(dir.filePath(QStringLiteral("link")))});
    ASSERT_EQ(services().added.size(), 2);
    // The link's target is added, not the link. The canonical path is expected because the
    // temporary folder may itself lie behind a link.
    EXPECT_EQ(services().added[1].toLocalFile(),
              QFileInfo(dir.filePath(QStringLiteral("a.txt"))).canonicalFilePath());
    QMessageBox* notice = find_top_level<QMessageBox>(QStringLiteral("alias_notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Symbolic links were followed."));
    for (const QString& text : {notice->text(), notice->informativeText()})
        for (const char* other : {"alias", "Alias", "Dock"})
            EXPECT_FALSE(text.contains(QLatin1String(other))) << text.toStdString();
    // The box's tick is stored at once, without waiting for the notice to be closed.
    notice->checkBox()->click();
    EXPECT_TRUE(d.bool_for_key(Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop));
    close_alerts();
    delegate().application_open_files({QUrl::fromLocalFile(dir.filePath(QStringLiteral("link")))});
    // Suppressing the notice affects the notice only: the link is still followed and its target
    // added as the third file.
    EXPECT_EQ(services().added.size(), 3);
    EXPECT_EQ(find_top_level<QMessageBox>(QStringLiteral("alias_notice")), nullptr);

    EXPECT_TRUE(delegate().application_open_file(dir.filePath(QStringLiteral("a.txt"))));
    EXPECT_EQ(services().added.size(), 4);
    d.remove_object(Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop);
}

// A link into a disk that stopped answering, opened first: the window is held up only within the
// bound, the local file after it is added, and the link is told of.
TEST_F(Shell, ALinkIntoADiskThatDoesNotAnswerIsToldOfAndTheRestIsAdded) {
    QTemporaryDir dir; // removed once the mount has gone: removing it follows the link
    StuckMount stuck;
    if (!stuck.mounted())
        GTEST_SKIP() << stuck.why_not().toStdString();
    // The folder and the link are made while the mount still answers; once it is stopped, a call
    // that goes into it would hang the test itself.
    ASSERT_TRUE(QDir().mkpath(stuck.path() + QStringLiteral("/photos")));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(stuck.path() + QStringLiteral("/photos"), link));
    const QString local = dir.filePath(QStringLiteral("b.txt"));
    QFile(local).open(QIODevice::WriteOnly);
    services().added.clear();
    stuck.stop();
    QElapsedTimer timer;
    timer.start();
    // The link goes first on purpose: if it held up the loop, the local file behind it would not
    // be added either.
    delegate().application_open_files({QUrl::fromLocalFile(link), QUrl::fromLocalFile(local)});
    // An upper limit in milliseconds for the whole call, both files together, and not the exact
    // wait of the program.
    EXPECT_LT(timer.elapsed(), 8000) << "the wait is bounded";
    ASSERT_EQ(services().added.size(), 1);
    EXPECT_EQ(services().added[0].toLocalFile(), QFileInfo(local).canonicalFilePath());
    QMessageBox* notice = find_top_level<QMessageBox>(QStringLiteral("not_answering_alert"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("\u201c%1\u201d was not added.").arg(link));
    EXPECT_EQ(notice->informativeText(),
              QStringLiteral("\u201c%1\u201d is on a disk that does not respond.").arg(link));
    close_alerts();
    services().added.clear();
}

TEST_F(Shell, LostLogFileAlertCanDisableLogging) {
    platform::NotificationCenter::default_center().post(
        AppDelegate::VTLoggerURLDidFailNotification);
    QMessageBox* alert = find_top_level<QMessageBox>(QStringLiteral("log_file_alert"));
    if (!alert) // a window-modal alert may live under the main window
        alert = WindowLayout::instance().window()->findChild<QMessageBox*>(
            QStringLiteral("log_file_alert"));
    ASSERT_NE(alert, nullptr);
    // The name is the one the logger reports, so the alert names the log that was lost.
    EXPECT_TRUE(alert->text().contains(QStringLiteral("\"Old.log\"")));
    ASSERT_EQ(alert->buttons().size(), 2);
    QAbstractButton* disable = nullptr;
    for (QAbstractButton* b : alert->buttons())
        if (b->text() == QStringLiteral("Disable Logging"))
            disable = b;
    ASSERT_NE(disable, nullptr);
    disable->click();
    test_env::spin_events();
    // The location goes back to the default before logging is switched off. The log path shown in
    // the preferences is not refreshed on this route, unlike after the file panel.
    EXPECT_EQ(services().calls,
              (QStringList{QStringLiteral("logger_revert"), QStringLiteral("logger_enabled no")}));
}

// "Choose Log File…" after the lost-log alert: a file the logger takes is kept; one it cannot use
// is told and leaves the previous location and the log's on/off switch as they were; Cancel stops
// logging at the default location. The preferences' path is refreshed every time.
TEST_F(Shell, ChoosingANewLogFileKeepsWhatWorksWhenTheChoiceCannotBeUsed) {
    // A native panel would be outside the reach of the test; Qt's own is a widget whose file can
    // be chosen in code. The attribute is application-wide and stays set.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QTemporaryDir dir;
    // One way through the panel: whether a file is chosen, whether the logger takes it, the exact
    // calls expected and whether a second alert tells of a failure. When nothing is chosen, the
    // logger is not asked and accepted has no effect.
    struct Case {
        const char* name;
        bool chosen;
        bool accepted;
        QStringList calls;
        bool told;
    };
    const Case cases[] = {
        {"taken", true, true, {"logger_set_url", "update_log_path"}, false},
        {"unusable", true, false, {"logger_set_url", "update_log_path"}, true},
        {"cancelled",
         false,
         true,
         {"logger_revert", "logger_enabled no", "update_log_path"},
         false},
    };
    QMainWindow* window = WindowLayout::instance().window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search below goes by name among the window's children, so the alerts of the previous
        // case must be gone or it could find an old one.
        close_alerts();
        services().calls.clear();
        services().logger_url_accepted = c.accepted;
        platform::NotificationCenter::default_center().post(
            AppDelegate::VTLoggerURLDidFailNotification);
        auto* alert = window->findChild<QMessageBox*>(QStringLiteral("log_file_alert"));
        ASSERT_NE(alert, nullptr);
        QAbstractButton* choose = nullptr;
        for (QAbstractButton* b : alert->buttons())
            if (b->text() == QStringLiteral("Choose Log File…"))
                choose = b;
        ASSERT_NE(choose, nullptr);
        choose->click();
        QFileDialog* panel = nullptr;
        // The panel may open in a later turn of the event loop than the click, so it is waited
        // for.
        ASSERT_TRUE(test_env::spin_until([&] {
            panel = window->findChild<QFileDialog*>(QStringLiteral("log_file_panel"));
            return panel != nullptr;
        }));
        if (c.chosen) {
            panel->setDirectory(dir.path());
            panel->selectFile(dir.filePath(QStringLiteral("New.log")));
            // The file dialog's own accept() is protected. Called through the base class it is
            // reachable, and being virtual it still runs the file dialog's version.
            static_cast<QDialog*>(panel)->accept();
        } else {
            panel->reject();
        }
        test_env::spin_events();
        EXPECT_EQ(services().calls, c.calls);
        auto* told = window->findChild<QMessageBox*>(QStringLiteral("log_file_not_created_alert"));
        // A closed box may still exist for a while, so being told means that it is there and
        // visible.
        EXPECT_EQ(told != nullptr && told->isVisible(), c.told);
    }
    services().logger_url_accepted = true;
}

TEST_F(Shell, EachPresetReadFailureShowsItsOwnAlert) {
    platform::NotificationCenter::default_center().post(
        AppDelegate::JSONToVantlerletConversionFailed);
    platform::NotificationCenter::default_center().post(
        AppDelegate::PresetToVantlerletConversionFailed);
    const auto alerts = WindowLayout::instance().window()->findChildren<QMessageBox*>(
        QStringLiteral("vantlerlet_read_alert"));
    // Two failures, two boxes under one object name: the second report neither replaces the first
    // nor is swallowed by it. The count is exact because SetUp closed what earlier tests left.
    EXPECT_EQ(alerts.size(), 2);
    for (QMessageBox* a : alerts)
        EXPECT_EQ(a->text(), QStringLiteral("There was a problem reading Vantlerlet data."));
}

TEST_F(Shell, CloseWindowIsAlwaysEnabledAndQuittingCancelsTheQueue) {
    QAction* close = item(0, QStringLiteral("Close Window"));
    EXPECT_TRUE(platform::validate_menu_item(close));
    delegate().application_will_terminate();
    const QStringList& calls = services().calls;
    ASSERT_TRUE(calls.contains(QStringLiteral("shutdown_queue")));
    // lastIndexOf gives -1 for a call that is missing, so this also fails when the presets are not
    // saved at all.
    EXPECT_GT(calls.lastIndexOf(QStringLiteral("save_pending_presets")),
              calls.lastIndexOf(QStringLiteral("shutdown_queue")))
        << "presets waiting to be saved are written once the queue has stopped";
    EXPECT_TRUE(platform::shutdown_requested());
    // The shutdown request is process-wide, and the tests that follow run in the same process with
    // the same delegate.
    platform::reset_shutdown_for_testing();
    EXPECT_TRUE(AppDelegate::application_should_terminate_after_last_window_closed());
}

TEST_F(Shell, DraggingTheSidebarDividerOfTheShownWindow) {
    QMainWindow* window = WindowLayout::instance().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    VerticalSplitView* split = WindowLayout::instance().main_layout()->main_split_view();
    // A known start, whatever position was stored or left by other tests.
    split->move_divider_to_position_by_resizing_views(230);
    const int y = split->height() / 2;
    // One pixel to the right of the position, on the divider. The press goes to the child found
    // there, so each point is mapped from the split view into that child's coordinates.
    QWidget* target = split->childAt(231, y);
    ASSERT_NE(target, nullptr);
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(split, QPoint(231, y)));
    EXPECT_TRUE(split->divider_dragging());
    QTest::mouseMove(target, target->mapFrom(split, QPoint(255, y)));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(split, QPoint(255, y)));
    // The divider ends where the pointer is, not by the distance moved: the drag from 231 to 255
    // is 24 pixels, which from 230 would have given 254.
    EXPECT_EQ(split->divider_position(), 255);
    EXPECT_EQ(platform::frame(split->left_view()).width(), 255);
    // Letting go also stores the position under the split view's name.
    EXPECT_TRUE(platform::UserDefaults::standard().has_stored_value(
        QStringLiteral("VerticalSplitView VantlerletVsChainAndFiles")));
    split->move_divider_to_position_by_resizing_views(230);
}

TEST_F(Shell, ChainItemOfTheToolbarFollowsTheChainPane) {
    MainLayout* layout = WindowLayout::instance().main_layout();
    layout->show_chain_view();
    EXPECT_TRUE(layout->vantlerlet_chain_shown());
    EXPECT_GT(platform::frame(layout->get_view(QStringLiteral("chain_sidebar_layout"))).width(),
              300);
    // Hidden again, because the start-up test expects the window without its chain pane.
    layout->hide_chain_view();
    EXPECT_FALSE(layout->vantlerlet_chain_shown());
}

TEST_F(Shell, WindowMenuListsTheOpenWindows) {
    QMenu* window_menu = top(3);
    Q_EMIT window_menu->aboutToShow();
    // The list of windows is made anew on each showing. If entries were only added, the main
    // window's title would be counted twice below.
    Q_EMIT window_menu->aboutToShow(); // rebuilt, not appended to
    QStringList titles;
    for (QAction* a : window_menu->actions())
        if (!a->isSeparator())
            titles << platform::menu_item_title(a);
    EXPECT_EQ(titles.count(QStringLiteral("Vantler")), 1);
    EXPECT_EQ(titles.first(), QStringLiteral("Minimize"));
}

} // namespace
