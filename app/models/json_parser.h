#pragma once
// The two text functions of the presets document: ordered JSON to pretty-printed UTF-8 text and
// back. Neither throws.
#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace JSONParser {

// Imported files are outside input: deeper nesting makes the text unreadable.
constexpr int MaxDepth = 512;

// Pretty-printed text (two-space indent, members in insertion order), or nothing when the
// value cannot be written (text that is not valid UTF-8); the reason is logged.
std::optional<QString> json_from_hash(const nlohmann::ordered_json& hash);
// The same as UTF-8 bytes.
std::optional<QByteArray> json_bytes_from_hash(const nlohmann::ordered_json& hash);

// The parsed top-level object or array; nothing for a missing text, text that is not JSON, a
// lone scalar at the top, or nesting deeper than MaxDepth.
std::optional<nlohmann::ordered_json> hash_from_json(const std::optional<QString>& text);

// Strict UTF-8 decoding of a file's bytes (a leading byte-order mark is skipped); nothing when
// the bytes are not valid UTF-8.
std::optional<QString> text_from_utf8(const QByteArray& bytes);

} // namespace JSONParser
