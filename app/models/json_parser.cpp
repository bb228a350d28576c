#include "app/models/json_parser.h"

#include "app/lib/logging.h"

#include <QDebug>
#include <QStringDecoder>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

namespace {

using Json = nlohmann::ordered_json;

// Builds the parsed value in one pass. The ordered object's own insert looks for the key among
// the members first, which makes a large object (a spreadsheet preset's pairs) take quadratic
// time; here members are appended, and repeated keys are looked for once an object is whole,
// through one table of the members' places. A repeated key keeps its first place and takes the
// last value, as it does through the ordered object's insert.
class OrderedBuilder {
public:
    explicit OrderedBuilder(Json& root) : root_(root) {}

    bool null() { return put(nullptr) != nullptr; }
    bool boolean(bool value) { return put(value) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return put(value) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value) != nullptr; }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return put(value) != nullptr;
    }
    bool string(Json::string_t& value) { return put(std::move(value)) != nullptr; }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))) != nullptr; }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() {
        merge_repeated_keys(members_of(*frames_.back()));
        return close();
    }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool key(Json::string_t& key) {
        members_of(*frames_.back()).emplace_back(std::move(key), nullptr);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    bool too_deep() const { return too_deep_; }

private:
    // An object's members as the list they are kept in.
    using Members = Json::object_t::Container;
    static Members& members_of(Json& object) {
        return static_cast<Members&>(object.get_ref<Json::object_t&>());
    }

    // Where the next value goes: the root, the end of the open array, or the open object's
    // member named last. Values in a container already closed never move again, and an open
    // container's place does not move while it is open.
    template <typename Value> Json* put(Value&& value) {
        if (frames_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Json& open = *frames_.back();
        if (open.is_array()) {
            auto& elements = open.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        Json& member = members_of(open).back().second;
        member = Json(std::forward<Value>(value));
        return &member;
    }

    bool open(Json container) {
        if (frames_.size() >= std::size_t(MaxDepth)) {
            too_deep_ = true;
            return false;
        }
        frames_.push_back(put(std::move(container)));
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    // The first place of each key, found through an open-addressing table of member indexes.
    static void merge_repeated_keys(Members& members) {
        const std::size_t n = members.size();
        if (n < 2)
            return;
        std::size_t capacity = 4;
        while (capacity < n * 2)
            capacity *= 2;
        constexpr std::size_t kEmpty = ~std::size_t(0);
        std::vector<std::size_t> table(capacity, kEmpty);
        std::vector<std::size_t> first_of; // for each member, its key's first place (when repeated)
        const std::hash<std::string_view> hash;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view key = members[i].first;
            std::size_t slot = hash(key) & (capacity - 1);
            while (table[slot] != kEmpty && members[table[slot]].first != key)
                slot = (slot + 1) & (capacity - 1);
            if (table[slot] == kEmpty) {
                table[slot] = i;
                continue;
            }
            if (first_of.empty()) {
                first_of.resize(n);
                for (std::size_t k = 0; k < n; ++k)
                    first_of[k] = k;
            }
            first_of[i] = table[slot];
        }
        if (first_of.empty())
            return;
        // Rare (a file written by hand): the later values go to the first places.
        Members merged;
        merged.reserve(n);
        std::vector<std::size_t> place(n, kEmpty);
        for (std::size_t i = 0; i < n; ++i) {
            if (first_of[i] == i) {
                place[i] = merged.size();
                merged.emplace_back(members[i].first, std::move(members[i].second));
            } else {
                merged[place[first_of[i]]].second = std::move(members[i].second);
            }
        }
        members.swap(merged);
    }

    Json& root_;
    // The containers open, innermost last.
    std::vector<Json*> frames_;
    bool too_deep_ = false;
};

} // namespace

std::optional<nlohmann::ordered_json> hash_from_json(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    nlohmann::ordered_json parsed;
    OrderedBuilder builder(parsed);
    bool read = false;
    try {
        read = nlohmann::ordered_json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!read || builder.too_deep())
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
