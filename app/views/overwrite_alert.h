#pragma once
// Asks what to do when a file is about to be renamed onto a name that is taken.
#include "app/views/collision_alert.h"

class OverwriteAlert : public CollisionAlert {
public:
    // A collision choice: 0 replace, 1 skip, 2 cancel, 3 keep the existing item aside.
    // `count` is the number of records in the batch; "Skip" and "Apply to all" are offered only
    // when it is above 1. `path` is the existing destination.
    int prompt_for_overwrite_action(QWidget* window, qint64 count, const QString& path);
    void set_result(int result) { result_ = result; }
};
