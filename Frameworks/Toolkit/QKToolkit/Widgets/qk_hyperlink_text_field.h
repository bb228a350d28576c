#pragma once
// A text field that opens the URL held in its placeholder text when clicked.
#include "qk_widgets_global.h"

#include <QLineEdit>

class QKTOOLKITWIDGETS_EXPORT QKHyperlinkTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QKHyperlinkTextField(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
