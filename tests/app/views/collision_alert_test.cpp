/*
 * Opens the overwrite and folder-merge prompts as real message boxes and checks what they say,
 * which buttons they offer and which choice each way of answering gives. Most tests first arm
 * act_when_shown, a timer that looks for the box by its object name, can note its look in a Seen
 * and then presses a button or key. answer_of opens the prompt and runs the event loop, in which
 * that timer fires, until the callback has brought the choice. The arming has to come first,
 * because answer_of returns only once the prompt is answered or its time is up.
 */
#include "app/controllers/rename_prompts.h"
#include "app/core/vt_file_vantler.h"
#include "app/views/merge_folder_alert.h"
#include "app/views/overwrite_alert.h"

#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

// What a prompt looked like just before it was answered. The button titles are sorted, so
// comparisons do not depend on the order in which the platform's style arranges them.
struct Seen {
    QStringList buttons;
    bool has_check_box = false;
    QString text;
    QString informative;
    bool window_modal = false;
};

// Once the prompt named `object_name` is up, records what it shows and then acts on it.
void act_when_shown(const QString& object_name, Seen* seen, std::function<void(QMessageBox&)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    // Everything is captured by copy because the function returns before the timer fires. `seen`
    // is only a pointer, so its target must stay valid until the prompt has been answered.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->objectName() != object_name)
                continue;
            // Stopped before `act` runs, so events handled while the box is being answered cannot
            // set it off a second time. One call thus serves one prompt.
            timer->stop();
            timer->deleteLater();
            if (seen) {
                for (QAbstractButton* b : box->buttons())
                    seen->buttons << b->text();
                seen->buttons.sort();
                seen->has_check_box = box->checkBox() != nullptr;
                seen->text = box->text();
                seen->informative = box->informativeText();
                seen->window_modal = box->windowModality() == Qt::WindowModal;
            }
            act(*box);
            return;
        }
    });
    timer->start();
}

std::function<void(QMessageBox&)> click(const QString& title, bool apply_to_all = false) {
    return [=](QMessageBox& box) {
        // Ticked before the button is pressed, as the press ends the prompt. If no button has this
        // title nothing is pressed, and answer_of reports the failure when its time runs out.
        if (apply_to_all && box.checkBox())
            box.checkBox()->setChecked(true);
        for (QAbstractButton* b : box.buttons())
            if (b->text() == title)
                QTest::mouseClick(b, Qt::LeftButton);
    };
}

std::function<void(QMessageBox&)> key(Qt::Key k) {
    // Sent to the box itself rather than to a button, so the box decides which button the key
    // stands for.
    return [=](QMessageBox& box) { QTest::keyClick(&box, k); };
}

// Opens a prompt through `open` and lets the event loop run until it is answered: the prompt
// itself returns at once.
VTCollisionChoice answer_of(const std::function<void(CollisionAlert::Answered)>& open) {
    // Empty until the callback runs, which tells an unanswered prompt from one answered with any
    // choice. If the time runs out the check fails, and Cancel is returned so the test can go on.
    std::optional<VTCollisionChoice> answer;
    open([&](VTCollisionChoice choice, bool) { answer = choice; });
    EXPECT_TRUE(test_env::spin_until([&] { return answer.has_value(); }, 10000));
    return answer.value_or(VTFileVantler::VTFileVantlerFileCancel);
}

// The alert belongs to the caller, which can read result() and suppression_checked() from it after
// the answer.
VTCollisionChoice overwrite_answer(OverwriteAlert& alert, QWidget* window, qint64 count,
                                   const QString& path, bool batch_file = false) {
    return answer_of([&](CollisionAlert::Answered answered) {
        alert.prompt_for_overwrite_action(window, count, path, batch_file, std::move(answered));
    });
}

} // namespace

TEST(OverwriteAlert, OneRecordOffersNoSkipAndNoApplyToAll) {
    QMainWindow window;
    window.show();
    Seen seen;
    act_when_shown(QStringLiteral("OverwriteAlert"), &seen, click(QStringLiteral("Cancel")));
    OverwriteAlert alert;
    EXPECT_EQ(overwrite_answer(alert, &window, 1, QStringLiteral("/a/Report.pdf")),
              VTFileVantler::VTFileVantlerFileCancel);
    EXPECT_EQ(seen.buttons, (QStringList{"Cancel", "Keep Original", "Replace"}));
    EXPECT_FALSE(seen.has_check_box);
    EXPECT_TRUE(seen.window_modal);
    EXPECT_EQ(seen.text, QStringLiteral("“Report.pdf” already exists. Do you want to replace it?"));
    // Results count from 1000 in the order of the prompt's buttons, so 1002 is the third. With one
    // record that is Cancel; with more, Skip takes the third place.
    EXPECT_EQ(alert.result(), 1002);
}

