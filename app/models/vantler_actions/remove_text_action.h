/*
 * Offers just the text to delete and a switch for stopping after the first match. There is no
 * setting for the name part or for case, so a preset cannot change either.
 */
#pragma once
// Deletes a text, case-sensitively, from the name without its extension.
#include "app/models/vantler_actions/vantler_action.h"

class RemoveTextAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant occurrence_string READ occurrence_string WRITE set_occurrence_string NOTIFY
                   occurrence_stringChanged)
    Q_PROPERTY(QVariant first_match_only READ first_match_only WRITE set_first_match_only NOTIFY
                   first_match_onlyChanged)
    VT_ACTION_SETTING(occurrence_string)
    VT_ACTION_SETTING(first_match_only)
public:
    RemoveTextAction();

    QString identifier() const override { return QStringLiteral("remove text"); }
    QStringList key_paths() const override;
    // Text that is not stored as a string counts as empty.
    std::unique_ptr<Vantler> vantler() override;

Q_SIGNALS:
    void occurrence_stringChanged();
    void first_match_onlyChanged();
};
