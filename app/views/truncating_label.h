#pragma once
// A one-line label that shows a text too long for it by its beginning and its end, with an
// ellipsis in the middle (a path keeps its root and its file name). text() is the whole text,
// which its tooltip shows while it is cut short (when no tooltip of its own is set).
#include <QLabel>

class TruncatingLabel : public QLabel {
    Q_OBJECT
public:
    explicit TruncatingLabel(QWidget* parent = nullptr);

    // The text as painted now.
    QString shown_text() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
