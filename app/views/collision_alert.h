#pragma once
// The common part of the two collision prompts: a message box shown as a sheet on the main
// window (window-modal, blocking the caller until a button is pressed) or, without a window, as
// an application-modal alert. Each button is given with its role and the collision choice it
// answers, so nothing depends on what its title says in the user's language: the first button
// is the default (Return), the rejecting one takes Escape. result() keeps the pressed button's
// code (1000 plus the order in which it was added). The "Apply to all" box stays on the prompt
// for the caller to read.
#include "app/core/vt_file_vantler.h"

#include <QMessageBox>
#include <QString>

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

    virtual ~CollisionAlert() = default;

    // The button code of the last run; 0 when no button was pressed.
    int result() const { return result_; }
    // Whether "Apply to all" was on when the prompt closed.
    bool suppression_checked() const { return suppression_checked_; }

protected:
    // Shows the prompt on the main thread (handing over and waiting when called elsewhere) and
    // answers the choice of the pressed button. A prompt closed without a button (the program
    // quitting) answers the rejecting button's choice, or cancel when there is none.
    VTCollisionChoice run(QWidget* window, const QString& object_name, const QString& message,
                          const QString& informative, const std::vector<Button>& buttons,
                          bool show_apply_to_all);

    int result_ = 0;
    bool suppression_checked_ = false;
};
