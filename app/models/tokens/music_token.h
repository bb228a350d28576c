#pragma once
// The format token of the music action: its value names an audio tag ("artist", "title",
// "track number", …, or "track total", the total part of the track number tag), filled from
// the item's audio tags, read once per loaded file.
#include "app/models/token.h"

#include <QVariant>

#include <memory>
#include <mutex>

// What answers the zero-fill width of track numbers; read at every expansion, from any thread.
class MusicDigitDelegate {
public:
    virtual ~MusicDigitDelegate() = default;
    virtual QVariant number_of_digits() const = 0;
};

class MusicToken : public Token {
public:
    static const TokenClass& token_class();
    const TokenClass& klass() const override { return token_class(); }

    static TokenPtr literal(const QVariant& text) { return token_class().literal(text); }
    static TokenPtr filename() { return token_class().filename(); }
    static TokenPtr from_h(const QVariant& record) { return token_class().from_h(record); }

    static TokenPtr artist();
    static TokenPtr composer();
    static TokenPtr title();
    static TokenPtr album();
    static TokenPtr year();
    static TokenPtr track();
    static TokenPtr track_total();

    // The weakly held object whose number_of_digits pads track numbers and totals.
    std::shared_ptr<const MusicDigitDelegate> digit_delegate() const;
    void set_digit_delegate(std::weak_ptr<const MusicDigitDelegate> delegate);

    using Token::expand_placeholder;
    std::optional<QString>
    expand_placeholder(const RenameItem& item,
                       const TokenSubstitutions& substitutions = {}) const override;

    bool is_track_number() const;
    bool is_track_total() const;

    // The number (or, with `total`, the total) of a track number tag such as "3/12".
    static std::optional<QString> extract_track_number(const std::optional<QString>& s,
                                                       bool total = false);
    // `v`'s leading whole number zero-filled to `width` characters (at most 255); `v`
    // unchanged when either is nothing.
    static std::optional<QString> zero_fill(const std::optional<QString>& v, const QVariant& width);

    // The widest zero-fill: a name component cannot be longer.
    static constexpr int MaxDigits = 255;

private:
    static TokenPtr tag_token(const char* value, const char* label);
    std::optional<QString> zero_fill(const std::optional<QString>& v) const;

    mutable std::mutex delegate_mutex_;
    std::weak_ptr<const MusicDigitDelegate> digit_delegate_;
};
