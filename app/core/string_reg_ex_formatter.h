#pragma once
// The formatter of a pattern field: passes the typed text through unchanged and shows a pattern
// that does not compile in red. It never refuses input.
#include "platform/formatter.h"

class StringRegExFormatter : public platform::Formatter {
public:
    // The text itself; nothing (or a value that is no text) shows as the empty text.
    QString stringForObjectValue(const QVariant& value) const override;
    bool getObjectValue(QVariant* value, const QString& string, QString* error) const override;
    platform::AttributedText
    attributedStringForObjectValue(const QVariant& value,
                                   const platform::TextAttributes& defaults) const override;
};
