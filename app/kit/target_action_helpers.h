#pragma once
// Wiring a control's click to a method of the including object in one expression:
//     button(add_button).on_click("add_action");
// The method is found by name on the target (a QObject) and is called with the clicked control;
// a trailing ":" in the name is accepted and ignored. A control has one target and action at a
// time: wiring it again replaces the previous wiring.
#include <QObject>
#include <QString>

class TargetActionHelpers {
public:
    class ControlProxy {
    public:
        explicit ControlProxy(QObject* control) : control_(control) {}
        QObject* control() const { return control_; }
        ControlProxy& targets(QObject* target) {
            target_ = target;
            return *this;
        }
        // Sets the action; returns the sanitised selector text ("name:").
        QString on_click(const QString& handler);

    private:
        static QString sanitized_selector(const QString& name);
        QObject* control_;
        QObject* target_ = nullptr;
    };

    ControlProxy control(QObject* a_control) {
        ControlProxy proxy(a_control);
        proxy.targets(target_object());
        return proxy;
    }
    ControlProxy button(QObject* a_control) { return control(a_control); }

    virtual ~TargetActionHelpers() = default;

protected:
    // The QObject that receives the clicks (the including object).
    virtual QObject* target_object() = 0;
};
