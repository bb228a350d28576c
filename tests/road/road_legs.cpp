// The legs of the road, each run in a process of its own by road_test.cpp: the real program is
// started in that process as its entry starts it, on the home the test prepared, and a leg drives
// it as a person would, checking after every step what the window shows and what the program
// wrote to disk, then quits it from its menu.
#include "road_legs.h"
#include "road.h"
#include "road_user.h"
#include "support/interface/dark_palette.h"

#include "app/controllers/file_repo_controller.h"
#include "app/controllers/file_table_model.h"
#include "app/controllers/preferences_window_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/layouts/preferences/general_layout.h"
#include "app/models/central_operation_queue.h"
#include "app/program_main.h"
#include "app/views/collection_view.h"
#include "app/views/files_table_view.h"
#include "app/views/progress_segmented_control.h"
#include "platform/focus_frame.h"
#include "platform/token_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace road {

namespace {

Home home() {
    return Home{qEnvironmentVariable("HOME")};
}
QString files() {
    return qEnvironmentVariable(FilesVariable);
}
QString in_files(const QString& name) {
    return files() + QLatin1Char('/') + name;
}

// A file the program writes in its own time (the presets file after a short delay, the settings
// when they change, the log from its writer) holds what is expected soon.
bool soon(const std::function<bool()>& condition) {
    return User::wait_until(condition, 5000);
}

// What the New Name column shows for a name the chain leaves as it is.
QString unchanged() {
    return QStringLiteral("Filename will remain unchanged");
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

QJsonObject first_action(const QString& preset) {
    return preset_in_file(home(), preset)
        .value(QStringLiteral("actions"))
        .toArray()
        .at(0)
        .toObject();
}

bool action_searches(const QString& preset, const QString& search, const QString& replace) {
    const QJsonObject action = first_action(preset);
    return action.value(QStringLiteral("identifier")).toString() ==
               QStringLiteral("find and replace") &&
           action.value(QStringLiteral("search_string")).toString() == search &&
           action.value(QStringLiteral("replace_string")).toString() == replace;
}

// Until the batch that was started has ended. It is queued on the serial queue when its start
// is handled (at once for a click or a menu item; a turn of the main loop later for a name typed
// into the table, whose editor hands its text over in a call of its own), so once what the main
// loop holds has run it is there already or done; then the queue runs nothing more (the success
// text's hold included), the status shows no progress, and the count of files to rename is known.
void wait_for_batch(User& user) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(User::wait_until(
        [&] {
            return !RenameController::instance().has_unfinished_batch() &&
                   !CentralOperationQueue::instance().busy() &&
                   (!user.status() || !user.status()->in_progress());
        },
        240000))
        << "the batch did not end";
    User::settle(240000);
    EXPECT_TRUE(FileRepoController::instance().rename_counter().current())
        << "no count of the files to rename after the batch";
}

// Presses Rename and waits until the batch has ended.
void rename_and_wait(User& user) {
    user.press_rename();
    wait_for_batch(user);
}

// Presses Rename with the next prompt of that name answered by `button` (its check box ticked
// first when `tick` is set), and waits until the batch has ended; `answered` and `text` tell
// whether the prompt came and what it said.
void rename_answering(User& user, const QString& prompt, const QString& button, bool tick,
                      bool& answered, QString* text = nullptr) {
    User::answer_when_shown(prompt, button, tick, text, &answered);
    rename_and_wait(user);
}

// Saves the window as a picture when the test asked for pictures.
void picture(User& user, const QString& name) {
    const QString folder = qEnvironmentVariable(ShotsVariable);
    if (folder.isEmpty())
        return;
    User::wait(300);
    QDir().mkpath(folder);
    EXPECT_TRUE(
        user.window()->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
        << name.toStdString();
}

// The rename log switched on in the preferences, as a user does, and the settings file says so.
void turn_on_the_log(User& user) {
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Preferences…")));
    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    ASSERT_TRUE(User::wait_until([&] { return preferences.window()->isVisible(); }));
    auto* general = dynamic_cast<Preferences::GeneralLayout*>(preferences.general_layout());
    ASSERT_NE(general, nullptr);
    auto* logging = qobject_cast<QCheckBox*>(general->logging_checkbox());
    ASSERT_NE(logging, nullptr);
    EXPECT_FALSE(logging->isChecked()) << "the log is off until the user wants it";
    QTest::mouseClick(logging, Qt::LeftButton, {}, QPoint(6, logging->height() / 2));
    EXPECT_TRUE(logging->isChecked());
    EXPECT_TRUE(soon([] { return settings(home()).value(QStringLiteral("WriteLog")).toBool(); }))
        << read_file(home().settings_file()).toStdString();
    preferences.window()->close();
    User::wait_until([&] { return !preferences.window()->isVisible(); });
}

// The same of the screen where the window is, with whatever stands over it (a prompt on it).
void picture_of_screen(User& user, const QString& name) {
    const QString folder = qEnvironmentVariable(ShotsVariable);
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QDir().mkpath(folder);
    const QRect frame = user.window()->frameGeometry();
    const QPixmap shot =
        user.window()->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
        << name.toStdString();
}

// Leg one: a first start on an empty home. The rename log is switched on in the preferences,
// three files are dropped on the window, a preset is made and its chain built in the editor, the
// preview is read, the batch applied, undone and redone, and the program quit.
void first_start(User& user) {
    ASSERT_TRUE(user.window()->isVisible());
    EXPECT_EQ(user.rows(), 0);
    EXPECT_EQ(user.status_text(), QStringLiteral("No files added"));
    // The first start writes the factory presets.
    EXPECT_TRUE(soon([] { return QFile::exists(home().presets_file()); }));

    turn_on_the_log(user);
    if (::testing::Test::HasFatalFailure())
        return;

    // Three files dropped on the window.
    user.drop({in_files(QStringLiteral("photo-a.txt")), in_files(QStringLiteral("photo-b.txt")),
               in_files(QStringLiteral("notes.md"))});
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 3; })) << user.rows();
    User::settle();
    EXPECT_TRUE(user.table()->isVisible()) << "the table takes the drop zone's place";

    // A preset of one's own, with one action typed into its editor.
    user.make_preset(QStringLiteral("Road"));
    EXPECT_EQ(user.selected_preset(), QStringLiteral("Road"));
    EXPECT_TRUE(soon([] { return !preset_in_file(home(), QStringLiteral("Road")).isEmpty(); }))
        << "a new preset is saved at once";
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; })) << user.chain_items();
    QLineEdit* find = user.field(0, QStringLiteral("find_field"));
    QLineEdit* replace = user.field(0, QStringLiteral("replace_field"));
    ASSERT_NE(find, nullptr) << "a new action is a find and replace";
    ASSERT_NE(replace, nullptr);
    user.type_into(find, QStringLiteral("photo"));
    user.type_into(replace, QStringLiteral("image"));
    User::settle();

    // The preview, row by row, and the status's count.
    EXPECT_TRUE(User::wait_until([&] {
        return sorted(user.new_names()) ==
               sorted({QStringLiteral("image-a.txt"), QStringLiteral("image-b.txt"), unchanged()});
    })) << user.new_names().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(user.status_text(), QStringLiteral("2 out of 3 files to be renamed"));
    EXPECT_TRUE(soon([] {
        return action_searches(QStringLiteral("Road"), QStringLiteral("photo"),
                               QStringLiteral("image"));
    })) << "every edit of the chain is saved in the preset";
    EXPECT_EQ(sorted(names_in(files())),
              QStringList({QStringLiteral("notes.md"), QStringLiteral("photo-a.txt"),
                           QStringLiteral("photo-b.txt")}))
        << "a preview touches nothing";
    picture(user, QStringLiteral("tour-preview"));

    // Applied from the status control.
    user.press_rename();
    EXPECT_TRUE(User::wait_until([&] {
        return user.status_text() == QStringLiteral("Files successfully renamed!");
    })) << user.status_text().toStdString();
    picture(user, QStringLiteral("tour-renamed"));
    wait_for_batch(user);
    const QStringList renamed{QStringLiteral("image-a.txt"), QStringLiteral("image-b.txt"),
                              QStringLiteral("notes.md")};
    EXPECT_EQ(sorted(names_in(files())), renamed);
    EXPECT_TRUE(soon([] { return log_lines(home()).size() == 2; }))
        << log_lines(home()).join(QLatin1Char('\n')).toStdString();
    const QStringList batch{rename_line(in_files(QStringLiteral("photo-a.txt")),
                                        in_files(QStringLiteral("image-a.txt"))),
                            rename_line(in_files(QStringLiteral("photo-b.txt")),
                                        in_files(QStringLiteral("image-b.txt")))};
    // One line a rename (the batch takes them in an order of its own).
    EXPECT_EQ(sorted(log_lines(home())), batch);
    EXPECT_TRUE(User::wait_until([&] {
        QStringList names;
        for (int row = 0; row < user.rows(); ++row)
            names << user.name_in_row(row);
        return sorted(names) == renamed;
    })) << "the rows follow their files";

    // Undone and redone from the Edit menu.
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([] {
        return sorted(names_in(files())) ==
               QStringList({QStringLiteral("notes.md"), QStringLiteral("photo-a.txt"),
                            QStringLiteral("photo-b.txt")});
    })) << names_in(files()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(User::wait_until([&] {
        return sorted(user.new_names()) ==
               sorted({QStringLiteral("image-a.txt"), QStringLiteral("image-b.txt"), unchanged()});
    })) << "undone, the preview shows the chain's names again: "
        << user.new_names().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Redo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([] {
        return sorted(names_in(files())) ==
               QStringList({QStringLiteral("image-a.txt"), QStringLiteral("image-b.txt"),
                            QStringLiteral("notes.md")});
    })) << names_in(files()).join(QLatin1Char(' ')).toStdString();
    // The window made larger and the list sorted by name, as a user drags and clicks.
    user.window()->resize(1180, 720);
    QHeaderView* header = user.table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(FileTableModel::NameColumn) + 20,
                             header->height() / 2));
    User::settle();
    // The chain pane no longer shown when this preset is selected (from its next selection on).
    QCheckBox* shown = user.show_chain_check_box();
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(6, shown->height() / 2));
    EXPECT_FALSE(shown->isChecked());
    // The settings remember the preset selected.
    EXPECT_TRUE(soon([] {
        return settings(home()).contains(QStringLiteral("VTVantlerletOutlineViewSelectedItem"));
    })) << read_file(home().settings_file()).toStdString();
}

