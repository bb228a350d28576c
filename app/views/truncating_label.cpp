/*
 * Draws the text cut in the middle to the width of the contents, worked out anew at each paint and
 * each tooltip request, so a resize needs no stored state.
 */
#include "app/views/truncating_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

TruncatingLabel::TruncatingLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(false);
    // Plain text: markup in the text is shown as it stands.
    setTextFormat(Qt::PlainText);
}

QString TruncatingLabel::shown_text() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize TruncatingLabel::minimumSizeHint() const {
    // Any width will do: the text gives way in its middle.
    return {0, QLabel::minimumSizeHint().height()};
}

bool TruncatingLabel::event(QEvent* event) {
    // A tooltip set on the label goes to QLabel's own handling below.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (shown_text() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void TruncatingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine,
                          palette(), isEnabled(), shown_text(), foregroundRole());
}
