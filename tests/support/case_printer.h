#pragma once
// Stable, readable descriptions of table cases, for the names of value-parameterised tests.
// Without one, a case is shown as its raw bytes, which change from run to run.
#include <QString>

#include <optional>
#include <ostream>
#include <string>

namespace case_printer {

// Only characters that survive in test names as they are; anything else becomes '_'.
inline std::string plain(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.' || c == ',' ||
                          c == ':' || c == '+' || c == '=' || c == '/' || c == '*' || c == '?' ||
                          c == '(' || c == ')' || c == '!' || c == '&' || c == '|';
        out += kept ? c : '_';
    }
    return out;
}
inline std::string plain(const char* text) {
    return text ? plain(std::string(text)) : std::string("(none)");
}
inline std::string plain(const QString& text) {
    return text.isNull() ? std::string("(none)") : plain(text.toStdString());
}
inline std::string plain(const std::optional<QString>& text) {
    return text ? plain(*text) : std::string("(none)");
}

} // namespace case_printer