// Leg two: the program started again on the same home with the folder given to it. The preset
// and the log setting are back; the chain is changed so that two names meet files already there,
// and the prompt is answered each way: Cancel, Keep Original then Skip (undone), Replace for all.
void second_start(User& user) {
    // The folder opened from outside asks what of it to add.
    QMessageBox* question = User::prompt(QStringLiteral("SingleFolderQuestion"));
    ASSERT_NE(question, nullptr);
    User::answer_when_shown(QStringLiteral("SingleFolderQuestion"),
                            QStringLiteral("Folder Content"), false);
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 5; })) << user.rows();
    User::settle();
    // Once no other prompt is up, the offer of a desktop entry, declined for good.
    EXPECT_NE(User::prompt(QStringLiteral("QKDesktopEntryOffer")), nullptr);
    bool declined = false;
    User::answer_when_shown(QStringLiteral("QKDesktopEntryOffer"), QStringLiteral("Not Now"), true,
                            nullptr, &declined);
    EXPECT_TRUE(User::wait_until([&] { return declined; }));
    EXPECT_TRUE(soon([] {
        return settings(home()).value(QStringLiteral("QKSuppressDesktopEntryOffer")).toBool();
    }));
    EXPECT_FALSE(QFile::exists(home().data() + QStringLiteral("/applications/vantler.desktop")));

    // What the first start left: the window's size, the list's sort column, its preset, selected,
    // with its chain, and the log on.
    EXPECT_EQ(user.window()->size(), QSize(1180, 720));
    QHeaderView* header = user.table()->horizontalHeader();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), int(FileTableModel::NameColumn));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(user.selected_preset(), QStringLiteral("Road"));
    // Its chain pane hidden, as it was left; the toolbar brings it back and the check box keeps
    // it shown.
    EXPECT_FALSE(user.chain_shown());
    ASSERT_TRUE(user.click_toolbar_item(QStringLiteral("Show Vantlerlet details")));
    EXPECT_TRUE(User::wait_until([&] { return user.chain_shown(); }));
    QCheckBox* pane_box = user.show_chain_check_box();
    EXPECT_FALSE(pane_box->isChecked());
    QTest::mouseClick(pane_box, Qt::LeftButton, {}, QPoint(6, pane_box->height() / 2));
    EXPECT_TRUE(pane_box->isChecked());
    ASSERT_EQ(user.chain_items(), 1);
    QLineEdit* find = user.field(0, QStringLiteral("find_field"));
    QLineEdit* replace = user.field(0, QStringLiteral("replace_field"));
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->text(), QStringLiteral("photo"));
    EXPECT_EQ(replace->text(), QStringLiteral("image"));
    EXPECT_EQ(user.status_text(), QStringLiteral("0 out of 5 files to be renamed"));

    // Even a preset merely selected is saved again.
    const QDateTime saved = QFileInfo(home().presets_file()).lastModified();
    User::wait(20);
    ASSERT_TRUE(user.click_preset(QStringLiteral("Remove Spaces")));
    EXPECT_EQ(user.selected_preset(), QStringLiteral("Remove Spaces"));
    EXPECT_TRUE(soon([&] { return QFileInfo(home().presets_file()).lastModified() > saved; }));
    ASSERT_TRUE(user.click_preset(QStringLiteral("Road")));
    ASSERT_EQ(user.chain_items(), 1);
    find = user.field(0, QStringLiteral("find_field"));
    replace = user.field(0, QStringLiteral("replace_field"));

    // "image-a.txt" and "image-b.txt" become "a.txt" and "b.txt", which are there already.
    user.type_into(find, QStringLiteral("image-"));
    user.type_into(replace, QString());
    User::settle();
    EXPECT_TRUE(soon([] {
        return action_searches(QStringLiteral("Road"), QStringLiteral("image-"), QString());
    }));
    EXPECT_EQ(user.status_text(), QStringLiteral("2 out of 5 files to be renamed"));
    const QStringList before{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                             QStringLiteral("image-a.txt"), QStringLiteral("image-b.txt"),
                             QStringLiteral("notes.md")};
    const qsizetype logged = log_lines(home()).size();

    // Cancel: nothing moves, nothing is logged.
    QString text;
    bool answered = false;
    rename_answering(user, QStringLiteral("OverwriteAlert"), QStringLiteral("Cancel"), false,
                     answered, &text);
    EXPECT_TRUE(answered);
    // The deepest paths go first, and of two in one folder the later name.
    EXPECT_EQ(text, QStringLiteral("“b.txt” already exists. Do you want to replace it?"));
    EXPECT_EQ(sorted(names_in(files())), before);
    EXPECT_EQ(log_lines(home()).size(), logged);
    EXPECT_EQ(read_file(in_files(QStringLiteral("a.txt"))), QByteArray("old a"));

    // Keep Original for the first ("b.txt"), Skip for the second.
    bool kept = false;
    bool skipped = false;
    User::answer_when_shown(QStringLiteral("OverwriteAlert"), QStringLiteral("Keep Original"),
                            false, nullptr, &kept, [&](QMessageBox*) {
                                User::wait(300);
                                picture_of_screen(user, QStringLiteral("tour-collision"));
                            });
    user.press_rename();
    User::wait_until([&] { return kept; });
    User::answer_when_shown(QStringLiteral("OverwriteAlert"), QStringLiteral("Skip"), false,
                            nullptr, &skipped);
    wait_for_batch(user);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(skipped);
    const QStringList after_keep{QStringLiteral("a.txt"), QStringLiteral("b.orig.txt"),
                                 QStringLiteral("b.txt"), QStringLiteral("image-a.txt"),
                                 QStringLiteral("notes.md")};
    EXPECT_EQ(sorted(names_in(files())), after_keep);
    EXPECT_EQ(read_file(in_files(QStringLiteral("b.orig.txt"))), QByteArray("old b"))
        << "the file in the way is kept aside";
    EXPECT_EQ(read_file(in_files(QStringLiteral("b.txt"))), QByteArray("b"));
    EXPECT_EQ(read_file(in_files(QStringLiteral("a.txt"))), QByteArray("old a"));
    EXPECT_TRUE(soon([&] { return log_lines(home()).size() == logged + 2; }));
    EXPECT_EQ(log_lines(home()).mid(logged),
              QStringList({rename_line(in_files(QStringLiteral("b.txt")),
                                       in_files(QStringLiteral("b.orig.txt"))),
                           rename_line(in_files(QStringLiteral("image-b.txt")),
                                       in_files(QStringLiteral("b.txt")))}));

    // Undone: every file where it was, the one kept aside too.
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] { return sorted(names_in(files())) == before; }))
        << names_in(files()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(read_file(in_files(QStringLiteral("b.txt"))), QByteArray("old b"));
    EXPECT_EQ(read_file(in_files(QStringLiteral("image-b.txt"))), QByteArray("b"));
    // Redone and undone again, without a question: the batch's answers are part of it.
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Redo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] { return sorted(names_in(files())) == after_keep; }))
        << names_in(files()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(read_file(in_files(QStringLiteral("b.orig.txt"))), QByteArray("old b"));
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] { return sorted(names_in(files())) == before; }));
    EXPECT_EQ(user.rows(), 5) << "every file is still in the list";
    EXPECT_EQ(User::prompt(QStringLiteral("OverwriteAlert"), 100), nullptr);

    // Replace, for all: the user agreed to both files being replaced.
    bool replaced = false;
    text.clear();
    rename_answering(user, QStringLiteral("OverwriteAlert"), QStringLiteral("Replace"), true,
                     replaced, &text);
    EXPECT_TRUE(replaced) << text.toStdString();
    EXPECT_EQ(User::prompt(QStringLiteral("OverwriteAlert"), 300), nullptr)
        << "the answer held for the rest of the batch";
    EXPECT_EQ(sorted(names_in(files())),
              QStringList(
                  {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("notes.md")}));
    EXPECT_EQ(read_file(in_files(QStringLiteral("a.txt"))), QByteArray("a"));
    EXPECT_EQ(read_file(in_files(QStringLiteral("b.txt"))), QByteArray("b"));

    // A name no file system takes: the batch says so in one sheet and never shows success.
    user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("notes"));
    user.type_into(user.field(0, QStringLiteral("replace_field")), QString(300, QLatin1Char('n')));
    User::settle();
    EXPECT_EQ(user.status_text(), QStringLiteral("1 out of 3 files to be renamed"));
    const QStringList before_failure = names_in(files());
    QStringList shown;
    QObject watching;
    QObject::connect(user.status(), &ProgressSegmentedControl::label_changed, &watching,
                     [&] { shown << user.status_text(); });
    QString problem;
    bool told = false;
    rename_answering(user, QStringLiteral("RenameErrorSheet"), QStringLiteral("OK"), false, told,
                     &problem);
    EXPECT_TRUE(User::wait_until([&] { return told; }));
    EXPECT_EQ(problem, QStringLiteral("There was a problem renaming 1 of the files."));
    EXPECT_FALSE(shown.contains(QStringLiteral("Files successfully renamed!")))
        << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(names_in(files()), before_failure);
}

