#pragma once
// The editor of the "characters insert" action: a text put in at a position of the name part.
#include "app/layouts/chain/vantler_actions/character_text_layout.h"

class InsertCharacterLayout : public CharacterTextLayout {
    Q_OBJECT
public:
    InsertCharacterLayout()
        : CharacterTextLayout({"insert_label", "insert_field", "Insert text:", "insert_text",
                               "insert_position", "insert_side"}) {}

    QLineEdit* insert_field() { return text_field(); }
};
