#pragma once
// The common part of the two collision prompts: a message box shown as a sheet on the main
// window (window-modal, blocking the caller until a button is pressed) or, without a window, as
// an application-modal alert. Buttons answer 1000 plus the order in which they were added, the
// first added is the default (Return) and "Cancel" takes Escape. The "Apply to all" box stays
// on the prompt for the caller to read.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

class CollisionAlert {
public:
    static constexpr int NSAlertFirstButtonReturn = 1000;
    static constexpr int NSAlertSecondButtonReturn = 1001;
    static constexpr int NSAlertThirdButtonReturn = 1002;

    virtual ~CollisionAlert() = default;

    // The button code of the last run.
    int result() const { return result_; }
    // Whether "Apply to all" was on when the prompt closed.
    bool suppression_checked() const { return suppression_checked_; }

protected:
    // Shows the prompt on the main thread (handing over and waiting when called elsewhere) and
    // stores the code of the pressed button in result(). A prompt that the program's quitting
    // closes answers a code of no button.
    void run(QWidget* window, const QString& object_name, const QString& message,
             const QString& informative, const QStringList& buttons, bool show_apply_to_all);

    int result_ = 0;
    bool suppression_checked_ = false;
};
