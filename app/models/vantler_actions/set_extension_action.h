/*
 * Has the extension as its single setting; the pattern and the file part are fixed when the
 * transform is built, so a preset cannot redirect it to another part.
 */
#pragma once
// Gives every file (never a folder) the same extension.
#include "app/models/vantler_actions/vantler_action.h"

class SetExtensionAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant extension_string READ extension_string WRITE set_extension_string NOTIFY
                   extension_stringChanged)
    VT_ACTION_SETTING(extension_string)
public:
    SetExtensionAction();

    QString identifier() const override { return QStringLiteral("set extension"); }
    QStringList key_paths() const override;
    std::unique_ptr<Vantler> vantler() override;

Q_SIGNALS:
    void extension_stringChanged();
};
