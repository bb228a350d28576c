/*
 * Keeps four settings that can hold a value of any kind and interprets them only when a transform
 * is requested. Each request reads the current values, so a transform built earlier does not
 * follow later edits.
 */
#pragma once
// Overwrites the characters after a position of a name part with a text.
#include "app/models/vantler_actions/vantler_action.h"

class OverwriteCharacterAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant overwrite_text READ overwrite_text WRITE set_overwrite_text NOTIFY
                   overwrite_textChanged)
    Q_PROPERTY(QVariant overwrite_position READ overwrite_position WRITE set_overwrite_position
                   NOTIFY overwrite_positionChanged)
    Q_PROPERTY(QVariant overwrite_side READ overwrite_side WRITE set_overwrite_side NOTIFY
                   overwrite_sideChanged)
    Q_PROPERTY(QVariant file_part READ file_part WRITE set_file_part NOTIFY file_partChanged)
    VT_ACTION_SETTING(overwrite_text)
    VT_ACTION_SETTING(overwrite_position)
    VT_ACTION_SETTING(overwrite_side)
    VT_ACTION_SETTING(file_part)
public:
    OverwriteCharacterAction();

    QString identifier() const override { return QStringLiteral("characters overwrite"); }
    // The keys spell the property names above exactly, so a setting can be reached by its key
    // through QObject::property; rename both together.
    QStringList key_paths() const override;
    std::unique_ptr<Vantler> vantler() override;

Q_SIGNALS:
    void overwrite_textChanged();
    void overwrite_positionChanged();
    void overwrite_sideChanged();
    void file_partChanged();
};
