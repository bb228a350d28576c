#pragma once
// The editor of the "image" action: a format token field and a palette of the filename and
// eleven image property tokens (pixel size, resolution, position, camera, subseconds) to drag
// into it. An action without a format is given Width, " x ", Height, " - ", Filename once the
// editor is shown; an empty format is the user's and is kept.
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/layouts/chain/vantler_actions/token_layout.h"

class ImageLayout : public VantlerActionLayout, public TokenLayout {
    Q_OBJECT
public:
    ~ImageLayout() override;

    int vantler_height() const override { return 444; }

    platform::TokenField* format_field();
    // The palette fields, in the order of all_tokens.
    QList<platform::TokenField*> palette_fields();
    const TokenList& all_tokens() const { return all_tokens_; }

    bool hasMenuForRepresentedObject(platform::TokenField& field, const QVariant& object) override;

protected:
    void setup_fields() override;
    void layout() override;
    VantlerAction* token_layout_action() const override { return action().get(); }
    QWidget* token_layout_format_field() override { return format_field(); }

private:
    void setup_tokens();
    void format_label_style();
    void format_field_style();
    void drag_format_label_style();
    // A palette field showing token `index`, placed under the field `below` or, with `beside`,
    // right of it by the palette's gap.
    void palette_field_style(int index, const QString& anchor, bool beside);

    double token_field_x_offset() const { return 25; }

    TokenList all_tokens_;
};
