#pragma once
// The text of a clickable link: rich text for a label, 11 points, underlined, blue.
#include "qk_widgets_global.h"

#include <QString>
#include <QUrl>

class QLabel;
class QWidget;

namespace NSAttributedString {

// Rich text of `text` (escaped) linking to `url`.
QKTOOLKITWIDGETS_EXPORT QString hyperlinkFromString(const QString& text, const QUrl& url);
// A label showing that link with the pointing-hand cursor; a click opens the URL.
QKTOOLKITWIDGETS_EXPORT QLabel* hyperlinkLabel(const QString& text, const QUrl& url,
                                               QWidget* parent = nullptr);

} // namespace NSAttributedString
