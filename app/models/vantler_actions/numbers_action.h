/*
 * Holds the numbering settings as loosely typed values and turns them into a numbering transform
 * on request. After a batch, renaming_finished moves the offset on if continue_numbering is set,
 * so the next transform starts where the last batch ended: offset 1, step 2 and 5 loaded files
 * give 11. That method may be called on another thread, in which case it posts itself to the main
 * thread and returns at once; the undo manager passed to it must therefore still exist when the
 * posted call runs.
 */
#pragma once
// Numbers the loaded files in list order, optionally continuing from one rename batch to the next.
#include "app/models/vantler_actions/vantler_action.h"

class NumbersAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant step READ step WRITE set_step NOTIFY stepChanged)
    Q_PROPERTY(QVariant continue_numbering READ continue_numbering WRITE set_continue_numbering
                   NOTIFY continue_numberingChanged)
    Q_PROPERTY(QVariant prefix_suffix_text READ prefix_suffix_text WRITE set_prefix_suffix_text
                   NOTIFY prefix_suffix_textChanged)
    Q_PROPERTY(QVariant string_format READ string_format WRITE set_string_format NOTIFY
                   string_formatChanged)
    Q_PROPERTY(QVariant offset READ offset WRITE set_offset NOTIFY offsetChanged)
    Q_PROPERTY(QVariant numbering_mode READ numbering_mode WRITE set_numbering_mode NOTIFY
                   numbering_modeChanged)
    Q_PROPERTY(QVariant operation READ operation WRITE set_operation NOTIFY operationChanged)
    Q_PROPERTY(QVariant random_string_format READ random_string_format WRITE
                   set_random_string_format NOTIFY random_string_formatChanged)
    Q_PROPERTY(QVariant numbering READ numbering WRITE set_numbering NOTIFY numberingChanged)
    Q_PROPERTY(QVariant file_part READ file_part WRITE set_file_part NOTIFY file_partChanged)
    VT_ACTION_SETTING(step)
    VT_ACTION_SETTING(continue_numbering)
    VT_ACTION_SETTING(prefix_suffix_text)
    VT_ACTION_SETTING(string_format)
    VT_ACTION_SETTING(offset)
    VT_ACTION_SETTING(numbering_mode)
    VT_ACTION_SETTING(operation)
    VT_ACTION_SETTING(random_string_format)
    VT_ACTION_SETTING(numbering)
    VT_ACTION_SETTING(file_part)
public:
    // Sets offset and step to 1, the same value that is used later when either holds no number.
    NumbersAction();

    QString identifier() const override { return QStringLiteral("numbers"); }
    QStringList key_paths() const override;
    // Reads the settings at the time of the call, so a later change needs a new transform. Offset
    // and step pass through unsigned 64-bit values, whose sums wrap, so a negative step also works
    // when the offset moves on: 10 with step -1 and 3 files becomes 7.
    std::unique_ptr<Vantler> vantler() override;
    // Moves the start on by the number of loaded files times the step (continue numbering).
    void renaming_finished(platform::UndoManager* undo = nullptr) override;

Q_SIGNALS:
    void stepChanged();
    void continue_numberingChanged();
    void prefix_suffix_textChanged();
    void string_formatChanged();
    void offsetChanged();
    void numbering_modeChanged();
    void operationChanged();
    void random_string_formatChanged();
    void numberingChanged();
    void file_partChanged();
};
