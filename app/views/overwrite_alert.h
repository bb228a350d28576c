#pragma once
// Asks what to do when a file is about to be renamed onto a name that is taken.
#include "app/views/collision_alert.h"

class OverwriteAlert : public CollisionAlert {
public:
    // Keep the existing item aside, replace it, skip or cancel. `count` is the number of records
    // in the batch; "Skip" and "Apply to all" are offered only when it is above 1. `path` is the
    // existing destination; `batch_file` says it is another file of the batch, renamed there by
    // it, which the question then says, and which is not offered for replacing. Opens the
    // question and returns at once; `answered` hears the choice.
    void prompt_for_overwrite_action(QWidget* window, qint64 count, const QString& path,
                                     bool batch_file, Answered answered);
};
