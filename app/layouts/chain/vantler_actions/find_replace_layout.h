#pragma once
// The editor of the "find and replace" action, the kind of every new chain item: the search text
// is plain text, never shown as a pattern.
#include "app/layouts/chain/vantler_actions/search_replace_layout.h"

class FindReplaceLayout : public SearchReplaceLayout {
    Q_OBJECT
public:
    FindReplaceLayout() : SearchReplaceLayout("Find:", "First Match only") {}
};
