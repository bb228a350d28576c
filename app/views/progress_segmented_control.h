#pragma once
// The status control of the toolbar: a wide display segment with the status text and a narrow
// segment that starts a rename; while a run is active a thin bar shows progress / maximum.
// (First form: the two segments and the bar; the toolbar side grows its looks.)
#include "app/controllers/toolbar_controller.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class ProgressSegmentedControl : public QWidget, public ToolbarStatusItem {
    Q_OBJECT
public:
    explicit ProgressSegmentedControl(QWidget* parent = nullptr);

    QWidget* view() override { return this; }
    QLabel* label() const override { return label_; }
    QToolButton* start_button() const { return start_; }

    double progress() const { return progress_; }
    double max_progress() const { return max_progress_; }
    bool in_progress() const { return in_progress_; }

    void set_max_progress(double value) override { max_progress_ = value; }
    void start_progress() override;
    void increment_by(double amount) override;
    void end_progress() override;

    int selected_segment() const override { return selected_segment_; }
    void set_click_action(std::function<void()> action) override {
        click_action_ = std::move(action);
    }
    void set_start_enabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QLabel> label_;
    QPointer<QToolButton> start_;
    std::function<void()> click_action_;
    int selected_segment_ = -1;
    bool in_progress_ = false;
    double progress_ = 0;
    double max_progress_ = 0;
};
