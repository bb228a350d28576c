/*
 * Stores the two ends of a range separately, each as a position and a side, so the ends can refer
 * to different sides of the name part. The values are interpreted when a transform is requested: a
 * negative or missing position becomes 0, and a side that holds no number becomes 0 as well.
 */
#pragma once
// Removes the characters between two positions of a name part.
#include "app/models/vantler_actions/vantler_action.h"

class RemoveCharacterAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant remove_from_position READ remove_from_position WRITE
                   set_remove_from_position NOTIFY remove_from_positionChanged)
    Q_PROPERTY(QVariant remove_from_side READ remove_from_side WRITE set_remove_from_side NOTIFY
                   remove_from_sideChanged)
    Q_PROPERTY(QVariant remove_to_position READ remove_to_position WRITE set_remove_to_position
                   NOTIFY remove_to_positionChanged)
    Q_PROPERTY(QVariant remove_to_side READ remove_to_side WRITE set_remove_to_side NOTIFY
                   remove_to_sideChanged)
    Q_PROPERTY(QVariant file_part READ file_part WRITE set_file_part NOTIFY file_partChanged)
    VT_ACTION_SETTING(remove_from_position)
    VT_ACTION_SETTING(remove_from_side)
    VT_ACTION_SETTING(remove_to_position)
    VT_ACTION_SETTING(remove_to_side)
    VT_ACTION_SETTING(file_part)
public:
    // Both ends start at position 0 of side 0, so a new action names the same point twice until a
    // setting changes.
    RemoveCharacterAction();

    QString identifier() const override { return QStringLiteral("characters remove"); }
    QStringList key_paths() const override;
    // The caller owns the transform, and each call builds a new one from the current settings.
    std::unique_ptr<Vantler> vantler() override;

Q_SIGNALS:
    void remove_from_positionChanged();
    void remove_from_sideChanged();
    void remove_to_positionChanged();
    void remove_to_sideChanged();
    void file_partChanged();
};
