/*
 * Builds the image transform from the tokens in tag_fields, or from an empty list when
 * token_list() gives none.
 */
#include "app/models/vantler_actions/image_action.h"

#include "app/models/tokens/image_token.h"
#include "app/models/vantlers/token_vantler.h"

const TokenClass& ImageAction::token_class() const {
    return ImageToken::token_class();
}

std::unique_ptr<Vantler> ImageAction::vantler() {
    return std::make_unique<TokenVantler>(token_list(tag_fields()).value_or(TokenList()));
}
