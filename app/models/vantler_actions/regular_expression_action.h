/*
 * Keeps the pattern, the template and their options as loosely typed settings and checks them only
 * when a transform is built. The pattern is not compiled or validated at the time it is set.
 */
#pragma once
// Replaces what a regular expression matches with a template in a part of the name.
#include "app/models/vantler_actions/vantler_action.h"

class RegularExpressionAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant case_sensitive READ case_sensitive WRITE set_case_sensitive NOTIFY
                   case_sensitiveChanged)
    Q_PROPERTY(QVariant search_string READ search_string WRITE set_search_string NOTIFY
                   search_stringChanged)
    Q_PROPERTY(QVariant replace_string READ replace_string WRITE set_replace_string NOTIFY
                   replace_stringChanged)
    Q_PROPERTY(QVariant file_part READ file_part WRITE set_file_part NOTIFY file_partChanged)
    Q_PROPERTY(QVariant first_match_only READ first_match_only WRITE set_first_match_only NOTIFY
                   first_match_onlyChanged)
    VT_ACTION_SETTING(case_sensitive)
    VT_ACTION_SETTING(search_string)
    VT_ACTION_SETTING(replace_string)
    VT_ACTION_SETTING(file_part)
    VT_ACTION_SETTING(first_match_only)
public:
    // Turns both options off and selects file part 0, but gives the pattern and the template no
    // starting value; vantler() passes empty strings while they hold no text.
    RegularExpressionAction();

    QString identifier() const override { return QStringLiteral("regular expression"); }
    // Both switches and both texts are listed beside the file part, under the exact names of their
    // properties.
    QStringList key_paths() const override;
    std::unique_ptr<Vantler> vantler() override;

Q_SIGNALS:
    void case_sensitiveChanged();
    void search_stringChanged();
    void replace_stringChanged();
    void file_partChanged();
    void first_match_onlyChanged();
};
