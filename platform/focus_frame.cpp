/*
 * Draws a rounded highlight outline over one widget while another widget, or the same one, has the
 * keyboard focus. An event filter on both hears focus, resize and child events and calls follow(),
 * which sets the frame's geometry, visibility and stacking; painting only strokes the outline. The
 * frame is a child found again by its object name, and that lookup also keeps a second one from
 * being made.
 */
#include "platform/focus_frame.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

const char* const kFrameName = "platform_focus_frame";

class FocusFrame : public QWidget {
public:
    FocusFrame(QWidget* control, QWidget* around)
        : QWidget(around), control_(control), around_(around) {
        setObjectName(QString::fromLatin1(kFrameName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        control->installEventFilter(this);
        if (around != control)
            around->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_ || watched == around_) {
            switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Resize:
            // A child added later is stacked above the frame, so follow() has to raise it again.
            case QEvent::ChildAdded:
                follow();
                break;
            default:
                break;
            }
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // The 2-pixel pen is centred on its path, so the inset of 1 keeps the whole stroke inside:
        // at 100 by 30 the path runs from 1 to 99 and from 1 to 29.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }

private:
    void follow() {
        if (!control_ || !around_)
            return;
        setGeometry(around_->rect());
        const bool focused = control_->hasFocus();
        setVisible(focused);
        if (focused)
            raise();
    }
    QPointer<QWidget> control_;
    QPointer<QWidget> around_;
};

} // namespace

void show_focus_frame(QWidget* control, QWidget* around) {
    if (!around)
        around = control;
    if (control && !focus_frame_of(around))
        new FocusFrame(control, around);
}

QWidget* focus_frame_of(const QWidget* around) {
    return around ? around->findChild<QWidget*>(QString::fromLatin1(kFrameName),
                                                Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace platform