TEST(OverwriteAlert, SaysWhenTheExistingItemIsALink) {
    QTemporaryDir d;
    // The target does not exist in the new directory: the link must be noticed by itself, without
    // being followed.
    ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(d.filePath("Report")).constData()), 0);
    QMainWindow window;
    window.show();
    Seen seen;
    act_when_shown(QStringLiteral("OverwriteAlert"), &seen, click(QStringLiteral("Replace")));
    OverwriteAlert alert;
    EXPECT_EQ(overwrite_answer(alert, &window, 1, d.filePath("Report")),
              VTFileVantler::VTFileVantlerFileOverwrite);
    EXPECT_EQ(seen.text, QStringLiteral("“Report” already exists and is a symbolic link. Do you "
                                        "want to replace it?"));
}

// Two files of one batch meet one name: the question says that the name is another file's of
// the batch, and that file, one of the user's own, is not offered for replacing.
TEST(OverwriteAlert, SaysWhenTheNameIsAnotherFileOfTheBatch) {
    QMainWindow window;
    window.show();
    Seen seen;
    act_when_shown(QStringLiteral("OverwriteAlert"), &seen,
                   click(QStringLiteral("Keep Original"), true));
    OverwriteAlert alert;
    EXPECT_EQ(overwrite_answer(alert, &window, 3, QStringLiteral("/x/same.txt"), true),
              VTFileVantler::VTFileVantlerFileKeep);
    EXPECT_EQ(seen.text,
              QStringLiteral("“same.txt” is the new name of another file of this batch."));
    EXPECT_EQ(seen.informative,
              QStringLiteral("That file is not replaced. Keep Original renames it aside first, "
                             "so that this file can take the name."));
    // Without the batch flag a count above one offers Replace as well; the flag takes it away.
    EXPECT_EQ(seen.buttons, (QStringList{"Cancel", "Keep Original", "Skip"}));
    EXPECT_TRUE(seen.has_check_box);
    EXPECT_TRUE(alert.suppression_checked());
}

TEST(OverwriteAlert, EachButtonGivesItsChoice) {
    // Return answers like Keep Original and Escape like Cancel. The tick for all files is reported
    // beside the choice, so each row gives both.
    const struct {
        qint64 count;
        std::function<void(QMessageBox&)> act;
        VTCollisionChoice choice;
        bool apply_to_all;
    } cases[] = {
        {5, click(QStringLiteral("Keep Original")), VTFileVantler::VTFileVantlerFileKeep, false},
        {5, click(QStringLiteral("Replace"), true), VTFileVantler::VTFileVantlerFileOverwrite,
         true},
        {5, click(QStringLiteral("Skip"), true), VTFileVantler::VTFileVantlerFileSkip, true},
        {5, click(QStringLiteral("Cancel")), VTFileVantler::VTFileVantlerFileCancel, false},
        {1, click(QStringLiteral("Replace")), VTFileVantler::VTFileVantlerFileOverwrite, false},
        {5, key(Qt::Key_Return), VTFileVantler::VTFileVantlerFileKeep, false},
        {5, key(Qt::Key_Escape), VTFileVantler::VTFileVantlerFileCancel, false},
    };
    QMainWindow window;
    window.show();
    for (const auto& c : cases) {
        Seen seen;
        act_when_shown(QStringLiteral("OverwriteAlert"), &seen, c.act);
        // A new alert for each row, so a tick from the row before cannot show up in
        // suppression_checked().
        OverwriteAlert alert;
        EXPECT_EQ(overwrite_answer(alert, &window, c.count, QStringLiteral("/x/f")), c.choice);
        EXPECT_EQ(alert.suppression_checked(), c.apply_to_all);
        if (c.count > 1) {
            EXPECT_EQ(seen.buttons, (QStringList{"Cancel", "Keep Original", "Replace", "Skip"}));
            EXPECT_TRUE(seen.has_check_box);
        }
    }
}

TEST(MergeFolderAlert, ButtonsFollowTheBatchSize) {
    // Combining is answered with the same choice as replacing a file. Skip and the check box
    // appear only for a count above one.
    const struct {
        qint64 count;
        QString button;
        VTCollisionChoice choice;
        QStringList buttons;
    } cases[] = {
        {3, "Combine", VTFileVantler::VTFileVantlerFileOverwrite, {"Cancel", "Combine", "Skip"}},
        {3, "Skip", VTFileVantler::VTFileVantlerFileSkip, {"Cancel", "Combine", "Skip"}},
        {3, "Cancel", VTFileVantler::VTFileVantlerFileCancel, {"Cancel", "Combine", "Skip"}},
        {1, "Combine", VTFileVantler::VTFileVantlerFileOverwrite, {"Cancel", "Combine"}},
        {1, "Cancel", VTFileVantler::VTFileVantlerFileCancel, {"Cancel", "Combine"}},
    };
    for (const auto& c : cases) {
        Seen seen;
        act_when_shown(QStringLiteral("MergeFolderAlert"), &seen, click(c.button));
        MergeFolderAlert alert;
        // Without a window the prompt is application-modal and answers the same.
        EXPECT_EQ(answer_of([&](CollisionAlert::Answered answered) {
                      alert.prompt_for_merge_action(nullptr, c.count, QStringLiteral("/a/Photos"),
                                                    std::move(answered));
                  }),
                  c.choice);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.has_check_box, c.count > 1);
        EXPECT_EQ(seen.text,
                  QStringLiteral("“Photos” already exists. Do you want to combine both folders?"));
    }
}

