#pragma once
// The string table: English texts are the keys, and a text without a translation is answered as
// it stands. Formats use "%@" for each argument in turn ("%%" for a percent sign); they are filled
// by plain substitution, never by a printf-style formatter, so a translated format cannot make
// the program read arguments that are not there.
#include <QString>
#include <QStringList>

namespace platform {

QString localized(const char* english);
QString localized(const QString& english);
QString format_with_objects(const QString& format, const QStringList& arguments);

} // namespace platform
