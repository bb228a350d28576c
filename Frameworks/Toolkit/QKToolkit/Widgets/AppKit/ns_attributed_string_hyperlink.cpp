/*
 * Builds a link as a rich text fragment and wraps it in a label that opens it by mouse or
 * keyboard.
 */
#include "AppKit/ns_attributed_string_hyperlink.h"

#include <QLabel>

namespace NSAttributedString {

QString hyperlinkFromString(const QString& text, const QUrl& url) {
    // Both values go into one arg() call, which fills the two places in a single pass. With
    // chained calls, the "%20" of an encoded URL could be taken for a place marker.
    return QStringLiteral("<p align=\"left\" style=\"margin:0\"><a href=\"%1\" "
                          "style=\"font-size:11pt; color:#0000ff; "
                          "text-decoration:underline\">%2</a></p>")
        .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(), text.toHtmlEscaped());
}

QLabel* hyperlinkLabel(const QString& text, const QUrl& url, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(hyperlinkFromString(text, url));
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setPointSize(11);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace NSAttributedString
