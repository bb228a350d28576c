#pragma once
// The editor of the "characters overwrite" action: a text written over the name part from a
// position on.
#include "app/layouts/chain/vantler_actions/character_text_layout.h"

class OverwriteCharacterLayout : public CharacterTextLayout {
    Q_OBJECT
public:
    OverwriteCharacterLayout()
        : CharacterTextLayout({"overwrite_label", "overwrite_field", "Replacement:",
                               "overwrite_text", "overwrite_position", "overwrite_side"}) {}

    QLineEdit* overwrite_field() { return text_field(); }
};