// Leg three: a folder of ten thousand files dropped on the window, renamed in one batch, and
// undone.
void ten_thousand(User& user) {
    turn_on_the_log(user);
    if (::testing::Test::HasFatalFailure())
        return;
    user.make_preset(QStringLiteral("Many"));
    ASSERT_EQ(user.selected_preset(), QStringLiteral("Many"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; }));
    user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("file-"));
    // The replacement is still being typed when the batch is applied: what the field holds is
    // what the batch uses.
    user.type_into(user.field(0, QStringLiteral("replace_field")), QStringLiteral("doc-"), false);

    user.drop({files()});
    ASSERT_NE(User::prompt(QStringLiteral("SingleFolderQuestion")), nullptr);
    User::answer_when_shown(QStringLiteral("SingleFolderQuestion"),
                            QStringLiteral("Folder Content"), false);
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 10000; }, 120000)) << user.rows();
    User::settle();
    EXPECT_EQ(user.new_name_in_row(0).left(4), QStringLiteral("doc-"));
    EXPECT_EQ(user.status_text(), QStringLiteral("10000 out of 10000 files to be renamed"));
    const qsizetype logged = log_lines(home()).size();

    ASSERT_TRUE(user.choose(QStringLiteral("File"), QStringLiteral("Apply Changes")));
    wait_for_batch(user);
    const QStringList on_disk = names_in(files());
    EXPECT_EQ(on_disk.size(), 10000);
    EXPECT_TRUE(std::all_of(on_disk.begin(), on_disk.end(), [](const QString& n) {
        return n.startsWith(QLatin1String("doc-"));
    })) << on_disk.first().toStdString();
    EXPECT_TRUE(soon([&] { return log_lines(home()).size() == logged + 10000; }))
        << log_lines(home()).size();
    QStringList expected;
    for (int i = 0; i < 10000; ++i) {
        const QString number = QStringLiteral("%1.txt").arg(i, 5, 10, QLatin1Char('0'));
        expected << rename_line(in_files(QStringLiteral("file-") + number),
                                in_files(QStringLiteral("doc-") + number));
    }
    EXPECT_TRUE(sorted(log_lines(home()).mid(logged)) == expected) << "one line for each";

    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    wait_for_batch(user);
    EXPECT_TRUE(User::wait_until(
        [] {
            const QStringList back = names_in(files());
            return back.size() == 10000 &&
                   std::all_of(back.begin(), back.end(), [](const QString& n) {
                       return n.startsWith(QLatin1String("file-"));
                   });
        },
        240000))
        << names_in(files()).value(0).toStdString();
}

