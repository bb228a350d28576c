/*
 * Holds the text, position, side and name part of an insertion as four separate QVariant
 * properties, each with its own change signal. vantler() reads them together and hands the caller
 * a new transform.
 */
#pragma once
// Inserts a text at a position of a name part.
#include "app/models/vantler_actions/vantler_action.h"

class InsertCharacterAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(
        QVariant insert_text READ insert_text WRITE set_insert_text NOTIFY insert_textChanged)
    Q_PROPERTY(QVariant insert_position READ insert_position WRITE set_insert_position NOTIFY
                   insert_positionChanged)
    Q_PROPERTY(
        QVariant insert_side READ insert_side WRITE set_insert_side NOTIFY insert_sideChanged)
    Q_PROPERTY(QVariant file_part READ file_part WRITE set_file_part NOTIFY file_partChanged)
    VT_ACTION_SETTING(insert_text)
    VT_ACTION_SETTING(insert_position)
    VT_ACTION_SETTING(insert_side)
    VT_ACTION_SETTING(file_part)
public:
    InsertCharacterAction();

    QString identifier() const override { return QStringLiteral("characters insert"); }
    // These are the names of the four Q_PROPERTY declarations above; a renamed property needs the
    // same change in the list.
    QStringList key_paths() const override;
    std::unique_ptr<Vantler> vantler() override;

Q_SIGNALS:
    void insert_textChanged();
    void insert_positionChanged();
    void insert_sideChanged();
    void file_partChanged();
};
