#include "app/views/truncating_label.h"

#include <QPainter>
#include <QStyle>

TruncatingLabel::TruncatingLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
}

QString TruncatingLabel::shown_text() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize TruncatingLabel::minimumSizeHint() const {
    // Any width will do: the text gives way in its middle.
    return {0, QLabel::minimumSizeHint().height()};
}

void TruncatingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine,
                          palette(), isEnabled(), shown_text(), foregroundRole());
}
