/*
 * A press of any mouse button tries the placeholder text as a URL and opens it unless it is empty
 * or invalid.
 */
#include "qk_hyperlink_text_field.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

QKHyperlinkTextField::QKHyperlinkTextField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setFrame(false);
    setCursor(Qt::PointingHandCursor);
}

void QKHyperlinkTextField::mousePressEvent(QMouseEvent* event) {
    const QUrl url(placeholderText());
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
    event->accept(); // the click is not passed on
}
