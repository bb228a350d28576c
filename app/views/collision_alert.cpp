/*
 * Builds a message box from a list of buttons, opens it without blocking and reports one answer
 * through the callback. The answer comes from the finished handler, or from the destroyed handler
 * if the box goes without finishing. What the handlers need is captured by value or shared
 * pointer, so they never touch the alert object itself.
 */
#include "app/views/collision_alert.h"

#include "platform/main_thread.h"
#include "platform/path_names.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>
#include <vector>

// Shared with the finished handler, which can still write the result after this alert is gone.
CollisionAlert::CollisionAlert() : state_(std::make_shared<State>()) {}

CollisionAlert::~CollisionAlert() = default;

void CollisionAlert::open(QWidget* window, const QString& object_name, const QString& message,
                          const QString& informative, const std::vector<Button>& buttons,
                          bool show_apply_to_all, Answered answered) {
    // The answer for a prompt that ends without a button: the first rejecting button's choice, or
    // cancel if the list has none.
    VTCollisionChoice rejected = VTCollisionChoice::VTFileVantlerFileCancel;
    for (const Button& b : buttons)
        if (b.role == QMessageBox::RejectRole) {
            rejected = b.choice;
            break;
        }
    // Cleared on opening, so an earlier prompt's answer cannot be read as this one's.
    state_->result = 0;
    state_->suppression_checked = false;
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(object_name);
    box->setIcon(QMessageBox::Warning);
    box->setText(platform::path_for_wrapped_text(message));
    box->setInformativeText(platform::path_for_wrapped_text(informative));
    std::vector<QAbstractButton*> added;
    for (const Button& b : buttons) {
        QPushButton* button = box->addButton(b.title, b.role);
        button->setObjectName(b.title);
        // The first rejecting button takes Escape, the same one the loop above took its choice
        // from.
        if (b.role == QMessageBox::RejectRole && !box->escapeButton())
            box->setEscapeButton(button);
        added.push_back(button);
    }
    if (!added.empty())
        box->setDefaultButton(static_cast<QPushButton*>(added.front()));
    if (show_apply_to_all) {
        auto* check = new QCheckBox(QCoreApplication::translate("CollisionAlert", "Apply to all"));
        check->setObjectName(QStringLiteral("Apply to all"));
        box->setCheckBox(check);
    }
    // Quitting the program closes the prompt, so a batch waiting for it is never left hanging.
    auto* quit_watch = new QTimer(box);
    // Checks for shutdown every 100 ms; done(-1) then leads to the finished handler with no button
    // pressed. The box owns the timer.
    quit_watch->setInterval(100);
    QObject::connect(quit_watch, &QTimer::timeout, box, [box] {
        if (platform::shutdown_requested())
            box->done(-1);
    });
    quit_watch->start();
    // Told once, whatever closes the prompt.
    auto once = std::make_shared<Answered>(std::move(answered));
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, quit_watch, added, buttons, rejected, state = state_, once] {
                         quit_watch->stop();
                         const Answered tell = std::exchange(*once, Answered());
                         if (!tell)
                             return;
                         VTCollisionChoice answer = rejected;
                         state->result = 0;
                         for (std::size_t i = 0; i < added.size(); ++i)
                             if (box->clickedButton() == added[i]) {
                                 // Buttons are matched by pointer, in the order added: with three
                                 // buttons and the second pressed, i = 1 gives 1001 and the choice
                                 // of buttons[1].
                                 state->result = NSAlertFirstButtonReturn + static_cast<int>(i);
                                 answer = buttons[i].choice;
                             }
                         state->suppression_checked =
                             box->checkBox() && box->checkBox()->isChecked();
                         // Called last, so result() and suppression_checked() already hold this
                         // answer if the callback reads them.
                         tell(answer, state->suppression_checked);
                     });
    // A prompt that goes without closing (its window destroyed under it) answers as closed.
    QObject::connect(box, &QObject::destroyed, [once, rejected] {
        if (const Answered tell = std::exchange(*once, Answered()))
            tell(rejected, false);
    });
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}
