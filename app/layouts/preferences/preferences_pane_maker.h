#pragma once
// Makes the preferences window's panes from their layouts, for the build's edition.
#include "app/controllers/preferences_panes.h"
#include "app/lib/singleton.h"

class PreferencesPaneMaker : public Singleton<PreferencesPaneMaker>, public PreferencesPanes {
public:
    std::unique_ptr<GeneralPane> make_general_pane() override;
    std::unique_ptr<StatisticsPane> make_statistics_pane() override;
    std::unique_ptr<UpdatesPane> make_updates_pane() override;

private:
    friend class Singleton<PreferencesPaneMaker>;
    PreferencesPaneMaker() = default;
};
