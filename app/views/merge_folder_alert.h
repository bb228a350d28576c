#pragma once
// Asks what to do when a folder is about to be renamed onto a name that is taken.
#include "app/views/collision_alert.h"

class MergeFolderAlert : public CollisionAlert {
public:
    // A collision choice: 0 combine the folders, 1 skip, 2 cancel.
    int prompt_for_merge_action(QWidget* window, qint64 count, const QString& path);
};
