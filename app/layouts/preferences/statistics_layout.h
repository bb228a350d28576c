#pragma once
// The Statistics pane of the preferences: how much time renaming here has saved and what that
// rests on (the manual rename time, which the user may change), the totals, whether the notice
// of enough renames shows, and the share button; in the store edition also a line asking for a
// rating. It computes nothing: the window's controller writes the four values.
#include "app/controllers/preferences_panes.h"
#include "app/kit/bindable.h"
#include "app/layouts/preferences/preferences_helpers.h"
#include "platform/view_layout.h"

class QLabel;

namespace Preferences {

class StatisticsLayout : public platform::Layout,
                         public Helpers,
                         public Bindable,
                         public StatisticsPane {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 280;
    static constexpr int STORE_HEIGHT = 320;

    explicit StatisticsLayout(bool store_edition);
    StatisticsLayout();

    // The rating page behind the store edition's link.
    static QUrl rating_url();

    // StatisticsPane
    QWidget* view() override { return platform::Layout::view(); }
    QLineEdit* time_saved_seconds_field() override;
    QLabel* time_saved_value_label() override;
    QLabel* files_renamed_value_label() override;
    QLabel* renames_value_label() override;
    QLabel* average_files_values_label() override;
    QAbstractButton* tweet_my_stats() override;
    QWidget* statistics_notifications_checkbox();

protected:
    void layout() override;

private:
    double group_spacing() const { return 25; }
    double inner_group_spacing() const { return 20; }
    double between_groups_spacing() const { return 37; }
    double rating_separator_y_offset() const { return 263; }

    void caption(const QString& text, double width, double top);
    void value(const QString& text, double top);
    void setup_next_key_views();

    bool store_edition_;
};

} // namespace Preferences
