#pragma once
// Text formatters: turn a field's text into an object value and an object value into display
// text with attributes. A FormatterValidator puts one on a text field.
#include <QColor>
#include <QString>
#include <QValidator>
#include <QVariant>

#include <optional>

namespace platform {

// Display attributes of a formatted text; an unset attribute keeps the field's own.
struct TextAttributes {
    std::optional<QColor> foreground;
    bool operator==(const TextAttributes&) const = default;
};

struct AttributedText {
    QString text;
    TextAttributes attributes;
};

class Formatter {
public:
    virtual ~Formatter() = default;

    virtual QString stringForObjectValue(const QVariant& value) const = 0;
    // Reads typed text. On success stores the value in `value` (when given) and returns true;
    // on failure may set `error` (when given) and returns false.
    virtual bool getObjectValue(QVariant* value, const QString& string, QString* error) const = 0;
    // The text to show with its attributes; by default the plain text with the defaults.
    virtual AttributedText attributedStringForObjectValue(const QVariant& value,
                                                          const TextAttributes& defaults) const {
        return {stringForObjectValue(value), defaults};
    }
};

// Plain numbers: whole numbers are read and written without separators, other numbers with
// their fraction; anything else (letters, an empty text) is not a number.
class NumberFormatter : public Formatter {
public:
    QString stringForObjectValue(const QVariant& value) const override;
    bool getObjectValue(QVariant* value, const QString& string, QString* error) const override;
};

// Accepts what the formatter reads; anything else is intermediate, so typing is never blocked
// in the middle of a word.
class FormatterValidator : public QValidator {
    Q_OBJECT
public:
    FormatterValidator(const Formatter* formatter, QObject* parent = nullptr)
        : QValidator(parent), formatter_(formatter) {}
    State validate(QString& input, int& pos) const override;

private:
    const Formatter* formatter_;
};

} // namespace platform
