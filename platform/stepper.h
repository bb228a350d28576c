#pragma once
// A stepper: a pair of small arrow buttons that raise or lower a whole number by its increment,
// one step per click (repeating while the button is held) or per Up and Down key. The value is
// 64-bit, so a range up to 10^12 and beyond holds; it stops at the bounds unless it wraps.
#include <QWidget>

class QTimer;

namespace platform {

class Stepper : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint64 value READ value WRITE set_value NOTIFY value_changed)
public:
    explicit Stepper(QWidget* parent = nullptr);

    qint64 value() const { return value_; }
    // Clamped to the bounds; announces a change of the shown value only.
    void set_value(qint64 value);
    qint64 min_value() const { return min_; }
    void set_min_value(qint64 min);
    qint64 max_value() const { return max_; }
    void set_max_value(qint64 max);
    qint64 increment() const { return increment_; }
    void set_increment(qint64 increment);
    bool value_wraps() const { return wraps_; }
    void set_value_wraps(bool wraps);

    // One step as the user takes it: up (true) or down; announces value_edited.
    void step(bool up);
    // A value the user set (through assistive technology): clamped, and announced as an edit.
    void edit_value(qint64 value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user changed the value (a click, a held button, a key).
    void value_edited(qint64 value);
    void value_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Part { none, up, down };
    void repeat();

    qint64 value_ = 0;
    qint64 min_ = 0;
    qint64 max_ = 100;
    qint64 increment_ = 1;
    bool wraps_ = false;
    Part pressed_ = Part::none;
    QTimer* repeat_timer_;
};

} // namespace platform
