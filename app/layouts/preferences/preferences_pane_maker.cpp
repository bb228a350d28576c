/*
 * Each call makes a new layout and hands its ownership to the caller as a pane interface; the
 * default constructors choose the edition for the general and statistics panes.
 */
#include "app/layouts/preferences/preferences_pane_maker.h"

#include "app/layouts/preferences/general_layout.h"
#include "app/layouts/preferences/statistics_layout.h"
#include "app/layouts/preferences/updates_layout.h"

std::unique_ptr<GeneralPane> PreferencesPaneMaker::make_general_pane() {
    return std::make_unique<Preferences::GeneralLayout>();
}

std::unique_ptr<StatisticsPane> PreferencesPaneMaker::make_statistics_pane() {
    return std::make_unique<Preferences::StatisticsLayout>();
}

std::unique_ptr<UpdatesPane> PreferencesPaneMaker::make_updates_pane() {
    return std::make_unique<Preferences::UpdatesLayout>();
}
