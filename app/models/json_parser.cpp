#include "app/models/json_parser.h"

#include "app/lib/logging.h"

#include <QDebug>
#include <QStringDecoder>

namespace JSONParser {

std::optional<QByteArray> json_bytes_from_hash(const nlohmann::ordered_json& hash) {
    try {
        const std::string text = hash.dump(2);
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const std::exception& e) {
        qCWarning(lcPresets).noquote() << "Cannot write presets document:" << e.what();
        return std::nullopt;
    }
}

std::optional<QString> json_from_hash(const nlohmann::ordered_json& hash) {
    const auto bytes = json_bytes_from_hash(hash);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<nlohmann::ordered_json> hash_from_json(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    bool too_deep = false;
    nlohmann::ordered_json::parser_callback_t limit =
        [&too_deep](int depth, nlohmann::ordered_json::parse_event_t event,
                    nlohmann::ordered_json&) {
            if (depth > MaxDepth) {
                too_deep = true;
                return false;
            }
            (void)event;
            return true;
        };
    nlohmann::ordered_json parsed;
    try {
        parsed = nlohmann::ordered_json::parse(utf8.constBegin(), utf8.constEnd(), limit,
                                               /*allow_exceptions=*/true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (too_deep || parsed.is_discarded())
        return std::nullopt;
    if (!parsed.is_object() && !parsed.is_array())
        return std::nullopt;
    return parsed;
}

std::optional<QString> text_from_utf8(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(view);
    if (decoder.hasError())
        return std::nullopt;
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

} // namespace JSONParser
