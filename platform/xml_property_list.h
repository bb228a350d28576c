#pragma once
// XML property lists: the text form in which objects such as tokens travel on the clipboard.
// Plain classes only (dictionary, array, string, integer, real, true/false, date, data).
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// The XML property list of `value`; values of other kinds are written as empty strings.
QString xml_property_list_from_value(const QVariant& value);

// The value an XML property list holds, or nothing when the text is no property list, holds an
// unknown element or nests deeper than `max_depth`.
std::optional<QVariant> value_from_xml_property_list(const QString& text, int max_depth = 32);

} // namespace platform
