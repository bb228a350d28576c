#pragma once
// The editor of the "regular expression" action: the pattern field shows a pattern that does not
// compile in red, and keeps it (the action then leaves names as they are).
#include "app/layouts/chain/vantler_actions/search_replace_layout.h"

class RegularExpressionLayout : public SearchReplaceLayout {
    Q_OBJECT
public:
    RegularExpressionLayout() : SearchReplaceLayout("Pattern:", "First Match Only") {}

protected:
    void set_field_formatter_from_vantler() override;
};