// Leg four: a folder and a file inside it dropped together, both renamed by one chain: the
// file first, then its folder, and the file's row follows both; the undo takes both back. Then a
// name typed with a "/", the unaffected files taken off the list and put back, and a last edit
// just before quitting.
void folder_and_its_file(User& user) {
    turn_on_the_log(user);
    if (::testing::Test::HasFatalFailure())
        return;
    user.make_preset(QStringLiteral("Albums"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; }));
    user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("photo"));
    user.type_into(user.field(0, QStringLiteral("replace_field")), QStringLiteral("image"));

    const QString album = in_files(QStringLiteral("photo album"));
    user.drop({album, album + QStringLiteral("/photo-1.txt")});
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 2; })) << user.rows();
    User::settle();
    EXPECT_EQ(sorted(user.new_names()),
              sorted({QStringLiteral("image album"), QStringLiteral("image-1.txt")}));
    rename_and_wait(user);
    const QString renamed = in_files(QStringLiteral("image album"));
    EXPECT_EQ(names_in(files()), QStringList{QStringLiteral("image album")});
    EXPECT_EQ(names_in(renamed), QStringList{QStringLiteral("image-1.txt")});
    EXPECT_EQ(read_file(renamed + QStringLiteral("/image-1.txt")), QByteArray("1"));
    EXPECT_TRUE(soon([] { return log_lines(home()).size() == 2; }));
    EXPECT_EQ(log_lines(home()), QStringList({rename_line(album + QStringLiteral("/photo-1.txt"),
                                                          album + QStringLiteral("/image-1.txt")),
                                              rename_line(album, renamed)}));
    // The rows show both under their new names, the file in its folder's new path.
    EXPECT_TRUE(User::wait_until([&] {
        QStringList names;
        for (int row = 0; row < user.rows(); ++row)
            names << user.name_in_row(row);
        return sorted(names) ==
               sorted({QStringLiteral("image album"), QStringLiteral("image-1.txt")});
    }));

    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] {
        return names_in(files()) == QStringList{QStringLiteral("photo album")} &&
               names_in(album) == QStringList{QStringLiteral("photo-1.txt")};
    })) << names_in(files()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(User::wait_until([&] {
        return sorted(user.new_names()) ==
               sorted({QStringLiteral("image album"), QStringLiteral("image-1.txt")});
    })) << "the records are back on their old paths: "
        << user.new_names().join(QLatin1Char(' ')).toStdString();
    // And once more, from the records the undo put back.
    rename_and_wait(user);
    EXPECT_EQ(names_in(files()), QStringList{QStringLiteral("image album")});
    EXPECT_EQ(names_in(renamed), QStringList{QStringLiteral("image-1.txt")});

    // A "/" in a new name is written as ":", and shown so beforehand.
    user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("image-1"));
    user.type_into(user.field(0, QStringLiteral("replace_field")), QStringLiteral("day 1/2"));
    User::settle();
    EXPECT_TRUE(user.new_names().contains(QStringLiteral("day 1:2.txt")))
        << user.new_names().join(QLatin1Char(' ')).toStdString();
    const qsizetype logged = log_lines(home()).size();
    rename_and_wait(user);
    EXPECT_EQ(names_in(renamed), QStringList{QStringLiteral("day 1:2.txt")});
    EXPECT_TRUE(User::wait_until([&] {
        for (int row = 0; row < user.rows(); ++row)
            if (user.name_in_row(row) == QStringLiteral("day 1:2.txt"))
                return true;
        return false;
    })) << "the row shows the name as it is on disk";
    EXPECT_TRUE(soon([&] { return log_lines(home()).size() == logged + 1; }));
    EXPECT_EQ(log_lines(home()).value(logged),
              rename_line(renamed + QStringLiteral("/image-1.txt"),
                          renamed + QStringLiteral("/day 1:2.txt")))
        << "the log names the files as they are on disk";

    // The files the chain leaves alone taken off the list, and put back with Undo.
    user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("day"));
    user.type_into(user.field(0, QStringLiteral("replace_field")), QStringLiteral("night"));
    User::settle();
    ASSERT_EQ(user.rows(), 2);
    ASSERT_TRUE(user.choose(QStringLiteral("File"), QStringLiteral("Remove Unaffected Files")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] { return user.rows() == 1; })) << user.rows();
    EXPECT_EQ(user.name_in_row(0), QStringLiteral("day 1:2.txt"));
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] { return user.rows() == 2; })) << user.rows();
    EXPECT_EQ(names_in(renamed), QStringList{QStringLiteral("day 1:2.txt")})
        << "taking files off the list touches no file";

    // The last edit, made just before quitting, is in the presets file all the same.
    user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("last edit"), false);
}

