#include "app/views/collision_alert.h"

#include "app/lib/thread_helpers.h"
#include "platform/main_thread.h"
#include "platform/path_names.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <vector>

VTCollisionChoice CollisionAlert::run(QWidget* window, const QString& object_name,
                                      const QString& message, const QString& informative,
                                      const std::vector<Button>& buttons, bool show_apply_to_all) {
    VTCollisionChoice answer = VTCollisionChoice::VTFileVantlerFileCancel;
    for (const Button& b : buttons)
        if (b.role == QMessageBox::RejectRole) {
            answer = b.choice;
            break;
        }
    result_ = 0;
    // A question to the user: whoever asks from another thread waits for the answer, and for
    // nothing else (inline when asked on the main thread, as a batch's job does).
    ThreadHelpers::perform_on_main_thread_and_wait([&] {
        QMessageBox box(window);
        box.setObjectName(object_name);
        box.setIcon(QMessageBox::Warning);
        box.setText(platform::path_for_wrapped_text(message));
        box.setInformativeText(platform::path_for_wrapped_text(informative));
        std::vector<QAbstractButton*> added;
        for (const Button& b : buttons) {
            QPushButton* button = box.addButton(b.title, b.role);
            button->setObjectName(b.title);
            if (b.role == QMessageBox::RejectRole && !box.escapeButton())
                box.setEscapeButton(button);
            added.push_back(button);
        }
        if (!added.empty())
            box.setDefaultButton(static_cast<QPushButton*>(added.front()));
        if (show_apply_to_all) {
            auto* check =
                new QCheckBox(QCoreApplication::translate("CollisionAlert", "Apply to all"));
            check->setObjectName(QStringLiteral("Apply to all"));
            box.setCheckBox(check);
        }

        QEventLoop loop;
        QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
        // Quitting the program closes the prompt, so a waiting batch is never left hanging.
        QTimer quit_watch;
        quit_watch.setInterval(100);
        QObject::connect(&quit_watch, &QTimer::timeout, &box, [&box] {
            if (platform::shutdown_requested())
                box.done(-1);
        });
        quit_watch.start();
        box.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box.open();
        loop.exec();

        for (std::size_t i = 0; i < added.size(); ++i)
            if (box.clickedButton() == added[i]) {
                result_ = NSAlertFirstButtonReturn + static_cast<int>(i);
                answer = buttons[i].choice;
            }
        suppression_checked_ = box.checkBox() && box.checkBox()->isChecked();
    });
    return answer;
}
