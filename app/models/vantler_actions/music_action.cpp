/*
 * Builds the audio tag transform from the stored records and gives its music tokens the shared
 * object that holds the digit count.
 */
#include "app/models/vantler_actions/music_action.h"

#include "app/models/vantlers/token_vantler.h"

MusicAction::MusicAction() {
    start_observing();
    set_number_of_digits(1);
}

const TokenClass& MusicAction::token_class() const {
    return MusicToken::token_class();
}

void MusicAction::set_number_of_digits(const QVariant& value) {
    digits_->set(value);
    Q_EMIT number_of_digitsChanged();
}

std::unique_ptr<Vantler> MusicAction::vantler() {
    // Records that yield no token list count as an empty list, so a transform is returned either
    // way.
    const TokenList tokens = token_list(tag_fields()).value_or(TokenList());
    // Tokens of another class fail the cast and are left as they are.
    for (const TokenPtr& t : tokens)
        if (auto* music = dynamic_cast<MusicToken*>(t.get()))
            music->set_digit_delegate(digits_);
    return std::make_unique<TokenVantler>(tokens);
}
