#pragma once
// Asks what to do when a folder is about to be renamed onto a name that is taken.
#include "app/views/collision_alert.h"

class MergeFolderAlert : public CollisionAlert {
public:
    // Combine the folders (VTFileVantlerFileOverwrite), skip or cancel; "Skip" and "Apply to all"
    // only when the batch has more than one record. Opens the question and returns at once;
    // `answered` hears the choice.
    void prompt_for_merge_action(QWidget* window, qint64 count, const QString& path,
                                 Answered answered);
};