// Leg six: a folder renamed onto a folder that is there already. The question to combine them is
// cancelled first, then agreed to: the contents meet in the one folder (the file of the same name
// replaced, as the question says), and the undo takes the moved files back to their own folder.
void folders_combined(User& user) {
    user.make_preset(QStringLiteral("Trips"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; }));
    user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("2024 "));
    user.type_into(user.field(0, QStringLiteral("replace_field")), QString());
    const QString source = in_files(QStringLiteral("2024 trip"));
    const QString target = in_files(QStringLiteral("trip"));
    user.drop({source, in_files(QStringLiteral("notes.md"))});
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 2; })) << user.rows();
    User::settle();

    QString text;
    bool cancelled = false;
    rename_answering(user, QStringLiteral("MergeFolderAlert"), QStringLiteral("Cancel"), false,
                     cancelled, &text);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(text, QStringLiteral("“trip” already exists. Do you want to combine both folders?"));
    EXPECT_EQ(names_in(source), QStringList({QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    EXPECT_EQ(names_in(target), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));

    bool combined = false;
    rename_answering(user, QStringLiteral("MergeFolderAlert"), QStringLiteral("Combine"), false,
                     combined);
    EXPECT_TRUE(combined);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(names_in(target), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                             QStringLiteral("c.txt")}));
    EXPECT_EQ(read_file(target + QStringLiteral("/a.txt")), QByteArray("new a"));
    EXPECT_EQ(read_file(target + QStringLiteral("/b.txt")), QByteArray("b"));
    EXPECT_TRUE(User::wait_until([&] {
        for (int row = 0; row < user.rows(); ++row)
            if (user.name_in_row(row) == QStringLiteral("trip"))
                return true;
        return false;
    })) << "the folder's row follows it";

    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] { return QFileInfo::exists(source); }));
    EXPECT_EQ(names_in(source), QStringList({QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    EXPECT_EQ(read_file(source + QStringLiteral("/a.txt")), QByteArray("new a"));
    EXPECT_EQ(names_in(target), QStringList{QStringLiteral("b.txt")})
        << "the file replaced with consent stays replaced";
}

// Leg five: two files added with the chooser, the kind of an action switched to numbering that
// continues from batch to batch. After the batch the start has moved on past the files renamed, in
// the editor, the preview and the presets file; the undo takes the files and the start back. Then
// one name typed into its row.
void numbering_goes_on(User& user) {
    user.make_preset(QStringLiteral("Numbered"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; }));
    user.choose_in_pop_up(user.kind_pop_up(0), QStringLiteral("Number"));
    ASSERT_TRUE(User::wait_until([&] {
        return user.check_box(0, QStringLiteral("continue_numbering_checkbox")) != nullptr;
    })) << "the editor of numbering took the place of find and replace";
    QCheckBox* go_on = user.check_box(0, QStringLiteral("continue_numbering_checkbox"));
    QTest::mouseClick(go_on, Qt::LeftButton, {}, QPoint(6, go_on->height() / 2));
    EXPECT_TRUE(go_on->isChecked());
    QLineEdit* start = user.field(0, QStringLiteral("start_value_field"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("1"));
    EXPECT_TRUE(soon([] {
        const QJsonObject action = first_action(QStringLiteral("Numbered"));
        return action.value(QStringLiteral("identifier")).toString() == QStringLiteral("numbers") &&
               action.value(QStringLiteral("continue_numbering")).toBool();
    })) << read_file(home().presets_file()).toStdString();

    // Opened with File > Add Files…, the two names typed into the chooser.
    ASSERT_TRUE(user.choose(QStringLiteral("File"), QStringLiteral("Add Files…")));
    QFileDialog* chooser = nullptr;
    ASSERT_TRUE(User::wait_until([&] {
        chooser = qobject_cast<QFileDialog*>(
            user.window()->findChild<QFileDialog*>(QStringLiteral("AddFilesPanel")));
        return chooser && chooser->isVisible();
    }));
    chooser->setDirectory(files());
    auto* typed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    QTest::keyClicks(typed, QStringLiteral("\"x.txt\" \"y.txt\""));
    QTest::keyClick(typed, Qt::Key_Return);
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 2; })) << user.rows();
    User::settle();
    const QStringList first_names = sorted(user.new_names());
    rename_and_wait(user);
    EXPECT_EQ(sorted(names_in(files())), first_names);

    // Two files renamed from 1: the next batch starts at 3.
    EXPECT_TRUE(User::wait_until([&] { return start->text() == QStringLiteral("3"); }))
        << start->text().toStdString();
    EXPECT_TRUE(soon([] {
        return first_action(QStringLiteral("Numbered")).value(QStringLiteral("offset")).toInt() ==
               3;
    })) << read_file(home().presets_file()).toStdString();
    const QStringList next_names = sorted(user.new_names());
    EXPECT_NE(next_names, first_names) << "the preview counts on from the new start";

    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([] {
        return sorted(names_in(files())) ==
               QStringList({QStringLiteral("x.txt"), QStringLiteral("y.txt")});
    })) << names_in(files()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(User::wait_until([&] { return start->text() == QStringLiteral("1"); }))
        << start->text().toStdString();
    EXPECT_TRUE(User::wait_until([&] { return sorted(user.new_names()) == first_names; }))
        << user.new_names().join(QLatin1Char(' ')).toStdString();

    // One name typed into its row: only that file is renamed, and the start stays.
    int row = -1;
    for (int r = 0; r < user.rows(); ++r)
        if (user.name_in_row(r) == QStringLiteral("x.txt"))
            row = r;
    ASSERT_GE(row, 0);
    FilesTableView* table = user.table();
    const QRect cell = table->visualRect(table->model()->index(row, FileTableModel::NameColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(User::wait_until([&] {
        editor = nullptr;
        for (QLineEdit* line : table->viewport()->findChildren<QLineEdit*>())
            if (line->isVisible())
                editor = line;
        return editor != nullptr;
    })) << "the name opens for editing";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("by hand.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    wait_for_batch(user);
    EXPECT_TRUE(User::wait_until([] {
        return sorted(names_in(files())) ==
               QStringList({QStringLiteral("by hand.txt"), QStringLiteral("y.txt")});
    })) << names_in(files()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(start->text(), QStringLiteral("1"))
        << "a name typed by hand is no batch of the chain";
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    EXPECT_TRUE(User::wait_until([] {
        return sorted(names_in(files())) ==
               QStringList({QStringLiteral("x.txt"), QStringLiteral("y.txt")});
    })) << names_in(files()).join(QLatin1Char(' ')).toStdString();
}

// Leg seven: a camera card of photos that a date without a counter gives one name. Keep Original
// with "Apply to all" keeps every photo on disk, and the list keeps a row for every one of them,
// each on its own file's name, after the batch, its undo and its redo.
void many_onto_one_name(User& user) {
    user.make_preset(QStringLiteral("Card"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; }));
    user.choose_in_pop_up(user.kind_pop_up(0), QStringLiteral("Regular Expression"));
    ASSERT_TRUE(
        User::wait_until([&] { return user.field(0, QStringLiteral("find_field")) != nullptr; }));
    user.type_into(user.field(0, QStringLiteral("find_field")), QStringLiteral("^IMG_[0-9]+$"));
    user.type_into(user.field(0, QStringLiteral("replace_field")), QStringLiteral("2024-03-12_"));

    const QStringList before = names_in(files());
    user.drop({files()});
    ASSERT_NE(User::prompt(QStringLiteral("SingleFolderQuestion")), nullptr);
    User::answer_when_shown(QStringLiteral("SingleFolderQuestion"),
                            QStringLiteral("Folder Content"), false);
    const int count = int(before.size());
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == count; }, 60000)) << user.rows();
    User::settle();
    EXPECT_TRUE(User::wait_until([&] {
        return user.new_names().count(QStringLiteral("2024-03-12_.jpg")) == count - 8;
    })) << user.new_names().mid(0, 5).join(QLatin1Char(' ')).toStdString();

    const auto rows_as_on_disk = [&] {
        QStringList shown;
        for (int row = 0; row < user.rows(); ++row)
            shown << user.name_in_row(row);
        return sorted(shown) == sorted(names_in(files()));
    };
    bool kept = false;
    rename_answering(user, QStringLiteral("OverwriteAlert"), QStringLiteral("Keep Original"), true,
                     kept);
    EXPECT_TRUE(kept);
    EXPECT_EQ(User::prompt(QStringLiteral("OverwriteAlert"), 300), nullptr)
        << "the answer held for the rest of the batch";
    const QStringList after = names_in(files());
    EXPECT_EQ(after.size(), before.size()) << "every photo is kept";
    EXPECT_TRUE(after.contains(QStringLiteral("2024-03-12_.orig 291.jpg")))
        << after.mid(0, 5).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(read_file(in_files(QStringLiteral("2024-03-12_.jpg"))), QByteArray("IMG_0001"));
    EXPECT_TRUE(User::wait_until(rows_as_on_disk)) << "a row for every file: " << user.rows();

    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    wait_for_batch(user);
    EXPECT_TRUE(User::wait_until([&] { return names_in(files()) == before; }));
    EXPECT_TRUE(User::wait_until(rows_as_on_disk)) << "after undo: " << user.rows();
    EXPECT_EQ(read_file(in_files(QStringLiteral("IMG_0150.jpg"))), QByteArray("IMG_0150"));

    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Redo*")));
    wait_for_batch(user);
    EXPECT_TRUE(User::wait_until([&] { return names_in(files()) == after; }));
    EXPECT_TRUE(User::wait_until(rows_as_on_disk)) << "after redo: " << user.rows();
}

