/*
 * Holds the direction and the name part as QVariant properties, each with its own change signal.
 * The values are interpreted only when vantler() builds a transform, which the caller then owns.
 */
#pragma once
// Changes the letter case of a name part.
#include "app/models/vantler_actions/vantler_action.h"

class ConvertCaseAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant direction READ direction WRITE set_direction NOTIFY directionChanged)
    Q_PROPERTY(QVariant file_part READ file_part WRITE set_file_part NOTIFY file_partChanged)
    VT_ACTION_SETTING(direction)
    VT_ACTION_SETTING(file_part)
public:
    ConvertCaseAction();

    QString identifier() const override { return QStringLiteral("convert case"); }
    QStringList key_paths() const override;
    std::unique_ptr<Vantler> vantler() override;

Q_SIGNALS:
    void directionChanged();
    void file_partChanged();
};
