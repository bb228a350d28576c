#pragma once
// The common part of the collision prompts: a message box opened as a sheet on the main window
// (window-modal) or, without a window, as an application-modal alert, that answers through a
// callback once a button is pressed: the main thread is never held while it is up. Each button
// is given with its role and the collision choice it answers, so nothing depends on what its
// title says in the user's language: the first button is the default (Return), the rejecting one
// takes Escape. result() keeps the pressed button's code (1000 plus the order in which it was
// added), and suppression_checked() the "Apply to all" box, once answered.
#include "app/core/vt_file_vantler.h"

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

class CollisionAlert {
public:
    static constexpr int NSAlertFirstButtonReturn = 1000;
    static constexpr int NSAlertSecondButtonReturn = 1001;
    static constexpr int NSAlertThirdButtonReturn = 1002;

    struct Button {
        QString title;
        // AcceptRole for an answer, RejectRole for the one that Escape and closing give.
        QMessageBox::ButtonRole role;
        VTCollisionChoice choice;
    };
    // The choice of the pressed button, and whether "Apply to all" was on.
    using Answered = std::function<void(VTCollisionChoice choice, bool apply_to_all)>;

    CollisionAlert();
    virtual ~CollisionAlert();

    // The button code of the last answer; 0 when no button was pressed.
    int result() const { return state_->result; }
    // Whether "Apply to all" was on when the prompt closed.
    bool suppression_checked() const { return state_->suppression_checked; }

protected:
    // Opens the prompt (main thread) and returns at once; `answered` hears the choice of the
    // pressed button. A prompt closed without a button (the program quitting) answers the
    // rejecting button's choice, or cancel when there is none. The alert may go before that.
    void open(QWidget* window, const QString& object_name, const QString& message,
              const QString& informative, const std::vector<Button>& buttons,
              bool show_apply_to_all, Answered answered);

private:
    struct State {
        int result = 0;
        bool suppression_checked = false;
    };
    std::shared_ptr<State> state_;
};
