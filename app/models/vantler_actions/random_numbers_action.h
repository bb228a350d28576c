#pragma once
// Gives every loaded file a different number from 1 to the number of loaded files, in a random
// order.
#include "app/models/vantler_actions/vantler_action.h"

class RandomNumbersAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant numbering_mode READ numbering_mode WRITE set_numbering_mode NOTIFY
                   numbering_modeChanged)
    Q_PROPERTY(QVariant num_digits READ num_digits WRITE set_num_digits NOTIFY num_digitsChanged)
    Q_PROPERTY(QVariant prefix_suffix_text READ prefix_suffix_text WRITE set_prefix_suffix_text
                   NOTIFY prefix_suffix_textChanged)
    Q_PROPERTY(QVariant random_string_format READ random_string_format WRITE
                   set_random_string_format NOTIFY random_string_formatChanged)
    Q_PROPERTY(QVariant file_part READ file_part WRITE set_file_part NOTIFY file_partChanged)
    VT_ACTION_SETTING(numbering_mode)
    VT_ACTION_SETTING(num_digits)
    VT_ACTION_SETTING(prefix_suffix_text)
    VT_ACTION_SETTING(random_string_format)
    VT_ACTION_SETTING(file_part)
public:
    RandomNumbersAction();

    QString identifier() const override { return QStringLiteral("random numbers"); }
    QStringList key_paths() const override;
    std::unique_ptr<Vantler> vantler() override;
    // Asks for a new random order (the announcement rebuilds the chain).
    void renaming_finished(platform::UndoManager* undo = nullptr) override;

Q_SIGNALS:
    void numbering_modeChanged();
    void num_digitsChanged();
    void prefix_suffix_textChanged();
    void random_string_formatChanged();
    void file_partChanged();
};