// Until the files' folder holds these names, as soon after a batch, an undo or a redo.
bool files_become(const QStringList& names) {
    return User::wait_until([&] { return sorted(names_in(files())) == sorted(names); });
}

// Leg eight: numbers follow the list's order. Three files dropped in another order than their
// names', numbered by the factory preset "Number"; a click on the Current Name header sorts
// them, and the preview, the count and the batch applied at once with Ctrl+Return give each file
// the number of its sorted row; sorted the other way, the next batch from the File menu too.
void numbers_follow_a_sort(User& user) {
    user.drop({in_files(QStringLiteral("c.txt")), in_files(QStringLiteral("a.txt")),
               in_files(QStringLiteral("b.txt"))});
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 3; })) << user.rows();
    User::settle();
    ASSERT_TRUE(user.click_preset(QStringLiteral("Number")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] {
        return user.new_names() ==
               QStringList({QStringLiteral("c_001.txt"), QStringLiteral("a_002.txt"),
                            QStringLiteral("b_003.txt")});
    })) << user.new_names().join(QLatin1Char(' ')).toStdString();

    QHeaderView* header = user.table()->horizontalHeader();
    const auto click_name_header = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(FileTableModel::NameColumn) + 20,
                                 header->height() / 2));
    };
    click_name_header();
    ASSERT_TRUE(User::wait_until([&] {
        return user.names() == QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                            QStringLiteral("c.txt")});
    })) << user.names().join(QLatin1Char(' ')).toStdString();
    User::settle();
    EXPECT_TRUE(User::wait_until([&] {
        return user.new_names() ==
               QStringList({QStringLiteral("a_001.txt"), QStringLiteral("b_002.txt"),
                            QStringLiteral("c_003.txt")});
    })) << "the numbers follow the rows: "
        << user.new_names().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(user.status_text(), QStringLiteral("3 out of 3 files to be renamed"));
    user.key(Qt::Key_Return, Qt::ControlModifier);
    wait_for_batch(user);
    EXPECT_EQ(sorted(names_in(files())),
              QStringList({QStringLiteral("a_001.txt"), QStringLiteral("b_002.txt"),
                           QStringLiteral("c_003.txt")}));

    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Undo*")));
    User::settle();
    ASSERT_TRUE(files_become(
        QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")})))
        << names_in(files()).join(QLatin1Char(' ')).toStdString();
    click_name_header();
    ASSERT_TRUE(User::wait_until([&] {
        return user.names() == QStringList({QStringLiteral("c.txt"), QStringLiteral("b.txt"),
                                            QStringLiteral("a.txt")});
    })) << user.names().join(QLatin1Char(' ')).toStdString();
    User::settle();
    ASSERT_TRUE(user.choose(QStringLiteral("File"), QStringLiteral("Apply Changes")));
    wait_for_batch(user);
    EXPECT_EQ(sorted(names_in(files())),
              QStringList({QStringLiteral("a_003.txt"), QStringLiteral("b_002.txt"),
                           QStringLiteral("c_001.txt")}));
}

// Leg nine: Undo with a field of the chain focused. A chain typed, applied with Ctrl+Return
// from its field, and Ctrl+Z pressed in that field: the batch is undone, the typing is not; the
// Edit menu named the batch, and its Redo does it again.
void undo_from_a_field(User& user) {
    user.drop({in_files(QStringLiteral("x.txt")), in_files(QStringLiteral("y.txt"))});
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 2; })) << user.rows();
    User::settle();
    user.make_preset(QStringLiteral("Typed"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; }));
    QLineEdit* find = user.field(0, QStringLiteral("find_field"));
    QLineEdit* replace = user.field(0, QStringLiteral("replace_field"));
    ASSERT_NE(find, nullptr);
    user.type_into(find, QStringLiteral("x"));
    user.type_into(replace, QStringLiteral("z"), false);
    User::settle();
    ASSERT_TRUE(replace->hasFocus());
    user.key(Qt::Key_Return, Qt::ControlModifier);
    wait_for_batch(user);
    ASSERT_EQ(sorted(names_in(files())),
              QStringList({QStringLiteral("y.txt"), QStringLiteral("z.txt")}));
    QAction* undo = user.menu_item(QStringLiteral("Edit"), QStringLiteral("Undo*"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0),
              QStringLiteral("Undo Rename Files"));

    // Back in the field, as a person clicks there, and its typing not yet left.
    QTest::mouseClick(replace, Qt::LeftButton, {}, replace->rect().center());
    replace->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(replace, QStringLiteral("z"));
    User::settle();
    user.key(Qt::Key_Z, Qt::ControlModifier);
    User::settle();
    EXPECT_TRUE(files_become(QStringList({QStringLiteral("x.txt"), QStringLiteral("y.txt")})))
        << "the batch is undone: " << names_in(files()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(replace->text(), QStringLiteral("zz")) << "the typing stays";
    EXPECT_TRUE(soon([] {
        return action_searches(QStringLiteral("Typed"), QStringLiteral("x"), QStringLiteral("zz"));
    })) << "the typing is kept in the preset";
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Redo*")));
    User::settle();
    EXPECT_TRUE(files_become(QStringList({QStringLiteral("y.txt"), QStringLiteral("z.txt")})))
        << names_in(files()).join(QLatin1Char(' ')).toStdString();
}

