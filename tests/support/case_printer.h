#pragma once
// Stable, readable descriptions of table cases, for the names of value-parameterised tests.
// Without one, a case is shown as its raw bytes, which change from run to run.
#include <QString>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace case_printer {

// Letters, digits, UTF-8 and a few marks stay as they are; any other character becomes '_'.
inline std::string plain(const std::string& text) {
    static const std::string marks = " -.,:+=/*?()!&|";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool kept = std::isalnum(u) || u >= 0x80 || marks.find(c) != std::string::npos;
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
