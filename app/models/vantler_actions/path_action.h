#pragma once
// The rename action of kind "path": puts the name of one of the item's containing folders
// before or after its name, with a separator between the two.
#include "app/models/token.h"
#include "app/models/vantler_actions/vantler_action.h"

class PathAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant level READ level WRITE set_level NOTIFY levelChanged)
    Q_PROPERTY(QVariant direction READ direction WRITE set_direction NOTIFY directionChanged)
    Q_PROPERTY(QVariant separator READ separator WRITE set_separator NOTIFY separatorChanged)
    VT_ACTION_SETTING(level)
    VT_ACTION_SETTING(direction)
    VT_ACTION_SETTING(separator)
public:
    PathAction();

    QString identifier() const override { return QStringLiteral("path"); }
    QStringList key_paths() const override {
        return {QStringLiteral("level"), QStringLiteral("direction"), QStringLiteral("separator")};
    }
    // A direction other than 0 and 1 (only an edited preset can hold one) is logged as
    // "Invalid direction <value>" and gives a transform that leaves every name unchanged.
    std::unique_ptr<Vantler> vantler() override;

Q_SIGNALS:
    void levelChanged();
    void directionChanged();
    void separatorChanged();

private:
    // The three-token format of the current settings; throws for an invalid direction.
    TokenList tokens() const;
};