// Leg ten: names as they are on disk. A file whose name holds ":" shows it as ":"; the date
// action's default format previews its dates with "-", and the disk gets exactly the names the
// preview showed.
void names_as_on_disk(User& user) {
    user.drop({in_files(QStringLiteral("a:b.txt")), in_files(QStringLiteral("readme.txt"))});
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 2; })) << user.rows();
    User::settle();
    EXPECT_EQ(sorted(user.names()),
              QStringList({QStringLiteral("a:b.txt"), QStringLiteral("readme.txt")}));
    user.make_preset(QStringLiteral("Dated"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; }));
    user.choose_in_pop_up(user.kind_pop_up(0), QStringLiteral("Add Date & Time"));
    ASSERT_TRUE(User::wait_until(
        [&] { return user.pop_up(0, QStringLiteral("date_time_pop_up")) != nullptr; }));
    user.choose_in_pop_up(user.pop_up(0, QStringLiteral("date_time_pop_up")),
                          QStringLiteral("File Last Modified"));
    User::settle();
    const QStringList shown{QStringLiteral("a:b 2012-01-05.txt"),
                            QStringLiteral("readme 2012-01-05.txt")};
    EXPECT_TRUE(User::wait_until([&] { return sorted(user.new_names()) == shown; }))
        << user.new_names().join(QLatin1Char(' ')).toStdString();
    rename_and_wait(user);
    EXPECT_EQ(names_in(files()), shown) << "the disk has the names the preview showed";
    EXPECT_TRUE(User::wait_until([&] { return sorted(user.names()) == shown; }))
        << user.names().join(QLatin1Char(' ')).toStdString();
}

// Leg eleven: the context menu acts on the row pointed at. With one row selected, a right click on
// another and its Remove Selected Files take that other row off the list; its Edit Name edits the
// row pointed at, and the name typed there is the one the disk gets.
void context_menu_on_the_row_pointed_at(User& user) {
    user.drop({in_files(QStringLiteral("a.txt")), in_files(QStringLiteral("b.txt")),
               in_files(QStringLiteral("c.txt"))});
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 3; })) << user.rows();
    User::settle();
    const auto row_of = [&](const QString& name) { return int(user.names().indexOf(name)); };
    user.click_row(row_of(QStringLiteral("a.txt")));
    user.right_click_row(row_of(QStringLiteral("b.txt")));
    ASSERT_TRUE(user.choose_in_open_menu(QStringLiteral("Remove Selected Files")));
    User::settle();
    EXPECT_TRUE(User::wait_until([&] {
        return sorted(user.names()) ==
               QStringList({QStringLiteral("a.txt"), QStringLiteral("c.txt")});
    })) << user.names().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(
        sorted(names_in(files())),
        QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}))
        << "only the list changes";

    user.click_row(row_of(QStringLiteral("a.txt")));
    user.right_click_row(row_of(QStringLiteral("c.txt")));
    ASSERT_TRUE(user.choose_in_open_menu(QStringLiteral("Edit Name")));
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(User::wait_until([&] {
        editor = nullptr;
        for (QLineEdit* line : user.table()->viewport()->findChildren<QLineEdit*>())
            if (line->isVisible())
                editor = line;
        return editor != nullptr;
    })) << "the name pointed at opens for editing";
    EXPECT_EQ(editor->text(), QStringLiteral("c.txt"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("d.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    wait_for_batch(user);
    EXPECT_TRUE(files_become(
        QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("d.txt")})))
        << names_in(files()).join(QLatin1Char(' ')).toStdString();
}

// A screen reader's client drives the program through the desktop's accessibility bus, as Orca
// does: the chain's "Replace:" field is set with the EditableText interface, "Case Sensitive" is
// toggled, and "Apply Changes" is pressed, all from another process; the client then hears the
// status bar announce the renamed files. What it set is what the chain, the preset and the batch
// use. (The test beside this one checks the disk.)
void screen_reader(User& user) {
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 2; })) << user.rows();
    User::settle();
    user.make_preset(QStringLiteral("Reader"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; })) << user.chain_items();
    QLineEdit* find = user.field(0, QStringLiteral("find_field"));
    QLineEdit* replace = user.field(0, QStringLiteral("replace_field"));
    QCheckBox* case_sensitive = user.check_box(0, QStringLiteral("case_sensitive_checkbox"));
    ASSERT_NE(find, nullptr);
    ASSERT_NE(replace, nullptr);
    ASSERT_NE(case_sensitive, nullptr);
    user.type_into(find, QStringLiteral("alpha"));
    User::settle();
    EXPECT_FALSE(case_sensitive->isChecked());
    EXPECT_EQ(sorted(user.new_names()),
              QStringList({QStringLiteral("-1.txt"), QStringLiteral("-2.txt")}))
        << "without case, both names match";

    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(qEnvironmentVariable(PythonVariable),
                 {qEnvironmentVariable(ClientVariable),
                  QString::number(QCoreApplication::applicationPid()), QStringLiteral("omega")});
    ASSERT_TRUE(client.waitForStarted(20000)) << client.errorString().toStdString();
    // The program answers the client from its own loop meanwhile.
    const bool ended =
        User::wait_until([&] { return client.state() == QProcess::NotRunning; }, 300000);
    if (!ended) {
        client.kill();
        client.waitForFinished();
    }
    const QString said = QString::fromUtf8(client.readAll());
    if (ended && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 77) {
        // No bus to speak on: nothing was tried. The test says so.
        write_file(in_files(QLatin1String(NoBusFile)), said.toUtf8());
        return;
    }
    ASSERT_TRUE(ended && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0)
        << "the client failed:\n"
        << said.toStdString();

    EXPECT_EQ(replace->text(), QStringLiteral("omega"));
    EXPECT_TRUE(case_sensitive->isChecked());
    wait_for_batch(user);
    EXPECT_TRUE(soon([] {
        return action_searches(QStringLiteral("Reader"), QStringLiteral("alpha"),
                               QStringLiteral("omega")) &&
               first_action(QStringLiteral("Reader"))
                   .value(QStringLiteral("case_sensitive"))
                   .toBool();
    })) << "what the client set is saved in the preset";
    EXPECT_TRUE(User::wait_until([] {
        return sorted(names_in(files())) ==
               QStringList({QStringLiteral("Alpha-1.txt"), QStringLiteral("omega-2.txt")});
    })) << names_in(files()).join(QLatin1Char(' ')).toStdString();
}