TEST(OverwriteAlert, AskedFromAWorkerThreadShowsOnTheMainThreadAndWaits) {
    QMainWindow window;
    window.show();
    // Armed on the main thread, since a QTimer fires in the event loop of the thread it lives in.
    act_when_shown(QStringLiteral("OverwriteAlert"), nullptr, click(QStringLiteral("Replace")));
    std::atomic<bool> answered{false};
    VTCollisionChoice answer = VTFileVantler::VTFileVantlerFileCancel;
    OverwriteAlert alert;
    // The worker waits in ask_on_main_thread until `reply` is called, so the main thread must go
    // on running its event loop below; joining right away would leave nobody to show the prompt.
    std::thread worker([&] {
        answer = ask_on_main_thread<VTCollisionChoice>(
                     [&](RenamePrompts::Reply<VTCollisionChoice> reply) {
                         alert.prompt_for_overwrite_action(
                             &window, 2, QStringLiteral("/x/y"), false,
                             [reply](VTCollisionChoice choice, bool) { reply(choice); });
                     })
                     .value_or(VTFileVantler::VTFileVantlerFileCancel);
        // Set last, so once the main thread sees it the answer has been written.
        answered = true;
    });
    EXPECT_TRUE(test_env::spin_until([&] { return answered.load(); }, 10000));
    worker.join();
    EXPECT_EQ(answer, VTFileVantler::VTFileVantlerFileOverwrite);
}

// The prompt is opened and the call returns at once; the answer comes from the event loop once a
// button is pressed.
TEST(OverwriteAlert, OpensAndReturnsAtOnceThenAnswersThroughItsCallback) {
    QMainWindow window;
    window.show();
    OverwriteAlert alert;
    std::optional<VTCollisionChoice> answer;
    alert.prompt_for_overwrite_action(&window, 2, QStringLiteral("/x/y"), false,
                                      [&](VTCollisionChoice choice, bool) { answer = choice; });
    // The test has not run the event loop since the call, so an answer here would mean that the
    // prompt had not waited for a button.
    EXPECT_FALSE(answer.has_value());
    QMessageBox* box = window.findChild<QMessageBox*>(QStringLiteral("OverwriteAlert"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    // The function from click() is applied directly, without a timer, because the box is already
    // in hand.
    click(QStringLiteral("Skip"))(*box);
    ASSERT_TRUE(test_env::spin_until([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, VTFileVantler::VTFileVantlerFileSkip);
    EXPECT_EQ(alert.result(), 1002);
}

namespace {
// A prompt whose titles say other things than its buttons do: only roles and choices count.
class ProbeAlert : public CollisionAlert {
public:
    VTCollisionChoice ask() {
        using Choice = VTCollisionChoice;
        // The button titled Cancel accepts and answers Overwrite, while the rejecting one is
        // titled Stop. A lookup by title would give the wrong choice here.
        return answer_of([&](Answered answered) {
            open(
                nullptr, QStringLiteral("ProbeAlert"), QStringLiteral("m"), QStringLiteral("i"),
                {{QStringLiteral("Cancel"), QMessageBox::AcceptRole,
                  Choice::VTFileVantlerFileOverwrite},
                 {QStringLiteral("Stop"), QMessageBox::RejectRole, Choice::VTFileVantlerFileCancel},
                 {QStringLiteral("Go on"), QMessageBox::AcceptRole, Choice::VTFileVantlerFileSkip}},
                false, std::move(answered));
        });
    }
};
} // namespace

TEST(CollisionAlert, ButtonsAnswerByTheirChoiceAndEscapeByTheirRole) {
    // Escape goes to the button with the reject role, second in the list and so 1001, not to the
    // one titled Cancel. Return takes the first, 1000. Closing the box with done(-1) presses no
    // button: the result is then 0 and the choice falls back to Cancel.
    const struct {
        const char* label;
        std::function<void(QMessageBox&)> act;
        VTCollisionChoice choice;
        int result;
    } cases[] = {
        {"click on the button titled Cancel", click(QStringLiteral("Cancel")),
         VTFileVantler::VTFileVantlerFileOverwrite, 1000},
        {"click on the third", click(QStringLiteral("Go on")), VTFileVantler::VTFileVantlerFileSkip,
         1002},
        {"Escape", key(Qt::Key_Escape), VTFileVantler::VTFileVantlerFileCancel, 1001},
        {"Return", key(Qt::Key_Return), VTFileVantler::VTFileVantlerFileOverwrite, 1000},
        {"closed without a button", [](QMessageBox& box) { box.done(-1); },
         VTFileVantler::VTFileVantlerFileCancel, 0},
    };
    for (const auto& c : cases) {
        act_when_shown(QStringLiteral("ProbeAlert"), nullptr, c.act);
        ProbeAlert alert;
        EXPECT_EQ(alert.ask(), c.choice) << c.label;
        EXPECT_EQ(alert.result(), c.result) << c.label;
    }
}
