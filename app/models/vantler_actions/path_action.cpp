/*
 * Builds a format of three tokens, the folder's name, the separator and the current name, in the
 * order the direction selects. tokens() throws for an invalid direction, and vantler() catches
 * that, logs it and falls back to an empty format, so callers get a transform in both cases.
 */
#include "app/models/vantler_actions/path_action.h"

#include "app/lib/logging.h"
#include "app/models/tokens/path_token.h"
#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/token_vantler.h"

#include <QtDebug>

#include <stdexcept>

PathAction::PathAction() {
    start_observing();
    set_level(0);
    set_direction(0);
    set_separator(QStringLiteral(" - "));
}

TokenList PathAction::tokens() const {
    const TokenPtr separator_token = PathToken::literal(separator());
    const TokenPtr name_token = PathToken::filename();
    // A level that is no whole number of 0 or more (only an edited preset holds one) counts as
    // the default, the enclosing folder.
    const std::optional<qint64> l =
        setting_values::is_number(level()) ? setting_values::integer(level()) : std::nullopt;
    // A level of -1 and an unset level both end up as 0.
    const TokenPtr folder_token = PathToken::path_token(qlonglong(l && *l >= 0 ? *l : 0));
    const QVariant d = direction();
    const std::optional<qint64> whole =
        setting_values::is_number(d) ? setting_values::integer(d) : std::nullopt;
    // The comparison with the uncut value refuses fractions: 1.5 is cut to 1, which differs from
    // 1.5, so it is invalid instead of counting as 1.
    if (whole && double(*whole) == d.toDouble()) {
        if (*whole == 0)
            return {folder_token, separator_token, name_token};
        if (*whole == 1)
            return {name_token, separator_token, folder_token};
    }
    const QString shown = setting_values::is_nothing(d) ? QString() : d.toString();
    throw std::invalid_argument(("Invalid direction " + shown).toStdString());
}

std::unique_ptr<Vantler> PathAction::vantler() {
    try {
        // tokens() has to be called inside the try block, since it is the call that throws.
        return std::make_unique<TokenVantler>(tokens());
    } catch (const std::invalid_argument& e) {
        qCWarning(lcActions).noquote() << QString::fromUtf8(e.what());
        return std::make_unique<TokenVantler>(TokenList());
    }
}