// The keyboard alone, on a real display: Tab from the format field reaches the tokens offered for
// it, and Return puts the focused one in at the format's caret; the spreadsheet's Details… is off
// until a file with rows is chosen, then Tab reaches it and a frame shows its focus; Ctrl+Tab
// switches the preference panes. Pictures of each are taken when asked for.
void keyboard_walk(User& user) {
    ASSERT_TRUE(User::wait_until([&] { return user.rows() == 2; })) << user.rows();
    User::settle();
    user.make_preset(QStringLiteral("Keys"));
    if (user.chain_items() == 0)
        user.add_action();
    ASSERT_TRUE(User::wait_until([&] { return user.chain_items() == 1; }));
    user.choose_in_pop_up(user.kind_pop_up(0), QStringLiteral("Add Date & Time"));
    platform::TokenField* format = nullptr;
    ASSERT_TRUE(User::wait_until([&] {
        format = nullptr;
        for (auto* field : user.chain()->findChildren<platform::TokenField*>())
            if (field->is_editable() && field->isVisible())
                format = field;
        return format != nullptr;
    }));
    const int before = format->token_count();
    format->setFocus(Qt::TabFocusReason);
    format->set_cursor_position(format->position_count());
    user.key(Qt::Key_Tab);
    user.key(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    auto* year = qobject_cast<platform::TokenField*>(QApplication::focusWidget());
    ASSERT_TRUE(year && !year->is_editable() && year->display_string(0) == QStringLiteral("Year"))
        << "Tab goes from the format along the tokens offered for it: "
        << QApplication::focusWidget()->metaObject()->className();
    picture(user, QStringLiteral("keys-palette"));
    user.key(Qt::Key_Return);
    EXPECT_EQ(format->token_count(), before + 1);
    EXPECT_EQ(format->display_string(format->token_count() - 1), QStringLiteral("Year"));
    EXPECT_EQ(QApplication::focusWidget(), year) << "the focus stays on the token";

    // The spreadsheet: Details… off until a file with rows is chosen with the keyboard.
    write_file(in_files(QStringLiteral("names.csv")), "a.txt,b.txt\n");
    user.choose_in_pop_up(user.kind_pop_up(0), QStringLiteral("Rename from Spreadsheet"));
    QPushButton* details = nullptr;
    QPushButton* choose = nullptr;
    ASSERT_TRUE(User::wait_until([&] {
        details = choose = nullptr;
        for (auto* button : user.chain()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Details…") && button->isVisible())
                details = button;
            if (button->text() == QStringLiteral("Choose File…") && button->isVisible())
                choose = button;
        }
        return details && choose;
    }));
    EXPECT_FALSE(details->isEnabled()) << "no file, no rows to show";
    choose->setFocus(Qt::TabFocusReason);
    user.key(Qt::Key_Space);
    QFileDialog* chooser = nullptr;
    ASSERT_TRUE(User::wait_until([&] {
        chooser = user.window()->findChild<QFileDialog*>(QStringLiteral("open_panel"));
        return chooser && chooser->isVisible();
    }));
    chooser->setDirectory(files());
    auto* typed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    QTest::keyClicks(typed, QStringLiteral("names.csv"));
    QTest::keyClick(typed, Qt::Key_Return);
    ASSERT_TRUE(User::wait_until([&] { return details->isEnabled(); }));
    User::settle();
    // Back in the window the chooser was a sheet of.
    user.window()->activateWindow();
    ASSERT_TRUE(User::wait_until([&] { return user.window()->isActiveWindow(); }));
    choose->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 4 && QApplication::focusWidget() != details; ++i)
        user.key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), details) << "Tab reaches Details…";
    QWidget* frame = platform::focus_frame_of(details);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(User::wait_until([&] { return frame->isVisible(); })) << "its focus shows";
    picture(user, QStringLiteral("keys-details"));

    // The preference panes from the keyboard.
    ASSERT_TRUE(user.choose(QStringLiteral("Edit"), QStringLiteral("Preferences…")));
    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    ASSERT_TRUE(User::wait_until([&] { return preferences.window()->isActiveWindow(); }));
    QTest::keyClick(preferences.window(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(User::wait_until([&] {
        return preferences.currentView() == preferences.statistics_layout()->view();
    })) << "Ctrl+Tab shows Statistics";
    User::wait(400);
    const QString folder = qEnvironmentVariable(ShotsVariable);
    if (!folder.isEmpty()) {
        EXPECT_TRUE(
            preferences.window()->grab().save(folder + QStringLiteral("/keys-statistics.png")));
    }
    preferences.window()->close();
    User::wait_until([&] { return !preferences.window()->isVisible(); });
}

const std::map<std::string, void (*)(User&)>& legs() {
    static const std::map<std::string, void (*)(User&)> all{
        {"first_start", first_start},
        {"second_start", second_start},
        {"ten_thousand", ten_thousand},
        {"folder_and_its_file", folder_and_its_file},
        {"numbering_goes_on", numbering_goes_on},
        {"folders_combined", folders_combined},
        {"many_onto_one_name", many_onto_one_name},
        {"numbers_follow_a_sort", numbers_follow_a_sort},
        {"undo_from_a_field", undo_from_a_field},
        {"names_as_on_disk", names_as_on_disk},
        {"context_menu_on_the_row_pointed_at", context_menu_on_the_row_pointed_at},
        {"screen_reader", screen_reader},
        {"keyboard_walk", keyboard_walk},
    };
    return all;
}

class Leg : public ::testing::Test {
public:
    Leg(void (*leg)(User&), int argc, char** argv) : leg_(leg), argc_(argc), argv_(argv) {}
    void TestBody() override {
        const int code = run_program(argc_, argv_, [this](AppDelegate& delegate) {
            // VANTLER_ROAD_DARK: a desktop in a dark appearance, for pictures of the dark look.
            if (qEnvironmentVariableIsSet("VANTLER_ROAD_DARK"))
                QApplication::setPalette(test_look::dark_palette());
            User user(delegate);
            user.window()->activateWindow();
            User::wait(200);
            leg_(user);
            User::settle();
            user.quit();
        });
        EXPECT_EQ(code, 0);
    }

private:
    void (*leg_)(User&);
    int argc_;
    char** argv_;
};

} // namespace

bool register_leg(const std::string& name, int argc, char** argv) {
    const auto found = legs().find(name);
    if (found == legs().end())
        return false;
    void (*leg)(User&) = found->second;
    ::testing::RegisterTest("RoadLeg", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [=]() -> ::testing::Test* { return new Leg(leg, argc, argv); });
    return true;
}

} // namespace road
